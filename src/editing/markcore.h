#pragma once
// Italic and bold marking in the markup, without widgets: one algorithm
// for both, the marker ("_" italic, "*" bold) and the style being the only
// difference. First the selection is widened to whole words, then the
// style of the widened words decides: shown, it goes and every marker in
// the words is deleted; not shown, it is set and a marker is put on either
// side that lacks one.
//
//     markcore::Widening w = markcore::widen(text, start, length, eol);
//     window title := w.title;
//     if (w.acts) {
//         bool styled = <the editor shows the style on w.start, w.length>;
//         markcore::Toggle t = markcore::toggle(text, w, u'_', styled);
//         <set or clear the style on w.start, w.length>, then apply t.edits
//         from the last to the first, then select t.selStart, t.selLength
//     }
//
// Positions count characters of the text from 0.

#include <QString>

#include <vector>

namespace markcore {

struct Widening {
    QString title;    // the status line: the scan window cut by "<<<"
    bool acts = false;// false: nothing but the status line
    int start = 0;    // the widened selection
    int length = 0;
};

// The scan window is the text from the last selected character (with
// nothing selected, the character before the caret), at most 2000
// characters. Its first blank or line end (the stop) ends the selection;
// the selection's start then moves left to just after a blank or a line
// end, or to the start of the text. Without a stop in the window the words
// run to the window's end. Nothing selected, the caret takes the word it
// touches at either edge: with the caret at the start of the text or of a
// word (a blank or line end before it), the word after it up to its stop;
// with no word after it either, nothing is widened.
Widening widen(const QString &text, int selStart, int selLength, const QString &eol);

// One change of the text: `removed` characters at `position` give way to
// `inserted`. Positions are those of the text before any edit.
struct Edit {
    int position = 0;
    int removed = 0;
    QString inserted;
};

struct Toggle {
    bool setStyle = false;     // set (true) or clear (false) the style on the widened words
    std::vector<Edit> edits;   // in text order; apply from the last
    int selStart = 0, selLength = 0;  // the selection afterwards
};

Toggle toggle(const QString &text, const Widening &w, QChar marker, bool styled);

// The text after the edits (what the editor holds once they are applied).
QString applied(const QString &text, const std::vector<Edit> &edits);

}  // namespace markcore
