#include "app/leftovers.h"

#include "app/bookfile.h"
#include "kits/textfile.h"
#include "kits/wholefolder.h"

#include <QDebug>
#include <QDir>

namespace leftovers {

namespace {
// A hidden folder that an Output run cut short left, kept at a start: what
// it holds that the folder standing in its place lacks, or why it could
// not be put back where none stands.
QString keptMessage(const QString &hidden, const QString &product, const QStringList &lacking, const QString &why)
{
    const QString kept = QStringLiteral("vaxo keeps the hidden folder \"%1\" that an Output run cut short (a kill, a "
                                        "power cut) left: ")
                             .arg(hidden);
    if (!why.isEmpty())
        return kept
               + QStringLiteral("it could not be put back as \"%1\" (%2). Take from it what you want to keep.")
                     .arg(product, why);
    return kept
           + QStringLiteral("it holds what \"%1\" lacks: %2%3. Take from it what you want to keep; a start removes "
                            "it once \"%1\" holds everything it holds.")
                 .arg(product, lacking.mid(0, 5).join(QStringLiteral(", ")),
                      lacking.size() > 5 ? QStringLiteral(" and %1 more").arg(lacking.size() - 5) : QString());
}

// Whether a temporary file stands for a file of the author's text: the
// book, a dated copy, a recovery copy.
bool holdsBookText(const QString &target)
{
    return target.endsWith(QLatin1String(".qxm"), Qt::CaseInsensitive);
}

// The temporary files of this book's text that writes cut short left in
// folder (those of a run still going stay).
QStringList bookTexts(const QString &folder, const BookFile::Names &names)
{
    QStringList texts;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const textfile::Temporary t = textfile::temporaryOf(name, folder);
        if (t.ours && !t.running && holdsBookText(t.target) && bookfile::isOfBook(t.target, names.base, names.version)
            && textfile::kindOf(dir.filePath(name)) == textfile::Kind::Regular)
            texts << dir.filePath(name);
    }
    return texts;
}
}  // namespace

Found tidy(const QStringList &folders, const BookFile::Names &names)
{
    Found out;
    QStringList told;
    for (const QString &folder : folders) {
        if (!folder.isEmpty() && !names.base.isEmpty())
            out.texts << bookTexts(folder, names);
    }
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        const wholefolder::Leftovers left = wholefolder::removeLeftovers(folder, holdsBookText);
        for (const QString &name : left.removed)
            out.removed << dir.filePath(name);
        for (const QString &name : left.putBack)
            told << QStringLiteral("\"%1\" was missing after an Output run that was cut short (a kill, a power cut); "
                                   "vaxo put it back whole from the hidden folder that run left.")
                        .arg(dir.filePath(name));
        for (const wholefolder::Kept &kept : left.kept)
            told << keptMessage(dir.filePath(kept.name), dir.filePath(kept.product), kept.lacking, kept.why);
    }
    if (!out.removed.isEmpty())
        qInfo().noquote() << "removed what interrupted writes left:" << out.removed.join(QStringLiteral(", "));
    out.told = told.join(QStringLiteral("\n\n"));
    return out;
}

}  // namespace leftovers
