#pragma once
// A working folder on the (temporary) Desktop holding a book, and a main
// window opened on it, for tests of the whole window.

#include "chapters/chapterview.h"
#include "testbooks.h"
#include "window/window1.h"

#include <QString>
#include <memory>

namespace bookfixture {
// A small book of two chapters in the saved form: loading and saving it
// again gives the same bytes.
inline const QString &kSavedBook = testbooks::kSaved;
// Empties the temporary home, makes Desktop, Documents, the preferences and
// temporary folders and "Desktop/vaxo-folder/images", and writes the book
// as howto-40.qxm (no book file when book is a null string). The current
// directory becomes an empty folder. Clears the prompts and the notices.
// Returns the working folder's path.
QString prepare(const QString &book);
// Constructs the main window and runs its open events.
std::unique_ptr<Window1> open();
// prepare(book) and open(), the window shown, its conversion timer off
// and the notices cleared: a quiet window for tests of one command.
std::unique_ptr<Window1> openShown(const QString &book);
// open(), then the window shown and active, past the start-up enabling
// pass, unlocked for typing with the focus in the editor; null when it
// never gets there.
std::unique_ptr<Window1> openForTyping();
// Waits until the shown window is exposed and the start-up enabling pass
// (its two timers) is over, so that a test acting on focus or enabled
// states meets the strips as the author does.
bool settled(Window1 &w);
// Waits until a switch to one chapter has shown its chapter (its chapters
// are cut beside the window when no conversion has cut them).
bool switched(Window1 &w);
// Waits until the conversion asked for last has arrived (the block table,
// the book page and the right-hand preview's page are of its text).
bool converted(Window1 &w);
// Saves as the author's Save does and waits for the save's result (its
// words said): whether the book file was written and confirmed.
bool save(Window1 &w);
// Waits until no save or Desktop copy is under way and their words are
// said (after a save started by a command, a button or a key), the
// conversion a Desktop copy waits for included.
bool savesDone(Window1 &w);
// A file's text once the saves under way are done (a note instead when
// they never end).
QString readWhenSaved(Window1 &w, const QString &path);
// Waits until the output run under way (Output, the heading menu's PDF)
// has ended and told what it had to tell.
bool outputDone(Window1 &w);
// Waits until the upload under way has ended and its answer (or its
// failure) is shown.
bool uploadDone(Window1 &w);
// The editor's top visible line.
QString topLine(Window1 &w);
// Types text at the end of the editor, as the author would.
void typeAtEnd(Window1 &w, const QString &text);
// Types text into the editor right after the first `anchor` (the editor's
// own change, not an assignment); fails the test when there is none.
void typeAfter(Window1 &w, const QString &anchor, const QString &text);
// A file's bytes (empty when it cannot be read), and a file written with
// exactly these bytes (fails the test when it cannot be).
QByteArray bytesOf(const QString &path);
void writeBytes(const QString &path, const QByteArray &bytes);
// Closing after a failed save asks, because the book is not saved: closes
// the window, answers "do not save", and fails the test unless the save
// question was asked.
void closeAsks(Window1 &w);
// Sizes the window's content area W x H the way start-up and the
// window-size toggle do: the width with the layout held back, then the
// height (one completed resize).
void sizeByCode(Window1 &w, int W, int H);
// The pointer's position in window coordinates for a point (x, y) of the
// content area, for QTest's mouse functions on the window.
QPoint inWindow(Window1 &w, int x, int y);
}  // namespace bookfixture
