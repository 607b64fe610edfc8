/*
 * Records, instead of drawing, everything the writer asks of its device, into public vectors that
 * tests read, with the fixed font metrics of the header. The writer reports each interface call
 * through recordCall, and the drawing methods add Text, Shape, Image and Link records to the page
 * opened by beginPage. Records count pages from 1, the device interface from 0. Drawing and links
 * need an open page: needOpen throws errNoPage after endPage, save or newDocument. PdfKitFake
 * builds a writer over such a device and keeps a typed pointer to it.
 */
#include "pdf/pdfkitfake.h"

#include <QImageReader>

#include <algorithm>

namespace {

// Bools become "true" or "false" and doubles keep 10 significant digits, so recorded calls compare
// as stable text; anything else uses QVariant's own conversion.
QString argText(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 10);
    return v.toString();
}

}  // namespace

// Both faces share the fixed metrics and differ only in the symbol flag, which face() uses for
// Zapf Dingbats.
PdfKitFakeDevice::PdfKitFakeDevice()
{
    m_face.charWidth = charWidth;
    m_face.ascent = ascent;
    m_face.descent = descent;
    m_symbolFace = m_face;
    m_symbolFace.symbol = true;
}

QString PdfKitFakeDevice::Call::toString() const
{
    QStringList parts;
    for (const QVariant &a : args)
        parts << argText(a);
    return op + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The text has its trailing blanks already chopped, so only inner blanks add spacing: "ab c" at 10
// points with wordSpacing 2 gives 4 * 10 * 0.5 + 1 * 2 = 22.
double PdfKitFakeDevice::Text::width() const
{
    return text.size() * size * charWidth + text.count(QLatin1Char(' ')) * wordSpacing;
}

QStringList PdfKitFakeDevice::callList(const QString &op) const
{
    QStringList out;
    for (const Call &c : calls)
        if (op.isEmpty() || c.op == op)
            out << c.toString();
    return out;
}

QStringList PdfKitFakeDevice::pageTexts(int page) const
{
    QVector<Text> on;
    for (const Text &t : texts)
        if (t.page == page)
            on << t;
    // Baselines grow downwards, so this reads top to bottom and then left to right; stable_sort
    // keeps drawing order for runs at the same point.
    std::stable_sort(on.begin(), on.end(), [](const Text &a, const Text &b) {
        return a.baseline < b.baseline || (a.baseline == b.baseline && a.x < b.x);
    });
    QStringList out;
    for (const Text &t : on)
        out << t.text;
    return out;
}

void PdfKitFakeDevice::recordCall(const QString &op, const QVariantList &args)
{
    calls.push_back({op, args});
}

void PdfKitFakeDevice::needOpen() const
{
    if (m_open < 0)
        throwPdfKitFailure(PdfKitWriter::errNoPage, QStringLiteral("no page is open"));
}

// The recorded calls, saved files and failSaveWith survive a new document, so a test sees every
// run's calls.
void PdfKitFakeDevice::newDocument()
{
    texts.clear();
    shapes.clear();
    links.clear();
    destinations.clear();
    outlines.clear();
    images.clear();
    info.clear();
    pages.clear();
    displayDocTitle = singlePage = thumbs = false;
    m_fonts.clear();
    m_open = -1;
}

void PdfKitFakeDevice::setInfo(int key, const QString &text) { info.insert(key, text); }

// The page is closed before the failure check, and a file is listed in saved only when no failure
// was set.
void PdfKitFakeDevice::save(const QString &file, int)
{
    m_open = -1;
    if (!failSaveWith.isEmpty())
        throwPdfKitFailure(PdfKitWriter::errWrite, failSaveWith);
    saved << file;
}

int PdfKitFakeDevice::addPage(double width, double height)
{
    pages << QSizeF(width, height);
    return int(pages.size()) - 1;
}

QSizeF PdfKitFakeDevice::pageSize(int page) const
{
    // A page outside the list gives an empty size instead of failing.
    return page >= 0 && page < pages.size() ? pages.at(page) : QSizeF();
}

void PdfKitFakeDevice::beginPage(int page) { m_open = page; }

int PdfKitFakeDevice::loadFont(const QString &name, bool bold, bool italic, bool embed)
{
    m_fonts.push_back({name, bold, italic, embed});
    return int(m_fonts.size()) - 1;
}

const ftext::FontFace &PdfKitFakeDevice::face(int font) const
{
    // The match is on the name as loadFont got it, case aside; an id outside the list gets the
    // plain face.
    const bool symbol = font >= 0 && font < m_fonts.size()
                        && m_fonts.at(font).name.compare(QLatin1String("ZapfDingbats"), Qt::CaseInsensitive) == 0;
    return symbol ? m_symbolFace : m_face;
}

void PdfKitFakeDevice::text(int font, double size, quint32 colour, double wordSpacing, double x,
                            double baseline, const QString &text, const ftext::Glyph *glyphs, qsizetype count, bool rtl,
                            bool rtlLine, bool endsLine, const Joined &joined)
{
    Q_UNUSED(joined);
    Q_UNUSED(glyphs);
    Q_UNUSED(count);
    Q_UNUSED(rtl);
    Q_UNUSED(rtlLine);
    Q_UNUSED(endsLine);
    needOpen();
    // font must be an id returned by loadFont since the last newDocument.
    const FontRec &f = m_fonts.at(font);
    QString shown = text;  // blanks at the end carry no ink
    while (shown.endsWith(u' '))
        shown.chop(1);
    texts.push_back({m_open + 1, x, baseline, f.name, f.bold, f.italic, f.embed, size, colour,
                     wordSpacing, shown});
}

void PdfKitFakeDevice::rectangle(const QRectF &r, bool fill, quint32 colour, double lineWidth)
{
    needOpen();
    shapes.push_back({m_open + 1, false, r, fill, colour, lineWidth});
}

void PdfKitFakeDevice::circle(const QPointF &centre, double radius, bool fill, quint32 colour,
                              double lineWidth)
{
    needOpen();
    // The circle is kept as its bounding square: centre (10, 20) and radius 5 give the rect (5,
    // 15, 10, 10).
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    shapes.push_back({m_open + 1, true, box, fill, colour, lineWidth});
}

void PdfKitFakeDevice::image(const QRectF &r, const QString &file, int frame, bool transparency)
{
    Q_UNUSED(transparency);
    needOpen();
    QImageReader reader(file);
    // Frame 0 needs only a readable picture; a later frame must also exist in the file.
    if (!reader.canRead() || (frame > 0 && !reader.jumpToImage(frame)))
        throwPdfKitFailure(PdfKitWriter::errImage, QStringLiteral("cannot read the picture %1").arg(file));
    images.push_back({m_open + 1, r, file, frame});
}

void PdfKitFakeDevice::nameDestination(const QString &name, const Target &target)
{
    // A name that is already there keeps its first page.
    if (!destinations.contains(name))
        destinations.insert(name, target.page + 1);
}

void PdfKitFakeDevice::pageLink(const QRectF &r, const Target &target, double border,
                                quint32 colour)
{
    needOpen();
    links.push_back({m_open + 1, r, target.page + 1, QString(), border, colour});
}

void PdfKitFakeDevice::webLink(const QRectF &r, const QByteArray &uri, double border,
                               quint32 colour)
{
    needOpen();
    links.push_back({m_open + 1, r, 0, QString::fromLatin1(uri), border, colour});
}

int PdfKitFakeDevice::outline(const QString &title, int parent, const Target &target, bool open)
{
    // Only fit and top are kept; the target's left is not recorded.
    outlines.push_back({title, parent, target.page + 1, target.fit, target.top, open});
    return int(outlines.size()) - 1;
}

// The cast holds because the writer's device is the one made on the line before.
PdfKitFake::PdfKitFake()
    : PdfKitWriter(std::make_unique<PdfKitFakeDevice>()),
      m_record(static_cast<PdfKitFakeDevice *>(&device()))
{
}
