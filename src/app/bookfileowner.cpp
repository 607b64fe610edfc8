#include "app/bookfileowner.h"

#include "app/bookfile.h"
#include "app/folderlock.h"
#include "kits/wholefolder.h"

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

// The note beside the book that names the recovery copies written there,
// and the one in the note folder that names those written elsewhere (one
// whole path a line).
const QString kElsewhereNote = QStringLiteral("vaxo-recovered.txt");

// A hidden folder that an Output run cut short left, kept at a start: what
// it holds that the folder standing in its place lacks, or why it could
// not be put back where none stands.
QString keptMessage(const QString &hidden, const QString &product, const QStringList &lacking, const QString &why)
{
    const QString kept = QStringLiteral("vaxo keeps the hidden folder \"%1\" that an Output run cut short (a kill, a "
                                        "power cut) left: ")
                             .arg(hidden);
    if (!why.isEmpty())
        return kept
               + QStringLiteral("it could not be put back as \"%1\" (%2). Take from it what you want to keep.")
                     .arg(product, why);
    return kept
           + QStringLiteral("it holds what \"%1\" lacks: %2%3. Take from it what you want to keep; a start removes "
                            "it once \"%1\" holds everything it holds.")
                 .arg(product, lacking.mid(0, 5).join(QStringLiteral(", ")),
                      lacking.size() > 5 ? QStringLiteral(" and %1 more").arg(lacking.size() - 5) : QString());
}

std::function<void(const QString &)> &beforePlaceHook()
{
    static std::function<void(const QString &)> hook;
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

// Appends a line to a note, making its folder when missing.
void note(const QString &folder, const QString &name, const QString &line)
{
    if (!QDir().mkpath(folder)) {
        qWarning().noquote() << "the recovery note's folder could not be made:" << folder;
        return;
    }
    // In place before the sync, as the copy it names is.
    const textfile::Result r =
        textfile::appendLine(QDir(folder).filePath(name), line, QStringLiteral("\n"), {.placeFirst = true});
    if (!r.ok)
        qWarning().noquote() << "the recovery note could not be written:" << r.error;
}

// The paths a note names (whole paths, or names in `folder` when it is
// given), of those that stand as regular files; the note goes unless it is
// only looked at.
QStringList namedIn(const QString &notePath, const QString &folder, bool lookOnly = false)
{
    QStringList copies;
    if (textfile::kindOf(notePath) != textfile::Kind::Regular)
        return copies;
    QString names;
    const textfile::Result read = textfile::read(notePath, &names);
    if (!read.ok) {
        qWarning().noquote() << "the recovery note could not be read:" << read.error;
        return copies;
    }
    for (const QString &line : names.split(u'\n')) {
        const QString name = line.trimmed();
        if (name.isEmpty())
            continue;
        QString path;
        if (folder.isEmpty()) {
            if (!QDir::isAbsolutePath(name))
                continue;
            path = name;
        } else {
            // A name in the working folder: one that leads elsewhere is
            // not told of.
            if (name.contains(u'/') || name == u".." || name == u".")
                continue;
            path = QDir(folder).filePath(name);
        }
        if (textfile::kindOf(path) == textfile::Kind::Regular && !copies.contains(path))
            copies << path;
    }
    if (!lookOnly)
        QFile::remove(notePath);
    return copies;
}

// Moves a file to the first of nameFor(1), nameFor(2), ... (at most 999)
// where nothing stands, never over anything.
bookfile::NewCopy moveToNewName(const QString &path, const std::function<QString(int n)> &nameFor)
{
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n <= 999; ++n) {
        const QString to = nameFor(n);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(to).constData(), RENAME_NOREPLACE)
            == 0)
            return {true, to, {}};
        if (errno == EEXIST)
            continue;
        // A file system without the flag: a plain rename while nothing
        // stands there.
        if ((errno == EINVAL || errno == ENOSYS) && textfile::kindOf(to) == textfile::Kind::Missing
            && ::rename(from.constData(), QFile::encodeName(to).constData()) == 0)
            return {true, to, {}};
        return {false, to, QString::fromLocal8Bit(std::strerror(errno))};
    }
    return {false, nameFor(1), QStringLiteral("every name for the copy is taken")};
}

// Whether a temporary file stands for a file of the author's text: the
// book, a dated copy, a recovery copy.
bool holdsBookText(const QString &target)
{
    return target.endsWith(QLatin1String(".qxm"), Qt::CaseInsensitive);
}

// The digest of a file's bytes, empty when it cannot be read.
QByteArray digestOfFile(const QString &path)
{
    QByteArray digest;
    return textfile::digestOf(path, kDigest, &digest).ok ? digest : QByteArray();
}

// The temporary files of the author's text that writes cut short left in
// folder: those empty or holding text known already (the book's, a copy
// kept or to be told) go; every other one is given a dated name of its own
// beside where it stands (never over a file) and named in `whole` or
// `partial`; where it cannot be, it stays as it is, named all the same.
// Digests of texts, made at their first use.
class KnownTexts {
public:
    explicit KnownTexts(std::function<QSet<QByteArray>()> make) : m_make(std::move(make)) {}
    QSet<QByteArray> &digests()
    {
        if (m_make)
            m_digests = std::exchange(m_make, {})();
        return m_digests;
    }

private:
    std::function<QSet<QByteArray>()> m_make;
    QSet<QByteArray> m_digests;
};

void keepCutShortText(const QString &folder, const BookFile::Names &names, KnownTexts *known,
                      QStringList *removed, QStringList *whole, QStringList *partial)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const textfile::Temporary t = textfile::temporaryOf(name, folder);
        const QString path = dir.filePath(name);
        if (!t.ours || t.running || !holdsBookText(t.target) || textfile::kindOf(path) != textfile::Kind::Regular)
            continue;
        // Another book's (or a file of that kind of any name): not this
        // book's text, and not this start's to touch.
        if (!names.base.isEmpty() && !bookfile::isOfBook(t.target, names.base, names.version))
            continue;
        QByteArray bytes;
        const bool read = textfile::readBytes(path, &bytes).ok;
        if (read) {
            const QByteArray digest = QCryptographicHash::hash(bytes, kDigest);
            if (bytes.isEmpty() || known->digests().contains(digest)) {
                if (QFile::remove(path))
                    *removed << path;
                continue;
            }
            known->digests().insert(digest);
        }
        const bool wasWhole = read && bookfile::isWholeBookFile(bytes);
        // Dated by when it was last written.
        const QDateTime when = QFileInfo(path).lastModified();
        const QString kind = wasWhole ? QStringLiteral("recovered") : QStringLiteral("cut-short");
        BookFile::Names there = names;
        there.folder = folder;
        const auto nameFor = [&](int n) {
            if (!there.base.isEmpty())
                return there.dated(when, kind, n);
            // No book named: after the name the file stood for.
            return dir.filePath(QFileInfo(t.target).completeBaseName() + QStringLiteral("--")
                                + bookfile::timeStamp(when) + u'-' + kind
                                + (n > 1 ? u'-' + QString::number(n) : QString()) + QStringLiteral(".qxm"));
        };
        const bookfile::NewCopy moved = moveToNewName(path, nameFor);
        if (!moved.ok)
            qWarning().noquote() << "what a write cut short left could not be given a name of its own:" << path
                                 << moved.error;
        const QString kept = moved.ok ? moved.path : path;
        qInfo().noquote() << "kept what a write cut short left:" << kept;
        (wasWhole ? whole : partial)->append(kept);
    }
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
    , m_pause(new QTimer(this))
{
    for (QThreadPool *pool : {&m_worker, &m_copies, &m_pauseWorker}) {
        pool->setMaxThreadCount(1);
        pool->setExpiryTimeout(-1);
    }
    m_pause->setSingleShot(true);
    m_pause->setInterval(3000);
    connect(m_pause, &QTimer::timeout, this, [this] {
        if (const auto unsaved = std::exchange(m_atPause, {}))
            handOver(unsaved(), true);
    });
}

BookFile::~BookFile()
{
    // A pause's copy is not written any more (one that a save or "do not
    // save" made needless still goes).
    m_stopping = true;
    // Nor is a Desktop copy, but for the newest the end gives its time to
    // (endCopies): those not begun go, and the one under way stops making
    // its page (its old copy stays as it was). A save under way is
    // written.
    finishCopies();
    m_pauseWorker.waitForDone();
    m_worker.waitForDone();
    m_copies.waitForDone();
}

void BookFile::setBeforePlaceHook(std::function<void(const QString &book)> hook)
{
    beforePlaceHook() = std::move(hook);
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
    m_permissions = after.permissions;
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
    pool.start([this, work = std::move(work)] {
        std::function<void()> told = work();
        {
            QMutexLocker lock(&m_tellLock);
            m_toTell.push_back(std::move(told));
        }
        QMetaObject::invokeMethod(this, [this] { tell(); }, Qt::QueuedConnection);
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
        m_worker.waitForDone();
        m_copies.waitForDone();
        tell();
    }
}

void BookFile::finishSaves()
{
    for (int round = 0; round < 8 && m_savesPending > 0; ++round) {
        m_worker.waitForDone();
        tell();
    }
}

void BookFile::waitForWrites()
{
    m_worker.waitForDone();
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
    QMutexLocker lock(&m_unsavedLock);
    m_savedText = text;
}

void BookFile::save(Save request, std::function<void(const Saved &)> done)
{
    ++m_savesPending;
    // The text of every hand-over so far is this text or older.
    const quint64 handOvers = m_tickets;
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
        return [this, saved, done = std::move(waiting.done), handOvers = waiting.handOvers,
                book = waiting.request.names.book()] {
            if (saved.ok) {
                setSavedText(saved.text);
                // The book holds the text of the last pause, or newer: its
                // copy is needless.
                if (book == m_handedOverBook)
                    dropPauseCopyUpTo(handOvers);
            }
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
        moveToNewName(displaced, [&](int n) { return names.dated(when, QStringLiteral("outside"), n); });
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
    if (textfile::stampOf(book).exists)
        m_permissions = textfile::permissionsOf(book);
    const QString content = bookfile::bookFileContent(request.text, request.eol);

    // The copies are as private as the book; a dated copy never replaces
    // another (a second save within the second gets "-2", and on).
    const textfile::Options asTheBook{textfile::permissionsOf(book)};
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
    auto stop = std::make_shared<std::atomic<bool>>(false);
    {
        QMutexLocker lock(&m_copiesLock);
        // Once the end has begun, the newest copy is the one it finishes.
        if (m_copiesDeadline) {
            for (const DesktopCopy &older : m_copiesUnderWay)
                older.stop->store(true);
        }
        m_copiesUnderWay.push_back({path, stop});
    }
    enqueue(m_copies, [this, path, page = std::move(page), eol, permissions, stop,
                       done = std::move(done)]() -> std::function<void()> {
        // A copy stopped (the book file goes, or a newer copy is the one
        // the end finishes) writes nothing; so does a page stopped on the
        // way (none).
        const QByteArray made = stop->load() ? QByteArray() : page(stop.get());
        const bool stopped = stop->load();
        textfile::Result r;
        if (!stopped) {
            r = textfile::writeByteParts(
                path, [&](const textfile::PutBytes &put) { return bookfile::desktopCopy(made, eol, put); },
                {permissions});
        }
        {
            QMutexLocker lock(&m_copiesLock);
            std::erase_if(m_copiesUnderWay, [&](const DesktopCopy &c) { return c.stop == stop; });
        }
        if (stopped)
            return [] {};
        return [done, error = r.ok ? QString() : r.error] {
            if (done)
                done(error);
        };
    });
}

void BookFile::endCopies(QDeadlineTimer deadline, const QString &noteFolder, const QString &book)
{
    QMutexLocker lock(&m_copiesLock);
    m_copiesDeadline = deadline;
    m_copiesNoteFolder = noteFolder;
    m_copiesBook = book;
    for (size_t k = 0; k + 1 < m_copiesUnderWay.size(); ++k)
        m_copiesUnderWay[k].stop->store(true);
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
    QString path;
    {
        QMutexLocker lock(&m_copiesLock);
        for (const DesktopCopy &c : m_copiesUnderWay) {
            c.stop->store(true);
            path = c.path;
        }
    }
    m_copies.clear();
    // The copy on the Desktop stays as it was: the next start says so.
    if (deadline && !path.isEmpty() && !m_copiesNoteFolder.isEmpty())
        bookfile::noteOlderDesktopCopy(m_copiesNoteFolder, path, m_copiesBook);
}

// ----- Edits never saved

QString BookFile::keepUnsaved(const QString &text, const QString &eol, const Names &names, const QStringList &elsewhere,
                              const QString &noteFolder)
{
    // The window's text of now: newer than any handed over.
    return keep(text, eol, names, elsewhere, noteFolder, ++m_tickets, Keep::Window);
}

namespace {
// Writes a recovery copy of the author's text: in place of `replace` when
// it is given and takes it (a name beside the book claimed for a new copy
// when `claimed`), else under a new dated "-recovered" name beside the
// book or in the first of `elsewhere` that takes it. `write` writes one
// path; its `placed` runs right after the rename: `placed` of this call,
// which answers whether the path is new to the notes, then its note.
// Nothing more is tried once `given up` answers true.
bookfile::NewCopy writeRecoveryCopy(
    const BookFile::Names &names, const QStringList &elsewhere, const QString &noteFolder, const QString &replace,
    bool claimed, const std::function<textfile::Result(const QString &path, const std::function<void()> &placed)> &write,
    const std::function<bool(const QString &path)> &placed, const std::function<bool()> &givenUp)
{
    const auto noted = [&](const QString &path, bool beside) {
        if (!placed(path))
            return;
        if (beside)
            note(QFileInfo(path).absolutePath(), bookfile::recoveryNoteName(), QFileInfo(path).fileName());
        else
            note(noteFolder, kElsewhereNote, path);
    };
    if (!replace.isEmpty()) {
        const textfile::Result r = write(replace, [&] {
            if (claimed)
                noted(replace, true);
            else
                placed(replace);
        });
        if (r.ok || givenUp())
            return {r.ok, replace, r.error};
        qWarning().noquote() << "the edits not saved could not be kept in" << replace << ":" << r.error;
    }
    const QDateTime now = QDateTime::currentDateTime();
    QStringList places{names.folder};
    places << elsewhere;
    bookfile::NewCopy copy;
    for (qsizetype i = 0; i < places.size(); ++i) {
        if (places[i].isEmpty() || !QFileInfo(places[i]).isDir())
            continue;
        BookFile::Names there = names;
        there.folder = places[i];
        copy = bookfile::writeNewCopy([&](int n) { return there.dated(now, QStringLiteral("recovered"), n); },
                                      [&](const QString &path) { return write(path, [&] { noted(path, i == 0); }); });
        if (copy.ok || givenUp())
            return copy;
        qWarning().noquote() << "the edits not saved could not be kept in" << copy.path << ":" << copy.error;
    }
    copy.ok = false;
    return copy;
}

// A copy's text written part by part, in place as soon as it is whole,
// then synced (a kill while a slow disk syncs loses nothing written).
textfile::Options copyOptions(int bits, const std::function<void()> &placed)
{
    textfile::Options options{bits, nullptr, true};
    options.placeFirst = true;
    options.placed = placed;
    return options;
}
}  // namespace

QString BookFile::keep(const QString &text, const QString &eol, const Names &names, const QStringList &elsewhere,
                       const QString &noteFolder, quint64 ticket, Keep kind)
{
    QString replace;
    bool claimed = false;
    int bits = 0600;
    {
        QMutexLocker lock(&m_unsavedLock);
        // A newer text is kept already (in a copy, or the book).
        if (ticket <= m_keptTicket || (kind == Keep::Pause && !pauseCurrent(ticket)))
            return {};
        // Unsaved: what a save would write differs from what the last load
        // or save left in the book file, and from the copy in place.
        // Neither is made here (a big book's copy costs an end signal's
        // thread its time).
        if (text == m_recoveredText || bookfile::sameBookFileContent(text, m_savedText)) {
            m_keptTicket = ticket;
            return {};
        }
        // The copy of a text handed over (or of a pause) holds older text:
        // this one takes its place, whole, under its name (which the note
        // names already). Where none stands, keeps that run at once write
        // to one new name beside the book, the first to come claiming it:
        // one copy, which the newest text holds.
        replace = m_handedOverCopy;
        if (replace.isEmpty() && m_claimedCopy.isEmpty() && QFileInfo(names.folder).isDir()) {
            const QDateTime now = QDateTime::currentDateTime();
            for (int n = 1; n <= 999 && m_claimedCopy.isEmpty(); ++n) {
                const QString path = names.dated(now, QStringLiteral("recovered"), n);
                if (textfile::kindOf(path) == textfile::Kind::Missing)
                    m_claimedCopy = path;
            }
        }
        if (replace.isEmpty()) {
            replace = m_claimedCopy;
            claimed = true;
        }
        // As private as the book (a book no longer there: private).
        if (m_permissions >= 0)
            bits = int(m_permissions);
    }
    // No lock is held while the copy is written and synced: a keep that
    // comes meanwhile (the window's newer text, as an end signal's thread
    // writes what was handed over) never waits for a slow disk. The lock is
    // taken only to put the copy in place, and only while no newer text
    // was kept since (else this copy is dropped). Each copy is in place as
    // soon as its text is written, and its note with it; the syncs follow
    // (a kill while a slow disk syncs loses neither).
    QMutexLocker placing(&m_unsavedLock);
    placing.unlock();
    const bool pause = kind == Keep::Pause;
    bool stale = false;
    const bookfile::NewCopy copy = writeRecoveryCopy(
        names, elsewhere, noteFolder, replace, claimed,
        [&](const QString &path, const std::function<void()> &placed) {
            textfile::Options options = copyOptions(bits, placed);
            options.lastLook = [&]() -> textfile::Result {
                placing.relock();
                // (Equal: this keep's own copy in a place before, whose
                // sync failed.)
                if (ticket >= m_keptTicket && (!pause || pauseCurrent(ticket)))
                    return {true, {}};
                stale = true;
                placing.unlock();
                return {false, QStringLiteral("a newer text was kept meanwhile")};
            };
            const textfile::Result r = textfile::writeText(
                path,
                [&](const textfile::PutText &put) {
                    return bookfile::bookFileContent(text, eol, [&](QStringView part) {
                        return !(pause && m_stopping) && put(part);
                    });
                },
                options);
            placing.unlock();  // a rename that failed leaves it locked
            return r;
        },
        [&](const QString &path) {
            m_keptTicket = ticket;
            m_recoveredText = text;
            m_claimedCopy.clear();
            const bool isNew = !m_noted.contains(path);
            m_noted.insert(path);
            // The copy of a window's text stays as it is; one of a text
            // handed over, the next keep replaces.
            m_handedOverCopy = kind == Keep::Window ? QString() : path;
            m_pauseCopy = pause ? path : QString();
            m_pauseCopyTicket = ticket;
            placing.unlock();
            return isNew;
        },
        [&] { return stale || (pause && m_stopping); });
    if (copy.ok) {
        qInfo().noquote() << (pause ? "the text of the last pause is kept in" : "the edits not saved are kept in")
                          << copy.path;
        return copy.path;
    }
    if (!stale && !(pause && m_stopping))
        qWarning().noquote() << "the edits not saved could not be kept anywhere:" << copy.error;
    return {};
}

bool BookFile::pauseCurrent(quint64 ticket)
{
    QMutexLocker lock(&m_pauseLock);
    return ticket > m_pauseDropTo && !m_stopping;
}

// ----- The pause's copy

void BookFile::keepAtPause(Unsaved unsaved, quint64 ticket)
{
    QMutexLocker lock(&m_pauseLock);
    m_pauseNext = std::move(unsaved);
    m_pauseNextTicket = ticket;
    runPauseWorker();
}

void BookFile::dropPauseCopyUpTo(quint64 ticket)
{
    QMutexLocker lock(&m_pauseLock);
    m_pauseDropTo = std::max(m_pauseDropTo, ticket);
    runPauseWorker();
}

void BookFile::dropPauseCopy()
{
    dropPauseCopyUpTo(m_tickets);
}

void BookFile::runPauseWorker()
{
    // m_pauseLock held.
    if (m_pauseRunning)
        return;
    m_pauseRunning = true;
    m_pauseWorker.start([this] {
        for (;;) {
            std::optional<Unsaved> next;
            quint64 ticket = 0, dropTo = 0;
            {
                QMutexLocker lock(&m_pauseLock);
                if (!m_pauseNext && m_pauseDropTo == m_pauseDropped) {
                    m_pauseRunning = false;
                    return;
                }
                next = std::exchange(m_pauseNext, std::nullopt);
                ticket = m_pauseNextTicket;
                dropTo = m_pauseDropped = m_pauseDropTo;
            }
            removePauseCopy(dropTo);
            if (next && ticket > dropTo && !m_stopping && !next->names.folder.isEmpty()) {
                // Joined here, beside the window.
                const Unsaved &u = *next;
                keep(u.chapters.isEmpty() ? u.text : bookfile::chapterJoin(u.chapters, u.eol), u.eol, u.names,
                     u.elsewhere, u.noteFolder, ticket, Keep::Pause);
            }
        }
    });
}

void BookFile::removePauseCopy(quint64 upTo)
{
    QMutexLocker lock(&m_unsavedLock);
    if (m_pauseCopy.isEmpty() || m_pauseCopyTicket > upTo)
        return;
    // Only the file this run put there (an end's copy is never removed).
    if (textfile::kindOf(m_pauseCopy) == textfile::Kind::Regular && !QFile::remove(m_pauseCopy))
        qWarning().noquote() << "the copy of the last pause could not be removed:" << m_pauseCopy;
    else
        qInfo().noquote() << "the copy of the last pause went:" << m_pauseCopy;
    if (m_handedOverCopy == m_pauseCopy)
        m_handedOverCopy.clear();
    m_pauseCopy.clear();
    m_recoveredText.clear();
}

QString BookFile::pauseCopy()
{
    QMutexLocker lock(&m_unsavedLock);
    return m_pauseCopy;
}

bool BookFile::pauseCopyPending()
{
    QMutexLocker lock(&m_pauseLock);
    return m_pauseRunning;
}

void BookFile::waitForPauseCopies()
{
    m_pauseWorker.waitForDone();
}

void BookFile::handOver(Unsaved unsaved, bool atPause)
{
    const quint64 ticket = ++m_tickets;
    m_handedOverBook = unsaved.names.folder.isEmpty() ? QString() : unsaved.names.book();
    {
        QMutexLocker lock(&m_unsavedLock);
        m_handedOver = unsaved;
        m_handedOverTicket = ticket;
    }
    if (atPause)
        keepAtPause(std::move(unsaved), ticket);
    emit handedOver();
}

void BookFile::handOverAtPause(std::function<Unsaved()> unsaved)
{
    m_atPause = std::move(unsaved);
    m_pause->start();
}

QString BookFile::keepHandedOver()
{
    Unsaved u;
    quint64 ticket = 0;
    {
        QMutexLocker lock(&m_unsavedLock);
        if (m_handedOver.names.folder.isEmpty() || m_handedOverTicket <= m_keptTicket)
            return {};
        u = m_handedOver;
        ticket = m_handedOverTicket;
    }
    // Joined here, on the caller's thread (an end signal's), with no lock
    // held: a keep of the window's newer text that comes meanwhile is put
    // in place all the same, and this one then is not.
    return keep(u.chapters.isEmpty() ? u.text : bookfile::chapterJoin(u.chapters, u.eol), u.eol, u.names,
                u.elsewhere, u.noteFolder, ticket, Keep::HandedOver);
}

QString BookFile::recovered(const QString &workingFolder, const QString &noteFolder)
{
    QStringList beside, elsewhere;
    if (!workingFolder.isEmpty())
        beside = namedIn(QDir(workingFolder).filePath(bookfile::recoveryNoteName()), workingFolder);
    if (!noteFolder.isEmpty())
        elsewhere = namedIn(QDir(noteFolder).filePath(kElsewhereNote), {});
    for (const QString &path : std::as_const(elsewhere)) {
        if (!beside.contains(path))
            beside << path;
    }
    if (beside.isEmpty())
        return {};
    return bookfile::recoveredMessage(beside, elsewhere.isEmpty());
}

// ----- Leftovers

BookFile::Leftovers BookFile::removeLeftovers(const QStringList &folders, const Names &names)
{
    Leftovers out;
    QStringList told;
    // The texts that need no other copy: the book's, and those of the
    // recovery copies the start names (read only once a leftover of the
    // author's text is found: a start without one reads no book twice).
    KnownTexts known([&names] {
        QSet<QByteArray> digests;
        if (names.folder.isEmpty())
            return digests;
        for (const QString &path : QStringList{names.book()}
                                       + namedIn(QDir(names.folder).filePath(bookfile::recoveryNoteName()),
                                                 names.folder, true)) {
            if (textfile::kindOf(path) == textfile::Kind::Regular)
                if (const QByteArray digest = digestOfFile(path); !digest.isEmpty())
                    digests.insert(digest);
        }
        return digests;
    });
    QStringList whole, partial;
    for (const QString &folder : folders) {
        if (!folder.isEmpty())
            keepCutShortText(folder, names, &known, &out.removed, &whole, &partial);
    }
    out.kept = whole + partial;
    if (!out.kept.isEmpty())
        told << bookfile::cutShortWritesMessage(whole, partial);
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        const wholefolder::Leftovers left = wholefolder::removeLeftovers(folder, holdsBookText);
        for (const QString &name : left.removed)
            out.removed << dir.filePath(name);
        for (const QString &name : left.putBack)
            told << QStringLiteral("\"%1\" was missing after an Output run that was cut short (a kill, a power cut); "
                                   "vaxo put it back whole from the hidden folder that run left.")
                        .arg(dir.filePath(name));
        for (const wholefolder::Kept &kept : left.kept)
            told << keptMessage(dir.filePath(kept.name), dir.filePath(kept.product), kept.lacking, kept.why);
    }
    if (!out.removed.isEmpty())
        qInfo().noquote() << "removed what interrupted writes left:" << out.removed.join(QStringLiteral(", "));
    out.told = told.join(QStringLiteral("\n\n"));
    return out;
}
