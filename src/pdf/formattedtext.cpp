#include "pdf/formattedtext.h"

#include <algorithm>
#include <cmath>

namespace ftext {

namespace {

// Unicode of the bytes 0x80 ... 0x9F of code page 1252 (0 where undefined).
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

constexpr double kEps = 1e-6;

bool isLineEnd(QChar c) { return c == u'\n' || c == u'\r'; }

}  // namespace

char toCp1252(char16_t c)
{
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return char(c);
    if (c < 0x20 || c == 0x7F)
        return '?';
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return char(0x80 + i);
    return '?';
}

QByteArray toCp1252(const QString &s)
{
    QByteArray out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;  // one character in two units: one "?"
        out += toCp1252(c.unicode());
    }
    return out;
}

QString fromCp1252(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        char16_t c = b;
        if (b >= 0x80 && b < 0xA0)
            c = kHigh[b - 0x80] ? kHigh[b - 0x80] : u'?';
        out[i] = QChar(c);
    }
    return out;
}

QString mapToCp1252(const QString &s) { return fromCp1252(toCp1252(s)); }

QString escape(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return out;
}

// ---- parsing ---------------------------------------------------------------

Layout::Layout(const QString &text, const TextState &start, FontSource &fonts)
    : m_fonts(fonts)
{
    m_none.widths.fill(0.5);
    parse(text, start);
    m_done = false;
}

int Layout::styleOf(const TextState &s)
{
    if (!m_styles.empty()) {
        const Style &last = m_styles.back();
        if (last.fontId == s.fontId && last.size == s.size && last.colour == s.colour
            && last.leading == s.leading)
            return int(m_styles.size()) - 1;
    }
    m_styles.push_back({s.fontId, s.size, s.colour, s.leading});
    return int(m_styles.size()) - 1;
}

void Layout::addText(const QString &text, int from, int to, int style)
{
    // Cuts text[from, to) into words, blanks, tabs and line ends.
    int word = -1;
    auto endWord = [&](int at) {
        if (word < 0)
            return;
        const int begin = int(m_bytes.size());
        m_bytes += toCp1252(text.mid(word, at - word));
        m_items.push_back({Word, style, begin, int(m_bytes.size()) - begin});
        word = -1;
    };
    for (int i = from; i < to; ++i) {
        const QChar c = text.at(i);
        if (c == u' ') {
            endWord(i);
            m_items.push_back({Space, style, 0, 0});
        } else if (c == u'\t') {
            endWord(i);
            m_items.push_back({Tab, style, 0, 0});
        } else if (isLineEnd(c)) {
            endWord(i);
            if (c == u'\r' && i + 1 < to && text.at(i + 1) == u'\n')
                ++i;
            m_items.push_back({Break, style, 0, 0});
        } else if (word < 0) {
            word = i;
        }
    }
    endWord(to);
}

bool Layout::parseTag(const QString &text, int &pos, TextState &state, QString *bookmark)
{
    // text[pos] is a backslash. On a valid tag, applies it to state (or
    // gives the outline entry's title), moves pos past it and returns true.
    if (pos + 4 > text.size() || text.at(pos + 3) != u'[')
        return false;
    const QString name = text.mid(pos + 1, 2);
    if (name != u"FC" && name != u"FS" && name != u"LD" && name != u"FT" && name != u"BM")
        return false;
    const int close = int(text.indexOf(u']', pos + 4));
    if (close < 0)
        return false;
    const QString arg = text.mid(pos + 4, close - pos - 4);
    const QString value = arg.trimmed();
    bool ok = false;
    if (name == u"FC") {
        const qlonglong n = value.toLongLong(&ok);
        if (!ok || n < 0 || n > 0xFFFFFF || value.startsWith(u'+'))
            return false;
        state.colour = quint32(n);
    } else if (name == u"FS" || name == u"LD") {
        const double n = value.toDouble(&ok);
        if (!ok || !std::isfinite(n))
            return false;
        if (name == u"FS") {
            if (n <= 0 || n > 10000)
                return false;
            state.size = n;
        } else {
            if (n < 0 || n > 100000)
                return false;
            state.leading = n;
        }
    } else if (name == u"FT") {
        if (value.isEmpty())
            return false;
        const int id = m_fonts.font(value, state.fontStyle, state.embed);
        if (id >= 0) {
            state.fontName = value;
            state.fontId = id;
        }
    } else {  // BM
        *bookmark = arg;
    }
    pos = close + 1;
    return true;
}

void Layout::parse(const QString &text, const TextState &start)
{
    TextState state = start;
    m_bytes.reserve(text.size());
    m_items.reserve(text.size() / 4 + 4);
    int from = 0;  // start of the plain text not yet cut
    int pos = 0;
    while (pos < text.size()) {
        pos = int(text.indexOf(u'\\', pos));
        if (pos < 0)
            break;
        if (pos + 1 < text.size() && text.at(pos + 1) == u'\\') {
            // A doubled backslash prints one: cut before the second.
            addText(text, from, pos + 1, styleOf(state));
            from = pos += 2;
            continue;
        }
        const int tag = pos;
        TextState next = state;
        QString bookmark;
        if (parseTag(text, pos, next, &bookmark)) {
            addText(text, from, tag, styleOf(state));
            if (text.at(tag + 1) == u'B') {
                m_items.push_back({Bookmark, styleOf(state), int(m_titles.size()), 0});
                m_titles << bookmark;
            }
            state = next;
            from = pos;
        } else {
            ++pos;  // prints as text
        }
    }
    addText(text, from, int(text.size()), styleOf(state));
    if (m_styles.empty())
        styleOf(state);
    m_end = state;
}

const FontFace &Layout::faceOf(int style) const
{
    const int id = m_styles[style].fontId;
    return id >= 0 ? m_fonts.face(id) : m_none;
}

double Layout::widthOf(int style, int begin, int length) const
{
    const FontFace &f = faceOf(style);
    double w = 0;
    for (int i = begin; i < begin + length; ++i)
        w += f.widths[static_cast<unsigned char>(m_bytes.at(i))];
    return w * m_styles[style].size;
}

void Layout::reset(const Mark &m)
{
    m_item = m.item;
    m_offset = m.offset;
    m_done = m.done;
}

// ---- line breaking -----------------------------------------------------------

Line Layout::next(double width, int align)
{
    Line line;
    const int count = int(m_items.size());
    const int lineStyle = m_item < count ? m_items[m_item].style : int(m_styles.size()) - 1;
    double lead = m_styles[lineStyle].leading;
    double asc = 0, desc = 0;
    bool hasWord = false;

    double x = 0;                  // end of the placed content
    double pending = 0;            // width of the blanks waiting for a word
    std::vector<int> pendingStyles;
    bool content = false;          // a word or a tab is on the line
    bool wordSinceTab = false;     // blanks between words are gaps, else indent

    auto append = [&](int style, const char *bytes, int n) {
        const Style &s = m_styles[style];
        if (!line.runs.isEmpty()) {
            Run &r = line.runs.last();
            if (r.stretched && r.fontId == s.fontId && r.size == s.size && r.colour == s.colour) {
                r.text.append(bytes, n);
                return;
            }
        }
        Run r;
        r.fontId = s.fontId;
        r.size = s.size;
        r.colour = s.colour;
        r.x = x;
        r.stretched = true;
        r.text = QByteArray(bytes, n);
        line.runs << r;
    };
    auto placePending = [&]() {
        if (wordSinceTab) {
            for (int st : pendingStyles) {
                append(st, " ", 1);
                x += faceOf(st).widths[' '] * m_styles[st].size;
            }
        } else {
            x += pending;
        }
        pending = 0;
        pendingStyles.clear();
    };
    auto noteWord = [&](int style) {
        const FontFace &f = faceOf(style);
        asc = std::max(asc, f.ascent * m_styles[style].size);
        desc = std::max(desc, f.descent * m_styles[style].size);
        hasWord = true;
    };

    while (true) {
        if (m_item >= count) {
            line.paragraphEnd = true;
            m_done = true;
            break;
        }
        const Item &it = m_items[m_item];
        lead = std::max(lead, m_styles[it.style].leading);
        if (it.kind == Break) {
            ++m_item;
            line.paragraphEnd = true;
            m_done = m_item >= count;
            break;
        }
        if (it.kind == Bookmark) {
            line.bookmarks << m_titles.at(it.begin);
            ++m_item;
            continue;
        }
        if (it.kind == Space) {
            pending += faceOf(it.style).widths[' '] * m_styles[it.style].size;
            pendingStyles.push_back(it.style);
            ++m_item;
            continue;
        }
        if (it.kind == Tab) {
            const double stop = (std::floor((x + pending) / kTabStop + kEps) + 1) * kTabStop;
            if (stop > width + kEps && content)
                break;  // the tab begins the next line
            x = stop;
            pending = 0;
            pendingStyles.clear();
            for (Run &r : line.runs)
                r.stretched = false;  // blanks before a tab never stretch
            content = true;
            wordSinceTab = false;
            ++m_item;
            continue;
        }
        // A word: the words that follow without a blank between them (style
        // changes inside a word) move and wrap as one.
        int end = m_item;
        double unit = 0;
        while (end < count && m_items[end].kind == Word) {
            const Item &w = m_items[end];
            const int off = end == m_item ? m_offset : 0;
            unit += widthOf(w.style, w.begin + off, w.length - off);
            ++end;
        }
        if (x + pending + unit <= width + kEps) {
            placePending();
            for (int i = m_item; i < end; ++i) {
                const Item &w = m_items[i];
                const int off = i == m_item ? m_offset : 0;
                append(w.style, m_bytes.constData() + w.begin + off, w.length - off);
                x += widthOf(w.style, w.begin + off, w.length - off);
                noteWord(w.style);
            }
            m_item = end;
            m_offset = 0;
            content = true;
            wordSinceTab = true;
            continue;
        }
        if (content)
            break;  // the word begins the next line
        // The word is longer than the line: as much as fits, at least one
        // character, and the rest on the next line.
        placePending();
        bool placed = false;
        while (m_item < end) {
            const Item &w = m_items[m_item];
            const double cw = widthOf(w.style, w.begin + m_offset, 1);
            if (placed && x + cw > width + kEps)
                break;
            append(w.style, m_bytes.constData() + w.begin + m_offset, 1);
            x += cw;
            noteWord(w.style);
            placed = true;
            if (++m_offset >= w.length) {
                ++m_item;
                m_offset = 0;
            }
        }
        content = true;
        wordSinceTab = true;
        if (m_item >= count) {
            line.paragraphEnd = true;
            m_done = true;
        }
        break;
    }

    if (!hasWord) {
        const FontFace &f = faceOf(lineStyle);
        asc = f.ascent * m_styles[lineStyle].size;
        desc = f.descent * m_styles[lineStyle].size;
    }
    line.height = std::max(lead, asc + desc);
    line.ascent = asc;
    line.descent = desc;
    line.width = x;

    // Alignment: the offset of the whole line, and for justified lines
    // (not a paragraph's last) the extra width of every stretched blank.
    int blanks = 0;
    for (const Run &r : line.runs)
        if (r.stretched)
            blanks += int(r.text.count(' '));
    const double extra = width - x;
    double offset = 0;
    if (align == AlignCenter)
        offset = extra / 2;
    else if (align == AlignRight)
        offset = extra;
    else if (align == AlignJustify && !line.paragraphEnd && blanks > 0 && extra > 0)
        line.wordSpacing = extra / blanks;
    if (offset < 0)
        offset = 0;
    int before = 0;
    for (Run &r : line.runs) {
        r.x += offset + before * line.wordSpacing;
        if (r.stretched)
            before += int(r.text.count(' '));
    }
    if (line.wordSpacing > 0)
        line.width = width;
    return line;
}

double Layout::measure(const QString &text, const TextState &start, FontSource &fonts,
                       double width, int align)
{
    Layout layout(text, start, fonts);
    double h = 0;
    while (!layout.done())
        h += layout.next(width, align).height;
    return h;
}

}  // namespace ftext
