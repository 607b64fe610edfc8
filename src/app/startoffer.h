#pragma once
// What a start says of the texts kept for the book that the book may lack,
// and the tidying that goes with it: one list, one compare with the book,
// one dating, one order and the words, here alone. leftovers::tidy hands
// over the hidden temporary files it found; RecoveryCopies writes the
// copies and their notes (recoverynote.h); neither decides what is said.
//
// What is true after every start:
// 1. The list: the copies the notes name (beside the book, and elsewhere),
//    this book's "-recovered" and "-cut-short" files beside it that no note
//    names, the hidden temporary files of this book's text that writes cut
//    short left, and the dated copy of a save cut short (found by that
//    save's temporary book file, noted from then on).
// 2. One compare: the files of one text are one text, named once. No file
//    of the book's own text is named: its noted copies and temporary files
//    go, the rest stay. Of another text the file named is a save's dated
//    copy, else a noted copy (beside the book first), else a copy no note
//    names, else a temporary file (given a dated name of its own,
//    "-recovered" when written to its end, "-cut-short" when not); the
//    other noted copies and temporary files of that text go. An empty
//    temporary file goes; another book's copy that a note names is named
//    as it stands, or, holding the book's text, left as it is, line and
//    all. Nothing is removed that no note names (the author may have made
//    it) but a temporary file, and never a dated copy.
// 3. One dating: when a text was taken, as its note's line or its
//    temporary name says (to the millisecond), else its dated name (to the
//    second), else before its last write. The book's text: as the note's
//    line of the last save that landed says, while the book file is as that
//    save left it; else before its last write.
// 4. One order: a text is newer than the book's, older, or, where their
//    times do not tell, of unknown order, and the words say which; the
//    newest text newer than the book's is "the newest text". Newest first.
// 5. A dated copy is history once a later save has landed: its line goes,
//    the file stays, and its text is named no more (the noted copies and
//    temporary files of that text go).
// 6. The first words say that vaxo was ended with edits not saved only
//    when a text is named that no earlier start named (the notes mark those
//    named); else that earlier runs kept them.
// 7. Every text named is noted where a note can be written, and marked as
//    named; the line of a file that is gone goes.
//
//     const leftovers::Found found = leftovers::tidy({folder, desktop}, names);
//     const StartOffer offer = StartOffer::look({names, notes, found.texts});
//     if (!offer.words().isEmpty()) show(offer.words());

#include "app/bookfileowner.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class StartOffer {
public:
    struct Found {
        BookFile::Names names;     // the book (folder empty: no working folder)
        QString noteFolder;        // the note of the copies kept elsewhere (empty: none)
        QStringList temporaries;   // this book's text in hidden temporary files of runs gone
    };
    // A recovery copy; what a write cut short left, written to its end or
    // not; the dated copy of a save cut short before it replaced the book.
    enum class Kind { Copy, Whole, CutShort, Dated };
    // When its text was taken: at `taken`; within the second `taken` names;
    // at `taken` (its last write) or before.
    enum class Dating { Exactly, ToTheSecond, Before };
    enum class Order { Newer, Unknown, Older };
    struct Text {
        QString path;
        Kind kind = Kind::Copy;
        QDateTime taken;
        Dating dating = Dating::Exactly;
        bool beside = true;  // in the working folder
        bool told = false;   // an earlier start named it
        Order order = Order::Newer;
    };

    // Looks, tidies as above, and words what the start says.
    static StartOffer look(const Found &found);

    // What the start says (empty: nothing to tell).
    const QString &words() const { return m_words; }
    // The texts named, in the order named.
    const QList<Text> &named() const { return m_named; }
    // The files removed.
    const QStringList &removed() const { return m_removed; }

private:
    QString m_words;
    QList<Text> m_named;
    QStringList m_removed;
};
