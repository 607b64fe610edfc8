/*
 * Toggles the window between the fixed size and the screen less a 12 by 55 margin, fitted into
 * room.
 */
#include "views/sizetoggle.h"

#include "window/layoutcore.h"

namespace views {

SizeStep sizeToggle(QSize window, QSize screen, QSize room)
{
    if (window != kFixedWindowSize)
        return {kFixedWindowSize, QStringLiteral("v")};
    const QSize full(screen.width() - 12, screen.height() - 55);
    return {layoutcore::fitWithin(full, room), QStringLiteral("^")};
}

}  // namespace views
