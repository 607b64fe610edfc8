/*
 * Lists a folder's entries and sorts out pictures by text found in their names. slideshowTick
 * scans those names once, counting pictures and picking the one whose 1-based number equals the
 * counter. The page builders wrap a picture's URL in an opening body tag.
 */
#include "dialogs/picturescore.h"

#include "kits/escape.h"

#include <QDir>

namespace pictures {

QStringList folderNames(const FolderItem &folder)
{
    if (!folder.isFolder())
        return {};
    return QDir(folder.nativePath())
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                   QDir::Name | QDir::IgnoreCase);
}

static bool holdsAny(const QString &name, std::initializer_list<const char *> texts)
{
    for (const char *t : texts) {
        if (name.contains(QLatin1String(t), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isChooserPicture(const QString &name)
{
    return holdsAny(name, {".jpg", ".png"});
}

bool isSlideshowPicture(const QString &name)
{
    return holdsAny(name, {".jpg", ".gif", ".png"});
}

QString SlideshowStep::count() const
{
    return QStringLiteral(" (%1/%2)").arg(counter).arg(total);
}

SlideshowStep slideshowTick(const QStringList &names, int counter)
{
    SlideshowStep s;
    // With names [a.jpg, b.txt] and counter 5, 5 > 2 so the scan uses 0; an empty list keeps its
    // counter.
    s.counter = !names.isEmpty() && counter > names.size() ? 0 : counter;
    for (int i = 0; i < names.size(); ++i) {
        if (!isSlideshowPicture(names.at(i)))
            continue;
        ++s.total;
        if (s.total == s.counter)
            s.shown = i;
    }
    // The counter advances only past a shown picture: with 3 pictures and counter 3, next is 4 >
    // 3, so 1; counter 0 shows nothing and gives 1.
    s.next = s.shown >= 0 ? s.counter + 1 : s.counter;
    if (s.next > s.total || s.next < 1)
        s.next = 1;
    return s;
}

// The URL stands inside a quoted style attribute, so it is escaped for one.
QString chooserPage(const FolderItem &picture)
{
    return QStringLiteral("<body style=\"background-color:honeydew;font-size:123%;font-family:serif;"
                          "background-repeat:no-repeat;background-image:url(")
           + escape::htmlAttribute(picture.urlPath()) + QStringLiteral(")\">");
}

QString slideshowPage(const FolderItem &picture)
{
    // The style value stands without quotes: the URL, percent-encoded,
    // holds no blank, quote or ">" that could end it.
    return QStringLiteral("<body style=background-color:black;background-repeat:no-repeat;"
                          "background-position:center;background-size:contain;background-image:url(\"")
           + picture.urlPath() + QStringLiteral("\") alt=morlex>");
}

}  // namespace pictures
