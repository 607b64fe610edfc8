#pragma once
// The chapter model: how the book's text divides into sections, and what
// the index, the chapter links page and the navigator make of them.
// Values in, values out; no widgets.
//
// The text's line end is eol (E). Paragraphs are separated by two E,
// sections by five, chapters by six. The index puts one blank in front of
// the trimmed text, turns every blank followed by E into E (three passes,
// so a line of up to three blanks counts as empty) and cuts the result at
// every five E, left to right: a run of six to nine E is one break, and
// every further five E add an empty section. A section's title is its
// first line, the section and the line both trimmed.
//
// The chapter menu's rows: row 0 the toggle row, rows 1 .. m the m section
// titles in text order (section j is row j + 1), row m + 1 the end row.

#include "chapters/onechaptercore.h"
#include "qxm/qxmconvert.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace chapters {

// The toggle row in whole-book mode and in one-chapter mode; the end row.
inline const QString kShowOneRow = QStringLiteral("----- show one chapter instead -----");
inline const QString kShowAllRow = QStringLiteral("----- show all chapters instead -----");
inline const QString kEndRow = QStringLiteral("--");

// The Navigation menu's chapter slots.
constexpr int kSlotCount = 40;
// Tab chapters: texts and bindings for the first five.
constexpr int kTabCount = 5;

// Words: runs of characters between blanks and line ends.
int wordCount(const QString &text, const QString &eol);

// The sections of the text, each trimmed.
QStringList sections(const QString &text, const QString &eol);

// A section's title: its first line, trimmed (the section trimmed first).
QString sectionTitle(const QString &section, const QString &eol);

// "<n> words, in <m> sections".
QString countText(int words, int sections);

// Everything one full index refresh derives from the text.
struct ChapterIndex {
    int words = 0;
    QStringList titles;     // section j's title; row j + 1
    // The rows of the first five sections whose title ends with "-tab" or
    // "-stab"; 0 where the book has fewer.
    std::array<int, kTabCount> tabRows{};
    // The whole trimmed texts of the first five sections whose title holds
    // "-tab" or "-stab", in text order (at most five).
    QStringList tabTexts;
    QString linkList;       // the links page's entries, one per section
                            // (indexBook hands them over in its page)

    int sectionCount() const { return int(titles.size()); }
    QString count() const { return countText(words, sectionCount()); }
};

ChapterIndex buildIndex(const QString &text, const QString &eol);

// The conversion's tab labels: the first five chapter headers (a piece
// between double line ends that follows two empty pieces) that hold "-tab"
// or "-stab" in any case, trimmed, cut to 99 characters, with the first
// "-tab" and then the first "-stab" taken out. pieces counts the pieces of
// the text between double line ends (a conversion needs at least 3).
struct TabLabels {
    QStringList labels;  // at most kTabCount
    qsizetype pieces = 0;
};
TabLabels tabLabels(const QString &text, const QString &eol);

// The same tab chapters' headers with their places in the text: the
// header piece runs from start to end (the next double line end, or the
// text's end). Drop to tab finds tab N's header by this rule.
struct TabHeader {
    int tab = 0;          // 1 to kTabCount, in text order
    qsizetype start = 0;
    qsizetype end = 0;
    QString label;
};
QList<TabHeader> tabHeaders(const QString &text, const QString &eol);

// The chapter menu's rows for these titles (the toggle row for the mode).
QStringList menuRows(const QStringList &titles, bool oneChapterMode = false);

// Whether a conversion has enough pieces to work on: the text holds a
// double line end (tabLabels(text, eol).pieces is 3 or more), told
// without making the labels.
bool hasPieces(const QString &text, const QString &eol);

// The 40 slot texts after an index of these titles: slot k shows title k
// for k up to the number of titles; the others keep their text in `before`.
QStringList slotTexts(const QStringList &before, const QStringList &titles);



// The links page entry of section j (it closes neither its link nor its
// paragraph; the next entry's paragraph ends both).
QString linkEntry(int j, const QString &title);

// The whole chapter links page around the entries.
QString linksPage(const QString &linkList, const QString &eol);

// Everything the window shows of a text's chapters, made in one go (on a
// worker, beside the text's conversion): the index, the chapter menu's
// rows, the chapter links page and the conversion's tab labels.
struct BookIndex {
    ChapterIndex index;
    QStringList menuRows;
    QString linksPage;
    TabLabels tabs;
    // The text's chapters as one-chapter mode takes them (made by the
    // conversion's worker; empty where the index was made alone).
    onechapter::Prepared oneChapter;
};
BookIndex indexBook(const QString &text, const QString &eol);

// The script that the links page runs for every click.
QString linksClickScript();

// Where the editor finds a title: the 0-based position of the title's
// first character at its first place where it fills a line (blanks around
// it allowed) after four or more line ends; letter case is ignored.
// -1 when there is none.
int titlePosition(const QString &text, const QString &title, const QString &eol);

// The id of the book page's heading for a title (the page's own rule).
QString anchorId(const QString &title, const QString &eol);

// The script that scrolls a book page to a title's heading: it sets the
// page's address to the heading's id as a fragment.
QString jumpScript(const QString &title, const QString &eol);

// What choosing a row of a chapter menu of rowCount rows leads to.
struct Target {
    enum Kind { Nothing, Toggle, Row } kind = Nothing;
    int row = -1;   // the row to show (the end row leads to row 1)
};
Target resolve(int value, int rowCount);

// A title row of a menu of rowCount rows.
bool isTitleRow(int row, int rowCount);

// The next and the previous row from `value`, wrapping both ways; never
// the end row or a row the menu does not have. row is -1 when the menu has
// no title row. wrap: next went back to row 1 from the last title row or
// from beyond it (not from the toggle row).
struct Step {
    int row = -1;
    bool wrap = false;
};
Step nextRow(int value, int rowCount);
Step prevRow(int value, int rowCount);

// The PDF page of a title: the link cell of the last block whose trimmed
// text equals the trimmed title (letter case ignored), 0 when there is none
// or its cell holds no number. Row 0 is not a block.
int pdfPage(const QString &title, const std::vector<qxm::BlockRow> &rows, int textColumn, int linkColumn);

}  // namespace chapters
