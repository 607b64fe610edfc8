#pragma once
// The PDF kit's device over PoDoFo 0.9.8. Fonts are resolved through
// fontconfig, read and shaped with HarfBuzz (fontprogram.h) and embedded as
// subsets in Type 0 fonts (Identity-H, glyph ids as character ids) with a
// ToUnicode map for every glyph drawn as text. The glyphs are drawn in
// reading order, a cluster's characters given to the glyphs that take room
// on the line (its marks and any glyph beyond its characters drawn as
// outlines), so that no reader finds a gap or a character without text
// inside a word; each right-to-left word, and each word with a cluster of
// several glyphs, is a span whose /ActualText is the word as typed.

#include "pdf/pdfkitdevice.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class FontChain;
class FontProgram;

namespace pdfkitfonts {

// The family that sets a font name: Helvetica and Arial in Liberation
// Sans, Times in Liberation Serif, ZapfDingbats in URW's D050000L (faces
// with their metrics); any other name is its own family.
QString familyFor(const QString &name);

// The system's best matching font file (TrueType or CFF-based OpenType)
// for a family and style, through fontconfig; empty path when there is none.
struct FontFile {
    QString path;
    QString family;
    bool bold = false;
    bool italic = false;
};
FontFile resolve(const QString &family, bool bold, bool italic);

// The font file for a name: Helvetica, Arial, Times and ZapfDingbats as
// familyFor() says; a name fontconfig does not know as a family of its own
// (Georgia on most systems) in its stand-in (DejaVu Serif), so that the
// face does not change with the fonts an author installs; any other name
// as fontconfig matches it.
FontFile fileFor(const QString &name, bool bold, bool italic);

// An installed font that holds the character c, through fontconfig: of the
// fonts that hold it, the first (in fontconfig's order) in the style asked
// for, else the first in any style; null when no installed font that can be
// embedded holds it. Looked up once per character and style in a process.
std::shared_ptr<FontProgram> holding(char32_t c, bool bold, bool italic);

}  // namespace pdfkitfonts

class PdfKitPodofoDevice : public PdfKitDevice {
public:
    PdfKitPodofoDevice();
    ~PdfKitPodofoDevice() override;

    void newDocument() override;
    void setInfo(int key, const QString &text) override;
    void setDisplayDocTitle() override;
    void setSinglePageLayout() override;
    void setThumbsPageMode() override;
    void save(const QString &file, int permissions) override;

    int addPage(double width, double height) override;
    int pageCount() const override;
    QSizeF pageSize(int page) const override;
    void beginPage(int page) override;
    void endPage() override;

    int loadFont(const QString &name, bool bold, bool italic, bool embed) override;
    const ftext::FontFace &face(int font) const override;
    // The chain of fonts of a loaded font (glyphs name theirs by place in it).
    const FontChain &chain(int font) const;

    ftext::Shaped shape(int font, const QString &word, bool rtl) override;
    void text(int font, double size, quint32 colour, double wordSpacing, double x, double baseline,
              const QString &text, const ftext::Glyph *glyphs, qsizetype count, bool rtl, bool rtlLine, bool endsLine,
              const Joined &joined) override;
    void rectangle(const QRectF &r, bool fill, quint32 colour, double lineWidth) override;
    void circle(const QPointF &centre, double radius, bool fill, quint32 colour,
                double lineWidth) override;
    void image(const QRectF &r, const QString &file, int frame, bool transparency) override;

    void nameDestination(const QString &name, const Target &target) override;
    void pageLink(const QRectF &r, const Target &target, double border, quint32 colour) override;
    void webLink(const QRectF &r, const QByteArray &uri, double border, quint32 colour) override;
    int outline(const QString &title, int parent, const Target &target, bool open) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
