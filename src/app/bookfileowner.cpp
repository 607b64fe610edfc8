#include "app/bookfileowner.h"

#include "app/bookfile.h"
#include "app/folderlock.h"
#include "app/recoverycopies.h"
#include "kits/threadmarks.h"
#include "kits/workerpools.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutexLocker>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace {
// The digest that tells whether the book file was changed outside vaxo.
constexpr auto kDigest = QCryptographicHash::Blake2b_256;

std::function<void(const QString &)> &beforePlaceHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

std::function<void()> &beforePageHook()
{
    static std::function<void()> hook;
    return hook;
}

// What stood in the book's place when the new book was to go there was no
// file (a link, a folder): it stays as it is.
QString notAFileMeanwhile()
{
    return QStringLiteral("something that is not a file was put in the book file's place while vaxo saved; it stays "
                          "as it is. Nothing was written; your text is still in the editor.");
}

QString failedMessage(const QString &book, const QString &why)
{
    return QStringLiteral("The book could not be saved to \"%1\": %2").arg(book, why);
}

// Keeps bytes in a copy beside the book: in the first copy name that is
// free or already holds exactly these bytes; never over other content.
bookfile::NewCopy keepOriginal(const QString &book, textfile::Encoding encoding, const QByteArray &bytes)
{
    return bookfile::writeNewCopy(
        [&](int n) { return bookfile::originalCopyName(book, encoding, n); },
        [&](const QString &path) { return textfile::writeBytes(path, bytes, {textfile::permissionsOf(book)}); },
        &bytes);
}

// The same file, not written since (its change time aside, which a rename
// sets).
bool sameContentStamp(const textfile::Stamp &a, const textfile::Stamp &b)
{
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size
           && a.modified == b.modified;
}

}  // namespace

QString BookFile::Names::book() const
{
    return QDir(folder).filePath(bookfile::bookFileName(base, version));
}

QString BookFile::Names::dated(const QDateTime &when, const QString &kind, int n) const
{
    return QDir(folder).filePath(bookfile::datedFileName(base, version, when, kind, n));
}

BookFile::BookFile(QObject *parent)
    : QObject(parent)
    , m_recovery(std::make_unique<RecoveryCopies>())
{
    for (QThreadPool *pool : {&m_worker, &m_copies}) {
        pool->setMaxThreadCount(1);
        pool->setExpiryTimeout(-1);
    }
    connect(
        this, &BookFile::resultsWaiting, this,
        [this] { tell(); }, Qt::QueuedConnection);
}

BookFile::~BookFile()
{
    end();
}

void BookFile::end()
{
    m_stopping = true;
    // Nor is a Desktop copy, but for the newest the end gives its time to
    // (endCopies): those not begun go, and the one under way is given up,
    // its page left to stop on its own (its old copy stays as it was). A
    // save under way is written.
    finishCopies();
    threadmarks::waitForDone(m_worker);
    threadmarks::waitForDone(m_copies);
    m_recovery->end();
}

void BookFile::setBeforePlaceHook(std::function<void(const QString &book)> hook)
{
    beforePlaceHook() = std::move(hook);
}

void BookFile::setBeforePageHook(std::function<void()> hook)
{
    beforePageHook() = std::move(hook);
}

// ----- The load

BookFile::Loaded BookFile::load(const QString &path)
{
    QMutexLocker state(&m_state);
    Loaded out;
    m_digest.clear();
    m_stamp = {};
    m_unkeptOriginal = QByteArray();
    m_unread.clear();
    m_unreadReason.clear();
    m_encoding = textfile::Encoding::Utf8;

    // Only a real file is the book: never a link (whose target may be any
    // file of the system) or a device, folder or pipe.
    const textfile::Kind kind = textfile::kindOf(path);
    if (const QString refused = bookfile::refusedBookFile(path, kind); !refused.isEmpty()) {
        out.outcome = Loaded::Outcome::Refused;
        out.messages << refused;
        return out;
    }
    if (kind == textfile::Kind::Missing)
        return out;

    // The bytes are read once: a book that is not UTF-8 keeps exactly the
    // bytes that were read. A file that changes while it is read gets no
    // stamp, so the first save reads it again.
    const textfile::Stamp before = textfile::stampOf(path);
    QByteArray bytes;
    const textfile::Result r = textfile::readBytes(path, &bytes);
    if (!r.ok) {
        // The book stands but its text could not be had: no save of this
        // run may write over it.
        qDebug() << "load:" << path << r.error;
        m_unread = path;
        m_unreadReason = r.error;
        out.outcome = Loaded::Outcome::Unread;
        out.messages << bookfile::unreadBookMessage(path, r.error);
        return out;
    }
    const textfile::Stamp after = textfile::stampOf(path);
    if (before == after)
        m_stamp = after;
    m_digest = QCryptographicHash::hash(bytes, kDigest);
    qsizetype stray = 0;
    out.text = textfile::decode(bytes, &m_encoding, &stray);
    out.outcome = Loaded::Outcome::Loaded;
    if (m_encoding != textfile::Encoding::Utf8) {
        // The original bytes are kept beside the book before anything
        // writes the book as UTF-8; until they are, no save writes over it.
        const bookfile::NewCopy kept = keepOriginal(path, m_encoding, bytes);
        if (!kept.ok)
            m_unkeptOriginal = bytes;
        out.messages << bookfile::foreignEncodingMessage(path, m_encoding, stray, kept.path,
                                                         kept.ok ? QString() : kept.error);
    }
    return out;
}

// ----- Saves

QString BookFile::barred(const QString &book)
{
    // After a load that could not read the book, the editor never held its
    // text: whatever a save wrote would replace the book's text.
    if (!m_unread.isEmpty())
        return failedMessage(m_unread, bookfile::unreadBookSaveReason(m_unreadReason));
    // A working folder that another run holds now gets no saves; the lock
    // is looked at first (a lock file removed since the last refresh is
    // made again, a lost lock taken again when it is free).
    if (m_lock) {
        m_lock->refresh();
        if (m_lock->lost())
            return failedMessage(book, bookfile::folderLostReason());
    }
    return {};
}

void BookFile::enqueue(QThreadPool &pool, std::function<std::function<void()>()> work)
{
    ++m_jobs;
    threadmarks::startMarked(pool, [this, work = std::move(work)] {
        std::function<void()> told = work();
        {
            QMutexLocker lock(&m_tellLock);
            m_toTell.push_back(std::move(told));
        }
        emit resultsWaiting(QPrivateSignal());
    });
}

void BookFile::tell()
{
    std::vector<std::function<void()>> told;
    {
        QMutexLocker lock(&m_tellLock);
        told.swap(m_toTell);
    }
    for (auto &t : told) {
        --m_jobs;
        t();
    }
}

void BookFile::finish()
{
    // What is told may ask for more (a save's Desktop copy): until none is
    // under way.
    for (int round = 0; round < 8 && m_jobs > 0; ++round) {
        threadmarks::waitForDone(m_worker);
        threadmarks::waitForDone(m_copies);
        tell();
    }
}

void BookFile::finishSaves()
{
    for (int round = 0; round < 8 && m_savesPending > 0; ++round) {
        threadmarks::waitForDone(m_worker);
        tell();
    }
}

void BookFile::waitForWrites()
{
    threadmarks::waitForDone(m_worker);
}

void BookFile::whenSavesTold(std::function<void()> then)
{
    if (m_savesPending == 0)
        then();
    else
        m_whenSavesTold.push_back(std::move(then));
}

void BookFile::setSavedText(const QString &text)
{
    m_savedText = text;
    m_recovery->setSavedText(text);
}

void BookFile::save(Save request, std::function<void(const Saved &)> done)
{
    ++m_savesPending;
    // The text of every hand-over so far is this text or older.
    const quint64 handOvers = m_recovery->newestTicket();
    {
        QMutexLocker lock(&m_waitLock);
        if (m_waiting) {
            // The save that waits writes this newer text in its place, and
            // is whatever either asked for.
            request.datedCopy = request.datedCopy || m_waiting->request.datedCopy;
            request.finishSound = request.finishSound || m_waiting->request.finishSound;
            m_waiting->request = std::move(request);
            m_waiting->done.push_back(std::move(done));
            m_waiting->handOvers = handOvers;
            return;
        }
        m_waiting = Waiting{std::move(request), {}, handOvers};
        m_waiting->done.push_back(std::move(done));
    }
    // One job for the first waiting save; the others join it.
    enqueue(m_worker, [this]() -> std::function<void()> {
        Waiting waiting;
        {
            QMutexLocker lock(&m_waitLock);
            waiting = std::move(*m_waiting);
            m_waiting.reset();
        }
        Saved saved = saveNow(waiting.request);
        saved.datedCopy = waiting.request.datedCopy;
        saved.finishSound = waiting.request.finishSound;
        // The book holds this text: a copy of it or of an older one goes
        // now, here (the window may be held busy long after).
        if (saved.ok)
            m_recovery->saveLanded(waiting.request.names.book(), saved.text, waiting.handOvers, waiting.request.when,
                                   saved.bookStamp);
        return [this, saved, done = std::move(waiting.done)] {
            if (saved.ok)
                m_savedText = saved.text;
            // Told once; then every request it carried gets its answer.
            emit saveTold(saved);
            for (const auto &d : done) {
                if (d)
                    d(saved);
            }
            m_savesPending -= int(done.size());
            if (m_savesPending == 0) {
                for (auto &then : std::exchange(m_whenSavesTold, {}))
                    then();
            }
        };
    });
}

bool BookFile::keepOutsideVersion(const Names &names, const QDateTime &when, QStringList *copies, QString *error)
{
    // What stands there now against what this run last read or wrote: a
    // file whose stamp is unchanged is not read again, one only touched is
    // the same, and a file that is gone has nothing to keep.
    const QString book = names.book();
    const textfile::Stamp stamp = textfile::stampOf(book);
    if (!stamp.exists || textfile::kindOf(book) != textfile::Kind::Regular || stamp == m_stamp)
        return true;
    QByteArray found;
    const textfile::Result digested = textfile::digestOf(book, kDigest, &found);
    if (!digested.ok) {
        *error = QStringLiteral("it could not be read to see whether it was changed outside vaxo (%1). Nothing was "
                                "written; your text is still in the editor.")
                     .arg(digested.error);
        return false;
    }
    if (found == m_digest) {
        m_stamp = stamp;
        return true;
    }
    QByteArray bytes;
    const textfile::Result read = textfile::readBytes(book, &bytes);
    const bookfile::NewCopy kept =
        read.ok ? bookfile::writeNewCopy([&](int n) { return names.dated(when, QStringLiteral("outside"), n); },
                                         [&](const QString &path) {
                                             // Synced with its folder: it is someone's work.
                                             return textfile::writeBytes(path, bytes, {stamp.permissions, nullptr, true});
                                         })
                : bookfile::NewCopy{false, names.dated(when, QStringLiteral("outside")), read.error};
    if (!kept.ok) {
        *error = bookfile::outsideChangeUnkeptReason(kept.path, kept.error);
        return false;
    }
    // Kept: a save that fails from here on does not keep it again.
    m_digest = QCryptographicHash::hash(bytes, kDigest);
    m_stamp = stamp;
    *copies << kept.path;
    return true;
}

textfile::Result BookFile::lookAtDisplaced(const QString &displaced, const Names &names, const QDateTime &when,
                                           QStringList *copies)
{
    const textfile::Stamp stamp = textfile::stampOf(displaced);
    if (!stamp.exists)
        return {true, {}};
    if (textfile::kindOf(displaced) != textfile::Kind::Regular)
        return {false, notAFileMeanwhile()};
    // Unchanged since the look before the write (the exchange itself sets
    // only its change time): the file this run last read or wrote.
    if (sameContentStamp(stamp, m_stamp))
        return {true, {}};
    QByteArray found;
    const textfile::Result digested = textfile::digestOf(displaced, kDigest, &found);
    if (digested.ok && found == m_digest)
        return {true, {}};
    // Written from outside while this save ran (or unreadable now): kept
    // as it is, moved to a name of its own, never copied.
    const bookfile::NewCopy moved =
        bookfile::moveToNewName(displaced, [&](int n) { return names.dated(when, QStringLiteral("outside"), n); });
    if (!moved.ok)
        return {false, bookfile::outsideChangeUnkeptReason(moved.path, moved.error)};
    *copies << moved.path;
    return {true, {}};
}

BookFile::Saved BookFile::saveNow(const Save &request)
{
    QMutexLocker state(&m_state);
    const Names &names = request.names;
    const QString book = names.book();
    Saved out;
    out.text = request.text;
    auto failed = [&](const QString &why) {
        out.messages << failedMessage(book, why);
        return out;
    };
    if (!QFileInfo(names.folder).isDir())
        return failed(QStringLiteral("the folder does not exist. Nothing was written; your text is still in the "
                                     "editor."));
    // Nothing is written beside or through a book file that is not a real file.
    if (const QString refused = bookfile::refusedBookFile(book, textfile::kindOf(book)); !refused.isEmpty())
        return failed(refused + QStringLiteral(" Nothing was written; your text is still in the editor."));
    if (!m_unkeptOriginal.isNull()) {
        const bookfile::NewCopy kept = keepOriginal(book, m_encoding, m_unkeptOriginal);
        if (!kept.ok)
            return failed(QStringLiteral("its original bytes could not be kept in \"%1\" first: %2")
                              .arg(kept.path, kept.error));
        m_unkeptOriginal = QByteArray();
    }
    // What was written there from outside is kept before it is replaced.
    QStringList outside;
    QString why;
    if (!keepOutsideVersion(names, request.when, &outside, &why))
        return failed(why);
    const QString content = bookfile::bookFileContent(request.text, request.eol);

    // The copies are as private as the book; a dated copy never replaces
    // another (a second save within the second gets "-2", and on).
    // Their temporary files carry when the text was taken.
    textfile::Options asTheBook{textfile::permissionsOf(book)};
    asTheBook.taken = request.when;
    bookfile::NewCopy dated{true, {}, {}};
    if (request.datedCopy)
        dated = bookfile::writeNewCopy([&](int n) { return names.dated(request.when, {}, n); },
                                       [&](const QString &path) { return textfile::write(path, content, asTheBook); });

    // The book is put in place by an exchange: what stood there until that
    // moment is looked at, and kept when it was written from outside
    // meanwhile. Where the file system cannot exchange, the book is looked
    // at once more right before the rename.
    QCryptographicHash digest(kDigest);
    textfile::Stamp written;
    textfile::Options options;
    options.digest = &digest;
    options.syncFolder = true;
    options.written = &written;
    options.taken = request.when;
    if (const auto &hook = beforePlaceHook())
        options.beforePlace = [&hook, &book] { hook(book); };
    options.displaced = [&](const QString &displaced) {
        return lookAtDisplaced(displaced, names, request.when, &outside);
    };
    options.lastLook = [&]() -> textfile::Result {
        // As the exchange would find it: a link or a folder put in the
        // book's place stays, and nothing is written.
        if (const textfile::Kind kind = textfile::kindOf(book);
            kind == textfile::Kind::Link || kind == textfile::Kind::Other)
            return {false, notAFileMeanwhile()};
        QString error;
        if (!keepOutsideVersion(names, request.when, &outside, &error))
            return {false, error};
        return {true, {}};
    };
    const textfile::Result r = textfile::write(book, content, options);
    if (r.ok) {
        m_digest = digest.result();
        m_stamp = written;
        out.bookStamp = written;
    } else if (r.placed) {
        // In place, but not confirmed: the book holds the new text (no
        // change from outside at the next save), as far as it can be read.
        QByteArray now;
        if (textfile::digestOf(book, kDigest, &now).ok && now == digest.result()) {
            m_digest = now;
            m_stamp = textfile::stampOf(book);
        }
    }
    out.ok = r.ok;
    out.written = r.ok || r.placed;
    if (!r.ok) {
        out.messages << (r.placed ? QStringLiteral("The book file \"%1\" holds the text of this save, but the disk "
                                                   "did not confirm that it keeps it: %2. Your text is still in the "
                                                   "editor; save again once the disk works.")
                                        .arg(book, r.error)
                                  : failedMessage(book, r.error));
    }
    for (const QString &copy : outside)
        out.messages << bookfile::outsideChangeMessage(book, copy);
    if (r.ok && !dated.ok)
        out.messages << QStringLiteral("The dated copy \"%1\" could not be written: %2").arg(dated.path, dated.error);
    return out;
}

void BookFile::writeDesktopCopy(const QString &path, DesktopPage page, const QString &eol, int permissions,
                                std::function<void(const QString &error)> done)
{
    auto run = std::make_shared<DesktopRun>();
    {
        QMutexLocker lock(&m_copiesLock);
        // Once the end has begun, the newest copy is the one it finishes.
        if (m_copiesDeadline) {
            for (const DesktopCopy &older : m_copiesUnderWay)
                older.run->stop.store(true);
        }
        m_copiesUnderWay.push_back({path, run});
    }
    enqueue(m_copies, [this, path, page = std::move(page), eol, permissions, run,
                       done = std::move(done)]() mutable -> std::function<void()> {
        // A copy stopped (the book file goes, or a newer copy is the one
        // the end finishes) writes nothing; so does a page stopped on the
        // way (none), and a copy the end gave up.
        const bool made = !run->stop.load() && pageOf(run, std::move(page));
        const bool writes = made && !run->stop.load();
        textfile::Result r;
        if (writes) {
            // A write the end gives up stops at its next part, and its
            // temporary file goes.
            r = textfile::writeByteParts(
                path,
                [&](const textfile::PutBytes &put) {
                    return bookfile::desktopCopy(run->page, eol, [&](QByteArrayView part) {
                        return !run->givenUp.load() && put(part);
                    });
                },
                {permissions});
        }
        bool stopped = !writes;
        if (made) {
            std::lock_guard<std::mutex> lock(run->lock);
            run->writing = false;
            run->written = writes && r.ok;
            stopped = stopped || (!r.ok && run->givenUp.load());
            run->page = QByteArray();
            run->changed.notify_all();
        }
        {
            QMutexLocker lock(&m_copiesLock);
            std::erase_if(m_copiesUnderWay, [&](const DesktopCopy &c) { return c.run == run; });
        }
        if (stopped)
            return [] {};
        return [done, error = r.ok ? QString() : r.error] {
            if (done)
                done(error);
        };
    });
}

bool BookFile::pageOf(const std::shared_ptr<DesktopRun> &run, DesktopPage page)
{
    // Made on the pages' own thread: a page that takes long (a huge book's,
    // a loaded machine) and looks at its stop only now and then is never
    // waited for once the end gives the copy up (the run's end does not
    // wait for that pool either), and no other work holds it up.
    threadmarks::startMarked(workerpools::desktopPages(), [run, page = std::move(page)] {
        if (const auto &hook = beforePageHook())
            hook();
        QByteArray made = run->stop.load() ? QByteArray() : page(&run->stop);
        std::lock_guard<std::mutex> lock(run->lock);
        run->page = std::move(made);
        run->made = true;
        run->changed.notify_all();
    });
    std::unique_lock<std::mutex> lock(run->lock);
    run->changed.wait(lock, [&] { return run->made || run->givenUp.load(); });
    if (run->givenUp.load())
        return false;
    // From here the end waits for the write to stop.
    run->writing = true;
    return true;
}

void BookFile::endCopies(QDeadlineTimer deadline, const QString &noteFolder, const QString &book)
{
    QMutexLocker lock(&m_copiesLock);
    m_copiesDeadline = deadline;
    m_copiesNoteFolder = noteFolder;
    m_copiesBook = book;
    for (size_t k = 0; k + 1 < m_copiesUnderWay.size(); ++k)
        m_copiesUnderWay[k].run->stop.store(true);
}

QString BookFile::giveUpCopies()
{
    std::vector<DesktopCopy> underWay;
    {
        QMutexLocker lock(&m_copiesLock);
        underWay = m_copiesUnderWay;
    }
    // All of them first: none begins once the one before it is given up.
    for (const DesktopCopy &c : underWay) {
        std::lock_guard<std::mutex> lock(c.run->lock);
        c.run->stop.store(true);
        c.run->givenUp.store(true);
        c.run->changed.notify_all();
    }
    QString path;
    for (const DesktopCopy &c : underWay) {
        // A write under way stops at its next part (the disk's own calls
        // aside): nothing half made stays on the Desktop.
        std::unique_lock<std::mutex> lock(c.run->lock);
        c.run->changed.wait(lock, [&] { return !c.run->writing; });
        if (!c.run->written)
            path = c.path;
    }
    return path;
}

void BookFile::finishCopies()
{
    std::optional<QDeadlineTimer> deadline;
    {
        QMutexLocker lock(&m_copiesLock);
        deadline = m_copiesDeadline;
    }
    // The newest copy the end finishes, within its time.
    if (deadline && m_copies.waitForDone(int(std::max<qint64>(0, deadline->remainingTime()))))
        return;
    const QString path = giveUpCopies();
    m_copies.clear();
    // The copy on the Desktop stays as it was: the next start says so.
    if (deadline && !path.isEmpty() && !m_copiesNoteFolder.isEmpty())
        bookfile::noteOlderDesktopCopy(m_copiesNoteFolder, path, m_copiesBook);
}
