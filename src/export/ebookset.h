#pragma once
// Every folder and file that the output run leaves on the Desktop after the
// PDF (its steps 4 to 12), in the order the run makes and writes them, with
// each file's text exactly as it goes to disk. Pure: the writers of each
// format are called here; the run only walks the list.
//
//     ebookset::Input in{.rows = rows, .chapterRows = chapterRows, .whole = gwhole, .ghall = ghall,
//                        .booktitle = gbooktitle, .imagesUrl = qxm::imagesFolderUrl(gimagesfolder),
//                        .name = gmyfilename, .eol = geol};
//     for (const ebookset::Entry &e : ebookset::entries(in))
//         e.folder ? <make Desktop/e.path> : <write e.text to Desktop/e.path>;
//
// The order: the folders "<name>-mobi", "<name>-epub" and
// "<name>-epub/META-INF"; container.xml, mimetype, "<name>.opf",
// "<name>.ncx" and "<name>.html" of the EPUB; "<name>5.html" on the
// Desktop; the folder "<name>-html5" and its "<name>.html"; the mobi page,
// package and navigation files. Every file's text ends with the line end
// that the run's write adds, but "mimetype", which has none.

#include "qxm/qxmconvert.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ebookset {

struct Input {
    const std::vector<qxm::BlockRow> &rows;  // the block table
    QStringList chapterRows;  // column 0 of every row of the chapter list
    QString whole;            // gwhole: the whole book as last joined
    QString ghall;            // the book page
    QString booktitle;        // gbooktitle, its leading blank kept
    QString imagesUrl;        // qxm::imagesFolderUrl(gimagesfolder)
    QString name;             // gmyfilename
    QString eol;              // geol
};

struct Entry {
    bool folder = false;  // a folder to make, else a file to write
    QString path;         // relative to the Desktop, parts joined by "/"
    QString text;         // a file's whole content
};

std::vector<Entry> entries(const Input &in);

}  // namespace ebookset
