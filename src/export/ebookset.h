#pragma once
// Every folder and file that the output run leaves on the Desktop after the
// PDF (its steps 4 to 12), in the order the run makes and writes them, with
// each file's text exactly as it goes to disk. Pure but for the lookup of
// the pictures' local copies it is given: the writers of each format are
// called here; the run only walks the list.
//
//     ebookset::Input in{.rows = rows, .chapterRows = chapterRows, .ghall = ghall,
//                        .booktitle = gbooktitle, .imagesUrl = qxm::imagesFolderUrl(gimagesfolder),
//                        .name = gmyfilename, .eol = geol,
//                        .pictures = picturelookup::in(gimagesfolder)};
//     for (const ebookset::Entry &e : ebookset::entries(in))
//         e.folder ? <make Desktop/e.path>
//         : !e.skipped.isEmpty() ? <tell: e.path not copied, e.skipped says why>
//         : e.isBytes() ? <write e.bytes> : <write e.text to Desktop/e.path>;
//
// The order: the folders "<name>-mobi", "<name>-epub" and
// "<name>-epub/META-INF"; container.xml, mimetype, "<name>.opf",
// "<name>.ncx" and "<name>.html" of the EPUB, with the copies of its
// pictures after it (and one entry per picture that could not be copied);
// "<name>5.html" on the Desktop; the folder "<name>-html5" and its
// "<name>.html"; the mobi page with its pictures, then the mobi package
// and navigation files. Every file's text ends with the line end that the
// run's write adds, but "mimetype", which has none. The EPUB and mobi
// files share one body (ebookbody.h): the same ids, links and pictures.

#include "export/ebookbody.h"
#include "qxm/qxmconvert.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace ebookset {

struct Input {
    const std::vector<qxm::BlockRow> &rows;  // the block table
    QStringList chapterRows;  // column 0 of every row of the chapter list
    QString ghall;            // the book page
    QString booktitle;        // gbooktitle, its leading blank kept
    QString imagesUrl;        // qxm::imagesFolderUrl(gimagesfolder)
    QString name;             // gmyfilename
    QString eol;              // geol
    // Finds a web picture's local copy in the images folder; none copies
    // no picture.
    ebookbody::PictureLookup pictures;
};

struct Entry {
    bool folder = false;  // a folder to make, else a file to write
    QString path;         // relative to the Desktop, parts joined by "/"
    QString text;         // a file's whole content
    QByteArray bytes;     // a picture's whole content (the file is written from these)
    QString skipped;      // a picture that is not copied to path: why

    bool isBytes() const { return !bytes.isNull(); }
};

std::vector<Entry> entries(const Input &in);

}  // namespace ebookset
