#include "export/outputrun.h"

#include "app/bookfile.h"
#include "chapters/chaptermodel.h"
#include "export/ebookset.h"
#include "export/picturelookup.h"
#include "kits/textfile.h"
#include "kits/wholefolder.h"
#include "pdf/typesetter.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <QDebug>

#include <algorithm>

namespace outputrun {

namespace {
// The dated name an author's file of a product folder is kept under
// where the product writes its own file of that name, beside it:
// "pic.jpg" last written at `when` as "pic--2026_12_17__10_30_00.jpg"
// (then "...-2.jpg" and so on).
QString keptName(const QString &relative, const QDateTime &when, int n)
{
    const qsizetype slash = relative.lastIndexOf(u'/');
    const QString folder = relative.left(slash + 1), file = relative.mid(slash + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    const QString base = dot > 0 ? file.left(dot) : file, extension = dot > 0 ? file.mid(dot) : QString();
    return folder + base + QStringLiteral("--") + bookfile::timeStamp(when)
           + (n > 1 ? u'-' + QString::number(n) : QString()) + extension;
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

// The last look before a file goes in its place: none once the run is
// stopped.
std::function<textfile::Result()> stoppedLook(const std::atomic<bool> &stop)
{
    return [&stop]() -> textfile::Result {
        if (stop.load())
            return {false, QStringLiteral("stopped")};
        return {true, {}};
    };
}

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
        // A stopped run puts nothing of its own in place, its text copy
        // included: the copy goes in once the typesetting has run its
        // course (whether or not a PDF came of it), unless a stop came
        // meanwhile.
        if (r.pdf.stopped || stop.load()) {
            r.stopped = true;
            return r;
        }
        // The editor's text as it stood at the command, beside the PDF.
        textfile::Options copy{in.fileBits};
        copy.lastLook = stoppedLook(stop);
        const textfile::Result backup = textfile::write(folder + u'/' + in.runName + QStringLiteral(".txt"), in.text, copy);
        if (stop.load()) {
            r.stopped = true;
            return r;
        }
        if (!backup.ok) {
            qWarning().noquote() << "typesetting: the text backup failed:" << backup.error;
            r.backupError = backup.error;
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
        r.notWritten = writeEbooks(in, &r.notCopied, progress, &stop, &r.stopped, &r.kept);
    return r;
}
}  // namespace

QList<wholefolder::Guarded> authorsFolders(const QString &workingFolder, const QString &desktop, const QString &home)
{
    return {{workingFolder, QStringLiteral("the working folder, which holds the book"), true},
            {desktop, QStringLiteral("the Desktop")},
            {home, QStringLiteral("your home folder")}};
}

QStringList productFolders(const QString &desktop, const QString &name, const QList<wholefolder::Guarded> &guarded)
{
    const QString at = desktop + u'/' + name;
    QStringList folders{at + QStringLiteral("-pdf"), at + QStringLiteral("-epub"),
                        at + QStringLiteral("-epub/META-INF"), at + QStringLiteral("-html5"),
                        at + QStringLiteral("-mobi")};
    // An e-book folder that is a link is renewed where it leads, beside
    // the folder there (a run cut short may have left that folder aside).
    for (const QString &kind : {QStringLiteral("-epub"), QStringLiteral("-html5"), QStringLiteral("-mobi")}) {
        const QString link = at + kind;
        if (textfile::kindOf(link) != textfile::Kind::Link)
            continue;
        QString renewed = wholefolder::renewedFolder(link, nullptr, guarded);
        if (renewed.isEmpty() && !QFileInfo::exists(link))
            renewed = QFileInfo(link).symLinkTarget();
        if (renewed.isEmpty())
            continue;
        const QString beside = QFileInfo(QFileInfo(renewed).absolutePath()).canonicalFilePath();
        if (!beside.isEmpty() && !folders.contains(beside))
            folders << beside;
    }
    return folders;
}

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
                        const std::atomic<bool> *stop, bool *stopped, QStringList *keptFiles)
{
    QStringList kept;
    // Told however the run ends: what is kept stands in the folder put in
    // place.
    const auto tellKept = qScopeGuard([&] {
        if (keptFiles)
            *keptFiles << kept;
    });
    // The chapter list as the window holds it, or for a book converted for
    // the run alone, its own.
    const QStringList chapterRows =
        in.chapterRows ? *in.chapterRows : chapters::menuRows(chapters::buildIndex(in.book.text, in.eol).titles);
    const FolderItem desktop(in.desktop);
    const ebookset::Input set{.rows = *in.book.rows,
                              .chapterRows = chapterRows,
                              .ghall = QString::fromUtf8(in.book.page),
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

    // The products, each whole or not at all: a folder (its own entry and
    // everything under it), written in a hidden folder beside it and put in
    // its place in one step, or a file on the Desktop. They go in the order
    // of their first file (the folders of the sets are named first).
    struct Product {
        QString name;
        bool folder = false;
        std::vector<const ebookset::Entry *> entries;
        QSet<QString> dropped;  // the previous run's pictures, not carried over
        QSet<QString> ours;     // the files it writes over its own of the previous run
        qsizetype firstFile = -1;
    };
    std::vector<Product> products;
    auto productNamed = [&](const QString &name) -> Product & {
        for (Product &p : products) {
            if (p.name == name)
                return p;
        }
        products.emplace_back().name = name;
        return products.back();
    };
    for (qsizetype i = 0; i < qsizetype(entries.size()); ++i) {
        const ebookset::Entry &e = entries[size_t(i)];
        if (!e.skipped.isEmpty()) {
            if (notCopied)
                notCopied->append(e.path + QStringLiteral(" (") + e.skipped + u')');
            continue;
        }
        const QString name = e.path.section(u'/', 0, 0);
        Product &p = productNamed(name);
        if (e.remove) {
            p.dropped.insert(e.path.section(u'/', 1));
            continue;
        }
        if (e.folder && e.path == name) {
            p.folder = true;
            continue;
        }
        if (p.firstFile < 0 && !e.folder)
            p.firstFile = i;
        // The pages, packages and the like are the product's every run; a
        // picture is its own where the previous run wrote it.
        if (!e.folder && (!e.isBytes() || e.previousRun))
            p.ours.insert(e.path.section(u'/', 1));
        p.entries.push_back(&e);
    }
    std::stable_sort(products.begin(), products.end(),
                     [](const Product &a, const Product &b) { return a.firstFile < b.firstFile; });

    const int folderBits = textfile::folderPermissionsFor(in.fileBits);
    // A file on the Desktop goes in its place only while the run is not
    // stopped (the files of a hidden folder go with it).
    textfile::Options asTheBook{in.fileBits};
    textfile::Options onTheDesktop = asTheBook;
    if (stop)
        onTheDesktop.lastLook = stoppedLook(*stop);
    auto writeEntry = [&](const ebookset::Entry &e, const QString &path, const textfile::Options &options) -> QString {
        if (e.folder)
            return textfile::makeFolder(path, folderBits).error;
        const textfile::Result r =
            e.isBytes() ? textfile::writeBytes(path, e.bytes, options) : textfile::write(path, e.text, options);
        return r.ok ? QString() : r.error.isEmpty() ? QStringLiteral("it could not be written") : r.error;
    };
    QStringList notWritten;
    for (const Product &p : products) {
        if (p.entries.empty())
            continue;
        if (stop && stop->load()) {
            if (stopped)
                *stopped = true;
            return notWritten;
        }
        if (const QString step = stepOf(p.name, in.name); progress && !step.isEmpty())
            progress(step);
        const QString path = desktop.child(p.name).nativePath();
        if (!p.folder) {
            const QString why = writeEntry(*p.entries.front(), path, onTheDesktop);
            if (stop && stop->load()) {
                if (stopped)
                    *stopped = true;
                return notWritten;
            }
            if (!why.isEmpty())
                notWritten.append(p.name + QStringLiteral(" (") + why + u')');
            continue;
        }
        const wholefolder::Result r = wholefolder::renew(
            path, folderBits,
            [&](const QString &hidden) -> QString {
                for (const ebookset::Entry *e : p.entries) {
                    // A stop between two files: the folder is not put in place.
                    if (stop && stop->load())
                        return {};
                    if (const QString why = writeEntry(*e, hidden + u'/' + e->path.section(u'/', 1), asTheBook);
                        !why.isEmpty())
                        return QStringLiteral("%1 could not be written: %2").arg(e->path, why);
                }
                return {};
            },
            [&](const QString &relative) { return p.dropped.contains(relative); }, stop, in.guarded,
            [&](const QString &relative, const QDateTime &when, int n) {
                return p.ours.contains(relative) ? QString() : keptName(relative, when, n);
            });
        for (const QString &k : r.kept)
            kept.append(p.name + u'/' + k);
        if (r.stopped) {
            if (stopped)
                *stopped = true;
            return notWritten;
        }
        if (!r.ok)
            notWritten.append(p.name + QStringLiteral(" (") + r.error + u')');
    }
    return notWritten;
}

}  // namespace outputrun
