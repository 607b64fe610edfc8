#pragma once
// The single steps of the qxm converter, in the order convert() runs them.
// Each is a pure function; they are public so the tests can drive them one
// by one. Everything ignores letter case where it compares text.

#include "qxm/qxmconvert.h"

namespace qxm {

// --- Block level -----------------------------------------------------------

// The normalised text: " " + trimmed text + eol, line endings (CR LF, CR,
// LF; U+2028 and U+2029 are characters of the text) made eol, up
// to three blanks taken off every line end, runs of line ends reduced
// (each run of m: three times m - m/8, then m + m/5, then m - m/7), two
// line ends before and after, every "<" written "&lt;".
QString normalise(const QString &text, const QString &eol);

// The words are the text cut at every single blank, line ends read as
// blanks; the scan keeps only the settings words among them.
struct SettingsWords {
    QStringList embeddedColon;  // words whose first ":" is not their last character
    QString statusLine;         // " " + each settings word, in order
};
SettingsWords settingsWords(const QString &normalised, const QString &eol);

struct Block {
    QString text;        // without the line end that made it a bumper
    bool bumper = false;
};
// The normalised text cut at every double line end; block 0 is empty.
std::vector<Block> splitBlocks(const QString &normalised, const QString &eol);

// "00007"; six or more digits stay whole.
QString rowNumber(int row);

// The block tag of every block. Element 0 (the lead block) is "mtb"; row 1
// is classified with an empty previous tag.
QStringList classify(const std::vector<Block> &blocks);

// --- The block pass ----------------------------------------------------------

struct ImageColumns {
    QString width, height, name, url;
};
// Image block test, image line, name and the picture's pixel size, looked
// up in workingFolder's "images" child. Appends its notices.
ImageColumns imageColumns(const QString &blockText, const QString &workingText,
                          const QString &eol, const FolderItem &workingFolder,
                          QStringList &notices);

// The inline marks: quotes, underscores, asterisks, backquotes, tildes,
// written as HTML: resolveMarks(markTokens(...)).
QString markPass(const QString &workingText, const QString &eol);
// The same, told whether a placeholder word ("space...") may stand in the
// text at all (false only when the whole book holds no "space").
QString markPass(const QString &workingText, const QString &eol, bool placeholdersPossible);

// The marks found but not yet written: every mark that opens or closes
// stands in the text as a token of its own, so the web pass can tell the
// author's text from the marks around it.
QString markTokens(const QString &workingText, const QString &eol, bool placeholdersPossible = true);
// The tokens written as HTML by the nesting rule (nesting.h): a closing
// mark with nothing open stays as its character, crossing marks are
// nested; a mark still open is left open, for the block's HTML closes it
// at the block's end (blockHtml, balancedHtml).
QString resolveMarks(const QString &marked);
// A stretch of marked text as the author wrote it: each token its mark's
// character.
QString markedPlain(QStringView marked);
// True for the token of a mark that closes.
bool closesMark(QChar c);
// Where the tokens stand that close a mark open before them, in order; a
// closing token with none of its kind open shows as its character.
std::vector<qsizetype> markCloses(QStringView marked);

struct WebContext {
    FolderItem imagesFolder;
    FolderItem desktop;
    bool imagesFolderChanged = false;
};
// Points imagesFolder at the Desktop's "vaxo-folder/images" when the
// current one is missing and that one exists.
void imagesFolderFallback(WebContext &web);
// A web picture (".jpg") gets an image element; else the first web
// address becomes a link. Appends its notices. The working text may hold
// the tokens of markTokens: the addresses are read from the text alone.
// In a table (`table`), a link's text ends where its cell does.
QString webPass(const QString &workingText, const QString &eol, WebContext &web,
                QStringList &notices, bool table = false);

struct HeadingState {
    QString titleId;  // set by the title row, read by "Table of Contents"
};
struct BlockHtml {
    QString html;
    RowInfo info;
};
// The block's HTML from its tag and its working text; blockText (the
// row's text column) gives heading ids; a picture line (a row that names a
// picture) has no large first letter. The element carrying the block's
// class gets dir="rtl" where the block reads right to left.
BlockHtml blockHtml(const QString &tag, const QString &blockText, const QString &workingText,
                    const QString &eol, HeadingState &headings, bool pictureLine = false);

}  // namespace qxm
