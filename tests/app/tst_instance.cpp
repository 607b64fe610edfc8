// The application's own start and end: one run per working folder (a
// second run is told so and ends without writing; a lock left by a crash is
// taken over), and a run leaves no page files behind, neither at its end
// nor after a crash of an earlier run.
//
// The other run is this test executable started again as a helper that
// holds the working folder's lock until its input closes.

#include "app/app.h"
#include "app/folderlock.h"
#include "bookfixture.h"
#include "kits/htmlview.h"
#include "kits/places.h"
#include "kits/prompts.h"
#include "testenv.h"
#include "window/window1.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace {
const QString six(6, '\n');
const QString kBook = " My Book\n\nJane Doe" + six + "Chapter 1\n\nIt began.\n\nIt went on." + six
                      + "Chapter 2\n\nIt ended.\n";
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

private slots:
    void cleanup()
    {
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
        QVERIFY(shown[0].contains(folder));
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
