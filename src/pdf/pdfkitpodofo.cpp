#include "pdf/pdfkitpodofo.h"

#include "pdf/fontprogram.h"
#include "pdf/pdfkitwriter.h"
#include "kits/picturecheck.h"
#include "kits/safefile.h"
#include "kits/textfile.h"

#include <fontconfig/fontconfig.h>
#include <podofo/podofo.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <QTextBoundaryFinder>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

using namespace PoDoFo;

// ---- font names and files -------------------------------------------------------------

namespace pdfkitfonts {

QString familyFor(const QString &name)
{
    const QString n = name.toLower().remove(QLatin1Char(' '));
    if (n == u"helvetica" || n == u"arial")
        return QStringLiteral("Liberation Sans");
    if (n == u"times" || n == u"timesroman" || n == u"timesnewroman")
        return QStringLiteral("Liberation Serif");
    if (n == u"zapfdingbats")
        return QStringLiteral("D050000L");
    return name;
}

namespace {

// Whether fontconfig's font can be embedded: a TrueType or CFF-based
// OpenType file (not a collection) that can be read.
bool embeddable(FcPattern *font, QString *path)
{
    FcChar8 *file = nullptr;
    FcChar8 *format = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
        return false;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    if (index != 0 || FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch
        || (std::strcmp(reinterpret_cast<const char *>(format), "TrueType") != 0
            && std::strcmp(reinterpret_cast<const char *>(format), "CFF") != 0))
        return false;
    *path = QString::fromUtf8(reinterpret_cast<const char *>(file));
    return QFileInfo(*path).isReadable();
}

// The installed fonts for pattern (destroyed here) in the style asked for,
// in fontconfig's order, best first; null when there are none.
FcFontSet *sortedFonts(FcPattern *pattern, bool bold, bool italic)
{
    FcConfig *config = FcConfigGetCurrent();
    FcFontSet *set = nullptr;
    if (config && pattern) {
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        set = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    }
    if (pattern)
        FcPatternDestroy(pattern);
    return set;
}

// Whether fontconfig's font is bold and italic.
std::pair<bool, bool> styleOf(FcPattern *font)
{
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    return {weight >= FC_WEIGHT_DEMIBOLD, slant != FC_SLANT_ROMAN};
}

}  // namespace

FontFile resolve(const QString &family, bool bold, bool italic)
{
    FontFile out;
    FcPattern *pattern = FcPatternCreate();
    const QByteArray name = family.toUtf8();
    if (pattern)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
    // The sorted matches begin with FcFontMatch's best one; the first that
    // can be embedded (a TrueType or CFF-based OpenType file, not a
    // collection) is taken.
    FcFontSet *set = sortedFonts(pattern, bold, italic);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern *font = set->fonts[i];
        QString path;
        if (!embeddable(font, &path))
            continue;
        FcChar8 *fam = nullptr;
        FcPatternGetString(font, FC_FAMILY, 0, &fam);
        out.path = path;
        out.family = fam ? QString::fromUtf8(reinterpret_cast<const char *>(fam)) : family;
        std::tie(out.bold, out.italic) = styleOf(font);
        break;
    }
    if (set)
        FcFontSetDestroy(set);
    return out;
}

FontFile fileFor(const QString &name, bool bold, bool italic)
{
    // Names that fontconfig only substitutes, with the face they stand in.
    static const std::pair<const char *, const char *> standIns[] = {{"georgia", "DejaVu Serif"}};
    const QString family = familyFor(name);
    FontFile file = resolve(family, bold, italic);
    for (const auto &[wanted, standIn] : standIns)
        if (family.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0
            && file.family.compare(family, Qt::CaseInsensitive) != 0) {
            const FontFile own = resolve(QLatin1String(standIn), bold, italic);
            if (!own.path.isEmpty())
                file = own;
        }
    return file;
}

std::shared_ptr<FontProgram> holding(char32_t c, bool bold, bool italic)
{
    static QMutex lock;
    static QHash<quint64, std::shared_ptr<FontProgram>> found;
    const quint64 key = (quint64(c) << 2) | (bold ? 2 : 0) | (italic ? 1 : 0);
    QMutexLocker locked(&lock);
    if (const auto it = found.constFind(key); it != found.constEnd())
        return *it;

    std::shared_ptr<FontProgram> styled, any;
    FcPattern *pattern = FcPatternCreate();
    FcCharSet *chars = FcCharSetCreate();
    if (pattern && chars) {
        FcCharSetAddChar(chars, FcChar32(c));
        FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    }
    FcFontSet *set = sortedFonts(pattern, bold, italic);
    for (int i = 0; set && i < set->nfont && !styled; ++i) {
        FcPattern *font = set->fonts[i];
        FcCharSet *has = nullptr;
        QString path;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, FcChar32(c))
            || !embeddable(font, &path))
            continue;
        const bool inStyle = styleOf(font) == std::pair{bold, italic};
        if (!inStyle && any)
            continue;
        QString error;
        std::shared_ptr<FontProgram> program = FontProgram::open(path, &error);
        if (!program || !program->glyph(c))
            continue;  // no outlines we can embed (a bitmap font), or fontconfig was wrong
        (inStyle ? styled : any) = std::move(program);
    }
    if (set)
        FcFontSetDestroy(set);
    if (chars)
        FcCharSetDestroy(chars);
    std::shared_ptr<FontProgram> out = styled ? styled : any;
    found.insert(key, out);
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

}  // namespace

namespace {

// UTF-16BE hex digits of text.
QByteArray utf16Hex(QStringView text)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out(text.size() * 4, Qt::Uninitialized);
    char *o = out.data();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *o++ = digits[(u >> 12) & 15];
        *o++ = digits[(u >> 8) & 15];
        *o++ = digits[(u >> 4) & 15];
        *o++ = digits[u & 15];
    }
    return out;
}

// A number for the page's operators: at most three decimals, no trailing
// zeros (made without printf, which the text of every glyph would pay for).
void appendNumber(QByteArray &out, double v)
{
    long long m = std::llround(v * 1000);
    if (m == 0) {
        out += '0';
        return;
    }
    if (m < 0) {
        out += '-';
        m = -m;
    }
    out += QByteArray::number(m / 1000);
    int frac = int(m % 1000);
    if (frac) {
        char buf[4] = {'.', char('0' + frac / 100), char('0' + frac / 10 % 10), char('0' + frac % 10)};
        int n = 4;
        while (buf[n - 1] == '0')
            --n;
        out.append(buf, n);
    }
}

// What a code of Zapf Dingbats shows, for copy and search: the codes of
// its bullets, circles, squares and triangles; any other code stays as it
// is.
QString symbolText(QStringView code)
{
    static const char16_t shapes[] = {0x25CF, 0x274D, 0x25A0, 0x274F, 0x2750, 0x2751, 0x2752, 0x25B2, 0x25BC, 0x25C6};
    if (code.size() == 1 && code.at(0) >= u'l' && code.at(0) <= u'u')
        return QString(QChar(shapes[code.at(0).unicode() - u'l']));
    return code.toString();
}

// What the further glyphs of a cluster show: a word joiner, which prints
// nothing and joins nothing apart.
const QString kJoiner(QChar(0x2060));

// What the first glyph of a cluster shows in the ToUnicode map: its
// characters; right to left, several letters (a ligature such as lam-alef)
// in the order they stand on the line, each letter with its marks, as a
// reader that gives a line as it stands reads them.
QString clusterText(QStringView chars)
{
    if (chars.size() < 2 || ftext::directionOf(chars) != ftext::Direction::RightToLeft)
        return chars.toString();
    QString out;
    out.reserve(chars.size());
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, chars.constData(), chars.size());
    for (qsizetype from = 0, to = letters.toNextBoundary(); to > 0; from = to, to = letters.toNextBoundary())
        out.prepend(chars.mid(from, to - from));
    return out;
}

// Whether the glyph shows a mark (of the letter before it in the text).
bool isMark(const QString &text, const ftext::Glyph &g)
{
    const QChar::Category c = text.at(g.cluster).category();
    return c == QChar::Mark_NonSpacing || c == QChar::Mark_SpacingCombining || c == QChar::Mark_Enclosing;
}

// Right to left, the marks of a letter stand before it on the line (the
// glyphs go from the left); readers take a mark for its letter's only when
// it comes after it in the page's text. The glyphs of every such letter are
// given letter first, each where it stood; empty when nothing moves.

std::vector<ftext::Glyph> marksAfterTheirBase(const QString &text, const ftext::Glyph *glyphs, qsizetype count)
{
    auto isMark = [&](const ftext::Glyph &g) { return ::isMark(text, g); };
    std::vector<ftext::Glyph> out;
    for (qsizetype i = 0; i < count; ++i) {
        qsizetype base = i;
        while (base < count && isMark(glyphs[base]))
            ++base;
        if (base == i || base == count || glyphs[base].cluster > glyphs[i].cluster) {
            if (!out.empty())
                out.insert(out.end(), glyphs + i, glyphs + std::max(base, i + 1));
            i = std::max(base, i + 1) - 1;
            continue;
        }
        // Marks i .. base - 1 of the letter at base: where each stood (pen
        // and offset), then the letter and its marks from the same pen.
        if (out.empty())
            out.assign(glyphs, glyphs + i);
        std::vector<double> at;
        double pen = 0;
        for (qsizetype k = i; k <= base; ++k) {
            at.push_back(pen + glyphs[k].dx);
            pen += glyphs[k].advance;
        }
        pen = 0;
        for (qsizetype k = base; k >= i; --k) {
            ftext::Glyph g = glyphs[k];
            g.dx = float(at[size_t(k - i)] - pen);
            out.push_back(g);
            pen += g.advance;
        }
        i = base;
    }
    return out;
}

// A glyph id as two bytes of a literal string.
void appendGlyph(QByteArray &out, quint32 id)
{
    for (const char b : {char((id >> 8) & 0xFF), char(id & 0xFF)}) {
        if (b == '(' || b == ')' || b == '\\')
            out += '\\';
        if (b == '\r')
            out += "\\r";
        else
            out += b;
    }
}

}  // namespace

// ---- the device --------------------------------------------------------------------------

struct PdfKitPodofoDevice::Impl {
    // A font file as the document embeds it, as a subset, with one Type 0
    // font for each text a glyph shows: a ToUnicode map gives a glyph one
    // text, so a glyph drawn for other characters too (a form shared by two
    // letters, the first glyph of a cluster) goes through a further font
    // over the same embedded file. Made when a page first uses them and
    // filled in when the file is written.
    struct Embedded {
        struct Layer {
            PdfObject *font = nullptr;
            QByteArray resource;        // its name in the pages' resources
            std::vector<QString> text;  // by glyph: the characters it shows
            std::vector<char> set;      // by glyph: its text is set
        };
        std::shared_ptr<FontProgram> program;
        std::vector<Layer> layers;
    };
    PdfVecObjects &objects() { return *doc->GetPagesTree()->GetObject()->GetOwner(); }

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

    std::vector<std::unique_ptr<FontChain>> fonts;
    QSet<int> dingbats;  // the faces that stand for Zapf Dingbats
    QHash<QString, int> fontByKey;
    std::map<QString, Embedded> embedded;  // by font file
    QSet<QByteArray> pageFonts;            // in the open page's resources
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
    // Operators go straight into the page's content, numbers written
    // without printf (the furniture of every page pays for them).
    void append(const QByteArray &ops) { painter->GetCanvas()->Append(ops.constData(), size_t(ops.size())); }
    static void appendColour(QByteArray &out, quint32 c, const char *op)
    {
        appendNumber(out, red(c));
        out += ' ';
        appendNumber(out, green(c));
        out += ' ';
        appendNumber(out, blue(c));
        out += op;
    }
    void setFill(quint32 c)
    {
        if (!haveFill || fill != c) {
            QByteArray op;
            appendColour(op, c, " rg\n");
            append(op);
            fill = c;
            haveFill = true;
        }
    }
    void setStroke(quint32 c, double width)
    {
        QByteArray op;
        if (!haveStroke || stroke != c) {
            appendColour(op, c, " RG\n");
            stroke = c;
            haveStroke = true;
        }
        if (width != lineWidth) {
            appendNumber(op, width);
            op += " w\n";
            lineWidth = width;
        }
        if (!op.isEmpty())
            append(op);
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
    Embedded &embed(const std::shared_ptr<FontProgram> &program);
    // The layer of e in which glyph g shows text (made when none does).
    int layerFor(Embedded &e, quint32 g, QStringView text);
    // The layer's font in the open page's resources.
    const QByteArray &useLayer(Embedded::Layer &layer);
    int layerCount = 0;
    // The embedded fonts of a face's chain, by place in the chain.
    std::vector<std::vector<Embedded *>> chainFonts;
    void writeFonts();
    void compressPages();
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
    d->dingbats.clear();
    d->fontByKey.clear();
    d->embedded.clear();
    d->chainFonts.clear();
    d->pageFonts.clear();
    d->outlines.clear();
    d->children.clear();
    d->openFlags.clear();
    d->lastTop = nullptr;
    d->sizes.clear();
    d->pagesNode = nullptr;
    d->pagesInNode = 0;
    d->doc = std::make_unique<PdfMemDocument>();
    // 1.6: fonts of CFF outlines are embedded as OpenType.
    d->doc->SetPdfVersion(ePdfVersion_1_6);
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
    d->writeFonts();
    d->compressPages();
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
    // The content stays uncompressed while pages are drawn and reopened
    // (a compressed one is inflated and deflated again at every reopening);
    // save() compresses each page once.
    const EPdfFilter filter = PdfStream::eDefaultFilter;
    PdfStream::eDefaultFilter = ePdfFilter_None;
    try {
        d->painter->SetPage(d->doc->GetPage(page));
    } catch (...) {
        PdfStream::eDefaultFilter = filter;
        throw;
    }
    PdfStream::eDefaultFilter = filter;
    d->painter->Save();
    d->open = page;
    d->openHeight = d->sizes[size_t(page)].height();
    d->haveFill = d->haveStroke = false;
    d->lineWidth = -1;
    d->pageFonts.clear();
}

void PdfKitPodofoDevice::endPage() { d->finish(); }

int PdfKitPodofoDevice::loadFont(const QString &name, bool bold, bool italic, bool embed)
{
    // Every font is embedded, whatever the caller asks: a print shop's
    // checks refuse a PDF that leaves a font to the printer.
    Q_UNUSED(embed);
    const pdfkitfonts::FontFile file = pdfkitfonts::fileFor(name, bold, italic);
    if (file.path.isEmpty())
        throwPdfKitFailure(PdfKitWriter::errFont, QStringLiteral("no font on this system for \"%1\"").arg(name));
    const QString key = file.path;
    const auto found = d->fontByKey.constFind(key);
    if (found != d->fontByKey.constEnd())
        return *found;

    // The face, then what holds the characters it lacks: its own family's
    // upright face (for a styled face), DejaVu Sans in the same style and
    // upright, and a face for Chinese, Japanese and Korean; then whatever
    // installed font holds a character, found when it is first met.
    QString error;
    std::vector<std::shared_ptr<FontProgram>> programs;
    auto add = [&](const QString &path) {
        for (const auto &p : programs)
            if (p->path() == path)
                return;
        if (auto p = FontProgram::open(path, &error))
            programs.push_back(std::move(p));
    };
    add(file.path);
    if (programs.empty())
        throwPdfKitFailure(PdfKitWriter::errFont, QStringLiteral("cannot load \"%1\": %2").arg(name, error));
    auto addFamily = [&](const QString &family, bool styled) {
        for (const bool style : {styled, false}) {
            const pdfkitfonts::FontFile f = pdfkitfonts::resolve(family, style && bold, style && italic);
            if (!f.path.isEmpty() && f.family.compare(family, Qt::CaseInsensitive) == 0)
                add(f.path);
        }
    };
    if (bold || italic) {
        const pdfkitfonts::FontFile upright = pdfkitfonts::fileFor(name, false, false);
        if (!upright.path.isEmpty() && upright.family == file.family)
            add(upright.path);
    }
    addFamily(QStringLiteral("DejaVu Sans"), true);
    addFamily(QStringLiteral("WenQuanYi Micro Hei"), false);
    d->fonts.push_back(std::make_unique<FontChain>(std::move(programs), [bold, italic](char32_t c) {
        return pdfkitfonts::holding(c, bold, italic);
    }));
    const int id = int(d->fonts.size()) - 1;
    if (pdfkitfonts::familyFor(name) == u"D050000L") {
        d->dingbats.insert(id);
        d->fonts.back()->markSymbol();
    }
    d->fontByKey.insert(key, id);
    return id;
}

const ftext::FontFace &PdfKitPodofoDevice::face(int font) const
{
    return d->fonts.at(size_t(font))->face();
}

ftext::Shaped PdfKitPodofoDevice::shape(int font, const QString &word, bool rtl)
{
    return d->fonts.at(size_t(font))->shape(word, rtl);
}

PdfKitPodofoDevice::Impl::Embedded &PdfKitPodofoDevice::Impl::embed(const std::shared_ptr<FontProgram> &program)
{
    Embedded &e = embedded[program->path()];
    if (!e.program)
        e.program = program;
    return e;
}

int PdfKitPodofoDevice::Impl::layerFor(Embedded &e, quint32 g, QStringView text)
{
    for (size_t i = 0; i < e.layers.size(); ++i) {
        Embedded::Layer &l = e.layers[i];
        if (!l.set[g]) {
            l.set[g] = 1;
            l.text[g] = text.toString();
            return int(i);
        }
        if (l.text[g] == text)
            return int(i);
    }
    Embedded::Layer l;
    l.font = objects().CreateObject("Font");
    l.resource = "VF" + QByteArray::number(++layerCount);
    l.text.resize(size_t(e.program->glyphCount()) + 1);
    l.set.resize(size_t(e.program->glyphCount()) + 1, 0);
    l.set[g] = 1;
    l.text[g] = text.toString();
    e.layers.push_back(std::move(l));
    return int(e.layers.size()) - 1;
}

const QByteArray &PdfKitPodofoDevice::Impl::useLayer(Embedded::Layer &layer)
{
    if (!pageFonts.contains(layer.resource)) {
        doc->GetPage(open)->AddResource(PdfName(layer.resource.constData()), layer.font->Reference(), PdfName("Font"));
        pageFonts.insert(layer.resource);
    }
    return layer.resource;
}

void PdfKitPodofoDevice::text(int font, double size, quint32 colour, double wordSpacing, double x,
                              double baseline, const QString &text, const ftext::Glyph *glyphs, qsizetype count)
{
    d->needOpen();
    const std::vector<ftext::Glyph> ordered = marksAfterTheirBase(text, glyphs, count);
    if (!ordered.empty())
        glyphs = ordered.data();
    const FontChain &chain = *d->fonts.at(size_t(font));
    if (d->chainFonts.size() <= size_t(font))
        d->chainFonts.resize(size_t(font) + 1);
    std::vector<Impl::Embedded *> &fonts = d->chainFonts[size_t(font)];
    if (fonts.size() < chain.programs().size())
        fonts.resize(chain.programs().size(), nullptr);  // the chain grows with what it finds
    d->setFill(colour);

    // One text object; every glyph lands where the layout put it: a glyph
    // whose own width differs from its advance (a mark, a shaped form, a
    // widened blank) is moved by the difference.
    QByteArray out;
    out.reserve(32 + count * 4);
    out += "BT\n1 0 0 1 ";
    appendNumber(out, x);
    out += ' ';
    appendNumber(out, d->openHeight - baseline);
    out += " Tm\n";
    const Impl::Embedded *current = nullptr;  // the font and layer in use
    int currentLayer = -1;
    bool open = false;  // a TJ array with a string in it
    bool inString = false;
    auto closeString = [&] {
        if (inString)
            out += ')';
        inString = false;
    };
    auto flush = [&] {
        closeString();
        if (open)
            out += "] TJ\n";
        open = false;
    };
    auto number = [&](double v) {
        if (!open)
            out += '[';
        closeString();
        out += ' ';
        appendNumber(out, v);
        out += ' ';
        open = true;
    };
    auto fontWidth = [&](const ftext::Glyph &g) { return chain.programs().at(size_t(g.font))->advance(g.id); };
    qsizetype spanEnd = -1;  // the glyph after a letter whose marks follow it right to left
    for (qsizetype i = 0; i < count;) {
        if (spanEnd < 0 && !ordered.empty()) {
            qsizetype j = i + 1;
            while (j < count && isMark(text, glyphs[j]) && glyphs[j].cluster > glyphs[i].cluster)
                ++j;
            if (j > i + 1 && !isMark(text, glyphs[i])) {
                int to = glyphs[i].cluster + glyphs[i].clusterLength;
                for (qsizetype k = i + 1; k < j; ++k)
                    to = std::max(to, glyphs[k].cluster + glyphs[k].clusterLength);
                flush();
                out += "/Span <</ActualText <FEFF" + utf16Hex(clusterText(QStringView(text).mid(glyphs[i].cluster, to - glyphs[i].cluster)))
                       + ">>> BDC\n";
                spanEnd = j;
            }
        }
        // A cluster: the glyphs that show the same characters. Its first
        // glyph shows them all (a ligature, a syllable), the others an
        // invisible word joiner (a reader gives a glyph without text as
        // U+FFFD); right to left, the characters of one glyph stand in the
        // map in the order a reader that spreads them over the glyph's width
        // from the left must read back.
        qsizetype end = i + 1;
        while (end < count && glyphs[end].cluster == glyphs[i].cluster)
            ++end;
        const QStringView chars = QStringView(text).mid(glyphs[i].cluster, glyphs[i].clusterLength);
        if (end - i == 1 && glyphs[i].advance == 0 && !chars.isEmpty() && chars.at(0).category() == QChar::Other_Format
            && fontWidth(glyphs[i]) > 0) {
            // An invisible format character (a zero-width space, a joiner)
            // that the shaping set in a glyph with width: drawn, it would
            // take that width in a reader's eyes; it prints nothing.
            i = end;
            continue;
        }
        const bool dingbat = d->dingbats.contains(font) && glyphs[i].font == 0;
        QString changed;  // what the first glyph shows, where that is not chars
        if (dingbat)
            changed = symbolText(chars);
        else if (chars.size() > 1)
            changed = clusterText(chars);
        const QStringView shows = dingbat || chars.size() > 1 ? QStringView(changed) : chars;
        for (qsizetype k = i; k < end; ++k) {
            const ftext::Glyph &g = glyphs[k];
            Impl::Embedded *&e = fonts[size_t(g.font)];
            if (!e)
                e = &d->embed(chain.programs().at(size_t(g.font)));
            if (g.id > quint32(e->program->glyphCount()))
                throwPdfKitFailure(PdfKitWriter::errFont,
                                   QStringLiteral("no glyph %1 in %2").arg(g.id).arg(e->program->path()));
            const int layer = d->layerFor(*e, g.id, k == i ? shows : QStringView(kJoiner));
            if (e != current || layer != currentLayer) {
                flush();
                out += '/' + d->useLayer(e->layers[size_t(layer)]) + ' ';
                appendNumber(out, size);
                out += " Tf\n";
                current = e;
                currentLayer = layer;
            }
            const double width = e->program->advance(g.id);
            const double wanted = g.advance + (g.blank ? wordSpacing / size : 0);
            if (g.dy != 0) {
                flush();
                appendNumber(out, g.dy * size);
                out += " Ts\n";
            }
            if (g.dx != 0)
                number(-g.dx * 1000);
            if (!open)
                out += '[';
            open = true;
            if (!inString)
                out += '(';
            inString = true;
            appendGlyph(out, g.id);
            const double move = (width - wanted) * 1000 + g.dx * 1000;
            if (std::fabs(move) >= 0.0005)
                number(move);
            if (g.dy != 0) {
                flush();
                out += "0 Ts\n";
            }
        }
        i = end;
        if (spanEnd >= 0 && i >= spanEnd) {
            flush();
            out += "EMC\n";
            spanEnd = -1;
        }
    }
    flush();
    out += "ET\n";
    d->painter->GetCanvas()->Append(out.constData(), size_t(out.size()));
}

void PdfKitPodofoDevice::Impl::compressPages()
{
    TVecFilters flate;
    flate.push_back(ePdfFilter_FlateDecode);
    auto compress = [&](PdfObject *o) {
        if (!o || !o->HasStream() || o->GetDictionary().HasKey("Filter"))
            return;
        char *data = nullptr;
        pdf_long length = 0;
        o->GetStream()->GetCopy(&data, &length);
        o->GetStream()->Set(data, length, flate);
        podofo_free(data);
    };
    for (size_t n = 0; n < sizes.size(); ++n) {
        PdfObject *contents = doc->GetPage(int(n))->GetContents();
        if (contents && contents->IsArray()) {
            for (const PdfObject &ref : contents->GetArray())
                if (ref.IsReference())
                    compress(objects().GetObject(ref.GetReference()));
        } else {
            compress(contents);
        }
    }
}

void PdfKitPodofoDevice::Impl::writeFonts()
{
    for (auto &[path, e] : embedded) {
        const FontProgram &p = *e.program;
        QSet<quint32> used;
        std::vector<quint32> glyphs;  // in order
        for (size_t g = 0; g < size_t(p.glyphCount()) + 1; ++g)
            if (std::any_of(e.layers.begin(), e.layers.end(), [g](const Embedded::Layer &l) { return l.set[g]; })) {
                used.insert(quint32(g));
                glyphs.push_back(quint32(g));
            }
        QString error;
        const QByteArray subset = p.subset(used, &error);
        if (subset.isEmpty())
            throwPdfKitFailure(PdfKitWriter::errFont, error);

        // The subset's tag: six capitals from its glyphs.
        quint32 hash = 2166136261u;
        for (quint32 glyph : glyphs)
            hash = (hash ^ glyph) * 16777619u;
        QByteArray tag;
        for (int i = 0; i < 6; ++i, hash /= 26)
            tag += char('A' + hash % 26);
        const QByteArray name = tag + '+' + p.postScriptName().toLatin1();

        PdfObject *file = objects().CreateObject();
        TVecFilters flate;
        flate.push_back(ePdfFilter_FlateDecode);
        file->GetStream()->Set(subset.constData(), subset.size(), flate);
        if (p.isCff())
            file->GetDictionary().AddKey("Subtype", PdfName("OpenType"));
        else
            file->GetDictionary().AddKey("Length1", PdfVariant(pdf_int64(subset.size())));

        PdfObject *descriptor = objects().CreateObject("FontDescriptor");
        PdfDictionary &fd = descriptor->GetDictionary();
        fd.AddKey("FontName", PdfName(name.constData()));
        fd.AddKey("Flags", PdfVariant(pdf_int64(4)));
        PdfArray box;
        const QRectF b = p.box();
        for (double v : {b.left(), b.top(), b.right(), b.bottom()})
            box.push_back(PdfVariant(pdf_int64(std::lround(v))));
        fd.AddKey("FontBBox", box);
        fd.AddKey("ItalicAngle", PdfVariant(pdf_int64(std::lround(p.italicAngle()))));
        fd.AddKey("Ascent", PdfVariant(pdf_int64(std::lround(p.ascent() * 1000))));
        fd.AddKey("Descent", PdfVariant(pdf_int64(-std::lround(p.descent() * 1000))));
        fd.AddKey("CapHeight", PdfVariant(pdf_int64(std::lround(p.ascent() * 1000))));
        fd.AddKey("StemV", PdfVariant(pdf_int64(80)));
        fd.AddKey(p.isCff() ? "FontFile3" : "FontFile2", file->Reference());

        // Widths of the glyphs used, neighbours in one list.
        PdfArray widths;
        PdfArray run;
        quint32 first = 0, last = 0;
        auto endRun = [&] {
            if (run.empty())
                return;
            widths.push_back(PdfVariant(pdf_int64(first)));
            widths.push_back(run);
            run.clear();
        };
        for (quint32 glyph : glyphs) {
            if (run.empty() || glyph != last + 1) {
                endRun();
                first = glyph;
            }
            run.push_back(PdfVariant(p.advance(glyph) * 1000));
            last = glyph;
        }
        endRun();

        PdfObject *cid = objects().CreateObject("Font");
        PdfDictionary &cd = cid->GetDictionary();
        cd.AddKey("Subtype", PdfName(p.isCff() ? "CIDFontType0" : "CIDFontType2"));
        cd.AddKey("BaseFont", PdfName(name.constData()));
        PdfDictionary info;
        info.AddKey("Registry", PdfString("Adobe"));
        info.AddKey("Ordering", PdfString("Identity"));
        info.AddKey("Supplement", PdfVariant(pdf_int64(0)));
        cd.AddKey("CIDSystemInfo", info);
        cd.AddKey("FontDescriptor", descriptor->Reference());
        cd.AddKey("DW", PdfVariant(pdf_int64(0)));
        cd.AddKey("W", widths);
        if (!p.isCff())
            cd.AddKey("CIDToGIDMap", PdfName("Identity"));

        // What each glyph shows, for copy and search: one map and one font
        // for each layer, over the one descendant font.
        for (const Embedded::Layer &layer : e.layers) {
            QByteArray cmap =
                "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
            std::vector<quint32> entries;
            for (quint32 glyph : glyphs)
                if (layer.set[glyph] && !layer.text[glyph].isEmpty())
                    entries.push_back(glyph);
            for (size_t i = 0; i < entries.size(); i += 100) {
                const size_t n = std::min<size_t>(100, entries.size() - i);
                cmap += QByteArray::number(qulonglong(n)) + " beginbfchar\n";
                for (size_t k = i; k < i + n; ++k)
                    cmap += '<' + QByteArray::number(entries[k], 16).rightJustified(4, '0').toUpper() + "> <"
                            + utf16Hex(layer.text[entries[k]]) + ">\n";
                cmap += "endbfchar\n";
            }
            cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
            PdfObject *toUnicode = objects().CreateObject();
            toUnicode->GetStream()->Set(cmap.constData(), cmap.size(), flate);

            PdfDictionary &f = layer.font->GetDictionary();
            f.AddKey("Subtype", PdfName("Type0"));
            f.AddKey("BaseFont", PdfName(name.constData()));
            f.AddKey("Encoding", PdfName("Identity-H"));
            PdfArray descendants;
            descendants.push_back(cid->Reference());
            f.AddKey("DescendantFonts", descendants);
            f.AddKey("ToUnicode", toUnicode->Reference());
        }
    }
}

void PdfKitPodofoDevice::rectangle(const QRectF &r, bool fill, quint32 colour, double lineWidth)
{
    d->needOpen();
    const PdfRect p = d->rect(r);
    if (fill)
        d->setFill(colour);
    else
        d->setStroke(colour, lineWidth);
    QByteArray op;
    for (double v : {p.GetLeft(), p.GetBottom(), p.GetWidth(), p.GetHeight()}) {
        appendNumber(op, v);
        op += ' ';
    }
    op += fill ? "re f\n" : "re S\n";
    d->append(op);
}

void PdfKitPodofoDevice::circle(const QPointF &centre, double radius, bool fill, quint32 colour,
                                double lineWidth)
{
    d->needOpen();
    if (fill)
        d->setFill(colour);
    else
        d->setStroke(colour, lineWidth);
    // Four Bezier quarters.
    const double cx = centre.x(), cy = d->openHeight - centre.y(), r = radius;
    const double k = 0.5522847498 * r;
    QByteArray op;
    auto point = [&](double x, double y) {
        appendNumber(op, x);
        op += ' ';
        appendNumber(op, y);
        op += ' ';
    };
    point(cx + r, cy);
    op += "m\n";
    const double curves[4][6] = {
        {cx + r, cy + k, cx + k, cy + r, cx, cy + r},
        {cx - k, cy + r, cx - r, cy + k, cx - r, cy},
        {cx - r, cy - k, cx - k, cy - r, cx, cy - r},
        {cx + k, cy - r, cx + r, cy - k, cx + r, cy},
    };
    for (const auto &c : curves) {
        point(c[0], c[1]);
        point(c[2], c[3]);
        point(c[4], c[5]);
        op += "c\n";
    }
    op += fill ? "f\n" : "S\n";
    d->append(op);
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
        const QString problem = picturecheck::jpegProblem(data);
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
