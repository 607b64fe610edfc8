// The author's text survives: undo never goes back past the loaded text,
// an empty editor is not saved over a book without asking, a write the
// disk refuses is reported and leaves the book whole, a book file that is
// a link is neither read nor written through, a book that is not UTF-8 is
// read as Windows-1252 with its original bytes kept, and saves keep the
// book's permission bits.

#include "bookfixture.h"
#include "kits/notifier.h"
#include "kits/prompts.h"
#include "filesizelimit.h"
#include "testenv.h"
#include "window/window1.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTextDocument>

#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString six(6, '\n');
// In the saved form: loading and saving it again gives the same bytes.
const QString kBook = " My Book\n\nJane Doe" + six + "Chapter 1\n\nIt began.\n\nIt went on." + six
                      + "Chapter 2\n\nIt ended.\n";

QString home() { return qEnvironmentVariable("HOME"); }
QString desktop() { return home() + "/Desktop"; }

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

int modeOf(const QString &path)
{
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QStringList datedCopies(const QString &folder)
{
    return QDir(folder).entryList({"howto-40--*.qxm"});
}

// Closing after a failed save asks, because the book is not saved.
void closeAsks(Window1 &w)
{
    Prompts::clear();
    Prompts::scriptAnswer(1);  // do not save
    w.close();
    QCOMPARE(Prompts::shown().size(), 1);
    QVERIFY(Prompts::shown()[0].message.contains("do you want to save changes"));
}
}  // namespace

class TstBookSafety : public QObject {
    Q_OBJECT

    QString m_mount;

private slots:
    void cleanup()
    {
        if (!m_mount.isEmpty()) {
            umount2(QFile::encodeName(m_mount).constData(), MNT_DETACH);
            m_mount.clear();
        }
        QDir::setCurrent(home());
    }

    // Right after the load, undo has nothing to take back: the filling
    // and styling of the editor are not edits.
    void undoStopsAtTheLoadedText()
    {
        const QString folder = bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get(), testenv::kProgramBound));
        QVERIFY(!w->TextArea1->document()->isUndoAvailable());
        const QString loaded = w->TextArea1->text();

        w->_EditEditText_Action();
        QTRY_VERIFY(w->TextArea1->hasFocus());
        auto *undo = w->findChild<QAction *>("EditUndo");
        QVERIFY(undo);
        undo->trigger();
        undo->trigger();
        QCOMPARE(w->TextArea1->text(), loaded);

        // An edit is undone back to the loaded text, and no further.
        QTest::keyClicks(w->TextArea1, "abc");
        QVERIFY(w->TextArea1->text() != loaded);
        for (int i = 0; i < 6; ++i)
            undo->trigger();
        QCOMPARE(w->TextArea1->text(), loaded);

        w->findChild<QAction *>("stuffsnowball")->trigger();
        QCOMPARE(QString::fromUtf8(bytesOf(folder + "/howto-40.qxm")), kBook);
        const QStringList dated = datedCopies(folder);
        QCOMPARE(dated.size(), 1);
        QCOMPARE(QString::fromUtf8(bytesOf(folder + "/" + dated[0])), kBook);
    }

    // Every path that puts a whole new text into the editor starts a new
    // undo history.
    void wholeTextReplacementsClearUndo_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("one chapter") << "one";
        QTest::newRow("back to the whole book") << "all";
        QTest::newRow("sorter save") << "sorter";
    }
    void wholeTextReplacementsClearUndo()
    {
        QFETCH(QString, path);
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        bookfixture::typeAtEnd(*w, "An edit.");
        QVERIFY(w->TextArea1->document()->isUndoAvailable());
        if (path == "one") {
            w->dooneorall("one");
        } else if (path == "all") {
            w->dooneorall("one");
            bookfixture::typeAtEnd(*w, " More.");
            w->dooneorall("all");
        } else {
            w->dotabschaptersorter();
            // The two chapters the other way round.
            QVERIFY(w->lbsort->listCount() >= 2);
            const QString first = w->lbsort->cell(0, 0), second = w->lbsort->cell(1, 0);
            w->lbsort->setCell(0, 0, second);
            w->lbsort->setCell(1, 0, first);
            w->sortbutton2_Action(w->sortbutton2);
        }
        QVERIFY(!w->TextArea1->document()->isUndoAvailable());
    }

    // Save and the save button ask before an empty editor replaces a book
    // that holds text; only "save empty" writes it.
    void emptyEditorAsksFirst_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");  // 0 save empty, 1 cancel
        QTest::addColumn<QString>("editor");
        QTest::newRow("Ctrl+S, cancel") << "menu" << 1 << "";
        QTest::newRow("save button, cancel") << "button" << 1 << "";
        QTest::newRow("blanks only, cancel") << "menu" << 1 << "  \n\n\t \n";
        QTest::newRow("Ctrl+S, save empty") << "menu" << 0 << "";
    }
    void emptyEditorAsksFirst()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(QString, editor);
        const QString folder = bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->TextArea1->setText(editor);
        Prompts::clear();
        Prompts::scriptAnswer(answer);
        if (command == "menu")
            w->findChild<QAction *>("stuffsnowball")->trigger();
        else
            w->savebutton_Action(w->savebutton);
        QCOMPARE(Prompts::shown().size(), 1);
        QCOMPARE(Prompts::shown()[0].buttons, (QStringList{"save empty", "Cancel"}));
        QVERIFY(Prompts::shown()[0].message.contains(folder + "/howto-40.qxm"));
        if (answer == 1) {
            QCOMPARE(QString::fromUtf8(bytesOf(folder + "/howto-40.qxm")), kBook);
            QVERIFY(datedCopies(folder).isEmpty());
        } else {
            QCOMPARE(bytesOf(folder + "/howto-40.qxm"), QByteArray(" \n"));
        }
        // A book that is empty already is saved without a question.
        Prompts::clear();
        if (answer == 0) {
            QVERIFY(w->dosave());
            QVERIFY(Prompts::shown().isEmpty());
        }
    }

    // A save the disk refuses part-way: the system's reason is shown, the
    // book and no dated copy are touched, "saved" is not spoken, and the
    // close asks because the book is not saved.
    void refusedWriteLeavesTheBook()
    {
        const QString folder = bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->show();
        bookfixture::typeAtEnd(*w, "New words that must not be lost.");
        Notifier::instance().clearLog();
        Prompts::clear();
        bool saved = true;
        {
            FileSizeLimit full(0);
            saved = w->dosave();
        }
        QVERIFY(!saved);
        QCOMPARE(QString::fromUtf8(bytesOf(folder + "/howto-40.qxm")), kBook);
        QVERIFY(datedCopies(folder).isEmpty());
        QVERIFY(!Notifier::instance().spoken().contains("saved"));
        const QStringList shown = Prompts::shownMessages();
        QVERIFY(!shown.isEmpty());
        QVERIFY2(shown.last().contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(shown.join('|')));
        QVERIFY(shown.last().contains(folder + "/howto-40.qxm"));
        closeAsks(*w);
    }

    // The same on a real file system that is full.
    void fullDisk()
    {
        const QString folder = bookfixture::prepare(QString());
        const QByteArray where = QFile::encodeName(folder);
        if (mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k,mode=0755") != 0)
            QSKIP(qPrintable("a small full file system needs a tmpfs mount, which needs root: "
                             + QString::fromLocal8Bit(strerror(errno))));
        m_mount = folder;
        writeBytes(folder + "/howto-40.qxm", kBook.toUtf8());
        auto w = bookfixture::open();
        w->show();
        bookfixture::typeAtEnd(*w, "New words that must not be lost.");
        // Fill the disk to the last byte.
        {
            QFile filler(folder + "/filler");
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(1024, 'f');
            while (filler.write(block) == block.size()) {
            }
            const QByteArray byte(1, 'f');
            while (filler.write(byte) == 1) {
            }
        }
        Prompts::clear();
        QVERIFY(!w->dosave());
        QCOMPARE(QString::fromUtf8(bytesOf(folder + "/howto-40.qxm")), kBook);
        QVERIFY(datedCopies(folder).isEmpty());
        const QStringList shown = Prompts::shownMessages();
        QVERIFY(!shown.isEmpty());
        QVERIFY2(shown.last().contains(QString::fromLocal8Bit(strerror(ENOSPC))), qPrintable(shown.join('|')));
        closeAsks(*w);

        // With room again, the same save goes through.
        QFile::remove(folder + "/filler");
        QVERIFY(w->dosave());
        QVERIFY(bytesOf(folder + "/howto-40.qxm").contains("New words that must not be lost."));
    }

    // A book file that is a link (here to a private file elsewhere) or no
    // regular file is neither shown nor written through: start-up says so,
    // naming the file, and a save writes nothing.
    void linkedBookIsRefused_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("link to a private file") << "link";
        QTest::newRow("folder") << "folder";
    }
    void linkedBookIsRefused()
    {
        QFETCH(QString, what);
        const QString folder = bookfixture::prepare(QString());
        const QString book = folder + "/howto-40.qxm";
        const QString secret = home() + "/secret.txt";
        writeBytes(secret, "root:x:0:0:root:/root:/bin/bash\n");
        QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner);
        if (what == "link")
            QVERIFY(QFile::link(secret, book));
        else
            QVERIFY(QDir().mkdir(book));

        auto w = bookfixture::open();
        QVERIFY(w->TextArea1->isHidden());
        QVERIFY(!w->TextArea1->text().contains("root:x"));
        const QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].contains(book));
        QVERIFY(shown[0].contains(what == "link" ? "symbolic link" : "not a regular file"));

        w->TextArea1->setText("Typed after all.\n\nMore.");
        Prompts::clear();
        QVERIFY(!w->dosave());
        QCOMPARE(bytesOf(secret), QByteArray("root:x:0:0:root:/root:/bin/bash\n"));
        QVERIFY(datedCopies(folder).isEmpty());
        QVERIFY(!QFile::exists(desktop() + "/howto.html"));
        QCOMPARE(Prompts::shownMessages().size(), 1);
    }

    // A Latin-1 book keeps its accented letters, the author is told once,
    // and the original bytes are kept beside the book before the first
    // save writes UTF-8.
    void latin1BookIsReadAsWindows1252()
    {
        const QString folder = bookfixture::prepare(QString());
        const QString book = folder + "/howto-40.qxm";
        const QByteArray original = " Cr\xE8me br\xFBl\xE9\x65\n\nJos\xE9 \x93quoted\x94" "\n\n\n\n\n\n"
                                    "Chapter 1\n\n\xC0 la fa\xE7on de chez nous\x85\n";
        writeBytes(book, original);
        auto w = bookfixture::open();
        const QString expected = QString(" Cr") + QChar(0xE8) + "me br" + QChar(0xFB) + "l" + QChar(0xE9) + "e\n\nJos"
                                 + QChar(0xE9) + " " + QChar(0x201C) + "quoted" + QChar(0x201D) + six + "Chapter 1\n\n"
                                 + QChar(0xC0) + " la fa" + QChar(0xE7) + "on de chez nous" + QChar(0x2026) + "\n";
        QCOMPARE(w->TextArea1->text(), expected);
        QVERIFY(!w->TextArea1->text().contains(QChar(0xFFFD)));
        const QString copy = book + ".windows-1252";
        QCOMPARE(Prompts::shownMessages().size(), 1);
        QVERIFY(Prompts::shownMessages()[0].contains(book));
        QVERIFY(Prompts::shownMessages()[0].contains(copy));
        QCOMPARE(bytesOf(copy), original);

        QVERIFY(w->dosave());
        QCOMPARE(QString::fromUtf8(bytesOf(book)), expected);
        QCOMPARE(bytesOf(copy), original);

        // Now UTF-8: the next start says nothing.
        Prompts::clear();
        auto again = bookfixture::open();
        QCOMPARE(again->TextArea1->text(), expected);
        QVERIFY(Prompts::shownMessages().isEmpty());
    }

    // When the copy cannot be made at the load, no save writes over the
    // book until it can.
    void noSaveOverTheOriginalUntilItIsKept()
    {
        const QString folder = bookfixture::prepare(QString());
        const QString book = folder + "/howto-40.qxm";
        const QByteArray original = " Caf\xE9\n\nAnn" "\n\n\n\n\n\n" "One\n\nTwo\n";
        writeBytes(book, original);
        std::unique_ptr<Window1> w;
        {
            FileSizeLimit full(0);
            w = bookfixture::open();
        }
        const QString copy = book + ".windows-1252";
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(Prompts::shownMessages().size(), 1);
        QVERIFY(Prompts::shownMessages()[0].contains("could not be kept"));

        // Still failing: the book is not touched.
        bookfixture::typeAtEnd(*w, "more");
        Prompts::clear();
        {
            FileSizeLimit full(0);
            QVERIFY(!w->dosave());
        }
        QCOMPARE(bytesOf(book), original);
        QCOMPARE(Prompts::shownMessages().size(), 1);

        // With room again: first the copy, then the book.
        QVERIFY(w->dosave());
        QCOMPARE(bytesOf(copy), original);
        QVERIFY(QString::fromUtf8(bytesOf(book)).startsWith(QString(" Caf") + QChar(0xE9)));
    }

    // A save keeps the book's permission bits, and its dated copy and the
    // Desktop copy get the same bits.
    void permissionsStay_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("private") << 0600;
        QTest::newRow("group reads") << 0640;
        QTest::newRow("read-only (root writes it)") << 0444;
    }
    void permissionsStay()
    {
        QFETCH(int, mode);
        if (!(mode & 0200) && geteuid() != 0)
            QSKIP("only root writes over a read-only book");
        const QString folder = bookfixture::prepare(kBook);
        const QString book = folder + "/howto-40.qxm";
        QCOMPARE(chmod(QFile::encodeName(book).constData(), mode_t(mode)), 0);
        auto w = bookfixture::open();
        bookfixture::typeAtEnd(*w, "More.");
        QVERIFY(w->dosave());
        QVERIFY(bytesOf(book).contains("More."));
        QCOMPARE(modeOf(book), mode);
        const QStringList dated = datedCopies(folder);
        QCOMPARE(dated.size(), 1);
        QCOMPARE(modeOf(folder + "/" + dated[0]), mode);
        QCOMPARE(modeOf(desktop() + "/howto.html"), mode);
    }
};

VAXO_TEST_MAIN(TstBookSafety)
#include "tst_booksafety.moc"
