#pragma once
// One vaxo per working folder. A run holds a lock file in the working
// folder from start-up to its end; a second run that finds the folder
// locked by a living vaxo does not start (two runs would write over each
// other's saves). A lock left behind by a run that crashed (its process is
// gone) is taken over.
//
//     FolderLock lock;
//     if (!lock.take(folder))
//         Prompts::message(lock.refusal());

#include <QString>

#include <memory>

class QLockFile;

class FolderLock {
public:
    FolderLock();
    ~FolderLock();  // releases the lock

    // The lock file's name inside the working folder.
    static QString fileName();

    // Takes the lock of folder; false when another living run holds it.
    // A folder where no lock file can be made (it cannot be written) is
    // not refused: nothing can be saved there either.
    bool take(const QString &folder);
    // After a failed take: what the author is told.
    QString refusal() const { return m_refusal; }
    bool held() const;
    void release();

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_refusal;
};
