/*
 * Turns window-chrome state into decisions: menuEnabling picks a chapter mode for
 * chaptermode::menuEnabling, and autoHideStep places the pointer in a band with bandOf, then acts
 * only while that band's gate control allows it.
 */
#include "window/chromecore.h"

namespace chrome {

QList<Enabling> menuEnabling(bool sorterShown, bool oneChapter, bool cutting)
{
    using chaptermode::Mode;
    // Cutting outranks oneChapter: cutting with oneChapter true still gives OnTheWayIn.
    return chaptermode::menuEnabling(cutting ? Mode::OnTheWayIn : oneChapter ? Mode::OneChapter : Mode::WholeBook,
                                     sorterShown);
}

Band bandOf(int y, int height)
{
    if (y >= 1 && y <= 49)
        return Band::Top;
    // With height 600, y 551 to 600 is Bottom, so Middle ends at 550 and y 0 falls in None.
    if (y > height - 50 && y < height + 1)
        return Band::Bottom;
    if (y >= 50 && y <= height - 50)
        return Band::Middle;
    return Band::None;
}

AutoHide autoHideStep(const AutoHideInput &in)
{
    if (in.alwaysShowButtons == 1 || in.shelfVisible)
        return AutoHide::Nothing;
    switch (bandOf(in.y, in.height)) {
    case Band::Top:
        return in.findboxVisible ? AutoHide::Nothing : AutoHide::ShowTop;
    case Band::Bottom:
        return in.airbuttonVisible ? AutoHide::Nothing : AutoHide::ShowBottom;
    case Band::Middle:
        return in.airbuttonVisible || in.librarybuttonVisible ? AutoHide::HideMiddle : AutoHide::Nothing;
    case Band::None:
        break;
    }
    return AutoHide::Nothing;
}

}  // namespace chrome
