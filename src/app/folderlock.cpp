#include "app/folderlock.h"

#include <QDebug>
#include <QDir>
#include <QLockFile>

FolderLock::FolderLock() = default;

FolderLock::~FolderLock()
{
    release();
}

QString FolderLock::fileName()
{
    return QStringLiteral(".vaxo.lock");
}

bool FolderLock::take(const QString &folder)
{
    release();
    m_refusal.clear();
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(fileName()));
    // Only a lock whose process is gone counts as stale, however old it is:
    // a run may last for days.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return true;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        // No lock file can be made (a folder that cannot be written, a full
        // disk): nothing can be saved over another run's work either.
        qWarning().noquote() << "working folder not locked:" << folder << "error" << int(lock->error());
        return true;
    }
    qint64 pid = 0;
    QString host, app;
    const QString who = lock->getLockInfo(&pid, &host, &app)
                            ? QStringLiteral("Another vaxo (process %1) is working").arg(pid)
                            : QStringLiteral("Another vaxo is working");
    m_refusal = who
                + QStringLiteral(" in the working folder \"%1\". Two at once would write over each other's saves, "
                                 "so this one ends now and changes nothing. Go on in the vaxo that is open.")
                      .arg(QDir::toNativeSeparators(folder));
    return false;
}

bool FolderLock::held() const
{
    return m_lock && m_lock->isLocked();
}

void FolderLock::release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}
