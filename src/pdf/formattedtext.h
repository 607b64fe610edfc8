#pragma once
// The formatted-text engine of the PDF kit: code page 1252, the inline tags
// and the line layout that both measuring and writing use.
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
// Lines stack downwards; each line is as high as the largest leading in
// force on it, or as its tallest font (ascent + descent) when that is more,
// and its text hangs from the line's top: the baseline lies one ascent (of
// the line's tallest font) below it, so a text's first line sits at the top
// of its rectangle whatever the leading. Empty text, and a text that is
// only a line end, is one empty line.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <vector>

namespace ftext {

// ---- code page 1252 -------------------------------------------------------

// The byte of c in code page 1252, or '?' for a character outside it (and
// for control characters other than tab, LF and CR).
char toCp1252(char16_t c);
// Every character as its code-page byte ("?" outside the code page; one
// "?" for a character outside the Basic Multilingual Plane, whose two
// UTF-16 units make one character).
QByteArray toCp1252(const QString &s);
// The text again, as Unicode.
QString fromCp1252(const QByteArray &bytes);
// s with every character outside code page 1252 turned into "?".
QString mapToCp1252(const QString &s);

// Doubles every backslash, so that text from outside prints as it stands
// and never acts as a tag.
QString escape(const QString &s);

// ---- fonts ----------------------------------------------------------------

// What the layout needs of a font: the advance of every code-page byte and
// the ascent and descent (both positive), all for a size of 1 point.
struct FontFace {
    std::array<double, 256> widths{};
    double ascent = 0.8;
    double descent = 0.2;
};

// Gives fonts to the layout by name; the kit resolves and loads them.
class FontSource {
public:
    virtual ~FontSource() = default;
    // The id of the font name in style (fsBold/fsItalic bits), -1 when it
    // cannot be had (the source reports why).
    virtual int font(const QString &name, int style, bool embed) = 0;
    virtual const FontFace &face(int id) const = 0;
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

// Distance between fixed tab stops, in points from the area's left edge.
constexpr double kTabStop = 24.0;

// One stretch of a line in a single font, size and colour. x is from the
// line's left edge with the alignment applied; the blanks inside it widen
// by the line's word spacing when stretched.
struct Run {
    int fontId = -1;
    double size = 0;
    quint32 colour = 0;
    double x = 0;
    QByteArray text;  // code-page bytes
    bool stretched = false;
};

struct Line {
    QVector<Run> runs;
    QStringList bookmarks;     // outline entries made on this line
    double height = 0;         // top of the line to the top of the next
    double ascent = 0;         // baseline = top + ascent
    double descent = 0;        // below the baseline
    double width = 0;          // natural width, trailing blanks left out
    double wordSpacing = 0;    // extra width of every stretched blank
    bool paragraphEnd = false; // ended by a line end or the text's end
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

    // Height of the whole text at width.
    static double measure(const QString &text, const TextState &start, FontSource &fonts,
                          double width, int align);

private:
    enum Kind : quint8 { Word, Space, Tab, Break, Bookmark };
    struct Item {
        Kind kind;
        int style;
        int begin;  // into m_bytes, or into m_titles for a bookmark
        int length;
    };
    struct Style {
        int fontId;
        double size;
        quint32 colour;
        double leading;
    };

    void parse(const QString &text, const TextState &start);
    bool parseTag(const QString &text, int &pos, TextState &state, QString *bookmark);
    void addText(const QString &text, int from, int to, int style);
    int styleOf(const TextState &s);
    double widthOf(int style, int begin, int length) const;
    const FontFace &faceOf(int style) const;

    FontSource &m_fonts;
    QByteArray m_bytes;
    QStringList m_titles;
    std::vector<Item> m_items;
    std::vector<Style> m_styles;
    TextState m_end;
    FontFace m_none;  // for a font that could not be had

    int m_item = 0;
    int m_offset = 0;
    bool m_done = false;
};

}  // namespace ftext
