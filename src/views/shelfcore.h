#pragma once
// The library bookshelf without widgets: which entries of the working
// folder are shelves and books, what the shelf list and the cover canvases
// receive, where a cover stands on the shelf picture for the viewer's size,
// which shelf row a dropped cover snaps to, and the bookshelf page.
//
//     const shelf::Scan s = shelf::scan(workingFolder);   // rows, covers, notices
//     const shelf::CoverPlace p = shelf::placeCover(tag, W, H, T);
//     if (p.top) canvas->move(p.left, *p.top);
//     const int row = shelf::snapRow(canvas->y(), p.rowTops);  // -1: stays
//
// Arithmetic is in doubles, cut toward zero once per value.

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace shelf {

// The canvases that take covers are 1 to kCanvases; canvas 0 never does.
inline constexpr int kCanvases = 33;

// --- Names

// A shelf: an entry of the working folder whose name has no "." at all and
// is neither "images" nor "not-really-here" (any letter case). Files count.
bool isShelf(const QString &name);
// A book: an entry of a shelf whose name does not begin with ".".
bool isBook(const QString &name);
// The cover's file name: the book's name and ".jpg".
QString coverName(const QString &book);
// Whether the file system can hold a name this long (255 bytes of UTF-8).
bool fitsFileName(const QString &name);
// The cover's tag: the book's name up to its first ".", a blank, then the
// shelf and the book number written one after the other ("The 23").
QString helpTag(const QString &book, int shelf, int number);

// Names in the order the shelf shows them: without regard to letter case,
// names that differ only in case in code-point order.
void sortNames(QStringList &names);

// --- The scan of the working folder

struct Cover {
    int canvas = 0;   // 1 to 33; every cover after the 33rd goes to 33 again
    QString tag;
    QString path;     // the cover file
};

struct Scan {
    // The shelf list's rows, four cells each: a shelf row (its name and
    // three empty cells), then one row per book ("->", name, s, b).
    QList<QStringList> rows;
    // The covers that exist, in the order they are found.
    QList<Cover> covers;
    // The words to speak, in order: "not exists" for a shelf that vanished
    // after the listing, "nil" for a cover whose name no file can have.
    QStringList notices;

    // The cover each canvas ends with (index 1 to 33; empty path: none).
    std::array<QString, kCanvases + 1> finalPaths() const;
};

// Reads the shelves and books of the working folder `folder`, every folder
// listed in sortNames order. No folder (an empty path) has no shelves.
Scan scan(const QString &folder);

// --- Placement on the shelf picture

// The shelf rows' lines as percentages of the viewer's height: row 0 holds
// canvases without a book, shelves 1 to 5 stand on rows 1 to 5.
inline constexpr std::array<int, 6> kRowPercent = {15, 31, 49, 64, 81, 96};
using RowTops = std::array<int, 6>;

// Row and column from the tag's last two characters (the whole tag when it
// is shorter); a missing or non-digit character gives 0.
struct Code {
    int row = 0, column = 0;
};
Code shelfCode(const QString &tag);

// Where the cover with `tag` stands on a viewer W wide and H high at top T:
// a tenth of the viewer wide and high, its left at W/8 x column - W/16, its
// top the row's top for rows 0 to 5 (none for others: the top stays). The
// row tops put the cover's lower edge on the row's line:
// T + H x percent/100 - the cover's height.
struct CoverPlace {
    int left = 0, width = 0, height = 0;
    std::optional<int> top;
    RowTops rowTops{};
};
CoverPlace placeCover(const QString &tag, int W, int H, int T);

// The row a cover dropped with its top at `top` snaps to: the nearest of
// rows 1 to 5, the higher one of two equally near; -1 when every row lies
// 99999 pixels or more away.
int snapRow(int top, const RowTops &rowTops);

// --- The bookshelf page

// The remote shelf picture: on the web site of the upload endpoint (its
// scheme, host and port; the built-in endpoint when none is given or the
// one given is no web address).
QString shelfPictureAddress(const QString &endpoint = QString());
// The banner's day from the version caption: its last two characters read
// as a number, less 10, at least two characters ("v0.40" gives "30").
QString bannerDay(const QString &caption);
// The page: three shelf pictures one below the other and the yellow banner.
QString bookshelfPage(const QString &caption, const QString &endpoint = QString());

// --- Cover pictures

// Covers are read at most this large (they are shown at a tenth of the
// window), whatever the picture's own size.
inline constexpr QSize kCoverBound{480, 480};
// The size to read a picture of `source` size at: fitted into `bound`
// keeping its proportions, never larger than the picture; invalid for an
// invalid source.
QSize coverReadSize(const QSize &source, const QSize &bound);
// The cover at `path` read at coverReadSize (never decoded at full size);
// a null image when it cannot be read, is no regular file or is larger than
// safefile::kPictureCap.
QImage readCover(const QString &path);

}  // namespace shelf
