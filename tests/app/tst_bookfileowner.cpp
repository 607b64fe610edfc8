// The rules that keep the author's book file, on the book file's owner
// alone (no window):
// - a save whose write, sync, close or rename fails (EIO, a full disk, a
//   quota) is never a save: the book byte for byte, no stray file, the
//   system's reason told; a folder sync that fails after the book is in
//   place says so, and the book's bytes agree with it;
// - a version written from outside is kept in a dated "-outside" copy:
//   one written before the save, and one written while it runs (an append
//   in place, a file renamed over the book), with and without a file
//   system that exchanges; a file only touched is no change;
// - dated copies never replace each other;
// - saves asked for while one runs wait for it, and only the newest text
//   is written after it; nothing is told before the writes are synced;
// - edits never saved are kept beside the book, or on the Desktop when
//   the working folder is gone or fails, and the next start names them;
// - a lock whose process cannot be written stays held;
// - what writes cut short left behind goes at the next start, and nothing
//   else does: a whole hidden folder is put back where its folder is gone,
//   and kept (and named) where the folder standing there lacks a name it
//   holds.
//
// The failures come from the shim preloaded into this test (tests/shim).

#include "app/bookfile.h"
#include "app/bookfileowner.h"
#include "app/folderlock.h"
#include "app/leftovers.h"
#include "app/recoverycopies.h"
#include "app/recoverynote.h"
#include "app/startoffer.h"
#include "bookfixture.h"
#include "failshimcontrol.h"
#include "testbooks.h"
#include "testenv.h"

#include <QDateTime>
#include <QFuture>
#include <QtConcurrent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <optional>
#include <csignal>
#include <cstring>

namespace {
using bookfixture::bytesOf;
using bookfixture::writeBytes;
using failshim::Armed;

const QString six(6, '\n');
const QString &kBook = testbooks::kSaved;

// The dated copies of a kind ("" for the plain ones) in the folder.
QStringList datedCopies(const QString &folder, const QString &kind = {})
{
    const QRegularExpression name("^howto-40--\\d{4}_\\d\\d_\\d\\d__\\d\\d_\\d\\d_\\d\\d"
                                  + (kind.isEmpty() ? QString() : "-" + kind) + "(-\\d+)?\\.qxm$");
    return QDir(folder).entryList(QDir::Files).filter(name);
}

// A working folder holding the book, and an owner that loaded it.
struct Opened {
    QString folder;
    BookFile::Names names;
    std::unique_ptr<BookFile> file;
    QString book() const { return names.book(); }
};
Opened open(const QString &book = kBook)
{
    const QString home = qEnvironmentVariable("HOME");
    const QString folder = home + "/Desktop/vaxo-folder";
    for (const char *gone : {"/Desktop", "/elsewhere", "/.config"})
        QDir(home + gone).removeRecursively();
    QDir().mkpath(folder);
    QDir().mkpath(home + "/.config");
    if (!book.isNull())
        writeBytes(folder + "/howto-40.qxm", book.toUtf8());
    Opened o{folder, {folder, "howto", "v0.40"}, std::make_unique<BookFile>()};
    o.file->load(o.book());
    return o;
}

// One save, waited for.
BookFile::Saved save(BookFile &file, const BookFile::Names &names, const QString &text)
{
    BookFile::Saved result;
    bool told = false;
    file.save({text, "\n", names, QDateTime::currentDateTime()}, [&](const BookFile::Saved &s) {
        result = s;
        told = true;
    });
    testenv::waitFor([&] { return told; }, testenv::kStateBound, "the save's result");
    return result;
}

QString edited(const QString &more)
{
    return kBook + more;
}

// The lines of the note beside the book that name copies (a save's line
// there names none).
qsizetype copyLines(const QString &folder)
{
    recoverynote::Note note;
    recoverynote::read(recoverynote::beside(folder), &note);
    return note.lines.size();
}

// What a start does with what was kept for the book: the leftovers of the
// folders tidied, then the start's offer (`notes`: the note folder of the
// copies kept elsewhere).
struct Start {
    leftovers::Found left;
    StartOffer offer;
};
Start start(const Opened &o, const QString &notes = {}, const QStringList &folders = {})
{
    Start s;
    s.left = leftovers::tidy(folders.isEmpty() ? QStringList{o.folder} : folders, o.names);
    s.offer = StartOffer::look({o.names, notes, s.left.texts});
    return s;
}
QString startSays(const Opened &o, const QString &notes = {})
{
    return start(o, notes).offer.words();
}

// A Desktop copy's page that takes as long as its copy is not stopped;
// counts the pages begun and says when one has.
BookFile::DesktopPage pageUntilStopped(std::atomic<int> &begun, QSemaphore &reached)
{
    return [&begun, &reached](const std::atomic<bool> *stop) -> QByteArray {
        ++begun;
        reached.release();
        while (!stop->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return {};
    };
}
}  // namespace

class TstBookFileOwner : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(failshim::loaded(), "the failure shim is not loaded"); }

    void cleanup()
    {
        failshim::shim().disarm();
        BookFile::setBeforePlaceHook({});
    }

    // A save whose write, sync, close or rename fails for the working
    // folder's files (or whose file system cannot exchange and then fails
    // to rename): never saved, the book byte for byte, no stray file, the
    // system's reason told. Once the disk works the same save goes
    // through, and finds no change from outside.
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
        Opened o = open();
        const QString text = edited("New words that must not be lost.");
        BookFile::Saved saved;
        {
            Armed failing(call.constData(), error, o.folder + "/");
            saved = save(*o.file, o.names, text);
        }
        QVERIFY(!saved.ok);
        QVERIFY(!saved.written);
        QCOMPARE(bytesOf(o.book()), kBook.toUtf8());
        QCOMPARE(QDir(o.folder).entryList(QDir::Files | QDir::Hidden), QStringList{"howto-40.qxm"});
        QCOMPARE(saved.messages.size(), 1);
        QVERIFY2(saved.messages[0].contains("could not be saved to \"" + o.book() + "\"")
                     && saved.messages[0].contains(QString::fromLocal8Bit(strerror(error))),
                 qPrintable(saved.messages[0]));
        QVERIFY(o.file->savedText().isEmpty());

        saved = save(*o.file, o.names, text);
        QVERIFY(saved.ok);
        QVERIFY2(saved.messages.isEmpty(), qPrintable(saved.messages.join('|')));
        QCOMPARE(bytesOf(o.book()), (text + "\n").toUtf8());
        QCOMPARE(datedCopies(o.folder).size(), 1);
        QVERIFY(datedCopies(o.folder, "outside").isEmpty());
        QCOMPARE(o.file->savedText(), text);
    }

    // The sync of the folder fails after the book was put in place: the
    // book holds the new text, and the message says exactly that (the
    // disk did not confirm it), never "could not be saved"; the next save
    // knows the book for its own.
    void failedFolderSyncAfterThePlace()
    {
        Opened o = open();
        const QString text = edited("More.");
        BookFile::Saved saved;
        {
            Armed failing("sync", EIO, o.folder);
            saved = save(*o.file, o.names, text);
        }
        QVERIFY(!saved.ok);
        QVERIFY(saved.written);
        QCOMPARE(bytesOf(o.book()), (text + "\n").toUtf8());
        QCOMPARE(saved.messages.size(), 1);
        QVERIFY2(saved.messages[0].contains("holds the text of this save")
                     && saved.messages[0].contains("did not confirm")
                     && saved.messages[0].contains(QString::fromLocal8Bit(strerror(EIO)))
                     && !saved.messages[0].contains("could not be saved"),
                 qPrintable(saved.messages[0]));
        saved = save(*o.file, o.names, text + " Again.");
        QVERIFY(saved.ok);
        QVERIFY(saved.messages.isEmpty());
        QVERIFY(datedCopies(o.folder, "outside").isEmpty());
    }

    // A book file changed outside vaxo between the load and a save: the
    // version found is kept in a dated "-outside" copy, the author is told
    // once which file holds it, and the book gets the new text; both texts
    // survive. A file only touched, or removed, keeps nothing.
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
        Opened o = open();
        QByteArray outside = kBook.toUtf8();
        if (change == "appended")
            outside += (six + "Chapter 3\n\nWritten in a shell.\n").toUtf8();
        else if (change == "truncated")
            outside.truncate(outside.size() / 2);
        else if (change == "rewritten")
            outside = QByteArray(outside.size(), 'x');
        if (change == "removed") {
            QVERIFY(QFile::remove(o.book()));
        } else if (change == "touched") {
            QFile f(o.book());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(30), QFileDevice::FileModificationTime));
        } else {
            writeBytes(o.book(), outside);
        }
        const QString text = edited("Typed in vaxo.");
        BookFile::Saved saved = save(*o.file, o.names, text);
        QVERIFY(saved.ok);
        QCOMPARE(bytesOf(o.book()), (text + "\n").toUtf8());
        const QStringList kept = datedCopies(o.folder, "outside");
        if (change == "touched" || change == "removed") {
            QVERIFY(kept.isEmpty());
            QVERIFY2(saved.messages.isEmpty(), qPrintable(saved.messages.join('|')));
        } else {
            QCOMPARE(kept.size(), 1);
            QCOMPARE(bytesOf(o.folder + "/" + kept[0]), outside);
            QCOMPARE(saved.messages.size(), 1);
            QVERIFY2(saved.messages[0].contains(o.book()) && saved.messages[0].contains(o.folder + "/" + kept[0])
                         && saved.messages[0].contains("changed outside vaxo"),
                     qPrintable(saved.messages[0]));
        }
        // Told once: the next save finds the book as this run wrote it.
        saved = save(*o.file, o.names, text + " Again.");
        QVERIFY(saved.ok);
        QCOMPARE(datedCopies(o.folder, "outside"), kept);
        QVERIFY(saved.messages.isEmpty());
    }

    // Another program changes the book while a save runs, after the save's
    // own look and its writes, right before the new book is put in place:
    // an append in place and a file renamed over the book are both kept as
    // "-outside" copies and told; a folder or a link put in its place stays
    // as it is and nothing is written, in the same words; on a file system
    // that exchanges and on one that cannot (the book is then looked at
    // right before the rename).
    void outsideChangeDuringTheSave_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("exchanges");
        for (const bool exchanges : {true, false}) {
            for (const char *change : {"appended", "renamed over", "a folder", "a link"})
                QTest::addRow("%s, %s", change, exchanges ? "exchanged" : "renamed") << change << exchanges;
        }
    }
    void outsideChangeDuringTheSave()
    {
        QFETCH(QString, change);
        QFETCH(bool, exchanges);
        Opened o = open();
        const QByteArray more = "\n\n\n\n\n\nChapter 3\n\nAppended by a sync client.\n";
        QByteArray outside = kBook.toUtf8() + more;
        BookFile::setBeforePlaceHook([&](const QString &book) {
            if (change == "appended") {
                QFile f(book);
                if (f.open(QIODevice::Append))
                    f.write(more);
            } else if (change == "a folder") {
                QFile::remove(book);
                QDir().mkpath(book);
            } else if (change == "a link") {
                writeBytes(o.folder + "/elsewhere.txt", outside);
                QFile::remove(book);
                QFile::link(o.folder + "/elsewhere.txt", book);
            } else {
                const QString beside = o.folder + "/other-program.tmp";
                writeBytes(beside, outside);
                QFile::remove(book);
                QFile::rename(beside, book);
            }
        });
        const QString text = edited("Typed in vaxo.");
        BookFile::Saved saved;
        {
            std::unique_ptr<Armed> noExchange;
            if (!exchanges)
                noExchange = std::make_unique<Armed>("exchange", EINVAL, o.folder + "/");
            saved = save(*o.file, o.names, text);
        }
        BookFile::setBeforePlaceHook({});
        if (change == "a folder" || change == "a link") {
            QVERIFY(!saved.ok);
            QCOMPARE(saved.messages.size(), 1);
            QVERIFY2(saved.messages[0].contains("something that is not a file was put in the book file's place")
                         && saved.messages[0].contains("Nothing was written"),
                     qPrintable(saved.messages[0]));
            const QFileInfo there(o.book());
            QVERIFY(change == "a folder" ? there.isDir() && !there.isSymLink() : there.isSymLink());
            QCOMPARE(bytesOf(o.folder + "/elsewhere.txt"), change == "a link" ? outside : QByteArray());
            QVERIFY(datedCopies(o.folder, "outside").isEmpty());
            return;
        }
        QVERIFY(saved.ok);
        QCOMPARE(bytesOf(o.book()), (text + "\n").toUtf8());
        const QStringList kept = datedCopies(o.folder, "outside");
        QCOMPARE(kept.size(), 1);
        QCOMPARE(bytesOf(o.folder + "/" + kept[0]), outside);
        QCOMPARE(saved.messages.size(), 1);
        QVERIFY2(saved.messages[0].contains(o.folder + "/" + kept[0]) && saved.messages[0].contains("changed outside"),
                 qPrintable(saved.messages[0]));
        // No hidden file but the note where the save noted its time.
        QCOMPARE(QDir(o.folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\.")),
                 QStringList{bookfile::recoveryNoteName()});
        // Kept once: the next save changes nothing more.
        saved = save(*o.file, o.names, text + " Again.");
        QVERIFY(saved.ok && saved.messages.isEmpty());
        QCOMPARE(datedCopies(o.folder, "outside"), kept);
    }

    // When the version found cannot be kept, nothing is written: the book
    // keeps what was written outside, the author is told why, and a later
    // save with room keeps it first.
    void unkeptOutsideChangeStopsTheSave()
    {
        Opened o = open();
        const QByteArray outside = (kBook + six + "Chapter 3\n\nFrom a sync client.\n").toUtf8();
        writeBytes(o.book(), outside);
        BookFile::Saved saved;
        {
            Armed full("write", ENOSPC, o.folder + "/");
            saved = save(*o.file, o.names, edited("Typed in vaxo."));
        }
        QVERIFY(!saved.ok);
        QCOMPARE(bytesOf(o.book()), outside);
        QCOMPARE(saved.messages.size(), 1);
        QVERIFY2(saved.messages[0].contains("changed outside vaxo")
                     && saved.messages[0].contains(QString::fromLocal8Bit(strerror(ENOSPC))),
                 qPrintable(saved.messages[0]));

        saved = save(*o.file, o.names, edited("Typed in vaxo."));
        QVERIFY(saved.ok);
        const QStringList kept = datedCopies(o.folder, "outside");
        QCOMPARE(kept.size(), 1);
        QCOMPARE(bytesOf(o.folder + "/" + kept[0]), outside);
        QVERIFY(bytesOf(o.book()).endsWith("Typed in vaxo.\n"));
    }

    // Dated copies never replace each other: where the second's name is
    // taken, a save writes "-2" (then "-3", ...), and what stood there
    // stays as it was.
    void datedCopiesNeverReplaceEachOther()
    {
        Opened o = open();
        const QDateTime now = QDateTime::currentDateTime();
        QStringList taken;
        for (int s = 0; s < 60; ++s) {
            const QString name = "howto-40--" + now.addSecs(s).toString("yyyy_MM_dd__HH_mm_ss") + ".qxm";
            writeBytes(o.folder + "/" + name, "an earlier save\n");
            taken << name;
        }
        QStringList texts;
        for (const char *more : {"First.", "Second.", "Third."}) {
            QVERIFY(save(*o.file, o.names, edited(more)).ok);
            texts << QString::fromUtf8(bytesOf(o.book()));
        }
        for (const QString &name : taken)
            QCOMPARE(bytesOf(o.folder + "/" + name), QByteArray("an earlier save\n"));
        QStringList made = datedCopies(o.folder);
        for (const QString &name : taken)
            made.removeAll(name);
        QCOMPARE(made.size(), 3);
        QStringList held;
        for (const QString &name : made) {
            QVERIFY2(name.contains(QRegularExpression("_\\d\\d-([2-9]|\\d\\d+)\\.qxm$")), qPrintable(name));
            held << QString::fromUtf8(bytesOf(o.folder + "/" + name));
        }
        held.sort();
        texts.sort();
        QCOMPARE(held, texts);
    }

    // On a slow disk: the save is handed over at once (nothing written yet,
    // nothing told); saves asked for meanwhile wait, and only the newest
    // text is written after the first; each is told only once its writes
    // are synced, and every dated copy is whole.
    void savesAskedForMeanwhileWait()
    {
        Opened o = open();
        Armed slow("slow", 150, o.folder + "/");
        QStringList told;
        auto ask = [&](const QString &text) {
            o.file->save({text, "\n", o.names, QDateTime::currentDateTime()}, [&, text](const BookFile::Saved &s) {
                QVERIFY(s.ok);
                // Told only once its text is written whole: its dated copy
                // stands, and the book holds it (or the save after it).
                bool dated = false;
                for (const QString &name : datedCopies(o.folder))
                    dated = dated || bytesOf(o.folder + "/" + name) == (s.text + "\n").toUtf8();
                QVERIFY(dated);
                const QByteArray book = bytesOf(o.book());
                QVERIFY(book == (edited("One.") + "\n").toUtf8() || book == (edited("Three.") + "\n").toUtf8());
                told << text + " -> " + s.text;
            });
        };
        // The first save is held right before it puts the book in place
        // until the next ones are asked for.
        QSemaphore reached, go;
        BookFile::setBeforePlaceHook([&](const QString &) {
            reached.release();
            go.acquire();
        });
        ask(edited("One."));
        QVERIFY(o.file->busy());
        QVERIFY(testenv::waitFor([&] { return reached.tryAcquire(); }, testenv::kStateBound, "the first save's writes"));
        QCOMPARE(bytesOf(o.book()), kBook.toUtf8());
        QVERIFY(told.isEmpty());
        ask(edited("Two."));
        ask(edited("Three."));
        go.release(2);
        o.file->finish();
        QVERIFY(!o.file->busy());
        QCOMPARE(told, QStringList({edited("One.") + " -> " + edited("One."), edited("Two.") + " -> " + edited("Three."),
                                    edited("Three.") + " -> " + edited("Three.")}));
        QCOMPARE(bytesOf(o.book()), (edited("Three.") + "\n").toUtf8());
        QStringList held;
        for (const QString &name : datedCopies(o.folder))
            held << QString::fromUtf8(bytesOf(o.folder + "/" + name));
        held.sort();
        QCOMPARE(held, QStringList({edited("One.") + "\n", edited("Three.") + "\n"}));
    }

    // The book file goes while a save writes and a Desktop copy makes its
    // page (one more waits behind it): the save is written whole, the copy
    // under way stops making its page and, like the one not begun, writes
    // nothing; the Desktop's copy stays as it was.
    void theEndWritesTheSaveAndDropsTheCopies()
    {
        Opened o = open();
        const QString desktopCopy = qEnvironmentVariable("HOME") + "/Desktop/howto.html";
        writeBytes(desktopCopy, "the copy of before");
        QSemaphore saveReached, saveGo, pageReached;
        BookFile::setBeforePlaceHook([&](const QString &) {
            saveReached.release();
            saveGo.acquire();
        });
        const auto unhook = qScopeGuard([] { BookFile::setBeforePlaceHook({}); });
        o.file->save({edited("Saved at the end."), "\n", o.names, QDateTime::currentDateTime()});
        std::atomic<int> pagesBegun{0};
        const BookFile::DesktopPage page = pageUntilStopped(pagesBegun, pageReached);
        o.file->writeDesktopCopy(desktopCopy, page, "\n", -1, {});
        o.file->writeDesktopCopy(desktopCopy, page, "\n", -1, {});
        QVERIFY(testenv::waitFor([&] { return saveReached.tryAcquire(); }, testenv::kStateBound, "the save's write"));
        QVERIFY(testenv::waitFor([&] { return pageReached.tryAcquire(); }, testenv::kStateBound, "the copy's page"));
        saveGo.release();
        o.file.reset();
        QCOMPARE(bytesOf(o.book()), (edited("Saved at the end.") + "\n").toUtf8());
        QCOMPARE(pagesBegun.load(), 1);
        QCOMPARE(bytesOf(desktopCopy), QByteArray("the copy of before"));
    }

    // The end finishes the newest Desktop copy within its time: an older
    // copy under way stops and one not begun never begins; the newest is
    // written when its page is ready in time. When it is not, it stops, the
    // Desktop's copy stays as it was, and the next start says once which
    // copy is older than the book.
    void theEndFinishesTheNewestCopyInTime_data()
    {
        QTest::addColumn<bool>("inTime");
        QTest::newRow("its page ready in time") << true;
        QTest::newRow("its page not ready in time") << false;
    }
    void theEndFinishesTheNewestCopyInTime()
    {
        QFETCH(bool, inTime);
        Opened o = open();
        const QString desktopCopy = qEnvironmentVariable("HOME") + "/Desktop/howto.html";
        const QString notes = qEnvironmentVariable("HOME") + "/.config";
        QVERIFY(QDir().mkpath(notes));
        writeBytes(desktopCopy, "the copy of before");
        QSemaphore olderReached, newestGo;
        std::atomic<int> pagesBegun{0};
        const BookFile::DesktopPage untilStopped = pageUntilStopped(pagesBegun, olderReached);
        const auto newest = [&](const std::atomic<bool> *stop) -> QByteArray {
            ++pagesBegun;
            // Ready once the end has begun, or never (until stopped).
            while (!stop->load() && !(inTime && newestGo.tryAcquire()))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return stop->load() ? QByteArray() : QByteArray("<html><body>the newest save</body></html>");
        };
        o.file->writeDesktopCopy(desktopCopy, untilStopped, "\n", -1, {});
        QVERIFY(testenv::waitFor([&] { return olderReached.tryAcquire(); }, testenv::kStateBound, "the older page"));
        o.file->writeDesktopCopy(desktopCopy, untilStopped, "\n", -1, {});
        o.file->writeDesktopCopy(desktopCopy, newest, "\n", -1, {});
        o.file->endCopies(QDeadlineTimer(inTime ? 60000 : 300), notes, o.book());
        newestGo.release();
        o.file.reset();
        // The older copy under way stopped, the one not begun never began.
        QCOMPARE(pagesBegun.load(), 2);
        const QString told = bookfile::olderDesktopCopy(notes);
        if (inTime) {
            QVERIFY(bytesOf(desktopCopy).contains("the newest save"));
            QVERIFY(told.isEmpty());
        } else {
            QCOMPARE(bytesOf(desktopCopy), QByteArray("the copy of before"));
            QVERIFY2(told.contains(desktopCopy) && told.contains(o.book()), qPrintable(told));
            // Once.
            QVERIFY(bookfile::olderDesktopCopy(notes).isEmpty());
        }
    }

    // A Desktop copy's page is made on a thread of its own: work that holds
    // every thread of Qt's global pool (Output, the cut into one chapter,
    // the frees of large texts) does not hold it up.
    void desktopPageBesideABusyGlobalPool()
    {
        Opened o = open();
        const QString copy = qEnvironmentVariable("HOME") + "/Desktop/howto.html";
        QThreadPool *global = QThreadPool::globalInstance();
        std::atomic<bool> release{false};
        QSemaphore holding;
        for (int i = 0; i < global->maxThreadCount(); ++i) {
            global->start([&] {
                holding.release();
                while (!release.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        }
        holding.acquire(global->maxThreadCount());
        std::optional<QString> error;
        o.file->writeDesktopCopy(
            copy, [](const std::atomic<bool> *) { return QByteArray("<html><body><p>The page.</p></body>"); }, "\n",
            0644, [&](const QString &e) { error = e; });
        const bool written = testenv::waitFor([&] { return error.has_value(); }, testenv::kStateBound, "the copy");
        release = true;
        global->waitForDone();
        QVERIFY(written);
        QCOMPARE(*error, QString());
        QVERIFY(bytesOf(copy).contains("The page."));
    }

    // The end gives a Desktop copy whose page is not made by its deadline
    // up, even when the page never looks at its stop (a huge book's page on
    // a loaded machine): the book file goes without waiting for it, the
    // Desktop's copy stays as it was, nothing half made is left on the
    // Desktop, and the next start says that the copy is older than the
    // book. The page's thread, let go afterwards, writes nothing.
    void theEndGivesUpAPageItWaitedForInVain()
    {
        Opened o = open();
        const QString desktop = qEnvironmentVariable("HOME") + "/Desktop";
        const QString desktopCopy = desktop + "/howto.html";
        const QString notes = qEnvironmentVariable("HOME") + "/.config";
        writeBytes(desktopCopy, "the copy of before");
        const QStringList before = QDir(desktop).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        auto pageGo = std::make_shared<QSemaphore>();
        auto pageBegun = std::make_shared<QSemaphore>();
        auto pageEnded = std::make_shared<QSemaphore>();
        const auto blind = [pageGo, pageBegun, pageEnded](const std::atomic<bool> *) -> QByteArray {
            pageBegun->release();
            pageGo->acquire();
            pageEnded->release();
            return QByteArray("<html><body>made too late</body></html>");
        };
        // The page holds nothing of the test's but these.
        const auto letGo = qScopeGuard([pageGo] { pageGo->release(); });
        o.file->writeDesktopCopy(desktopCopy, blind, "\n", -1, {});
        QVERIFY(testenv::waitFor([&] { return pageBegun->tryAcquire(); }, testenv::kStateBound, "the page"));
        o.file->endCopies(QDeadlineTimer(200), notes, o.book());
        // An end that waited for the page would be let go only by this
        // watch, and find the page ended.
        QSemaphore endReturned;
        std::thread watch([&] {
            if (!endReturned.tryAcquire(1, testenv::kStateBound))
                pageGo->release();
        });
        o.file->end();
        endReturned.release();
        watch.join();
        QVERIFY2(!pageEnded->tryAcquire(), "the end waited for the page");
        QCOMPARE(bytesOf(desktopCopy), QByteArray("the copy of before"));
        const QString told = bookfile::olderDesktopCopy(notes);
        QVERIFY2(told.contains(desktopCopy) && told.contains(o.book()), qPrintable(told));
        pageGo->release();
        QVERIFY(testenv::waitFor([&] { return pageEnded->tryAcquire(); }, testenv::kStateBound, "the page's end"));
        o.file.reset();
        QCOMPARE(bytesOf(desktopCopy), QByteArray("the copy of before"));
        QCOMPARE(QDir(desktop).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    // Edits never saved are kept beside the book; when the working folder
    // was moved away, or its sync fails, on the Desktop (the book's bits,
    // synced), and the next start names the copy once. Nothing unsaved
    // writes nothing.
    void unsavedEditsAreKeptSomewhere_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("the working folder") << "there";
        QTest::newRow("the working folder moved away") << "moved";
        QTest::newRow("the working folder's sync failing") << "failing";
    }
    void unsavedEditsAreKeptSomewhere()
    {
        QFETCH(QString, folder);
        Opened o = open();
        QVERIFY(QFile::setPermissions(o.book(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        o.file->load(o.book());
        o.file->setSavedText(kBook);
        const QString home = qEnvironmentVariable("HOME");
        const QString desktop = home + "/Desktop";
        const QString notes = home + "/.config";
        const QStringList elsewhere{desktop, home, QDir::tempPath()};
        QVERIFY(o.file->copies().keepUnsaved(kBook, "\n", o.names, elsewhere, notes).isEmpty());

        const QString text = edited("Typed before the logout.");
        QString copy;
        if (folder == "moved") {
            QVERIFY(QDir().rename(o.folder, home + "/elsewhere"));
            copy = o.file->copies().keepUnsaved(text, "\n", o.names, elsewhere, notes);
            QVERIFY(QDir().rename(home + "/elsewhere", o.folder));
        } else if (folder == "failing") {
            Armed failing("sync", EIO, o.folder);
            copy = o.file->copies().keepUnsaved(text, "\n", o.names, elsewhere, notes);
        } else {
            copy = o.file->copies().keepUnsaved(text, "\n", o.names, elsewhere, notes);
        }
        QVERIFY(!copy.isEmpty());
        const QString where = folder == "there" ? o.folder : desktop;
        QCOMPARE(QFileInfo(copy).absolutePath(), where);
        QVERIFY2(QFileInfo(copy).fileName().contains(QRegularExpression("^howto-40--.*-recovered\\.qxm$")),
                 qPrintable(copy));
        QCOMPARE(bytesOf(copy), (text + "\n").toUtf8());
        QCOMPARE(textfile::permissionsOf(copy), 0600);
        QCOMPARE(bytesOf(o.book()), kBook.toUtf8());
        // Kept once.
        QVERIFY(o.file->copies().keepUnsaved(text, "\n", o.names, elsewhere, notes).isEmpty());

        const QString told = startSays(o, notes);
        QVERIFY2(told.contains(copy) && told.contains("not saved"), qPrintable(told));
        QCOMPARE(told.contains("beside the book"), folder == "there");
        // Named at every start until the author removes it.
        QVERIFY(startSays(o, notes).contains(copy));
        QVERIFY(QFile::remove(copy));
        QVERIFY(startSays(o, notes).isEmpty());
    }

    // The two keeps of a run ended by a signal: the text handed over (kept
    // at once on the signal's thread; in one-chapter mode the chapters,
    // joined as a save joins them) and the window's text of now, in either
    // order. The newer text is what stays, in one copy beside the book that
    // the note names once; a window that holds the book's text leaves the
    // older text handed over unkept.
    void signalKeepsOneCopy_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("window");  // the window's text (null: no keep of the window's)
        QTest::addColumn<QString>("kept");    // what the copy holds (null: no copy)
        const QString chapters = " My Book\n\nJane Doe" + six + "Chapter 1\n\nIt began.\n\nIt went on. Paused."
                                 + six + "Chapter 2\n\nIt ended.\n";
        QTest::newRow("handed over alone") << "thread" << QString() << edited("Paused.") + "\n";
        QTest::newRow("chapters handed over alone") << "chapters" << QString() << chapters;
        QTest::newRow("handed over, then the window's") << "thread, window" << edited("Paused. Then.")
                                                        << edited("Paused. Then.") + "\n";
        QTest::newRow("chapters handed over, then the window's") << "chapters, window" << edited("Then.")
                                                                 << edited("Then.") + "\n";
        QTest::newRow("the window's, then handed over") << "window, thread" << edited("Paused. Then.")
                                                        << edited("Paused. Then.") + "\n";
        QTest::newRow("the window holds the book's text") << "window, thread" << kBook << QString();
    }
    void signalKeepsOneCopy()
    {
        QFETCH(QString, order);
        QFETCH(QString, window);
        QFETCH(QString, kept);
        Opened o = open();
        o.file->setSavedText(kBook);
        const QString home = qEnvironmentVariable("HOME");
        const QString notes = home + "/.config";
        const QStringList elsewhere{home + "/Desktop", home, QDir::tempPath()};
        RecoveryCopies::Unsaved unsaved{edited("Paused."), "\n", o.names, elsewhere, notes, {}};
        if (order.startsWith("chapters"))
            unsaved.chapters = QStringList{"", " My Book\n\nJane Doe", "Chapter 1\n\nIt began.\n\nIt went on. Paused.",
                                           "Chapter 2\n\nIt ended.\n", ""};
        o.file->copies().handOver(unsaved);
        QStringList paths;
        for (const QString &keep : order.split(", ")) {
            // The second keep in another second than the first (as a busy
            // machine may make it): a newer copy has a name of its own.
            if (keep != order.split(", ").first()) {
                const qint64 now = QDateTime::currentSecsSinceEpoch();
                QVERIFY(testenv::waitFor([&] { return QDateTime::currentSecsSinceEpoch() > now; },
                                         testenv::kStateBound, "the clock's next second"));
            }
            const QString path = keep == "window" ? o.file->copies().keepUnsaved(window, "\n", o.names, elsewhere, notes)
                                                  : o.file->copies().keepHandedOver();
            if (!path.isEmpty() && !paths.contains(path))
                paths << path;
        }
        const QStringList copies = datedCopies(o.folder, "recovered");
        QCOMPARE(bytesOf(o.book()), kBook.toUtf8());
        if (kept.isNull()) {
            QVERIFY(copies.isEmpty());
            QVERIFY(startSays(o, notes).isEmpty());
            return;
        }
        // One copy: the one kept last (a copy kept before it went).
        QCOMPARE(copies.size(), 1);
        const QString copy = o.folder + "/" + copies[0];
        QCOMPARE(paths.last(), copy);
        QCOMPARE(QString::fromUtf8(bytesOf(copy)), kept);
        QCOMPARE(RecoveryCopies::noted(o.folder), QStringList{copy});
        QCOMPARE(copyLines(o.folder), 1);
        QVERIFY(startSays(o, notes).contains(copy));
    }

    // A seeded mix of what a run does to the copies (pauses in typing, the
    // window's keeps, an end signal's thread's keeps of the text handed
    // over, saves, "do not save"): after every step, once the writes are
    // done, the newest text the author still wants is in the book or in a
    // copy the next start names, and the pause's copy, when one stands,
    // holds that text. The seed is printed.
    void randomKeepsKeepTheNewestText()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo().noquote() << "the keeps' seed:" << seed;
        QRandomGenerator r(seed);
        Opened o = open();
        o.file->setSavedText(kBook);
        const QString home = qEnvironmentVariable("HOME");
        const QString notes = home + "/.config";
        const auto form = [](const QString &t) { return (t + "\n").toUtf8(); };
        QString newest;  // the text the author wants kept (null: none beyond the book)
        int typed = 0;
        for (int step = 0; step < 120; ++step) {
            const QString text = edited(QString(" Words %1.").arg(++typed));
            const int pick = int(r.bounded(6));
            QString what;
            if (pick == 0 || pick == 1) {
                what = "a pause";
                o.file->copies().handOver({text, "\n", o.names, {home}, notes, {}}, true);
                newest = text;
            } else if (pick == 2) {
                what = "the window's keep";
                o.file->copies().keepUnsaved(text, "\n", o.names, {home}, notes);
                newest = text;
            } else if (pick == 3) {
                what = "the thread's keep";
                o.file->copies().keepHandedOver();
            } else if (pick == 4) {
                what = "a save";
                const QString saved = newest.isNull() ? text : newest;
                QVERIFY(save(*o.file, o.names, saved).ok);
                newest = saved;
            } else {
                what = "do not save";
                o.file->copies().dropPauseCopy();
                newest = QString();
            }
            o.file->copies().waitForPauseCopies();
            const QString at = QString("seed %1, step %2 (%3)").arg(seed).arg(step).arg(what);
            if (!newest.isNull()) {
                // The note beside the book names the copies the next start
                // offers (read as it stands; a start would take it).
                const QStringList named = RecoveryCopies::noted(o.folder);
                bool kept = bytesOf(o.book()) == form(newest);
                for (const QString &name : datedCopies(o.folder, "recovered"))
                    kept = kept || (named.contains(o.folder + "/" + name) && bytesOf(o.folder + "/" + name) == form(newest));
                QVERIFY2(kept, qPrintable(at));
            }
            const QString pause = o.file->copies().pauseCopy();
            QVERIFY2(pause.isEmpty() || newest.isNull() || bytesOf(pause) == form(newest), qPrintable(at));
        }
    }

    // Keeps never wait for each other's sync: on a disk whose syncs take
    // seconds (a save's, a copy's), an end signal's thread keeps the text
    // handed over, and the window's newer text, kept meanwhile, is written
    // and syncing while that copy still syncs; it ends in its place (for a
    // moment both stand: a SIGKILL then loses neither). The older text is
    // never put in place after the newer.
    void keepsNeverWaitForASlowSync()
    {
        Opened o = open();
        o.file->setSavedText(kBook);
        const QString home = qEnvironmentVariable("HOME");
        const QString notes = home + "/.config";
        o.file->copies().handOver({edited("Handed over."), "\n", o.names, {home}, notes, {}});
        Armed slow("slowsync", 8000, o.folder + "/");
        QFuture<QString> thread = QtConcurrent::run([&] { return o.file->copies().keepHandedOver(); });
        // Written aside whole (its sync under way, or its copy in place).
        const auto written = [&](const QString &text) {
            for (const QString &name : QDir(o.folder).entryList(QDir::Files | QDir::Hidden)) {
                if (name.contains("-recovered.qxm") && bytesOf(o.folder + "/" + name) == (text + "\n").toUtf8())
                    return true;
            }
            return false;
        };
        const auto holds = [&](const QString &text) {
            const QStringList copies = datedCopies(o.folder, "recovered");
            return copies.size() == 1 && bytesOf(o.folder + "/" + copies[0]) == (text + "\n").toUtf8();
        };
        QVERIFY(testenv::waitFor([&] { return written(edited("Handed over.")); }, testenv::kStateBound,
                                 "the copy of the text handed over"));
        QFuture<QString> window = QtConcurrent::run(
            [&] { return o.file->copies().keepUnsaved(edited("Handed over. Typed on."), "\n", o.names, {home}, notes); });
        QVERIFY(testenv::waitFor([&] { return written(edited("Handed over. Typed on.")); }, testenv::kStateBound,
                                 "the window's newer text"));
        QVERIFY2(!thread.isFinished(), "the window's keep waited for the other's sync");
        thread.waitForFinished();
        window.waitForFinished();
        QVERIFY(holds(edited("Handed over. Typed on.")));
        QCOMPARE(RecoveryCopies::noted(o.folder), QStringList{o.folder + "/" + datedCopies(o.folder, "recovered")[0]});
        // The text handed over is not kept again.
        QVERIFY(o.file->copies().keepHandedOver().isEmpty());
        QCOMPARE(bytesOf(o.book()), kBook.toUtf8());
    }

    // At a pause in typing (3 s without a call) the text of the last call
    // is handed over, once, and kept in the pause's copy; an end signal's
    // keep of that text then writes nothing more.
    void handOverAtThePause()
    {
        Opened o = open();
        o.file->setSavedText(kBook);
        const QString home = qEnvironmentVariable("HOME");
        int handOvers = 0;
        connect(&o.file->copies(), &RecoveryCopies::handedOver, [&] { ++handOvers; });
        for (const char *typed : {"One.", "One. Two."}) {
            o.file->copies().handOverAtPause([&, typed] {
                return RecoveryCopies::Unsaved{edited(QString::fromUtf8(typed)), "\n", o.names, {home}, home + "/.config", {}};
            });
        }
        QCOMPARE(handOvers, 0);
        QVERIFY(o.file->copies().keepHandedOver().isEmpty());
        QVERIFY(testenv::waitFor([&] { return handOvers > 0; }, testenv::kStateBound, "the pause"));
        o.file->copies().waitForPauseCopies();
        const QString copy = o.file->copies().pauseCopy();
        QCOMPARE(QString::fromUtf8(bytesOf(copy)), edited("One. Two.") + "\n");
        QVERIFY(o.file->copies().keepHandedOver().isEmpty());
        QCOMPARE(datedCopies(o.folder, "recovered"), QStringList{QFileInfo(copy).fileName()});
        QCoreApplication::processEvents();
        QCOMPARE(handOvers, 1);
    }

    // The pause's copy: written at each pause whose text differs from the
    // book and from the copy, in place of the last one, named in the note;
    // it goes once a save of its text or newer lands, or the author
    // answers "do not save", and stays when the save's text is older than
    // it; an end's keep writes over it, and it is then the end's copy,
    // which "do not save" does not remove (a save of its text would).
    void pauseCopyComesAndGoes_data()
    {
        QTest::addColumn<QString>("then");  // what follows two pauses
        QTest::addColumn<bool>("stays");
        QTest::newRow("a save of the newest text") << "save" << false;
        QTest::newRow("a save asked for before the last pause") << "save first" << true;
        QTest::newRow("do not save") << "do not save" << false;
        QTest::newRow("an end's keep, then do not save") << "keep, do not save" << true;
    }
    void pauseCopyComesAndGoes()
    {
        QFETCH(QString, then);
        QFETCH(bool, stays);
        Opened o = open();
        o.file->setSavedText(kBook);
        const QString home = qEnvironmentVariable("HOME");
        const auto pause = [&](const QString &text) {
            o.file->copies().handOver({text, "\n", o.names, {home}, home + "/.config", {}}, true);
            o.file->copies().waitForPauseCopies();
        };
        // A pause on the book's own text keeps nothing.
        pause(kBook);
        QVERIFY(o.file->copies().pauseCopy().isEmpty());
        std::optional<BookFile::Saved> saved;
        // (A save of an older text: one of the pause's own text may land
        // before that pause, which then keeps nothing.)
        if (then == "save first")
            o.file->save({edited("Zero."), "\n", o.names, QDateTime::currentDateTime()},
                         [&](const BookFile::Saved &s) { saved = s; });
        pause(edited("One."));
        const QString first = o.file->copies().pauseCopy();
        QCOMPARE(QString::fromUtf8(bytesOf(first)), edited("One.") + "\n");
        // The next pause a second later: its copy takes the place of the
        // first, named and dated after its own text.
        const auto nextSecond = [] {
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            QVERIFY(testenv::waitFor([&] { return QDateTime::currentSecsSinceEpoch() > now; }, testenv::kStateBound,
                                     "the clock's next second"));
        };
        nextSecond();
        pause(edited("One. Two."));
        QString copy = o.file->copies().pauseCopy();
        QVERIFY(copy != first);
        QVERIFY(!QFileInfo::exists(first));
        QCOMPARE(datedCopies(o.folder, "recovered"), QStringList{QFileInfo(copy).fileName()});
        QCOMPARE(QString::fromUtf8(bytesOf(copy)), edited("One. Two.") + "\n");
        QCOMPARE(RecoveryCopies::noted(o.folder), QStringList{copy});
        QCOMPARE(copyLines(o.folder), 1);
        QString expected = edited("One. Two.") + "\n";

        if (then.startsWith("save")) {
            if (then == "save")
                o.file->save({edited("One. Two."), "\n", o.names, QDateTime::currentDateTime()},
                             [&](const BookFile::Saved &s) { saved = s; });
            QVERIFY(testenv::waitFor([&] { return saved.has_value(); }, testenv::kStateBound, "the save"));
            QVERIFY(saved->ok);
        } else if (then.startsWith("keep")) {
            nextSecond();
            const QString ended = o.file->copies().keepUnsaved(edited("One. Two. Three."), "\n", o.names, {home},
                                                               home + "/.config");
            QVERIFY(!ended.isEmpty() && ended != copy);
            QVERIFY(!QFileInfo::exists(copy));
            copy = ended;
            expected = edited("One. Two. Three.") + "\n";
        }
        if (then.endsWith("do not save"))
            o.file->copies().dropPauseCopy();
        o.file->copies().waitForPauseCopies();
        // A copy that goes leaves the note too (where a save's line stays).
        recoverynote::Note note;
        QVERIFY(recoverynote::read(recoverynote::beside(o.folder), &note));
        QCOMPARE(!note.lines.isEmpty(), stays);
        o.file.reset();
        QCOMPARE(QFileInfo::exists(copy), stays);
        if (stays)
            QCOMPARE(QString::fromUtf8(bytesOf(copy)), expected);
        // The next start names what stands, and only that.
        const QString told = startSays(o, home + "/.config");
        QCOMPARE(told.contains(copy), stays);
        QCOMPARE(datedCopies(o.folder, "recovered").size(), stays ? 1 : 0);
    }

    // What a start says of the copies beside the book is true and whole:
    // a copy of the book's own text goes without a word (and its line);
    // a copy taken before the book file was last written (no save noted
    // when it took the book's text) is never called the newest text: the
    // start says that their order is not known; a copy no note names (a
    // kill between its placing and its note) is named, and noted from then
    // on; a save's book file cut short is dated by when its text was taken,
    // not by its last write, and where its dated copy holds the same text
    // that copy is named instead (one text, one file; the dated copy is
    // never removed).
    void startNamesTheCopiesTruly_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("a copy of the book's text") << "book's text";
        QTest::newRow("a copy older than the book's last write") << "older than the book";
        QTest::newRow("a copy no note names") << "unnoted";
        QTest::newRow("a save cut short, dated by its text") << "save cut short";
        QTest::newRow("a save cut short whose dated copy holds its text") << "dated copy holds it";
    }
    void startNamesTheCopiesTruly()
    {
        QFETCH(QString, situation);
        Opened o = open();
        const QDateTime taken = QDateTime::currentDateTime().addSecs(-3600);
        const QString copy = o.names.dated(taken, "recovered");
        const QString text = edited("Not saved.") + "\n";
        // The author's own files beside the book, some holding the book's
        // text, one named as another book's copy: the start removes none.
        const QMap<QString, QByteArray> authors{
            {o.folder + "/notes.txt", "my notes\n"},
            {o.folder + "/howto-40.qxm.backup", kBook.toUtf8()},
            {o.folder + "/other--2026_01_01__00_00_00-recovered.qxm", kBook.toUtf8()},
        };
        for (auto a = authors.cbegin(); a != authors.cend(); ++a)
            writeBytes(a.key(), a.value());
        const auto authorsKept = [&] {
            for (auto a = authors.cbegin(); a != authors.cend(); ++a)
                if (bytesOf(a.key()) != a.value())
                    return false;
            return true;
        };
        QString expected = copy;  // the file named (empty: none)
        // The temporary file of a save's book file, cut short after its end
        // by a process gone, written last an hour after its text was taken.
        const QString temporary = o.folder + "/.howto-40.qxm.vaxo-" + testenv::goneProcess() + "-t"
                                  + QString::number(taken.toMSecsSinceEpoch()) + "-Ab3dE9";
        if (situation == "book's text" || situation == "older than the book" || situation == "unnoted") {
            writeBytes(copy, situation == "book's text" ? kBook.toUtf8() : text.toUtf8());
            if (situation != "unnoted")
                writeBytes(o.folder + "/" + bookfile::recoveryNoteName(),
                           (QFileInfo(copy).fileName() + "\t" + taken.toUTC().toString(Qt::ISODateWithMs) + "\n").toUtf8());
            if (situation == "book's text")
                expected.clear();
        } else {
            writeBytes(temporary, text.toUtf8());
            if (situation == "dated copy holds it") {
                expected = o.names.dated(taken);
                writeBytes(expected, text.toUtf8());
            }
        }
        // The book was written last after the copy's text was taken, or
        // before.
        if (situation != "older than the book") {
            QFile book(o.book());
            QVERIFY(book.open(QIODevice::ReadWrite)
                    && book.setFileTime(taken.addSecs(-3600), QFileDevice::FileModificationTime));
        }
        const QString told = startSays(o);
        QVERIFY(!QFileInfo::exists(temporary));
        if (situation == "save cut short")
            QCOMPARE(bytesOf(copy), text.toUtf8());
        if (expected.isEmpty()) {
            QCOMPARE(told, QString());
            QVERIFY(!QFileInfo::exists(copy));
            QVERIFY(!QFileInfo::exists(o.folder + "/" + bookfile::recoveryNoteName()));
            QCOMPARE(bytesOf(o.book()), kBook.toUtf8());
            QVERIFY(authorsKept());
            return;
        }
        QVERIFY2(told.contains("\"" + expected + "\" (its text taken " + taken.toString("yyyy-MM-dd hh:mm:ss")),
                 qPrintable(told));
        // Taken before the book was last written: never the newest, and
        // the start says that the order is not known.
        QCOMPARE(told.contains("The newest text"), situation != "older than the book");
        QCOMPARE(told.contains("It is not known whether this text is newer than the book's text"),
                 !told.contains("The newest text"));
        // Named again by the next start, until the author removes it (no
        // save lands here).
        QCOMPARE(RecoveryCopies::noted(o.folder), QStringList{expected});
        QVERIFY(startSays(o).contains("\"" + expected + "\""));
        QCOMPARE(bytesOf(expected), text.toUtf8());
        // A book that holds its text (written by another program): the next
        // start says nothing; a recovery copy goes, a dated copy stays.
        writeBytes(o.book(), text.toUtf8());
        QCOMPARE(startSays(o), QString());
        QCOMPARE(QFileInfo::exists(expected), situation == "dated copy holds it");
        QVERIFY(!QFileInfo::exists(o.folder + "/" + bookfile::recoveryNoteName()));
        QVERIFY(authorsKept());
    }

    // The lock of a start that cannot write its process (a full disk) is
    // held all the same: another run still finds the folder taken.
    void lockWithAFullDiskIsHeld()
    {
        Opened o = open();
        FolderLock first;
        {
            Armed full("write", ENOSPC, o.folder + "/" + FolderLock::fileName());
            QVERIFY(first.take(o.folder));
        }
        QVERIFY(first.held());
        FolderLock second;
        QVERIFY(!second.take(o.folder));
        QVERIFY2(second.refusal().contains("vaxo"), qPrintable(second.refusal()));
        first.release();
        QVERIFY(second.take(o.folder));
    }

    // A start removes only what this program names as its own: the hidden
    // temporary files and folders of runs that are gone, beside the book,
    // on the Desktop and in the output folders. Every other file stays,
    // however much its name looks like a book's or a temporary one's.
    void startKeepsTheAuthorsFiles()
    {
        Opened o = open();
        const QString desktop = qEnvironmentVariable("HOME") + "/Desktop";
        const QString own = QString::number(QCoreApplication::applicationPid());
        const QString dead = testenv::goneProcess();
        const QString epub = desktop + "/howto-epub";
        QVERIFY(QDir().mkpath(epub + "/META-INF"));
        QVERIFY(QDir().mkpath(desktop + "/howto-pdf"));
        // The EPUB folder holds what the hidden one below holds.
        writeBytes(epub + "/inside.txt", "x");
        struct Case {
            QString path;
            bool folder;
            bool goes;
        };
        const QList<Case> cases{
            // The author's, whatever their shape: they stay.
            {o.folder + "/howto-40.qxm.backup", false, false},
            {o.folder + "/howto-40.qxm.before", false, false},
            {o.folder + "/howto-40.qxm.2ndday", false, false},
            {o.folder + "/howto-40--2026_01_02__10_00_00.qxm.backup", false, false},
            {desktop + "/howto.html.backup", false, false},
            {o.folder + "/howto-40.qxm.Qw3rTy", false, false},
            {o.folder + "/howto-40--2026_12_15__10_00_00-outside-2.qxm.zzzzzz", false, false},
            {o.folder + "/.howto-40.qxm.swp", false, false},
            {o.folder + "/.howto-40.qxm.vaxo-notes", false, false},
            {o.folder + "/howto-40--2026_12_15__10_00_00.qxm", false, false},
            {o.folder + "/howto-40--2026_12_15__10_00_00-recovered.qxm", false, false},
            {o.folder + "/notes.txt.AbCdEf", false, false},
            {epub + "/howto.ncx.backup", false, false},
            {desktop + "/.howto-epub.backup", true, false},
            // This run's own writes under way stay.
            {o.folder + "/.howto-40.qxm.vaxo-" + own + "-aB3dE9", false, false},
            {desktop + "/.howto-mobi.vaxo-" + own + "-aB3dE9", true, false},
            // What runs that are gone left: it goes (the book's text is
            // what the book holds; see startKeepsTheTextOfCutShortWrites).
            {o.folder + "/.howto-40.qxm.vaxo-" + dead + "-aB3dE9", false, true},
            {o.folder + "/.howto-40--2026_12_15__10_00_00.qxm.vaxo-" + dead + "-x1y2z3", false, true},
            {o.folder + "/..vaxo.recovered.vaxo-" + dead + "-x1y2z3", false, true},
            {desktop + "/.howto.html.vaxo-" + dead + "-AbCdEf", false, true},
            {epub + "/.howto.ncx.vaxo-" + dead + "-AbCdEf", false, true},
            {epub + "/META-INF/.container.xml.vaxo-" + dead + "-AbCdEf", false, true},
            {desktop + "/howto-pdf/.vaxo--26-12-15--10-00-00.pdf.vaxo-" + dead + "-AbCdEf", false, true},
            {desktop + "/.howto-epub.vaxo-" + dead + "-AbCdEf", true, true},
        };
        for (const Case &c : cases) {
            if (c.folder) {
                QVERIFY(QDir().mkpath(c.path));
                writeBytes(c.path + "/inside.txt", "x");
            } else {
                writeBytes(c.path, c.path.contains(".qxm.vaxo-" + dead) ? kBook.toUtf8() : QByteArray("x"));
            }
        }
        // A whole hidden folder whose product is not there is put back in
        // its place; one still being written goes.
        const QString aside = desktop + "/.howto-html5.vaxo-" + dead + "-Zz9Zz9";
        const QString unfinished = desktop + "/.howto-html5.vaxo-" + dead + "-Yy8Yy8";
        QVERIFY(QDir().mkpath(aside));
        writeBytes(aside + "/mine.txt", "the author's");
        QVERIFY(QDir().mkpath(unfinished));
        writeBytes(unfinished + "/.vaxo-unfinished", "");

        const Start s =
            start(o, {}, {o.folder, desktop, desktop + "/howto-pdf", epub, epub + "/META-INF", desktop + "/howto-html5"});
        const leftovers::Found &left = s.left;
        QStringList removed = left.removed + s.offer.removed();
        QStringList expected;
        for (const Case &c : cases) {
            QCOMPARE(QFileInfo::exists(c.path), !c.goes);
            if (c.goes)
                expected << c.path;
        }
        expected << unfinished;
        expected.sort();
        removed.sort();
        QCOMPARE(removed, expected);
        QVERIFY(!QFileInfo::exists(aside));
        QCOMPARE(bytesOf(desktop + "/howto-html5/mine.txt"), QByteArray("the author's"));
        QVERIFY(!QFileInfo::exists(unfinished));
        QVERIFY2(left.told.contains("\"" + desktop + "/howto-html5\" was missing"), qPrintable(left.told));
    }

    // The temporary files of the author's text that a kill or a power cut
    // left (a save's book file or dated copy, a recovery copy): one that
    // holds nothing, the book's text, or a text that a recovery copy the
    // start names holds, goes; any other is kept beside where it stands
    // under a dated name of its own ("-recovered" when it was written to
    // its end, "-cut-short" when not) and named, once (of one save's two
    // files with one text, one is kept); one of a run still going stays.
    void startKeepsTheTextOfCutShortWrites_data()
    {
        QTest::addColumn<QString>("where");   // "folder" or "desktop"
        QTest::addColumn<QString>("name");    // %1: the process
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("more");    // "twice": the same in the dated copy's; "noted": a recovery copy told holds it
        QTest::addColumn<QString>("kept");    // the kind of name it is kept under; "" it goes; "stays"
        const QByteArray newer = (edited("Typed before the kill.") + "\n").toUtf8();
        const QString book = ".howto-40.qxm.vaxo-%1-aB3dE9";
        const QString recovery = ".howto-40--2026_12_15__10_00_00-recovered.qxm.vaxo-%1-x1y2z3";
        QTest::newRow("a save's book file: the book's text") << "folder" << book << kBook.toUtf8() << "" << "";
        QTest::newRow("a save's book file: empty") << "folder" << book << QByteArray() << "" << "";
        QTest::newRow("a save's book file: newer text") << "folder" << book << newer << "" << "recovered";
        QTest::newRow("a save's book file and dated copy: newer text") << "folder" << book << newer << "twice"
                                                                      << "recovered";
        QTest::newRow("a save's dated copy: newer text")
            << "folder" << ".howto-40--2026_12_15__10_00_00.qxm.vaxo-%1-x1y2z3" << newer << "" << "recovered";
        QTest::newRow("a recovery copy: newer text") << "folder" << recovery << newer << "" << "recovered";
        QTest::newRow("a recovery copy cut short") << "folder" << recovery << newer.left(40) << "" << "cut-short";
        QTest::newRow("a recovery copy on the Desktop") << "desktop" << recovery << newer << "" << "recovered";
        QTest::newRow("a text a recovery copy told holds") << "folder" << book << newer << "noted" << "";
        QTest::newRow("a save of a run still going") << "folder" << book << newer << "" << "stays";
        // Not this book's: left as it is, and not named.
        QTest::newRow("another book's temporary file")
            << "folder" << ".otherbook-7.qxm.vaxo-%1-aB3dE9" << newer << "" << "untouched";
        QTest::newRow("another book's on the Desktop")
            << "desktop" << ".howto-41--2026_12_15__10_00_00-recovered.qxm.vaxo-%1-x1y2z3" << newer << "" << "untouched";
        // The process's number now another program's, started after the
        // file was written: a leftover all the same.
        QTest::newRow("a process number given again") << "folder" << book << newer << "reused" << "recovered";
        // This start's own number, given to it again: a leftover too.
        QTest::newRow("this start's own number") << "folder" << book << newer << "own" << "recovered";
    }
    void startKeepsTheTextOfCutShortWrites()
    {
        QFETCH(QString, where);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, more);
        QFETCH(QString, kept);
        Opened o = open();
        const QString desktop = qEnvironmentVariable("HOME") + "/Desktop";
        // A running process (the first of the system's, when its number
        // was given again: the file is older than it).
        const QString process = kept == "stays" || more == "own" ? QString::number(QCoreApplication::applicationPid())
                                : more == "reused"               ? QString("1")
                                                                 : testenv::goneProcess();
        const QString folder = where == "desktop" ? desktop : o.folder;
        const QString path = folder + "/" + name.arg(process);
        writeBytes(path, bytes);
        if (more == "reused" || more == "own") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
        }
        const QString second = o.folder + "/.howto-40--2026_12_15__10_00_00.qxm.vaxo-" + process + "-Zz9Zz9";
        if (more == "twice")
            writeBytes(second, bytes);
        const QString told = o.folder + "/howto-40--2026_12_15__09_00_00-recovered.qxm";
        if (more == "noted") {
            writeBytes(told, bytes);
            writeBytes(o.folder + "/" + bookfile::recoveryNoteName(), QFileInfo(told).fileName().toUtf8() + "\n");
        }

        const QString notes = qEnvironmentVariable("HOME") + "/.config";
        const Start s = start(o, notes, {o.folder, desktop});
        QCOMPARE(bytesOf(o.book()), kBook.toUtf8());
        QCOMPARE(QFileInfo::exists(path), kept == "stays" || kept == "untouched");
        if (kept == "untouched")
            QCOMPARE(bytesOf(path), bytes);
        QVERIFY(!QFileInfo::exists(second));
        QCOMPARE(s.left.told, QString());
        if (kept.isEmpty() || kept == "stays" || kept == "untouched") {
            QCOMPARE(s.offer.removed().contains(path), kept.isEmpty());
            if (more == "noted") {
                // The start still names that copy, and it alone.
                QCOMPARE(bytesOf(told), bytes);
                QCOMPARE(s.offer.named().size(), 1);
                QCOMPARE(s.offer.named()[0].path, told);
            } else {
                QVERIFY2(s.offer.named().isEmpty(), qPrintable(s.offer.words()));
            }
            return;
        }
        QCOMPARE(s.offer.named().size(), 1);
        const QString copy = s.offer.named()[0].path;
        QCOMPARE(QFileInfo(copy).absolutePath(), folder);
        QVERIFY2(QFileInfo(copy).fileName().contains(
                     QRegularExpression("^howto-40--\\d{4}_\\d\\d_\\d\\d__\\d\\d_\\d\\d_\\d\\d-" + kept + "\\.qxm$")),
                 qPrintable(copy));
        QCOMPARE(bytesOf(copy), bytes);
        // Offered with the recovery copies, as the text it holds.
        const QString offer = s.offer.words();
        QVERIFY2(offer.contains("\"" + copy + "\"") && offer.contains("differ from the book file"), qPrintable(offer));
        QCOMPARE(offer.contains("cut short while it wrote"), kept == "cut-short");
        // Kept once: the next start finds nothing more to keep, and names
        // the same copy as one an earlier start named.
        const Start again = start(o, notes, {o.folder, desktop});
        QVERIFY(again.left.texts.isEmpty() && again.left.told.isEmpty() && again.offer.removed().isEmpty());
        QCOMPARE(again.offer.named().size(), 1);
        QCOMPARE(again.offer.named()[0].path, copy);
        QVERIFY2(again.offer.words().startsWith("Earlier runs of vaxo kept texts"), qPrintable(again.offer.words()));
        QCOMPARE(bytesOf(copy), bytes);
    }

    // The hidden folders that an Output cut short on a file system that
    // cannot exchange leaves (the earlier folder set aside under a name made
    // from the new one's, the new one whole), and what a start does with
    // them: the earlier one goes back where no folder stands; a hidden
    // folder holding a name the folder standing there lacks is kept and
    // named, whatever else happens; one whose names all stand there goes.
    // Files hold "earlier" or "new" to tell which folder they come from.
    void startPutsBackOrKeepsHiddenFolders_data()
    {
        QTest::addColumn<QStringList>("earlier");    // files of the earlier folder set aside (none: no such folder)
        QTest::addColumn<QStringList>("written");    // files of the new folder, whole (none: no such folder)
        QTest::addColumn<QString>("standing");       // "-": nothing; "file": a file; else its files, by ","
        QTest::addColumn<QStringList>("product");    // the folder's files after the start, "<file>=<from>"
        QTest::addColumn<QStringList>("kept");       // the hidden folders left: "earlier", "new"
        QTest::addColumn<QStringList>("told");       // what the message says

        const QStringList authors{"mycover.jpg", "mine/notes.txt"};
        const QStringList run{"mimetype", "howto.opf", "META-INF/container.xml"};
        QTest::newRow("earlier and new, nothing in place")
            << run + authors << run + authors << "-"
            << QStringList{"META-INF/container.xml=earlier", "howto.opf=earlier", "mimetype=earlier",
                           "mine/notes.txt=earlier", "mycover.jpg=earlier"}
            << QStringList{} << QStringList{"was missing", "put it back whole"};
        QTest::newRow("the new one holds a name the earlier lacks")
            << run + authors << run + authors + QStringList{"storm.jpg"} << "-"
            << QStringList{"META-INF/container.xml=earlier", "howto.opf=earlier", "mimetype=earlier",
                           "mine/notes.txt=earlier", "mycover.jpg=earlier"}
            << QStringList{"new"} << QStringList{"was missing", "holds what", "lacks: storm.jpg."};
        QTest::newRow("a new one alone, nothing in place")
            << QStringList{} << run << "-"
            << QStringList{"META-INF/container.xml=new", "howto.opf=new", "mimetype=new"} << QStringList{}
            << QStringList{"was missing"};
        QTest::newRow("a folder without the author's files in place")
            << run + authors << run + authors << run.join(',')
            << QStringList{"META-INF/container.xml=standing", "howto.opf=standing", "mimetype=standing"}
            << QStringList{"earlier", "new"}
            << QStringList{"lacks: mine/, mycover.jpg."};
        QTest::newRow("the earlier one beside the new one in place")
            << run + authors << QStringList{} << (run + authors).join(',')
            << QStringList{"META-INF/container.xml=standing", "howto.opf=standing", "mimetype=standing",
                           "mine/notes.txt=standing", "mycover.jpg=standing"}
            << QStringList{} << QStringList{};
        QTest::newRow("a file in its place")
            << run + authors << QStringList{} << "file" << QStringList{} << QStringList{"earlier"}
            << QStringList{"could not be put back", "a file of that name is in the way"};
    }

    void startPutsBackOrKeepsHiddenFolders()
    {
        QFETCH(QStringList, earlier);
        QFETCH(QStringList, written);
        QFETCH(QString, standing);
        QFETCH(QStringList, product);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, told);
        const QString desktop = qEnvironmentVariable("HOME") + "/Desktop";
        QDir(desktop).removeRecursively();
        QVERIFY(QDir().mkpath(desktop));
        const QString epub = desktop + "/howto-epub";
        const QString dead = testenv::goneProcess();
        const QString newName = ".howto-epub.vaxo-" + dead + "-Nw1Nw1";
        const QMap<QString, QString> hidden{{"new", newName}, {"earlier", "." + newName + ".vaxo-" + dead + "-Er2Er2"}};
        auto fill = [](const QString &folder, const QStringList &files, const QByteArray &from) {
            for (const QString &file : files) {
                QVERIFY(QDir().mkpath(QFileInfo(folder + "/" + file).absolutePath()));
                writeBytes(folder + "/" + file, from);
            }
        };
        if (!earlier.isEmpty())
            fill(desktop + "/" + hidden["earlier"], earlier, "earlier");
        if (!written.isEmpty())
            fill(desktop + "/" + hidden["new"], written, "new");
        if (standing == "file")
            writeBytes(epub, "in the way");
        else if (standing != "-")
            fill(epub, standing.split(','), "standing");

        const leftovers::Found left = leftovers::tidy({desktop});
        if (!product.isEmpty()) {
            QStringList held;
            QDirIterator it(epub, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                held << QDir(epub).relativeFilePath(path) + "=" + QString::fromUtf8(bytesOf(path));
            }
            held.sort();
            QCOMPARE(held, product);
        }
        if (standing == "file")
            QCOMPARE(bytesOf(epub), QByteArray("in the way"));
        QStringList remaining;
        for (const QString &which : {QStringLiteral("earlier"), QStringLiteral("new")}) {
            if (QFileInfo::exists(desktop + "/" + hidden[which])) {
                remaining << which;
                // Kept whole, and named.
                QVERIFY2(left.told.contains("\"" + desktop + "/" + hidden[which] + "\""), qPrintable(left.told));
                for (const QString &file : which == "earlier" ? earlier : written)
                    QCOMPARE(bytesOf(desktop + "/" + hidden[which] + "/" + file), which.toUtf8());
            }
        }
        QCOMPARE(remaining, kept);
        for (const QString &part : told)
            QVERIFY2(left.told.contains(part), qPrintable(left.told));
        if (told.isEmpty())
            QCOMPARE(left.told, QString());
    }
};

int main(int argc, char **argv)
{
    failshim::preload(argv, VAXO_FAILSHIM);
    TestHome home;
    TstBookFileOwner tc;
    return vaxoTestMain(argc, argv, &tc);
}

#include "tst_bookfileowner.moc"
