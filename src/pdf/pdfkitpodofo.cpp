#include "pdf/pdfkitpodofo.h"

#include "pdf/pdfkitwriter.h"
#include "kits/safefile.h"
#include "kits/textfile.h"

#include <cstdio>  // before jpeglib.h, which uses FILE
#include <fontconfig/fontconfig.h>
#include <jpeglib.h>
#include <podofo/podofo.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <map>

using namespace PoDoFo;

// ---- font names and files -------------------------------------------------------------

namespace pdfkitfonts {

QString standardName(const QString &name, bool bold, bool italic)
{
    const QString n = name.toLower().remove(QLatin1Char(' '));
    if (n == u"helvetica" || n == u"arial") {
        if (bold && italic)
            return QStringLiteral("Helvetica-BoldOblique");
        if (bold)
            return QStringLiteral("Helvetica-Bold");
        return italic ? QStringLiteral("Helvetica-Oblique") : QStringLiteral("Helvetica");
    }
    if (n == u"times") {
        if (bold && italic)
            return QStringLiteral("Times-BoldItalic");
        if (bold)
            return QStringLiteral("Times-Bold");
        return italic ? QStringLiteral("Times-Italic") : QStringLiteral("Times-Roman");
    }
    if (n == u"zapfdingbats")
        return QStringLiteral("ZapfDingbats");
    return {};
}

FontFile resolve(const QString &family, bool bold, bool italic)
{
    FontFile out;
    FcConfig *config = FcConfigGetCurrent();
    FcPattern *pattern = FcPatternCreate();
    if (!config || !pattern)
        return out;
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    // The sorted matches begin with FcFontMatch's best one; the first that
    // PoDoFo can embed (a TrueType file, not a collection) is taken.
    FcResult result = FcResultNoMatch;
    FcFontSet *set = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern *font = set->fonts[i];
        FcChar8 *file = nullptr;
        FcChar8 *format = nullptr;
        int index = 0;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        if (index != 0 || FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch
            || std::strcmp(reinterpret_cast<const char *>(format), "TrueType") != 0)
            continue;
        const QString path = QString::fromUtf8(reinterpret_cast<const char *>(file));
        if (!QFileInfo(path).isReadable())
            continue;
        FcChar8 *fam = nullptr;
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetString(font, FC_FAMILY, 0, &fam);
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        out.path = path;
        out.family = fam ? QString::fromUtf8(reinterpret_cast<const char *>(fam)) : family;
        out.bold = weight >= FC_WEIGHT_DEMIBOLD;
        out.italic = slant != FC_SLANT_ROMAN;
        break;
    }
    if (set)
        FcFontSetDestroy(set);
    FcPatternDestroy(pattern);
    return out;
}

}  // namespace pdfkitfonts

// ---- helpers ----------------------------------------------------------------------------

namespace {

// A PDF text string: plain bytes for ASCII (so that names compare as
// written), UTF-16 otherwise.
PdfString pdfText(const QString &s)
{
    bool ascii = true;
    for (QChar c : s)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return PdfString(s.toLatin1().constData());
    return PdfString(reinterpret_cast<const pdf_utf8 *>(s.toUtf8().constData()));
}

double red(quint32 c) { return (c & 0xFF) / 255.0; }
double green(quint32 c) { return ((c >> 8) & 0xFF) / 255.0; }
double blue(quint32 c) { return ((c >> 16) & 0xFF) / 255.0; }

const PdfEncoding *winAnsi() { return PdfEncodingFactory::GlobalWinAnsiEncodingInstance(); }

// Widths as the font's /Widths array gives them to viewers, so that the
// layout and the viewer agree to the last point.
bool widthsFromDictionary(PdfFont *font, ftext::FontFace &face)
{
    PdfObject *widths = font->GetObject()->GetIndirectKey("Widths");
    const PdfObject *first = font->GetObject()->GetDictionary().GetKey("FirstChar");
    if (!widths || !widths->IsArray() || !first || !first->IsNumber())
        return false;
    const PdfArray &array = widths->GetArray();
    const long long firstChar = first->GetNumber();
    for (size_t i = 0; i < array.size(); ++i) {
        const long long code = firstChar + static_cast<long long>(i);
        if (code >= 0 && code < 256 && (array[i].IsNumber() || array[i].IsReal()))
            face.widths[size_t(code)] = array[i].GetReal() / 1000.0;
    }
    return true;
}

// Widths of a subset font, whose /Widths array is made when the file is
// written: the glyph advances rounded as PoDoFo rounds them there.
void widthsFromMetrics(PdfFont *font, ftext::FontFace &face)
{
    const QString all = ftext::fromCp1252([] {
        QByteArray b(256, 0);
        for (int i = 0; i < 256; ++i)
            b[i] = char(i);
        return b;
    }());
    for (int i = 32; i < 256; ++i) {
        const char16_t u = all.at(i).unicode();
        if (i >= 0x80 && i < 0xA0 && u == u'?')
            continue;
        face.widths[size_t(i)] = std::round(font->GetFontMetrics()->UnicodeCharWidth(u)) / 1000.0;
    }
}

bool subsetWorks(const QString &path, bool bold, bool italic)
{
    // PoDoFo subsets a font only when the file is written; one trial per
    // file shows whether that works, before a real document relies on it.
    static QHash<QString, bool> known;
    const auto found = known.constFind(path);
    if (found != known.constEnd())
        return *found;
    bool ok = false;
    try {
        PdfMemDocument doc;
        PdfPage *page = doc.CreatePage(PdfRect(0, 0, 100, 100));
        const QByteArray file = path.toUtf8();
        PdfFont *font = doc.CreateFontSubset(file.constData(), bold, italic, false, winAnsi(),
                                             file.constData());
        if (font) {
            PdfPainter painter;
            painter.SetPage(page);
            painter.SetFont(font);
            painter.DrawText(10, 10, PdfString("Subset \xE9"));
            painter.FinishPage();
            PdfRefCountedBuffer buffer;
            PdfOutputDevice out(&buffer);
            doc.Write(&out);
            ok = out.GetLength() > 0;
        }
    } catch (...) {
        ok = false;
    }
    known.insert(path, ok);
    return ok;
}

// libjpeg's errors, and its warnings too: a warning means the data is
// damaged (a cut-off file, corrupt data), and viewers show such a picture
// half grey or not at all.
struct StrictJpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void strictJpegExit(j_common_ptr info)
{
    auto *errors = reinterpret_cast<StrictJpegErrors *>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void strictJpegMessage(j_common_ptr info, int level)
{
    if (level < 0)
        strictJpegExit(info);
}

// Why the JPEG data does not decode whole, or empty when it does. Every
// byte of the picture is decoded (at an eighth of its size: the data is
// read all the same).
QString jpegProblem(const QByteArray &data)
{
    jpeg_decompress_struct info {};
    StrictJpegErrors errors;
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = strictJpegExit;
    errors.mgr.emit_message = strictJpegMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return QString::fromLatin1(errors.message);
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = 512L << 20;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return {};
}

}  // namespace

// ---- the device --------------------------------------------------------------------------

struct PdfKitPodofoDevice::Impl {
    struct Font {
        PdfFont *font;
        ftext::FontFace face;
    };

    std::unique_ptr<PdfMemDocument> doc;
    std::unique_ptr<PdfPainter> painter;
    std::vector<QSizeF> sizes;
    PdfObject *pagesNode = nullptr;  // the node new pages go into
    int pagesInNode = 0;
    int open = -1;
    double openHeight = 0;
    // Graphics state written in the open session.
    bool haveFill = false, haveStroke = false;
    quint32 fill = 0, stroke = 0;
    double lineWidth = -1;
    double wordSpacing = 0;

    std::vector<Font> fonts;
    QHash<QString, int> fontByKey;
    std::map<QString, std::unique_ptr<PdfImage>> images;
    std::vector<PdfOutlineItem *> outlines;
    std::vector<int> children;
    std::vector<bool> openFlags;
    PdfOutlineItem *lastTop = nullptr;

    void needOpen() const
    {
        if (open < 0 || !painter)
            throwPdfKitFailure(PdfKitWriter::errNoPage, QStringLiteral("no page is open"));
    }
    PdfRect rect(const QRectF &r) const
    {
        const QRectF n = r.normalized();
        return PdfRect(n.left(), openHeight - n.top() - n.height(), n.width(), n.height());
    }
    PdfDestination destination(const Target &t)
    {
        if (t.page < 0 || t.page >= int(sizes.size()))
            throwPdfKitFailure(PdfKitWriter::errPageRange, QStringLiteral("no page %1").arg(t.page + 1));
        PdfPage *page = doc->GetPage(t.page);
        if (t.fit)
            return PdfDestination(page, ePdfDestinationFit_Fit);
        return PdfDestination(page, t.left, sizes[size_t(t.page)].height() - t.top, 0);
    }
    void setFill(quint32 c)
    {
        if (!haveFill || fill != c) {
            painter->SetColor(red(c), green(c), blue(c));
            fill = c;
            haveFill = true;
        }
    }
    void setStroke(quint32 c, double width)
    {
        if (!haveStroke || stroke != c) {
            painter->SetStrokingColor(red(c), green(c), blue(c));
            stroke = c;
            haveStroke = true;
        }
        if (width != lineWidth) {
            painter->SetStrokeWidth(width);
            lineWidth = width;
        }
    }
    void finish()
    {
        if (open >= 0 && painter) {
            open = -1;
            painter->Restore();
            painter->FinishPage();
        }
        open = -1;
    }
    PdfImage *loadImage(const QString &file, int frame, bool transparency);
};

PdfKitPodofoDevice::PdfKitPodofoDevice() : d(std::make_unique<Impl>())
{
    PdfError::EnableDebug(false);
    PdfError::EnableLogging(false);
    newDocument();
}

PdfKitPodofoDevice::~PdfKitPodofoDevice()
{
    try {
        d->finish();
    } catch (...) {
    }
    d->painter.reset();
}

void PdfKitPodofoDevice::newDocument()
{
    try {
        d->finish();
    } catch (...) {
    }
    d->painter.reset();
    d->images.clear();
    d->fonts.clear();
    d->fontByKey.clear();
    d->outlines.clear();
    d->children.clear();
    d->openFlags.clear();
    d->lastTop = nullptr;
    d->sizes.clear();
    d->pagesNode = nullptr;
    d->pagesInNode = 0;
    d->doc = std::make_unique<PdfMemDocument>();
    d->doc->SetPdfVersion(ePdfVersion_1_4);
    d->painter = std::make_unique<PdfPainter>();
}

void PdfKitPodofoDevice::setInfo(int key, const QString &text)
{
    PdfInfo *info = d->doc->GetInfo();
    const PdfString s = pdfText(text);
    switch (key) {
    case PdfKitWriter::diAuthor: info->SetAuthor(s); break;
    case PdfKitWriter::diCreator: info->SetCreator(s); break;
    case PdfKitWriter::diKeywords: info->SetKeywords(s); break;
    case PdfKitWriter::diProducer: info->SetProducer(s); break;
    case PdfKitWriter::diSubject: info->SetSubject(s); break;
    case PdfKitWriter::diTitle: info->SetTitle(s); break;
    default: throwPdfKitFailure(PdfKitWriter::errArgument, QStringLiteral("unknown information key"));
    }
}

void PdfKitPodofoDevice::setDisplayDocTitle() { d->doc->SetDisplayDocTitle(); }
void PdfKitPodofoDevice::setSinglePageLayout() { d->doc->SetPageLayout(ePdfPageLayoutSinglePage); }
void PdfKitPodofoDevice::setThumbsPageMode() { d->doc->SetPageMode(ePdfPageModeUseThumbs); }

void PdfKitPodofoDevice::save(const QString &file, int permissions)
{
    d->finish();
    PdfRefCountedBuffer buffer;
    PdfOutputDevice out(&buffer);
    d->doc->Write(&out);
    const textfile::Result written =
        textfile::writeBytes(file, QByteArray(buffer.GetBuffer(), qsizetype(out.GetLength())), {permissions});
    if (!written.ok)
        throwPdfKitFailure(PdfKitWriter::errWrite, QStringLiteral("cannot write %1: %2").arg(file, written.error));
}

int PdfKitPodofoDevice::addPage(double width, double height)
{
    // PoDoFo's CreatePage walks and copies the whole list of pages for every
    // new page, which makes a long book quadratic. Here pages go into nodes
    // of at most kPagesPerNode under the root, each in constant time; the
    // document finds them as usual (GetPage walks the short root list once
    // per page and caches).
    constexpr int kPagesPerNode = 64;
    PdfObject *root = d->doc->GetPagesTree()->GetObject();
    PdfVecObjects *objects = root->GetOwner();
    if (!d->pagesNode || d->pagesInNode == kPagesPerNode) {
        d->pagesNode = objects->CreateObject("Pages");
        d->pagesNode->GetDictionary().AddKey(PdfName("Kids"), PdfArray());
        d->pagesNode->GetDictionary().AddKey(PdfName("Count"), PdfVariant(pdf_int64(0)));
        d->pagesNode->GetDictionary().AddKey(PdfName("Parent"), root->Reference());
        root->GetDictionary().GetKey(PdfName("Kids"))->GetArray().push_back(d->pagesNode->Reference());
        d->pagesInNode = 0;
    }
    PdfPage page(PdfRect(0, 0, width, height), objects);
    PdfObject *pageObject = page.GetObject();
    pageObject->GetDictionary().AddKey(PdfName("Parent"), d->pagesNode->Reference());
    d->pagesNode->GetDictionary().GetKey(PdfName("Kids"))->GetArray().push_back(pageObject->Reference());
    ++d->pagesInNode;
    d->pagesNode->GetDictionary().AddKey(PdfName("Count"), PdfVariant(pdf_int64(d->pagesInNode)));
    d->sizes.emplace_back(width, height);
    root->GetDictionary().AddKey(PdfName("Count"), PdfVariant(pdf_int64(d->sizes.size())));
    return int(d->sizes.size()) - 1;
}

int PdfKitPodofoDevice::pageCount() const { return int(d->sizes.size()); }

QSizeF PdfKitPodofoDevice::pageSize(int page) const
{
    if (page < 0 || page >= int(d->sizes.size()))
        return {};
    return d->sizes[size_t(page)];
}

void PdfKitPodofoDevice::beginPage(int page)
{
    d->finish();
    // Pages are fetched afresh: a PdfPage* does not outlive the next page.
    d->painter->SetPage(d->doc->GetPage(page));
    d->painter->Save();
    d->open = page;
    d->openHeight = d->sizes[size_t(page)].height();
    d->haveFill = d->haveStroke = false;
    d->lineWidth = -1;
    d->wordSpacing = 0;
}

void PdfKitPodofoDevice::endPage() { d->finish(); }

int PdfKitPodofoDevice::loadFont(const QString &name, bool bold, bool italic, bool embed)
{
    const QString standard = pdfkitfonts::standardName(name, bold, italic);
    pdfkitfonts::FontFile file;
    QString key;
    if (!standard.isEmpty()) {
        key = QStringLiteral("standard:") + standard;
    } else {
        file = pdfkitfonts::resolve(name, bold, italic);
        if (file.path.isEmpty())
            throwPdfKitFailure(PdfKitWriter::errFont,
                    QStringLiteral("no TrueType font on this system for \"%1\"").arg(name));
        key = file.path + QLatin1Char('|') + QString::number(embed);
    }
    const auto found = d->fontByKey.constFind(key);
    if (found != d->fontByKey.constEnd())
        return *found;

    Impl::Font font{nullptr, {}};
    bool subset = false;
    if (!standard.isEmpty()) {
        font.font = d->doc->CreateFont(standard.toLatin1().constData(), false, false, false,
                                       winAnsi(), PdfFontCache::eFontCreationFlags_AutoSelectBase14,
                                       false);
        // The dingbats glyphs are reached through the font's own encoding.
        if (font.font && standard == u"ZapfDingbats")
            font.font->GetObject()->GetDictionary().RemoveKey("Encoding");
    } else {
        const QByteArray path = file.path.toUtf8();
        if (embed && subsetWorks(file.path, file.bold, file.italic)) {
            font.font = d->doc->CreateFontSubset(path.constData(), file.bold, file.italic, false,
                                                 winAnsi(), path.constData());
            subset = font.font != nullptr;
        }
        if (!font.font)
            font.font = d->doc->CreateFont(path.constData(), file.bold, file.italic, false,
                                           winAnsi(), PdfFontCache::eFontCreationFlags_None, embed,
                                           path.constData());
    }
    if (!font.font)
        throwPdfKitFailure(PdfKitWriter::errFont, QStringLiteral("PoDoFo could not load \"%1\"").arg(name));

    const float size = font.font->GetFontSize();
    font.font->SetFontSize(1000);
    const PdfFontMetrics *metrics = font.font->GetFontMetrics();
    font.face.ascent = std::fabs(metrics->GetAscent()) / 1000.0;
    font.face.descent = std::fabs(metrics->GetDescent()) / 1000.0;
    if (subset || !widthsFromDictionary(font.font, font.face))
        widthsFromMetrics(font.font, font.face);
    font.font->SetFontSize(size);

    d->fonts.push_back(font);
    const int id = int(d->fonts.size()) - 1;
    d->fontByKey.insert(key, id);
    return id;
}

const ftext::FontFace &PdfKitPodofoDevice::face(int font) const
{
    return d->fonts.at(size_t(font)).face;
}

void PdfKitPodofoDevice::text(int font, double size, quint32 colour, double wordSpacing, double x,
                              double baseline, const QByteArray &cp1252)
{
    d->needOpen();
    PdfFont *f = d->fonts.at(size_t(font)).font;
    f->SetFontSize(float(size));
    d->painter->SetFont(f);
    d->setFill(colour);
    if (std::fabs(wordSpacing - d->wordSpacing) > 1e-9) {
        // Word spacing widens every blank of the run (all our fonts are
        // single-byte, where the blank is code 32).
        const QByteArray op = QByteArray::number(wordSpacing, 'f', 4) + " Tw\n";
        d->painter->GetCanvas()->Append(op.constData(), size_t(op.size()));
        d->wordSpacing = wordSpacing;
    }
    const QByteArray utf8 = ftext::fromCp1252(cp1252).toUtf8();
    d->painter->DrawText(x, d->openHeight - baseline,
                         PdfString(reinterpret_cast<const pdf_utf8 *>(utf8.constData())));
}

void PdfKitPodofoDevice::rectangle(const QRectF &r, bool fill, quint32 colour, double lineWidth)
{
    d->needOpen();
    const PdfRect p = d->rect(r);
    if (fill) {
        d->setFill(colour);
        d->painter->Rectangle(p.GetLeft(), p.GetBottom(), p.GetWidth(), p.GetHeight());
        d->painter->Fill();
    } else {
        d->setStroke(colour, lineWidth);
        d->painter->Rectangle(p.GetLeft(), p.GetBottom(), p.GetWidth(), p.GetHeight());
        d->painter->Stroke();
    }
}

void PdfKitPodofoDevice::circle(const QPointF &centre, double radius, bool fill, quint32 colour,
                                double lineWidth)
{
    d->needOpen();
    if (fill)
        d->setFill(colour);
    else
        d->setStroke(colour, lineWidth);
    d->painter->Circle(centre.x(), d->openHeight - centre.y(), radius);
    if (fill)
        d->painter->Fill();
    else
        d->painter->Stroke();
}

PdfImage *PdfKitPodofoDevice::Impl::loadImage(const QString &file, int frame, bool transparency)
{
    const QFileInfo info(file);
    const QString key = info.absoluteFilePath() + QLatin1Char('|') + QString::number(frame)
                        + QLatin1Char('|') + QString::number(transparency) + QLatin1Char('|')
                        + QString::number(info.lastModified().toMSecsSinceEpoch())
                        + QLatin1Char('|') + QString::number(info.size());
    const auto found = images.find(key);
    if (found != images.end())
        return found->second.get();

    // Only a regular file is read (a FIFO would hold the run), and at most
    // the pictures' cap.
    safefile::Read in = safefile::readRegular(file, safefile::kPictureCap);
    if (!in.ok)
        throwPdfKitFailure(PdfKitWriter::errImage,
                QStringLiteral("cannot open the picture %1: %2").arg(file, in.error));
    QByteArray data = std::move(in.bytes);
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    auto image = std::make_unique<PdfImage>(doc.get());
    if (format == "jpeg") {
        // A JPEG goes in as it is (DCT), never decoded and encoded again;
        // so it must decode whole first.
        if (frame != 0)
            throwPdfKitFailure(PdfKitWriter::errImage, QStringLiteral("%1 has one image only").arg(file));
        const QString problem = jpegProblem(data);
        if (!problem.isEmpty())
            throwPdfKitFailure(PdfKitWriter::errImage,
                    QStringLiteral("the picture %1 does not decode: %2").arg(file, problem));
        image->LoadFromJpegData(reinterpret_cast<const unsigned char *>(data.constData()),
                                data.size());
    } else {
        if (frame > 0 && !reader.jumpToImage(frame))
            throwPdfKitFailure(PdfKitWriter::errImage,
                    QStringLiteral("%1 has no image %2").arg(file).arg(frame + 1));
        const QImage read = reader.read();
        if (read.isNull())
            throwPdfKitFailure(PdfKitWriter::errImage,
                    QStringLiteral("cannot read the picture %1: %2").arg(file, reader.errorString()));
        const QImage src = read.convertToFormat(QImage::Format_ARGB32);
        const bool alpha = transparency && read.hasAlphaChannel();
        const int w = src.width(), h = src.height();
        QByteArray rgb(qsizetype(w) * h * 3, Qt::Uninitialized);
        QByteArray mask(alpha ? qsizetype(w) * h : 0, Qt::Uninitialized);
        char *o = rgb.data();
        for (int y = 0; y < h; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb p = line[x];
                const int a = qAlpha(p);
                int c[3] = {qRed(p), qGreen(p), qBlue(p)};
                for (int &v : c) {
                    if (!alpha)
                        v = (v * a + 255 * (255 - a) + 127) / 255;  // over white
                    *o++ = char(v);
                }
                if (alpha)
                    mask[qsizetype(y) * w + x] = char(a);
            }
        }
        TVecFilters filters;
        filters.push_back(ePdfFilter_FlateDecode);
        image->SetImageColorSpace(ePdfColorSpace_DeviceRGB);
        PdfMemoryInputStream rgbStream(rgb.constData(), rgb.size());
        image->SetImageData(unsigned(w), unsigned(h), 8, &rgbStream, filters);
        if (alpha) {
            PdfImage soft(doc.get());
            soft.SetImageColorSpace(ePdfColorSpace_DeviceGray);
            PdfMemoryInputStream maskStream(mask.constData(), mask.size());
            soft.SetImageData(unsigned(w), unsigned(h), 8, &maskStream, filters);
            image->SetImageSoftmask(&soft);
        }
    }
    if (image->GetWidth() <= 0 || image->GetHeight() <= 0)
        throwPdfKitFailure(PdfKitWriter::errImage, QStringLiteral("the picture %1 is empty").arg(file));
    PdfImage *raw = image.get();
    images.emplace(key, std::move(image));
    return raw;
}

void PdfKitPodofoDevice::image(const QRectF &r, const QString &file, int frame, bool transparency)
{
    d->needOpen();
    PdfImage *image = d->loadImage(file, frame, transparency);
    const PdfRect p = d->rect(r);
    d->painter->DrawImage(p.GetLeft(), p.GetBottom(), image, p.GetWidth() / image->GetWidth(),
                          p.GetHeight() / image->GetHeight());
}

void PdfKitPodofoDevice::nameDestination(const QString &name, const Target &target)
{
    const PdfDestination dest = d->destination(target);
    const PdfString key = pdfText(name);
    // The first destination of a name keeps it.
    if (d->doc->GetNamesTree(true)->GetValue(PdfName("Dests"), key))
        return;
    d->doc->AddNamedDestination(dest, key);
}

void PdfKitPodofoDevice::pageLink(const QRectF &r, const Target &target, double border,
                                  quint32 colour)
{
    d->needOpen();
    const PdfDestination dest = d->destination(target);
    PdfAnnotation *a = d->doc->GetPage(d->open)->CreateAnnotation(ePdfAnnotation_Link, d->rect(r));
    a->SetDestination(dest);
    a->SetBorderStyle(0, 0, border);
    a->SetColor(red(colour), green(colour), blue(colour));
}

void PdfKitPodofoDevice::webLink(const QRectF &r, const QByteArray &uri, double border,
                                 quint32 colour)
{
    d->needOpen();
    PdfAnnotation *a = d->doc->GetPage(d->open)->CreateAnnotation(ePdfAnnotation_Link, d->rect(r));
    PdfAction action(ePdfAction_URI, d->doc.get());
    action.SetURI(PdfString(uri.constData()));
    a->SetAction(action);
    a->SetBorderStyle(0, 0, border);
    a->SetColor(red(colour), green(colour), blue(colour));
}

int PdfKitPodofoDevice::outline(const QString &title, int parent, const Target &target, bool open)
{
    const PdfDestination dest = d->destination(target);
    PdfOutlines *root = d->doc->GetOutlines(true);
    PdfOutlineItem *item = nullptr;
    if (parent < 0) {
        if (!d->lastTop) {
            item = root->CreateRoot(pdfText(title));
            item->SetDestination(dest);
        } else {
            item = d->lastTop->CreateNext(pdfText(title), dest);
        }
        d->lastTop = item;
    } else {
        PdfOutlineItem *up = d->outlines.at(size_t(parent));
        item = up->CreateChild(pdfText(title), dest);
        const int n = ++d->children[size_t(parent)];
        // A closed entry hides its children: a negative count.
        up->GetObject()->GetDictionary().AddKey(
            "Count", PdfVariant(static_cast<pdf_int64>(d->openFlags[size_t(parent)] ? n : -n)));
    }
    d->outlines.push_back(item);
    d->children.push_back(0);
    d->openFlags.push_back(open);
    return int(d->outlines.size()) - 1;
}
