/*
 * Qt Test cases that drive the program's main window through start-up, saving and closing, each
 * against a freshly prepared book folder. A test calls prepare, which lays out a book through
 * bookfixture and records the current directory in cwd, then opens a Window1 through
 * bookfixture::open. It then checks the files the window wrote, the lines Notifier logged as
 * spoken, and the messages Prompts recorded or answered from a scripted answer. The close tests
 * script that answer before calling close, then read the book file, the temporary file and the
 * quit timer's mode and period.
 */
#include "app/bookfile.h"
#include "app/workingfolder.h"
#include "bookfixture.h"
#include "chapters/chapterview.h"
#include "kits/notifier.h"
#include "kits/places.h"
#include "kits/prompts.h"
#include "testenv.h"
#include "window/window1.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>

#include <memory>
#include <sys/stat.h>

namespace {
// Six line ends: the run the expected texts put between two sections, e.g. "Jane Doe" + six +
// "Chapter 1".
const QString six(6, '\n');
// The default book; failed saves must leave it on disk unchanged, and the close prompt reports its
// trimmed length as g.
const QString &kBook = testbooks::kSaved;

// Paths are rebuilt from HOME and Places::temporary on every call, so they follow the environment
// the test run sets up.
QString home() { return qEnvironmentVariable("HOME"); }
QString desktop() { return home() + "/Desktop"; }
QString tmpFolder() { return Places::temporary().nativePath(); }
QString prefsFile() { return home() + "/.config/vaxo-preferences.txt"; }
}  // namespace

class TstStartup : public QObject {
    Q_OBJECT

    QString cwd;

    // Pass a different text, or a null string in missingBookFile, to start with another book; cwd
    // is read only after bookfixture::prepare has run, so it holds the directory the window will
    // start in.
    QString prepare(const QString &book = kBook)
    {
        const QString folder = bookfixture::prepare(book);
        cwd = QDir::currentPath();
        return folder;
    }

    // The window is owned by the returned pointer and is destroyed at the end of its scope without
    // going through close.
    std::unique_ptr<Window1> openWindow() { return bookfixture::open(); }

private slots:
    // Qt Test calls this after every test function, so each test starts from HOME whatever
    // directory the last one left.
    void cleanup()
    {
        QDir::setCurrent(home());
    }

    void startupFiles()
    {
        const QString folder = prepare();
        {
            auto w = openWindow();
            QCOMPARE(w->gvaf.nativePath(), folder);
            QCOMPARE(w->gimagesfolder.nativePath(), folder + "/images");
            // On a first start no profile exists yet, and no temporary file exists either, so
            // "temp exists" must not be spoken.
            QVERIFY(Notifier::instance().spoken().contains("the profile does not exist."));
            QVERIFY(!Notifier::instance().spoken().contains("temp exists"));
            QCOMPARE(testenv::readFile(tmpFolder() + "/vaxo-temp.txt"),
                     QString("fee fi fo fum, i smell the blood of an englishmun.\n"));
            // The profile holds its text, a blank line, the working folder's path and another
            // blank line.
            QCOMPARE(testenv::readFile(tmpFolder() + "/vaxo-profile.txt"),
                     "i am the profile text.\n\n" + folder + "\n\n");
            QCOMPARE(testenv::readFile(prefsFile()), QString("hello world! this is vaxo-preferences.txt\n"));
            // The temporary folder must be readable, writable and searchable only by its owner:
            // mode 0700.
            struct stat st {};
            QCOMPARE(stat(QFile::encodeName(tmpFolder()).constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 0777), 0700);
        }
        // A second start: the profile exists, the temporary file too (the
        // first window was never closed), the preferences grow by one line.
        Notifier::instance().clearLog();
        auto w = openWindow();
        QVERIFY(!Notifier::instance().spoken().contains("the profile does not exist."));
        QVERIFY(Notifier::instance().spoken().contains("temp exists"));
        // Each start appends one more copy of the preferences line, so two starts leave it twice.
        QCOMPARE(testenv::readFile(prefsFile()), QString("hello world! this is vaxo-preferences.txt\n").repeated(2));
    }

    void noWorkingFolder()
    {
        prepare();
        // With the Desktop working folder gone there is nowhere to work: one message, the editor
        // and its buttons hidden, no Fonts menu, an empty gvaf, and neither preferences nor
        // profile written, though the temporary file is still there.
        QDir(desktop() + "/vaxo-folder").removeRecursively();
        auto w = openWindow();
        QCOMPARE(Prompts::shownMessages(), QStringList{startup::kNoFolderMessage});
        QVERIFY(w->TextArea1->isHidden());
        QVERIFY(w->savebutton->isHidden() && w->outputbutton->isHidden());
        QVERIFY(!w->FontsMenu);
        QVERIFY(w->gvaf.isNone());
        QVERIFY(!QFile::exists(prefsFile()));
        QVERIFY(!QFile::exists(tmpFolder() + "/vaxo-profile.txt"));
        QVERIFY(QFile::exists(tmpFolder() + "/vaxo-temp.txt"));
    }

    void severalCopiesUseTheCurrentDirectory()
    {
        prepare();
        // A second vaxo-folder holding the book in the current directory makes two candidates; the
        // several-copies message shows and the current directory's copy is the one used.
        QDir().mkpath(cwd + "/vaxo-folder");
        testenv::writeFile(cwd + "/vaxo-folder/howto-40.qxm", kBook);
        auto w = openWindow();
        QCOMPARE(Prompts::shownMessages(), QStringList{startup::kSeveralMessage});
        QCOMPARE(w->gvaf.nativePath(), QDir::cleanPath(cwd + "/vaxo-folder"));
        // Unlike a start from the Desktop folder, the profile here holds only its text, with no
        // folder lines after it.
        QCOMPARE(testenv::readFile(tmpFolder() + "/vaxo-profile.txt"), QString("i am the profile text.\n"));
        // The window is not shown, so isVisible is false; the test only requires that the editor
        // was not explicitly hidden.
        QVERIFY(w->TextArea1->isVisible() || !w->TextArea1->isHidden());
    }

    void missingBookFile()
    {
        // The missing book is reported twice, as a prompt and as a spoken line; the editor stays
        // hidden and empty, but the buttons and the Fonts menu still come up.
        prepare(QString());
        auto w = openWindow();
        QCOMPARE(Prompts::shownMessages(), QStringList{"today's book file doesn't seem to be there."});
        QVERIFY(Notifier::instance().spoken().contains("today's book file doesn't seem to be there."));
        QVERIFY(w->TextArea1->isHidden());
        QVERIFY(w->TextArea1->text().isEmpty());
        QVERIFY(!w->savebutton->isHidden());  // the rest of start-up still runs
        QVERIFY(w->FontsMenu);
    }

    void loadStylesIndexesAndConverts()
    {
        // Loading normalizes the text: "\r\n" becomes "\n", the run of eight line ends shrinks to
        // six, the blanks after "Chapter 1" go, and a final line end is added.
        prepare(" My Book\r\n\r\nJane Doe" + QString(8, '\n') + "Chapter 1   \n\nIt began." + six + "End");
        auto w = openWindow();
        QVERIFY(!w->TextArea1->isHidden());
        const QString text = w->TextArea1->text();
        QCOMPARE(text, " My Book\n\nJane Doe" + six + "Chapter 1\n\nIt began." + six + "End\n");
        // Five entries: the three sections plus an empty entry at each end.
        QCOMPARE(w->chapterView().gchapters().size(), 5);
        QCOMPARE(w->chapterView().gchapters().size() - 2, 3);  // the chapters, less the two empty ends
        QCOMPARE(w->chapterView().gwhole(), " My Book\n\nJane Doe" + six + "Chapter 1\n\nIt began." + six + "End\n");
        // Start-up performs exactly one index refresh and one conversion, and both recorded the
        // loaded text; the conversion timer is left in mode 0.
        QCOMPARE(w->glasts, text);         // one index refresh
        QCOMPARE(w->glastconvert, text);   // one conversion
        QCOMPARE(w->timerconvert->mode(), 0);

        // Title and chapter heads bold 30, the rest plain 18, all Georgia.
        QMap<QString, QPair<bool, int>> styles;
        // The style of each non-empty paragraph is read from its first fragment; every such
        // paragraph must be in Georgia.
        for (QTextBlock b = w->TextArea1->document()->begin(); b.isValid(); b = b.next()) {
            if (b.text().isEmpty())
                continue;
            const QTextCharFormat f = b.begin().fragment().charFormat();
            styles[b.text()] = {f.fontWeight() == QFont::Bold, f.font().pixelSize()};
            QCOMPARE(f.fontFamilies().toStringList().value(0), QString("Georgia"));
        }
        QCOMPARE(styles[" My Book"], qMakePair(true, 30));
        QCOMPARE(styles["Jane Doe"], qMakePair(false, 18));
        QCOMPARE(styles["Chapter 1"], qMakePair(true, 30));
        QCOMPARE(styles["It began."], qMakePair(false, 18));
        QCOMPARE(styles["End"], qMakePair(false, 18));  // the last paragraph is always plain
        // The cursor is left at the start of the text.
        QCOMPARE(w->TextArea1->textCursor().position(), 0);
        // The PDF panel starts hidden, its page buttons enabled.
        for (QWidget *c : QList<QWidget *>{w->PDFView, w->PDFThumbnailView, w->pdfrectangle, w->pdfgotohome,
                                           w->pdfgototoc, w->pdfgotoprev, w->pdfgotonext, w->pdfgotoslider})
            QVERIFY2(c->isHidden(), qPrintable(c->objectName()));
        // Although the whole PDF panel is hidden, its next-page button is already enabled.
        QVERIFY(w->pdfgotonext->isEnabled());
        // The Fonts menu must be the last entry on the menu bar.
        QVERIFY(w->FontsMenu && w->menuBar()->actions().last()->menu() == w->FontsMenu);
        QCOMPARE(w->FontsMenu->objectName(), QString("FontsMenu"));
    }

    void noBreakSpacesSurvive()
    {
        // A no-break space (U+00A0) between A and B must come back from load and save unchanged
        // rather than as a plain space.
        const QString book = QString(" T\n\nA") + QChar(0xA0) + "B\n";
        const QString folder = prepare(book);
        auto w = openWindow();
        QVERIFY(bookfixture::save(*w));
        QCOMPARE(testenv::readFile(folder + "/howto-40.qxm"), book);
    }

    void saveWritesThreeFiles()
    {
        const QString folder = prepare();
        auto w = openWindow();
        // The typed text ends up in the file as "\nMore.\n": its tab and its trailing blank line
        // do not reach the saved book.
        bookfixture::typeAtEnd(*w, "\tMore.\n\n");
        Notifier::instance().clearLog();
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(bookfixture::save(*w));
        const QString expected = " My Book\n\nJane Doe" + six + "Chapter 1\n\nIt began.\n\nIt went on." + six
                                 + "Chapter 2\n\nIt ended.\nMore.\n";
        QCOMPARE(testenv::readFile(folder + "/howto-40.qxm"), expected);
        // Besides the book, a save writes one dated copy named "howto-40--" plus a 20-character
        // stamp: the prefix is 10 characters, so mid(10, 20) takes "yyyy_MM_dd__HH_mm_ss" exactly.
        const QStringList dated = QDir(folder).entryList({"howto-40--*.qxm"});
        QCOMPARE(dated.size(), 1);
        // The stamp has whole seconds only, so it may read up to one second before the moment
        // taken just ahead of the save.
        QVERIFY(QDateTime::fromString(dated[0].mid(10, 20), "yyyy_MM_dd__HH_mm_ss").secsTo(before) <= 1);
        QCOMPARE(testenv::readFile(folder + "/" + dated[0]), expected);
        QVERIFY(Notifier::instance().spoken().contains("saved"));
        QVERIFY(bookfixture::converted(*w));
        // The copy is of the page the conversion of the saved text made.
        const QString page = w->ghall();
        QVERIFY(bookfixture::savesDone(*w));
        const QString html = testenv::readFile(desktop() + "/howto.html");
        QVERIFY(html.endsWith("\n\n</body></html>\n\n"));
        QCOMPARE(html, bookfile::desktopCopy(page, "\n"));

        // Loading then saving a saved book gives the same bytes.
        auto again = openWindow();
        QVERIFY(bookfixture::save(*again));
        QCOMPARE(testenv::readFile(folder + "/howto-40.qxm"), expected);
    }

    void failedSaveKeepsTheOldFile()
    {
        const QString folder = prepare();
        auto w = openWindow();
        w->TextArea1->setText("changed\n\ntext");
        // Root writes into read-only folders; an immutable folder stops it.
        const bool root = geteuid() == 0;
        // When running as root, permissions alone don't stop writes, so the folder is also made
        // immutable; without chattr the test is skipped.
        if (root && QProcess::execute("chattr", {"+i", folder}) != 0)
            QSKIP("no way to make a folder unwritable here");
        // Read and search only: the folder can no longer take a new or replaced file.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        Notifier::instance().clearLog();
        const bool saved = bookfixture::save(*w);
        // Permissions are restored before any check, because a failing QVERIFY returns at once and
        // would leave the folder unwritable.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (root)
            QProcess::execute("chattr", {"-i", folder});
        QVERIFY(!saved);
        QCOMPARE(testenv::readFile(folder + "/howto-40.qxm"), kBook);
        QVERIFY(!Notifier::instance().spoken().contains("saved"));
        QCOMPARE(Prompts::shownMessages().size(), 1);
        // The single message must name the book file's full path.
        QVERIFY(Prompts::shownMessages()[0].contains(folder + "/howto-40.qxm"));
    }

    void saveIntoMissingFolder()
    {
        const QString folder = prepare();
        auto w = openWindow();
        // The folder disappears after start-up, so the save finds it missing.
        QDir(folder).removeRecursively();
        Notifier::instance().clearLog();
        // The word is spoken before the message box shows.
        QStringList spokenAtTheBox;
        // The hook runs as the message box shows and copies the spoken log at that moment, proving
        // the word came first; it is cleared right after the save so no later test runs it.
        Prompts::setOnShow([&](const QString &) { spokenAtTheBox = Notifier::instance().spoken(); });
        const bool saved = bookfixture::save(*w);
        Prompts::setOnShow({});
        QVERIFY(!saved);
        QCOMPARE(Notifier::instance().spoken(), QStringList{"gvaffis not exists"});
        QCOMPARE(Prompts::shownMessages().size(), 1);
        QCOMPARE(spokenAtTheBox, QStringList{"gvaffis not exists"});
    }

    void close_data()
    {
        // Answer -1 scripts nothing because an unchanged book raises no prompt; an empty spoken
        // value skips the spoken-line check.
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("answer");  // 0 save, 1 do not save, 2 cancel
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<bool>("fileChanged");
        QTest::newRow("unchanged: no prompt") << false << -1 << true << "" << false;
        QTest::newRow("save") << true << 0 << true << "saved" << true;
        QTest::newRow("do not save") << true << 1 << true << "don't save" << false;
        QTest::newRow("cancel keeps the window") << true << 2 << false << "cancel" << false;
    }
    void close()
    {
        QFETCH(bool, edit);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QString, spoken);
        QFETCH(bool, fileChanged);
        const QString folder = prepare();
        auto w = openWindow();
        w->show();
        if (edit) {
            bookfixture::typeAtEnd(*w, "New words.");
            // The index has taken the edit up already: still a prompt.
            w->dotimer1action(BookSession::Refresh::Timer);
        }
        Notifier::instance().clearLog();
        Prompts::clear();
        if (answer >= 0)
            Prompts::scriptAnswer(answer);
        // close returns whether the window agreed to close.
        QCOMPARE(w->close(), closes);
        const QStringList said = Notifier::instance().spoken();
        // "all gone" is the first spoken line in every row, before whatever the answer adds.
        QCOMPARE(said.value(0), QString("all gone"));
        if (!spoken.isEmpty())
            QVERIFY2(said.contains(spoken), qPrintable(said.join('|')));
        if (edit) {
            QCOMPARE(Prompts::shown().size(), 1);
            // g is the trimmed length of the book as loaded, s the trimmed length of the editor's
            // text.
            QCOMPARE(Prompts::shown()[0].message,
                     QString("g=%1 and s=%2 -- do you want to save changes to this document before closing?")
                         .arg(kBook.trimmed().size())
                         .arg(w->editorText().trimmed().size()));
            QCOMPARE(Prompts::shown()[0].explanation, QString("if you don't save, your changes will be lost. "));
            QCOMPARE(Prompts::shown()[0].buttons, (QStringList{"save", "do not save", "Cancel"}));
        } else {
            QVERIFY(Prompts::shown().isEmpty());
        }
        QCOMPARE(testenv::readFile(folder + "/howto-40.qxm").contains("New words."), fileChanged);
        // The temporary file is gone after a close, back after a cancel.
        QCOMPARE(QFile::exists(tmpFolder() + "/vaxo-temp.txt"), !closes);
        // A close starts the quit timer in mode 1 with period 11; a cancel leaves it in mode 0.
        QCOMPARE(w->timertoquit->mode(), closes ? 1 : 0);
        if (closes)
            QCOMPARE(w->timertoquit->period(), 11);
    }

    // "g=" is the length of the text compared against, "s=" the editor's:
    // the editor ahead of it or behind it by a few characters.
    void closeMessageLengths_data()
    {
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("editorAhead");
        QTest::newRow("editor 5 ahead") << "It ended again" << 5;
        QTest::newRow("editor 5 behind") << "End." << -5;
    }
    void closeMessageLengths()
    {
        QFETCH(QString, replacement);
        QFETCH(int, editorAhead);
        prepare();
        auto w = openWindow();
        w->show();
        // insertText replaces the found "It ended." (9 characters): "It ended again" (14) puts the
        // editor 5 ahead, "End." (4) 5 behind, so s is g + 5 or g - 5.
        QTextCursor c = w->TextArea1->document()->find("It ended.");
        QVERIFY(!c.isNull());
        c.insertText(replacement);
        Prompts::clear();
        Prompts::scriptAnswer(1);
        QVERIFY(w->close());
        QCOMPARE(Prompts::shown().size(), 1);
        const int g = kBook.trimmed().size();
        QCOMPARE(Prompts::shown()[0].message,
                 QString("g=%1 and s=%2 -- do you want to save changes to this document before closing?")
                     .arg(g)
                     .arg(g + editorAhead));
    }

    void failedSaveAtCloseKeepsTheWindow()
    {
        const QString folder = prepare();
        auto w = openWindow();
        w->show();
        w->TextArea1->setText("precious words\n\nmore");
        // Removing the folder makes the scripted save fail, so close must refuse, the window stay
        // visible, the text stay as set, and the quit timer stay at mode 0.
        QDir(folder).removeRecursively();
        Prompts::clear();
        Prompts::scriptAnswer(0);
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        // The replace builds the same "precious words\n\nmore" that was set.
        QCOMPARE(w->TextArea1->text(), QString("precious words\nmore").replace("\n", "\n\n"));
        QCOMPARE(w->timertoquit->mode(), 0);
    }

    void quitGoesThroughTheClosingOnce()
    {
        prepare();
        auto w = openWindow();
        w->show();
        bookfixture::typeAtEnd(*w, "x");
        // The quit must pass through the closing exactly once: one prompt and one quitRequested
        // signal.
        QSignalSpy quit(w.get(), &Window1::quitRequested);
        Prompts::clear();
        Prompts::scriptAnswer(1);
        QVERIFY(w->_FileQuit_Action());
        // QTRY_COMPARE runs the event loop so the signal may arrive after the call returns.
        QTRY_COMPARE(quit.size(), 1);
        QCOMPARE(Prompts::shown().size(), 1);
        QVERIFY(!w->isVisible());
    }

    void menuEntriesRunTheirHandlers()
    {
        const QString folder = prepare();
        auto w = openWindow();
        bookfixture::typeAtEnd(*w, "Saved by the menu.");
        // Menu actions are found by object name and triggered as the menu would; "stuffsnowball"
        // saves the book.
        w->findChild<QAction *>("stuffsnowball")->trigger();
        QVERIFY(bookfixture::savesDone(*w));
        QVERIFY(testenv::readFile(folder + "/howto-40.qxm").contains("Saved by the menu."));
        Notifier::instance().clearLog();
        w->findChild<QAction *>("FileNewFile")->trigger();
        QCOMPARE(Notifier::instance().spoken(), QStringList{"new book -- must code"});
        w->findChild<QAction *>("FileQuit")->trigger();
        QCOMPARE(w->timertoquit->mode(), 1);
        QCOMPARE(w->timertoquit->period(), 11);
        // The quit timer is set back to mode 0 before the window goes away.
        w->timertoquit->setMode(0);
    }

    void caseChangeIsAChange()
    {
        prepare();
        auto w = openWindow();
        w->show();
        // Upper-casing the text changes no lengths, yet it counts as a change and must prompt
        // once.
        w->TextArea1->setText(w->TextArea1->text().toUpper());
        Prompts::clear();
        Prompts::scriptAnswer(1);
        w->close();
        QCOMPARE(Prompts::shown().size(), 1);
    }

    void fileMenuNotices_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("new") << "_FileNewFile_Action" << "new book -- must code";
        QTest::newRow("open") << "_FileOpenBook_Action" << "open book -- must code";
        QTest::newRow("recent") << "_FileOpenRecent_Action" << "open recent -- must code";
        QTest::newRow("locate") << "_FileLocatevaxofolder_Action" << "locate vaxo folder -- must code";
    }
    void fileMenuNotices()
    {
        QFETCH(QString, item);
        QFETCH(QString, spoken);
        // A bare Window1, with no book prepared: these handlers only speak a notice and report the
        // action handled.
        Window1 w;
        Notifier::instance().clearLog();
        bool handled = false;
        if (item == "_FileNewFile_Action")
            handled = w._FileNewFile_Action();
        else if (item == "_FileOpenBook_Action")
            handled = w._FileOpenBook_Action();
        else if (item == "_FileOpenRecent_Action")
            handled = w._FileOpenRecent_Action();
        else
            handled = w._FileLocatevaxofolder_Action();
        QVERIFY(handled);
        QCOMPARE(Notifier::instance().spoken(), QStringList{spoken});
    }
};

// Expands into the test program's main function for TstStartup.
VAXO_TEST_MAIN(TstStartup)
#include "tst_startup.moc"
