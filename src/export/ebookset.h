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
//         : e.remove ? <remove the picture file Desktop/e.path>
//         : e.isBytes() ? <write e.bytes> : <write e.text to Desktop/e.path>;
//
// The order: the folders "<name>-mobi", "<name>-epub" and
// "<name>-epub/META-INF"; container.xml, mimetype, "<name>.opf",
// "<name>.ncx" and "<name>.html" of the EPUB, with the copies of its
// pictures after it (and one entry per picture that could not be copied);
// "<name>5.html" on the Desktop; the folder "<name>-html5", its
// "<name>.html" and the copies of the pictures that page shows; the mobi
// page with its pictures, then the mobi package and navigation files;
// last, the pictures the previous run wrote into the three folders and
// this one does not (its own manifests say which: the two packages and
// the HTML5 page), to be removed. Every file's text ends with the line end
// that the run's write adds, but "mimetype", which has none. The EPUB and
// mobi files share one body (ebookbody.h): the same ids, links and
// pictures; all three folders give a picture the same file name.

#include "export/ebookbody.h"
#include "qxm/qxmconvert.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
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
    ebookpictures::Lookup pictures;
    // A file the previous run left, by its path relative to the Desktop:
    // its text, empty when there is none. None: nothing is removed.
    std::function<QString(const QString &path)> previous;
};

struct Entry {
    bool folder = false;  // a folder to make, else a file to write
    QString path;         // relative to the Desktop, parts joined by "/"
    QString text;         // a file's whole content
    QByteArray bytes;     // a picture's whole content (the file is written from these)
    QString skipped;      // a picture that is not copied to path: why
    bool remove = false;  // a picture of the previous run to remove (a plain file name)
    // A picture the previous run wrote at path too (its manifest names it):
    // a file standing there is this program's own, no file of the author's.
    bool previousRun = false;

    bool isBytes() const { return !bytes.isNull(); }
};

std::vector<Entry> entries(const Input &in);

// The pictures a previous run's manifest names: the picture items of a
// package (OPF) or the image sources of an HTML5 page, each a plain
// picture file name of the folder.
QStringList manifestPictures(const QString &manifest);

}  // namespace ebookset
