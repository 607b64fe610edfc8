#pragma once
// The recovery copies of edits never saved: the copy written at each pause
// in typing, and the copies of a run's end (the window's keep at a logout
// or a signal, and an end signal thread's keep of the text handed over),
// with the notes that let the next start offer them.
//
// Why no text is lost, and none is kept twice:
// - Every text gets a ticket when it is taken (a hand-over, the window's
//   text at its keep): a newer text has a larger ticket.
// - A keep decides under the lock (a newer text kept already, or this
//   text in the copy or the book: nothing to write); it writes its copy
//   aside (a temporary file) and syncs it with no lock held; it places it
//   (a rename) under the lock only while no newer text is kept, else it
//   discards it; it syncs the folder; it notes the copy (the note too is
//   written aside, synced, renamed and its folder synced); only then does
//   the copy it took the place of go (and the folder is synced again). A
//   power cut at any moment leaves a whole copy of the newest text placed
//   so far or of the one before; for a moment both stand. No lock is held
//   while anything is written or synced, so no keep waits for another's
//   disk, and no lock is taken or released anywhere but in a block of the
//   step that needs it.
// - There is at most one copy of this run: placing a copy takes the place
//   of the one before it (a name of its own, dated when its text was
//   taken, so names follow the order of the texts). A kill leaves the
//   newest text placed so far in a file that a note names, in a temporary
//   file, or (killed between its placing and its note) in a copy no note
//   names. The next start finds a temporary file beside the book, on the
//   Desktop and in the output folders, and a copy no note names beside the
//   book only: one placed elsewhere (the Desktop, the home or the
//   temporary folder) and killed before its note is found by nothing.
// - An end signal's keep and the end itself wait for a pause's keep under
//   way, at most kEndBound: it ends, or its file written aside goes.
// - A save that lands notes when it took its text and what the book file
//   is since (the next start dates the book by it), and removes, on the
//   thread that saved, the copy whose text it holds (its ticket or an
//   older one, or the same text), whatever kept it; "do not save" removes
//   the pause's copy. Their lines in the note go with them.
// - What the next start says of the copies is StartOffer's.
//
//     RecoveryCopies &copies = bookFile.copies();
//     copies.handOver(unsaved, true);         // a pause: kept on the pause's worker
//     copies.keepHandedOver();                // an end signal's thread
//     copies.keepUnsaved(text, eol, names, elsewhere, noteFolder);  // the window at its end

#include "app/bookfile.h"
#include "app/bookfileowner.h"
#include "kits/threadmarks.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

class RecoveryCopies : public QObject {
    Q_OBJECT
public:
    // What the window hands over for a keep without it (an end signal, kept
    // at once on the signal's thread): the book as of the last pause in
    // typing, and where a copy goes. In one-chapter mode the chapters are
    // handed over as they stand (a list shared, not copied) and joined only
    // where a copy is written, never on the window's thread.
    struct Unsaved {
        QString text, eol;  // the whole book's text (when no chapters are given)
        BookFile::Names names;
        QStringList elsewhere;  // where a copy goes when not beside the book
        QString noteFolder;     // the note of copies not beside the book
        QStringList chapters;   // when not empty: the book is their join
    };
    enum class Keep { Window, HandedOver, Pause };

    // How long the end (and an end signal's keep) waits for a pause's keep
    // under way: the end signal's grace.
    static constexpr std::chrono::milliseconds kEndBound{1000};

    explicit RecoveryCopies(QObject *parent = nullptr);
    // No pause's copy is written any more (one under way stops); the
    // pause's worker is waited for.
    ~RecoveryCopies() override;
    // The run's end, before the process goes without its teardown: no
    // pause's copy is written any more, and one under way ends within
    // kEndBound, or its file written aside goes.
    void end();

    // ----- What the book holds (the book file tells)

    // The book file holds this text (a load, a save).
    void setSavedText(const QString &text);
    // The newest ticket given so far: a save asked for now holds that text
    // or a newer one.
    quint64 newestTicket() const { return m_tickets; }
    // A save of `book` landed with `text`, taken at `taken` and asked for
    // when `ticket` was the newest, and left the book file `written`: the
    // note beside the book says so, and the copy of that text or an older
    // one is needless and goes now, on the caller's thread (the save's
    // worker: a window held busy does not keep it).
    void saveLanded(const QString &book, const QString &text, quint64 ticket, const QDateTime &taken,
                    const textfile::Stamp &written);

    // ----- Keeps

    // Keeps text that differs from what the book file holds in a dated
    // "-recovered" copy beside the book; where that cannot be written, in
    // the first of `elsewhere` that takes it (the Desktop, the home folder,
    // the system's temporary folder), with the book file's permissions,
    // synced and named in a note for the next start (`noteFolder` keeps
    // the note of copies not beside the book). Answers the copy's path:
    // empty when nothing was unsaved or kept already, or when no place
    // could take it (logged).
    QString keepUnsaved(const QString &text, const QString &eol, const BookFile::Names &names,
                        const QStringList &elsewhere, const QString &noteFolder);
    // The window's text handed over (at a pause in typing, a save, the
    // load, the cut into one chapter). At a pause (`atPause`) it is kept in
    // the pause's copy on a worker of its own, one write at a time, the
    // newest pause winning.
    void handOver(Unsaved unsaved, bool atPause = false);
    // Hands over at the next pause in typing (no call for 3 s): what
    // `unsaved` answers then, on this object's thread, kept in the pause's
    // copy. A hand-over at a pause meanwhile stands for it.
    void handOverAtPause(std::function<Unsaved()> unsaved);
    // keepUnsaved of the text handed over last, from any thread; nothing
    // once a newer text is kept. An end signal's keep: a pause's keep of
    // that text or an older one is needless then, and ends (or is given
    // up) within kEndBound before this returns.
    QString keepHandedOver();
    // The pause's copy goes, and a pause waited for is not kept (the
    // author answered "do not save"). On this object's thread.
    void dropPauseCopy();

    // The pause's copy that stands (empty: none).
    QString pauseCopy();
    // Whether the pause's worker has work, and a wait for it (for tests).
    bool pauseCopyPending();
    void waitForPauseCopies();

    // ----- The next start

    // The copies the note beside the book names (only looked at).
    static QStringList noted(const QString &workingFolder);

    // For tests: called on the keeping thread right before each step of a
    // keep (no lock held): decide, write aside, sync aside, place, sync
    // the folder, note, remove the copy replaced.
    enum class Step { Decide, Write, Sync, Place, Settle, Note, Unlink };
    static void setStepHook(std::function<void(Keep kind, Step step)> hook);

signals:
    // The window's text was handed over.
    void handedOver();

private:
    // What a keep decided to write.
    struct Plan {
        quint64 ticket = 0;
        Keep kind = Keep::Window;
        int bits = 0600;
        QDateTime taken;  // the copy's date: when its text was taken
        quint64 saved = 0;  // m_savedEdits when decided
    };
    // The copy of this run that stands.
    struct Copy {
        QString path;
        quint64 ticket = 0;
        QString text;
        Keep kind = Keep::Window;
        QString noteFolder;  // for a copy not beside the book
        QDateTime taken;
        QString book;  // the book it is a copy of
    };
    // A copy placed: where, and the copy it took the place of.
    struct Placed {
        bool stale = false;  // a newer text is kept: discarded
        QString path;        // empty: not placed (the aside says why)
        Copy replaced;
    };

    QString keepHandedOverNow();
    QString keep(const QString &text, const QString &eol, const BookFile::Names &names, const QStringList &elsewhere,
                 const QString &noteFolder, quint64 ticket, Keep kind, const QDateTime &taken);
    std::optional<Plan> decide(const QString &text, quint64 ticket, Keep kind, int bits, const QDateTime &taken);
    Placed place(const Plan &plan, const QString &text, const BookFile::Names &there, bool beside,
                 const QString &noteFolder, const QString &book, textfile::Aside &aside);
    bool stale(const Plan &plan) const;  // m_lock held
    // The notes: `added` named, `removed` no longer; false when a note
    // could not be written.
    static bool note(const Copy &added, const Copy &removed);
    // A copy no longer wanted: out of its note, then its file goes.
    static void drop(const Copy &gone);

    // The pause's worker.
    void atStep(Keep kind, Step step);
    // Whether a pause's keep is under way for the end (it writes, or notes
    // its copy); answers what it was.
    bool pauseBusy(bool busy);
    void endPauseKeep();
    void keepAtPause(Unsaved unsaved, quint64 ticket, const QDateTime &taken);
    void runPauseWorker();  // m_queueLock held
    void removePauseCopy();

    // Every text handed over or kept gets a ticket when it is taken.
    std::atomic<quint64> m_tickets{0};
    std::atomic<bool> m_stopping{false};

    // The state of the keeps, under m_lock (never held while a copy is
    // written or synced, nor while a note is written).
    OwnedMutex m_lock;
    QString m_savedText;       // what the book file holds
    quint64 m_savedEdits = 0;  // how often m_savedText was set
    QString m_handedOverBook;  // the book of the last hand-over
    Unsaved m_handedOver;      // the text handed over last, and its ticket
    quint64 m_handedOverTicket = 0;
    QDateTime m_handedOverTaken;  // when that text was taken
    quint64 m_keptTicket = 0;    // the newest text kept: in the copy, or the book
    std::atomic<quint64> m_pauseDropTo{0};  // pauses' texts up to this one are needless (set under m_lock)
    Copy m_copy;
    QSet<QString> m_used;  // names this run placed a copy at (never taken again)
    struct PauseAside {
        QString path;  // a pause's copy written aside, not placed yet
        quint64 ticket = 0;
    } m_pauseAside;

    // The pause's worker and what it has to do, under m_queueLock (never
    // held with m_lock).
    QThreadPool m_pauseWorker;
    OwnedMutex m_queueLock;
    std::optional<Unsaved> m_pauseNext;
    quint64 m_pauseNextTicket = 0;
    QDateTime m_pauseNextTaken;
    bool m_removeAsked = false;
    bool m_pauseRunning = false;
    // Whether a pause's keep is under way, for the end (a lock of its own,
    // taken with no other held but m_queueLock).
    std::mutex m_busyLock;
    std::condition_variable m_pauseChanged;
    bool m_pauseBusy = false;

    // The pause in typing that the next hand-over waits for.
    QTimer *m_pause = nullptr;
    std::function<Unsaved()> m_atPause;
};
