#pragma once
// The chapter sorter over values: which chapters get a row, the rows'
// texts, and the book text that saving the rows in a new order makes.
// No widgets.

#include <QList>
#include <QString>
#include <QStringList>

namespace sorter {

// The number column: the chapter's element index at opening, padded with
// zeros to four digits ("0003"); longer numbers stay as they are.
QString numberText(int element);

// The text column: one blank and the trimmed chapter.
QString rowText(const QString &chapter);

// The elements that get a row, in book order: every chapter (1 .. the
// upper bound less 1), and also element 0 and the last element when they
// hold more than white space (text typed into the empty first element, say),
// so that a save keeps them.
QList<int> rowElements(const QStringList &chapters);

// Every blank directly before a line end removed, in two passes.
QString dropBlanksBeforeLineEnds(const QString &text, const QString &eol);

// The book text that saving rows in `order` (element indexes) makes: each
// row's chapter trimmed with one blank in front, chapter breaks between
// them, all trimmed with one blank in front and one line end after, blanks
// before line ends removed. A chapter that should have a row but is missing
// from `order` is put after the others, so no chapter is ever lost;
// repeated indexes and indexes of elements without a row are skipped.
QString saveText(const QStringList &chapters, const QList<int> &order, const QString &eol);

// The book as it stands, in the form a save compares with: one blank, the
// trimmed join of all elements, one line end.
QString currentText(const QStringList &chapters, const QString &eol);

}  // namespace sorter
