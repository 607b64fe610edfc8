#include "pdf/formattedtext.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ftext {

namespace {

constexpr double kEps = 1e-6;

bool isLineEnd(QChar c) { return c == u'\n' || c == u'\r'; }

}  // namespace

QString escape(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return out;
}

// ---- fonts -----------------------------------------------------------------

Shaped::Direction directionOf(const QString &word)
{
    for (qsizetype i = 0; i < word.size(); ++i) {
        char32_t c = word.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < word.size() && word.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(word.at(i), word.at(i + 1));
            ++i;
        }
        switch (QChar::direction(c)) {
        case QChar::DirL:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirLRI:
            return Shaped::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return Shaped::RightToLeft;
        default:
            break;
        }
    }
    return Shaped::Neutral;
}

Shaped simpleShape(const FontFace &face, const QString &word)
{
    Shaped out;
    out.direction = directionOf(word);
    out.glyphs.reserve(word.size());
    for (qsizetype i = 0; i < word.size(); ++i) {
        Glyph g;
        g.cluster = int(i);
        g.clusterLength = 1;
        char32_t c = word.at(i).unicode();
        if (word.at(i).isHighSurrogate() && i + 1 < word.size() && word.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(word.at(i), word.at(i + 1));
            g.clusterLength = 2;
            ++i;
        }
        g.id = c;
        g.advance = float(face.charWidth);
        g.blank = c == u' ';
        out.glyphs << g;
        out.advance += face.charWidth;
    }
    if (out.direction == Shaped::RightToLeft)
        std::reverse(out.glyphs.begin(), out.glyphs.end());
    return out;
}

const Shaped &FontSource::shape(int id, const QString &word)
{
    auto found = m_simple.find(Key{id, word});
    if (found != m_simple.end())
        return found->second;
    return m_simple.emplace(Key{id, word}, simpleShape(face(id), word)).first->second;
}

double Run::advance() const
{
    double w = 0;
    for (const Glyph &g : glyphs)
        w += g.advance;
    return w * size;
}

// ---- parsing ---------------------------------------------------------------

Layout::Layout(const QString &text, const TextState &start, FontSource &fonts)
    : m_fonts(fonts)
{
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
    m_styles.push_back({s.fontId, s.size, s.colour, s.leading, nullptr});
    const int style = int(m_styles.size()) - 1;
    m_styles.back().blank = &shapeOf(style, QStringLiteral(" "));
    return style;
}

const Shaped &Layout::shapeOf(int style, const QString &word)
{
    const int id = m_styles[style].fontId;
    if (id >= 0)
        return m_fonts.shape(id, word);
    auto found = m_noneShapes.find(word);
    if (found == m_noneShapes.end())
        found = m_noneShapes.emplace(word, simpleShape(m_none, word)).first;
    return found->second;
}

void Layout::addText(const QString &text, int from, int to, int style)
{
    // Cuts text[from, to) into words, blanks, tabs and line ends.
    int word = -1;
    auto endWord = [&](int at) {
        if (word < 0)
            return;
        const int begin = int(m_text.size());
        m_text += QStringView(text).mid(word, at - word);
        const Shaped &shaped = shapeOf(style, m_text.mid(begin));
        m_items.push_back({Word, style, begin, int(m_text.size()) - begin, &shaped});
        word = -1;
    };
    for (int i = from; i < to; ++i) {
        const QChar c = text.at(i);
        if (c == u' ') {
            endWord(i);
            m_items.push_back({Space, style, 0, 0, nullptr});
        } else if (c == u'\t') {
            endWord(i);
            m_items.push_back({Tab, style, 0, 0, nullptr});
        } else if (isLineEnd(c)) {
            endWord(i);
            if (c == u'\r' && i + 1 < to && text.at(i + 1) == u'\n')
                ++i;
            m_items.push_back({Break, style, 0, 0, nullptr});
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
    m_text.reserve(text.size());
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
                m_items.push_back({Bookmark, styleOf(state), int(m_titles.size()), 0, nullptr});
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

double Layout::widthOf(const Item &item, int fromGlyph) const
{
    if (fromGlyph == 0)
        return item.shaped->advance * m_styles[item.style].size;
    double w = 0;
    const QVector<Glyph> &glyphs = item.shaped->glyphs;
    for (qsizetype i = fromGlyph; i < glyphs.size(); ++i)
        w += glyphs[i].advance;
    return w * m_styles[item.style].size;
}

void Layout::reset(const Mark &m)
{
    m_item = m.item;
    m_offset = m.offset;
    m_done = m.done;
}

// ---- line breaking -----------------------------------------------------------

struct Layout::Token {
    enum Kind : quint8 { Ink, Gap, TabStop };
    Kind kind = Ink;
    int style = 0;
    const Shaped *shaped = nullptr;  // Ink: the glyphs g0 .. g1 - 1 of it
    int g0 = 0, g1 = 0;
    int text = -1;       // Ink: where its word begins in m_text; -1 for a blank
    double width = 0;
    double x = 0;        // TabStop: the stop; else set when the line is built
    bool blank = false;
};

Line Layout::next(double width, int align)
{
    const int count = int(m_items.size());
    const int lineStyle = m_item < count ? m_items[m_item].style : int(m_styles.size()) - 1;
    double lead = m_styles[lineStyle].leading;
    double asc = 0, desc = 0;
    bool hasWord = false;
    bool paragraphEnd = false;
    QStringList bookmarks;

    std::vector<Token> tokens;
    double x = 0;                  // end of the placed content
    double pending = 0;            // width of the blanks waiting for a word
    std::vector<int> pendingStyles;
    bool content = false;          // a word or a tab is on the line
    bool wordSinceTab = false;     // blanks between words are gaps, else indent

    auto placePending = [&]() {
        if (wordSinceTab) {
            for (int st : pendingStyles) {
                Token p;
                p.style = st;
                p.shaped = m_styles[st].blank;
                p.g1 = int(p.shaped->glyphs.size());
                p.width = p.shaped->advance * m_styles[st].size;
                p.blank = true;
                tokens.push_back(p);
                x += p.width;
            }
        } else if (pending > 0) {
            Token p;
            p.kind = Token::Gap;
            p.width = pending;
            tokens.push_back(p);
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
    auto wordToken = [&](const Item &w, int g0, int g1) {
        Token p;
        p.style = w.style;
        p.shaped = w.shaped;
        p.g0 = g0;
        p.g1 = g1;
        p.text = w.begin;
        double width = 0;
        for (int g = g0; g < g1; ++g)
            width += w.shaped->glyphs[g].advance;
        p.width = width * m_styles[w.style].size;
        return p;
    };

    while (true) {
        if (m_item >= count) {
            paragraphEnd = true;
            m_done = true;
            break;
        }
        const Item &it = m_items[m_item];
        lead = std::max(lead, m_styles[it.style].leading);
        if (it.kind == Break) {
            ++m_item;
            paragraphEnd = true;
            m_done = m_item >= count;
            break;
        }
        if (it.kind == Bookmark) {
            bookmarks << m_titles.at(it.begin);
            ++m_item;
            continue;
        }
        if (it.kind == Space) {
            const Shaped *blank = m_styles[it.style].blank;
            pending += blank->advance * m_styles[it.style].size;
            pendingStyles.push_back(it.style);
            ++m_item;
            continue;
        }
        if (it.kind == Tab) {
            const double stop = (std::floor((x + pending) / kTabStop + kEps) + 1) * kTabStop;
            if (stop > width + kEps && content)
                break;  // the tab begins the next line
            Token p;
            p.kind = Token::TabStop;
            p.x = stop;
            tokens.push_back(p);
            x = stop;
            pending = 0;
            pendingStyles.clear();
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
            unit += widthOf(m_items[end], end == m_item ? m_offset : 0);
            ++end;
        }
        if (x + pending + unit <= width + kEps) {
            placePending();
            for (int i = m_item; i < end; ++i) {
                const Item &w = m_items[i];
                const Token p = wordToken(w, i == m_item ? m_offset : 0, int(w.shaped->glyphs.size()));
                tokens.push_back(p);
                x += p.width;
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
        // character (with its marks), and the rest on the next line.
        placePending();
        bool placed = false;
        while (m_item < end) {
            const Item &w = m_items[m_item];
            const QVector<Glyph> &glyphs = w.shaped->glyphs;
            if (m_offset >= glyphs.size()) {
                ++m_item;
                m_offset = 0;
                continue;
            }
            int next = m_offset + 1;
            while (next < glyphs.size() && glyphs[next].cluster == glyphs[m_offset].cluster)
                ++next;
            const Token part = wordToken(w, m_offset, next);
            if (placed && x + part.width > width + kEps)
                break;
            if (!tokens.empty() && tokens.back().shaped == w.shaped && tokens.back().text == w.begin
                && tokens.back().g1 == m_offset) {
                tokens.back().g1 = next;
                tokens.back().width += part.width;
            } else {
                tokens.push_back(part);
            }
            x += part.width;
            noteWord(w.style);
            placed = true;
            m_offset = next;
            if (m_offset >= glyphs.size()) {
                ++m_item;
                m_offset = 0;
            }
        }
        content = true;
        wordSinceTab = true;
        if (m_item >= count) {
            paragraphEnd = true;
            m_done = true;
        }
        break;
    }

    if (!hasWord) {
        const FontFace &f = faceOf(lineStyle);
        asc = f.ascent * m_styles[lineStyle].size;
        desc = f.descent * m_styles[lineStyle].size;
    }
    Line line = build(tokens, width, align, paragraphEnd);
    line.bookmarks = bookmarks;
    line.height = std::max(lead, asc + desc);
    line.ascent = asc;
    line.descent = desc;
    return line;
}

Line Layout::build(std::vector<Token> &tokens, double width, int align, bool paragraphEnd)
{
    Line line;
    line.paragraphEnd = paragraphEnd;
    const int n = int(tokens.size());
    auto direction = [&](const Token &p) {
        return p.kind == Token::Ink && !p.blank ? p.shaped->direction : Shaped::Neutral;
    };

    // Right-to-left words read right to left: every stretch that begins and
    // ends with such a word (blanks and words of no direction between them)
    // is turned around, within the stretch between two tab stops.
    for (int i = 0; i < n; ++i) {
        if (direction(tokens[i]) != Shaped::RightToLeft)
            continue;
        int last = i;
        for (int k = i + 1; k < n && tokens[k].kind == Token::Ink; ++k) {
            const Shaped::Direction d = direction(tokens[k]);
            if (d == Shaped::LeftToRight)
                break;
            if (d == Shaped::RightToLeft)
                last = k;
        }
        std::reverse(tokens.begin() + i, tokens.begin() + last + 1);
        i = last;
    }

    // Places, from the line's left edge.
    double x = 0;
    int lastTab = -1;
    for (int i = 0; i < n; ++i) {
        Token &p = tokens[size_t(i)];
        if (p.kind == Token::TabStop) {
            x = p.x;
            lastTab = i;
            continue;
        }
        p.x = x;
        x += p.width;
    }
    line.width = x;

    // Alignment: the offset of the whole line, and for justified lines
    // (not a paragraph's last) the extra width of every blank after the
    // last tab stop.
    int blanks = 0;
    for (int i = lastTab + 1; i < n; ++i)
        blanks += tokens[size_t(i)].blank ? 1 : 0;
    const double extra = width - x;
    double offset = 0;
    if (align == AlignCenter)
        offset = extra / 2;
    else if (align == AlignRight)
        offset = extra;
    else if (align == AlignJustify && !paragraphEnd && blanks > 0 && extra > 0)
        line.wordSpacing = extra / blanks;
    if (offset < 0)
        offset = 0;

    // Runs: neighbouring tokens in one face, size and colour.
    int before = 0;       // stretched blanks to the left
    bool joins = false;   // the token before was ink in the last run
    for (int i = 0; i < n; ++i) {
        const Token &p = tokens[size_t(i)];
        if (p.kind != Token::Ink || p.g0 >= p.g1) {
            joins = false;
            continue;
        }
        const Style &st = m_styles[size_t(p.style)];
        const bool stretched = i > lastTab;
        if (!joins || line.runs.isEmpty() || line.runs.last().fontId != st.fontId
            || line.runs.last().size != st.size || line.runs.last().colour != st.colour
            || line.runs.last().stretched != stretched) {
            Run r;
            r.fontId = st.fontId;
            r.size = st.size;
            r.colour = st.colour;
            r.x = p.x + offset + before * line.wordSpacing;
            r.stretched = stretched;
            line.runs << r;
        }
        Run &r = line.runs.last();
        // The characters the glyphs show, and their clusters in the run.
        int from = 0, to = 0;
        QStringView chars = u" ";
        if (p.text >= 0) {
            from = INT_MAX;
            for (int g = p.g0; g < p.g1; ++g) {
                const Glyph &glyph = p.shaped->glyphs[g];
                from = std::min(from, glyph.cluster);
                to = std::max(to, glyph.cluster + glyph.clusterLength);
            }
            chars = QStringView(m_text).mid(p.text + from, to - from);
        }
        const int base = int(r.text.size()) - from;
        r.text += chars;
        for (int g = p.g0; g < p.g1; ++g) {
            Glyph glyph = p.shaped->glyphs[g];
            glyph.cluster += base;
            glyph.blank = p.blank;
            r.glyphs << glyph;
        }
        if (p.blank && stretched)
            ++before;
        joins = true;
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
