#include "pdf/formattedtext.h"

#include <QTextBoundaryFinder>

#include <unicode/ubidi.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace ftext {

namespace {

constexpr double kEps = 1e-6;

bool isLineEnd(QChar c) { return c == u'\n' || c == u'\r'; }

// Whether a line may break inside a word of these characters (Chinese,
// Japanese and Korean, which need no blank between words): then it breaks
// where the Unicode line breaking rules let it.
bool breaksInside(QStringView word)
{
    for (QChar c : word) {
        const char16_t u = c.unicode();
        if ((u >= 0x1100 && u <= 0x11FF) || (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xA960 && u <= 0xA97F)
            || (u >= 0xAC00 && u <= 0xD7FF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F)
            || (u >= 0xFF00 && u <= 0xFFEF) || (c.isHighSurrogate() && u >= 0xD840 && u <= 0xD8BF))
            return true;
    }
    return false;
}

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

void Layout::addWord(const QString &text, int from, int to, int style)
{
    // A word of ideographs is cut where a line may break inside it; the
    // pieces stand without a blank between them.
    const QStringView word = QStringView(text).mid(from, to - from);
    QList<qsizetype> cuts;
    if (breaksInside(word)) {
        QTextBoundaryFinder lines(QTextBoundaryFinder::Line, word.constData(), word.size());
        for (qsizetype at = lines.toNextBoundary(); at > 0 && at < word.size(); at = lines.toNextBoundary())
            cuts << at;
    }
    cuts << word.size();
    qsizetype start = 0;
    for (const qsizetype cut : std::as_const(cuts)) {
        const int begin = int(m_text.size());
        m_text += word.mid(start, cut - start);
        const Shaped &shaped = shapeOf(style, m_text.mid(begin));
        Item item{Word, style, begin, int(m_text.size()) - begin, &shaped};
        item.breakBefore = start > 0;
        m_items.push_back(item);
        start = cut;
    }
}

void Layout::addText(const QString &text, int from, int to, int style)
{
    // Cuts text[from, to) into words, blanks, tabs and line ends.
    int word = -1;
    auto endWord = [&](int at) {
        if (word < 0)
            return;
        addWord(text, word, at, style);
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

void Layout::resolveDirections()
{
    // A paragraph (up to a line end) whose first word with a direction
    // reads right to left is laid out right to left: the bidirectional
    // algorithm gives each word and blank its embedding level.
    const int count = int(m_items.size());
    for (int a = 0; a < count;) {
        int b = a;
        while (b < count && m_items[b].kind != Break)
            ++b;
        Shaped::Direction direction = Shaped::Neutral;
        for (int i = a; i < b && direction == Shaped::Neutral; ++i)
            if (m_items[i].kind == Word)
                direction = m_items[i].shaped->direction;
        if (direction == Shaped::RightToLeft) {
            QString text;
            std::vector<int> at(size_t(b - a), -1);
            for (int i = a; i < b; ++i) {
                const Item &it = m_items[i];
                at[size_t(i - a)] = int(text.size());
                if (it.kind == Word)
                    text += QStringView(m_text).mid(it.begin, it.length);
                else if (it.kind == Space)
                    text += u' ';
                else if (it.kind == Tab)
                    text += u'\t';
            }
            UErrorCode error = U_ZERO_ERROR;
            UBiDi *bidi = ubidi_openSized(int32_t(text.size()), 0, &error);
            ubidi_setPara(bidi, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), 1, nullptr, &error);
            const UBiDiLevel *levels = U_SUCCESS(error) ? ubidi_getLevels(bidi, &error) : nullptr;
            for (int i = a; i <= b && i < count; ++i) {
                Item &it = m_items[i];
                it.rtl = true;
                it.level = 1;
                if (!levels || i == b || (it.kind != Word && it.kind != Space && it.kind != Tab))
                    continue;
                // A word goes by its first letter with a direction (its own
                // shaping orders what stands inside it).
                int from = at[size_t(i - a)];
                if (it.kind == Word)
                    for (int k = 0; k < it.length; ++k) {
                        const QChar::Direction d = m_text.at(it.begin + k).direction();
                        if (d == QChar::DirL || d == QChar::DirR || d == QChar::DirAL) {
                            from += k;
                            break;
                        }
                    }
                it.level = levels[from];
            }
            ubidi_close(bidi);
        }
        a = b + 1;
    }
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
    resolveDirections();
}

const FontFace &Layout::faceOf(int style) const
{
    const int id = m_styles[style].fontId;
    return id >= 0 ? m_fonts.face(id) : m_none;
}

Layout::Span Layout::rest(const Item &item, int consumed)
{
    const int n = int(item.shaped->glyphs.size());
    if (item.shaped->direction == Shaped::RightToLeft)
        return {0, n - consumed};
    return {consumed, n};
}

Layout::Span Layout::nextCluster(const Item &item, int consumed)
{
    const QVector<Glyph> &glyphs = item.shaped->glyphs;
    const Span r = rest(item, consumed);
    if (item.shaped->direction == Shaped::RightToLeft) {
        int g0 = r.g1 - 1;
        while (g0 > 0 && glyphs[g0 - 1].cluster == glyphs[r.g1 - 1].cluster)
            --g0;
        return {g0, r.g1};
    }
    int g1 = r.g0 + 1;
    while (g1 < glyphs.size() && glyphs[g1].cluster == glyphs[r.g0].cluster)
        ++g1;
    return {r.g0, g1};
}

double Layout::widthOf(const Item &item, int consumed) const
{
    if (consumed == 0)
        return item.shaped->advance * m_styles[item.style].size;
    double w = 0;
    const Span r = rest(item, consumed);
    const QVector<Glyph> &glyphs = item.shaped->glyphs;
    for (int i = r.g0; i < r.g1; ++i)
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
    quint8 level = 0;    // in a right-to-left paragraph
};

Line Layout::next(double width, int align)
{
    const int count = int(m_items.size());
    const int lineStyle = m_item < count ? m_items[m_item].style : int(m_styles.size()) - 1;
    const bool rtl = m_item < count && m_items[m_item].rtl;
    double lead = m_styles[lineStyle].leading;
    double asc = 0, desc = 0;
    bool hasWord = false;
    bool paragraphEnd = false;
    QStringList bookmarks;

    std::vector<Token> tokens;
    double x = 0;                  // end of the placed content
    double pending = 0;            // width of the blanks waiting for a word
    std::vector<int> pendingStyles;
    std::vector<quint8> pendingLevels;
    bool content = false;          // a word or a tab is on the line
    bool wordSinceTab = false;     // blanks between words are gaps, else indent

    auto placePending = [&]() {
        if (wordSinceTab) {
            for (size_t k = 0; k < pendingStyles.size(); ++k) {
                const int st = pendingStyles[k];
                Token p;
                p.style = st;
                p.level = pendingLevels[k];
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
            p.level = 1;
            tokens.push_back(p);
            x += pending;
        }
        pending = 0;
        pendingStyles.clear();
        pendingLevels.clear();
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
        p.level = w.level;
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
            pendingLevels.push_back(it.level);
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
            pendingLevels.clear();
            content = true;
            wordSinceTab = false;
            ++m_item;
            continue;
        }
        // A word: the words that follow without a blank between them (style
        // changes inside a word) move and wrap as one.
        int end = m_item;
        double unit = 0;
        while (end < count && m_items[end].kind == Word && (end == m_item || !m_items[end].breakBefore)) {
            unit += widthOf(m_items[end], end == m_item ? m_offset : 0);
            ++end;
        }
        if (x + pending + unit <= width + kEps) {
            placePending();
            for (int i = m_item; i < end; ++i) {
                const Item &w = m_items[i];
                const Span r = rest(w, i == m_item ? m_offset : 0);
                const Token p = wordToken(w, r.g0, r.g1);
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
        // character (with its marks), and the rest on the next line; a
        // right-to-left word from its end, where it begins.
        placePending();
        bool placed = false;
        while (m_item < end) {
            const Item &w = m_items[m_item];
            if (m_offset >= w.shaped->glyphs.size()) {
                ++m_item;
                m_offset = 0;
                continue;
            }
            const Span c = nextCluster(w, m_offset);
            const Token part = wordToken(w, c.g0, c.g1);
            if (placed && x + part.width > width + kEps)
                break;
            Token *last = tokens.empty() ? nullptr : &tokens.back();
            if (last && last->shaped == w.shaped && last->text == w.begin && (last->g1 == c.g0 || last->g0 == c.g1)) {
                last->g0 = std::min(last->g0, c.g0);
                last->g1 = std::max(last->g1, c.g1);
                last->width += part.width;
            } else {
                tokens.push_back(part);
            }
            x += part.width;
            noteWord(w.style);
            placed = true;
            m_offset += c.g1 - c.g0;
            if (m_offset >= w.shaped->glyphs.size()) {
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
    Line line = build(tokens, width, align, paragraphEnd, rtl);
    line.bookmarks = bookmarks;
    line.height = std::max(lead, asc + desc);
    line.ascent = asc;
    line.descent = desc;
    return line;
}

Line Layout::build(std::vector<Token> &tokens, double width, int align, bool paragraphEnd, bool rtl)
{
    Line line;
    line.paragraphEnd = paragraphEnd;
    const int n = int(tokens.size());
    auto direction = [&](const Token &p) {
        return p.kind == Token::Ink && !p.blank ? p.shaped->direction : Shaped::Neutral;
    };

    // In a left-to-right paragraph right-to-left words read right to left:
    // every stretch that begins and ends with such a word (blanks and words
    // of no direction between them) is turned around, within the stretch
    // between two tab stops.
    for (int i = 0; i < n && !rtl; ++i) {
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

    // Places, from the line's start edge (the left one, or the right one of
    // a right-to-left paragraph).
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
    // last tab stop. A right-to-left paragraph starts at its right edge, so
    // the left and the right alignment both set it against that edge.
    int blanks = 0;
    for (int i = lastTab + 1; i < n; ++i)
        blanks += tokens[size_t(i)].blank ? 1 : 0;
    const double extra = width - x;
    double offset = 0;
    if (align == AlignCenter)
        offset = extra / 2;
    else if (align == AlignRight && !rtl)
        offset = extra;
    else if (align == AlignJustify && !paragraphEnd && blanks > 0 && extra > 0)
        line.wordSpacing = extra / blanks;
    if (offset < 0)
        offset = 0;

    // Where each token begins, from the start edge, with the stretched
    // blanks before it.
    std::vector<double> xs(size_t(n), 0);
    std::vector<double> widths(size_t(n), 0);
    int before = 0;  // stretched blanks to the start side
    for (int i = 0; i < n; ++i) {
        const Token &p = tokens[size_t(i)];
        const bool stretched = i > lastTab;
        xs[size_t(i)] = p.x + offset + before * line.wordSpacing;
        widths[size_t(i)] = p.width + (p.blank && stretched ? line.wordSpacing : 0);
        if (p.kind == Token::Ink && p.g0 < p.g1 && p.blank && stretched)
            ++before;
    }
    std::vector<int> order;  // the tokens from left to right
    order.reserve(size_t(n));
    if (!rtl) {
        for (int i = 0; i < n; ++i)
            order.push_back(i);
    } else {
        // Each stretch between tab stops, from the right edge, its tokens in
        // the order the bidirectional algorithm gives them (blanks at its end
        // at the paragraph's level); the stretches from right to left.
        std::vector<int> stretch;
        int end = n;
        for (int a = n - 1; a >= -1; --a) {
            if (a >= 0 && tokens[size_t(a)].kind != Token::TabStop)
                continue;
            stretch.clear();
            for (int i = a + 1; i < end; ++i)
                stretch.push_back(i);
            if (!stretch.empty()) {
                std::vector<quint8> levels;
                bool trailing = true;
                for (auto it = stretch.rbegin(); it != stretch.rend(); ++it) {
                    const Token &p = tokens[size_t(*it)];
                    trailing = trailing && (p.blank || p.kind == Token::Gap);
                    levels.push_back(trailing ? 1 : p.level);
                }
                std::reverse(levels.begin(), levels.end());
                const quint8 top = *std::max_element(levels.begin(), levels.end());
                for (quint8 level = top; level >= 1; --level) {
                    for (size_t i = 0; i < stretch.size();) {
                        if (levels[i] < level) {
                            ++i;
                            continue;
                        }
                        size_t j = i;
                        while (j < stretch.size() && levels[j] >= level)
                            ++j;
                        std::reverse(stretch.begin() + long(i), stretch.begin() + long(j));
                        std::reverse(levels.begin() + long(i), levels.begin() + long(j));
                        i = j;
                    }
                }
                double left = width - (xs[size_t(end - 1)] + widths[size_t(end - 1)]);
                for (int i : stretch) {
                    xs[size_t(i)] = left;
                    left += widths[size_t(i)];
                    order.push_back(i);
                }
            }
            if (a >= 0)
                order.push_back(a);  // the tab stop parts the runs
            end = a;
        }
    }
    addRuns(line, tokens, order, xs, lastTab);
    if (line.wordSpacing > 0)
        line.width = width;
    return line;
}

void Layout::addRuns(Line &line, const std::vector<Token> &tokens, const std::vector<int> &order,
                     const std::vector<double> &xs, int lastTab) const
{
    // Runs: neighbouring tokens in one face, size and colour.
    bool joins = false;   // the token before was ink in the last run
    for (const int i : order) {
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
            r.x = xs[size_t(i)];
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
        joins = true;
    }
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
