#pragma once
// Test support: every test executable runs in its own temporary HOME
// (Desktop, Documents, config, cache and temporary folders inside it), with
// prompts scripted, so no test touches the real home or blocks on a box.

#include <QString>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

class TestHome {
public:
    TestHome();
    ~TestHome();
    QString path() const { return m_dir.path(); }
    QString desktop() const { return path() + QStringLiteral("/Desktop"); }
    QString documents() const { return path() + QStringLiteral("/Documents"); }

    // Empties the home again (keeps Desktop and Documents, empty).
    void reset();
    // The temporary home HOME points at while one exists (else empty): the
    // fixtures that empty a home empty no other.
    static QString active();

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QString m_oldActive;
};

namespace testenv {
// The bounds of every wait in the suite. A test waits for the state it
// needs; a bound is only the safety net against a hang, and it must hold on
// a machine kept busy by other work: at least ten times the quiet time.
// A state the program reaches by itself (a timer's mode, a worker done).
constexpr int kStateBound = 20000;
// A window shown, a page loaded, a program started, a script answered.
constexpr int kProgramBound = 60000;
// Pages of megabytes.
constexpr int kLargePageBound = 120000;

// Waits until done() holds, at most bound milliseconds; when it does not,
// says what it waited for (the test then fails on the false it returns).
bool waitFor(const std::function<bool()> &done, int bound, const char *what);

// Writes text (UTF-8) to path, making folders; fails the test on error.
void writeFile(const QString &path, const QString &text);
QString readFile(const QString &path);
// The folder of the shared test fixtures (tests/fixtures) and the source
// tree, known from the build, so a test runs on its own from build/tests;
// VAXO_FIXTURES and VAXO_SOURCE_DIR override them.
QString fixtures();
QString sourceDir();
// Runs the event loop for ms milliseconds (tests only).
void wait(int ms);
// A process number that no process has now.
QString goneProcess();
// Sends a signal to a child process (a QProcess's processId(), or one
// forked), the one way the tests do: a number of 0 or less (a child not
// started, or one that ended and was reaped: processId() is then 0) is
// never signalled, for kill() would signal the whole process group (the
// test's runner, CI) or every process; it answers false and says why. A
// test holds it: QVERIFY(testenv::signalChild(run.processId(), SIGKILL)).
bool signalChild(qint64 pid, int signal);
}  // namespace testenv

int vaxoTestMain(int argc, char **argv, QObject *test);
// The same with the program's own application object (App) in place of a
// plain QApplication, for tests of the application's open and close.
int vaxoAppTestMain(int argc, char **argv, QObject *test);

// In place of QTEST_MAIN: sets up the temporary home before the
// application object exists.
#define VAXO_TEST_MAIN(TestObject)                       \
    int main(int argc, char **argv)                      \
    {                                                    \
        TestHome home__;                                 \
        TestObject tc;                                   \
        return vaxoTestMain(argc, argv, &tc);            \
    }

#define VAXO_APP_TEST_MAIN(TestObject)                   \
    int main(int argc, char **argv)                      \
    {                                                    \
        TestHome home__;                                 \
        TestObject tc;                                   \
        return vaxoAppTestMain(argc, argv, &tc);         \
    }
