#pragma once
// The qxm converter core: the book text in, the block table rows and each
// block's HTML out. Pure and thread-safe: it touches no widget, no window
// state and no notifier, so the conversion on the GUI thread and the
// background render call the same function on their own copies.
//
// How the window calls it (doconvert/qxmconvert and the render):
//
//     qxm::ConvertInput in;
//     in.text = <editor text>;            in.eol = geol;
//     in.workingFolder = gvaf;            in.imagesFolder = gimagesfolder;
//     in.desktop = Places::desktop();     in.mode = qxm::Mode::Gui;  // or Render
//     qxm::ConvertResult r = qxm::convert(in);
//
//     lbcModel->setRows(std::move(r.rows));   // one model reset (BlockTable)
//     gbooktitle = r.booktitle;
//     gembeddedcolon = r.gembeddedcolon;   // Gui mode only
//     if (r.imagesFolderChanged) gimagesfolder = r.imagesFolder;
//     for (const QString &w : r.notices) speak(w);
//
// What comes back:
// - rows: one BlockRow per block, twelve string columns indexed like the
//   block table (qxm::glbcn .. glbcpdfh). Row 0 is the empty lead
//   block (tag "mtb"), row 1 the title, the last row the empty trailing
//   block. Columns 0-4 and 6-9 are filled; 5, 10 and 11 stay empty (the
//   PDF typesetter writes them later).
// - info: per row, the heading id (raw, unescaped) of heading rows, the
//   label of a footnote body and the target of a note reference.
// - titleId: the heading id of the title row; "#table_of_contents" leads
//   back to it.
// - booktitle: the title row's text, its leading blank included.
// - gembeddedcolon, statusLine: the settings-word scan (Gui mode
//   only; the render leaves them empty and the window keeps its own).
// - imagesFolder / imagesFolderChanged: the images-folder fallback. It only
//   ever points the images folder at the Desktop's "vaxo-folder/images"
//   when that folder exists; the working folder never moves.
// - notices: the words to speak, in order ("image file nil",
//   "image file not exists", "non").
//
// headingId() is the one rule that turns a heading's text into its id;
// the contents box, the chapter navigator and the e-book files use it too,
// so every link finds its heading. Every id the page holds is unique:
// the page's own ids (chunks, buttons, gourds, the magic mark) and the
// notes' come first, and a heading whose id is taken gets "-2", "-3"...
// (its RowInfo and every link to it say so). attributeText() is how an id
// enters an HTML attribute value, idLink() how a link names it.

#include "kits/escape.h"
#include "kits/folderitem.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <vector>

namespace qxm {

// Number of block-table columns; the indexes are glbcn (0)
// to glbcpdfh (11), below.
inline constexpr int columnCount = 12;

// The block table's column indexes.
inline constexpr int glbcn = 0;            // row number
inline constexpr int glbcbumper = 1;       // "!" on a row after extra blank lines
inline constexpr int glbccell2 = 2;        // the block's text
inline constexpr int glbctag = 3;          // the block's tag
inline constexpr int glbchtml = 4;         // the block's HTML
inline constexpr int glbclink5 = 5;        // PDF page of the row (typesetter)
inline constexpr int glbcimagewidth = 6;
inline constexpr int glbcimageheight = 7;
inline constexpr int glbcimagename = 8;
inline constexpr int glbcimageurl = 9;
inline constexpr int glbcpdfp = 10;        // PDF page record (typesetter)
inline constexpr int glbcpdfh = 11;        // PDF height record (typesetter)
using BlockRow = std::array<QString, columnCount>;

enum class Mode {
    Gui,     // the conversion of doconvert: scans the settings words too
    Render,  // the background render: no settings-word scan
};

struct ConvertInput {
    QString text;               // the editor text, as it stands
    QString eol = QStringLiteral("\n");
    FolderItem workingFolder;   // gvaf: pictures are measured in its "images" child
    FolderItem imagesFolder;    // gimagesfolder: web pictures point into it
    FolderItem desktop;         // the Desktop, where the fallback looks
    Mode mode = Mode::Gui;
    bool operator==(const ConvertInput &) const = default;
};

struct RowInfo {
    QString headingId;      // heading rows (bh1..bh6): the id, unescaped
    QString noteLabel;      // footnote bodies (pfn): the label between [ and ]
    QString noteReference;  // other rows: the label of the note they refer to
};

struct ConvertResult {
    std::vector<BlockRow> rows;
    std::vector<RowInfo> info;   // same length as rows
    QString booktitle;
    QString titleId;
    QStringList gembeddedcolon;
    QString statusLine;          // " word word ..." of the settings words
    FolderItem imagesFolder;     // the images folder after the fallback
    bool imagesFolderChanged = false;
    QStringList notices;
    bool stopped = false;        // ended early, as asked: nothing of it is the book's
};

// Converts the whole text. Never fails: any text gives at least three rows.
// When *stop holds (looked at every few hundred blocks), it ends early,
// stopped.
ConvertResult convert(const ConvertInput &in, const std::atomic<bool> *stop = nullptr);

// The id of a heading, from its text as written (with or without its "#"
// marks, inline marks, "<" plain or as "&lt;"): the inline marks' HTML is
// left out, then lower case, white space, control characters and
// . ' ; : , ! ? become "_", and runs of "_" shrink. Line ends count as
// blanks. A heading of marks alone ("#", "_", "\"") keeps them in its id
// ("#", "_", "\""), so every heading has one.
QString headingId(const QString &headingText, const QString &eol = QStringLiteral("\n"));

// The URL path of the images folder: its file URL with a closing "/". The
// block HTML and the book page reference a picture of that folder by this
// path followed by the picture's file name (pictureUrl), so removing it
// leaves the file name, as the e-book files want. Empty for no folder.
QString imagesFolderUrl(const FolderItem &imagesFolder);
// The URL of the picture `name` in the images folder; it always begins
// with imagesFolderUrl(imagesFolder).
QString pictureUrl(const FolderItem &imagesFolder, const QString &name);

// An id (or other plain text) inside a double-quoted HTML attribute value:
// every "&", "<", ">" and '"' escaped, so the document's id is the id
// exactly.
inline QString attributeText(const QString &text)
{
    return escape::htmlAttribute(escape::htmlText(text));
}

// The value of an href attribute that leads to the element with this id
// in the same page: "#" and the id percent-encoded ("%" too), "&" escaped.
QString idLink(const QString &id);
// The value of an href or src attribute for an address as the book's text
// writes it ("&lt;" for "<"): its characters percent-encoded where a URL
// cannot hold them, "&" escaped.
QString addressAttribute(const QString &address);
// The value of an href or src attribute for a URL that needs no encoding
// (a link's target): "&" escaped.
QString inAttribute(QString url);

}  // namespace qxm
