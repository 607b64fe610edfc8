#pragma once
// The mind-meld's arithmetic, without widgets: which chunk of the book page
// holds the caret, the script that scrolls a preview to it, the PDF page
// of that chunk's row, and the triple click in the editor that asks for it.
//
//     int k = mindmeld::breaksBefore(textBeforeCaret, geol);
//     view->runScript(mindmeld::scrollScript(k + 1));
//     dopdfview(mindmeld::pdfPage(linkColumn, k + 1));

#include <QString>
#include <QStringList>

namespace mindmeld {

// The paragraph breaks before the caret: every two line ends in a row,
// counted from the left without overlap (three line ends make one break,
// four make two, as the conversion makes an empty block of them). Chunk
// k + 1 of the page holds the caret.
int breaksBefore(QStringView textBeforeCaret, const QString &eol);

// The script that scrolls a book page to the button of chunk `chunk`.
QString scrollScript(int chunk);

// The PDF page on which row `row` of the block table ended: its link cell
// read as a number (0 when empty). A row past the table takes the last row
// that has a page, so text typed after the last typesetting goes to the
// PDF's last typeset page.
int pdfPage(const QStringList &linkColumn, int row);

// The editor's click times, in units of ten seconds (the microsecond
// counter divided by 10,000,000): the latest mouse-down and the two before
// it.
struct Clicks {
    double last2 = 0.0, last1 = 0.0, latest = 0.0;
};
// A mouse-down at `now`: shifts the times and answers whether it is the
// third within one second, in which case the two older times are cleared.
bool press(Clicks &c, double now);

}  // namespace mindmeld
