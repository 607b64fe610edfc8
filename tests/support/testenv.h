#pragma once
// Test support: every test executable runs in its own temporary HOME
// (Desktop, Documents, config, cache and temporary folders inside it), with
// prompts scripted, so no test touches the real home or blocks on a box.

#include <QString>
#include <QTemporaryDir>
#include <QtTest>

class TestHome {
public:
    TestHome();
    ~TestHome();
    QString path() const { return m_dir.path(); }
    QString desktop() const { return path() + QStringLiteral("/Desktop"); }
    QString documents() const { return path() + QStringLiteral("/Documents"); }

    // Empties the home again (keeps Desktop and Documents, empty).
    void reset();

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
};

namespace testenv {
// Writes text (UTF-8) to path, making folders; fails the test on error.
void writeFile(const QString &path, const QString &text);
QString readFile(const QString &path);
// The folder of the test fixtures.
QString fixtures();
// Runs the event loop for ms milliseconds (tests only).
void wait(int ms);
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
