#include "app/recoverycopies.h"

#include "app/recoverynote.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <optional>

namespace {
std::function<void(RecoveryCopies::Keep, RecoveryCopies::Step)> &stepHook()
{
    static std::function<void(RecoveryCopies::Keep, RecoveryCopies::Step)> hook;
    return hook;
}

// The note that names a copy, and the line that names it there.
struct Noted {
    QString note;
    recoverynote::Line line;
};
Noted notedAs(const QString &copy, const QDateTime &taken, const QString &noteFolder, bool beside)
{
    if (copy.isEmpty())
        return {};
    if (beside)
        return {recoverynote::beside(QFileInfo(copy).absolutePath()), {QFileInfo(copy).fileName(), taken}};
    return {recoverynote::elsewhere(noteFolder), {copy, taken}};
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
    // A keep the end gave up on uses this object until it stops.
    threadmarks::waitForDone(m_pauseWorker);
}

void RecoveryCopies::end()
{
    // A pause's copy is not written any more (one that a save or "do not
    // save" made needless still goes).
    m_stopping = true;
    endPauseKeep();
}

void RecoveryCopies::endPauseKeep()
{
    // A pause's keep that writes, or notes the copy it placed, ends within
    // the bound (one that a newer text made needless stops at its next
    // part). One whose file waits aside, needless now, is never placed: its
    // file goes here, without waiting for its sync (a disk that syncs
    // slowly), so that a run that ends at once leaves none.
    {
        std::unique_lock<std::mutex> lock(m_busyLock);
        if (!m_pauseChanged.wait_for(lock, kEndBound, [this] { return !m_pauseBusy; }))
            qInfo().noquote() << "the keep of the last pause did not end in time";
    }
    QString aside;
    {
        QMutexLocker lock(&m_lock);
        if (m_stopping || m_pauseAside.ticket <= m_pauseDropTo)
            aside = std::exchange(m_pauseAside, {}).path;
    }
    if (!aside.isEmpty() && QFile::remove(aside))
        qInfo().noquote() << "the copy of the last pause was given up at the end:" << aside;
}

bool RecoveryCopies::pauseBusy(bool busy)
{
    std::lock_guard<std::mutex> lock(m_busyLock);
    const bool was = std::exchange(m_pauseBusy, busy);
    m_pauseChanged.notify_all();
    return was;
}

void RecoveryCopies::atStep(Keep kind, Step step)
{
    const auto &hook = stepHook();
    if (!hook)
        return;
    // Held there, a pause's keep is not under way for the end.
    const bool busy = kind == Keep::Pause && pauseBusy(false);
    hook(kind, step);
    if (busy)
        pauseBusy(true);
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

void RecoveryCopies::saveLanded(const QString &book, const QString &text, quint64 ticket, const QDateTime &taken,
                                const textfile::Stamp &written)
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
            m_pauseDropTo = std::max(m_pauseDropTo.load(), ticket);
        }
        standing = m_copy;
        ofThatTicket = !m_copy.path.isEmpty() && m_copy.ticket <= ticket;
    }
    // The copy of a text the book now holds goes, whichever keep wrote it
    // (compared with no lock held: a big book takes its time).
    Copy gone;
    if (!standing.path.isEmpty() && standing.book == book
        && (ofThatTicket || bookfile::sameBookFileContent(standing.text, text))) {
        QMutexLocker lock(&m_lock);
        if (m_copy.path == standing.path && m_copy.ticket == standing.ticket)
            gone = std::exchange(m_copy, {});
    }
    // The note beside the book says when the save took its text, and what
    // the book file is since (one edit with the line of a copy that goes
    // there).
    const QString besideBook = recoverynote::beside(QFileInfo(book).absolutePath());
    const Noted out = notedAs(gone.path, gone.taken, gone.noteFolder, gone.noteFolder.isEmpty());
    recoverynote::edit(besideBook, [&](recoverynote::Note &n) {
        n.saved = recoverynote::Saved{QFileInfo(book).fileName(), taken, written.inode, written.size, written.modified};
        if (out.note == besideBook)
            n.remove(out.line.copy);
    });
    if (gone.path.isEmpty())
        return;
    if (out.note != besideBook)
        note({}, gone);
    if (const textfile::Result r = textfile::removeFile(gone.path); !r.ok)
        qWarning().noquote() << "a copy no longer needed could not be removed:" << gone.path << r.error;
    qInfo().noquote() << "the copy of a text the book now holds went:" << gone.path;
}

void RecoveryCopies::dropPauseCopy()
{
    // Nor is a pause waited for kept.
    m_pause->stop();
    m_atPause = {};
    {
        QMutexLocker lock(&m_lock);
        m_pauseDropTo = m_tickets.load();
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
    // An end signal's keep: a pause's keep of that text (or of an older
    // one) is needless once it is kept, and ends, or is given up, before
    // the run does.
    quint64 ticket = 0;
    {
        QMutexLocker lock(&m_lock);
        ticket = m_handedOverTicket;
    }
    const QString kept = keepHandedOverNow();
    {
        QMutexLocker lock(&m_lock);
        if (m_keptTicket >= ticket)
            m_pauseDropTo = std::max(m_pauseDropTo.load(), ticket);
    }
    endPauseKeep();
    return kept;
}

QString RecoveryCopies::keepHandedOverNow()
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
    // A pause's keep stops at the end, or once its text is needless.
    const auto givenUp = [&] { return pause && (m_stopping || ticket <= m_pauseDropTo); };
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
        if (pause)
            pauseBusy(true);
        textfile::Aside aside = textfile::writeAside(
            there.dated(plan->taken, QStringLiteral("recovered")),
            [&](const textfile::PutText &put) {
                return bookfile::bookFileContent(text, eol, [&](QStringView part) { return !givenUp() && put(part); });
            },
            plan->bits, plan->taken);
        if (pause && aside.result().ok) {
            // Aside, it waits for no end: the end takes it away itself once
            // it is needless (endPauseKeep).
            {
                QMutexLocker lock(&m_lock);
                m_pauseAside = {aside.temporary(), ticket};
            }
            pauseBusy(false);
        }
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
        if (pause && !placed.path.isEmpty())
            pauseBusy(true);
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
    if (plan.kind == Keep::Pause)
        m_pauseAside = {};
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
    const auto notedOf = [](const Copy &c) { return notedAs(c.path, c.taken, c.noteFolder, c.noteFolder.isEmpty()); };
    const Noted add = notedOf(added), drop = notedOf(removed);
    const auto edit = [](const QString &notePath, const recoverynote::Line &in, const recoverynote::Line &out) {
        return recoverynote::edit(notePath, [&](recoverynote::Note &n) {
            if (!out.copy.isEmpty())
                n.remove(out.copy);
            if (!in.copy.isEmpty())
                n.add(in);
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
                    pauseBusy(false);
                    m_pauseRunning = false;
                    return;
                }
                next = std::exchange(m_pauseNext, std::nullopt);
                ticket = m_pauseNextTicket;
                taken = m_pauseNextTaken;
                remove = std::exchange(m_removeAsked, false);
            }
            // Under way for the end (endPauseKeep).
            pauseBusy(true);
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
    recoverynote::Note note;
    recoverynote::read(recoverynote::beside(workingFolder), &note);
    QStringList copies;
    for (const recoverynote::Line &line : std::as_const(note.lines)) {
        const QString path = recoverynote::pathOf(line, workingFolder);
        if (!path.isEmpty() && textfile::kindOf(path) == textfile::Kind::Regular && !copies.contains(path))
            copies << path;
    }
    return copies;
}
