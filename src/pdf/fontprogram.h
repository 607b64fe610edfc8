#pragma once
// The fonts of the PDF kit: font files read with HarfBuzz, the text of a
// face shaped into glyphs through a chain of fonts, and the subset of a
// font that a PDF embeds.
//
//     auto program = FontProgram::open(path, &error);    // one font file
//     FontChain chain({program, dejaVuSans, cjk});       // the face and its fallbacks
//     ftext::Shaped word = chain.shape(u"κόσμε", false); // glyphs, line order
//     QByteArray file = program->subset(usedGlyphs);     // to embed
//
// A character goes to the first font of the chain that holds it (a
// combining mark stays with its base where that font holds it too), else to
// the font the chain's finder gives for it; a character that no font holds
// gets the chain's replacement glyph, marked `replaced`, unless a font holds
// its cluster's composed form (conjoining jamo as their syllable), which is
// then drawn for the characters as typed. Every piece is
// shaped by HarfBuzz with the script's default features: kerning and the
// standard ligatures in every script (the PDF's ToUnicode map gives a
// ligature glyph the letters it joins).

#include "pdf/formattedtext.h"

#include <QByteArray>
#include <QRectF>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

// Used by one thread at a time (the typesetting run's): lookups fill caches.
class FontProgram {
public:
    // The font file at path (a TrueType or CFF-based OpenType font), shared
    // by every run of the process; null with *error set when it cannot be
    // read or is no font.
    static std::shared_ptr<FontProgram> open(const QString &path, QString *error);
    ~FontProgram();
    FontProgram(const FontProgram &) = delete;
    FontProgram &operator=(const FontProgram &) = delete;

    QString path() const { return m_path; }
    QString postScriptName() const { return m_psName; }
    bool isCff() const { return m_cff; }
    int unitsPerEm() const { return m_upem; }
    // At a size of 1 point.
    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; }
    // The font's box, in units of 1/1000 of the size.
    QRectF box() const { return m_box; }
    double italicAngle() const { return m_italicAngle; }

    // The glyph of a character, 0 when the font has none.
    quint32 glyph(char32_t c) const;
    // A glyph's advance at 1 point.
    double advance(quint32 glyph) const;
    // Whether the glyph is some character's own glyph (its text is then that
    // character's, wherever else it is used).
    bool isNominal(quint32 glyph) const;
    hb_font_t *hbFont() const { return m_font; }
    int glyphCount() const { return m_glyphs; }

    // The glyph's outline at size points with its origin at (x, y) of a
    // PDF page (y upwards), as a filled path.
    QByteArray outline(quint32 glyph, double size, double x, double y) const;

    // The font with only the given glyphs (and glyph 0), glyph ids kept, as
    // a file to embed; empty with *error set when it cannot be made.
    QByteArray subset(const QSet<quint32> &glyphs, QString *error) const;

private:
    FontProgram() = default;
    QString m_path;
    QString m_psName;
    QByteArray m_data;
    hb_blob_t *m_blob = nullptr;
    hb_face_t *m_face = nullptr;
    hb_font_t *m_font = nullptr;
    bool m_cff = false;
    int m_upem = 1000;
    int m_glyphs = 0;
    double m_ascent = 0.8, m_descent = 0.2;
    QRectF m_box;
    double m_italicAngle = 0;
    mutable std::vector<quint32> m_latin;  // glyphs of U+0000..U+04FF, ~0u unknown
    mutable std::vector<bool> m_nominal;   // by glyph, made when first asked
    mutable std::vector<double> m_advances;  // by glyph, -1 until asked
};

// A face: its own font and the fonts that hold what it lacks.
class FontChain {
public:
    // Finds a font for a character that no font of the chain holds (null:
    // none); the font found joins the chain's end.
    using Finder = std::function<std::shared_ptr<FontProgram>(char32_t)>;
    explicit FontChain(std::vector<std::shared_ptr<FontProgram>> programs, Finder finder = {});

    const std::vector<std::shared_ptr<FontProgram>> &programs() const { return m_programs; }
    const ftext::FontFace &face() const { return m_face; }
    // Its characters stand for pictures (Zapf Dingbats' bullets).
    void markSymbol() { m_face.symbol = true; }
    // The glyphs of a piece of a word (one direction) at 1 point, in line
    // order, shaped right to left when rtl.
    ftext::Shaped shape(const QString &word, bool rtl);

private:
    void shapeRuns(const QString &word, bool rtl, ftext::Shaped &out);
    void keepPicturesInside(const QString &word, ftext::Shaped &out) const;
    int fontFor(char32_t c);
    // The composed form (NFC) of a cluster that differs from it, with the
    // font of the chain that holds all of it (found and added as fontFor
    // does); font -1 when there is none.
    std::pair<QString, int> composedForm(QStringView cluster);

    std::vector<std::shared_ptr<FontProgram>> m_programs;
    Finder m_finder;
    QSet<char32_t> m_unheld;  // asked of the finder in vain
    ftext::FontFace m_face;
    int m_replacementFont = 0;
    quint32 m_replacementGlyph = 0;
};
