/*
 * Loads font files through HarfBuzz and gives the PDF output what it needs from them: glyph ids,
 * advances in thousandths of the size, outlines as PDF path operators, and subsets that keep glyph
 * ids. FontProgram::open reads each path once per process and shares the result. glyph, advance
 * and isNominal fill their caches on first use. FontChain holds a face and its fallback fonts.
 * shapeRuns picks a font for each character and each grapheme, appends fonts that the finder
 * supplies, splits the word into runs of one font, script and composed form, shapes each run and
 * sets cluster lengths. shape then widens pictures and measures how far the word reaches above and
 * below the baseline.
 */
#include "pdf/fontprogram.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Marks a slot of the code point cache that has not been looked up yet. Glyph 0 is a real answer
// that can be cached: the font lacks that character.
constexpr quint32 kUnknown = ~0u;

// Reads the big-endian signed 16-bit value at p, which is the byte order of font tables.
qint16 int16At(const char *p) { return qint16((quint8(p[0]) << 8) | quint8(p[1])); }

// A table of the face as bytes (empty when it has none).
QByteArray table(hb_face_t *face, const char (&tag)[5])
{
    // The bytes are copied into the returned array before the blob reference is released, so the
    // array does not depend on the face.
    hb_blob_t *blob = hb_face_reference_table(face, HB_TAG(tag[0], tag[1], tag[2], tag[3]));
    unsigned length = 0;
    const char *data = hb_blob_get_data(blob, &length);
    QByteArray out(data, qsizetype(length));
    hb_blob_destroy(blob);
    return out;
}

// A character that shows nothing and joins whatever stands before it: it
// goes with its neighbour's font.
bool joinsItsNeighbour(char32_t c)
{
    // Marks, format characters and the two variation selector ranges count as joining. shapeRuns
    // gives them the previous character's font when that font holds them.
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return true;
    default:
        return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
    }
}

}  // namespace

// ---- one font file ----------------------------------------------------------------

std::shared_ptr<FontProgram> FontProgram::open(const QString &path, QString *error)
{
    // Fonts are the system's: read once per process, shared by every run.
    static QMutex lock;
    // Keyed by path, so a second open of the same path returns the same shared object. A failed
    // open is not stored, so the next call tries the file again. error is written on every
    // failure, so callers must pass a valid pointer.
    static QHash<QString, std::shared_ptr<FontProgram>> open;
    QMutexLocker locked(&lock);
    if (const auto found = open.constFind(path); found != open.constEnd())
        return *found;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the font %1: %2").arg(path, file.errorString());
        return {};
    }
    // The blob is created read-only over m_data's bytes with no release callback, so m_data has to
    // live as long as the blob does.
    std::shared_ptr<FontProgram> p(new FontProgram);
    p->m_path = path;
    p->m_data = file.readAll();
    p->m_blob = hb_blob_create_or_fail(p->m_data.constData(), unsigned(p->m_data.size()),
                                       HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    if (!p->m_blob) {
        *error = QStringLiteral("cannot read the font %1").arg(path);
        return {};
    }
    // Takes face 0 of the file; every later query goes through this face and the font made from
    // it.
    p->m_face = hb_face_create(p->m_blob, 0);
    p->m_glyphs = int(hb_face_get_glyph_count(p->m_face));
    p->m_cff = !table(p->m_face, "CFF ").isEmpty();
    // A usable file needs glyphs and either CFF or glyf outlines. Anything else is refused, and
    // the object is dropped before it can be cached.
    if (p->m_glyphs <= 0 || (!p->m_cff && table(p->m_face, "glyf").isEmpty())) {
        *error = QStringLiteral("%1 is no TrueType or OpenType font").arg(path);
        return {};
    }
    p->m_font = hb_font_create(p->m_face);
    p->m_upem = int(hb_face_get_upem(p->m_face));
    // Setting the scale to the units per em makes HarfBuzz answer in font units, which callers
    // divide by m_upem. With 1000 units per em, an advance of 500 is half the size.
    hb_font_set_scale(p->m_font, p->m_upem, p->m_upem);

    hb_font_extents_t extents{};
    if (hb_font_get_h_extents(p->m_font, &extents)) {
        // The descender is negative below the baseline, so fabs stores the descent as a positive
        // fraction of the em.
        p->m_ascent = extents.ascender / double(p->m_upem);
        p->m_descent = std::fabs(extents.descender / double(p->m_upem));
    }
    const QByteArray head = table(p->m_face, "head");
    // Reads xMin, yMin, xMax and yMax from head and scales them to 1/1000 of the size. With 2048
    // units per em, k is about 0.488, so an xMax of 2048 becomes 1000.
    if (head.size() >= 54) {
        const double k = 1000.0 / p->m_upem;
        p->m_box = QRectF(QPointF(int16At(head.constData() + 36) * k, int16At(head.constData() + 38) * k),
                          QPointF(int16At(head.constData() + 40) * k, int16At(head.constData() + 42) * k));
    }
    const QByteArray post = table(p->m_face, "post");
    // italicAngle is a signed 16.16 fixed value at offset 4 of post. A raw value of -786432
    // divided by 65536 gives -12 degrees.
    if (post.size() >= 8)
        p->m_italicAngle = qint32((quint8(post[4]) << 24) | (quint8(post[5]) << 16) | (quint8(post[6]) << 8)
                                  | quint8(post[7]))
                           / 65536.0;
    // The buffer starts zeroed and the name is cut to fit it. QByteArray stops at the first zero
    // byte. Only printable ASCII without the PDF delimiter characters is kept, so the name can
    // stand as a PDF name; a font with no usable name becomes "Font".
    char name[128] = {};
    unsigned size = sizeof name;
    hb_ot_name_get_utf8(p->m_face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
    for (char c : QByteArray(name))
        if (c > 0x20 && c < 0x7F && !QByteArrayView("[](){}<>/%").contains(c))
            p->m_psName += QLatin1Char(c);
    if (p->m_psName.isEmpty())
        p->m_psName = QStringLiteral("Font");
    // Caches glyphs for code points below 0x500, filled by glyph(). Higher code points ask
    // HarfBuzz on every call.
    p->m_latin.assign(0x500, kUnknown);
    open.insert(path, p);
    return p;
}

FontProgram::~FontProgram()
{
    // Released in the reverse order of creation, because the font was made from the face and the
    // face from the blob.
    hb_font_destroy(m_font);
    hb_face_destroy(m_face);
    hb_blob_destroy(m_blob);
}

// Answers 0 where the font lacks c, so callers can test the result as a truth value, as fontFor
// does. The function is const, yet it fills the mutable cache for low code points.
quint32 FontProgram::glyph(char32_t c) const
{
    if (c < m_latin.size() && m_latin[c] != kUnknown)
        return m_latin[c];
    hb_codepoint_t g = 0;
    if (!hb_font_get_nominal_glyph(m_font, c, &g))
        g = 0;
    if (c < m_latin.size())
        m_latin[c] = g;
    return g;
}

double FontProgram::advance(quint32 glyph) const
{
    // To 1/1000 of the size, as the PDF's widths give it to viewers; asked
    // for every glyph drawn, so kept once known.
    if (m_advances.empty())
        m_advances.assign(size_t(m_glyphs) + 1, -1);
    // The table has one slot per glyph plus one, and -1 marks a slot not yet known. A glyph id
    // beyond the table is computed on every call and never stored, and a negative advance is never
    // stored either.
    double *known = glyph < m_advances.size() ? &m_advances[glyph] : nullptr;
    if (known && *known >= 0)
        return *known;
    // Rounds to thousandths of the size. With 2048 units per em, an advance of 1229 gives 600.098,
    // which rounds to 600 and yields 0.6.
    const double a = std::round(hb_font_get_glyph_h_advance(m_font, glyph) * 1000.0 / m_upem) / 1000.0;
    if (known && a >= 0)
        *known = a;
    return a;
}

bool FontProgram::isNominal(quint32 glyph) const
{
    // Built on the first call. Every glyph that the face's cmap maps some code point to is marked.
    // Glyphs reached only through shaping, such as ligatures and alternates, stay false.
    if (m_nominal.empty()) {
        m_nominal.assign(size_t(m_glyphs) + 1, false);
        hb_set_t *unicodes = hb_set_create();
        hb_face_collect_unicodes(m_face, unicodes);
        hb_codepoint_t c = HB_SET_VALUE_INVALID;
        while (hb_set_next(unicodes, &c)) {
            hb_codepoint_t g = 0;
            if (hb_font_get_nominal_glyph(m_font, c, &g) && g < m_nominal.size())
                m_nominal[g] = true;
        }
        hb_set_destroy(unicodes);
    }
    return glyph < m_nominal.size() && m_nominal[glyph];
}

namespace {

// PDF path operators from HarfBuzz's drawing of a glyph.
struct PathOut {
    // Collects the operators as text. Each point is scaled from font units and offset to the pen
    // at (x, y).
    QByteArray ops;
    double scale, x, y;
    void point(float px, float py)
    {
        // Writes three decimals per coordinate. The y axis points up in both font units and PDF
        // user space, so y is not flipped.
        ops += QByteArray::number(x + px * scale, 'f', 3) + ' ' + QByteArray::number(y + py * scale, 'f', 3) + ' ';
    }
};

// A move or a line to a point.
template <char Op>
void pathTo(hb_draw_funcs_t *, void *data, hb_draw_state_t *, float px, float py, void *)
{
    // Op is the PDF operator written after the point: 'm' for a move, 'l' for a line.
    auto *out = static_cast<PathOut *>(data);
    out->point(px, py);
    out->ops += Op;
    out->ops += '\n';
}

hb_draw_funcs_t *pathFuncs()
{
    // Built once and made immutable. The callbacks keep no state of their own, since all of it
    // passes through the PathOut given as draw data, so one set serves every call. No quadratic
    // callback is set, so HarfBuzz passes quadratic curves on to the cubic one.
    static hb_draw_funcs_t *funcs = [] {
        hb_draw_funcs_t *f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, pathTo<'m'>, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, pathTo<'l'>, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(
                f, [](hb_draw_funcs_t *, void *data, hb_draw_state_t *, float c1x, float c1y, float c2x, float c2y, float px,
                      float py, void *) {
                    auto *out = static_cast<PathOut *>(data);
                    out->point(c1x, c1y);
                    out->point(c2x, c2y);
                    out->point(px, py);
                    out->ops += "c\n";
                },
                nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(
                f, [](hb_draw_funcs_t *, void *data, hb_draw_state_t *, void *) { static_cast<PathOut *>(data)->ops += "h\n"; },
                nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

}  // namespace

// 'f' fills with the nonzero winding rule. A glyph with no outline, such as a space, gives empty
// bytes rather than a bare fill operator.
QByteArray FontProgram::outline(quint32 glyph, double size, double x, double y) const
{
    // For example, size 12 with 1000 units per em gives a scale of 0.012, so a point at 500 lands
    // 6 from the pen.
    PathOut out{{}, size / m_upem, x, y};
    hb_font_get_glyph_shape(m_font, glyph, pathFuncs(), &out);
    if (out.ops.isEmpty())
        return {};
    return out.ops + "f\n";
}

QByteArray FontProgram::subset(const QSet<quint32> &glyphs, QString *error) const
{
    // error is written only on failure, and it must be valid whenever failure is possible.
    hb_subset_input_t *input = hb_subset_input_create_or_fail();
    if (!input) {
        *error = QStringLiteral("no memory to subset %1").arg(m_path);
        return {};
    }
    hb_set_t *set = hb_subset_input_glyph_set(input);
    // Glyph 0, the .notdef glyph, is always kept, whatever the caller passes.
    hb_set_add(set, 0);
    for (quint32 g : glyphs)
        hb_set_add(set, g);
    // Glyph ids stay (the page text names glyphs by them); what a PDF viewer
    // never reads goes.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    // The layout tables are dropped because the page already carries the shaped glyph ids and
    // positions.
    hb_set_t *drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char *tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "morx", "kerx"})
        hb_set_add(drop, HB_TAG(tag[0], tag[1], tag[2], tag[3]));
    hb_face_t *out = hb_subset_or_fail(m_face, input);
    hb_subset_input_destroy(input);
    if (!out) {
        *error = QStringLiteral("cannot subset the font %1").arg(m_path);
        return {};
    }
    // The bytes are copied out before the blob and the subset face are released.
    hb_blob_t *blob = hb_face_reference_blob(out);
    unsigned length = 0;
    const char *data = hb_blob_get_data(blob, &length);
    QByteArray bytes(data, qsizetype(length));
    hb_blob_destroy(blob);
    hb_face_destroy(out);
    // An empty result counts as a failure and sets the message. The empty array is returned either
    // way.
    if (bytes.isEmpty())
        *error = QStringLiteral("cannot subset the font %1").arg(m_path);
    return bytes;
}

// ---- a face and its fallbacks ----------------------------------------------------------

FontChain::FontChain(std::vector<std::shared_ptr<FontProgram>> programs, Finder finder)
    : m_programs(std::move(programs)), m_finder(std::move(finder))
{
    // The face's own ascent and descent come from the first program. An empty chain keeps the
    // defaults.
    if (!m_programs.empty()) {
        m_face.ascent = m_programs.front()->ascent();
        m_face.descent = m_programs.front()->descent();
    }
    // The replacement glyph comes from the first font that holds U+FFFD. shapeRuns draws it for
    // characters that no font holds.
    for (size_t i = 0; i < m_programs.size(); ++i) {
        if (const quint32 g = m_programs[i]->glyph(0xFFFD)) {
            m_replacementFont = int(i);
            m_replacementGlyph = g;
            break;
        }
    }
}

ftext::Shaped FontChain::shape(const QString &word, bool rtl)
{
    // shapeRuns must run first, because keepPicturesInside works on the glyphs it produces.
    ftext::Shaped out;
    shapeRuns(word, rtl, out);
    keepPicturesInside(word, out);
    out.rtl = rtl;
    // How far it reaches above and below the baseline: the ascent and
    // descent of every font it takes glyphs from, and every glyph's ink
    // (stacked marks may reach further).
    out.ascent = m_face.ascent;
    out.descent = m_face.descent;
    // Measurements are in em. Only fonts that actually supply glyphs raise the face's metrics, so
    // an empty word keeps the face's values.
    for (const ftext::Glyph &g : std::as_const(out.glyphs)) {
        const FontProgram &p = *m_programs[size_t(g.font)];
        out.ascent = std::max(out.ascent, p.ascent());
        out.descent = std::max(out.descent, p.descent());
        hb_glyph_extents_t ink{};
        // y_bearing is the top of the ink and height is negative, so y_bearing plus height is the
        // bottom. A mark raised by dy 0.2 whose ink tops out at 0.9 lifts the ascent to 1.1.
        if (hb_font_get_glyph_extents(p.hbFont(), g.id, &ink) && ink.height != 0) {
            const double unit = 1.0 / p.unitsPerEm();
            out.ascent = std::max(out.ascent, ink.y_bearing * unit + g.dy);
            out.descent = std::max(out.descent, -(ink.y_bearing + ink.height) * unit - g.dy);
        }
    }
    return out;
}

void FontChain::keepPicturesInside(const QString &word, ftext::Shaped &out) const
{
    // A picture (an emoji, a digit in its keycap frame, a flag) keeps its
    // ink inside its own room: a glyph that takes room, with the marks
    // after it, moves right by what its ink reaches before its pen and
    // makes room for what it reaches past its advance, so that no picture
    // overprints the next or the word beside it. Letters keep their own
    // overhangs (an italic f), as their fonts set them.
    QVector<ftext::Glyph> &glyphs = out.glyphs;
    bool widened = false;
    // Glyphs a up to b share one cluster value, which is the UTF-16 start of their characters in
    // word.
    for (qsizetype a = 0; a < glyphs.size();) {
        qsizetype b = a + 1;
        while (b < glyphs.size() && glyphs[b].cluster == glyphs[a].cluster)
            ++b;
        bool picture = false;
        const QStringView chars = QStringView(word).mid(glyphs[a].cluster, glyphs[a].clusterLength);
        // A cluster is a picture where any of its characters is extended pictographic, a regional
        // indicator or an enclosing mark.
        for (qsizetype k = 0; k < chars.size() && !picture; ++k) {
            char32_t c = chars.at(k).unicode();
            if (c < 0xA9)
                continue;  // no picture and no enclosing mark below ©
            if (chars.at(k).isHighSurrogate() && k + 1 < chars.size())
                c = QChar::surrogateToUcs4(chars.at(k), chars.at(k + 1));
            picture = u_hasBinaryProperty(UChar32(c), UCHAR_EXTENDED_PICTOGRAPHIC) || u_hasBinaryProperty(UChar32(c), UCHAR_REGIONAL_INDICATOR)
                      || QChar::category(c) == QChar::Mark_Enclosing;
        }
        for (qsizetype u = a; picture && u < b;) {
            // One glyph that takes room and the marks after it.
            qsizetype v = u + 1;
            while (v < b && glyphs[v].advance == 0)
                ++v;
            double pen = 0, left = 0, right = 0, room = 0;
            bool ink = false;
            // Finds the ink extent of the whole piece, measured from the pen position where the
            // piece starts.
            for (qsizetype k = u; k < v; ++k) {
                const ftext::Glyph &g = glyphs[k];
                const FontProgram &p = *m_programs[size_t(g.font)];
                hb_glyph_extents_t e{};
                if (hb_font_get_glyph_extents(p.hbFont(), g.id, &e) && e.width != 0) {
                    const double unit = 1.0 / p.unitsPerEm();
                    const double x0 = pen + g.dx + e.x_bearing * unit, x1 = x0 + e.width * unit;
                    left = ink ? std::min({left, x0, x1}) : std::min(x0, x1);
                    right = ink ? std::max({right, x0, x1}) : std::max(x0, x1);
                    ink = true;
                }
                pen += g.advance;
            }
            room = pen;
            // An emoji with advance 1.0 whose ink runs from -0.05 to 1.1 gets lead 0.05 and trail
            // 0.1. It moves right by 0.05 and its advance grows to 1.15.
            const double lead = ink ? std::max(0.0, -left) : 0, trail = ink ? std::max(0.0, right - room) : 0;
            // Overhangs under a thousandth of the em are left alone.
            if (lead + trail > 0.001) {
                glyphs[u].dx += float(lead);
                glyphs[u].advance += float(lead + trail);
                glyphs[u].widened = true;
                // The marks are drawn from the base's pen end, which has moved by lead plus trail.
                // Pulling them back by trail leaves them shifted by lead, in step with their base.
                for (qsizetype k = u + 1; k < v; ++k)
                    glyphs[k].dx -= float(trail);
                widened = true;
            }
            u = v;
        }
        a = b;
    }
    // The word's advance is recomputed only when some glyph changed.
    if (widened)
        out.advance = ftext::advanceOf(glyphs);
}

std::pair<QString, int> FontChain::composedForm(QStringView cluster)
{
    // If the cluster is already in NFC, there is nothing else to try, so it answers an empty form
    // and -1.
    QString form = cluster.toString().normalized(QString::NormalizationForm_C);
    if (form == cluster)
        return {{}, -1};
    const QList<uint> chars = form.toUcs4();
    auto holdsAll = [&](const FontProgram &p) {
        return std::all_of(chars.begin(), chars.end(), [&](uint c) { return p.glyph(c) != 0; });
    };
    // First tries the chain's fonts in order. Then it tries a font that the finder gives for any
    // of the form's characters, appending that font to the chain when it is new.
    for (size_t p = 0; p < m_programs.size(); ++p)
        if (holdsAll(*m_programs[p]))
            return {form, int(p)};
    for (const uint c : chars) {
        // Characters already in m_unheld are not offered to the finder again. A finder font that
        // fails here is not added to m_unheld.
        std::shared_ptr<FontProgram> other = m_finder && !m_unheld.contains(c) ? m_finder(c) : nullptr;
        if (other && holdsAll(*other)) {
            // Compared by pointer, so a font the finder returns that is already in the chain is
            // reused rather than appended twice.
            const auto at = std::find(m_programs.begin(), m_programs.end(), other);
            const int font = int(at - m_programs.begin());
            if (at == m_programs.end())
                m_programs.push_back(std::move(other));
            return {form, font};
        }
    }
    return {{}, -1};
}

// Returns the first font in the chain that holds c. Failing that, the finder's font is appended
// and its index returned. A character the finder cannot supply goes into m_unheld, and -1 is
// returned without asking again.
int FontChain::fontFor(char32_t c)
{
    for (size_t p = 0; p < m_programs.size(); ++p)
        if (m_programs[p]->glyph(c))
            return int(p);
    if (!m_finder || m_unheld.contains(c))
        return -1;
    std::shared_ptr<FontProgram> found = m_finder(c);
    if (!found || !found->glyph(c)) {
        m_unheld.insert(c);
        return -1;
    }
    m_programs.push_back(std::move(found));
    return int(m_programs.size()) - 1;
}

void FontChain::shapeRuns(const QString &word, bool rtl, ftext::Shaped &out)
{
    // An empty chain gives no glyphs. Everything below indexes m_programs, including the
    // replacement font.
    if (m_programs.empty())
        return;
    hb_unicode_funcs_t *unicode = hb_unicode_funcs_get_default();

    // The characters, each with its font (-1: none holds it) and script.
    struct Char {
        // at and length are in UTF-16 units of word. A surrogate pair has length 2; an unpaired
        // surrogate has length 1.
        char32_t c;
        int at, length;
        int font;
        hb_script_t script;
        int composed = -1;  // its cluster drawn from this composed form (in `composed`)
    };
    std::vector<QString> composed;
    std::vector<Char> chars;
    for (qsizetype i = 0; i < word.size(); ++i) {
        Char ch{word.at(i).unicode(), int(i), 1, -1, HB_SCRIPT_COMMON, -1};
        if (word.at(i).isHighSurrogate() && i + 1 < word.size() && word.at(i + 1).isLowSurrogate()) {
            ch.c = QChar::surrogateToUcs4(word.at(i), word.at(i + 1));
            ch.length = 2;
            ++i;
        }
        ch.script = hb_unicode_script(unicode, ch.c);
        // A joining character stays in its neighbour's run when that font holds it, or when it is
        // a format character.
        if (joinsItsNeighbour(ch.c) && !chars.empty() && chars.back().font >= 0
            && (m_programs[size_t(chars.back().font)]->glyph(ch.c) || QChar::category(ch.c) == QChar::Other_Format))
            ch.font = chars.back().font;
        // A format character that no font holds goes to font 0 rather than the replacement glyph,
        // because it shows nothing.
        if (ch.font < 0 && QChar::category(ch.c) == QChar::Other_Format) {
            for (size_t p = 0; ch.font < 0 && p < m_programs.size(); ++p)
                if (m_programs[p]->glyph(ch.c))
                    ch.font = int(p);
            if (ch.font < 0)
                ch.font = 0;  // shows nothing in any font
        }
        if (ch.font < 0)
            ch.font = fontFor(ch.c);
        chars.push_back(ch);
    }
    // A letter with its marks (a digit with its keycap frame) comes from
    // one font where one holds them all: the first of the chain that does,
    // else the font found for the character the others lack.
    auto ignorable = [](char32_t c) {
        return QChar::category(c) == QChar::Other_Format || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
    };
    // Steps through grapheme boundaries alongside chars. Characters a up to b are those that start
    // before the next boundary.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    for (size_t a = 0; a < chars.size();) {
        const qsizetype to = graphemes.toNextBoundary();
        size_t b = a + 1;
        while (b < chars.size() && chars[b].at < to)
            ++b;
        // Starts at -2, meaning no vote yet. Ignorable characters do not vote. For example, "e" in
        // font 0 with a combining acute in font 2 gives -1.
        int shared = -2;  // the font of all of them; -1 when they differ
        for (size_t k = a; k < b; ++k)
            if (!ignorable(chars[k].c))
                shared = shared == -2 || shared == chars[k].font ? chars[k].font : -1;
        if (shared == -1) {
            auto holdsAll = [&](const FontProgram &p) {
                for (size_t k = a; k < b; ++k)
                    if (!ignorable(chars[k].c) && !p.glyph(chars[k].c))
                        return false;
                return true;
            };
            int found = -1;
            for (size_t p = 0; found < 0 && p < m_programs.size(); ++p)
                if (holdsAll(*m_programs[p]))
                    found = int(p);
            // Asks the finder for each character that is not already in the first character's
            // font, including characters with no font at all.
            for (size_t k = a; found < 0 && m_finder && k < b; ++k) {
                if (ignorable(chars[k].c) || (chars[k].font >= 0 && chars[k].font == chars[a].font))
                    continue;
                std::shared_ptr<FontProgram> other = m_finder(chars[k].c);
                if (other && holdsAll(*other)) {
                    const auto at = std::find(m_programs.begin(), m_programs.end(), other);
                    found = int(at - m_programs.begin());
                    if (at == m_programs.end())
                        m_programs.push_back(std::move(other));
                }
            }
            // Moves every character of the grapheme, ignorable ones included, to the font that
            // holds them all.
            if (found >= 0) {
                for (size_t k = a; k < b; ++k)
                    chars[k].font = found;
            } else if (auto [form, font] = composedForm(QStringView(word).mid(chars[a].at, chars[b - 1].at + chars[b - 1].length - chars[a].at));
                       font >= 0) {
                // Drawn from its composed form, which a font holds where none
                // holds the characters as typed (conjoining jamo as their
                // syllable); its text stays as typed.
                composed.push_back(std::move(form));
                for (size_t k = a; k < b; ++k) {
                    chars[k].font = font;
                    chars[k].composed = int(composed.size()) - 1;
                }
            }
        }
        a = b;
    }
    // Characters of no script of their own take their neighbours'.
    auto common = [](hb_script_t s) { return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN; };
    for (size_t i = 1; i < chars.size(); ++i)
        if (common(chars[i].script))
            chars[i].script = chars[i - 1].script;
    for (size_t i = chars.size(); i-- > 1;)
        if (common(chars[i - 1].script))
            chars[i - 1].script = chars[i].script;

    // Runs of one font, one script and one direction, shaped one by one.
    struct Segment {
        QVector<ftext::Glyph> glyphs;
    };
    std::vector<Segment> segments;
    hb_buffer_t *buffer = hb_buffer_create();
    const auto *utf16 = reinterpret_cast<const uint16_t *>(word.utf16());
    // A run grows while font, script and composed index all match. A character with no font always
    // stands alone.
    for (size_t i = 0; i < chars.size();) {
        size_t j = i + 1;
        while (j < chars.size() && chars[j].font == chars[i].font && chars[j].script == chars[i].script
               && chars[i].font >= 0 && chars[j].composed == chars[i].composed)
            ++j;
        Segment seg;
        const hb_direction_t dir = rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
        if (chars[i].font < 0) {
            // No font holds it: the stand-in glyph, told to the author.
            const FontProgram &p = *m_programs[size_t(m_replacementFont)];
            ftext::Glyph g;
            g.id = m_replacementGlyph;
            g.font = m_replacementFont;
            g.advance = float(p.advance(m_replacementGlyph));
            g.cluster = chars[i].at;
            g.replaced = true;
            seg.glyphs << g;
        } else {
            const FontProgram &p = *m_programs[size_t(chars[i].font)];
            // A cluster drawn from its composed form: every glyph of it
            // stands for the characters as typed.
            const QString *form = chars[i].composed >= 0 ? &composed[size_t(chars[i].composed)] : nullptr;
            hb_buffer_clear_contents(buffer);
            // A composed form is shaped on its own. Otherwise the whole word is given as context,
            // with the run as the item, so shaping sees its neighbours and clusters stay indices
            // into word.
            if (form)
                hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(form->utf16()), int(form->size()), 0, int(form->size()));
            else
                hb_buffer_add_utf16(buffer, utf16, int(word.size()), unsigned(chars[i].at),
                                    chars[j - 1].at + chars[j - 1].length - chars[i].at);
            hb_buffer_set_direction(buffer, dir);
            hb_buffer_set_script(buffer, chars[i].script);
            hb_buffer_set_language(buffer, hb_language_get_default());
            // Keeps clusters in order and whole graphemes together, which the cluster lengths
            // below rely on.
            hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
            // HarfBuzz's default features for the script: kerning and the
            // standard ligatures too.
            hb_shape(p.hbFont(), buffer, nullptr, 0);
            unsigned n = 0;
            const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &n);
            const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, &n);
            const double unit = 1.0 / p.unitsPerEm();
            for (unsigned k = 0; k < n; ++k) {
                ftext::Glyph g;
                g.id = info[k].codepoint;
                g.font = chars[i].font;
                const hb_position_t own = hb_font_get_glyph_h_advance(p.hbFont(), g.id);
                // Where shaping left the font's own advance unchanged, the rounded cached width is
                // used, so it matches the width the PDF gives viewers. Kerned or adjusted advances
                // are taken as they are.
                g.advance = float(pos[k].x_advance == own ? p.advance(g.id) : pos[k].x_advance * unit);
                g.dx = float(pos[k].x_offset * unit);
                g.dy = float(pos[k].y_offset * unit);
                // Every glyph of a composed form points at the typed text's start, so its text
                // stays as typed.
                g.cluster = form ? chars[i].at : int(info[k].cluster);
                seg.glyphs << g;
            }
        }
        segments.push_back(std::move(seg));
        i = j;
    }
    hb_buffer_destroy(buffer);

    // Line order: a piece that reads right to left is turned around whole.
    if (rtl)
        std::reverse(segments.begin(), segments.end());
    // Each cluster reaches to the next cluster's first character.
    std::vector<int> starts;
    for (const Segment &seg : segments)
        for (const ftext::Glyph &g : seg.glyphs)
            starts.push_back(g.cluster);
    // Each length reaches to the next larger start, or to the end of the word. Glyphs sharing a
    // start get the same length. In "fia" with an fi ligature at 0 and "a" at 2, the starts are
    // {0,2}, so the ligature gets 2 and the "a" gets 1.
    std::sort(starts.begin(), starts.end());
    for (Segment &seg : segments) {
        for (ftext::Glyph &g : seg.glyphs) {
            const auto next = std::upper_bound(starts.begin(), starts.end(), g.cluster);
            g.clusterLength = (next == starts.end() ? int(word.size()) : *next) - g.cluster;
            out.glyphs << g;
        }
    }
    out.advance = ftext::advanceOf(out.glyphs);
}
