#pragma once
// What a typesetting run gives back (pdf/typesetter.h makes it): the page
// record of every row, the heading menu's rows, the words and messages,
// and the run's layout values. Plain values, without the PDF writer, for
// those who only read a run's result.

#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

namespace typeset {

// What a typeset row leaves in the block table.
struct PageRecord {
    bool typeset = false;
    int page = 0;        // column 5 "link": the page on which the row ended
    int textPage = 0;    // column 10 "pdfp": the page once its text was written
    double height = 0;   // column 11 "pdfh": its text rectangle's height
};

// The state of one run, under the names the window keeps for it.
struct RunState {
    // window properties that the run writes
    int gmypagenumber = 0;
    double mytop = 0, topmar = 0, leftmar = 0, mywide = 0, myhigh = 0;
    // the run's own values
    double myfontsize = 10, myleading = 30, myheadingsize = 22, mytitlesize = 48;
    double mymarkersize = 12, mybookmarksize = 12;
    double mypagewide = 504, mypagehigh = 720;
    QStringList mytoclist;    // entry 0 a placeholder, then one per heading row
    QVector<int> mypagedests; // index N: the destination of page N (0 unused)
    int mychosenheading = 0;
    int mypagecount = 0;      // body pages + the contents title page
    // the row loop
    QString lastWritten, writtenBefore;
    int headingCount = 0;
};

struct RunResult {
    std::vector<PageRecord> records;  // one per block-table row
    QStringList headings;             // the heading menu's rows, in book order
    QStringList notices;              // words to speak, in order
    QStringList told;                 // what the author is told once: refused settings, stand-in characters
    QStringList errors;               // distinct kit error messages, in order
    int sliderMaximum = 0;            // column 5 of the last typeset row
    RunState state;                   // as the run left it
    bool stopped = false;             // stopped when asked: no PDF put in place
};

}  // namespace typeset
