/*
 * Builds a fresh test home with the book in a working folder and opens the main window on it. The
 * other helpers wait on the window through testenv::waitFor, each with a bound and a label, and
 * give back whether the state arrived. The typing helpers insert through a QTextCursor on the
 * editor's own document, so the editor sees its own change.
 */
#include "bookfixture.h"

#include <optional>

#include "convert/bookpreview.h"
#include "kits/notifier.h"
#include "kits/prompts.h"
#include "testenv.h"

#include <QDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

namespace bookfixture {

QString prepare(const QString &book)
{
    const QString home = qEnvironmentVariable("HOME");
    // Only a test's own temporary home is emptied (a test without one
    // would empty the real home).
    if (home.isEmpty() || home != TestHome::active())
        qFatal("bookfixture::prepare: HOME is not the test's temporary home (VAXO_TEST_MAIN makes one)");
    // Moving into home first keeps the current directory out of the folders about to be removed,
    // such as the cwd folder left by an earlier prepare.
    QDir::setCurrent(home);
    QDir h(home);
    // Hidden entries such as .config and .cache are included so nothing from an earlier test
    // survives; NoDotAndDotDot keeps "." and ".." out of the removal.
    for (const QString &e : h.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QFileInfo fi(h.filePath(e));
        if (fi.isDir())
            QDir(fi.filePath()).removeRecursively();
        else
            QFile::remove(fi.filePath());
    }
    for (const char *d : {"Desktop", "Documents", ".config", ".cache", "tmp", "cwd"})
        h.mkpath(QString::fromLatin1(d));
    // From here on, relative paths used by the program land in the empty cwd folder, not in home.
    QDir::setCurrent(home + QStringLiteral("/cwd"));
    const QString folder = home + QStringLiteral("/Desktop/vaxo-folder");
    QDir().mkpath(folder + QStringLiteral("/images"));
    // Only a null string skips the file: an empty QString() literal is null, but an empty non-null
    // string still writes an empty book file.
    if (!book.isNull())
        testenv::writeFile(folder + QStringLiteral("/howto-40.qxm"), book);
    Prompts::clear();
    Notifier::instance().clearLog();
    return folder;
}

std::unique_ptr<Window1> open()
{
    auto w = std::make_unique<Window1>();
    w->open();
    return w;
}

std::unique_ptr<Window1> openShown(const QString &book)
{
    prepare(book);
    auto w = open();
    w->show();
    // Notices from opening are cleared after the timer is stopped, so a test sees only what its
    // own command logs.
    w->timerconvert->setMode(0);
    Notifier::instance().clearLog();
    return w;
}

std::unique_ptr<Window1> openForTyping()
{
    auto w = open();
    w->show();
    w->activateWindow();
    // The checks run in order and stop at the first failure; returning nullptr destroys the window
    // with the unique_ptr.
    if (!QTest::qWaitForWindowActive(w.get(), testenv::kProgramBound) || !settled(*w) || !w->_EditEditText_Action()
        || !testenv::waitFor([&] { return w->TextArea1->hasFocus(); }, testenv::kStateBound, "the editor's focus"))
        return nullptr;
    return w;
}

bool settled(Window1 &w)
{
    return QTest::qWaitForWindowExposed(&w, testenv::kProgramBound)
           && testenv::waitFor([&] { return w.timerenabledtrue->mode() == 0 && w.timerenabledfalse->mode() == 0; },
                               testenv::kStateBound, "the start-up enabling pass");
}

bool switched(Window1 &w)
{
    return testenv::waitFor([&] { return !w.session().entering(); }, testenv::kStateBound, "the chapter shown");
}

bool save(Window1 &w)
{
    std::optional<bool> saved;
    // The optional tells "no result yet" apart from a false result; *saved is read only after
    // waitFor has seen it set.
    w.dosave([&saved](bool ok) { saved = ok; });
    return testenv::waitFor([&] { return saved.has_value(); }, testenv::kStateBound, "the save's result") && *saved;
}

bool savesDone(Window1 &w)
{
    // A save's Desktop copy (and what waits for the index of the text
    // saved) goes on when the conversion of that text arrives.
    return testenv::waitFor([&] { return !w.bookFile().busy() && !w.session().preview().converting(); },
                            testenv::kStateBound, "the saves under way");
}

QString topLine(Window1 &w)
{
    // The block under a point just inside the editor's top-left corner is the first visible line.
    return w.TextArea1->cursorForPosition(QPoint(8, 2)).block().text();
}

bool outputDone(Window1 &w)
{
    return testenv::waitFor([&] { return !w.outputRunning(); }, testenv::kLargePageBound, "the output run");
}

bool uploadDone(Window1 &w)
{
    // (The upload's own bound is 30 s.)
    return testenv::waitFor([&] { return w.uploadState() == Upload::State::Idle; }, testenv::kProgramBound,
                            "the upload's answer");
}

QString readWhenSaved(Window1 &w, const QString &path)
{
    // A note is returned instead of the file so that a comparison fails and shows why.
    if (!savesDone(w))
        return QStringLiteral("(a save did not end)");
    return testenv::readFile(path);
}

void typeAtEnd(Window1 &w, const QString &text)
{
    QTextCursor c(w.TextArea1->document());
    c.movePosition(QTextCursor::End);
    c.insertText(text);
}

void typeAfter(Window1 &w, const QString &anchor, const QString &text)
{
    const qsizetype at = w.TextArea1->text().indexOf(anchor);
    // QVERIFY2 returns only from this helper; the calling test goes on running after the failure.
    QVERIFY2(at >= 0, qPrintable(anchor));
    QTextCursor c(w.TextArea1->document());
    c.setPosition(int(at + anchor.size()));
    c.insertText(text);
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // write returns -1 on failure, so comparing with the size catches both failed and short
    // writes.
    QCOMPARE(f.write(bytes), bytes.size());
}

void closeAsks(Window1 &w)
{
    Prompts::clear();
    // The answer is scripted before close so the save question is answered without showing a
    // dialog.
    Prompts::scriptAnswer(1);  // do not save
    w.close();
    QCOMPARE(Prompts::shown().size(), 1);
    QVERIFY(Prompts::shown()[0].message.contains("do you want to save changes"));
}

void sizeByCode(Window1 &w, int W, int H)
{
    // The flag must be 0 again before setHeight so that the height change completes the resize.
    w.gskipdoresize = 1;
    w.setWidth(W);
    w.gskipdoresize = 0;
    w.setHeight(H);
}

QPoint inWindow(Window1 &w, int x, int y)
{
    return w.content()->mapTo(&w, QPoint(x, y));
}

}  // namespace bookfixture

namespace bookfixture {
bool converted(Window1 &w)
{
    return testenv::waitFor([&] { return !w.session().preview().converting(); }, testenv::kStateBound,
                            "the conversion to arrive");
}
}  // namespace bookfixture
