#pragma once
// The window chrome's decisions over values: which menu entries the
// enabling pass turns on or off, and what a pointer move does to the
// button strips while they hide themselves.
//
//     for (const chrome::Enabling &e : chrome::menuEnabling(lbsort->isVisible(), oneChapterShown()))
//         actionNamed(e.item)->setEnabled(e.enabled);
//
//     switch (chrome::autoHideStep({y, Height(), galwaysshowbuttons, ...})) { ... }

#include "chapters/chaptermode.h"

#include <QList>
#include <QString>

namespace chrome {

// The enabling pass of the chapter mode (chaptermode::menuEnabling) for
// the sorter shown or not and the editor mode ("all" or "one"); `cutting`:
// the chapters are being cut for one chapter.
using Enabling = chaptermode::Enabling;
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
