#include "export/outputrun.h"

#include "chapters/chaptermodel.h"
#include "export/ebookset.h"
#include "export/picturelookup.h"
#include "kits/textfile.h"

#include <QDebug>

#include <algorithm>

namespace outputrun {

namespace {
// The product an entry belongs to: the first part of its path (the
// previous run's pictures, removed last, make one of their own).
QString productOf(const ebookset::Entry &e)
{
    return e.remove ? QStringLiteral("~") : e.path.section(u'/', 0, 0);
}

QString stepOf(const QString &product, const QString &name)
{
    if (product == name + QStringLiteral("-epub"))
        return QStringLiteral("Output: writing the EPUB book");
    if (product == name + QStringLiteral("5.html"))
        return QStringLiteral("Output: writing the HTML5 page");
    if (product == name + QStringLiteral("-html5"))
        return QStringLiteral("Output: writing the HTML5 folder");
    if (product == name + QStringLiteral("-mobi"))
        return QStringLiteral("Output: writing the mobi set");
    return {};
}
}  // namespace

namespace {
Around g_around;

Result runHere(const Input &in, const Progress &progress, const std::atomic<bool> &stop)
{
    Result r;
    auto tell = [&](const QString &step) {
        if (progress)
            progress(step);
    };

    // The PDF folder on the Desktop; without it there is no PDF, and the
    // last PDF stays the last. The folder, the text copy and the PDF are as
    // private as the book.
    const QString folder = in.desktop.isEmpty() ? QString() : in.desktop + u'/' + in.name + QStringLiteral("-pdf");
    textfile::Result made{false, {}};
    if (!folder.isEmpty()) {
        made = textfile::makeFolder(in.desktop);
        if (made.ok)
            made = textfile::makeFolder(folder, textfile::folderPermissionsFor(in.fileBits));
    }
    if (!made.ok) {
        const QString where = folder.isEmpty() ? QStringLiteral("the Desktop") : folder;
        qWarning().noquote() << "typesetting: cannot make the PDF folder" << where << made.error;
        const QString why = made.error.isEmpty() ? QStringLiteral("there is no Desktop folder") : made.error;
        r.noFolder = QStringLiteral("The PDF was not made: the folder %1 cannot be made (%2).").arg(where, why);
    } else {
        r.pdfFolder = folder;
        // The editor's text as it stood at the command, beside the PDF,
        // before the PDF.
        const textfile::Result backup =
            textfile::write(folder + u'/' + in.runName + QStringLiteral(".txt"), in.text, {in.fileBits});
        if (!backup.ok) {
            qWarning().noquote() << "typesetting: the text backup failed:" << backup.error;
            r.backupError = backup.error;
        }

        typeset::RunInput ti;
        ti.rows = in.book.rows.get();
        ti.settingsWords = in.book.settingsWords;
        ti.chosenHeading = in.chosenHeading;
        ti.imagesFolder = in.book.imagesFolder;
        ti.eol = in.eol.isEmpty() ? QStringLiteral("\n") : in.eol;
        ti.pdfFile = folder + u'/' + in.runName + QStringLiteral(".pdf");
        ti.pdfPermissions = in.fileBits;
        ti.stop = &stop;
        tell(QStringLiteral("Output: typesetting the PDF"));
        ti.onPage = [&](int page) { tell(QStringLiteral("Output: typesetting the PDF, page %1").arg(page)); };
        {
            typeset::Typesetter setter;
            r.pdf = setter.run(ti);
        }
        r.typeset = true;
        if (r.pdf.stopped) {
            r.stopped = true;
            return r;
        }
        // The page record's texts, made here: a huge book has tens of
        // thousands of them.
        for (int row = 0; row < int(r.pdf.records.size()); ++row) {
            const typeset::PageRecord &rec = r.pdf.records[size_t(row)];
            if (rec.typeset)
                r.record.push_back({row, QString::number(rec.textPage), typeset::plainNumber(rec.height),
                                    QString::number(rec.page)});
        }
    }
    if (in.ebooks)
        r.notWritten = writeEbooks(in, &r.notCopied, progress, &stop, &r.stopped);
    return r;
}
}  // namespace

void setAround(Around around)
{
    g_around = std::move(around);
}

Result run(const Input &in, const Progress &progress, const std::atomic<bool> &stop)
{
    if (!g_around)
        return runHere(in, progress, stop);
    Result r;
    g_around([&] { r = runHere(in, progress, stop); });
    return r;
}

QStringList writeEbooks(const Input &in, QStringList *notCopied, const Progress &progress,
                        const std::atomic<bool> *stop, bool *stopped)
{
    // The chapter list as the window holds it, or for a book converted for
    // the run alone, its own.
    const QStringList chapterRows =
        in.chapterRows ? *in.chapterRows : chapters::menuRows(chapters::buildIndex(in.book.text, in.eol).titles);
    const FolderItem desktop(in.desktop);
    const ebookset::Input set{.rows = *in.book.rows,
                              .chapterRows = chapterRows,
                              .ghall = in.book.page,
                              .booktitle = in.book.booktitle,
                              .imagesUrl = qxm::imagesFolderUrl(in.book.imagesFolder),
                              .name = in.name,
                              .eol = in.eol,
                              .pictures = picturelookup::in(in.book.imagesFolder),
                              .previous = picturelookup::previousRun(desktop)};
    const std::vector<ebookset::Entry> entries = ebookset::entries(set);

    // A fresh account may have no Desktop yet.
    const QString noDesktop = desktop.isNone() ? QStringLiteral("there is no Desktop folder")
                                               : textfile::makeFolder(desktop.nativePath()).error;
    if (!noDesktop.isEmpty())
        return {QStringLiteral("the Desktop (") + noDesktop + u')'};

    const int folderBits = textfile::folderPermissionsFor(in.fileBits);
    QStringList notWritten;
    QStringList unmade;  // folders that could not be made; what goes in them is not tried
    QString product;
    QString step;  // the step last told
    for (const ebookset::Entry &e : entries) {
        // A stop comes between two products: none is left half new.
        if (const QString next = productOf(e); next != product) {
            if (stop && stop->load()) {
                if (stopped)
                    *stopped = true;
                return notWritten;
            }
            product = next;
        }
        // A product's step is told at its first file (the folders of the
        // sets are all made first).
        if (const QString now = stepOf(product, in.name); progress && !e.folder && !now.isEmpty() && now != step) {
            step = now;
            progress(step);
        }
        if (!e.skipped.isEmpty()) {
            if (notCopied)
                notCopied->append(e.path + QStringLiteral(" (") + e.skipped + u')');
            continue;
        }
        if (e.remove) {
            // The previous run's picture, once this run's files are there.
            const QString folder = e.path.left(e.path.lastIndexOf(u'/') + 1);
            const bool failed = std::any_of(notWritten.cbegin(), notWritten.cend(),
                                            [&](const QString &n) { return n.startsWith(folder); });
            if (const QString why = failed ? QString() : picturelookup::removeCopy(desktop.child(e.path).nativePath());
                !why.isEmpty())
                notWritten.append(e.path + QStringLiteral(" (an earlier run's copy not removed: ") + why + u')');
            continue;
        }
        QString why;
        for (const QString &folder : std::as_const(unmade)) {
            if (e.path.startsWith(folder + u'/')) {
                why = QStringLiteral("its folder %1 could not be made").arg(folder);
                break;
            }
        }
        if (why.isEmpty()) {
            const QString path = desktop.child(e.path).nativePath();
            if (e.folder) {
                why = textfile::makeFolder(path, folderBits).error;
            } else if (const textfile::Result r = e.isBytes() ? textfile::writeBytes(path, e.bytes, {in.fileBits})
                                                              : textfile::write(path, e.text, {in.fileBits});
                       !r.ok) {
                why = r.error.isEmpty() ? QStringLiteral("it could not be written") : r.error;
            }
        }
        if (why.isEmpty())
            continue;
        if (e.folder)
            unmade.append(e.path);
        notWritten.append(e.path + QStringLiteral(" (") + why + u')');
    }
    return notWritten;
}

}  // namespace outputrun
