#pragma once
// The formatted-text engine of the PDF kit: the inline tags and the line
// layout that both measuring and writing use. Text is Unicode: the font
// source shapes every piece of a word into glyphs (its fallback fonts and
// stand-in glyphs included); each paragraph is ordered by the Unicode
// bidirectional algorithm (ICU's) and broken where ICU's line breaking
// rules allow (between words, inside Chinese, Japanese and Korean text,
// and between the words of Thai, Lao, Khmer and Myanmar by ICU's
// dictionaries).
//
// A formatted text is plain text with inline tags, each closed by "]":
//   \FC[n]     text colour, n = R + 256*G + 65536*B (0 ... 16777215)
//   \FS[n]     font size in points (> 0)
//   \LD[n]     leading in points (>= 0): the least height of a line
//   \FT[name]  font name (the style, embedding and code page stay)
//   \BM[title] a top-level outline entry at the line's height; prints nothing
//   \\         one backslash (so text from outside can be escaped)
// A tag without its "]", with a bad number or an empty font name, and any
// other backslash, print as text. Line ends (LF, CR LF, CR) end a paragraph;
// a tab advances to the next fixed tab stop.
//
// A paragraph reads in the direction of its first strong letter (a symbol
// font's glyphs, numbers and marks don't count); right to left, its lines
// and tab stops run from the right edge. Lines stack downwards; each line
// is as high as the largest leading in force on it, or as the glyphs set
// on it reach (the ascent and descent of the fonts they come from, and
// their ink) when that is more, and its text hangs from the line's top:
// the baseline lies one ascent below it, so a text's first line sits at the
// top of its rectangle whatever the leading. Empty text, and a text that
// is only a line end, is one empty line.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <unordered_map>
#include <vector>

namespace ftext {

// Doubles every backslash, so that text from outside prints as it stands
// and never acts as a tag.
QString escape(const QString &s);

// ---- fonts ----------------------------------------------------------------

// One glyph of shaped text, measured at a size of 1 point.
struct Glyph {
    quint32 id = 0;         // the glyph in its font
    int font = 0;           // which font of the face: 0 its own, then its fallbacks
    float advance = 0;      // how far the pen moves after it
    float dx = 0, dy = 0;   // where it stands from the pen (dy upwards)
    int cluster = 0;        // the characters it shows: their first (UTF-16) ...
    int clusterLength = 0;  // ... and how many
    bool blank = false;     // a blank between words (justification widens it)
    bool replaced = false;  // no font holds these characters: a stand-in glyph
    bool widened = false;   // given more room than its own advance (a picture's ink kept inside it)
};

// How far glyphs [begin, end) move the pen at 1 point.
double advanceOf(const Glyph *begin, const Glyph *end);
inline double advanceOf(const QVector<Glyph> &glyphs) { return advanceOf(glyphs.constData(), glyphs.constData() + glyphs.size()); }

// A piece of a word (no blank, tab or line end; one direction) set in one
// face: its glyphs in the order they stand on the line, left to right (a
// right-to-left piece's last letter first), clusters counted in the piece.
struct Shaped {
    QVector<Glyph> glyphs;
    double advance = 0;   // at 1 point
    bool rtl = false;     // shaped right to left
    // How far the fonts of its glyphs, and the glyphs' ink, reach above and
    // below the baseline at 1 point.
    double ascent = 0, descent = 0;
};

// What the layout needs of a face besides its glyphs: the ascent and
// descent (both positive) at 1 point; a simple face gives every character
// one glyph (its code) of charWidth. A symbol face's characters stand for
// pictures (bullets), not letters: they set no paragraph's direction.
struct FontFace {
    double ascent = 0.8;
    double descent = 0.2;
    double charWidth = 0.5;
    bool symbol = false;
};

// The simple shaping: one glyph per character (a surrogate pair is one),
// each face.charWidth wide, glyph id the character's code; right to left,
// the glyphs in reverse.
Shaped simpleShape(const FontFace &face, const QString &word, bool rtl);

// Gives fonts to the layout by name; the kit resolves and loads them.
class FontSource {
public:
    virtual ~FontSource() = default;
    // The id of the font name in style (fsBold/fsItalic bits), -1 when it
    // cannot be had (the source reports why).
    virtual int font(const QString &name, int style, bool embed) = 0;
    virtual const FontFace &face(int id) const = 0;
    // The glyphs of a piece of text (or of one blank) in font id (-1: no
    // font, the simple shaping), right to left when rtl. Each piece is
    // shaped once: the result lives as long as the source.
    const Shaped &shape(int id, QStringView word, bool rtl = false);

protected:
    // Shapes a piece that is not kept yet; the default is simpleShape().
    virtual Shaped shapeWord(int id, const QString &word, bool rtl);

private:
    // Looked up by a view of the text, kept under a copy of it.
    struct Key {
        int id;
        bool rtl;
        QString word;
    };
    struct KeyView {
        int id;
        bool rtl;
        QStringView word;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(const KeyView &k) const { return qHash(k.word, size_t(k.id) * 2 + k.rtl); }
        size_t operator()(const Key &k) const { return (*this)(KeyView{k.id, k.rtl, k.word}); }
    };
    struct KeyEqual {
        using is_transparent = void;
        static KeyView view(const Key &k) { return {k.id, k.rtl, k.word}; }
        static KeyView view(const KeyView &k) { return k; }
        template <typename A, typename B>
        bool operator()(const A &a, const B &b) const
        {
            const KeyView x = view(a), y = view(b);
            return x.id == y.id && x.rtl == y.rtl && x.word == y.word;
        }
    };
    std::unordered_map<Key, Shaped, KeyHash, KeyEqual> m_shaped;
};

// The text state that tags change and that persists after a write.
struct TextState {
    QString fontName;
    int fontStyle = 0;
    bool embed = false;
    int fontId = -1;
    double size = 10;
    quint32 colour = 0;
    double leading = 0;
};

enum Align { AlignLeft = 0, AlignCenter = 1, AlignRight = 2, AlignJustify = 3 };

// Distance between fixed tab stops, in points from the area's start edge
// (the right one in a right-to-left paragraph).
constexpr double kTabStop = 24.0;

// One stretch of a line in a single face, size, colour and direction. x is
// from the line's left edge with the alignment applied; the blanks inside it
// widen by the line's word spacing when stretched.
struct Run {
    int fontId = -1;
    double size = 0;
    quint32 colour = 0;
    double x = 0;
    QString text;           // the characters it shows, in reading order
    QVector<Glyph> glyphs;  // left to right; clusters count in text
    bool stretched = false;
    bool rtl = false;       // reads right to left: its glyphs from the last
    int order = 0;          // its place among the line's runs in reading order
    // Its width without the word spacing.
    double advance() const;
};

struct Line {
    QVector<Run> runs;         // left to right
    QStringList bookmarks;     // outline entries made on this line
    double height = 0;         // top of the line to the top of the next
    double ascent = 0;         // baseline = top + ascent
    double descent = 0;        // below the baseline
    double width = 0;          // natural width, trailing blanks left out
    double wordSpacing = 0;    // extra width of every stretched blank
    bool paragraphEnd = false; // ended by a line end or the text's end
    bool rtl = false;          // its paragraph reads right to left
};

// Breaks one formatted text into lines. The tags are read once when it is
// made; next() then gives one line at a time for any width, so writing can
// move to a new area (and width) between lines. mark()/reset() go back to a
// line's start.
class Layout {
public:
    Layout(const QString &text, const TextState &start, FontSource &fonts);

    bool done() const { return m_done; }
    Line next(double width, int align);

    struct Mark {
        int item = 0;
        int offset = 0;
        bool done = false;
    };
    Mark mark() const { return {m_item, m_offset, m_done}; }
    void reset(const Mark &m);

    // The state after the whole text (tags applied).
    const TextState &endState() const { return m_end; }

private:
    enum Kind : quint8 { Word, Space, Tab, Break, Bookmark };
    struct Item {
        Kind kind;
        int style;
        int begin;   // into m_text, or into m_titles for a bookmark
        int length;
        const Shaped *shaped = nullptr;  // a piece's glyphs
        // A line may begin at this piece though no blank stands before it
        // (after a hyphen, between two ideographs, between two Thai words).
        bool breakBefore = false;
        // No line may begin at this piece though blanks stand before it
        // (a closing mark or a "!" after a blank).
        bool glued = false;
        quint8 level = 0;      // its embedding level (odd: right to left)
        bool rtl = false;      // its paragraph reads right to left
    };
    struct Style {
        int fontId;
        double size;
        quint32 colour;
        double leading;
        const Shaped *blank;  // the blank's glyph in this style
    };
    // One placed token of a line: a piece (or the part of it that fits), a
    // blank between words, the room of blanks that print nothing, or a tab
    // stop.
    struct Token;
    struct Span {
        int g0, g1;
    };

    void parse(const QString &text, const TextState &start);
    bool parseTag(const QString &text, int &pos, TextState &state, QString *bookmark);
    void addText(const QString &text, int from, int to, int style);
    void cutParagraph(int from, int to, size_t firstBookmark);
    int styleOf(const TextState &s);
    const FontFace &faceOf(int style) const;
    // The glyphs of a piece not yet set when `consumed` of them are (taken
    // in reading order: from the end of a right-to-left piece).
    static Span rest(const Item &item, int consumed);
    static Span nextCluster(const Item &item, int consumed);
    double widthOf(const Item &item, int consumed) const;
    Line build(std::vector<Token> &tokens, double width, int align, bool paragraphEnd, bool rtl);
    void addRuns(Line &line, const std::vector<Token> &tokens, const std::vector<int> &order,
                 const std::vector<double> &xs, int lastTab) const;

    FontSource &m_fonts;
    QString m_text;                    // what prints: pieces, blanks, tabs and line ends
    std::vector<int> m_charStyle;      // the style of each character of m_text
    struct BookmarkAt {
        int at;     // its place in m_text
        int title;  // in m_titles
        int style;  // in force where it stands
    };
    std::vector<BookmarkAt> m_bookmarkAt;
    QStringList m_titles;
    std::vector<Item> m_items;
    std::vector<Style> m_styles;
    TextState m_end;

    int m_item = 0;
    int m_offset = 0;  // glyphs of the current piece already set
    bool m_done = false;
};

}  // namespace ftext
