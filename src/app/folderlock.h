#pragma once
// One vaxo per working folder. A run holds a lock file in the working
// folder from start-up to its end (the file names its process and its
// computer, and the run keeps an exclusive file lock on it); a second run
// that finds the folder locked by a living vaxo does not start (two runs
// would write over each other's saves).
//
// What stands at the lock file's name decides:
// - nothing: the lock is made and held;
// - a lock of this computer that no one holds the file lock of: taken
//   over, whatever process it names (a process number comes round again,
//   after a reboot to any program of any user);
// - a lock a living vaxo holds: refused;
// - where the file system has no file locks, a lock of this computer is
//   taken over only when its process is gone or runs another program;
// - a lock of another computer: refused, never removed; the author is told
//   the computer and how to remove the file;
// - an empty or unreadable lock file (a start that was cut short): taken
//   over once it has not been refreshed for kQuietSeconds, refused before
//   (a vaxo started at the same moment may be writing it);
// - a folder, a link or any other special file of that name: refused,
//   never removed; the author is told how to remove it.
// A running vaxo refreshes its lock's time stamp every kRefreshSeconds.
// A refresh that finds the lock file gone or replaced makes it again by
// the rules above; when another vaxo holds the folder by then, the lock is
// lost: the run is told (onLost) and saves nothing there while it is. Every
// later refresh tries to take it again, and once the other vaxo has ended
// the lock is won back (onRegained).
//
//     FolderLock lock;
//     if (!lock.take(folder))
//         Prompts::message(lock.refusal());

#include <QString>

#include <functional>
#include <memory>

class QTimer;

class FolderLock {
public:
    static constexpr int kQuietSeconds = 10;
    static constexpr int kRefreshSeconds = 60;

    FolderLock();
    ~FolderLock();  // releases the lock
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // The lock file's name inside the working folder.
    static QString fileName();

    // Takes the lock of folder; false when it is refused (see above).
    // A folder where no lock file can be made (it cannot be written) is
    // not refused: nothing can be saved there either.
    bool take(const QString &folder);
    // After a failed take: what the author is told (it names the lock
    // file, and the computer of a lock of another).
    QString refusal() const { return m_refusal; }
    bool held() const { return m_fd >= 0; }
    void release();

    // Sets the held lock file's time stamp to now; the refresh timer does
    // this every kRefreshSeconds while the event loop runs. When the lock
    // file was removed or replaced, takes the lock again; when that is
    // refused, the lock is lost. A lost lock is taken again as soon as no
    // other run holds the folder. Answers whether the lock is held.
    bool refresh();
    // Whether a refresh lost the lock to another run, and what the author
    // is told then (onLost gets it once).
    bool lost() const { return !m_lost.isEmpty(); }
    QString lostMessage() const { return m_lost; }
    void setOnLost(std::function<void(const QString &message)> onLost) { m_onLost = std::move(onLost); }
    // Told (once each time) when a lost lock is won back.
    void setOnRegained(std::function<void(const QString &message)> onRegained) { m_onRegained = std::move(onRegained); }
    // The refresh timer of the held lock (none when no lock is held); tests
    // may shorten its period.
    QTimer *refreshTimer() const { return m_refresh.get(); }

private:
    // Makes and holds the lock file of folder (no timer); false with the
    // refusal set when refused.
    bool lockFolder(const QString &folder);
    // A lost lock taken again; true once it is held.
    bool winBack();

    int m_fd = -1;
    QString m_path;
    std::unique_ptr<QTimer> m_refresh;
    QString m_refusal;
    QString m_lost;
    std::function<void(const QString &)> m_onLost;
    std::function<void(const QString &)> m_onRegained;
    QString m_folder;  // the folder taken (kept while the lock is lost)
};
