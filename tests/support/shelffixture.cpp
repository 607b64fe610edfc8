/*
 * Builds bookshelf trees on disk: workingFolder/shelf/book folders, some holding a cover of one
 * colour at book/book.jpg, with each failed mkpath or save reported through QVERIFY2 with its
 * path.
 */
#include "shelffixture.h"

#include <QDir>
#include <QImage>
#include <QtTest>

namespace shelffixture {

void folder(const QString &path)
{
    QVERIFY2(QDir().mkpath(path), qPrintable(path));
}

void bookWithoutCover(const QString &workingFolder, const QString &shelf, const QString &book)
{
    folder(workingFolder + u'/' + shelf + u'/' + book);
}

void book(const QString &workingFolder, const QString &shelf, const QString &book, QSize size, const QColor &colour)
{
    bookWithoutCover(workingFolder, shelf, book);
    // RGB32 carries no alpha, which JPEG cannot store anyway.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    const QString path = workingFolder + u'/' + shelf + u'/' + book + u'/' + book + QStringLiteral(".jpg");
    QVERIFY2(picture.save(path, "JPEG"), qPrintable(path));
}

}  // namespace shelffixture
