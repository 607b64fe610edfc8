// The e-books as strict readers and stores take them: epubcheck on the
// EPUB folder zipped as an .epub (mimetype first and stored), xmllint on
// every XML and XHTML file of the EPUB and mobi folders, the Nu HTML
// checker on the Desktop copy, howto5.html and the HTML5 folder's page,
// and calibre's ebook-convert on the corpus book where it is installed.

#include "app/bookfile.h"
#include "corpusbook.h"
#include "ebooksupport.h"
#include "export/ebookpictures.h"
#include "export/ebookset.h"
#include "export/picturelookup.h"
#include "kits/pagetemplate.h"
#include "nuchecker.h"
#include "testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

using namespace ebooksupport;

namespace {

// The book with control characters, "]]>", marks left open and closed,
// two equal headings, a heading with a note link, a link with blanks and
// web pictures with and without their local copy (cat.jpg has one, under
// two addresses; dog.jpg has none).
QString marksBook()
{
    const QString six(6, u'\n');
    return QStringLiteral("Marks ]]> and\x0b Pictures\x07\n\nby Ann\x1b Other") + six + QStringLiteral("Storms")
           + QStringLiteral("\n\n\"_You_ want to tell me, and I have no objection to hearing it.\"")
           + QStringLiteral("\n\nAn _open mark, a *bold one, a closing one_ and ]]> with a form\x0c" "feed and an ESC\x1b.")
           + QStringLiteral("\n\nQuotes \"left open, *closed* ones_, `code and ~tilde.") + six
           + QStringLiteral("Storms\n\nThe same heading again, ]]> here too.") + six
           + QStringLiteral("Notes [1]\n\n[1] The note of a heading.") + six
           + QStringLiteral("Links and Pictures\n\nSee http://example.com/a page with spaces here")
           + QStringLiteral("\n\nhttp://example.com/pictures/cat.jpg\n\nhttp://example.org/other/cat.jpg")
           + QStringLiteral("\n\nhttp://example.com/pictures/dog.jpg\n\nhttp://example.com/notes.txt is a file.\n");
}

QString corpusNovel()
{
    return corpusbook::defaultNovelPath();
}

// Writes the run's folders and files under root, as the run does (and
// removes the earlier run's pictures it names).
void writeEntries(const std::vector<ebookset::Entry> &entries, const QString &root)
{
    for (const ebookset::Entry &e : entries) {
        const QString path = root + u'/' + e.path;
        if (e.remove) {
            QVERIFY(QFile::remove(path) || !QFileInfo::exists(path));
        } else if (e.folder) {
            QVERIFY(QDir().mkpath(path));
        } else if (e.isBytes()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(e.bytes), e.bytes.size());
        } else if (e.skipped.isEmpty()) {
            testenv::writeFile(path, e.text);
        }
    }
}

// Runs a program in folder; empty when it ended well, else what it said.
QString run(const QString &program, const QStringList &arguments, const QString &folder, QString *output = nullptr,
            int timeoutMs = 300000)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(timeoutMs))
        return program + QStringLiteral(" did not finish: ") + p.errorString();
    const QString said = QString::fromUtf8(p.readAll());
    if (output)
        *output = said;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString() : said;
}

// The EPUB folder as an .epub beside it: "mimetype" first and stored,
// the rest compressed, no extra file attributes.
QString zipEpub(const QString &folder, const QString &epub)
{
    QFile::remove(epub);
    QString why = run(QStringLiteral("zip"), {QStringLiteral("-X0"), epub, QStringLiteral("mimetype")}, folder);
    if (why.isEmpty())
        why = run(QStringLiteral("zip"), {QStringLiteral("-Xr9D"), epub, QStringLiteral("."), QStringLiteral("-x"),
                                          QStringLiteral("mimetype")},
                  folder);
    return why.isEmpty() ? QString() : QStringLiteral("zip (package zip): ") + why;
}

// Every XML and XHTML file of the EPUB and mobi folders.
QStringList xmlFilesUnder(const QStringList &folders)
{
    QStringList files;
    for (const QString &folder : folders) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.endsWith(".xml") || f.endsWith(".opf") || f.endsWith(".ncx") || f.endsWith(".html"))
                files.append(f);
        }
    }
    files.sort();
    return files;
}

}  // namespace

class TstEbookCheck : public QObject {
    Q_OBJECT

    QTemporaryDir m_out;

    // epubcheck on the folder zipped as an EPUB beside it: fails the test
    // on any ERROR or FATAL; the warnings come back.
    QStringList epubcheck(const QString &folder, const QString &root)
    {
        const QString epub = folder + ".epub";
        const QString zipped = zipEpub(folder, epub);
        if (!zipped.isEmpty()) {
            QTest::qFail(qPrintable(zipped), __FILE__, __LINE__);
            return {};
        }
        QString said;
        run(QStringLiteral("java"), {QStringLiteral("-jar"), QStringLiteral("/usr/share/java/epubcheck.jar"), epub},
            root, &said);
        if (!said.contains("Check finished") && !said.contains("No errors or warnings")) {
            QTest::qFail(qPrintable("epubcheck did not run (packages epubcheck, default-jre-headless): " + said),
                         __FILE__, __LINE__);
            return {};
        }
        QStringList errors, warnings;
        for (const QString &line : said.split(u'\n')) {
            if (line.startsWith("ERROR") || line.startsWith("FATAL"))
                errors.append(line);
            else if (line.startsWith("WARNING"))
                warnings.append(line);
            else if (line.startsWith("Messages:"))
                qInfo().noquote() << "epubcheck" << line;
        }
        if (!errors.isEmpty())
            QTest::qFail(qPrintable(QString::number(errors.size()) + " errors:\n" + errors.join(u'\n')), __FILE__,
                         __LINE__);
        return warnings;
    }

    // The book's EPUB and mobi folders under a folder of its own.
    QString writeBook(const Book &book, const QString &tag)
    {
        const QString root = m_out.filePath(tag);
        QDir().mkpath(root);
        writeEntries(ebookset::entries(book.input()), root);
        return root;
    }

private slots:
    void epubcheckAndXmllint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withImages");  // false: web pictures keep their addresses
        QTest::addColumn<QStringList>("copied");  // the pictures the folders must hold
        QTest::newRow("clean fixture") << QString::fromUtf8(readBytes(fixture("clean/book.qxm"))) << true
                                       << QStringList{"storm.jpg"};
        QTest::newRow("hostile book") << hostileBook() << true << QStringList{};
        // With blocks of both directions: right-to-left ones carry dir="rtl".
        const QString rightToLeft = QString::fromUtf8("\n\n\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD.\n\n\n\n\n\n"
                                                      "\u0627\u0644\u0641\u0635\u0644\n\n\u0662\u0660\u0662\u0664 \u0643\u0627\u0646.\n\n"
                                                      " * \u0633\u0627\u0644 \u06F1\u06F4\u06F0\u06F2\n");
        QTest::newRow("marks, headings, links, pictures, both directions") << marksBook() + rightToLeft << true << QStringList{"cat.jpg"};
        QTest::newRow("pictures by their web addresses") << marksBook() << false << QStringList{};
        QTest::newRow("hostile lines") << hostileLinesBook() << true
                                       << QStringList{"Twin.jpg", "twin-2.jpg", "pngbytes.png"};
        QTest::newRow("hostile lines without an images folder") << hostileLinesBook() << false << QStringList{};
        QTest::newRow("corpus book") << corpusbook::readBook(corpusNovel()) << true << QStringList{};
    }
    void epubcheckAndXmllint()
    {
        QFETCH(QString, text);
        QFETCH(bool, withImages);
        QFETCH(QStringList, copied);
        if (text.isEmpty())
            QSKIP(qPrintable("the corpus's novel is not at " + corpusNovel() + " (set VAXO_CORPUS_DIR)"));

        // The images folder holds the pictures of the hostile lines and
        // copies of the fixture picture as storm.jpg and cat.jpg; dog.jpg
        // is missing.
        const QString images = imagesFolder();
        placePictures(images, hostileLines());
        for (const QString name : {"storm.jpg", "cat.jpg"}) {
            QFile::remove(images + u'/' + name);
            QVERIFY(QFile::copy(fixture("clean/images/storm.jpg"), images + u'/' + name));
        }
        const Book book = convertBook(text, QString(), withImages ? FolderItem(images) : FolderItem());
        const QString root = writeBook(book, QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        const QString epubFolder = root + "/howto-epub";
        const QString mobiFolder = root + "/howto-mobi";
        for (const QString &picture : copied) {
            QVERIFY2(QFileInfo(epubFolder + u'/' + picture).isFile(), qPrintable(picture));
            QVERIFY2(QFileInfo(mobiFolder + u'/' + picture).isFile(), qPrintable(picture));
        }

        const QStringList xml = xmlFilesUnder({epubFolder, mobiFolder});
        QCOMPARE(xml.size(), 7);
        const QString lint = xmllintErrors(xml);
        QVERIFY2(lint.isEmpty(), qPrintable(lint));

        const QStringList warnings = epubcheck(epubFolder, root);
        QVERIFY(!QTest::currentTestFailed());
        if (!warnings.isEmpty())
            qInfo().noquote() << "epubcheck warnings:\n" + warnings.join(u'\n');
        // Every picture's name tells the type its bytes are (PKG-022: a
        // PNG named ".jpg").
        const QStringList misnamed = warnings.filter(QStringLiteral("PKG-022"));
        QVERIFY2(misnamed.isEmpty(), qPrintable(misnamed.join(u'\n')));

        // The pages a browser opens as files, made from the page template,
        // pass the Nu HTML checker as the EPUB passes epubcheck.
        const QString why = nuchecker::missing();
        if (!why.isEmpty()) {
            qInfo().noquote() << why + ": the HTML pages are not checked";
            return;
        }
        const Book paged = convertBook(text, pageTemplateText(), withImages ? FolderItem(images) : FolderItem());
        std::vector<std::pair<QString, QString>> pages{{"the Desktop copy", bookfile::desktopCopy(paged.ghall, "\n")}};
        for (const ebookset::Entry &e : ebookset::entries(paged.input()))
            if (e.path == "howto5.html" || e.path == "howto-html5/howto.html")
                pages.emplace_back(e.path, e.text);
        QCOMPARE(pages.size(), size_t(3));
        QString failed;
        const QStringList errors = nuchecker::pageErrors(pages, failed);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY2(errors.isEmpty(), qPrintable(QString::number(errors.size()) + " errors:\n" + errors.mid(0, 60).join(u'\n')));
    }

    // A second run after a picture's local copy has gone: the pictures the
    // first run copied and the second does not are gone from all three
    // folders (their manifests said so), nothing else is touched, and
    // epubcheck finds nothing, no unlisted file either. Every picture name
    // in the folders is ASCII.
    void secondRunWithAPictureRemoved()
    {
        const QString images = imagesFolder();
        placePictures(images, {});  // none of the hostile lines' own
        const QStringList names = {"cat.jpg", "dog.jpg", QString::fromUtf8("\u00fc ber.jpg")};
        for (const QString &name : names) {
            QFile::remove(images + u'/' + name);
            QVERIFY(QFile::copy(fixture("clean/images/storm.jpg"), images + u'/' + name));
        }
        QString text = hostileLinesBook();
        text.chop(1);
        for (const QString &name : names)
            text += "\n\nhttp://example.com/pictures/" + name;
        text += u'\n';
        const QString root = m_out.filePath("second-run");
        QDir().mkpath(root);
        auto outputRun = [&] {
            Book book = convertBook(text, QString(), FolderItem(images));
            ebookset::Input in = book.input();
            in.previous = picturelookup::previousRun(FolderItem(root));
            writeEntries(ebookset::entries(in), root);
        };
        outputRun();
        const QStringList folders = {"howto-epub", "howto-html5", "howto-mobi"};
        auto pictures = [&](const QString &folder) {
            return QDir(root + u'/' + folder).entryList({"*.jpg"}, QDir::Files, QDir::Name);
        };
        const QString mapped = ebookpictures::packageName(names[2], "image/jpeg");
        QVERIFY(mapped.startsWith("__ber-") && mapped.endsWith(".jpg"));
        for (const QString &folder : folders) {
            QCOMPARE(pictures(folder), (QStringList{mapped, "cat.jpg", "dog.jpg"}));
            for (const QString &file : QDir(root + u'/' + folder).entryList(QDir::Files))
                QVERIFY2(std::all_of(file.cbegin(), file.cend(), [](QChar c) { return c.unicode() < 128; }),
                         qPrintable(file));
        }
        // Files of the author's in the folders are not the run's.
        testenv::writeFile(root + "/howto-html5/mine.jpg", "the author's");
        testenv::writeFile(root + "/howto-mobi/notes.txt", "the author's");

        QVERIFY(QFile::remove(images + "/dog.jpg"));
        outputRun();
        for (const QString &folder : folders)
            QCOMPARE(pictures(folder), (QStringList{mapped, "cat.jpg"}) + (folder == "howto-html5" ? QStringList{"mine.jpg"} : QStringList{}));
        QCOMPARE(testenv::readFile(root + "/howto-mobi/notes.txt"), QString("the author's"));
        QVERIFY(testenv::readFile(root + "/howto-epub/howto.html").contains("<a href=\"http://example.com/pictures/dog.jpg\">dog.jpg</a>"));
        QVERIFY(testenv::readFile(root + "/howto-html5/howto.html").contains("<a href=\"http://example.com/pictures/dog.jpg\">dog.jpg</a>"));
        for (const QString &name : names)
            QFile::remove(images + u'/' + name);

        const QStringList warnings = epubcheck(root + "/howto-epub", root);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    // A book whose chapters begin with scene breaks of a mark alone: every
    // heading has an id of its own, the contents box and the navigation
    // map have one entry per heading, each leading to its own heading,
    // and epubcheck finds no error (two points to one place were RSC-005).
    void sceneBreakHeadings()
    {
        const QString six(6, u'\n');
        const QStringList breaks = {"* * *", "***", "#", "~", "\u2014", "\u2026", "1.", "\"", "_"};
        QString text = "Scene Breaks\n\nby Ann Other" + six + "Contents\n\nautotoc";
        for (qsizetype k = 0; k < breaks.size(); ++k)
            text += six + breaks[k] + "\n\nPart " + QString::number(k + 1) + ".";
        const Book book = convertBook(text + "\n", QString(), FolderItem());

        // The book page: one id per heading, one contents entry for each.
        QStringList ids;
        for (const qxm::RowInfo &info : book.converted.info)
            if (!info.headingId.isEmpty())
                ids.append(info.headingId);
        QCOMPARE(ids.size(), breaks.size() + 2);
        QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size());
        static const QRegularExpression href(QStringLiteral("href=\"#([^\"]*)\""));
        const QString box = bookpage::contentsBox(book.converted.rows, book.converted.info, book.converted.titleId, "\n");
        QStringList entries;
        for (auto it = href.globalMatch(box); it.hasNext();)
            entries.append(QUrl::fromPercentEncoding(it.next().captured(1).toUtf8()).replace("&amp;", "&"));
        QCOMPARE(entries, ids);
        for (const QString &id : ids)
            QVERIFY2(book.ghall.contains("id=\"" + qxm::attributeText(id) + "\""), qPrintable(id));

        // The EPUB: one navigation point per heading, each to its own
        // heading of the page.
        const QString root = writeBook(book, QStringLiteral("scene-breaks"));
        const QString navigation = testenv::readFile(root + "/howto-epub/howto.ncx");
        const QString page = testenv::readFile(root + "/howto-epub/howto.html");
        const QStringList targets = xmlValues(navigation, "content", "src");
        QCOMPARE(targets.size(), ids.size());
        QCOMPARE(QSet<QString>(targets.cbegin(), targets.cend()).size(), targets.size());
        const QStringList pageIds = xmlValues(page, "h1", "id") + xmlValues(page, "h2", "id");
        QCOMPARE(pageIds.size(), ids.size());
        for (const QString &target : targets) {
            QVERIFY2(target.startsWith("howto.html#"), qPrintable(target));
            QVERIFY2(pageIds.contains(target.mid(11)), qPrintable(target));
        }
        const QStringList lint = {root + "/howto-epub/howto.ncx", root + "/howto-epub/howto.html"};
        QVERIFY2(xmllintErrors(lint).isEmpty(), qPrintable(xmllintErrors(lint)));
        const QStringList warnings = epubcheck(root + "/howto-epub", root);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    // The mobi set names its own files and nothing else: a picture and
    // headings that hold the book's file names keep them. Every item of
    // the mobi package names a file of the mobi folder, the spine and the
    // guide items and files of it, every navigation point an element of
    // the mobi page; the navigation labels and the title read as in the
    // EPUB's.
    void mobiSetNamesOnlyItsOwnFiles()
    {
        const QString images = imagesFolder();
        placePictures(images, {});
        QFile::remove(images + "/howto.html.jpg");
        QVERIFY(QFile::copy(fixture("clean/images/storm.jpg"), images + "/howto.html.jpg"));
        const QString six(6, u'\n');
        const QString text = "howto.html guide\n\nby Ann Other" + six
                             + "howto.html\n\nThe chapter named as the book's page.\n\n"
                               "http://example.com/pictures/howto.html.jpg"
                             + six + "howto.ncx and howto.html here\n\nAnother.\n";
        const QString root = writeBook(convertBook(text, QString(), FolderItem(images)), QStringLiteral("mobi-names"));
        QFile::remove(images + "/howto.html.jpg");
        const QString mobi = root + "/howto-mobi/";
        const QString package = testenv::readFile(mobi + "howto-mobi.opf");
        const QString navigation = testenv::readFile(mobi + "howto-mobi.ncx");
        const QString page = testenv::readFile(mobi + "howto-mobi.html");
        const QStringList lint = {mobi + "howto-mobi.opf", mobi + "howto-mobi.ncx", mobi + "howto-mobi.html"};
        QVERIFY2(xmllintErrors(lint).isEmpty(), qPrintable(xmllintErrors(lint)));

        // Every item's file is in the folder; the picture keeps its name.
        const QStringList hrefs = xmlValues(package, "item", "href");
        QCOMPARE(hrefs, (QStringList{"howto-mobi.ncx", "howto-mobi.html", "howto.html.jpg"}));
        for (const QString &href : hrefs)
            QVERIFY2(QFileInfo(mobi + QUrl::fromPercentEncoding(href.toUtf8())).isFile(), qPrintable(href));
        QCOMPARE(xmlValues(page, "img", "src"), QStringList{"howto.html.jpg"});
        // The spine and the guide lead to items and files of the set.
        const QStringList ids = xmlValues(package, "item", "id");
        for (const QString &idref : xmlValues(package, "itemref", "idref"))
            QVERIFY2(ids.contains(idref), qPrintable(idref));
        const QStringList pageIds = xmlValues(page, "h1", "id") + xmlValues(page, "h2", "id");
        const QStringList references = xmlValues(package, "reference", "href");
        QVERIFY(!references.isEmpty());
        for (const QString &target : references + xmlValues(navigation, "content", "src")) {
            const QString file = target.section(u'#', 0, 0), id = target.section(u'#', 1);
            QCOMPARE(file, QString("howto-mobi.html"));
            QVERIFY2(id.isEmpty() || pageIds.contains(id), qPrintable(target));
        }
        // No text is renamed: the labels, the title and the page's headings.
        const QString epubNavigation = testenv::readFile(root + "/howto-epub/howto.ncx");
        const QString epubPackage = testenv::readFile(root + "/howto-epub/howto.opf");
        const QStringList labels = xmlValues(navigation, "text");
        QCOMPARE(labels, xmlValues(epubNavigation, "text"));
        QVERIFY2(labels.contains("howto.html") && labels.contains("howto.ncx and howto.html here"),
                 qPrintable(labels.join(" | ")));
        QCOMPARE(xmlValues(package, "title"), QStringList{"howto.html guide"});
        QCOMPARE(xmlValues(package, "title"), xmlValues(epubPackage, "title"));
        QCOMPARE(xmlValues(page, "h2"), (QStringList{"howto.html", "howto.ncx and howto.html here"}));
        QCOMPARE(xmlValues(page, "h2"), xmlValues(testenv::readFile(root + "/howto-epub/howto.html"), "h2"));
    }

    // calibre reads the corpus book's EPUB and its mobi package.
    void calibreConvertsTheCorpusBook()
    {
        const QString convert = QStandardPaths::findExecutable(QStringLiteral("ebook-convert"));
        if (convert.isEmpty())
            QSKIP("calibre's ebook-convert is not installed (it is large, so it is no dependency of the tests)");
        const QString text = corpusbook::readBook(corpusNovel());
        if (text.isEmpty())
            QSKIP(qPrintable("the corpus's novel is not at " + corpusNovel() + " (set VAXO_CORPUS_DIR)"));
        const QString root = writeBook(convertBook(text), QStringLiteral("calibre"));
        const QString epub = root + "/howto.epub";
        const QString zipped = zipEpub(root + "/howto-epub", epub);
        QVERIFY2(zipped.isEmpty(), qPrintable(zipped));
        for (const auto &[from, to] : {std::pair{epub, root + "/from-epub.mobi"},
                                       std::pair{root + "/howto-mobi/howto-mobi.opf", root + "/from-opf.epub"}}) {
            const QString why = run(convert, {from, to}, root, nullptr, 600000);
            QVERIFY2(why.isEmpty(), qPrintable(from + ": " + why.right(3000)));
            QVERIFY(QFileInfo(to).size() > 0);
        }
    }
};

VAXO_TEST_MAIN(TstEbookCheck)
#include "tst_ebookcheck.moc"
