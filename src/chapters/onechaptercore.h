#pragma once
// One-chapter mode over values: splitting the book into its chapters and
// joining them back, and where the chapter menu's rows (sections, cut at
// five line ends) lie among the chapters (cut at six). No widgets.
//
// E is the line end (eol), E6 six of them in a row: a chapter break.

#include <QList>
#include <QStringView>
#include <QString>
#include <QStringList>

namespace onechapter {

// The chapters of a book text: the pieces of E6 + " " + the trimmed text +
// E6 cut at every E6, left to right. Element 0 is empty, element 1 begins
// with the blank, the last element is empty; an empty text gives one
// chapter holding a single blank.
QStringList splitBook(const QString &text, const QString &eol);

// The whole book from its chapters: one blank, then all elements joined
// with E6 (element 0 and the last one included) and trimmed. Made in room
// when it is large enough (its memory is written over, not asked for
// anew: for a huge book, memory made ready beforehand on a worker).
QString joinBook(const QStringList &chapters, const QString &eol, QString room = {});

// Room for a join of about this many characters, every page of it touched
// (meant to be made on a worker).
QString roomFor(qsizetype characters);

// Where each section of the chapter index begins in `text`, as positions
// of `text`: the index's rule (one blank before the trimmed text, blanks
// before a line end dropped three times over, cut at every five line
// ends), each section placed at its first character that is not white
// space. An empty section is placed where its break ends; an empty first
// section just before the trimmed text.
QList<qsizetype> sectionStarts(const QString &text, const QString &eol);

// For each section of the book these chapters make (the index's sections,
// in order), the element that holds its start (a start inside a break
// belongs to the element before it): made in one pass, so that
// the rows of a huge book are looked up without going over it again.
QList<int> sectionChapters(const QStringList &chapters, const QString &eol);

// The chapter that holds the start of the section of menu row `row`, for
// the book these chapters make: row 0, the toggle row, is element 0; row
// j + 1 names section j. -1 for a negative row and for a row past the
// book's sections.
int chapterOfRow(const QList<int> &sectionChapters, int row);
int chapterOfRow(const QStringList &chapters, int row, const QString &eol);

// The first menu row whose section starts in chapter k or after it, for
// the book these chapters make (row 1 for element 0); -1 when no section
// starts there.
int rowOfChapter(const QList<int> &sectionChapters, int k);
int rowOfChapter(const QStringList &chapters, int k, const QString &eol);

// Where `now` differs from `was`, as at most three replacements, front to
// back, each of the span of `was` at `at` (`removed` characters long) by
// `length` characters of `now` from `from`: the white space before the
// first character that is no blank, tab or line end, the text between
// (from the first to the last character where the two differ there), and
// the white space after. The way back from one chapter edits the book's
// editor so: a book whose join trims its ends differently changes at its
// ends and in the chapter edited, not in everything between.
//
//     changes(u" a\nb\n", u" a\nB")   // {at 3, removed 1, from 3, length 1}, {at 4, removed 1, from 4, length 0}
struct Change {
    qsizetype at = 0, removed = 0;
    qsizetype from = 0, length = 0;
    friend bool operator==(const Change &, const Change &) = default;
};
QList<Change> changes(QStringView was, QStringView now);

// What one-chapter mode needs of a book text, made once (on a worker,
// beside the text's conversion): its chapters and where each section lies
// among them.
struct Prepared {
    QString text;
    QStringList chapters;      // splitBook(text)
    QList<int> sectionChapters;  // sectionChapters(chapters)
    bool isOf(const QString &t) const { return !chapters.isEmpty() && (text.isSharedWith(t) || text == t); }
};
Prepared prepare(const QString &text, const QString &eol);

}  // namespace onechapter
