#pragma once
// What one conversion of the book made, for the text it was made from: the
// book page with its shape, the block table, the title and the settings
// words. The book preview (convert/bookpreview.h) keeps the latest and
// hands them to their readers; the window's header names them without the
// preview or its views.

#include "kits/folderitem.h"
#include "qxm/pagepatch.h"
#include "qxm/qxmconvert.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A page's shape: where its chunks stand (null once the page was changed
// by hand).
using PageShape = std::shared_ptr<const pagepatch::Shape>;

struct ConvertedBook {
    using Rows = std::vector<qxm::BlockRow>;

    QString text;                // the text converted
    QByteArray page;             // its book page (`ghall`) as UTF-8: the conversion's, then the render's
    PageShape shape;             // the page's shape; null once the page was changed (a tint)
    std::shared_ptr<Rows> rows;  // its block table; a PDF run writes its page numbers here
    QString booktitle;           // the title row's text
    QStringList settingsWords;   // the settings words in text order (`gembeddedcolon`)
    FolderItem imagesFolder;     // the images folder after the fallback
    bool renderedPage = false;   // the page is the render's (no longer the conversion's)
};
using ConvertedBookRef = std::shared_ptr<ConvertedBook>;

// Lets a book go on a worker: a huge book's release would hold the window.
void releaseBook(ConvertedBookRef book);
