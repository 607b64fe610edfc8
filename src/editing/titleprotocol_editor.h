#pragma once
// The editor's lines as the chunk jump counts them: visual lines, a
// paragraph that wraps counting once per line it shows, the first line 0.

class QTextEdit;

namespace editorlines {

// The line that holds the character at position (clamped to the text).
int lineNumAtCharPos(const QTextEdit *e, int position);
// The line shown at the top of the editor.
int scrollPosition(const QTextEdit *e);
// Scrolls so that line stands at the top, as far as the text allows; a
// line below 0 scrolls to the start.
void setScrollPosition(QTextEdit *e, int line);
// Scrolls so that the line `above` lines before the one holding the
// character at position stands at the top (the same as
// setScrollPosition(lineNumAtCharPos(e, position) - above), without
// counting the lines from the start).
void showLinesAbove(QTextEdit *e, int position, int above);

}  // namespace editorlines
