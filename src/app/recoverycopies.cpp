#include "app/recoverycopies.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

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

// The note that names a copy, and the line that names it there.
struct NoteLine {
    QString note, line;
};
NoteLine noteLineOf(const QString &copy, const QString &noteFolder, bool beside)
{
    if (beside)
        return {QDir(QFileInfo(copy).absolutePath()).filePath(bookfile::recoveryNoteName()), QFileInfo(copy).fileName()};
    return {QDir(noteFolder).filePath(kElsewhereNote), copy};
}

// The paths a note names (whole paths, or names in `folder` when it is
// given), of those that stand as regular files; the note goes unless it is
// only looked at.
QStringList namedIn(const QString &notePath, const QString &folder, bool lookOnly)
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
}

void RecoveryCopies::saveLanded(const QString &book, const QString &text, quint64 ticket)
{
    bool needless = false;
    {
        QMutexLocker lock(&m_lock);
        m_savedText = text;
        if (book == m_handedOverBook) {
            // The book holds the text of that ticket, or newer: a keep of an
            // older text is not put in place after it, and the pause's copy
            // of such a text goes.
            m_keptTicket = std::max(m_keptTicket, ticket);
            m_pauseDropTo = std::max(m_pauseDropTo, ticket);
            needless = true;
        }
    }
    if (needless)
        removePauseCopy();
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
    return keep(text, eol, names, elsewhere, noteFolder, ++m_tickets, Keep::Window);
}

QString RecoveryCopies::keepHandedOver()
{
    Unsaved u;
    quint64 ticket = 0;
    {
        QMutexLocker lock(&m_lock);
        if (m_handedOver.names.folder.isEmpty() || m_handedOverTicket <= m_keptTicket)
            return {};
        u = m_handedOver;
        ticket = m_handedOverTicket;
    }
    // Joined here, on the caller's thread (an end signal's).
    return keep(u.chapters.isEmpty() ? u.text : bookfile::chapterJoin(u.chapters, u.eol), u.eol, u.names,
                u.elsewhere, u.noteFolder, ticket, Keep::HandedOver);
}

QString RecoveryCopies::keep(const QString &text, const QString &eol, const BookFile::Names &names,
                             const QStringList &elsewhere, const QString &noteFolder, quint64 ticket, Keep kind)
{
    // As private as the book (a book no longer there: private).
    const int bookBits = names.folder.isEmpty() ? -1 : textfile::permissionsOf(names.book());
    // 1. Decide, under the lock.
    atStep(kind, Step::Decide);
    const std::optional<Plan> plan = decide(text, ticket, kind, bookBits >= 0 ? bookBits : 0600);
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
        // 2. Write aside, with no lock held.
        atStep(kind, Step::Write);
        textfile::Aside aside = textfile::writeAside(
            there.dated(plan->taken, QStringLiteral("recovered")),
            [&](const textfile::PutText &put) {
                return bookfile::bookFileContent(text, eol, [&](QStringView part) { return !givenUp() && put(part); });
            },
            plan->bits);
        if (!aside.result().ok) {
            if (!givenUp())
                qWarning().noquote() << "the edits not saved could not be written in" << places[i] << ":"
                                     << aside.result().error;
            continue;
        }
        // 3. Place, under the lock, while no newer text is kept (else the
        // copy written aside goes with `aside`).
        atStep(kind, Step::Place);
        const Placed placed = place(*plan, text, there, i == 0, noteFolder, aside);
        if (placed.stale)
            return {};
        if (placed.path.isEmpty()) {
            qWarning().noquote() << "the edits not saved could not be put in place in" << places[i] << ":"
                                 << aside.result().error;
            continue;
        }
        // 4. Note: the next start names the new copy, and no longer the one
        // it took the place of, which goes.
        note({placed.path, ticket, {}, kind, i == 0 ? QString() : noteFolder}, placed.replaced);
        // 5. Sync.
        const textfile::Result synced = aside.sync();
        if (synced.ok) {
            qInfo().noquote() << (pause ? "the text of the last pause is kept in" : "the edits not saved are kept in")
                              << placed.path;
            return placed.path;
        }
        qWarning().noquote() << "the edits not saved could not be kept in" << placed.path << ":" << synced.error;
    }
    if (!givenUp())
        qWarning().noquote() << "the edits not saved could not be kept anywhere";
    return {};
}

std::optional<RecoveryCopies::Plan> RecoveryCopies::decide(const QString &text, quint64 ticket, Keep kind, int bits)
{
    QMutexLocker lock(&m_lock);
    const Plan plan{ticket, kind, bits, QDateTime::currentDateTime()};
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
                                             bool beside, const QString &noteFolder, textfile::Aside &aside)
{
    Placed placed;
    QMutexLocker lock(&m_lock);
    if (stale(plan)) {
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
    m_copy = {placed.path, plan.ticket, text, plan.kind, beside ? QString() : noteFolder};
    m_keptTicket = plan.ticket;
    return placed;
}

void RecoveryCopies::note(const Copy &added, const Copy &removed)
{
    const auto edit = [this](const NoteLine &add, const NoteLine &drop) {
        const QString &notePath = add.note.isEmpty() ? drop.note : add.note;
        if (!QDir().mkpath(QFileInfo(notePath).absolutePath())) {
            qWarning().noquote() << "the recovery note's folder could not be made:" << notePath;
            return;
        }
        textfile::Aside aside;
        {
            QMutexLocker lock(&m_noteLock);
            QString was;
            if (textfile::kindOf(notePath) == textfile::Kind::Regular && !textfile::read(notePath, &was).ok)
                qWarning().noquote() << "the recovery note could not be read:" << notePath;
            QStringList lines = was.split(u'\n', Qt::SkipEmptyParts);
            if (!drop.line.isEmpty())
                lines.removeAll(drop.line);
            if (!add.line.isEmpty() && !lines.contains(add.line))
                lines << add.line;
            if (lines.isEmpty()) {
                QFile::remove(notePath);
                return;
            }
            // In place before its sync, as the copy it names is.
            const QString now = lines.join(u'\n') + u'\n';
            aside = textfile::writeAside(notePath, [&](const textfile::PutText &put) { return put(now); });
            if (aside.result().ok)
                aside.place([&](int) { return notePath; }, notePath);
        }
        if (!aside.sync().ok)
            qWarning().noquote() << "the recovery note could not be written:" << aside.result().error;
    };
    const auto lineOf = [](const Copy &c) {
        return c.path.isEmpty() ? NoteLine{} : noteLineOf(c.path, c.noteFolder, c.noteFolder.isEmpty());
    };
    const NoteLine add = lineOf(added), drop = lineOf(removed);
    if (add.note == drop.note || drop.note.isEmpty() || add.note.isEmpty()) {
        edit(add, drop);
    } else {
        edit(add, {});
        edit({}, drop);
    }
    // Named no more: the file goes (no copy of this run is ever placed at
    // its name again).
    if (!removed.path.isEmpty() && textfile::kindOf(removed.path) == textfile::Kind::Regular
        && !QFile::remove(removed.path))
        qWarning().noquote() << "the copy of an older text could not be removed:" << removed.path;
}

// ----- The pause's copy

void RecoveryCopies::handOver(Unsaved unsaved, bool atPause)
{
    const quint64 ticket = ++m_tickets;
    {
        QMutexLocker lock(&m_lock);
        m_handedOverBook = unsaved.names.folder.isEmpty() ? QString() : unsaved.names.book();
        m_handedOver = unsaved;
        m_handedOverTicket = ticket;
    }
    if (atPause) {
        // The text of now: a pause waited for stands for no newer one.
        m_pause->stop();
        m_atPause = {};
        keepAtPause(std::move(unsaved), ticket);
    }
    emit handedOver();
}

void RecoveryCopies::handOverAtPause(std::function<Unsaved()> unsaved)
{
    m_atPause = std::move(unsaved);
    m_pause->start();
}

void RecoveryCopies::keepAtPause(Unsaved unsaved, quint64 ticket)
{
    QMutexLocker lock(&m_queueLock);
    m_pauseNext = std::move(unsaved);
    m_pauseNextTicket = ticket;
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
            bool remove = false;
            {
                QMutexLocker lock(&m_queueLock);
                if (!m_pauseNext && !m_removeAsked) {
                    m_pauseRunning = false;
                    return;
                }
                next = std::exchange(m_pauseNext, std::nullopt);
                ticket = m_pauseNextTicket;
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
                    note({}, gone);
                    qInfo().noquote() << "the copy of the last pause went:" << gone.path;
                }
            }
            if (next && !m_stopping && !next->names.folder.isEmpty()) {
                // Joined here, beside the window.
                const Unsaved &u = *next;
                keep(u.chapters.isEmpty() ? u.text : bookfile::chapterJoin(u.chapters, u.eol), u.eol, u.names,
                     u.elsewhere, u.noteFolder, ticket, Keep::Pause);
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
    return namedIn(QDir(workingFolder).filePath(bookfile::recoveryNoteName()), workingFolder, true);
}

QString RecoveryCopies::offered(const QString &workingFolder, const QString &noteFolder,
                                const QList<bookfile::Offered> &cutShort)
{
    QList<bookfile::Offered> offered = cutShort;
    const auto add = [&](const QString &path, bool beside) {
        for (const bookfile::Offered &o : std::as_const(offered)) {
            if (o.path == path)
                return;
        }
        offered << bookfile::Offered{path, QFileInfo(path).lastModified(), bookfile::Offered::Kind::Copy, beside};
    };
    if (!workingFolder.isEmpty()) {
        for (const QString &path : namedIn(QDir(workingFolder).filePath(bookfile::recoveryNoteName()), workingFolder,
                                           false))
            add(path, true);
    }
    if (!noteFolder.isEmpty()) {
        for (const QString &path : namedIn(QDir(noteFolder).filePath(kElsewhereNote), {}, false))
            add(path, false);
    }
    return bookfile::offeredMessage(offered);
}
