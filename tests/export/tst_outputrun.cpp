// The output run through the main window: the files it leaves on the
// Desktop, epubcheck's verdict on the EPUB folder, and the runs that
// cannot write everything.

#include "bookfixture.h"
#include "convert/bookpreview.h"
#include "ebooksupport.h"
#include "export/outputrun.h"
#include "export/html5writer.h"
#include "kits/notifier.h"
#include "kits/prompts.h"
#include "nopermissionoverride.h"
#include "qxm/blocktable.h"
#include "qxm/qxmconvert.h"
#include "testenv.h"
#include "window/window1.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

using namespace ebooksupport;

namespace {

QString home() { return qEnvironmentVariable("HOME"); }
QString desktop() { return home() + "/Desktop"; }
QString bookFile() { return desktop() + "/vaxo-folder/howto-40.qxm"; }

// The files of the run that the book page does not shape, as their golden
// copies hold them; the two HTML5 pages follow the page template.
const QStringList kPlainFiles = {
    "howto-epub/META-INF/container.xml", "howto-epub/mimetype",        "howto-epub/howto.opf",
    "howto-epub/howto.ncx",              "howto-epub/howto.html",      "howto-mobi/howto-mobi.html",
    "howto-mobi/howto-mobi.opf",         "howto-mobi/howto-mobi.ncx",
};

// Every file and folder under the Desktop but the working folder, as
// relative paths ("folder/" for folders); the typesetting run's dated
// names read "<run>".
QStringList desktopTree(const QString &root = desktop())
{
    static const QRegularExpression runName("vaxo--\\d\\d-\\d\\d-\\d\\d--\\d\\d-\\d\\d-\\d\\d");
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        QString rel = QDir(root).relativeFilePath(it.filePath());
        if (rel.startsWith("vaxo-folder"))
            continue;
        rel.replace(runName, "<run>");
        out.append(it.fileInfo().isDir() ? rel + u'/' : rel);
    }
    out.sort();
    return out;
}

}  // namespace

class TstOutputRun : public QObject {
    Q_OBJECT

    std::unique_ptr<Window1> w;
    QByteArray bookBytes;

    void openOn(const QString &bookPath)
    {
        w.reset();
        bookfixture::prepare(QString::fromUtf8(readBytes(bookPath)));
        bookBytes = readBytes(bookFile());
        w = bookfixture::open();
        QVERIFY(!w->ghall().isEmpty());
        Prompts::clear();
        Notifier::instance().clearLog();
    }

    // The book file and the editor are as they were before the run.
    void verifyBookUnchanged()
    {
        QCOMPARE(readBytes(bookFile()), bookBytes);
        QCOMPARE(QDir(desktop() + "/vaxo-folder").entryList(QDir::Files), QStringList{"howto-40.qxm"});
        QCOMPARE(QDir(desktop() + "/vaxo-folder/images").entryList(QDir::Files), QStringList{"storm.jpg"});
        QVERIFY(!w->ContentsChanged);
    }

    void verifyGoldens(const QStringList &files)
    {
        for (const QString &f : files) {
            const QString diff = firstDifference(QString::fromUtf8(readBytes(desktop() + u'/' + f)),
                                                 QString::fromUtf8(readBytes(fixture("clean/golden/" + f))));
            QVERIFY2(diff.isEmpty(), qPrintable(f + ": " + diff));
        }
    }

private slots:
    // The book's web picture has its local copy in the images folder.
    void init()
    {
        openOn(fixture("clean/book.qxm"));
        QVERIFY(QFile::copy(fixture("clean/images/storm.jpg"), desktop() + "/vaxo-folder/images/storm.jpg"));
    }
    void cleanup()
    {
        w.reset();
        QDir(home() + "/Documents").removeRecursively();
        QFile(home() + "/.config/user-dirs.dirs").remove();
        QFile::setPermissions(desktop(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The finish sound plays once when the window opens.
    void soundAtOpen()
    {
        QCOMPARE(w->MoviePlayer1->playCount(), 1);
        QCOMPARE(w->MoviePlayer1->movie(), QStringLiteral("beeper22"));
    }

    // Organization > "Output E-Books" (Ctrl+O): a beep, every folder and
    // file on the Desktop, the finish sound; nothing said, nothing asked.
    void menuRunWritesEveryFile()
    {
        QAction *item = w->findChild<QAction *>("stuffelectric");
        QVERIFY(item);
        QCOMPARE(item->shortcut(), QKeySequence("Ctrl+O"));
        const int plays = w->MoviePlayer1->playCount();
        // The products are of the book page at the command (the background
        // render may replace the preview's page while the run writes).
        const QString page = w->ghall();
        item->trigger();
        QVERIFY(bookfixture::outputDone(*w));

        QCOMPARE(desktopTree(), (QStringList{
                                    "howto-epub/",
                                    "howto-epub/META-INF/",
                                    "howto-epub/META-INF/container.xml",
                                    "howto-epub/howto.html",
                                    "howto-epub/howto.ncx",
                                    "howto-epub/howto.opf",
                                    "howto-epub/mimetype",
                                    "howto-epub/storm.jpg",
                                    "howto-html5/",
                                    "howto-html5/howto.html",
                                    "howto-html5/storm.jpg",
                                    "howto-mobi/",
                                    "howto-mobi/howto-mobi.html",
                                    "howto-mobi/howto-mobi.ncx",
                                    "howto-mobi/howto-mobi.opf",
                                    "howto-mobi/storm.jpg",
                                    "howto-pdf/",
                                    "howto-pdf/<run>.pdf",
                                    "howto-pdf/<run>.txt",
                                    "howto5.html",
                                }));
        verifyGoldens(kPlainFiles);
        QCOMPARE(readBytes(desktop() + "/howto-epub/mimetype"), QByteArray("application/epub+zip"));
        const QByteArray storm = readBytes(fixture("clean/images/storm.jpg"));
        QCOMPARE(readBytes(desktop() + "/howto-epub/storm.jpg"), storm);
        QCOMPARE(readBytes(desktop() + "/howto-mobi/storm.jpg"), storm);
        const QString url = qxm::imagesFolderUrl(w->gimagesfolder);
        QVERIFY(page.contains(url + "storm.jpg"));
        QCOMPARE(QString::fromUtf8(readBytes(desktop() + "/howto5.html")), html5writer::desktopPage(page, url) + "\n");
        QCOMPARE(QString::fromUtf8(readBytes(desktop() + "/howto-html5/howto.html")),
                 html5writer::html5Page(page, "howto", url, "\n") + "\n");

        QCOMPARE(Notifier::instance().entries().front().kind, Notifier::Entry::Beep);
        QCOMPARE(w->MoviePlayer1->playCount(), plays + 1);
        QCOMPARE(w->MoviePlayer1->movie(), QStringLiteral("beeper22"));
        QCOMPARE(Prompts::shownMessages(), QStringList{});
        verifyBookUnchanged();
    }

    // epubcheck finds nothing to report in the EPUB folder: the picture is
    // in it, and every link leads to an id of the page.
    void epubcheckReportsNothing()
    {
        w->outputbutton->onAction();
        QVERIFY(bookfixture::outputDone(*w));
        QProcess check;
        check.setWorkingDirectory(desktop());
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start("java", {"-jar", "/usr/share/java/epubcheck.jar", "--mode", "exp", "howto-epub"});
        QVERIFY2(check.waitForFinished(180000), "epubcheck did not finish (packages epubcheck, default-jre-headless)");
        const QString said = QString::fromUtf8(check.readAll());
        QStringList reported;
        for (const QString &line : said.split(u'\n'))
            if (line.startsWith("ERROR") || line.startsWith("FATAL") || line.startsWith("WARNING"))
                reported.append(line.trimmed());
        QVERIFY2(reported.isEmpty(), qPrintable(said));
        QCOMPARE(check.exitCode(), 0);
    }

    // A web picture with no local copy, or a damaged one: the e-books link
    // to its address, the run says which picture it could not copy and
    // why, and still ends with the finish sound.
    void pictureWithoutItsCopy_data()
    {
        QTest::addColumn<bool>("damaged");  // else: no copy
        QTest::addColumn<QString>("why");
        QTest::newRow("no copy") << false << "howto-epub/storm.jpg (no copy in the images folder)";
        QTest::newRow("a damaged copy") << true << "howto-epub/storm.jpg (the picture does not decode whole: ";
    }
    void pictureWithoutItsCopy()
    {
        QFETCH(bool, damaged);
        QFETCH(QString, why);
        const QString picture = desktop() + "/vaxo-folder/images/storm.jpg";
        QVERIFY(QFile::remove(picture));
        if (damaged)
            QVERIFY(QFile::copy(fixture("pictures/broken.jpg"), picture));
        const int plays = w->MoviePlayer1->playCount();
        w->outputbutton->onAction();
        QVERIFY(bookfixture::outputDone(*w));
        QVERIFY(!QFileInfo::exists(desktop() + "/howto-epub/storm.jpg"));
        QVERIFY(!QFileInfo::exists(desktop() + "/howto-html5/storm.jpg"));
        QVERIFY(!QFileInfo::exists(desktop() + "/howto-mobi/storm.jpg"));
        const QStringList messages = Prompts::shownMessages();
        QVERIFY2(messages.size() == 1 + damaged, qPrintable(messages.join("\n----\n")));  // the PDF's too
        QVERIFY2(messages.last().contains(why), qPrintable(messages.last()));
        QVERIFY(!messages.last().contains("Not written"));
        QVERIFY(QString::fromUtf8(readBytes(desktop() + "/howto-epub/howto.html"))
                    .contains("<a href=\"http://example.com/pictures/storm.jpg\">storm.jpg</a>"));
        QVERIFY(!QString::fromUtf8(readBytes(desktop() + "/howto-epub/howto.opf")).contains("storm"));
        QCOMPARE(w->MoviePlayer1->playCount(), plays + 1);
    }

    // Everything the run writes is as private as the book (its permission
    // bits): every file gets the book's bits, every folder the owner's
    // full rights and, for the group and others, listing where they may
    // read the book. An output folder that stood from an earlier run loses
    // the bits beyond those; the Desktop itself is left as it is.
    void outputsAreAsPrivateAsTheBook_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("folderMode");
        QTest::newRow("private") << 0600 << 0700;
        QTest::newRow("group reads") << 0640 << 0750;
    }
    void outputsAreAsPrivateAsTheBook()
    {
        QFETCH(int, mode);
        QFETCH(int, folderMode);
        auto modeOf = [](const QString &path) {
            struct stat st {};
            return lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };
        QVERIFY(QDir().mkdir(desktop() + "/howto-epub"));
        QCOMPARE(chmod(QFile::encodeName(desktop() + "/howto-epub").constData(), 0775), 0);
        const int desktopMode = modeOf(desktop());
        QCOMPARE(chmod(QFile::encodeName(bookFile()).constData(), mode_t(mode)), 0);
        w->outputbutton->onAction();
        QVERIFY(bookfixture::outputDone(*w));

        const QStringList tree = desktopTree();
        QCOMPARE(tree.size(), 20);  // the web picture's copies in the EPUB, HTML5 and mobi folders among them
        for (const QString &entry : tree) {
            const bool folder = entry.endsWith(u'/');
            QString path = desktop() + u'/' + entry;
            if (folder)
                path.chop(1);
            if (path.contains("<run>")) {
                const QStringList run = QDir(desktop() + "/howto-pdf").entryList({entry.endsWith(".pdf") ? "*.pdf" : "*.txt"});
                QCOMPARE(run.size(), 1);
                path = desktop() + "/howto-pdf/" + run[0];
            }
            const int want = folder ? folderMode : mode;
            QVERIFY2(modeOf(path) == want, qPrintable(QString("%1: %2, not %3").arg(entry).arg(modeOf(path), 0, 8).arg(want, 0, 8)));
        }
        QCOMPARE(modeOf(desktop()), desktopMode);
        QCOMPARE(modeOf(bookFile()), mode);
        QCOMPARE(Prompts::shownMessages(), QStringList{});
        verifyBookUnchanged();
    }

    // An edit, Save, then Output before the save's render is cross-checked:
    // the PDF pages the typesetter writes into the block table's link
    // column are no difference, so no error list is written and nothing
    // says "oops".
    void saveThenOutputGivesNoErrorList()
    {
        w->show();
        bookfixture::typeAtEnd(*w, "\n\nOne more paragraph.");
        QVERIFY(bookfixture::save(*w));
        QTRY_VERIFY2_WITH_TIMEOUT(w->session().preview().renderedText() == w->session().preview().book()->text && w->timerghall->mode() == 1,
                                  "the save's render to arm its cross-check", 60000);
        w->outputbutton->onAction();
        QVERIFY(bookfixture::outputDone(*w));
        QVERIFY(!w->blockTable()->cell(1, Window1::glbclink5).isEmpty());
        QTRY_VERIFY2_WITH_TIMEOUT(w->timerghall->mode() == 0 && w->lbcc->isVisible(), "the cross-check", 60000);
        QVERIFY(!w->twinTable()->rows().empty());
        QVERIFY(!QFile::exists(desktop() + "/errorlist.txt"));
        QVERIFY(!Notifier::instance().spoken().contains("oops"));
    }

    // A second run replaces every e-book file; other files in the output
    // folders stay.
    void secondRunReplacesItsFilesOnly()
    {
        w->outputbutton->onAction();
        QVERIFY(bookfixture::outputDone(*w));
        testenv::writeFile(desktop() + "/howto-epub/howto.opf", "stale");
        testenv::writeFile(desktop() + "/howto-epub/cover.jpg", "mine");
        testenv::writeFile(desktop() + "/howto-html5/notes.txt", "mine too");
        w->outputbutton->onAction();
        QVERIFY(bookfixture::outputDone(*w));
        verifyGoldens(kPlainFiles);
        QCOMPARE(readBytes(desktop() + "/howto-epub/cover.jpg"), QByteArray("mine"));
        QCOMPARE(readBytes(desktop() + "/howto-html5/notes.txt"), QByteArray("mine too"));
        QCOMPARE(Prompts::shownMessages(), QStringList{});
    }

    // A file of the author's in an output folder under the name of one of
    // the book's pictures: the book's picture takes the name, the author's
    // stays beside it under a dated name (when it was last written), and
    // the run's message names it; a later run keeps it and says nothing.
    // A file that holds the book's picture's very bytes, and the previous
    // run's own copy, are replaced without a word.
    void authorsFileOfAPicturesNameIsKept_data()
    {
        QTest::addColumn<bool>("runBefore");  // the author's file replaces the previous run's copy
        QTest::addColumn<bool>("sameBytes");
        QTest::addColumn<bool>("kept");
        QTest::newRow("the author's picture of the book picture's name") << false << false << true;
        QTest::newRow("the author's file holds the book's picture") << false << true << false;
        QTest::newRow("the previous run's copy") << true << false << false;
    }
    void authorsFileOfAPicturesNameIsKept()
    {
        QFETCH(bool, runBefore);
        QFETCH(bool, sameBytes);
        QFETCH(bool, kept);
        if (runBefore) {
            w->outputbutton->onAction();
            QVERIFY(bookfixture::outputDone(*w));
        }
        const QByteArray book = readBytes(fixture("clean/images/storm.jpg"));
        const QByteArray mine = sameBytes ? book : QByteArray("the author's picture");
        const QString file = desktop() + "/howto-html5/storm.jpg";
        QDir().mkpath(desktop() + "/howto-html5");
        testenv::writeFile(desktop() + "/howto-html5/notes.txt", "mine too");
        QFile::remove(file);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(mine);
            f.close();
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(QDate(2026, 12, 12), QTime(19, 37, 11)), QFileDevice::FileModificationTime));
        }
        Prompts::clear();
        const QString dated = "storm--2026_12_12__19_37_11.jpg";

        for (int run = 1; run <= 2; ++run) {
            w->outputbutton->onAction();
            QVERIFY(bookfixture::outputDone(*w));
            QCOMPARE(readBytes(file), book);
            QCOMPARE(readBytes(desktop() + "/howto-html5/notes.txt"), QByteArray("mine too"));
            QCOMPARE(QDir(desktop() + "/howto-html5").entryList({"storm*"}, QDir::Files, QDir::Name),
                     kept ? QStringList({dated, "storm.jpg"}) : QStringList{"storm.jpg"});
            const QStringList messages = Prompts::shownMessages();
            if (kept && run == 1) {
                QCOMPARE(readBytes(desktop() + "/howto-html5/" + dated), mine);
                QCOMPARE(messages.size(), 1);
                QVERIFY2(messages[0].contains("howto-html5/storm.jpg (kept as " + dated + ")"), qPrintable(messages[0]));
            } else {
                QCOMPARE(messages, QStringList{});
            }
            Prompts::clear();
        }
        // The other folders held nothing of the author's.
        for (const char *folder : {"howto-epub", "howto-mobi"})
            QCOMPARE(QDir(desktop() + u'/' + QString::fromLatin1(folder)).entryList({"storm*"}, QDir::Files),
                     QStringList{"storm.jpg"});
    }

    // A fresh account may have no Desktop folder: the run makes it.
    void missingDesktopIsMade()
    {
        const QString fresh = home() + "/Fresh Desktop";
        testenv::writeFile(home() + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Fresh Desktop\"\n");
        QVERIFY(!QFileInfo::exists(fresh));
        const int plays = w->MoviePlayer1->playCount();
        w->outputbutton->onAction();
        QVERIFY(bookfixture::outputDone(*w));
        QCOMPARE(desktopTree(fresh).size(), 20);
        QCOMPARE(Prompts::shownMessages(), QStringList{});
        QCOMPARE(w->MoviePlayer1->playCount(), plays + 1);
    }

    // Without a book nothing was converted: the run still writes every
    // file, from an empty block table and an empty book page.
    void runBeforeAnyConversion()
    {
        w.reset();
        bookfixture::prepare(QString());
        w = bookfixture::open();
        QVERIFY(w->ghall().isEmpty());
        Prompts::clear();
        w->outputbutton->onAction();
        QVERIFY(bookfixture::outputDone(*w));
        QCOMPARE(desktopTree().size(), 17);
        QCOMPARE(readBytes(desktop() + "/howto-html5/howto.html"), QByteArray("/body></html>\n\n"));
        const QString lint = xmllintErrors({desktop() + "/howto-epub/howto.opf", desktop() + "/howto-epub/howto.ncx"});
        QVERIFY2(lint.isEmpty(), qPrintable(lint));
        QCOMPARE(Prompts::shownMessages(), QStringList{});
    }

    // A second run after the picture's local copy has gone: the copies the
    // first run wrote into its three folders go; the author's own files in
    // them stay; nothing is said.
    void secondRunRemovesTheFirstRunsCopies()
    {
        w->outputbutton->onAction();
        QVERIFY(bookfixture::outputDone(*w));
        const QStringList folders = {"howto-epub", "howto-html5", "howto-mobi"};
        for (const QString &folder : folders)
            QVERIFY(QFileInfo(desktop() + u'/' + folder + "/storm.jpg").isFile());
        testenv::writeFile(desktop() + "/howto-html5/mine.jpg", "the author's");
        testenv::writeFile(desktop() + "/howto-mobi/notes.txt", "the author's");
        QVERIFY(QFile::remove(desktop() + "/vaxo-folder/images/storm.jpg"));
        Prompts::clear();

        w->outputbutton->onAction();
        QVERIFY(bookfixture::outputDone(*w));
        for (const QString &folder : folders)
            QVERIFY2(!QFileInfo::exists(desktop() + u'/' + folder + "/storm.jpg"), qPrintable(folder));
        QCOMPARE(testenv::readFile(desktop() + "/howto-html5/mine.jpg"), QString("the author's"));
        QCOMPARE(testenv::readFile(desktop() + "/howto-mobi/notes.txt"), QString("the author's"));
        // The pages link to the picture's web address instead.
        QVERIFY(testenv::readFile(desktop() + "/howto-html5/howto.html")
                    .contains("<a href=\"http://example.com/pictures/storm.jpg\">storm.jpg</a>"));
        const QStringList messages = Prompts::shownMessages();
        QCOMPARE(messages.size(), 1);  // only the web picture that could not be copied
        QVERIFY2(messages[0].contains("storm.jpg (no copy in the images folder)"), qPrintable(messages[0]));
    }

    // A read-only Desktop: nothing can be written; one message names every
    // product, no sound, the book as it was.
    void readOnlyDesktop()
    {
        const int plays = w->MoviePlayer1->playCount();
        QVERIFY(QFile::setPermissions(desktop(), QFile::ReadOwner | QFile::ExeOwner));
        {
            // The run writes on its own thread: root's override of file
            // permissions is dropped there, for the run.
            bool lowered = true;
            outputrun::setAround([&lowered](const std::function<void()> &run) {
                NoPermissionOverride noOverride;
                lowered = noOverride.ok();
                run();
            });
            w->outputbutton->onAction();
            QVERIFY(bookfixture::outputDone(*w));
            outputrun::setAround({});
            QVERIFY(lowered);
        }
        QFile::setPermissions(desktop(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(desktopTree(), QStringList{});
        // The PDF's own message comes first, then the e-books'.
        QStringList messages = Prompts::shownMessages();
        QCOMPARE(messages.size(), 2);
        QVERIFY2(messages.takeFirst().contains("howto-pdf"), qPrintable(Prompts::shownMessages().join(u'\n')));
        for (const QString &named : QStringList{"howto-epub (", "howto5.html (", "howto-html5 (", "howto-mobi ("})
            QVERIFY2(messages[0].contains(named), qPrintable(messages[0]));
        QCOMPARE(messages[0].count(QRegularExpression("^howto\\S* \\(", QRegularExpression::MultilineOption)), 4);
        QCOMPARE(w->MoviePlayer1->playCount(), plays);
        verifyBookUnchanged();
    }

    // A plain file where the EPUB folder should be: the EPUB is not
    // written, everything else is; one message names the product not
    // renewed and why; the file in the way is left as it was.
    void fileInTheWayOfTheEpubFolder()
    {
        testenv::writeFile(desktop() + "/howto-epub", "not a folder");
        const int plays = w->MoviePlayer1->playCount();
        w->outputbutton->onAction();
        QVERIFY(bookfixture::outputDone(*w));

        QCOMPARE(readBytes(desktop() + "/howto-epub"), QByteArray("not a folder"));
        verifyGoldens({"howto-mobi/howto-mobi.html", "howto-mobi/howto-mobi.opf", "howto-mobi/howto-mobi.ncx"});
        QVERIFY(QFileInfo::exists(desktop() + "/howto5.html"));
        QVERIFY(QFileInfo::exists(desktop() + "/howto-html5/howto.html"));
        const QStringList messages = Prompts::shownMessages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains("howto-epub (a file of that name is in the way)"), qPrintable(messages[0]));
        QCOMPARE(messages[0].count(QRegularExpression("^howto\\S* \\(", QRegularExpression::MultilineOption)), 1);
        QCOMPARE(w->MoviePlayer1->playCount(), plays);
        verifyBookUnchanged();
    }

    // The EPUB folder is a link the author made: to a folder elsewhere (by
    // its whole path or relative to the Desktop), the folder is renewed
    // whole there, the author's file in it kept, the link kept as it was,
    // and nothing is said; a start looks beside that folder for what a run
    // cut short left. A link that leads to no folder, to a file or to the
    // folder that holds it is left as it is, and the message says that the
    // product is a link and was not renewed.
    void epubFolderThroughALink_data()
    {
        QTest::addColumn<QString>("points");   // what the link holds
        QTest::addColumn<QString>("notRenewed");  // why, in the message ("": renewed)
        QTest::addColumn<QString>("working");     // the working folder, when not the one the book was loaded from
        QTest::newRow("a folder elsewhere") << home() + "/Books/epub" << "" << QString();
        QTest::newRow("a folder, relative") << "../Books/epub" << "" << QString();
        QTest::newRow("nothing") << home() + "/Books/gone" << "there is no folder there" << QString();
        QTest::newRow("a file") << home() + "/Books/file.txt" << "that is not a folder" << QString();
        // The author's own folders: never renewed through a link.
        QTest::newRow("the Desktop") << "." << "that is the Desktop" << QString();
        QTest::newRow("the working folder") << desktop() + "/vaxo-folder"
                                            << "that is the working folder, which holds the book" << QString();
        QTest::newRow("a folder in the working folder")
            << desktop() + "/vaxo-folder/epub" << "that folder is inside the working folder, which holds the book" << QString();
        QTest::newRow("the home folder") << home() << "that is your home folder" << QString();
        QTest::newRow("a folder above the book") << home() + "/.."
                                                 << "that folder holds the working folder, which holds the book" << QString();
        QTest::newRow("a folder holding the book, off the Desktop")
            << home() + "/Documents" << "that folder holds the working folder, which holds the book"
            << home() + "/Documents/vaxo-folder";
    }

    void epubFolderThroughALink()
    {
        QFETCH(QString, points);
        QFETCH(QString, notRenewed);
        QFETCH(QString, working);
        const QString books = home() + "/Books";
        if (!working.isEmpty()) {
            // The working folder the saves go to now (as the images
            // folder's fallback may move it), with a file of the author's.
            QVERIFY(QDir().mkpath(working));
            testenv::writeFile(working + "/howto-40.qxm", "the author's book");
            w->gvaf = FolderItem(working);
        }
        QDir(books).removeRecursively();
        QVERIFY(QDir().mkpath(books + "/epub"));
        testenv::writeFile(books + "/epub/mycover.jpg", "the author's");
        testenv::writeFile(books + "/file.txt", "the author's file");
        QVERIFY(QDir().mkpath(desktop() + "/vaxo-folder/epub"));
        testenv::writeFile(desktop() + "/vaxo-folder/epub/notes.txt", "the author's notes");
        const QString link = desktop() + "/howto-epub";
        QVERIFY(QFile::link(points, link));
        const QString target = QFileInfo(link).symLinkTarget();

        w->outputbutton->onAction();
        QVERIFY(bookfixture::outputDone(*w));

        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QCOMPARE(readBytes(books + "/epub/mycover.jpg"), QByteArray("the author's"));
        QCOMPARE(readBytes(books + "/file.txt"), QByteArray("the author's file"));
        QCOMPARE(QDir(desktop() + "/vaxo-folder/epub").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"notes.txt"});
        QCOMPARE(readBytes(desktop() + "/vaxo-folder/epub/notes.txt"), QByteArray("the author's notes"));
        verifyGoldens({"howto-mobi/howto-mobi.html", "howto-mobi/howto-mobi.opf", "howto-mobi/howto-mobi.ncx"});
        const QStringList messages = Prompts::shownMessages();
        if (notRenewed.isEmpty()) {
            QCOMPARE(messages, QStringList{});
            QCOMPARE(QFileInfo(books + "/epub").canonicalFilePath(), QFileInfo(link).canonicalFilePath());
            verifyGoldens(kPlainFiles);
            QCOMPARE(QDir(books).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     (QStringList{"epub", "file.txt"}));
        } else {
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages[0].contains("howto-epub (it is a link to \"" + target + "\" and was not renewed: "
                                          + notRenewed + ")"),
                     qPrintable(messages[0]));
            QVERIFY(!QFileInfo::exists(books + "/epub/mimetype"));
            QVERIFY(!QFileInfo::exists(desktop() + "/mimetype"));
            QVERIFY(!QFileInfo::exists(home() + "/mimetype"));
            QVERIFY(!QFileInfo::exists(desktop() + "/vaxo-folder/mimetype"));
        }
        QDir(desktop() + "/vaxo-folder/epub").removeRecursively();
        if (!working.isEmpty()) {
            QCOMPARE(QDir(working + "/..").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{"vaxo-folder"});
            QCOMPARE(readBytes(working + "/howto-40.qxm"), QByteArray("the author's book"));
            QDir(working + "/..").removeRecursively();
        }
        QCOMPARE(QDir(desktop()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                     .filter(".vaxo-"),
                 QStringList{});
        verifyBookUnchanged();
        // Where a start looks for what a run cut short left: beside the
        // folder the link leads to, also when that folder is gone.
        QCOMPARE(outputrun::productFolders(desktop(), "howto").contains(books),
                 notRenewed.isEmpty() || notRenewed == "there is no folder there");
    }

    // An Output cut short between its two renames (on a file system that
    // cannot exchange) left the folder the link leads to set aside beside
    // the new one: the next start puts the earlier one back there, the
    // author's file in it, and says so; the link stays as it was.
    void startPutsBackTheFolderALinkLeadsTo()
    {
        w.reset();
        bookfixture::prepare(QString::fromUtf8(readBytes(fixture("clean/book.qxm"))));
        const QString books = home() + "/Books";
        const QString dead = testenv::goneProcess();
        const QString written = books + "/.epub.vaxo-" + dead + "-Nw1Nw1";
        const QString earlier = books + "/..epub.vaxo-" + dead + "-Nw1Nw1.vaxo-" + dead + "-Er2Er2";
        for (const QString &folder : {written, earlier}) {
            testenv::writeFile(folder + "/mimetype", folder == earlier ? "earlier" : "new");
            testenv::writeFile(folder + "/mine/cover.jpg", "the author's");
        }
        const QString link = desktop() + "/howto-epub";
        QVERIFY(QFile::link(books + "/epub", link));

        w = bookfixture::open();
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), books + "/epub");
        QCOMPARE(readBytes(link + "/mimetype"), QByteArray("earlier"));
        QCOMPARE(readBytes(link + "/mine/cover.jpg"), QByteArray("the author's"));
        QCOMPARE(QDir(books).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"epub"});
        const QStringList messages = Prompts::shownMessages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains("\"" + books + "/epub\" was missing"), qPrintable(messages[0]));
    }
};

VAXO_TEST_MAIN(TstOutputRun)
#include "tst_outputrun.moc"
