/*
 * Reads, writes and edits the recovery notes. parse splits a note's text into copy lines (with a
 * time when the last tab is followed by one), "./told" marks, at most one "./saved" line, and
 * unknown "./" lines kept as they stand. text writes them back in that order. edit reads a note
 * under a process-wide lock, applies the change with no lock held, writes the result aside and
 * syncs it, then places it only if no other edit was placed since its read; otherwise it starts
 * over, for up to 16 rounds. pathOf turns a line into a path and refuses names that leave the
 * working folder.
 */
#include "app/recoverynote.h"

#include "app/bookfile.h"
#include "kits/threadmarks.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace recoverynote {

namespace {
const QString kTold = QStringLiteral("./told");
const QString kSaved = QStringLiteral("./saved");

QString timeText(const QDateTime &t)
{
    // UTC to the millisecond, the form parse reads back with ISODateWithMs, so a time survives a
    // round trip unchanged.
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// The notes of this process are read and placed one at a time; a note is
// written and synced with no lock held, and placed only when no other edit
// was placed since it was read (else it is made again).
OwnedMutex &noteLock()
{
    static OwnedMutex lock;
    return lock;
}
// Counts notes this process placed or removed; edit compares it with the count seen at its read to
// tell whether another edit landed in between.
quint64 g_noteEdits = 0;  // under noteLock()
}  // namespace

bool Saved::holds(const textfile::Stamp &now) const
{
    // A stamp of a file that is gone never holds, even when every other field matches.
    return now.exists && now.inode == inode && now.size == size && now.modified == modified;
}

const Line *Note::line(const QString &copy) const
{
    for (const Line &l : lines) {
        if (l.copy == copy)
            return &l;
    }
    return nullptr;
}

void Note::add(const Line &line)
{
    // Removing first keeps at most one line per copy: adding a copy already named moves its line
    // to the end, with the told mark the given line carries.
    remove(line.copy);
    lines << line;
}

void Note::remove(const QString &copy)
{
    lines.removeIf([&](const Line &l) { return l.copy == copy; });
}

Note parse(const QString &text)
{
    Note note;
    QStringList told;
    for (const QString &raw : text.split(u'\n')) {
        if (raw.trimmed().isEmpty())
            continue;
        if (raw.startsWith(QLatin1String("./"))) {
            const QStringList f = raw.split(u'\t');
            // A "./told" line with a wrong field count falls through to others and is kept
            // verbatim.
            if (f[0] == kTold && f.size() == 2) {
                told << f[1];
            } else if (f[0] == kSaved && f.size() == 6) {
                Saved s{f[1], QDateTime::fromString(f[2], Qt::ISODateWithMs), f[3].toULongLong(), f[4].toLongLong(),
                        f[5].toLongLong()};
                // A "./saved" line whose time does not parse is dropped altogether; a later valid
                // one replaces an earlier one.
                if (s.taken.isValid())
                    note.saved = s;
            } else {
                note.others << raw;
            }
            continue;
        }
        // Without a parsable time after the last tab, the whole trimmed line is the copy's name:
        // "a.qxm\tjunk" names "a.qxm\tjunk".
        Line line{raw.trimmed(), {}};
        if (const qsizetype tab = raw.lastIndexOf(u'\t'); tab > 0) {
            const QDateTime taken = QDateTime::fromString(raw.mid(tab + 1).trimmed(), Qt::ISODateWithMs);
            if (taken.isValid())
                line = {raw.left(tab), taken};
        }
        note.lines << line;
    }
    // A mark stands only beside its line.
    for (Line &l : note.lines)
        l.told = told.contains(l.copy);
    return note;
}

QString text(const Note &note)
{
    QString out;
    for (const Line &l : note.lines) {
        out += l.copy;
        if (l.taken.isValid())
            out += u'\t' + timeText(l.taken);
        out += u'\n';
        // Each mark is written right after its line; marks of copies no line names were dropped by
        // parse and are not written.
        if (l.told)
            out += kTold + u'\t' + l.copy + u'\n';
    }
    if (note.saved) {
        const Saved &s = *note.saved;
        out += QStringList{kSaved, s.book, timeText(s.taken), QString::number(s.inode), QString::number(s.size),
                           QString::number(s.modified)}
                   .join(u'\t')
               + u'\n';
    }
    for (const QString &other : note.others)
        out += other + u'\n';
    return out;
}

QString beside(const QString &folder)
{
    return QDir(folder).filePath(bookfile::recoveryNoteName());
}

QString elsewhere(const QString &noteFolder)
{
    return QDir(noteFolder).filePath(QStringLiteral("vaxo-recovered.txt"));
}

bool read(const QString &notePath, Note *note)
{
    *note = {};
    const textfile::Kind kind = textfile::kindOf(notePath);
    // A missing note reads as an empty note and counts as success; any other kind of file, or a
    // failed read, fails and leaves the note empty.
    if (kind == textfile::Kind::Missing)
        return true;
    QString content;
    if (kind != textfile::Kind::Regular || !textfile::read(notePath, &content).ok) {
        qWarning().noquote() << "the recovery note could not be read:" << notePath;
        return false;
    }
    *note = parse(content);
    return true;
}

bool edit(const QString &notePath, const std::function<void(Note &note)> &change)
{
    for (int round = 0; round < 16; ++round) {
        quint64 seen = 0;
        Note was;
        {
            QMutexLocker lock(&noteLock());
            seen = g_noteEdits;
            if (!read(notePath, &was))
                return false;
        }
        Note now = was;
        change(now);
        // An unchanged note is not written at all.
        if (now == was)
            return true;
        const QString content = text(now);
        // An empty note is removed rather than written; the removal and the count check share one
        // hold of the lock.
        if (content.isEmpty()) {
            {
                QMutexLocker lock(&noteLock());
                // Another edit was placed since this read, so leaving the block releases the lock
                // and a new round reads again.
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
        textfile::Aside aside =
            textfile::writeAside(notePath, [&](const textfile::PutText &put) { return put(content); });
        if (!aside.result().ok || !aside.sync().ok) {
            qWarning().noquote() << "the recovery note could not be written:" << notePath << aside.result().error;
            return false;
        }
        {
            QMutexLocker lock(&noteLock());
            if (seen != g_noteEdits)
                continue;
            // The callback always answers the note's own path, so the aside takes the note's
            // place.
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

QString pathOf(const Line &line, const QString &folder)
{
    // With no folder, only an absolute path is accepted; a relative one names nothing.
    if (folder.isEmpty())
        return QDir::isAbsolutePath(line.copy) ? line.copy : QString();
    // A name in the working folder: one that leads elsewhere is not told of.
    if (line.copy.contains(u'/') || line.copy == u".." || line.copy == u".")
        return {};
    // For example "x.qxm" in "/w" gives "/w/x.qxm", while "sub/x.qxm" or ".." gives an empty path.
    return QDir(folder).filePath(line.copy);
}

}  // namespace recoverynote
