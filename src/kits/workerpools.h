#pragma once
// Worker pools of one thread each that last as long as the process: never
// destroyed (a pool's destruction waits for its job under way) and never
// waited for at the run's end, which asks whether one works
// (BookPreview::workersBusy) and then ends at once.
//
//     threadmarks::startMarked(workerpools::desktopPages(), [] { makePage(); });

#include <QThreadPool>

namespace workerpools {

// The pages of the Desktop copies of the book (BookFile::writeDesktopCopy):
// beside Output, the cut into one chapter and the frees of large texts on
// Qt's global pool, never behind them.
QThreadPool &desktopPages();

}  // namespace workerpools
