// The book survives a disk that fails late, edits made outside vaxo and a
// run ended from outside:
// - a save whose write, sync to the disk, close or rename fails (EIO, a full
//   disk, a quota) is never reported as saved, leaves the book byte for
//   byte and no stray file, and keeps the editor's text;
// - a book file changed outside between load and save is first kept in a
//   dated "-outside" copy, and the author told which; a file only touched
//   is no change;
// - dated copies never replace each other;
// - SIGTERM, SIGHUP and SIGINT to a running vaxo, and the session manager's
//   request, keep the edits not saved in a dated "-recovered" copy beside
//   the book (the book untouched), and the next start tells where it is.
//
// The failures come from a shim preloaded into this test (tests/shim): the
// test runs itself again with it when it was started without. The run that
// a signal ends is this test executable started again as a vaxo.

#include "app/app.h"
#include "bookfixture.h"
#include "kits/notifier.h"
#include "kits/prompts.h"
#include "testenv.h"
#include "window/window1.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using bookfixture::bytesOf;
using bookfixture::closeAsks;
using bookfixture::writeBytes;

const QString six(6, '\n');
const QString &kBook = bookfixture::kSavedBook;
const char *const kEditedRun = "VAXO_TEST_EDITED_RUN";

// The dated copies of a kind ("" for the plain ones) in the folder.
QStringList datedCopies(const QString &folder, const QString &kind = {})
{
    const QRegularExpression name("^howto-40--\\d{4}_\\d\\d_\\d\\d__\\d\\d_\\d\\d_\\d\\d"
                                  + (kind.isEmpty() ? QString() : "-" + kind) + "(-\\d+)?\\.qxm$");
    return QDir(folder).entryList(QDir::Files).filter(name);
}

// The failure shim of this process.
struct Shim {
    void (*arm)(const char *call, int error, const char *where) = nullptr;
    void (*disarm)() = nullptr;
};
Shim shim()
{
    Shim s;
    s.arm = reinterpret_cast<decltype(s.arm)>(dlsym(RTLD_DEFAULT, "vaxo_failshim_arm"));
    s.disarm = reinterpret_cast<decltype(s.disarm)>(dlsym(RTLD_DEFAULT, "vaxo_failshim_disarm"));
    return s;
}

// Disarms the shim when it goes, also when a check fails first.
struct Armed {
    Armed(const char *call, int error, const QString &where)
    {
        shim().arm(call, error, QFile::encodeName(where).constData());
    }
    ~Armed() { shim().disarm(); }
    Armed(const Armed &) = delete;
    Armed &operator=(const Armed &) = delete;
};
}  // namespace

class TstDurable : public QObject {
    Q_OBJECT

    App *app() { return static_cast<App *>(QCoreApplication::instance()); }

private slots:
    void initTestCase()
    {
        QVERIFY2(shim().arm && shim().disarm, "the failure shim is not loaded");
    }

    void cleanup()
    {
        shim().disarm();
        QDir::setCurrent(qEnvironmentVariable("HOME"));
    }

    // A save whose write, sync, close or rename fails for the working
    // folder's files: never "saved", the book byte for byte as it was, no
    // stray file beside it, the system's reason told, the text in the
    // editor, and closing asks. Once the disk works again the same save
    // goes through (and finds no change from outside).
    void failedWritesLeaveTheBook_data()
    {
        QTest::addColumn<QByteArray>("call");
        QTest::addColumn<int>("error");
        for (const char *call : {"write", "sync", "close", "rename"}) {
            for (const auto &[error, name] : {std::pair{EIO, "EIO"}, {ENOSPC, "ENOSPC"}, {EDQUOT, "EDQUOT"}})
                QTest::addRow("%s fails with %s", call, name) << QByteArray(call) << error;
        }
    }
    void failedWritesLeaveTheBook()
    {
        QFETCH(QByteArray, call);
        QFETCH(int, error);
        const QString folder = bookfixture::prepare(kBook);
        const QString book = folder + "/howto-40.qxm";
        auto w = bookfixture::open();
        bookfixture::typeAtEnd(*w, "New words that must not be lost.");
        const QString typed = w->TextArea1->text();
        Notifier::instance().clearLog();
        Prompts::clear();
        {
            Armed failing(call.constData(), error, folder + "/");
            w->findChild<QAction *>("stuffsnowball")->trigger();
            w->savebutton_Action(w->savebutton);
        }
        QCOMPARE(bytesOf(book), kBook.toUtf8());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"howto-40.qxm"});
        QVERIFY(!Notifier::instance().spoken().contains("saved"));
        QCOMPARE(w->TextArea1->text(), typed);
        const QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 2);
        for (const QString &told : shown)
            QVERIFY2(told.contains("could not be saved to \"" + book + "\"")
                         && told.contains(QString::fromLocal8Bit(strerror(error))),
                     qPrintable(told));
        if (call == "write") {
            w->show();
            closeAsks(*w);
        }

        Prompts::clear();
        QVERIFY(w->dosave());
        QVERIFY(Notifier::instance().spoken().contains("saved"));
        QVERIFY(bytesOf(book).endsWith("New words that must not be lost.\n"));
        QCOMPARE(datedCopies(folder).size(), 1);
        QVERIFY(datedCopies(folder, "outside").isEmpty());
        QVERIFY2(Prompts::shownMessages().isEmpty(), qPrintable(Prompts::shownMessages().join('|')));
    }

    // The sync of the folder after the rename fails: the save is not
    // reported as saved and the editor keeps the text; the book then holds
    // the new text already, which the next save knows for its own (no
    // copy of a change from outside).
    void failedFolderSyncIsNoSave()
    {
        const QString folder = bookfixture::prepare(kBook);
        const QString book = folder + "/howto-40.qxm";
        auto w = bookfixture::open();
        bookfixture::typeAtEnd(*w, "More.");
        Notifier::instance().clearLog();
        Prompts::clear();
        bool saved = true;
        {
            Armed failing("sync", EIO, folder);
            saved = w->dosave();
        }
        QVERIFY(!saved);
        QVERIFY(!Notifier::instance().spoken().contains("saved"));
        QVERIFY(w->TextArea1->text().endsWith("More."));
        QVERIFY(Prompts::shownMessages().last().contains(QString::fromLocal8Bit(strerror(EIO))));
        Prompts::clear();
        QVERIFY(w->dosave());
        QVERIFY(bytesOf(book).endsWith("More.\n"));
        QVERIFY(datedCopies(folder, "outside").isEmpty());
        QVERIFY(Prompts::shownMessages().isEmpty());
    }

    // A book file changed outside vaxo between the load and a save: the
    // version found is kept in a dated "-outside" copy, the author is told
    // once which file holds it, and the book gets the editor's text; both
    // texts survive. A file only touched is no change.
    void outsideChangesAreKept_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a chapter appended") << "appended";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("rewritten, same size") << "rewritten";
        QTest::newRow("removed") << "removed";
        QTest::newRow("touched, unchanged") << "touched";
    }
    void outsideChangesAreKept()
    {
        QFETCH(QString, change);
        const QString folder = bookfixture::prepare(kBook);
        const QString book = folder + "/howto-40.qxm";
        auto w = bookfixture::open();
        bookfixture::typeAtEnd(*w, "Typed in vaxo.");
        QByteArray outside = kBook.toUtf8();
        if (change == "appended")
            outside += (six + "Chapter 3\n\nWritten in a shell.\n").toUtf8();
        else if (change == "truncated")
            outside.truncate(outside.size() / 2);
        else if (change == "rewritten")
            outside = QByteArray(outside.size(), 'x');
        if (change == "removed") {
            QVERIFY(QFile::remove(book));
        } else if (change == "touched") {
            QFile f(book);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(30), QFileDevice::FileModificationTime));
        } else {
            writeBytes(book, outside);
        }
        Prompts::clear();
        QVERIFY(w->dosave());
        const QByteArray saved = (kBook + "Typed in vaxo.\n").toUtf8();
        QCOMPARE(bytesOf(book), saved);
        const QStringList kept = datedCopies(folder, "outside");
        const QStringList shown = Prompts::shownMessages();
        if (change == "touched" || change == "removed") {
            QVERIFY(kept.isEmpty());
            QVERIFY2(shown.isEmpty(), qPrintable(shown.join('|')));
        } else {
            QCOMPARE(kept.size(), 1);
            QCOMPARE(bytesOf(folder + "/" + kept[0]), outside);
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown[0].contains(book) && shown[0].contains(folder + "/" + kept[0])
                         && shown[0].contains("changed outside vaxo"),
                     qPrintable(shown[0]));
        }
        // Told once: the next save finds the book as this run wrote it.
        Prompts::clear();
        bookfixture::typeAtEnd(*w, " Again.");
        QVERIFY(w->dosave());
        QCOMPARE(datedCopies(folder, "outside"), kept);
        QVERIFY(Prompts::shownMessages().isEmpty());
    }

    // When the version found cannot be kept, nothing is written: the book
    // keeps what was written outside, the author is told why, and a later
    // save with room keeps it first.
    void unkeptOutsideChangeStopsTheSave()
    {
        const QString folder = bookfixture::prepare(kBook);
        const QString book = folder + "/howto-40.qxm";
        auto w = bookfixture::open();
        bookfixture::typeAtEnd(*w, "Typed in vaxo.");
        const QByteArray outside = (kBook + six + "Chapter 3\n\nFrom a sync client.\n").toUtf8();
        writeBytes(book, outside);
        Prompts::clear();
        Notifier::instance().clearLog();
        bool saved = true;
        {
            Armed full("write", ENOSPC, folder + "/");
            saved = w->dosave();
        }
        QVERIFY(!saved);
        QCOMPARE(bytesOf(book), outside);
        QVERIFY(!Notifier::instance().spoken().contains("saved"));
        QCOMPARE(Prompts::shownMessages().size(), 1);
        QVERIFY2(Prompts::shownMessages()[0].contains("changed outside vaxo")
                     && Prompts::shownMessages()[0].contains(QString::fromLocal8Bit(strerror(ENOSPC))),
                 qPrintable(Prompts::shownMessages()[0]));

        QVERIFY(w->dosave());
        const QStringList kept = datedCopies(folder, "outside");
        QCOMPARE(kept.size(), 1);
        QCOMPARE(bytesOf(folder + "/" + kept[0]), outside);
        QVERIFY(bytesOf(book).endsWith("Typed in vaxo.\n"));
    }

    // Dated copies never replace each other: where the second's name is
    // taken, a save writes "-2" (then "-3", ...), and what stood there
    // stays as it was.
    void datedCopiesNeverReplaceEachOther()
    {
        const QString folder = bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        // Every dated name of the next minute is taken already.
        const QDateTime now = QDateTime::currentDateTime();
        QStringList taken;
        for (int s = 0; s < 60; ++s) {
            const QString name = "howto-40--" + now.addSecs(s).toString("yyyy_MM_dd__HH_mm_ss") + ".qxm";
            writeBytes(folder + "/" + name, "an earlier save\n");
            taken << name;
        }
        QStringList texts;
        for (const char *more : {"First.", "Second.", "Third."}) {
            bookfixture::typeAtEnd(*w, more);
            QVERIFY(w->dosave());
            texts << QString::fromUtf8(bytesOf(folder + "/howto-40.qxm"));
        }
        for (const QString &name : taken)
            QCOMPARE(bytesOf(folder + "/" + name), QByteArray("an earlier save\n"));
        QStringList made = datedCopies(folder);
        for (const QString &name : taken)
            made.removeAll(name);
        QCOMPARE(made.size(), 3);
        QStringList held;
        for (const QString &name : made) {
            QVERIFY2(name.contains(QRegularExpression("_\\d\\d-([2-9]|\\d\\d+)\\.qxm$")), qPrintable(name));
            held << QString::fromUtf8(bytesOf(folder + "/" + name));
        }
        held.sort();
        texts.sort();
        QCOMPARE(held, texts);
    }

    // A signal that ends a running vaxo with edits not saved: the edits are
    // kept in a dated "-recovered" copy beside the book, the book is not
    // touched, the run ends by the signal as before, and the next start
    // tells where the copy is (once). Without unsaved edits nothing is
    // written.
    void signalKeepsUnsavedEdits_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("typed");
        QTest::newRow("SIGTERM (shutdown)") << int(SIGTERM) << "Words typed before the shutdown.";
        QTest::newRow("SIGHUP (logout)") << int(SIGHUP) << "Words typed before the logout.";
        QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT) << "Words typed before Ctrl+C.";
        QTest::newRow("SIGTERM, nothing unsaved") << int(SIGTERM) << "";
    }
    void signalKeepsUnsavedEdits()
    {
        QFETCH(int, signal);
        QFETCH(QString, typed);
        const QString folder = bookfixture::prepare(kBook);
        const QString book = folder + "/howto-40.qxm";

        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kEditedRun, typed.isEmpty() ? "-" : typed);
        run.setProcessEnvironment(env);
        run.start(QCoreApplication::applicationFilePath(), QStringList{});
        QVERIFY(run.waitForStarted(testenv::kProgramBound));
        QVERIFY(testenv::waitFor([&] { return run.canReadLine() || run.state() == QProcess::NotRunning; },
                                 testenv::kProgramBound, "the other run to be edited"));
        QCOMPARE(run.readLine(), QByteArray("edited\n"));
        QCOMPARE(::kill(pid_t(run.processId()), signal), 0);
        QVERIFY(run.waitForFinished(testenv::kProgramBound));
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);
        QCOMPARE(run.exitCode(), signal);

        QCOMPARE(bytesOf(book), kBook.toUtf8());
        QVERIFY(datedCopies(folder).isEmpty());
        const QStringList recovered = datedCopies(folder, "recovered");
        if (typed.isEmpty()) {
            QVERIFY(recovered.isEmpty());
        } else {
            QCOMPARE(recovered.size(), 1);
            QCOMPARE(QString::fromUtf8(bytesOf(folder + "/" + recovered[0])), kBook + typed + "\n");
        }

        // The next start tells where, once.
        Prompts::clear();
        {
            auto w = bookfixture::open();
            QCOMPARE(w->TextArea1->text(), kBook);
            const QStringList shown = Prompts::shownMessages();
            if (typed.isEmpty()) {
                QVERIFY2(shown.isEmpty(), qPrintable(shown.join('|')));
            } else {
                QCOMPARE(shown.size(), 1);
                QVERIFY2(shown[0].contains(folder + "/" + recovered[0]) && shown[0].contains("not saved"),
                         qPrintable(shown[0]));
            }
        }
        Prompts::clear();
        auto again = bookfixture::open();
        QVERIFY(Prompts::shownMessages().isEmpty());
        QCOMPARE(datedCopies(folder, "recovered"), recovered);
    }

    // The session manager's request to save (a logout under way) keeps the
    // edits not saved in a recovery copy and the run goes on; a second
    // request without new edits writes nothing more, and the next start
    // names every copy.
    void commitRequestKeepsUnsavedEdits()
    {
        const QString folder = bookfixture::prepare(kBook);
        const QString book = folder + "/howto-40.qxm";
        QStringList copies;
        {
            auto w = bookfixture::open();
            app()->commitData();
            QVERIFY(datedCopies(folder, "recovered").isEmpty());
            bookfixture::typeAtEnd(*w, "Before the logout.");
            app()->commitData();
            app()->commitData();
            QCOMPARE(datedCopies(folder, "recovered").size(), 1);
            bookfixture::typeAtEnd(*w, " And after it was cancelled.");
            app()->commitData();
            copies = datedCopies(folder, "recovered");
            QCOMPARE(copies.size(), 2);
            QCOMPARE(bytesOf(book), kBook.toUtf8());
            QCOMPARE(w->TextArea1->text(), kBook + "Before the logout. And after it was cancelled.");
        }
        Prompts::clear();
        auto w = bookfixture::open();
        const QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 1);
        for (const QString &name : copies)
            QVERIFY2(shown[0].contains(folder + "/" + name), qPrintable(shown[0]));
    }
};

namespace {
// The other run: a vaxo on the working folder of the test's home, with the
// text of kEditedRun typed at the end of the book ("-": nothing typed);
// says "edited" and runs until a signal ends it.
int editedRun(int argc, char **argv, const QString &typed)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Started as from a desktop: whatever this test was started with (a
    // background job ignores SIGINT), the three signals have their usual
    // action.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        std::signal(signal, SIG_DFL);
    vaxo::prepareEnvironment();
    Prompts::setScripted(true);
    App app(argc, argv);
    if (!app.Event_Open())
        return 3;
    if (typed != u"-")
        bookfixture::typeAtEnd(*Window1::existing(), typed);
    std::fputs("edited\n", stdout);
    std::fflush(stdout);
    const int rc = app.exec();
    app.closeDown();
    return rc;
}
}  // namespace

int main(int argc, char **argv)
{
    const QByteArray typed = qgetenv(kEditedRun);
    if (!typed.isEmpty())
        return editedRun(argc, argv, QString::fromUtf8(typed));
    // Without the failure shim, this test runs itself again with it.
    if (!dlsym(RTLD_DEFAULT, "vaxo_failshim_arm")) {
        QByteArray preload = VAXO_FAILSHIM;
        if (const char *more = std::getenv("LD_PRELOAD"); more && *more)
            preload += ' ' + QByteArray(more);
        ::setenv("LD_PRELOAD", preload.constData(), 1);
        // Under AddressSanitizer its runtime need not come first.
        QByteArray asan = qgetenv("ASAN_OPTIONS");
        ::setenv("ASAN_OPTIONS", (asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0").constData(), 1);
        ::execv("/proc/self/exe", argv);
        std::perror("tst_durable: running again with the failure shim");
        return 1;
    }
    TestHome home;
    TstDurable tc;
    return vaxoAppTestMain(argc, argv, &tc);
}

#include "tst_durable.moc"
