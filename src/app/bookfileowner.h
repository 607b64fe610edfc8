#pragma once
// The book file's one owner. Everything that reads or writes the author's
// book file goes through a BookFile: the load, every save (the book, its
// dated copy, the Desktop copy of its page), the working folder's lock as
// saves see it. It keeps what
// it knows of the file (how it was read, what it held when this run last
// read or wrote it) and holds every rule that keeps the author's text:
//
// - a save writes the dated copy and the book whole (each synced, every
//   step checked), and a failure leaves the book byte for byte;
// - a version written from outside since the last load or save is kept in
//   a dated "-outside" copy before the book is replaced, also one written
//   while the save runs (the book is put in place by an exchange, and the
//   file it displaced is looked at);
// - dated copies never replace each other;
// - nothing is written over a book the load could not read, over original
//   bytes not kept yet, or into a folder another run holds.
//
// Saves run on the book file's own worker, one at a time, so the window
// never waits for the disk; the Desktop copies on a worker of their own, so
// that no save waits for one. Each write is told once (saveTold, its
// messages in order) on the owner's thread once it is done and synced; a
// save asked for while another waits joins it, and every request is then
// answered with the result of the write that carried its text.
//
//     BookFile file;
//     connect(&file, &BookFile::saveTold, [](const BookFile::Saved &s) { for (const QString &m : s.messages) show(m); });
//     const BookFile::Loaded loaded = file.load(names.book());
//     file.save({text, "\n", names, QDateTime::currentDateTime()}, [](const BookFile::Saved &s) { next(s.ok); });

#include "kits/textfile.h"
#include "kits/threadmarks.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class FolderLock;
class RecoveryCopies;

class BookFile : public QObject {
    Q_OBJECT
public:
    // Where the book stands and how its files are named.
    struct Names {
        QString folder;   // the working folder
        QString base;     // "howto"
        QString version;  // the version caption, "v0.40"
        // folder/howto-40.qxm
        QString book() const;
        // folder/howto-40--<time>[-kind][-n].qxm
        QString dated(const QDateTime &when, const QString &kind = {}, int n = 1) const;
    };

    explicit BookFile(QObject *parent = nullptr);
    // Waits for a save under way (nothing is told any more); Desktop copies
    // not written yet are dropped.
    ~BookFile() override;

    // ----- The load

    struct Loaded {
        enum class Outcome {
            Loaded,   // text holds the book
            Missing,  // no book file
            Refused,  // a link or no regular file: never read (messages say so)
            Unread,   // it stands but could not be read (messages say so)
        };
        Outcome outcome = Outcome::Missing;
        QString text;          // the file's text, as decoded
        QStringList messages;  // what the author is told, in order
    };
    // Reads the book file whole. Its bytes are what later saves compare
    // with; a book not read as plain UTF-8 gets its original bytes kept
    // beside it, and a book that could not be read bars every save.
    Loaded load(const QString &path);

    // ----- Saves

    struct Save {
        QString text;        // the whole book's text, as the editor holds it
        QString eol;         // the line end
        Names names;
        QDateTime when;      // the time of the dated copy's name
        bool datedCopy = true;  // false: the book file alone (the quick save)
        bool finishSound = false;  // the save button's: the finish sound after the save's words
    };
    struct Saved {
        bool ok = false;       // the book holds the text, and the disk confirmed it
        bool written = false;  // the book holds the text (ok, or the disk did not confirm it)
        QStringList messages;  // what the author is told, in this order
        QString text;          // the text this save wrote (or meant to)
        bool datedCopy = true;     // a whole save (of the requests it carried, one at least)
        bool finishSound = false;  // one of the requests it carried asked for the sound
        textfile::Stamp bookStamp;  // the book file as it left it (ok)
    };
    // Why no save may write the book now, for the author (empty when one
    // may): the load could not read it, or another run holds the working
    // folder (a lost lock is first tried again).
    QString barred(const QString &book);
    // Saves on the worker. Once the writes are done and synced, on this
    // object's thread, the write is told (saveTold), then `done` runs. A
    // save asked for while another runs waits for it; of several that
    // wait, only the newest text is written, told once, and each request
    // is answered with that write's result.
    void save(Save request, std::function<void(const Saved &)> done = {});
    // Saves asked for whose write has not been told yet.
    int savesPending() const { return m_savesPending; }
    // Runs `then` once every save asked for has been told (at once when
    // none is pending).
    void whenSavesTold(std::function<void()> then);
    // The Desktop copy of a book page (everything before its first
    // "</body>", then the page's end), written on the copies' worker, after
    // the copies asked for before it. `page` is called beside it, on the
    // pages' own thread (workerpools::desktopPages; it may make the page,
    // and stop on the copy's stop: it is then empty, and nothing is
    // written); `done` gets the error, empty when written. Copies not
    // written when the book file goes are dropped (a save is not), but for
    // the one the end finishes (endCopies): the end never waits for a page,
    // only for a write under way to stop at its next part and take its
    // temporary file away.
    using DesktopPage = std::function<QByteArray(const std::atomic<bool> *stop)>;
    void writeDesktopCopy(const QString &path, DesktopPage page, const QString &eol, int permissions,
                          std::function<void(const QString &error)> done);
    // The end has begun: of the Desktop copies not written yet only the
    // newest is made (the others stop or never begin), and the book file's
    // going waits for it until `deadline`. When it is not written by then,
    // it is given up (its page is left to stop on its own, unwaited for),
    // the copy on the Desktop stays as it was, and a note in `noteFolder`
    // lets the next start say that it is older than `book`
    // (bookfile::olderDesktopCopy).
    void endCopies(QDeadlineTimer deadline, const QString &noteFolder, const QString &book);
    // What the book file's going does, while the object stays: the run's
    // end, before the process goes without its teardown. The saves under
    // way are written, the newest Desktop copy is finished as endCopies
    // decided (the others stop), and no pause's copy is written any more.
    void end();
    // Whether a write is under way or its result not told yet.
    bool busy() const { return m_jobs > 0; }
    // Waits for every write under way (saves and copies) and tells their
    // results now.
    void finish();
    // Waits for the saves under way and tells them now (the copies they
    // ask for go on).
    void finishSaves();
    // Waits for the save under way without telling anything (a run that
    // ends from outside); from any thread.
    void waitForWrites();

    // The working folder's lock, as saves see it.
    void useLock(FolderLock *lock) { m_lock = lock; }

    // The text as the last load or save left it in the book file (the
    // editor's form); closing asks to save when the editor differs.
    const QString &savedText() const { return m_savedText; }
    void setSavedText(const QString &text);

    // The recovery copies of edits never saved (told when a save lands).
    RecoveryCopies &copies() { return *m_recovery; }

    // For tests: called on the worker with the book's path right before a
    // save puts the new book in its place.
    static void setBeforePlaceHook(std::function<void(const QString &book)> hook);
    // For tests and benchmarks: called on the page's thread right before a
    // Desktop copy's page is made (a page that takes long and does not look
    // at its stop).
    static void setBeforePageHook(std::function<void()> hook);

signals:
    // A save's write, told once, before the requests it carried are
    // answered.
    void saveTold(const BookFile::Saved &saved);
    // A write's result waits to be told (emitted on a worker, queued to
    // this object's thread).
    void resultsWaiting(QPrivateSignal);

private:
    struct Waiting {
        Save request;
        std::vector<std::function<void(const Saved &)>> done;
        quint64 handOvers = 0;  // the ticket of the newest text handed over when its text was asked for
    };
    Saved saveNow(const Save &request);
    // Keeps what was written at book from outside, when it is not what this
    // run last read or wrote; false with *error when it could not be kept.
    bool keepOutsideVersion(const Names &names, const QDateTime &when, QStringList *messages, QString *error);
    // What the exchange displaced from the book's place: kept when it was
    // changed from outside, by moving it to an "-outside" name.
    textfile::Result lookAtDisplaced(const QString &displaced, const Names &names, const QDateTime &when,
                                     QStringList *keptCopies);
    void enqueue(QThreadPool &pool, std::function<std::function<void()>()> work);
    void tell();

    // The book as this run last read or wrote it: the digest of its bytes
    // and its stamp (a file whose stamp is unchanged is not read again).
    QByteArray m_digest;
    textfile::Stamp m_stamp;
    textfile::Encoding m_encoding = textfile::Encoding::Utf8;
    QByteArray m_unkeptOriginal;  // original bytes no copy holds yet (null once kept)
    QString m_unread, m_unreadReason;  // a book the load could not read

    // What the last load or save left (this object's thread).
    QString m_savedText;
    std::unique_ptr<RecoveryCopies> m_recovery;
    std::atomic<bool> m_stopping{false};
    FolderLock *m_lock = nullptr;

    // A Desktop copy asked for, shared by the copies' worker, the thread
    // that makes its page and the end: the page made, or the copy given up
    // by the end (its worker then writes nothing and goes on), and whether
    // its write is under way (the end waits for that to stop, never for
    // the page).
    struct DesktopRun {
        std::atomic<bool> stop{false};       // the page and the write stop
        std::atomic<bool> givenUp{false};    // the end went on without it
        std::mutex lock;
        std::condition_variable changed;
        bool made = false;       // the page is in `page`
        QByteArray page;
        bool writing = false;    // its write is under way
        bool written = false;    // the Desktop holds it
    };
    // The Desktop copies asked for and not ended (newest last), and what
    // the end gives the newest (endCopies).
    struct DesktopCopy {
        QString path;
        std::shared_ptr<DesktopRun> run;
    };
    // Makes the copy's page beside the copies' worker and waits for it, or
    // until the end gives the copy up (false).
    static bool pageOf(const std::shared_ptr<DesktopRun> &run, DesktopPage page);
    // Gives the copies under way up, and waits for a write among them to
    // stop (at its next part: its temporary file goes); the path of the
    // newest one not written, empty when none.
    QString giveUpCopies();
    QMutex m_copiesLock;
    std::vector<DesktopCopy> m_copiesUnderWay;
    std::optional<QDeadlineTimer> m_copiesDeadline;
    QString m_copiesNoteFolder, m_copiesBook;
    // Waits for the copy the end finishes, until its deadline (else
    // stops it, and notes it for the next start); then stops the rest.
    void finishCopies();

    QThreadPool m_worker;  // saves
    QThreadPool m_copies;  // Desktop copies
    OwnedMutex m_state;  // the book's state above, while a write uses it
    int m_jobs = 0;      // asked for and not told yet (this thread)
    int m_savesPending = 0;  // save requests not told yet (this thread)
    std::vector<std::function<void()>> m_whenSavesTold;
    OwnedMutex m_waitLock;
    std::optional<Waiting> m_waiting;  // the save that waits for its turn
    OwnedMutex m_tellLock;
    std::vector<std::function<void()>> m_toTell;  // results to tell, in order
};
