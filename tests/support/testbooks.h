#pragma once
// The small books that many tests open: one text each, kept here once.

#include <QString>

namespace testbooks {
const QString six(6, '\n');

// A title, an author and one chapter of one paragraph.
inline const QString kOneChapter = " Book\n\nAuthor" + six + "Chapter 1\n\nText.\n";
// Two chapters of one paragraph each.
inline const QString kTwoChapters = " My Book\n\nJane Doe" + six + "Chapter 1\n\nIt began." + six
                                    + "Chapter 2\n\nIt ended.\n";
// Two chapters, the first of two paragraphs, in the saved form: loading
// and saving it again gives the same bytes.
inline const QString kSaved = " My Book\n\nJane Doe" + six + "Chapter 1\n\nIt began.\n\nIt went on." + six
                              + "Chapter 2\n\nIt ended.\n";
// The same chapters under another title line and byline.
inline const QString kByline = " A Book\n\nby Someone" + six + "Chapter 1\n\nIt began.\n\nIt went on." + six
                               + "Chapter 2\n\nIt ended.\n";
}  // namespace testbooks
