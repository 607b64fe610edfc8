// The application's own start and end: one run per working folder (a
// second run is told so and ends without writing; a lock left by a crash is
// taken over; what else may stand at the lock's name is judged by a table
// of states; a run whose lock file is removed or replaced makes it again or,
// when another run holds the folder by then, saves nothing more there), and
// a run leaves no page files behind, neither at its end nor after a crash
// of an earlier run.
//
// The other run is this test executable started again as a helper that
// holds the working folder's lock until its input closes.

#include "app/app.h"
#include "app/folderlock.h"
#include "bookfixture.h"
#include "kits/htmlview.h"
#include "kits/notifier.h"
#include "kits/places.h"
#include "kits/prompts.h"
#include "testenv.h"
#include "window/window1.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSysInfo>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QString six(6, '\n');
const QString &kBook = bookfixture::kSavedBook;
const char *const kHoldLock = "VAXO_TEST_HOLD_LOCK";

std::atomic<bool> g_profileWarning{false};
QtMessageHandler g_previousHandler = nullptr;

void watchMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.contains("Release of profile requested but WebEnginePage still not deleted"))
        g_profileWarning = true;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// Every file under the home folder with its size and time: what a run
// that "writes nothing" must leave as it was.
QStringList snapshot(const QString &root, const QString &except)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        if (fi.filePath() == except || fi.filePath().contains("/.cache/") || fi.filePath().contains("/runtime-"))
            continue;
        out << fi.filePath() + ' ' + QString::number(fi.size()) + ' '
                   + QString::number(fi.lastModified().toMSecsSinceEpoch());
    }
    out.sort();
    return out;
}

QStringList pageFiles()
{
    return QDir(Places::temporary().nativePath()).entryList({"page-*.html"}, QDir::Files);
}

// A run that ended long ago: a process that has finished.
qint64 deadPid()
{
    QProcess p;
    p.start("true");
    p.waitForFinished();
    return p.processId() > 0 ? p.processId() : 999999;
}

// Whether a run holds the file lock of the lock file at path (this
// process too: the look opens a file of its own).
bool lockHeld(const QString &path)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

QDateTime modifiedAt(const QString &path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

// What stands at a path, without following a link: its kind and content
// (a link's target), to show that a refused thing was left as it was.
QString standing(const QString &path)
{
    const QFileInfo fi(path);
    if (fi.isSymLink())
        return "link to " + fi.symLinkTarget();
    if (fi.isDir())
        return "folder";
    if (!fi.exists())
        return "nothing";
    if (!fi.isFile())
        return "special";
    return "file " + testenv::readFile(path);
}
}  // namespace

class TstInstance : public QObject {
    Q_OBJECT

    std::unique_ptr<QProcess> m_other;

    App *app() { return static_cast<App *>(QCoreApplication::instance()); }

    // Starts the other run, which holds the working folder's lock.
    void startOtherRun(const QString &folder)
    {
        m_other = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kHoldLock, folder);
        m_other->setProcessEnvironment(env);
        m_other->start(QCoreApplication::applicationFilePath(), QStringList{});
        QVERIFY(m_other->waitForStarted(testenv::kProgramBound));
        QTRY_VERIFY_WITH_TIMEOUT(m_other->canReadLine() || m_other->waitForReadyRead(100), testenv::kProgramBound);
        QCOMPARE(m_other->readLine(), QByteArray("locked\n"));
    }

    std::vector<std::unique_ptr<QProcess>> m_more;

    // Starts a run that takes the lock of folder and holds it until its
    // input closes (it says "locked"), or ends with 3 when it is refused.
    QProcess *startTaker(const QString &folder)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kHoldLock, folder);
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), QStringList{});
        m_more.push_back(std::move(p));
        return m_more.back().get();
    }

private slots:
    void cleanup()
    {
        for (auto &p : m_more) {
            p->closeWriteChannel();
            if (!p->waitForFinished(5000))
                p->kill();
        }
        m_more.clear();
        if (m_other) {
            m_other->closeWriteChannel();
            if (!m_other->waitForFinished(5000))
                m_other->kill();
            m_other.reset();
        }
        app()->closeDown();
        QDir::setCurrent(qEnvironmentVariable("HOME"));
    }

    // Another living run holds the working folder: this one tells the
    // author and ends, without a window and without writing any file.
    void secondRunEnds()
    {
        const QString folder = bookfixture::prepare(kBook);
        startOtherRun(folder);
        const QString home = qEnvironmentVariable("HOME");
        const QStringList before = snapshot(home, folder + "/" + FolderLock::fileName());

        QVERIFY(!app()->Event_Open());
        QVERIFY(!Window1::existing());
        const QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(folder), qPrintable(shown[0]));
        QVERIFY2(shown[0].contains(QString::number(m_other->processId())), qPrintable(shown[0]));
        QCOMPARE(snapshot(home, folder + "/" + FolderLock::fileName()), before);
    }

    // A lock left by a run that crashed is taken over.
    void staleLockIsTakenOver()
    {
        const QString folder = bookfixture::prepare(kBook);
        startOtherRun(folder);
        m_other->kill();
        QVERIFY(m_other->waitForFinished());
        m_other.reset();
        QVERIFY(QFile::exists(folder + "/" + FolderLock::fileName()));

        QVERIFY(app()->Event_Open());
        QVERIFY(Window1::existing());
        QVERIFY(Prompts::shownMessages().isEmpty());
        QVERIFY(testenv::readFile(folder + "/" + FolderLock::fileName())
                    .startsWith(QString::number(QCoreApplication::applicationPid()) + "\n"));
        // While this run lives, the folder is refused to any other.
        FolderLock other;
        QVERIFY(!other.take(folder));

        app()->closeDown();
        QVERIFY(!QFile::exists(folder + "/" + FolderLock::fileName()));
    }

    // What stands at the lock file's name decides: a lock that is no one's
    // any more is taken over (no one holds its file lock, whatever process
    // it names; or empty or unreadable and not refreshed for ten seconds);
    // a fresh empty one (a run starting at
    // the same moment), another computer's lock, a folder, a link or a
    // special file of that name is refused and left as it was, and the
    // message names the file and how to remove it.
    void lockFileStates_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("takenOver");
        QTest::addColumn<QStringList>("told");  // what the refusal says
        const QString lock = FolderLock::fileName();
        QTest::newRow("nothing") << "nothing" << true << QStringList{};
        QTest::newRow("this computer, its process gone") << "dead pid" << true << QStringList{};
        QTest::newRow("this computer, its number now another program's") << "other program" << true << QStringList{};
        // No one holds its file lock: whatever its number names now (here a
        // process whose program cannot be seen, as another user's cannot,
        // and a living vaxo that works elsewhere), the lock is no one's.
        QTest::newRow("this computer, its number now an unseen program's, two days old")
            << "unseen program" << true << QStringList{};
        QTest::newRow("this computer, its number a living vaxo's that holds no lock here")
            << "living vaxo" << true << QStringList{};
        QTest::newRow("empty, not refreshed for 20 s") << "empty old" << true << QStringList{};
        QTest::newRow("garbage, not refreshed for 20 s") << "garbage old" << true << QStringList{};
        QTest::newRow("empty, just made") << "empty new" << false << QStringList{lock, "starting"};
        QTest::newRow("garbage, just made") << "garbage new" << false << QStringList{lock, "starting"};
        QTest::newRow("another computer, an hour old")
            << "other host" << false << QStringList{lock, "far-away-host", "never removes", "remove"};
        QTest::newRow("a folder") << "folder" << false << QStringList{lock, "a folder", "never removes", "remove"};
        QTest::newRow("a link to a stale lock")
            << "link" << false << QStringList{lock, "symbolic link", "never removes", "remove"};
        QTest::newRow("a dangling link")
            << "dangling" << false << QStringList{lock, "symbolic link", "never removes", "remove"};
        QTest::newRow("a named pipe") << "fifo" << false << QStringList{lock, "special file", "never removes", "remove"};
    }
    void lockFileStates()
    {
        QFETCH(QString, state);
        QFETCH(bool, takenOver);
        QFETCH(QStringList, told);
        const QString folder = bookfixture::prepare(kBook);
        const QString path = folder + "/" + FolderLock::fileName();
        const QString elsewhere = qEnvironmentVariable("HOME") + "/elsewhere.lock";
        QFile::remove(elsewhere);
        const QDateTime old = QDateTime::currentDateTime().addSecs(-20);
        QProcess sleeper;
        pid_t unseen = -1;
        auto fileAt = [](const QString &p, const QByteArray &content, const QDateTime &when) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
            f.flush();
            if (when.isValid())
                QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
        };
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        if (state == "dead pid") {
            fileAt(path, QByteArray::number(deadPid()) + "\nvaxo\n" + host + "\n", {});
        } else if (state == "other program") {
            sleeper.start("sleep", {"60"});
            QVERIFY(sleeper.waitForStarted());
            fileAt(path, QByteArray::number(sleeper.processId()) + "\nvaxo\n" + host + "\n", {});
        } else if (state == "unseen program") {
            // A process that has ended but is not reaped yet: it lives on
            // as a number whose program no one can see.
            unseen = fork();
            if (unseen == 0)
                _exit(0);
            QVERIFY(unseen > 0);
            siginfo_t info {};
            QCOMPARE(waitid(P_PID, id_t(unseen), &info, WEXITED | WNOWAIT), 0);
            QVERIFY(testenv::signalChild(unseen, 0));
            fileAt(path, QByteArray::number(qint64(unseen)) + "\nvaxo\n" + host + "\n",
                   QDateTime::currentDateTime().addDays(-2));
        } else if (state == "living vaxo") {
            const QString elsewhereFolder = qEnvironmentVariable("HOME") + "/Documents/another-folder";
            QVERIFY(QDir().mkpath(elsewhereFolder));
            QProcess *run = startTaker(elsewhereFolder);
            QTRY_VERIFY_WITH_TIMEOUT(run->canReadLine(), testenv::kProgramBound);
            QCOMPARE(run->readLine(), QByteArray("locked\n"));
            fileAt(path, QByteArray::number(run->processId()) + "\nvaxo\n" + host + "\n", {});
        } else if (state == "empty old") {
            fileAt(path, "", old);
        } else if (state == "garbage old") {
            fileAt(path, "\x01\x02 not a lock", old);
        } else if (state == "empty new") {
            fileAt(path, "", {});
        } else if (state == "garbage new") {
            fileAt(path, "\x01\x02 not a lock", {});
        } else if (state == "other host") {
            fileAt(path, QByteArray::number(deadPid()) + "\nvaxo\nfar-away-host\n",
                   QDateTime::currentDateTime().addSecs(-3600));
        } else if (state == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (state == "link") {
            fileAt(elsewhere, QByteArray::number(deadPid()) + "\nvaxo\n" + host + "\n", old);
            QVERIFY(QFile::link(elsewhere, path));
        } else if (state == "dangling") {
            QVERIFY(QFile::link(elsewhere, path));
        } else if (state == "fifo") {
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        }
        const QString before = standing(path);
        const QString beforeElsewhere = standing(elsewhere);

        FolderLock lock;
        const bool taken = lock.take(folder);
        if (sleeper.state() != QProcess::NotRunning) {
            sleeper.kill();
            sleeper.waitForFinished();
        }
        if (unseen > 0)
            waitpid(unseen, nullptr, 0);
        QCOMPARE(taken, takenOver);
        QCOMPARE(lock.held(), takenOver);
        if (takenOver) {
            QVERIFY(lock.refusal().isEmpty());
            QVERIFY(testenv::readFile(path).startsWith(QString::number(QCoreApplication::applicationPid()) + "\n"));
            // While it is held, it keeps any other out.
            FolderLock second;
            QVERIFY(!second.take(folder));
            QVERIFY2(second.refusal().contains("Another vaxo"), qPrintable(second.refusal()));
            lock.release();
            QVERIFY(!QFileInfo(path).exists());
            return;
        }
        for (const QString &words : told)
            QVERIFY2(lock.refusal().contains(words), qPrintable(words + " not in: " + lock.refusal()));
        QVERIFY2(lock.refusal().contains(path), qPrintable(lock.refusal()));
        QCOMPARE(standing(path), before);
        QCOMPARE(standing(elsewhere), beforeElsewhere);
    }

    // A held lock's time stamp is refreshed by its timer (every minute;
    // here sooner), so a living run's lock never looks left behind.
    void heldLockIsRefreshed()
    {
        const QString folder = bookfixture::prepare(kBook);
        const QString path = folder + "/" + FolderLock::fileName();
        FolderLock lock;
        QVERIFY(lock.take(folder));
        QVERIFY(lock.refreshTimer());
        QVERIFY(lock.refreshTimer()->isActive());
        QCOMPARE(lock.refreshTimer()->interval(), FolderLock::kRefreshSeconds * 1000);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        lock.refreshTimer()->setInterval(20);
        QTRY_VERIFY2_WITH_TIMEOUT(modifiedAt(path).secsTo(QDateTime::currentDateTime()) < 60, "the refresh", 10000);
    }

    // A held lock file that is removed or replaced while the run goes on
    // (by hand, a clean-up, a sync client): at its refresh the run makes
    // it again and keeps every other run out; when another run holds the
    // folder by then, the run tells the author once and saves nothing
    // there until the other run has ended; then it wins the folder back.
    void heldLockRemovedOrReplaced_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("remade");
        QTest::newRow("removed") << "removed" << true;
        QTest::newRow("replaced by a copy that no one holds") << "copied" << true;
        QTest::newRow("removed, then another run took the folder") << "taken" << false;
    }
    void heldLockRemovedOrReplaced()
    {
        QFETCH(QString, what);
        QFETCH(bool, remade);
        const QString folder = bookfixture::prepare(kBook);
        const QString path = folder + "/" + FolderLock::fileName();
        const QString book = folder + "/howto-40.qxm";
        QVERIFY(app()->Event_Open());
        Window1 *w = Window1::existing();
        QVERIFY(w);
        const QString own = QString::number(QCoreApplication::applicationPid()) + "\n";
        QVERIFY(testenv::readFile(path).startsWith(own));
        const QString content = testenv::readFile(path);
        QVERIFY(QFile::remove(path));
        QProcess *other = nullptr;
        if (what == "copied") {
            testenv::writeFile(path, content);
            QVERIFY(!lockHeld(path));
        } else if (what == "taken") {
            other = startTaker(folder);
            QTRY_VERIFY_WITH_TIMEOUT(other->canReadLine(), testenv::kProgramBound);
            QCOMPARE(other->readLine(), QByteArray("locked\n"));
        }
        Prompts::clear();
        FolderLock &lock = app()->folderLock();
        QVERIFY(lock.refreshTimer());
        lock.refreshTimer()->setInterval(20);
        bookfixture::typeAtEnd(*w, "More.");
        Notifier::instance().clearLog();
        if (remade) {
            QVERIFY(testenv::waitFor(
                [&] { return lockHeld(path); },
                testenv::kStateBound, "the lock file made again"));
            QVERIFY(testenv::readFile(path).startsWith(own));
            FolderLock second;
            QVERIFY(!second.take(folder));
            QVERIFY(!lock.lost());
            QVERIFY(bookfixture::save(*w));
            QVERIFY(testenv::readFile(book).endsWith("More.\n"));
            QVERIFY(Prompts::shownMessages().isEmpty());
            return;
        }
        QVERIFY(testenv::waitFor([&] { return lock.lost(); }, testenv::kStateBound, "the lock to be lost"));
        QVERIFY(testenv::readFile(path).startsWith(QString::number(other->processId()) + "\n"));
        QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(path) && shown[0].contains("another vaxo works") && shown[0].contains("saves nothing"),
                 qPrintable(shown[0]));
        Prompts::clear();
        QVERIFY(!bookfixture::save(*w));
        w->savebutton_Action(w->savebutton);
        QVERIFY(bookfixture::savesDone(*w));
        QCOMPARE(testenv::readFile(book), kBook);
        QCOMPARE(QDir(folder).entryList({"howto-40--*"}, QDir::Files), QStringList());
        QVERIFY(!Notifier::instance().spoken().contains("saved"));
        shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 2);
        for (const QString &told : shown)
            QVERIFY2(told.contains("could not be saved") && told.contains("another vaxo works in this working folder"),
                     qPrintable(told));
        QVERIFY(w->TextArea1->text().endsWith("More."));
        QVERIFY(testenv::readFile(path).startsWith(QString::number(other->processId()) + "\n"));

        // Once the other run has ended, the next save wins the folder back
        // (the author is told) and writes the book.
        other->closeWriteChannel();
        QVERIFY(other->waitForFinished(testenv::kProgramBound));
        Prompts::clear();
        QVERIFY(bookfixture::save(*w));
        QVERIFY(!lock.lost());
        QVERIFY(lockHeld(path));
        QVERIFY(testenv::readFile(path).startsWith(own));
        QVERIFY(testenv::readFile(book).endsWith("More.\n"));
        shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains("holds the folder again") && shown[0].contains(folder), qPrintable(shown[0]));
        FolderLock second;
        QVERIFY(!second.take(folder));
    }

    // Runs started at the same moment end with exactly one holding the
    // lock, also when they all meet an empty lock left long ago.
    void startedTogetherEndWithOne_data()
    {
        QTest::addColumn<bool>("leftEmpty");
        QTest::newRow("nothing there") << false;
        QTest::newRow("an empty lock left behind") << true;
    }
    void startedTogetherEndWithOne()
    {
        QFETCH(bool, leftEmpty);
        const QString folder = bookfixture::prepare(kBook);
        const QString path = folder + "/" + FolderLock::fileName();
        if (leftEmpty) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        }
        constexpr int kRuns = 6;
        std::vector<QProcess *> runs;
        for (int i = 0; i < kRuns; ++i)
            runs.push_back(startTaker(folder));
        auto ended = [&] {
            return int(std::count_if(runs.begin(), runs.end(),
                                     [](QProcess *p) { return p->state() == QProcess::NotRunning; }));
        };
        // Every run but one is refused and ends; the one left holds the lock.
        QTRY_VERIFY2_WITH_TIMEOUT(ended() == kRuns - 1, "all runs but one to end", testenv::kProgramBound);
        for (QProcess *p : runs) {
            if (p->state() == QProcess::NotRunning) {
                QCOMPARE(p->exitCode(), 3);
            } else {
                QTRY_VERIFY2_WITH_TIMEOUT(p->canReadLine(), "the holder to say so", testenv::kProgramBound);
                QCOMPARE(p->readLine(), QByteArray("locked\n"));
                QVERIFY(testenv::readFile(path).startsWith(QString::number(p->processId()) + "\n"));
            }
        }
    }

    // At start, the page files of runs that are gone are removed, and only
    // those; at the end of a run (File > Quit), the window and its web views
    // are destroyed and this run's page files removed.
    void noPageFilesLeftBehind()
    {
        bookfixture::prepare(kBook);
        const QString tmp = Places::temporary().nativePath();
        QVERIFY(!tmp.isEmpty());
        const qint64 dead = deadPid();
        const QString crashed = QString("page-%1-1.html").arg(dead);
        const QString living = QString("page-%1-3.html").arg(qint64(getppid()));
        for (const QString &name : {crashed, QString("page-%1-2.html").arg(dead), living, QString("notes.html")})
            testenv::writeFile(tmp + "/" + name, "<p>a page</p>");

        QVERIFY(app()->Event_Open());
        Window1 *w = Window1::existing();
        QVERIFY(w);
        QVERIFY(!QFile::exists(tmp + "/" + crashed));
        QVERIFY(QFile::exists(tmp + "/" + living));
        QVERIFY(QFile::exists(tmp + "/notes.html"));
        const QString own = QString("page-%1-").arg(QCoreApplication::applicationPid());
        QTRY_VERIFY(!pageFiles().filter(own).isEmpty());

        QTimer::singleShot(0, w, [w] { w->_FileQuit_Action(); });
        QTimer::singleShot(60000, [] { QCoreApplication::exit(2); });
        QCOMPARE(app()->exec(), 0);
        app()->closeDown();
        QVERIFY(!Window1::existing());
        QCOMPARE(pageFiles().filter(own), QStringList());
        QCOMPARE(pageFiles(), QStringList{living});
    }
};

int main(int argc, char **argv)
{
    const QByteArray hold = qgetenv(kHoldLock);
    if (!hold.isEmpty()) {
        // The other run: holds the lock until its input closes.
        QCoreApplication app(argc, argv);
        FolderLock lock;
        if (!lock.take(QString::fromLocal8Bit(hold)))
            return 3;
        std::fputs("locked\n", stdout);
        std::fflush(stdout);
        char line[64];
        while (std::fgets(line, sizeof line, stdin)) {
        }
        return 0;
    }
    g_previousHandler = qInstallMessageHandler(watchMessages);
    int rc = 0;
    {
        TestHome home;
        TstInstance tc;
        rc = vaxoAppTestMain(argc, argv, &tc);
    }
    // The web engine's profile went with the application object: a page
    // still alive then was never destroyed.
    if (g_profileWarning) {
        std::fputs("FAIL: a web page outlived the end of the run\n", stderr);
        rc = rc ? rc : 1;
    }
    return rc;
}

#include "tst_instance.moc"
