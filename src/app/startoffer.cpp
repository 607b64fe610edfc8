#include "app/startoffer.h"

#include "app/bookfile.h"
#include "app/recoverynote.h"
#include "kits/textfile.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {
using Text = StartOffer::Text;
using Kind = StartOffer::Kind;
using Dating = StartOffer::Dating;
using Order = StartOffer::Order;

// The digest that tells texts apart.
constexpr auto kDigest = QCryptographicHash::Blake2b_256;

// A note, and what this start does to it.
struct NoteAt {
    QString path;
    QString folder;  // its lines' names are in it (empty: whole paths)
    bool beside = true;
    bool read = false;
    recoverynote::Note note;
    QStringList drop;                 // lines that go
    QList<recoverynote::Line> add;    // lines of texts named now, told
    QStringList tell;                 // lines of texts named now
    bool edited = true;               // the edit was written (or none was needed)
};

// A file that may hold a text of the book's.
struct Candidate {
    enum class From { Note, Unnoted, Temporary, SaveCutShort };
    Text text;
    From from = From::Note;
    NoteAt *note = nullptr;  // the note that names it, or will (null: none)
    QString line;            // its line's name there
    QByteArray digest;       // of its bytes (empty: unread)
    bool ofBook = true;      // a file of this book's (else never compared with it)
    bool mayGo = false;      // a noted copy that is no dated copy, or a temporary file
    enum class Fate { Named, Unnamed, Goes } fate = Fate::Unnamed;
};

// Which file of one text is named (the lowest first).
int rank(const Candidate &c)
{
    if (c.text.kind == Kind::Dated)
        return 0;
    switch (c.from) {
    case Candidate::From::Note:
        return c.text.beside ? 1 : 2;
    case Candidate::From::Unnoted:
        return 3;
    case Candidate::From::Temporary:
    case Candidate::From::SaveCutShort:
        break;
    }
    return 4;
}

// When a text was taken, as a span: from its earliest moment (none: any
// time before) to its latest.
struct Span {
    std::optional<QDateTime> from;
    QDateTime to;
};
Span spanOf(const QDateTime &taken, Dating dating)
{
    switch (dating) {
    case Dating::Exactly:
        return {taken, taken};
    case Dating::ToTheSecond:
        return {taken, taken.addMSecs(999)};
    case Dating::Before:
        break;
    }
    return {std::nullopt, taken};
}

Order orderOf(const Span &text, const std::optional<Span> &book)
{
    if (!book || (text.from && *text.from > book->to))
        return Order::Newer;
    if (book->from && text.to < *book->from)
        return Order::Older;
    return Order::Unknown;
}

// The time a copy's dated name says (to the second; invalid when none).
QDateTime takenFromName(const QString &path)
{
    static const QRegularExpression stamp(QStringLiteral("--(\\d{4}_\\d\\d_\\d\\d__\\d\\d_\\d\\d_\\d\\d)"));
    const QRegularExpressionMatch m = stamp.match(QFileInfo(path).fileName());
    return m.hasMatch() ? QDateTime::fromString(m.captured(1), QStringLiteral("yyyy_MM_dd__HH_mm_ss")) : QDateTime();
}

// A copy's kind, as its name says.
Kind kindOfName(const QString &path)
{
    static const QRegularExpression kind(QStringLiteral("-(recovered|cut-short)(-\\d+)?\\.qxm$"));
    const QRegularExpressionMatch m = kind.match(QFileInfo(path).fileName());
    if (!m.hasMatch())
        return Kind::Dated;
    return m.captured(1) == u"cut-short" ? Kind::CutShort : Kind::Copy;
}

// Dates a noted or found file: by its line, else its name, else its last write.
void date(Text *t, const QDateTime &line)
{
    if (line.isValid()) {
        t->taken = line;
        t->dating = Dating::Exactly;
    } else if (const QDateTime named = takenFromName(t->path); named.isValid()) {
        t->taken = named;
        t->dating = Dating::ToTheSecond;
    } else {
        t->taken = QFileInfo(t->path).lastModified();
        t->dating = Dating::Before;
    }
}

// The dated copy that the save of a book file cut short (`t`, dated by its
// text) wrote beside it, when it holds `bytes` (empty when none does).
QString datedCopyHolding(BookFile::Names there, const textfile::Temporary &t, const QByteArray &bytes)
{
    if (there.base.isEmpty() || !t.taken.isValid() || t.target != bookfile::bookFileName(there.base, there.version))
        return {};
    for (int n = 1; n <= 9; ++n) {
        const QString dated = there.dated(t.taken, {}, n);
        if (textfile::kindOf(dated) != textfile::Kind::Regular)
            break;
        QByteArray held;
        if (textfile::readBytes(dated, &held).ok && held == bytes)
            return dated;
    }
    return {};
}

QString when(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString describe(const Text &t)
{
    QString what = t.dating == Dating::Before
                       ? QStringLiteral("\"%1\" (written last %2, its text taken then or before").arg(t.path, when(t.taken))
                       : QStringLiteral("\"%1\" (its text taken %2").arg(t.path, when(t.taken));
    switch (t.kind) {
    case Kind::Copy:
        what += t.beside ? QStringLiteral(", beside the book") : QString();
        break;
    case Kind::Whole:
        what += QStringLiteral(", by a write that was cut short after its end");
        break;
    case Kind::CutShort:
        what += QStringLiteral(", by a write cut short while it wrote: it holds the part written by then, which may "
                               "end before the end of that text");
        break;
    case Kind::Dated:
        what += QStringLiteral(", the dated copy of a save that was cut short before it replaced the book file");
        break;
    }
    return what + u')';
}

QString listed(const QList<Text> &texts)
{
    QStringList named;
    for (const Text &t : texts)
        named << describe(t);
    return named.join(QStringLiteral("; "));
}
}  // namespace

StartOffer StartOffer::look(const Found &found)
{
    StartOffer out;
    const BookFile::Names &names = found.names;
    const QString book = names.folder.isEmpty() ? QString() : names.book();
    const bool bookStands = !book.isEmpty() && textfile::kindOf(book) == textfile::Kind::Regular;

    // 1. The list: the notes' copies, then the copies beside the book that no
    // note names, then the temporary files (and a save's dated copy).
    std::vector<NoteAt> notes;
    notes.reserve(2);
    const auto noteAt = [&](const QString &path, const QString &folder, bool beside) {
        NoteAt n;
        n.path = path;
        n.folder = folder;
        n.beside = beside;
        n.read = recoverynote::read(path, &n.note);
        notes.push_back(std::move(n));
    };
    if (!names.folder.isEmpty())
        noteAt(recoverynote::beside(names.folder), names.folder, true);
    if (!found.noteFolder.isEmpty())
        noteAt(recoverynote::elsewhere(found.noteFolder), {}, false);
    NoteAt *besideNote = !notes.empty() && notes[0].beside ? &notes[0] : nullptr;
    NoteAt *elsewhereNote = !notes.empty() && !notes.back().beside ? &notes.back() : nullptr;

    QList<Candidate> all;
    QSet<QString> seen;
    for (NoteAt &n : notes) {
        for (const recoverynote::Line &line : std::as_const(n.note.lines)) {
            const QString path = recoverynote::pathOf(line, n.folder);
            if (path.isEmpty() || textfile::kindOf(path) != textfile::Kind::Regular) {
                n.drop << line.copy;
                continue;
            }
            if (seen.contains(path))
                continue;
            seen << path;
            Candidate c;
            c.text.path = path;
            c.text.kind = kindOfName(path);
            date(&c.text, line.taken);
            c.text.beside = n.beside;
            c.text.told = line.told;
            c.note = &n;
            c.line = line.copy;
            c.ofBook = bookfile::isOfBook(QFileInfo(path).fileName(), names.base, names.version);
            c.mayGo = c.text.kind != Kind::Dated;
            all << c;
        }
    }
    if (besideNote) {
        // A kill between a copy's placing and its note.
        const QRegularExpression ours(
            u'^' + QRegularExpression::escape(QFileInfo(book).completeBaseName())
            + QStringLiteral("--\\d{4}_\\d\\d_\\d\\d__\\d\\d_\\d\\d_\\d\\d-(recovered|cut-short)(-\\d+)?\\.qxm$"));
        for (const QString &name : QDir(names.folder).entryList(QDir::Files)) {
            const QString path = QDir(names.folder).filePath(name);
            if (!ours.match(name).hasMatch() || seen.contains(path)
                || textfile::kindOf(path) != textfile::Kind::Regular)
                continue;
            seen << path;
            Candidate c;
            c.text.path = path;
            c.text.kind = kindOfName(path);
            date(&c.text, {});
            c.from = Candidate::From::Unnoted;
            c.note = besideNote;
            c.line = name;
            all << c;
        }
    }
    for (const QString &path : found.temporaries) {
        const QFileInfo fi(path);
        const textfile::Temporary t = textfile::temporaryOf(fi.fileName(), fi.absolutePath());
        QByteArray bytes;
        const bool read = textfile::readBytes(path, &bytes).ok;
        if (read && bytes.isEmpty()) {
            if (QFile::remove(path))
                out.m_removed << path;
            continue;
        }
        Candidate c;
        c.text.path = path;
        c.text.kind = read && bookfile::isWholeBookFile(bytes) ? Kind::Whole : Kind::CutShort;
        c.text.taken = t.taken.isValid() ? t.taken : fi.lastModified();
        c.text.dating = t.taken.isValid() ? Dating::Exactly : Dating::Before;
        c.text.beside = fi.absolutePath() == QFileInfo(names.folder).absoluteFilePath();
        c.from = Candidate::From::Temporary;
        c.note = c.text.beside ? besideNote : elsewhereNote;
        c.digest = read ? QCryptographicHash::hash(bytes, kDigest) : QByteArray();
        c.mayGo = true;
        // A save's book file cut short whose dated copy was written whole:
        // that copy holds its text.
        BookFile::Names there = names;
        there.folder = fi.absolutePath();
        if (const QString dated = read ? datedCopyHolding(there, t, bytes) : QString();
            !dated.isEmpty() && !seen.contains(dated)) {
            seen << dated;
            Candidate d = c;
            d.text.path = dated;
            d.text.kind = Kind::Dated;
            d.from = Candidate::From::SaveCutShort;
            d.line = c.text.beside ? QFileInfo(dated).fileName() : dated;
            d.mayGo = false;
            all << d;
        }
        all << c;
    }

    // 3. The book's dating: the last save's line while the book file is as
    // that save left it.
    std::optional<Span> bookSpan;
    QDateTime bookTaken;
    if (bookStands) {
        const std::optional<recoverynote::Saved> &saved = besideNote ? besideNote->note.saved : std::nullopt;
        if (saved && saved->book == QFileInfo(book).fileName() && saved->holds(textfile::stampOf(book))) {
            bookTaken = saved->taken;
            bookSpan = spanOf(bookTaken, Dating::Exactly);
        } else {
            bookTaken = QFileInfo(book).lastModified();
            bookSpan = spanOf(bookTaken, Dating::Before);
        }
    }

    const bool bookExact = bookSpan && bookSpan->from;

    // 2. One compare: the files of one text.
    QByteArray bookDigest;
    if (bookStands && !all.isEmpty())
        textfile::digestOf(book, kDigest, &bookDigest);
    QList<QList<Candidate *>> groups;
    QHash<QByteArray, qsizetype> groupOf;
    for (Candidate &one : all) {
        Candidate *c = &one;
        if (c->digest.isEmpty() && c->from != Candidate::From::Temporary)
            textfile::digestOf(c->text.path, kDigest, &c->digest);
        if (c->digest.isEmpty() || !c->ofBook) {
            groups << QList<Candidate *>{c};
        } else if (const auto g = groupOf.constFind(c->digest); g != groupOf.cend()) {
            groups[*g] << c;
        } else {
            groupOf.insert(c->digest, groups.size());
            groups << QList<Candidate *>{c};
        }
    }
    for (QList<Candidate *> &group : groups) {
        const bool theBooks = !bookDigest.isEmpty() && group[0]->digest == bookDigest;
        // Another book's copy that holds this book's text tells this book
        // nothing, and is not this book's to take away: it stays, and so
        // does its line.
        if (theBooks && !group[0]->ofBook)
            continue;
        std::stable_sort(group.begin(), group.end(), [](const Candidate *a, const Candidate *b) { return rank(*a) < rank(*b); });
        bool told = false;
        for (Candidate *c : std::as_const(group)) {
            told = told || c->text.told;
            c->fate = c->mayGo ? Candidate::Fate::Goes : Candidate::Fate::Unnamed;
            if (c->from == Candidate::From::Note)
                c->note->drop << c->line;
        }
        Candidate *named = group[0];
        // 5. A dated copy older than a save that landed is history, and so
        // is its text.
        const bool history = named->text.kind == Kind::Dated && bookExact
                             && spanOf(named->text.taken, named->text.dating).to < bookTaken;
        if (theBooks || history)
            continue;
        named->fate = Candidate::Fate::Named;
        named->text.told = told;
        if (named->from == Candidate::From::Note) {
            named->note->drop.removeOne(named->line);
            named->note->tell << named->line;
            continue;
        }
        if (named->from == Candidate::From::Temporary) {
            // Kept under a dated name of its own beside where it stands.
            BookFile::Names there = names;
            there.folder = QFileInfo(named->text.path).absolutePath();
            const QString kind = named->text.kind == Kind::Whole ? QStringLiteral("recovered") : QStringLiteral("cut-short");
            const bookfile::NewCopy moved = bookfile::moveToNewName(
                named->text.path, [&](int n) { return there.dated(named->text.taken, kind, n); });
            if (moved.ok)
                named->text.path = moved.path;
            else
                qWarning().noquote() << "what a write cut short left could not be given a name of its own:"
                                     << named->text.path << moved.error;
            qInfo().noquote() << "kept what a write cut short left:" << named->text.path;
            named->line = named->text.beside ? QFileInfo(named->text.path).fileName() : named->text.path;
            if (!moved.ok)
                continue;
        }
        if (named->note)
            named->note->add << recoverynote::Line{named->line,
                                                   named->text.dating == Dating::Exactly ? named->text.taken : QDateTime(),
                                                   true};
    }

    // 7. The notes: the lines that go, the texts named now.
    for (NoteAt &n : notes) {
        if (!n.read || (n.drop.isEmpty() && n.add.isEmpty() && n.tell.isEmpty()))
            continue;
        n.edited = recoverynote::edit(n.path, [&](recoverynote::Note &now) {
            for (const QString &gone : std::as_const(n.drop))
                now.remove(gone);
            for (const QString &told : std::as_const(n.tell)) {
                for (recoverynote::Line &l : now.lines)
                    l.told = l.told || l.copy == told;
            }
            for (const recoverynote::Line &l : std::as_const(n.add))
                now.add(l);
        });
    }
    // Named no more, then gone.
    for (const Candidate &c : std::as_const(all)) {
        if (c.fate != Candidate::Fate::Goes || (c.from == Candidate::From::Note && !c.note->edited))
            continue;
        const bool gone = c.from == Candidate::From::Temporary ? QFile::remove(c.text.path)
                                                                : textfile::removeFile(c.text.path).ok;
        if (gone)
            out.m_removed << c.text.path;
    }
    if (!out.m_removed.isEmpty())
        qInfo().noquote() << "the start removed what the book or a file it names holds:"
                          << out.m_removed.join(QStringLiteral(", "));

    // 4. One order, newest first (of two taken at one moment, the one
    // written to its end).
    for (const Candidate &c : std::as_const(all)) {
        if (c.fate != Candidate::Fate::Named)
            continue;
        Text t = c.text;
        t.order = orderOf(spanOf(t.taken, t.dating), bookSpan);
        out.m_named << t;
    }
    std::stable_sort(out.m_named.begin(), out.m_named.end(), [](const Text &a, const Text &b) {
        if (a.taken != b.taken)
            return a.taken > b.taken;
        return int(a.kind) < int(b.kind);
    });
    if (out.m_named.isEmpty())
        return out;

    // 6. The words.
    QList<Text> newer, unknown, older;
    bool fresh = false;
    for (const Text &t : std::as_const(out.m_named)) {
        fresh = fresh || !t.told;
        (t.order == Order::Newer ? newer : t.order == Order::Older ? older : unknown) << t;
    }
    QString &words = out.m_words;
    words = fresh ? QStringLiteral("vaxo was ended (a logout, a signal, a kill, a crash or a power cut) with edits "
                                   "that were not saved, and that differ from the book file; the book file itself was "
                                   "not changed by them.")
                  : QStringLiteral("Earlier runs of vaxo kept texts that differ from the book file, and earlier starts "
                                   "named them too; the book file itself was not changed by them.");
    const auto takeFrom = [](const QList<Text> &texts) {
        return texts.size() == 1 ? QStringLiteral(" Take from it what you want to keep.")
                                 : QStringLiteral(" Take from them what you want to keep.");
    };
    if (!newer.isEmpty()) {
        words += QStringLiteral(" The newest text is in %1.").arg(describe(newer[0])) + takeFrom({newer[0]});
        if (newer.size() > 1)
            words += QStringLiteral(" Older texts, newest first: %1.").arg(listed(newer.mid(1)));
    }
    // A list: "newest first" where there are several.
    const auto list = [](const QList<Text> &texts) {
        return (texts.size() == 1 ? QStringLiteral(": ") : QStringLiteral("; newest first: ")) + listed(texts);
    };
    if (!unknown.isEmpty()) {
        const QString why =
            bookExact ? QStringLiteral("the book's text was taken %1, within the time %2 taken")
                            .arg(when(bookTaken), unknown.size() == 1 ? QStringLiteral("it was") : QStringLiteral("they were"))
                      : QStringLiteral("the book file was last written %1, by another program or by a save that "
                                       "noted no time")
                            .arg(when(bookTaken));
        words += QStringLiteral(" It is not known whether %1 newer than the book's text (%2)%3.")
                     .arg(unknown.size() == 1 ? QStringLiteral("this text is") : QStringLiteral("these texts are"),
                          why, list(unknown));
        if (newer.isEmpty())
            words += takeFrom(unknown);
    }
    if (!older.isEmpty()) {
        words += QStringLiteral(" %1 older than the book's text (taken %2), so the book holds a later text%3.")
                     .arg(older.size() == 1 ? QStringLiteral("This text is") : QStringLiteral("These texts are"),
                          when(bookTaken), list(older));
        if (newer.isEmpty() && unknown.isEmpty())
            words += takeFrom(older);
    }
    return out;
}
