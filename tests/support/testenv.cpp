/*
 * Prepares a process for tests: a throwaway home with the XDG folders and TMPDIR inside it,
 * helpers to write, read and wait, helpers to probe and signal processes, and main functions that
 * set the environment up, run a QTest object under a QApplication or an App, then shut the
 * Notifier down.
 */
#include "testenv.h"

#include "app/app.h"
#include "kits/notifier.h"
#include "kits/prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>


namespace {
QString g_activeHome;
}  // namespace

QString TestHome::active()
{
    return g_activeHome;
}

TestHome::TestHome()
{
    m_oldHome = qgetenv("HOME");
    if (!m_dir.isValid())
        qFatal("no temporary home");
    // std::exchange hands back the previous active path, which the destructor puts back, so nested
    // homes unwind in order.
    m_oldActive = std::exchange(g_activeHome, path());
    qputenv("HOME", QFile::encodeName(path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path() + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(path() + QStringLiteral("/.local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path() + QStringLiteral("/.cache")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(path() + QStringLiteral("/.local/state")));
    qputenv("TMPDIR", QFile::encodeName(path() + QStringLiteral("/tmp")));
    // A folder that does not exist, so no system-wide configuration reaches the test.
    qputenv("XDG_CONFIG_DIRS", "/nonexistent");
    reset();
}

TestHome::~TestHome()
{
    g_activeHome = m_oldActive;
    qputenv("HOME", m_oldHome);
}

void TestHome::reset()
{
    QDir d(path());
    // Hidden entries are listed too, so dot folders left by an earlier test are removed.
    for (const QFileInfo &fi : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (fi.isDir())
            QDir(fi.filePath()).removeRecursively();
        else
            QFile::remove(fi.filePath());
    }
    for (const char *sub : {"Desktop", "Documents", ".config", ".local/share", ".cache", "tmp"})
        d.mkpath(QString::fromLatin1(sub));
}

namespace testenv {
void writeFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(text.toUtf8());
}

QString readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as an empty string, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QString sourceDir()
{
    // The environment variable, when set, wins over the path compiled in through
    // VAXO_TEST_SOURCE_DIR.
    const QString set = qEnvironmentVariable("VAXO_SOURCE_DIR");
    return set.isEmpty() ? QString::fromUtf8(VAXO_TEST_SOURCE_DIR) : set;
}

QString fixtures()
{
    const QString set = qEnvironmentVariable("VAXO_FIXTURES");
    return set.isEmpty() ? sourceDir() + QStringLiteral("/tests/fixtures") : set;
}

bool waitFor(const std::function<bool()> &done, int bound, const char *what)
{
    if (QTest::qWaitFor(done, bound))
        return true;
    // The bound is in milliseconds and is shown in whole seconds: 2500 prints as 2.
    qWarning("waited %d s for %s, in vain", bound / 1000, what);
    return false;
}

void wait(int ms)
{
    QTest::qWait(ms);
}

QString goneProcess()
{
    qint64 gone = 4000000;
    // Signal 0 only probes. The loop steps down until kill fails with ESRCH, which means no such
    // process; EPERM means one exists under someone else, so that number is passed over too. If
    // 4000000 is free, the result is "4000000".
    while (::kill(pid_t(gone), 0) == 0 || errno != ESRCH)
        --gone;
    return QString::number(gone);
}

bool signalChild(qint64 pid, int signal)
{
    // A pid of 0 or below would make kill signal a process group rather than one child, so it is
    // refused.
    if (pid <= 0) {
        qWarning("no signal %d sent: the child's process number is %lld (not started, or ended)", signal,
                 static_cast<long long>(pid));
        return false;
    }
    if (::kill(pid_t(pid), signal) != 0) {
        qWarning("signal %d to process %lld failed: %s", signal, static_cast<long long>(pid), std::strerror(errno));
        return false;
    }
    return true;
}
}  // namespace testenv

namespace {
void prepareTestProcess()
{
    // This is set before the application object exists, because the platform plugin is chosen when
    // that object is built; a value already given is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The web engine lowers the priority of the pages of hidden views (and
    // throttles their timers); on a machine kept busy by other work such a
    // page then takes minutes to load. Tests load pages in hidden views
    // and wait for them, so each test's pages keep an ordinary share.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char *flag : {"--disable-renderer-backgrounding", "--disable-background-timer-throttling",
                             "--disable-backgrounding-occluded-windows"}) {
        // Each flag is added once, after a space when flags are already set, so an empty variable
        // becomes "--disable-renderer-backgrounding --disable-background-timer-throttling ...".
        if (!flags.contains(flag))
            flags += QByteArray(flags.isEmpty() ? "" : " ") + flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    vaxo::prepareEnvironment();
    Prompts::setScripted(true);
}
}  // namespace

int vaxoTestMain(int argc, char **argv, QObject *test)
{
    prepareTestProcess();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const int rc = QTest::qExec(test, argc, argv);
    // The Notifier is shut down after the tests have run and before the application object goes
    // out of scope.
    Notifier::instance().shutdown();
    return rc;
}

int vaxoAppTestMain(int argc, char **argv, QObject *test)
{
    prepareTestProcess();
    App app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const int rc = QTest::qExec(test, argc, argv);
    app.closeDown();
    Notifier::instance().shutdown();
    return rc;
}
