#pragma once
// The window-size toggle as geometry: the main window switches between a
// fixed size and the screen's size less a margin (12 wide, 55 high). No
// widgets; the window reads its screen and applies the step.
//
//     const views::SizeStep s = views::sizeToggle(QSize(W, H), screenSize);
//     width := s.size.width(); height := s.size.height(); caption := s.caption;

#include <QSize>
#include <QString>

#include <limits>

namespace views {

// The fixed size, captioned "v"; the screen size is captioned "^".
inline constexpr QSize kFixedWindowSize(1347, 747);

struct SizeStep {
    QSize size;
    QString caption;
};

// The window's next size from its size now: a window of exactly the fixed
// size goes to the screen size, any other to the fixed size. The screen
// size is `screen` less the margin, cut to `room` (what the screen can
// show of the window), never below 300 by 300.
SizeStep sizeToggle(QSize window, QSize screen,
                    QSize room = QSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()));

}  // namespace views
