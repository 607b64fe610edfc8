#pragma once
// The text side of the PDF typesetter: the run's name, the settings words
// of the book, and every rewrite of a block's text on its way into the
// kit's formatted text (line breaks, drop capital, lists, quotes, code
// markers, dashes), plus the contents entries. Pure functions over
// strings; the typesetter (typesetter.h) calls them row by row.
//
// Book text never acts as a formatted-text tag: rowText() escapes it for
// the engine before any tag is added, and "<" (written "&lt;" in the
// block table) comes back as "<".
//
//     QString t = typeset::rowText(block, tag, bumper, eol);
//     if (tag == u"pfp") t = typeset::dropCap(t, fontSize, leading);
//     if (tag == u"bol") t = typeset::numberList(t);
//     t = typeset::emDashes(t);   // before measuring: what is measured is written

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace typeset {

// ---- run -------------------------------------------------------------------

// "vaxo--YY-MM-DD--hh-mm-ss" of the local time `now`.
QString runName(const QDateTime &now);

// The body and page settings that the settings words give.
struct Settings {
    double fontSize = 10;   // "font-size:" / "fontsize:" (px dropped)
    double leading = 30;    // "leading:"
    double pageWide = 504;  // "page-size:W*H", inches
    double pageHigh = 720;
    // What the author is told of settings that were refused, one text each.
    QStringList refused;
    // The words that set the page, the leading and the size (empty: none).
    QString pageWord, leadingWord, sizeWord;
    bool pageSet = false;  // the page is the page-size word's
};
// Reads the settings words in text order: keys match anywhere in a word and
// without regard to case, the later word wins. A size or leading that does
// not read as a number above 0 is ignored. The page keeps 504 x 720 unless
// the last "page-size:" gives two numbers of 1 to 200 inches that leave a
// text area (the page less margins of 50) at least 72 points wide and one
// line high; a leading or body size too tall for one line of that area is
// refused too, and so is a leading or size of 0 or less. Every refusal
// names the word and the default taken.
Settings readSettings(const QStringList &words);
// Refuses the page of the page-size word (the default page is taken) with
// why: what its text area is too small for; the same for the size word.
void refusePage(Settings &s, const QString &why);
void refuseSize(Settings &s, const QString &why);
// The height of one line of text: the leading, or the body size with its
// ascent and descent when that is more.
inline double lineHeight(double leading, double fontSize) { return leading > fontSize * 1.2 ? leading : fontSize * 1.2; }

// The leading number of text ("14pt" 14, ".5" 0.5, "big" 0); blanks in
// front are skipped.
double readNumber(const QString &text);
// A number as a formatted-text tag takes it: 10, 10.5, no trailing zeros.
QString plainNumber(double v);

// ---- a block's text --------------------------------------------------------

// The block table's text as the author wrote it ("&lt;" back to "<"),
// but for its web picture's user info, which no page shows.
QString bookText(const QString &cell);

// The row text of a block, ready for the kit: a line end before a blank
// stays (a hard break), every other line end becomes a blank (code blocks
// keep all of theirs), the text is escaped for the engine and ends with one
// line end; a plain paragraph ("pop") starts with a tab, a block after an
// extra blank line (bumper "!") with a line end. An empty block gives "".
QString rowText(const QString &block, const QString &tag, const QString &bumper,
                const QString &eol);

// What a drop capital asks of the fonts: whether they hold a text, and
// how wide a text is at 1 point (empty: every text is held, none is asked).
struct DropCapFonts {
    std::function<bool(const QString &)> held;
    std::function<double(const QString &)> width;
};

// The first grapheme cluster as typed, whole, red and 45 points high, then
// the body colour, size and leading again, where the pages' rule gives the
// paragraph a large first letter (dropcaprule::firstLetter: a letter or an
// emoji, the opening punctuation with it, a kana with its small kana; none
// in a right-to-left paragraph, before a digit, a dash or another sign, in
// a script whose letters join or stand in syllables, on a picture line). A
// letter goes in title case where a font holds it (ǆ: ǅ; ß has no title
// case of its own and stays ß); a typographic ligature gives its first
// letter, the rest stands after it (ﬁ: F, then i), and nothing else is
// taken apart (한 stays whole). Georgian keeps the letters it is written
// in; an emoji sequence (a keycap, a flag) stays whole at the drop's size,
// and where its pictures stand side by side it is set smaller, no wider
// than one of them at the drop's size but never below twice the body
// size.
QString dropCap(const QString &text, double fontSize, double leading, const DropCapFonts &fonts = {},
                bool pictureLine = false);

// " # " numbered 1. to 20. in the order they stand; later ones stay.
QString numberList(const QString &text);

// The six bullet markers as tab indents with Zapf Dingbats glyphs (" x "
// items get tabs only).
QString bulletList(const QString &text, const QString &eol);

// " : " lines stay lines that begin with a blank; " > " lines join the line
// before them.
QString quoteText(const QString &text, const QString &eol);

// The code markers " ` " and " ~ " removed.
QString stripCodeMarkers(const QString &text);

// Every "--", from the left, as the em dash; an address keeps its "--"
// (typography::inText).
QString emDashes(const QString &text);

// Text cut to fit: the longest start of text (whole characters, blanks at
// its end dropped) that fits(start + "…") accepts, with "…"; text itself when
// fits(text) accepts it.
QString shortened(const QString &text, const std::function<bool(const QString &)> &fits);

// The alignment a tag asks for (kit codes), else current.
int alignmentFor(const QString &tag, int current);

// Whether a row prints its tag in the left margin.
bool hasMarginTag(const QString &tag);
// Whether a row's text is written at all.
bool writesText(const QString &tag);

// ---- headings and contents ------------------------------------------------

// The heading's own destination: the text trimmed, blanks as "_".
QString destinationName(const QString &headingText);

// A contents entry: the page, nine dots and the heading.
QString tocEntry(int page, const QString &headingText);
// The page at the start of an entry.
int tocEntryPage(const QString &entry);
// The entry as printed: every six dots three, twice (so nine become three).
QString tocEntryShown(const QString &entry);
// Where the contents entries stand: 16 points apart from y 101 (below the
// title), at most 35 a page, each in a frame 20 points high; entries taller
// than 16 points stand as far apart as they are high, and a title that
// reaches further down moves the first entry below it. An entry's frame
// ends above the text area's foot (the page less 50).
constexpr int kTocPerPage = 35;
struct ContentsPlaces {
    double first = 101;  // top of the first entry of a page
    double step = 16;    // from one entry's top to the next
    double box = 20;     // height of an entry's frame and link
    // The entries a page holds when they begin at first on a page pageHigh
    // high (0: not even one).
    int perPage(double pageHigh, double from) const;
    double top(int place, double from) const { return from + step * (place - 1); }
    // Where the entries of a further contents page (no title) begin.
    static constexpr double kFurtherPages = 101;
    // Whether a page pageHigh high holds an entry, below the title or not.
    bool fit(double pageHigh) const { return perPage(pageHigh, first) >= 1 && perPage(pageHigh, kFurtherPages) >= 1; }
};
// lineHigh: the height of an entry's line; titleBottom: the foot of the
// contents title's ink.
ContentsPlaces contentsPlaces(double lineHigh, double titleBottom);

// Where a picture line's web link leads: a ".jpg" picture's address (from
// its "http" to its ".jpg", blanks included, picturerules::webPictureAddress),
// else the line's first word, as a link to it leads
// (picturerules::linkTarget, its references read), so it names no user
// info and opens the host it shows; empty when it makes no link.
//     "http://a.example/p.jpg left"   -> "http://a.example/p.jpg"
//     "http://a.example/my -- p.jpg"  -> "http://a.example/my%20--%20p.jpg"
//     "http://a.example/p.png left"   -> "http://a.example/p.png"
//     "http://u:p@a.example/p.jpg"    -> ""
QString webLinkOf(const QString &url);

}  // namespace typeset
