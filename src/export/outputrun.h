#pragma once
// The output run's work, done beside the window: the PDF folder, the text
// copy and the typesetting, then the e-book folders and files on the
// Desktop, from values the window took at the command (the book of the
// text of that moment, whose rows a later edit never changes: a
// conversion makes new ones). It tells its steps as it goes, stops when asked
// (between two rows of the typesetting, whose PDF is then not written, or
// between two files of the e-books), and gives back everything the window
// then shows and speaks, in order. Each product is renewed whole or not at
// all: a file by a synced write and a rename, an e-book folder written in
// a hidden folder beside it and put in its place in one step (an e-book
// folder that is a link: the folder it leads to; kits/wholefolder.h); a
// failure, a stop or a kill leaves the earlier product as it was. No widget
// and no window state.
//
//     outputrun::Input in;  ... // the book, the names, the text, the Desktop
//     std::atomic<bool> stop{false};
//     const outputrun::Result r = outputrun::run(in, [](const QString &step) { title(step); }, stop);
//     // r.pdf -> the window's page record, heading menu and words; r.told() -> shown once

#include "kits/folderitem.h"
#include "kits/wholefolder.h"
#include "pdf/typesetresult.h"
#include "qxm/qxmconvert.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace outputrun {

// What the run reads of the book.
struct Book {
    std::shared_ptr<const std::vector<qxm::BlockRow>> rows;  // the book's table (nobody writes it while the run reads)
    QString text;                // the text converted
    QByteArray page;             // its book page, as UTF-8
    QString booktitle;           // the title row's text
    QStringList settingsWords;
    FolderItem imagesFolder;
};

struct Input {
    Book book;
    // The chapter list's rows for the navigation file; none: made from
    // the book's own text.
    std::optional<QStringList> chapterRows;
    QString text;     // the editor's text at the command: the PDF's text copy
    QString desktop;  // the Desktop folder (empty: none)
    QString name;     // gmyfilename
    QString runName;  // the PDF's name, from the time of the command
    QString eol;
    int fileBits = -1;        // the book's permission bits
    int chosenHeading = 0;    // the heading menu's choice + 1
    bool ebooks = true;       // false: the PDF alone
    // The author's folders an e-book folder that is a link may not lead
    // to (authorsFolders).
    QList<wholefolder::Guarded> guarded;
};

// The author's folders that an e-book folder that is a link never renews
// through it: the working folder and every folder in it (it holds the
// book), the Desktop and the home folder, and every folder above them.
QList<wholefolder::Guarded> authorsFolders(const QString &workingFolder, const QString &desktop, const QString &home);

struct Result {
    QString pdfFolder;        // where the PDF and its copy go
    QString noFolder;         // why that folder could not be made (nothing typeset)
    QString backupError;      // why the text copy could not be written
    bool typeset = false;     // the typesetter ran (its result in pdf)
    typeset::RunResult pdf;
    // The typeset rows' page record as the tables show it: the text's page,
    // the row's height and the PDF's page.
    struct RecordCells {
        int row;
        QString textPage, height, page;
    };
    std::vector<RecordCells> record;
    QStringList notWritten;   // e-book products not renewed, with why
    QStringList notCopied;    // web pictures linked instead of copied
    // The author's files in the e-book folders that the book's files of
    // the same name replace, each kept under a dated name beside them:
    // "howto-html5/pic.jpg (kept as pic--2026_12_17__10_30_00.jpg)".
    QStringList kept;
    bool stopped = false;     // stopped before its end: nothing of it is told
};

using Progress = std::function<void(const QString &step)>;

// The whole run: the PDF (its folder made first), then, when asked, the
// e-books.
Result run(const Input &in, const Progress &progress, const std::atomic<bool> &stop);

// For tests: a frame the run is made inside, on the thread that makes it
// (for instance to meet file permissions as a user other than root does).
// Set it while no run is under way; an empty one removes it.
using Around = std::function<void(const std::function<void()> &run)>;
void setAround(Around around);

// The e-books alone: the EPUB folder, the HTML5 page and folder and the
// mobi folder, in order, each whole; answers the products not renewed, one
// line each ("howto-epub (why)"), and adds the pictures linked instead of
// copied to notCopied. The files an author put into an output folder are
// carried over into the new one; the previous run's pictures that this
// run does not write are not. An author's file that the book's file of
// its name replaces (a picture the previous run did not write there) is
// kept under a dated name (Result::kept), added to *kept.
QStringList writeEbooks(const Input &in, QStringList *notCopied, const Progress &progress = {},
                        const std::atomic<bool> *stop = nullptr, bool *stopped = nullptr,
                        QStringList *kept = nullptr);

// The folders the run writes into on the Desktop (the PDF's, the e-book
// folders and the EPUB's META-INF), and the folders beside which it renews
// the e-book folders that are links (never through a link to a `guarded`
// one): where a start looks for what a run cut short left.
QStringList productFolders(const QString &desktop, const QString &name, const QList<wholefolder::Guarded> &guarded = {});

}  // namespace outputrun
