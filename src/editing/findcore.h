#pragma once
// Find and replace over the editor's text, without widgets. Letter case is
// ignored everywhere; positions count characters from 0.
//
//     findcore::Find r = findcore::find(text, "cat", caret);
//     switch (r.outcome) {  // Missing: nothing changes; Found: mark
//     ...                   // [r.position, r.position + r.length), caret to
//     }                     // r.caret; Wrapped: caret to 0
//
// The count is of matches that do not overlap, scanned from the left
// ("aaaa" holds "aa" twice). An empty find text has no match.

#include <QString>

namespace findcore {

struct Find {
    enum Outcome { Missing, Found, Wrapped } outcome = Missing;
    int count = 0;     // matches in the whole text
    int position = -1; // Found: where the match starts
    int length = 0;    // Found: its length (the find text's)
    int caret = -1;    // Found: just after the match; Wrapped: 0
    QString title;     // the status line
    QString spoken;    // the word to speak, or empty
};

// The next match of f at or after the end of the selection selectionEnd; a
// selection end that leaves less room than f starts again at the top.
// When no match follows, the outcome is Wrapped and the next find starts
// from the top.
Find find(const QString &text, const QString &f, int selectionEnd);

// The same without the count of every match: where the next match is, and
// the word to speak; the title only when there is no match (count 0). A
// huge text's count is made apart, and the title then (title()). The
// search goes from where the caret stands; only a text without a match
// after it is searched from the top.
Find next(QStringView text, const QString &f, int selectionEnd);
// The status line of a found or wrapped find, once the count is known.
QString title(const Find &r, const QString &f, int count);

// Whether the length(f) characters that end at caret are f: what a replace
// replaces (an empty f always matches, at the caret).
bool endsAt(const QString &text, const QString &f, int caret);

}  // namespace findcore
