#include "pdf/formattedtext.h"

#include "kits/dropcaprule.h"

#include <unicode/brkiter.h>
#include <unicode/ubidi.h>
#include <unicode/utext.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace ftext {

namespace {

constexpr double kEps = 1e-6;
// How much of its width a blank of a justified line may give up, so that a
// word that only just misses the line's end still goes on it.
constexpr double kBlankShrink = 1.0 / 3;

bool isLineEnd(QChar c) { return c == u'\n' || c == u'\r'; }

// The face of a font that could not be had.
const FontFace &noFace()
{
    static const FontFace face;
    return face;
}

// Whether the paragraph text[from, to) holds anything that makes its
// levels other than 0: a letter of a right-to-left script, an Arabic
// number, an explicit direction.
bool needsBidi(const QString &text, int from, int to)
{
    for (int i = from; i < to; ++i) {
        char32_t c = text.at(i).unicode();
        if (c < 0x0590)
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < to && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDF:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// ICU's line breaker, made once per thread (making one reads its rules).
icu::BreakIterator *lineBreaker()
{
    thread_local std::unique_ptr<icu::BreakIterator> breaker = [] {
        UErrorCode error = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> b(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), error));
        return U_SUCCESS(error) ? std::move(b) : nullptr;
    }();
    return breaker.get();
}

}  // namespace

QString escape(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return out;
}

// ---- fonts -----------------------------------------------------------------

double advanceOf(const Glyph *begin, const Glyph *end)
{
    double w = 0;
    for (const Glyph *g = begin; g < end; ++g)
        w += g->advance;
    return w;
}

Shaped simpleShape(const FontFace &face, const QString &word, bool rtl)
{
    Shaped out;
    out.rtl = rtl;
    out.ascent = face.ascent;
    out.descent = face.descent;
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
    }
    if (rtl)
        std::reverse(out.glyphs.begin(), out.glyphs.end());
    out.advance = advanceOf(out.glyphs);
    return out;
}

Shaped FontSource::shapeWord(int id, const QString &word, bool rtl)
{
    return simpleShape(id >= 0 ? face(id) : noFace(), word, rtl);
}

const Shaped &FontSource::shape(int id, QStringView word, bool rtl)
{
    auto found = m_shaped.find(KeyView{id, rtl, word});
    if (found != m_shaped.end())
        return found->second;
    const QString text = word.toString();
    Shaped shaped = id >= 0 ? shapeWord(id, text, rtl) : simpleShape(noFace(), text, rtl);
    return m_shaped.emplace(Key{id, rtl, text}, std::move(shaped)).first->second;
}

double Run::advance() const { return advanceOf(glyphs) * size; }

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
    m_styles.back().blank = &m_fonts.shape(s.fontId, u" ");
    return int(m_styles.size()) - 1;
}

const FontFace &Layout::faceOf(int style) const
{
    const int id = m_styles[size_t(style)].fontId;
    return id >= 0 ? m_fonts.face(id) : noFace();
}

void Layout::addText(const QString &text, int from, int to, int style)
{
    // What prints, each character with its style; every line end as one LF.
    for (int i = from; i < to; ++i) {
        QChar c = text.at(i);
        if (isLineEnd(c)) {
            if (c == u'\r' && i + 1 < to && text.at(i + 1) == u'\n')
                ++i;
            c = u'\n';
        }
        m_text += c;
        m_charStyle.push_back(style);
    }
}

void Layout::cutParagraph(int from, int to, size_t firstBookmark)
{
    // The paragraph m_text[from, to) into pieces, blanks and tabs, with the
    // outline entries that stand in it.
    const int n = to - from;
    std::vector<UBiDiLevel> levels(size_t(n), 0);
    bool rtl = false;
    if (needsBidi(m_text, from, to)) {
        // The bidirectional algorithm on the paragraph: a symbol font's
        // characters count as the bullets they show.
        QString bidiText = m_text.mid(from, n);
        for (int i = 0; i < n; ++i)
            if (faceOf(m_charStyle[size_t(from + i)]).symbol && !bidiText.at(i).isSurrogate())
                bidiText[i] = QChar(0x25CF);
        UErrorCode error = U_ZERO_ERROR;
        UBiDi *bidi = ubidi_openSized(n, 0, &error);
        // The paragraph's direction by the rule the pages give their blocks.
        const UBiDiLevel paragraphLevel = dropcaprule::rightToLeft(bidiText) ? 1 : 0;
        ubidi_setPara(bidi, reinterpret_cast<const UChar *>(bidiText.utf16()), n, paragraphLevel, nullptr, &error);
        const UBiDiLevel *got = U_SUCCESS(error) ? ubidi_getLevels(bidi, &error) : nullptr;
        if (got && U_SUCCESS(error)) {
            std::copy(got, got + n, levels.begin());
            rtl = (ubidi_getParaLevel(bidi) & 1) != 0;
        }
        ubidi_close(bidi);
    }
    // Where a line may begin, by ICU's line breaking rules.
    std::vector<char> boundary(size_t(n) + 1, 0);
    if (icu::BreakIterator *breaker = n > 0 ? lineBreaker() : nullptr) {
        UErrorCode error = U_ZERO_ERROR;
        UText *ut = utext_openUChars(nullptr, reinterpret_cast<const UChar *>(m_text.utf16()) + from, n, &error);
        if (U_SUCCESS(error)) {
            breaker->setText(ut, error);
            for (int32_t at = breaker->first(); at != icu::BreakIterator::DONE && U_SUCCESS(error); at = breaker->next())
                boundary[size_t(at)] = 1;
        }
        utext_close(ut);
    }

    size_t bookmark = firstBookmark;
    auto bookmarksTo = [&](int at) {
        for (; bookmark < m_bookmarkAt.size() && m_bookmarkAt[bookmark].at <= at; ++bookmark) {
            Item b{Bookmark, m_bookmarkAt[bookmark].style, m_bookmarkAt[bookmark].title, 0};
            b.rtl = rtl;
            m_items.push_back(b);
        }
    };
    for (int i = 0; i < n;) {
        const int at = from + i;
        bookmarksTo(at);
        const QChar c = m_text.at(at);
        const int style = m_charStyle[size_t(at)];
        if (c == u' ' || c == u'\t') {
            Item item{c == u' ' ? Space : Tab, style, at, 1};
            item.level = levels[size_t(i)];
            item.rtl = rtl;
            m_items.push_back(item);
            ++i;
            continue;
        }
        // A word: cut where the style or the direction changes and where a
        // line may break inside it.
        int j = i + 1;
        while (j < n && m_text.at(from + j) != u' ' && m_text.at(from + j) != u'\t')
            ++j;
        for (int a = i; a < j;) {
            int b = a + 1;
            while (b < j
                   && (m_text.at(from + b).isLowSurrogate()
                       || (m_charStyle[size_t(from + b)] == m_charStyle[size_t(from + a)] && levels[size_t(b)] == levels[size_t(a)]
                           && !boundary[size_t(b)]
                           && !(bookmark < m_bookmarkAt.size() && m_bookmarkAt[bookmark].at == from + b))))
                ++b;
            bookmarksTo(from + a);
            const int pieceStyle = m_charStyle[size_t(from + a)];
            Item item{Word, pieceStyle, from + a, b - a};
            item.level = levels[size_t(a)];
            item.rtl = rtl;
            item.breakBefore = a > i && boundary[size_t(a)];
            item.glued = a == i && i > 0 && m_text.at(from + i - 1) == u' ' && !boundary[size_t(i)];
            item.shaped = &m_fonts.shape(m_styles[size_t(pieceStyle)].fontId, QStringView(m_text).mid(from + a, b - a), item.level & 1);
            m_items.push_back(item);
            a = b;
        }
        i = j;
    }
    bookmarksTo(to);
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
    m_charStyle.reserve(size_t(text.size()));
    m_items.reserve(size_t(text.size()) / 4 + 4);
    int from = 0;  // start of the plain text not yet taken
    int pos = 0;
    while (pos < text.size()) {
        pos = int(text.indexOf(u'\\', pos));
        if (pos < 0)
            break;
        if (pos + 1 < text.size() && text.at(pos + 1) == u'\\') {
            // A doubled backslash prints one.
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
                m_bookmarkAt.push_back({int(m_text.size()), int(m_titles.size()), styleOf(state)});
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

    // Paragraph by paragraph; a line end is a break.
    size_t bookmark = 0;
    for (int a = 0; a <= int(m_text.size());) {
        int b = int(m_text.indexOf(u'\n', a));
        if (b < 0)
            b = int(m_text.size());
        cutParagraph(a, b, bookmark);
        while (bookmark < m_bookmarkAt.size() && m_bookmarkAt[bookmark].at <= b)
            ++bookmark;
        if (b < int(m_text.size())) {
            m_items.push_back({Break, m_charStyle[size_t(b)], b, 1});
        }
        a = b + 1;
    }
}

Layout::Span Layout::rest(const Item &item, int consumed)
{
    const int n = int(item.shaped->glyphs.size());
    if (item.shaped->rtl)
        return {0, n - consumed};
    return {consumed, n};
}

Layout::Span Layout::nextCluster(const Item &item, int consumed)
{
    const QVector<Glyph> &glyphs = item.shaped->glyphs;
    const Span r = rest(item, consumed);
    if (item.shaped->rtl) {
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
        return item.shaped->advance * m_styles[size_t(item.style)].size;
    const Span r = rest(item, consumed);
    const Glyph *glyphs = item.shaped->glyphs.constData();
    return advanceOf(glyphs + r.g0, glyphs + r.g1) * m_styles[size_t(item.style)].size;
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
    int text = -1;       // Ink: where its piece begins in m_text
    double width = 0;
    double x = 0;        // TabStop: the stop; else set when the line is built
    bool blank = false;
    quint8 level = 0;
};

Line Layout::next(double width, int align)
{
    const int count = int(m_items.size());
    const int lineStyle = m_item < count ? m_items[size_t(m_item)].style : int(m_styles.size()) - 1;
    const bool rtl = m_item < count && m_items[size_t(m_item)].rtl;
    double lead = m_styles[size_t(lineStyle)].leading;
    double asc = 0, desc = 0;
    bool hasWord = false;
    bool paragraphEnd = false;
    QStringList bookmarks;

    std::vector<Token> tokens;
    double x = 0;                  // end of the placed content
    double pending = 0;            // width of the blanks waiting for a word
    std::vector<int> pendingBlanks;  // their items
    bool content = false;          // a word or a tab is on the line
    bool wordSinceTab = false;     // blanks between words are gaps, else indent
    const bool shrinks = align == AlignJustify;
    double shrink = 0;             // what the line's stretched blanks may give up
    int stretched = 0;             // how many they are

    auto placeBlank = [&](const Item &it) {  // a blank between words, stretched
        Token p;
        p.style = it.style;
        p.level = it.level;
        p.shaped = m_styles[size_t(it.style)].blank;
        p.g1 = int(p.shaped->glyphs.size());
        p.text = it.begin;
        p.width = p.shaped->advance * m_styles[size_t(it.style)].size;
        p.blank = true;
        tokens.push_back(p);
        x += p.width;
        shrink += shrinks ? p.width * kBlankShrink : 0;
        ++stretched;
    };
    auto placePending = [&]() {
        if (wordSinceTab) {
            for (const int k : pendingBlanks)
                placeBlank(m_items[size_t(k)]);
        } else if (pending > 0) {
            Token p;
            p.kind = Token::Gap;
            p.width = pending;
            p.level = rtl ? 1 : 0;
            tokens.push_back(p);
            x += pending;
        }
        pending = 0;
        pendingBlanks.clear();
    };
    auto noteWord = [&](const Item &w) {
        const FontFace &f = faceOf(w.style);
        const double size = m_styles[size_t(w.style)].size;
        asc = std::max(asc, std::max(f.ascent, w.shaped->ascent) * size);
        desc = std::max(desc, std::max(f.descent, w.shaped->descent) * size);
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
        const Glyph *glyphs = w.shaped->glyphs.constData();
        p.width = advanceOf(glyphs + g0, glyphs + g1) * m_styles[size_t(w.style)].size;
        return p;
    };
    auto blankWidth = [&](const Item &it) {
        return m_styles[size_t(it.style)].blank->advance * m_styles[size_t(it.style)].size;
    };

    while (true) {
        if (m_item >= count) {
            paragraphEnd = true;
            m_done = true;
            break;
        }
        const Item &it = m_items[size_t(m_item)];
        lead = std::max(lead, m_styles[size_t(it.style)].leading);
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
            pending += blankWidth(it);
            pendingBlanks.push_back(m_item);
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
            p.level = rtl ? 1 : 0;
            tokens.push_back(p);
            x = stop;
            pending = 0;
            pendingBlanks.clear();
            shrink = 0;  // blanks before a tab stop keep their width
            stretched = 0;
            content = true;
            wordSinceTab = false;
            ++m_item;
            continue;
        }
        // A word: the pieces that follow it with no break between them (a
        // style or direction change inside a word, blanks before a piece
        // that may not begin a line) move and wrap as one.
        int end = m_item + 1;
        double unit = widthOf(it, m_offset);
        double unitBlanks = 0;
        int unitBlankCount = 0;
        while (end < count) {
            const Item &n = m_items[size_t(end)];
            if ((n.kind == Word && !n.breakBefore) || n.kind == Bookmark) {
                unit += n.kind == Word ? widthOf(n, 0) : 0;
                ++end;
                continue;
            }
            if (n.kind == Space) {
                int k = end;
                double blanks = 0;
                while (k < count && m_items[size_t(k)].kind == Space)
                    blanks += blankWidth(m_items[size_t(k++)]);
                if (k < count && m_items[size_t(k)].kind == Word && m_items[size_t(k)].glued) {
                    unit += blanks + widthOf(m_items[size_t(k)], 0);
                    unitBlanks += blanks;
                    unitBlankCount += k - end;
                    end = k + 1;
                    continue;
                }
            }
            break;
        }
        // A word that fits only when the blanks narrow goes on the line
        // when they narrow less than they would widen without it.
        const double over = x + pending + unit - width;
        bool fits = over <= kEps;
        if (!fits && shrinks && over <= shrink + ((wordSinceTab ? pending : 0) + unitBlanks) * kBlankShrink + kEps) {
            const int after = stretched + (wordSinceTab ? int(pendingBlanks.size()) : 0) + unitBlankCount;
            fits = stretched == 0 || over / after <= (width - x) / stretched;
        }
        if (fits) {
            placePending();
            for (int i = m_item; i < end; ++i) {
                const Item &w = m_items[size_t(i)];
                if (w.kind == Bookmark) {
                    bookmarks << m_titles.at(w.begin);
                } else if (w.kind == Space) {
                    placeBlank(w);
                } else {
                    const Span r = rest(w, i == m_item ? m_offset : 0);
                    tokens.push_back(wordToken(w, r.g0, r.g1));
                    x += tokens.back().width;
                    noteWord(w);
                }
            }
            m_item = end;
            m_offset = 0;
            content = true;
            wordSinceTab = true;
            continue;
        }
        if (hasWord)
            break;  // the word begins the next line
        // A line that holds no word yet takes as much of it as fits, at
        // least one character (with its marks), and the rest goes on the
        // next line; a right-to-left piece from its end, where it begins.
        placePending();
        bool placed = false;
        while (m_item < end && m_items[size_t(m_item)].kind != Space) {
            const Item &w = m_items[size_t(m_item)];
            if (w.kind == Bookmark) {
                bookmarks << m_titles.at(w.begin);
                ++m_item;
                continue;
            }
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
            noteWord(w);
            placed = true;
            m_offset += c.g1 - c.g0;
            if (m_offset >= w.shaped->glyphs.size()) {
                ++m_item;
                m_offset = 0;
            }
        }
        content = true;
        wordSinceTab = true;
        // Blanks where the line breaks go with the break.
        while (m_item < count && m_items[size_t(m_item)].kind == Space)
            ++m_item;
        if (m_item >= count) {
            paragraphEnd = true;
            m_done = true;
        }
        break;
    }

    if (!hasWord) {
        const FontFace &f = faceOf(lineStyle);
        asc = f.ascent * m_styles[size_t(lineStyle)].size;
        desc = f.descent * m_styles[size_t(lineStyle)].size;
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
    line.rtl = rtl;
    const int n = int(tokens.size());
    const quint8 paragraphLevel = rtl ? 1 : 0;

    // Places from the line's start edge (the left one, or the right one of
    // a right-to-left paragraph), in reading order.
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
    // last tab stop; a justified line that holds a little more than its
    // width (its paragraph's last too) narrows those blanks instead, as far
    // as they give way. A right-to-left paragraph starts at its right
    // edge, so the left and the right alignment both set it against that
    // edge.
    int blanks = 0;
    double giving = 0;
    for (int i = lastTab + 1; i < n; ++i) {
        blanks += tokens[size_t(i)].blank ? 1 : 0;
        giving += tokens[size_t(i)].blank ? tokens[size_t(i)].width * kBlankShrink : 0;
    }
    const double extra = width - x;
    double offset = 0;
    if (align == AlignCenter)
        offset = extra / 2;
    else if (align == AlignRight && !rtl)
        offset = extra;
    else if (align == AlignJustify && blanks > 0
             && ((!paragraphEnd && extra > 0) || (extra < -kEps && -extra <= giving + kEps)))
        line.wordSpacing = extra / blanks;
    if (offset < 0)
        offset = 0;

    // Where each token begins from the start edge, with the stretched
    // blanks before it, and its width.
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

    // Each stretch between tab stops in the order the bidirectional
    // algorithm gives its tokens (rule L1: blanks at its end, and the tab
    // stops, at the paragraph's level; rule L2 by ICU), from its start
    // edge; the stretches from the line's start edge.
    std::vector<int> order;  // the tokens from left to right
    order.reserve(size_t(n));
    std::vector<int> stretchOrder;
    std::vector<UBiDiLevel> levels;
    std::vector<int32_t> map;
    auto placeStretch = [&](int a, int b) {  // tokens [a, b), no tab stop among them
        stretchOrder.clear();
        if (a >= b)
            return;
        levels.assign(size_t(b - a), paragraphLevel);
        bool trailing = true;
        for (int i = b - 1; i >= a; --i) {
            const Token &p = tokens[size_t(i)];
            trailing = trailing && (p.blank || p.kind == Token::Gap);
            levels[size_t(i - a)] = trailing || p.kind == Token::Gap ? paragraphLevel : p.level;
        }
        map.assign(size_t(b - a), 0);
        ubidi_reorderVisual(levels.data(), b - a, map.data());
        const double start = xs[size_t(a)];
        const double end = xs[size_t(b - 1)] + widths[size_t(b - 1)];
        double left = rtl ? width - end : start;
        for (const int32_t k : map) {
            const int i = a + int(k);
            xs[size_t(i)] = left;
            left += widths[size_t(i)];
            stretchOrder.push_back(i);
        }
    };
    if (!rtl) {
        int a = 0;
        for (int i = 0; i <= n; ++i) {
            if (i < n && tokens[size_t(i)].kind != Token::TabStop)
                continue;
            placeStretch(a, i);
            order.insert(order.end(), stretchOrder.begin(), stretchOrder.end());
            if (i < n)
                order.push_back(i);  // the tab stop parts the runs
            a = i + 1;
        }
    } else {
        int end = n;
        for (int a = n - 1; a >= -1; --a) {
            if (a >= 0 && tokens[size_t(a)].kind != Token::TabStop)
                continue;
            placeStretch(a + 1, end);
            order.insert(order.end(), stretchOrder.begin(), stretchOrder.end());
            if (a >= 0)
                order.push_back(a);
            end = a;
        }
    }
    addRuns(line, tokens, order, xs, lastTab);
    if (line.wordSpacing != 0)
        line.width = width;
    return line;
}

void Layout::addRuns(Line &line, const std::vector<Token> &tokens, const std::vector<int> &order,
                     const std::vector<double> &xs, int lastTab) const
{
    // Runs: tokens that stand side by side in one face, size, colour and
    // embedding level (so that they also follow each other in reading
    // order). Each run's text is in reading order.
    struct Part {
        int token;
        int run;
    };
    std::vector<Part> parts;
    parts.reserve(order.size());
    std::vector<int> first;  // each run's first token in reading order
    bool joins = false;      // the token before was ink in the last run
    quint8 runLevel = 0;
    for (const int i : order) {
        const Token &p = tokens[size_t(i)];
        if (p.kind != Token::Ink || p.g0 >= p.g1) {
            joins = false;
            continue;
        }
        const Style &st = m_styles[size_t(p.style)];
        const bool stretched = i > lastTab;
        if (!joins || line.runs.isEmpty() || line.runs.last().fontId != st.fontId || line.runs.last().size != st.size
            || line.runs.last().colour != st.colour || line.runs.last().stretched != stretched || runLevel != p.level) {
            Run r;
            r.fontId = st.fontId;
            r.size = st.size;
            r.colour = st.colour;
            r.x = xs[size_t(i)];
            r.stretched = stretched;
            r.rtl = (p.level & 1) != 0;
            line.runs << r;
            first.push_back(i);
            runLevel = p.level;
        }
        first.back() = std::min(first.back(), i);
        parts.push_back({i, int(line.runs.size()) - 1});
        joins = true;
    }
    // Each run's text: the characters its tokens show, which follow each
    // other in the text (a run is one embedding level: its tokens follow
    // each other in reading order too); its glyphs with their clusters
    // counted in that text.
    std::vector<int> lo(size_t(line.runs.size()), INT_MAX), hi(size_t(line.runs.size()), 0), glyphCount(size_t(line.runs.size()), 0);
    for (const Part &part : parts) {
        const Token &p = tokens[size_t(part.token)];
        int from = p.text, to = p.text + 1;  // a blank
        if (!p.blank) {
            from = INT_MAX;
            to = 0;
            for (int g = p.g0; g < p.g1; ++g) {
                const Glyph &glyph = p.shaped->glyphs[g];
                from = std::min(from, p.text + glyph.cluster);
                to = std::max(to, p.text + glyph.cluster + glyph.clusterLength);
            }
        }
        lo[size_t(part.run)] = std::min(lo[size_t(part.run)], from);
        hi[size_t(part.run)] = std::max(hi[size_t(part.run)], to);
        glyphCount[size_t(part.run)] += p.g1 - p.g0;
    }
    for (qsizetype r = 0; r < line.runs.size(); ++r) {
        line.runs[r].text = m_text.mid(lo[size_t(r)], hi[size_t(r)] - lo[size_t(r)]);
        line.runs[r].glyphs.reserve(glyphCount[size_t(r)]);
    }
    for (const Part &part : parts) {
        const Token &p = tokens[size_t(part.token)];
        Run &r = line.runs[part.run];
        const int base = p.text - lo[size_t(part.run)];
        for (int g = p.g0; g < p.g1; ++g) {
            Glyph glyph = p.shaped->glyphs[g];
            glyph.cluster = p.blank ? base : glyph.cluster + base;
            glyph.clusterLength = p.blank ? 1 : glyph.clusterLength;
            glyph.blank = p.blank;
            r.glyphs << glyph;
        }
    }
    // Reading order of the runs.
    std::vector<int> byFirst(first.size());
    for (size_t i = 0; i < first.size(); ++i)
        byFirst[i] = int(i);
    std::sort(byFirst.begin(), byFirst.end(), [&](int a, int b) { return first[size_t(a)] < first[size_t(b)]; });
    for (size_t k = 0; k < byFirst.size(); ++k)
        line.runs[byFirst[k]].order = int(k);
}

}  // namespace ftext
