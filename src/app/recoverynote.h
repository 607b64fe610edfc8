#pragma once
// The notes that let a start name the texts kept for a book: the note
// beside the book (".vaxo.recovered" in the working folder, its copies by
// their names) and the note of copies kept elsewhere ("vaxo-recovered.txt"
// in the preferences folder, by their whole paths). Each copy has a line
// "<copy>\t<time its text was taken>" (ISO 8601, UTC, to the millisecond;
// an older vaxo's line names the copy alone). Lines of the start's own
// begin with "./", which no copy's name or whole path does, so that an
// older vaxo names nothing by them (it drops them):
//
//     howto-40--2026_12_17__17_34_35-recovered.qxm	2026-12-17T16:34:35.120Z
//     ./told	howto-40--2026_12_17__17_34_35-recovered.qxm
//     ./saved	howto-40.qxm	2026-12-17T16:40:02.500Z	1835121	48211	1797525602612345678
//
// "./told": a start named that copy. "./saved": the save that landed last
// took its text then, and left the book with that inode, size and time of
// last write (in nanoseconds); a book that no longer has them was written
// since by something else.
//
// A note is edited whole: written aside, synced, put in place, its folder
// synced (a note left empty goes). Edits of one process are made one at a
// time; an edit that finds the note changed since it read it is made again.
//
//     recoverynote::edit(recoverynote::beside(folder), [&](recoverynote::Note &n) { n.add({name, taken}); });

#include "kits/textfile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace recoverynote {

struct Line {
    QString copy;      // its name beside the book, or its whole path
    QDateTime taken;   // when its text was taken (invalid: the line does not say)
    bool told = false;  // a start named it
    bool operator==(const Line &) const = default;
};

// The text of the book as the save that landed last left it.
struct Saved {
    QString book;       // the book file's name
    QDateTime taken;    // when the save took its text
    quint64 inode = 0;  // the book file as that save left it
    qint64 size = 0;
    qint64 modified = 0;
    bool operator==(const Saved &) const = default;
    // Whether the book file's stamp is still the one the save left.
    bool holds(const textfile::Stamp &now) const;
};

struct Note {
    QList<Line> lines;
    std::optional<Saved> saved;
    QStringList others;  // lines of the start's that this vaxo does not know, kept as they are
    bool operator==(const Note &) const = default;

    // The line of a copy (null when none names it).
    const Line *line(const QString &copy) const;
    // Names the copy (as the last line), not told yet.
    void add(const Line &line);
    void remove(const QString &copy);
};

// The note beside the book in `folder`, and the note of the copies kept
// elsewhere in `noteFolder`.
QString beside(const QString &folder);
QString elsewhere(const QString &noteFolder);

// Reads a note (empty when there is none); false when it stands but cannot
// be read.
bool read(const QString &notePath, Note *note);
// Edits the note by `change`; false when it could not be written.
bool edit(const QString &notePath, const std::function<void(Note &note)> &change);

// The path a line names: a name in `folder`, or a whole path when folder
// is empty; empty when it leads elsewhere.
QString pathOf(const Line &line, const QString &folder);

// Parses a note's text and writes it again (for tests of the form).
Note parse(const QString &text);
QString text(const Note &note);

}  // namespace recoverynote
