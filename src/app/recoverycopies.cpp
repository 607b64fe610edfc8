#include "app/recoverycopies.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace {
// The note in the note folder that names the copies not written beside the
// book (one whole path a line); the one beside the book names its copies
// by their names.
const QString kElsewhereNote = QStringLiteral("vaxo-recovered.txt");

std::function<void(RecoveryCopies::Keep, RecoveryCopies::Step)> &stepHook()
{
    static std::function<void(RecoveryCopies::Keep, RecoveryCopies::Step)> hook;
    return hook;
}

void atStep(RecoveryCopies::Keep kind, RecoveryCopies::Step step)
{
    if (const auto &hook = stepHook())
        hook(kind, step);
}

// One line of a note: the copy it names (its name beside the book, or its
// whole path) and when its text was taken, "<copy>\t<time>" (ISO 8601 in
// UTC, to the millisecond). A note of an older run names the copy alone.
struct NoteLine {
    QString copy;
    QDateTime taken;
    bool operator==(const NoteLine &) const = default;
};

// When the text of a copy was taken, as its dated name says (to the
// second; invalid when the name says nothing).
QDateTime takenFromName(const QString &path)
{
    static const QRegularExpression stamp(QStringLiteral("--(\\d{4}_\\d\\d_\\d\\d__\\d\\d_\\d\\d_\\d\\d)"));
    const QRegularExpressionMatch m = stamp.match(QFileInfo(path).fileName());
    return m.hasMatch() ? QDateTime::fromString(m.captured(1), QStringLiteral("yyyy_MM_dd__HH_mm_ss")) : QDateTime();
}

QList<NoteLine> parseNote(const QString &text)
{
    QList<NoteLine> lines;
    for (const QString &raw : text.split(u'\n')) {
        if (raw.trimmed().isEmpty())
            continue;
        NoteLine line{raw.trimmed(), {}};
        if (const qsizetype tab = raw.lastIndexOf(u'\t'); tab > 0) {
            const QDateTime taken = QDateTime::fromString(raw.mid(tab + 1).trimmed(), Qt::ISODateWithMs);
            if (taken.isValid())
                line = {raw.left(tab), taken};
        }
        lines << line;
    }
    return lines;
}

QString noteText(const QList<NoteLine> &lines)
{
    QString text;
    for (const NoteLine &l : lines) {
        text += l.copy;
        if (l.taken.isValid())
            text += u'\t' + l.taken.toUTC().toString(Qt::ISODateWithMs);
        text += u'\n';
    }
    return text;
}

// The notes of this process are read and placed one at a time; a note is
// written and synced with no lock held, and placed only when no other edit
// was placed since it was read (else it is made again).
OwnedMutex &noteLock()
{
    static OwnedMutex lock;
    return lock;
}
quint64 g_noteEdits = 0;  // under noteLock()

// Reads a note (an empty list when there is none); false when it stands
// but cannot be read.
bool readNote(const QString &notePath, QList<NoteLine> *lines)
{
    lines->clear();
    const textfile::Kind kind = textfile::kindOf(notePath);
    if (kind == textfile::Kind::Missing)
        return true;
    QString text;
    if (kind != textfile::Kind::Regular || !textfile::read(notePath, &text).ok) {
        qWarning().noquote() << "the recovery note could not be read:" << notePath;
        return false;
    }
    *lines = parseNote(text);
    return true;
}

// Edits the note at notePath by `change`: the new note is written aside,
// synced, put in place and its folder synced (a note left empty goes).
// False when it could not be written.
bool editNote(const QString &notePath, const std::function<void(QList<NoteLine> &lines)> &change)
{
    for (int round = 0; round < 16; ++round) {
        quint64 seen = 0;
        QList<NoteLine> was;
        {
            QMutexLocker lock(&noteLock());
            seen = g_noteEdits;
            if (!readNote(notePath, &was))
                return false;
        }
        QList<NoteLine> now = was;
        change(now);
        if (now == was)
            return true;
        if (now.isEmpty()) {
            {
                QMutexLocker lock(&noteLock());
                if (seen != g_noteEdits)
                    continue;
                QFile::remove(notePath);
                ++g_noteEdits;
            }
            return textfile::syncFolder(notePath).ok;
        }
        if (!QDir().mkpath(QFileInfo(notePath).absolutePath())) {
            qWarning().noquote() << "the recovery note's folder could not be made:" << notePath;
            return false;
        }
        const QString text = noteText(now);
        textfile::Aside aside = textfile::writeAside(notePath, [&](const textfile::PutText &put) { return put(text); });
        if (!aside.result().ok || !aside.sync().ok) {
            qWarning().noquote() << "the recovery note could not be written:" << notePath << aside.result().error;
            return false;
        }
        {
            QMutexLocker lock(&noteLock());
            if (seen != g_noteEdits)
                continue;
            if (aside.place([&](int) { return notePath; }, notePath).isEmpty()) {
                qWarning().noquote() << "the recovery note could not be put in place:" << notePath
                                     << aside.result().error;
                return false;
            }
            ++g_noteEdits;
        }
        if (!aside.settle().ok) {
            qWarning().noquote() << "the recovery note could not be synced:" << notePath << aside.result().error;
            return false;
        }
        return true;
    }
    qWarning().noquote() << "the recovery note changed under every edit:" << notePath;
    return false;
}

// The note that names a copy, and the line that names it there.
struct Noted {
    QString note;
    NoteLine line;
};
Noted notedAs(const QString &copy, const QDateTime &taken, const QString &noteFolder, bool beside)
{
    if (beside)
        return {QDir(QFileInfo(copy).absolutePath()).filePath(bookfile::recoveryNoteName()),
                {QFileInfo(copy).fileName(), taken}};
    return {QDir(noteFolder).filePath(kElsewhereNote), {copy, taken}};
}

// What a noted file is, as its name says: a recovery copy, what a write
// cut short while it wrote left, or a save's dated copy.
bookfile::Offered::Kind offeredKindOf(const QString &path)
{
    static const QRegularExpression kind(QStringLiteral("-(recovered|cut-short)(-\\d+)?\\.qxm$"));
    const QRegularExpressionMatch m = kind.match(QFileInfo(path).fileName());
    if (!m.hasMatch())
        return bookfile::Offered::Kind::Dated;
    return m.captured(1) == u"cut-short" ? bookfile::Offered::Kind::CutShort : bookfile::Offered::Kind::Copy;
}

// The path a note's line names (a name in `folder`, or a whole path when
// folder is empty), empty when it leads elsewhere.
QString pathOf(const NoteLine &line, const QString &folder)
{
    if (folder.isEmpty())
        return QDir::isAbsolutePath(line.copy) ? line.copy : QString();
    // A name in the working folder: one that leads elsewhere is not told of.
    if (line.copy.contains(u'/') || line.copy == u".." || line.copy == u".")
        return {};
    return QDir(folder).filePath(line.copy);
}
}  // namespace

RecoveryCopies::RecoveryCopies(QObject *parent)
    : QObject(parent)
    , m_pause(new QTimer(this))
{
    m_pauseWorker.setMaxThreadCount(1);
    m_pauseWorker.setExpiryTimeout(-1);
    m_pause->setSingleShot(true);
    m_pause->setInterval(3000);
    connect(m_pause, &QTimer::timeout, this, [this] {
        if (const auto unsaved = std::exchange(m_atPause, {}))
            handOver(unsaved(), true);
    });
}

RecoveryCopies::~RecoveryCopies()
{
    end();
}

void RecoveryCopies::end()
{
    // A pause's copy is not written any more (one that a save or "do not
    // save" made needless still goes).
    m_stopping = true;
    threadmarks::waitForDone(m_pauseWorker);
}

void RecoveryCopies::setStepHook(std::function<void(Keep kind, Step step)> hook)
{
    stepHook() = std::move(hook);
}

// ----- What the book holds

void RecoveryCopies::setSavedText(const QString &text)
{
    QMutexLocker lock(&m_lock);
    m_savedText = text;
    ++m_savedEdits;
}

void RecoveryCopies::saveLanded(const QString &book, const QString &text, quint64 ticket)
{
    Copy standing;
    bool ofThatTicket = false;
    {
        QMutexLocker lock(&m_lock);
        m_savedText = text;
        ++m_savedEdits;
        if (book == m_handedOverBook) {
            // The book holds the text of that ticket, or newer: a keep of an
            // older text is not put in place after it, and the pause's copy
            // of such a text goes.
            m_keptTicket = std::max(m_keptTicket, ticket);
            m_pauseDropTo = std::max(m_pauseDropTo, ticket);
        }
        standing = m_copy;
        ofThatTicket = !m_copy.path.isEmpty() && m_copy.ticket <= ticket;
    }
    if (standing.path.isEmpty() || standing.book != book)
        return;
    // The copy of a text the book now holds goes, whichever keep wrote it
    // (compared with no lock held: a big book takes its time).
    if (!ofThatTicket && !bookfile::sameBookFileContent(standing.text, text))
        return;
    Copy gone;
    {
        QMutexLocker lock(&m_lock);
        if (m_copy.path == standing.path && m_copy.ticket == standing.ticket)
            gone = std::exchange(m_copy, {});
    }
    if (!gone.path.isEmpty()) {
        drop(gone);
        qInfo().noquote() << "the copy of a text the book now holds went:" << gone.path;
    }
}

void RecoveryCopies::dropPauseCopy()
{
    // Nor is a pause waited for kept.
    m_pause->stop();
    m_atPause = {};
    {
        QMutexLocker lock(&m_lock);
        m_pauseDropTo = m_tickets;
    }
    removePauseCopy();
}

// ----- Keeps

QString RecoveryCopies::keepUnsaved(const QString &text, const QString &eol, const BookFile::Names &names,
                                    const QStringList &elsewhere, const QString &noteFolder)
{
    // The window's text of now: newer than any handed over.
    return keep(text, eol, names, elsewhere, noteFolder, ++m_tickets, Keep::Window, QDateTime::currentDateTime());
}

QString RecoveryCopies::keepHandedOver()
{
    Unsaved u;
    quint64 ticket = 0;
    QDateTime taken;
    {
        QMutexLocker lock(&m_lock);
        if (m_handedOver.names.folder.isEmpty() || m_handedOverTicket <= m_keptTicket)
            return {};
        u = m_handedOver;
        ticket = m_handedOverTicket;
        taken = m_handedOverTaken;
    }
    // Joined here, on the caller's thread (an end signal's).
    return keep(u.chapters.isEmpty() ? u.text : bookfile::chapterJoin(u.chapters, u.eol), u.eol, u.names,
                u.elsewhere, u.noteFolder, ticket, Keep::HandedOver, taken);
}

QString RecoveryCopies::keep(const QString &text, const QString &eol, const BookFile::Names &names,
                             const QStringList &elsewhere, const QString &noteFolder, quint64 ticket, Keep kind,
                             const QDateTime &taken)
{
    // As private as the book (a book no longer there: private).
    const int bookBits = names.folder.isEmpty() ? -1 : textfile::permissionsOf(names.book());
    // 1. Decide, under the lock.
    atStep(kind, Step::Decide);
    const std::optional<Plan> plan = decide(text, ticket, kind, bookBits >= 0 ? bookBits : 0600, taken);
    if (!plan)
        return {};
    const bool pause = kind == Keep::Pause;
    const auto givenUp = [&] { return pause && m_stopping; };
    QStringList places{names.folder};
    places << elsewhere;
    for (qsizetype i = 0; i < places.size() && !givenUp(); ++i) {
        if (places[i].isEmpty() || !QFileInfo(places[i]).isDir())
            continue;
        BookFile::Names there = names;
        there.folder = places[i];
        // 2. Write aside and sync, with no lock held (the temporary name
        // carries when the text was taken: a kill from here on leaves a
        // file that the next start dates by its text).
        atStep(kind, Step::Write);
        textfile::Aside aside = textfile::writeAside(
            there.dated(plan->taken, QStringLiteral("recovered")),
            [&](const textfile::PutText &put) {
                return bookfile::bookFileContent(text, eol, [&](QStringView part) { return !givenUp() && put(part); });
            },
            plan->bits, plan->taken);
        if (aside.result().ok) {
            atStep(kind, Step::Sync);
            aside.sync();
        }
        if (!aside.result().ok) {
            if (!givenUp())
                qWarning().noquote() << "the edits not saved could not be written in" << places[i] << ":"
                                     << aside.result().error;
            continue;
        }
        // 3. Place, under the lock, while no newer text is kept (else the
        // copy written aside goes with `aside`).
        atStep(kind, Step::Place);
        const Placed placed = place(*plan, text, there, i == 0, noteFolder, names.book(), aside);
        if (placed.stale)
            return {};
        if (placed.path.isEmpty()) {
            qWarning().noquote() << "the edits not saved could not be put in place in" << places[i] << ":"
                                 << aside.result().error;
            continue;
        }
        const Copy added{placed.path, ticket, {}, kind, i == 0 ? QString() : noteFolder, plan->taken, names.book()};
        // 4. Its name on the disk: the folder synced.
        atStep(kind, Step::Settle);
        const textfile::Result settled = aside.settle();
        if (!settled.ok) {
            // Its name may not be on the disk: the next place takes its
            // place, and it goes once that copy is noted (the copy it took
            // the place of stays named meanwhile; a start finds it even
            // when no other place takes the text).
            qWarning().noquote() << "the edits not saved could not be kept in" << placed.path << ":" << settled.error;
            continue;
        }
        // 5. Note: the next start names the new copy, and no longer the one
        // it took the place of, which goes only then.
        atStep(kind, Step::Note);
        const bool noted = note(added, placed.replaced);
        // Taken out meanwhile (a save of its text landed, a newer copy took
        // its place): whoever took it out removes it, and its line goes
        // (it may have come after that one's edit of the note).
        bool standing = false;
        {
            QMutexLocker lock(&m_lock);
            standing = m_copy.path == placed.path;
        }
        if (!standing)
            note({}, added);
        if (!placed.replaced.path.isEmpty() && noted) {
            atStep(kind, Step::Unlink);
            if (const textfile::Result r = textfile::removeFile(placed.replaced.path); !r.ok)
                qWarning().noquote() << "the copy of an older text could not be removed:" << placed.replaced.path
                                     << r.error;
        }
        qInfo().noquote() << (pause ? "the text of the last pause is kept in" : "the edits not saved are kept in")
                          << placed.path;
        return placed.path;
    }
    if (!givenUp())
        qWarning().noquote() << "the edits not saved could not be kept anywhere";
    return {};
}

std::optional<RecoveryCopies::Plan> RecoveryCopies::decide(const QString &text, quint64 ticket, Keep kind, int bits,
                                                           const QDateTime &taken)
{
    QMutexLocker lock(&m_lock);
    const Plan plan{ticket, kind, bits, taken.isValid() ? taken : QDateTime::currentDateTime(), m_savedEdits};
    if (stale(plan))
        return std::nullopt;
    // Unsaved: what a save would write differs from what the book file
    // holds, and from the copy that stands. Neither is made here (a big
    // book's copy costs an end signal's thread its time).
    if ((!m_copy.path.isEmpty() && text == m_copy.text) || bookfile::sameBookFileContent(text, m_savedText)) {
        m_keptTicket = ticket;
        return std::nullopt;
    }
    return plan;
}

bool RecoveryCopies::stale(const Plan &plan) const
{
    // A newer text is kept (in a copy, or the book), or a pause's text was
    // made needless (a save landed, "do not save") or comes too late.
    // (Of the same ticket: only a copy of that text that stands is taken
    // the place of, by a keep that writes it elsewhere after a failure.)
    return plan.ticket < m_keptTicket || (plan.ticket == m_keptTicket && m_copy.ticket != plan.ticket)
           || (plan.kind == Keep::Pause && (plan.ticket <= m_pauseDropTo || m_stopping));
}

RecoveryCopies::Placed RecoveryCopies::place(const Plan &plan, const QString &text, const BookFile::Names &there,
                                             bool beside, const QString &noteFolder, const QString &book,
                                             textfile::Aside &aside)
{
    Placed placed;
    QMutexLocker lock(&m_lock);
    // Stale; or the book came to hold this very text since the decision
    // (compared only then).
    if (stale(plan) || (plan.saved != m_savedEdits && bookfile::sameBookFileContent(text, m_savedText))) {
        placed.stale = true;
        return placed;
    }
    // A name of its own, dated when its text was taken; the copy that
    // stands is taken the place of (by the same name when it has it).
    const auto nameFor = [&](int n) {
        QString path = there.dated(plan.taken, QStringLiteral("recovered"), n);
        while (m_used.contains(path) && path != m_copy.path)
            path = there.dated(plan.taken, QStringLiteral("recovered"), ++n);
        return path;
    };
    placed.path = aside.place(nameFor, m_copy.path);
    if (placed.path.isEmpty())
        return placed;
    m_used.insert(placed.path);
    if (m_copy.path != placed.path)
        placed.replaced = m_copy;
    m_copy = {placed.path, plan.ticket, text, plan.kind, beside ? QString() : noteFolder, plan.taken, book};
    m_keptTicket = plan.ticket;
    return placed;
}

bool RecoveryCopies::note(const Copy &added, const Copy &removed)
{
    const auto notedOf = [](const Copy &c) {
        return c.path.isEmpty() ? Noted{} : notedAs(c.path, c.taken, c.noteFolder, c.noteFolder.isEmpty());
    };
    const Noted add = notedOf(added), drop = notedOf(removed);
    const auto edit = [](const QString &notePath, const NoteLine &in, const NoteLine &out) {
        return editNote(notePath, [&](QList<NoteLine> &lines) {
            if (!out.copy.isEmpty())
                lines.removeIf([&](const NoteLine &l) { return l.copy == out.copy; });
            if (!in.copy.isEmpty()) {
                lines.removeIf([&](const NoteLine &l) { return l.copy == in.copy; });
                lines << in;
            }
        });
    };
    if (add.note == drop.note || drop.note.isEmpty() || add.note.isEmpty())
        return edit(add.note.isEmpty() ? drop.note : add.note, add.line, drop.line);
    const bool added_ = edit(add.note, add.line, {});
    return edit(drop.note, {}, drop.line) && added_;
}

void RecoveryCopies::drop(const Copy &gone)
{
    // Named no more, then gone (no copy of this run is ever placed at its
    // name again).
    note({}, gone);
    if (const textfile::Result r = textfile::removeFile(gone.path); !r.ok)
        qWarning().noquote() << "a copy no longer needed could not be removed:" << gone.path << r.error;
}

// ----- The pause's copy

void RecoveryCopies::handOver(Unsaved unsaved, bool atPause)
{
    const quint64 ticket = ++m_tickets;
    const QDateTime taken = QDateTime::currentDateTime();
    {
        QMutexLocker lock(&m_lock);
        m_handedOverBook = unsaved.names.folder.isEmpty() ? QString() : unsaved.names.book();
        m_handedOver = unsaved;
        m_handedOverTicket = ticket;
        m_handedOverTaken = taken;
    }
    if (atPause) {
        // The text of now: a pause waited for stands for no newer one.
        m_pause->stop();
        m_atPause = {};
        keepAtPause(std::move(unsaved), ticket, taken);
    }
    emit handedOver();
}

void RecoveryCopies::handOverAtPause(std::function<Unsaved()> unsaved)
{
    m_atPause = std::move(unsaved);
    m_pause->start();
}

void RecoveryCopies::keepAtPause(Unsaved unsaved, quint64 ticket, const QDateTime &taken)
{
    QMutexLocker lock(&m_queueLock);
    m_pauseNext = std::move(unsaved);
    m_pauseNextTicket = ticket;
    m_pauseNextTaken = taken;
    runPauseWorker();
}

void RecoveryCopies::removePauseCopy()
{
    QMutexLocker lock(&m_queueLock);
    m_removeAsked = true;
    runPauseWorker();
}

void RecoveryCopies::runPauseWorker()
{
    // m_queueLock held.
    if (m_pauseRunning)
        return;
    m_pauseRunning = true;
    threadmarks::startMarked(m_pauseWorker, [this] {
        for (;;) {
            std::optional<Unsaved> next;
            quint64 ticket = 0;
            QDateTime taken;
            bool remove = false;
            {
                QMutexLocker lock(&m_queueLock);
                if (!m_pauseNext && !m_removeAsked) {
                    m_pauseRunning = false;
                    return;
                }
                next = std::exchange(m_pauseNext, std::nullopt);
                ticket = m_pauseNextTicket;
                taken = m_pauseNextTaken;
                remove = std::exchange(m_removeAsked, false);
            }
            if (remove) {
                // The pause's copy made needless goes, and its line in the note.
                Copy gone;
                {
                    QMutexLocker lock(&m_lock);
                    if (m_copy.kind == Keep::Pause && !m_copy.path.isEmpty() && m_copy.ticket <= m_pauseDropTo)
                        gone = std::exchange(m_copy, {});
                }
                if (!gone.path.isEmpty()) {
                    drop(gone);
                    qInfo().noquote() << "the copy of the last pause went:" << gone.path;
                }
            }
            if (next && !m_stopping && !next->names.folder.isEmpty()) {
                // Joined here, beside the window.
                const Unsaved &u = *next;
                keep(u.chapters.isEmpty() ? u.text : bookfile::chapterJoin(u.chapters, u.eol), u.eol, u.names,
                     u.elsewhere, u.noteFolder, ticket, Keep::Pause, taken);
            }
        }
    });
}

QString RecoveryCopies::pauseCopy()
{
    QMutexLocker lock(&m_lock);
    return m_copy.kind == Keep::Pause ? m_copy.path : QString();
}

bool RecoveryCopies::pauseCopyPending()
{
    QMutexLocker lock(&m_queueLock);
    return m_pauseRunning;
}

void RecoveryCopies::waitForPauseCopies()
{
    threadmarks::waitForDone(m_pauseWorker);
}

// ----- The next start

QStringList RecoveryCopies::noted(const QString &workingFolder)
{
    QList<NoteLine> lines;
    readNote(QDir(workingFolder).filePath(bookfile::recoveryNoteName()), &lines);
    QStringList copies;
    for (const NoteLine &line : std::as_const(lines)) {
        const QString path = pathOf(line, workingFolder);
        if (!path.isEmpty() && textfile::kindOf(path) == textfile::Kind::Regular && !copies.contains(path))
            copies << path;
    }
    return copies;
}

QString RecoveryCopies::offered(const QString &workingFolder, const QString &noteFolder,
                                const QList<bookfile::Offered> &cutShort, const QString &book)
{
    // The book's bytes, read once a copy is there to compare.
    std::optional<QByteArray> bookBytes;
    const auto holdsTheBook = [&](const QString &path) {
        if (book.isEmpty() || textfile::kindOf(book) != textfile::Kind::Regular)
            return false;
        // Only a copy of this book is this book's to judge.
        if (!QFileInfo(path).fileName().startsWith(QFileInfo(book).completeBaseName() + QStringLiteral("--")))
            return false;
        if (!bookBytes) {
            bookBytes = QByteArray();
            if (!textfile::readBytes(book, &*bookBytes).ok)
                bookBytes = QByteArray();
        }
        QByteArray bytes;
        return !bookBytes->isEmpty() && textfile::readBytes(path, &bytes).ok && bytes == *bookBytes;
    };
    QList<bookfile::Offered> offered;
    QStringList named;
    // Each note: the copies that stand and differ from the book are
    // offered; the lines of the others go (and a copy of the book's text
    // with its line); the texts that writes cut short left are named there
    // from now on.
    const auto look = [&](const QString &notePath, const QString &folder, bool beside) {
        QList<NoteLine> lines;
        if (!readNote(notePath, &lines))
            return;
        QSet<QString> gone;
        QStringList held;
        for (const NoteLine &line : std::as_const(lines)) {
            const QString path = pathOf(line, folder);
            if (named.contains(path))
                continue;
            if (path.isEmpty() || textfile::kindOf(path) != textfile::Kind::Regular) {
                gone.insert(line.copy);
                continue;
            }
            const bookfile::Offered::Kind kind = offeredKindOf(path);
            if (holdsTheBook(path)) {
                gone.insert(line.copy);
                // A save's dated copy stays: only the note named it.
                if (kind != bookfile::Offered::Kind::Dated)
                    held << path;
                continue;
            }
            named << path;
            offered << bookfile::Offered{path, line.taken.isValid() ? line.taken : takenFromName(path), kind, beside};
        }
        QList<NoteLine> added;
        for (const bookfile::Offered &o : cutShort) {
            if (o.beside != beside || named.contains(o.path))
                continue;
            named << o.path;
            offered << o;
            added << NoteLine{beside ? QFileInfo(o.path).fileName() : o.path, o.taken};
        }
        // This book's copies beside it that no note names (a kill between
        // a copy's placing and its note): named from now on, dated by their
        // names.
        if (beside && !book.isEmpty()) {
            const QRegularExpression ours(
                u'^' + QRegularExpression::escape(QFileInfo(book).completeBaseName())
                + QStringLiteral("--\\d{4}_\\d\\d_\\d\\d__\\d\\d_\\d\\d_\\d\\d-(recovered|cut-short)(-\\d+)?\\.qxm$"));
            for (const QString &name : QDir(folder).entryList(QDir::Files)) {
                const QString path = QDir(folder).filePath(name);
                // One of the book's text needs no word (and, named by no
                // note, it is left as it is).
                if (!ours.match(name).hasMatch() || named.contains(path)
                    || textfile::kindOf(path) != textfile::Kind::Regular || holdsTheBook(path))
                    continue;
                named << path;
                offered << bookfile::Offered{path, takenFromName(path), offeredKindOf(path), true};
                added << NoteLine{name, takenFromName(path)};
            }
        }
        if (gone.isEmpty() && added.isEmpty() && held.isEmpty())
            return;
        if ((!gone.isEmpty() || !added.isEmpty()) && !editNote(notePath, [&](QList<NoteLine> &now) {
                now.removeIf([&](const NoteLine &l) { return gone.contains(l.copy); });
                for (const NoteLine &a : std::as_const(added)) {
                    if (!now.contains(a))
                        now << a;
                }
            }))
            return;
        // Named no more: a copy whose text the book holds goes.
        for (const QString &path : std::as_const(held)) {
            if (textfile::removeFile(path).ok)
                qInfo().noquote() << "a recovery copy of the book's own text went:" << path;
        }
    };
    if (!workingFolder.isEmpty())
        look(QDir(workingFolder).filePath(bookfile::recoveryNoteName()), workingFolder, true);
    if (!noteFolder.isEmpty())
        look(QDir(noteFolder).filePath(kElsewhereNote), {}, false);
    // Texts kept where no note could name them are offered all the same.
    for (const bookfile::Offered &o : cutShort) {
        if (!named.contains(o.path)) {
            named << o.path;
            offered << o;
        }
    }
    const QDateTime bookWritten =
        book.isEmpty() || textfile::kindOf(book) != textfile::Kind::Regular ? QDateTime() : QFileInfo(book).lastModified();
    return bookfile::offeredMessage(offered, bookWritten);
}
