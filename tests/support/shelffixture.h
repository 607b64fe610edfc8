#pragma once
// Library trees for tests of the bookshelf: shelves, books and cover
// pictures inside a working folder.

#include <QColor>
#include <QSize>
#include <QString>

namespace shelffixture {
// Makes the folder `path` (and its parents).
void folder(const QString &path);
// A book folder `book` on `shelf` with its cover `book`.jpg: a JPEG of
// `size` in `colour`.
void book(const QString &workingFolder, const QString &shelf, const QString &book,
          QSize size = QSize(30, 40), const QColor &colour = Qt::white);
// A book folder without a cover.
void bookWithoutCover(const QString &workingFolder, const QString &shelf, const QString &book);
}  // namespace shelffixture
