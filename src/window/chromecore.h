#pragma once
// The window chrome's decisions over values: which menu entries the
// enabling pass turns on or off, and what a pointer move does to the
// button strips while they hide themselves.
//
//     for (const chrome::Enabling &e : chrome::menuEnabling(lbsort->isVisible(), oneChapterShown()))
//         actionNamed(e.item)->setEnabled(e.enabled);
//
//     switch (chrome::autoHideStep({y, Height(), galwaysshowbuttons, ...})) { ... }

#include <QList>
#include <QString>

namespace chrome {

// One entry (or menu) that the enabling pass sets, in the pass's order.
struct Enabling {
    QString item;   // the entry's or menu's name
    bool enabled;
};

// The pass for the sorter shown or not and the editor mode ("all" or
// "one"). Entries it does not name keep what the automatic enabling gave
// them: with the sorter shown it disables the five menus, Next and Prev
// Chapter, the marking, find, tab and chapter commands and both mode
// commands, and enables Save and Upload; with the sorter not shown it
// enables the same but the navigation pair, and of the two mode commands
// only the one that leads to the other mode.
// While the chapters are cut for one chapter (`cutting`), the editing
// commands (marking, undo, cut, paste, replace, find again, css, spelling,
// dupe, drop to tab, new chapter) are off as well: their keys wait with
// the keys typed and run in their place once the chapter shows.
QList<Enabling> menuEnabling(bool sorterShown, bool oneChapter, bool cutting = false);

// The pointer's band on the window's content: the top band (1..49), the
// bottom band (H-49..H) and the middle between; Y = 0 and any Y outside
// the content fall in none.
enum class Band { None, Top, Middle, Bottom };
Band bandOf(int y, int height);

// What a pointer move does to the strips.
enum class AutoHide { Nothing, ShowTop, ShowBottom, HideMiddle };
struct AutoHideInput {
    int y = 0;
    int height = 0;
    int alwaysShowButtons = 1;   // galwaysshowbuttons: 1 turns the auto-hide off
    bool shelfVisible = false;   // the library view is shown: nothing changes
    bool findboxVisible = false;        // the top band's gate
    bool airbuttonVisible = false;      // the bottom band's gate
    bool librarybuttonVisible = false;  // with airbutton, the middle band's gate
};
// A band shows its group only while its gate is hidden; the middle band
// hides its group while airbutton or librarybutton is visible.
AutoHide autoHideStep(const AutoHideInput &in);

}  // namespace chrome
