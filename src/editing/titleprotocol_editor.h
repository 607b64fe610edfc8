#pragma once
// The editor's lines as its scroll bar counts them: a paragraph counts once
// per line it shows, the first line 0. The editor lays its paragraphs out
// as they come into view (and those just above it); one not laid out yet
// counts one line until then. These functions lay out the paragraphs they
// count: a line number given back at once names the line it was taken
// from, and the lines put above a character are the lines shown above it.
// Once the editor has laid out more paragraphs before a line, the line's
// number grows; a Line (below) keeps naming it.

class QPlainTextEdit;

namespace editorlines {

// The line that holds the character at position (clamped to the text).
int lineNumAtCharPos(const QPlainTextEdit *e, int position);
// The line shown at the top of the editor.
int scrollPosition(const QPlainTextEdit *e);
// Scrolls so that line stands at the top, as far as the text allows; a
// line below 0 scrolls to the start.
void setScrollPosition(QPlainTextEdit *e, int line);
// Scrolls so that the line `above` lines before the one holding the
// character at position stands at the top (below it for `above` below 0),
// as far as the text allows.
void showLinesAbove(QPlainTextEdit *e, int position, int above);

// A line by its paragraph and its place there: carried over a change of
// the whole text, it names the same line as long as the text before it is
// the same (a line number would count paragraphs laid out before the
// change and not after it).
struct Line {
    int paragraph = 0;
    int lineInParagraph = 0;
};
Line lineAtCharPos(const QPlainTextEdit *e, int position);
// Scrolls so that line stands at the top, as far as the text allows.
void setScrollPosition(QPlainTextEdit *e, Line line);

}  // namespace editorlines
