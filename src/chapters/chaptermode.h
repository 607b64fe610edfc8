#pragma once
// The editor's mode as one value, its steps, and what the menus enable in
// each: the whole book, the way into one chapter (its chapters being cut
// beside the window), one chapter, the way back (the join saved, the
// chapter menu waiting for the index of the book saved).
//
//     Mode m = chaptermode::next(Mode::WholeBook, Event::WayIn);   // OnTheWayIn
//     m = chaptermode::next(m, Event::ChapterShown);                // OneChapter
//     for (const chaptermode::Enabling &e : chaptermode::menuEnabling(m, sorterShown))
//         actionNamed(e.item)->setEnabled(e.enabled);

#include <QList>
#include <QString>

namespace chaptermode {

enum class Mode {
    WholeBook,    // the editor holds the whole book
    OnTheWayIn,   // the chapters are being cut; keys typed meanwhile are held
    OneChapter,   // the editor holds one chapter, its edits go back into it
    OnTheWayBack, // the whole book is back; the chapter menu waits for the saved book's index
};

enum class Event {
    WayIn,         // one chapter asked for
    ChapterShown,  // the chapter cut shows
    GiveUp,        // the whole book asked for while the chapters are cut
    WayBack,       // the chapters joined back, unchanged (nothing to save)
    WayBackSaved,  // the chapters joined back, changed: saved, positioned when its index is in
    Positioned,    // the chapter menu went to its row of the book saved
};

Mode next(Mode mode, Event event);

// One chapter chosen: shown or on its way (the mode commands and the toggle
// row go by it, so that the whole book can be asked for during the way in).
inline bool oneChosen(Mode m) { return m == Mode::OnTheWayIn || m == Mode::OneChapter; }

// The toggle item's text in a mode: where its next press goes.
QString jumperText(Mode m);
// The toggle row of the chapter menu in a mode.
QString toggleRow(Mode m);

// One entry (or menu) that the enabling pass sets, in the pass's order.
struct Enabling {
    QString item;   // the entry's or menu's name
    bool enabled;
};

// The pass for a mode and the sorter shown or not. Entries it does not
// name keep what the automatic enabling gave them: with the sorter shown
// it disables the five menus, Next and Prev Chapter, the marking, find,
// tab and chapter commands and both mode commands, and enables Save and
// Upload; with the sorter not shown it enables the same but the navigation
// pair, and of the two mode commands only the one that leads to the other
// mode. On the way in the editing commands (marking, undo, cut, paste,
// replace, find again, css, spelling, dupe, drop to tab, new chapter) are
// off as well: their keys wait with the keys typed and run in their place
// once the chapter shows.
QList<Enabling> menuEnabling(Mode mode, bool sorterShown);

}  // namespace chaptermode
