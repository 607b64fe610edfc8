#include "pdf/pdfkitpodofo.h"

#include "pdf/fontprogram.h"
#include "pdf/pdfkitwriter.h"
#include "kits/picturecheck.h"
#include "kits/safefile.h"
#include "kits/textfile.h"

#include <fontconfig/fontconfig.h>
#include <podofo/podofo.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMutex>

#include <cmath>
#include <cstring>
#include <functional>
#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <utility>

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

static FontFile resolveNow(const QString &family, bool bold, bool italic)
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

FontFile resolve(const QString &family, bool bold, bool italic)
{
    // fontconfig's sorting is slow: each family and style is resolved once
    // in a process, like the fonts found for a character (holding()).
    static QMutex lock;
    static QHash<QString, FontFile> found;
    const QString key = family + QLatin1Char('|') + QLatin1Char(bold ? 'b' : '-') + QLatin1Char(italic ? 'i' : '-');
    QMutexLocker locked(&lock);
    if (const auto it = found.constFind(key); it != found.constEnd())
        return *it;
    const FontFile file = resolveNow(family, bold, italic);
    found.insert(key, file);
    return file;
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

// Two bytes (high first) inside a literal string: the delimiters and the
// backslash escaped, a carriage return written as \r (a reader would take
// it for a line end).
void appendTwoBytes(QByteArray &out, quint16 v)
{
    const char two[2] = {char(v >> 8), char(v & 0xFF)};
    auto plain = [](char b) { return b != '(' && b != ')' && b != '\\' && b != '\r'; };
    if (plain(two[0]) && plain(two[1])) {
        out.append(two, 2);
        return;
    }
    for (const char b : two) {
        if (b == '(' || b == ')' || b == '\\')
            out += '\\';
        if (b == '\r')
            out += "\\r";
        else
            out += b;
    }
}

// A text string for the page's operators, such as an /ActualText: UTF-16BE
// with its byte order mark, as a literal string (half the bytes of the
// hexadecimal form).
void appendTextString(QByteArray &out, QStringView text)
{
    out += "(\xFE\xFF";
    for (QChar c : text)
        appendTwoBytes(out, c.unicode());
    out += ')';
}

// A number for the page's operators: at most three decimals, no trailing
// zeros (made without printf, which the text of every glyph would pay for).
void appendNumber(QByteArray &out, double v)
{
    long long m = std::llround(v * 1000);
    char buf[32];
    char *end = buf + sizeof buf;
    char *p = end;
    const bool negative = m < 0;
    if (negative)
        m = -m;
    int frac = int(m % 1000);
    long long whole = m / 1000;
    if (frac) {
        int digits = 3;
        while (frac % 10 == 0) {
            frac /= 10;
            --digits;
        }
        for (int i = 0; i < digits; ++i, frac /= 10)
            *--p = char('0' + frac % 10);
        *--p = '.';
    }
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    if (negative)
        *--p = '-';
    out.append(p, end - p);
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

// Invisible marks of direction: left-to-right, right-to-left.
constexpr char16_t kLrm = 0x200E;
constexpr char16_t kRlm = 0x200F;
// The /ActualText of glyphs whose text another span gives: poppler passes
// over a NUL and pdfium gives nothing for it, where a mark would stand in
// the text they copy.
constexpr char16_t kNothing = 0x0000;

bool strongRightToLeft(QChar c)
{
    return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
}

// The /ActualText of a right-to-left word, for the readers that take it
// (poppler, pdfium): they take its characters as if drawn from the left
// and turn every right-to-left stretch around, which leaves the word as
// typed when it is stored turned around. Around that: poppler turns a
// stretch only from a right-to-left letter up to a digit or a separator
// (".", ",", ":", "%", "+", "-" and the like), and pdfium mirrors the
// quotation marks and brackets it turns (« into »), which poppler does
// not. So the word is stored as a right-to-left mark (which starts the
// stretch where the word ends in a mark or a separator), then the
// punctuation that ends it, its letters turned around, then the
// punctuation that opens it; punctuation that holds a quotation mark or a
// bracket stands as typed between two left-to-right marks, where neither
// reader turns or mirrors it. A word that ends in a right-to-left letter
// starts its stretch with that letter and goes without the mark: poppler's
// Find takes the mark for a character of the text, so a phrase of such
// words is found only without it. Read back as typed by poppler in reading
// order and by pdfium, but for the direction marks (which print nothing);
// pdftotext -raw puts a separator that ends the word before it.
//   turnedForReaders("«سلام.»") == "\u200F\u200E.»\u200E" "مالس" "\u200E«\u200E"
//   turnedForReaders("سلام") == "مالس"
QString turnedForReaders(QStringView word)
{
    auto edge = [](QChar c) { return (c.isPunct() || c.isSymbol()) && !strongRightToLeft(c); };
    auto mirrored = [](QChar c) {
        const QChar::Category k = c.category();
        return k == QChar::Punctuation_Open || k == QChar::Punctuation_Close || k == QChar::Punctuation_InitialQuote
               || k == QChar::Punctuation_FinalQuote;
    };
    qsizetype from = 0, to = word.size();
    while (from < to && edge(word.at(from)))
        ++from;
    while (to > from && edge(word.at(to - 1)))
        --to;
    QString out;
    out.reserve(word.size() + 5);
    if (word.isEmpty() || !strongRightToLeft(word.back()))
        out += QChar(kRlm);
    auto punctuation = [&](QStringView p) {
        if (std::any_of(p.begin(), p.end(), mirrored)) {
            out += QChar(kLrm);
            out += p;
            out += QChar(kLrm);
        } else {
            for (qsizetype i = p.size(); i-- > 0;)
                out += p.at(i);
        }
    };
    punctuation(word.mid(to));
    // The letters turned around by code point (a surrogate pair stays a
    // pair): the readers turn marks and letters alike. Where they end in a
    // mark after punctuation, another right-to-left mark keeps the mark in
    // the stretch of its letters.
    if (to < word.size() && to > from && !strongRightToLeft(word.at(to - 1)))
        out += QChar(kRlm);
    for (qsizetype i = to; i-- > from;) {
        if (word.at(i).isLowSurrogate() && i > from && word.at(i - 1).isHighSurrogate()) {
            out += word.at(i - 1);
            out += word.at(i);
            --i;
        } else {
            out += word.at(i);
        }
    }
    punctuation(word.first(from));
    return out;
}

// The characters of a cluster, one by one (a surrogate pair is one).
QStringList characters(QStringView chars)
{
    QStringList out;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const qsizetype n = chars.at(i).isHighSurrogate() && i + 1 < chars.size() && chars.at(i + 1).isLowSurrogate() ? 2 : 1;
        out << chars.mid(i, n).toString();
        i += n - 1;
    }
    return out;
}

// bytes as a zlib stream (FlateDecode) at deflate's level.
QByteArray deflated(const QByteArray &bytes, int level)
{
    return qCompress(bytes, level).mid(4);  // after the length qCompress puts in front
}

// A glyph id as two bytes of a literal string.
void appendGlyph(QByteArray &out, quint32 id) { appendTwoBytes(out, quint16(id & 0xFFFF)); }

}  // namespace

// ---- the device --------------------------------------------------------------------------

struct PdfKitPodofoDevice::Impl {
    // A font file as the document embeds it, as a subset, with one Type 0
    // font for each text a glyph shows: a ToUnicode map gives a glyph one
    // text, so a glyph drawn for other characters too (a form shared by two
    // letters, a cluster's characters) goes through a further font over the
    // same embedded file; a glyph that carries a whole cluster is as wide
    // as the cluster there (its own descendant font's widths), so that a
    // reader gives the cluster's characters the cluster's room. Made when a
    // page first uses them and filled in when the file is written.
    struct Embedded {
        struct Layer {
            PdfObject *font = nullptr;
            QByteArray resource;        // its name in the pages' resources
            std::vector<QString> text;  // by glyph: the characters it shows
            std::vector<char> set;      // by glyph: its text is set (kBlankKept: kept for a blank)
            std::vector<double> width;  // by glyph: its width (1/1000 of the size), -1 its own
            bool ownWidths = false;     // some glyph is not as wide as its own
        };
        std::shared_ptr<FontProgram> program;
        std::vector<Layer> layers;
        // Its glyph of a blank (U+0020) where that glyph has no ink, else -1.
        qint64 blank = -1;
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
    // The text state in force there, which outlasts a text object: the
    // font (a layer of an embedded font, null: none yet), its size, and
    // whether glyphs are drawn invisibly (3 Tr).
    Embedded *textFont = nullptr;
    int textLayer = -1;
    double textSize = 0;
    bool invisible = false;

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
    // The layer of e in which glyph g shows text (made when none does):
    // the layer `prefer` where it can, else the first that can.
    int layerFor(Embedded &e, quint32 g, QStringView text, double width, int prefer = -1);
    static constexpr char kBlankKept = 2;
    Embedded::Layer &addLayer(Embedded &e);
    // The layer's font in the open page's resources.
    const QByteArray &useLayer(Embedded::Layer &layer);
    int layerCount = 0;
    // The embedded fonts of a face's chain, by place in the chain.
    std::vector<std::vector<Embedded *>> chainFonts;
    void writeFonts();
    QByteArray write();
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
    const textfile::Result written = textfile::writeBytes(file, d->write(), {permissions});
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
    d->textFont = nullptr;
    d->textLayer = -1;
    d->textSize = 0;
    d->invisible = false;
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

const FontChain &PdfKitPodofoDevice::chain(int font) const { return *d->fonts.at(size_t(font)); }

ftext::Shaped PdfKitPodofoDevice::shape(int font, const QString &word, bool rtl)
{
    return d->fonts.at(size_t(font))->shape(word, rtl);
}

PdfKitPodofoDevice::Impl::Embedded &PdfKitPodofoDevice::Impl::embed(const std::shared_ptr<FontProgram> &program)
{
    Embedded &e = embedded[program->path()];
    if (!e.program) {
        e.program = program;
        // Its blank is kept for a blank in its first layer, where the words'
        // glyphs mostly are, before any other text takes that glyph (a
        // joiner drawn with it): the blanks between words go without a font
        // change. The first blank drawn sets its width.
        const quint32 id = program->glyph(u' ');
        e.blank = id != 0 && program->outline(id, 1, 0, 0).isEmpty() ? qint64(id) : -1;
        if (e.blank >= 0)
            addLayer(e).set[size_t(e.blank)] = kBlankKept;
    }
    return e;
}

int PdfKitPodofoDevice::Impl::layerFor(Embedded &e, quint32 g, QStringView text, double width, int prefer)
{
    auto take = [&](Embedded::Layer &l) {
        l.set[g] = 1;
        l.text[g] = text.toString();
        l.width[g] = width;
        l.ownWidths = l.ownWidths || width >= 0;
    };
    auto fits = [&](size_t i) {
        Embedded::Layer &l = e.layers[i];
        if (!l.set[g] || (l.set[g] == kBlankKept && text == u" ")) {
            take(l);
            return true;
        }
        return l.set[g] == 1 && l.text[g] == text && l.width[g] == width;
    };
    if (prefer >= 0 && size_t(prefer) < e.layers.size() && fits(size_t(prefer)))
        return prefer;
    for (size_t i = 0; i < e.layers.size(); ++i)
        if (fits(i))
            return int(i);
    take(addLayer(e));
    return int(e.layers.size()) - 1;
}

PdfKitPodofoDevice::Impl::Embedded::Layer &PdfKitPodofoDevice::Impl::addLayer(Embedded &e)
{
    Embedded::Layer &l = e.layers.emplace_back();
    l.font = objects().CreateObject("Font");
    l.resource = "VF" + QByteArray::number(++layerCount);
    const size_t glyphs = size_t(e.program->glyphCount()) + 1;
    l.text.resize(glyphs);
    l.set.resize(glyphs, 0);
    l.width.resize(glyphs, -1);
    return l;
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
                              double baseline, const QString &text, const ftext::Glyph *glyphs, qsizetype count, bool rtl,
                              bool rtlLine, bool endsLine, const Joined &joined)
{
    d->needOpen();
    const FontChain &chain = *d->fonts.at(size_t(font));
    if (d->chainFonts.size() <= size_t(font))
        d->chainFonts.resize(size_t(font) + 1);
    std::vector<Impl::Embedded *> &fonts = d->chainFonts[size_t(font)];
    if (fonts.size() < chain.programs().size())
        fonts.resize(chain.programs().size(), nullptr);  // the chain grows with what it finds
    d->setFill(colour);

    // Where each glyph's pen stands and where the glyph stands (its
    // origin), from x, as the layout set them, left to right.
    std::vector<double> pen(static_cast<size_t>(count) + 1), at(static_cast<size_t>(count));
    for (qsizetype k = 0; k < count; ++k) {
        at[size_t(k)] = pen[size_t(k)] + glyphs[k].dx * size;
        pen[size_t(k) + 1] = pen[size_t(k)] + glyphs[k].advance * size + (glyphs[k].blank ? wordSpacing : 0);
    }
    auto embedded = [&](const ftext::Glyph &g) -> Impl::Embedded & {
        Impl::Embedded *&e = fonts[size_t(g.font)];
        if (!e)
            e = &d->embed(chain.programs().at(size_t(g.font)));
        if (g.id > quint32(e->program->glyphCount()))
            throwPdfKitFailure(PdfKitWriter::errFont, QStringLiteral("no glyph %1 in %2").arg(g.id).arg(e->program->path()));
        return *e;
    };

    // The glyphs are drawn in reading order (a right-to-left run from its
    // right end), each at its place: a reader that keeps the page's order
    // and takes each glyph's text (mutool) gives the text as written. What
    // each glyph shows: a cluster of one glyph its characters. A cluster of
    // several (a letter with its marks, a syllable with a vowel before its
    // consonant, a split vowel): its characters spread over the glyphs that
    // take room on the line, in drawing order (a split vowel in its
    // canonical parts, where that gives each such glyph one), the last
    // taking what is left; its marks, and room-taking glyphs beyond the
    // characters, are drawn as outlines, which no reader takes for text
    // (readers take a mark's place inside its letter for a gap before the
    // next one, and pdfium a mark raised off the baseline for a line of its
    // own). Where a character lies outside the Basic Multilingual Plane
    // (mutool gives those one to a glyph only), the characters go one to a
    // glyph, the last taking what is left and glyphs beyond them drawn as
    // outlines.
    //   Each word of a right-to-left run, each word of a right-to-left
    // line, each word with a cluster of several glyphs or a format
    // character (a joiner) and a typed hyphen that ends the line are spans
    // with an /ActualText, which the readers that take it (poppler, pdfium)
    // take in place of the glyphs' text (mutool and pdf.js take the
    // glyphs'): a right-to-left word's stored for them to turn back
    // (turnedForReaders; on a left-to-right line a left-to-right mark after
    // it keeps the blank after it out of it), the first word of a
    // left-to-right run of a right-to-left line's after a right-to-left mark
    // (at its left, it keeps the blank after it out of the number or word
    // in poppler's reading order; the run's other words go without it, so
    // that poppler's Find, which takes the mark for a character of the
    // text, finds a phrase of the run, a name, whole), any other as typed,
    // a hyphen's then followed by a left-to-right mark (pdfium takes
    // a hyphen that ends a line for one it may drop, and gives U+FFFE). A
    // span holds no blank and never more than a word: readers give a span's
    // text a share each of its room, and pdfium a span that is not one word
    // a blank of its own inside the word (only the span of a word a large
    // letter goes with has a blank in its text, "I am" over "am", which
    // every reader measured gives as typed).
    //   poppler places a span's text from where its first glyph is drawn to
    // where its last glyph ends. A right-to-left word is drawn from its right
    // end, so that would run backwards, from its last letter's left to its
    // first letter's right, and poppler would set each such word on a line
    // of its own, out of the line's order, where Find finds no phrase. So on
    // a right-to-left line such a span opens with a glyph at the word's left
    // edge and closes with one at its right edge (mark), each of no width
    // and invisible: mutool leaves them out of its text, and what they
    // show is a blank, which its search takes with the blank beside it;
    // pdfium and poppler read the span's /ActualText in their place. A word
    // that ends a run that another run follows on the line gets none (its
    // closing blank would stand between it and that run).
    struct Drawn {
        qsizetype glyph;
        QStringView shows;  // empty: drawn as an outline
        int width;          // in 1/1000 of the size where not its own advance, else -1
        int span = -1;      // the /ActualText span it stands in
    };
    std::vector<Drawn> drawn;
    drawn.reserve(size_t(count));
    std::vector<QString> made;  // texts made here for glyphs to show (a move keeps a text where it is)
    auto keep = [&](QString t) -> QStringView {
        made.push_back(std::move(t));
        return made.back();
    };
    // The characters a glyph's cluster shows (a dingbat's as the symbol
    // it draws).
    const bool dingbatFont = d->dingbats.contains(font);
    auto shown = [&](const ftext::Glyph &g) {
        const QStringView chars = QStringView(text).mid(g.cluster, g.clusterLength);
        return dingbatFont && g.font == 0 ? symbolText(chars) : chars.toString();
    };
    // The word being drawn: where its glyphs start among those drawn, and
    // whether it is a span.
    std::vector<QString> spanText;
    size_t wordStart = 0;
    // A word that runs over runs (a large first letter and the rest of its
    // word, or a large letter that is a word of its own and the word after
    // it) is whole in the span of its last piece (the run's first word,
    // after the blanks it opens with), and its other pieces' spans show
    // nothing (kNothing): poppler's Find finds it and readers copy it whole
    // (mutool and pdf.js read the glyphs, which give it as typed).
    const bool joins = !rtl && !joined.before.isEmpty();
    bool firstWord = true;
    bool hidden = false;      // the word goes on in the next run
    bool wordSpan = joins;
    bool hyphenEnds = false;  // the word is a typed hyphen's, ending the line
    bool runMarked = false;   // a left-to-right run of a right-to-left line has its mark
    auto endWord = [&] {
        const bool any = wordStart < drawn.size();
        if (wordSpan && any) {
            QString chars;  // its clusters in reading order
            for (size_t k = wordStart; k < drawn.size(); ++k) {
                drawn[k].span = int(spanText.size());
                const ftext::Glyph &g = glyphs[drawn[k].glyph];
                if (k == wordStart || g.cluster != glyphs[drawn[k - 1].glyph].cluster)
                    chars += shown(g);
            }
            if (rtl)
                chars = turnedForReaders(chars) + (rtlLine ? QString() : QString(QChar(kLrm)));
            else if (rtlLine && !std::exchange(runMarked, true))
                chars.prepend(QChar(kRlm));
            if (joins && firstWord)
                chars.prepend(joined.before);
            if (hyphenEnds)
                chars += QChar(kLrm);
            spanText.push_back(hidden ? QString(QChar(kNothing)) : std::move(chars));
        }
        if (any)
            firstWord = false;
        wordStart = drawn.size();
        wordSpan = joins && firstWord;
        hyphenEnds = false;
    };
    // A glyph's room in the reader's eyes, in 1/1000 of the size (-1: its
    // own advance).
    auto roomOf = [&](const Impl::Embedded &e, quint32 id, double room) {
        const int own = int(std::lround(e.program->advance(id) * 1000));
        const int wide = std::max(0, int(std::lround(room / size * 1000)));
        return std::abs(wide - own) <= 1 ? -1 : wide;
    };
    auto widthOf = [&](qsizetype glyph) {
        const ftext::Glyph &g = glyphs[glyph];
        return g.advance == 0 ? 0 : (g.widened ? roomOf(embedded(g), g.id, pen[size_t(glyph) + 1] - at[size_t(glyph)]) : -1);
    };
    auto bmp = [](QStringView t) { return std::none_of(t.begin(), t.end(), [](QChar c) { return c.isSurrogate(); }); };
    std::vector<qsizetype> carriers;
    // Where the glyphs that are not blanks end, in drawing order.
    qsizetype lastInk = count;
    while (lastInk > 0 && glyphs[rtl ? count - lastInk : lastInk - 1].blank)
        --lastInk;
    for (qsizetype i = 0; i < count;) {
        auto glyphAt = [&](qsizetype k) { return rtl ? count - 1 - k : k; };  // the k-th glyph drawn
        const qsizetype first = glyphAt(i);
        qsizetype n = 1;
        while (i + n < count && glyphs[glyphAt(i + n)].cluster == glyphs[first].cluster)
            ++n;
        const ftext::Glyph &g = glyphs[first];
        const QStringView chars = QStringView(text).mid(g.cluster, g.clusterLength);
        if (g.blank) {
            endWord();
        } else {
            wordSpan = wordSpan || rtl || rtlLine || n > 1
                       || std::any_of(chars.begin(), chars.end(), [](QChar c) {
                              return c.unicode() >= 0xAD && c.category() == QChar::Other_Format;  // none below the soft hyphen
                          });
            if (i + n == lastInk && endsLine && !rtl && chars == u"-") {
                wordSpan = true;
                hyphenEnds = true;
            }
        }
        if (n == 1) {
            // A glyph that takes no room on the line (a joiner, a zero-width
            // space shown as a blank) takes none in a reader's eyes either.
            drawn.push_back({first, dingbatFont && g.font == 0 ? keep(symbolText(chars)) : chars, widthOf(first)});
            ++i;
            if (g.blank)
                wordStart = drawn.size();
            continue;
        }
        QStringList parts = characters(chars);
        // The glyphs that carry the characters, from 0 in drawing order.
        carriers.clear();
        if (bmp(chars)) {
            for (qsizetype k = 0; k < n; ++k)
                if (glyphs[glyphAt(i + k)].advance > 0)
                    carriers.push_back(k);
            if (carriers.empty())
                carriers.push_back(0);
            if (qsizetype(carriers.size()) > parts.size()) {
                const QStringList canonical = characters(chars.toString().normalized(QString::NormalizationForm_D));
                if (canonical.size() > parts.size())
                    parts = canonical;
            }
        } else {
            for (qsizetype k = 0; k < n; ++k)
                carriers.push_back(k);
        }
        for (qsizetype k = 0, c = 0; k < n; ++k) {
            const qsizetype glyph = glyphAt(i + k);
            QStringView shows;
            if (c < qsizetype(carriers.size()) && carriers[size_t(c)] == k) {
                if (c < parts.size())
                    shows = keep(c + 1 < qsizetype(carriers.size()) ? parts.at(c) : QStringList(parts.mid(c)).join(QString()));
                ++c;
            }
            drawn.push_back({glyph, shows, shows.isEmpty() ? -1 : widthOf(glyph)});
        }
        i += n;
        if (g.blank)
            wordStart = drawn.size();
    }
    if (joined.goesOn && !rtl) {
        wordSpan = true;
        hidden = true;
    }
    endWord();

    // One text object; the pen moves to each glyph's place; outlines after.
    // The font, its size and the render mode outlast the text object: each
    // is written where it changes on the page.
    QByteArray out;
    out.reserve(64 + 12 * qsizetype(drawn.size()));
    out += "BT\n";
    QByteArray outlines;
    bool open = false;  // a TJ array with a string in it
    bool inString = false;
    bool placed = false;  // the text matrix is set
    double cursor = 0;    // where the text position stands, from x
    int span = -1;        // the /ActualText span open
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
    auto begin = [&] {
        if (!open)
            out += '[';
        open = true;
    };
    auto number = [&](double v) {
        closeString();
        begin();
        appendNumber(out, v);
        out += ' ';
    };
    auto renderMode = [&](bool invisible) {
        if (d->invisible == invisible)
            return;
        flush();
        out += invisible ? "3 Tr\n" : "0 Tr\n";
        d->invisible = invisible;
    };
    // The text matrix stands at the first glyph drawn; the pen moves from
    // there.
    const auto firstShown = std::find_if(drawn.begin(), drawn.end(), [](const Drawn &dr) { return !dr.shows.isEmpty(); });
    const double origin = firstShown == drawn.end() ? 0 : at[size_t(firstShown->glyph)];
    // Sets layer's font (at size) and moves the pen to where (from x).
    auto moveTo = [&](Impl::Embedded &e, int layer, double where) {
        if (&e != d->textFont || layer != d->textLayer || size != d->textSize) {
            flush();
            out += '/';
            out += d->useLayer(e.layers[size_t(layer)]);
            out += ' ';
            appendNumber(out, size);
            out += " Tf\n";
            d->textFont = &e;
            d->textLayer = layer;
            d->textSize = size;
        }
        if (!placed) {
            out += "1 0 0 1 ";
            appendNumber(out, x + origin);
            out += ' ';
            appendNumber(out, d->openHeight - baseline);
            out += " Tm\n";
            placed = true;
            cursor = origin;
        }
        if (std::fabs(where - cursor) >= 0.0005)
            number(-(where - cursor) / size * 1000);
        cursor = where;
    };
    // Draws glyph id of layer at where, raised by dy, moving the pen by
    // advance (at 1 point).
    auto put = [&](Impl::Embedded &e, int layer, quint32 id, double where, double dy, double advance) {
        moveTo(e, layer, where);
        if (dy != 0) {
            flush();
            appendNumber(out, dy * size);
            out += " Ts\n";
        }
        begin();
        if (!inString)
            out += '(';
        inString = true;
        appendGlyph(out, id);
        cursor = where + advance * size;
        if (dy != 0) {
            flush();
            out += "0 Ts\n";
        }
    };
    auto advanceOf = [&](const Drawn &dr) {
        return dr.width >= 0 ? dr.width / 1000.0 : embedded(glyphs[dr.glyph]).program->advance(glyphs[dr.glyph].id);
    };
    // Where each span's glyphs stand, from its left edge to its right one,
    // and which of them is drawn last: for the spans of a right-to-left run
    // of a right-to-left line.
    struct Extent {
        double left = std::numeric_limits<double>::max();
        double right = std::numeric_limits<double>::lowest();
        size_t last = 0;
        int glyphs = 0;
    };
    std::vector<Extent> extents(rtl && rtlLine ? spanText.size() : 0);
    for (size_t k = 0; k < drawn.size() && !extents.empty(); ++k) {
        const Drawn &dr = drawn[k];
        if (dr.span < 0 || dr.shows.isEmpty())
            continue;
        Extent &ex = extents[size_t(dr.span)];
        const double where = at[size_t(dr.glyph)];
        ex.left = std::min(ex.left, where);
        ex.right = std::max(ex.right, where + advanceOf(dr) * size);
        ex.last = k;
        ++ex.glyphs;
    }
    // A word that ends the run where another run follows it on the line
    // gets no marks: mutool's search and pdf.js would take a mark for a
    // blank between it and the next run.
    if (!endsLine && !extents.empty())
        extents.pop_back();
    // A mark of a span's edge for poppler: glyph 0 (.notdef, which text
    // seldom draws) showing a blank, with no width (it moves the pen by
    // nothing), invisible (3 Tr: a visible mark breaks mutool's lines at a
    // size of 0 and pdfium's words at the word's size), as near to `edge`
    // as the pen goes there and back again in steps of an eighth of the
    // size, which every reader adds and takes away again exactly (the
    // glyphs after it stand to the last bit where they stood without it).
    // None where the size is no whole number of eighths, or where the way
    // there crosses a power of two (the pen would come back a bit off).
    // It is drawn at the word's size in the word's font, in the layer in
    // force where it can be (else the first, where its letters mostly
    // are): seldom a font change, no size of 0 (poppler would take a size
    // of 0 left at the span's end for the word's), and no letter's place
    // in that layer taken by a blank. A span of one glyph needs none: its
    // glyph stands from its left edge to its right one. (The blank between
    // two words stays visible, between the marks: mutool leaves invisible
    // text out, the blank too; and outside the words' spans, where pdfium
    // loses words that hold one.)
    auto mark = [&](Impl::Embedded &e, double edge) {
        const double step = size / 8;
        const double from = placed ? cursor : origin;
        const double steps = std::floor(std::fabs(edge - from) / step + 1e-9);
        if (steps < 1 || size * 8 != std::round(size * 8))
            return;
        const double pen = x + from, there = pen + std::copysign(steps * step, edge - from);
        if (there <= 0 || std::ilogb(there) > std::ilogb(pen))
            return;
        const int layer = d->layerFor(e, 0, u" ", 0, d->textFont == &e ? d->textLayer : -1);
        moveTo(e, layer, from);
        const double units = std::copysign(125 * steps, cursor - edge);
        // The way there and back in the mark's own array where it opens
        // the span (the way back opens the word's), else in the word's
        // array and the mark's.
        const bool opens = !open;
        if (!opens)
            number(units);
        renderMode(true);
        if (opens)
            number(units);
        begin();
        out += '(';
        appendGlyph(out, 0);
        out += ')';
        if (!opens) {
            out += ' ';
            appendNumber(out, -units);
        }
        out += "] TJ\n";
        open = false;
        renderMode(false);
        if (opens)
            number(-units);
    };
    for (size_t k = 0; k < drawn.size(); ++k) {
        const Drawn &dr = drawn[k];
        const ftext::Glyph &g = glyphs[dr.glyph];
        Impl::Embedded &e = embedded(g);
        const double where = at[size_t(dr.glyph)];
        if (dr.shows.isEmpty()) {
            outlines += e.program->outline(g.id, size, x + where, d->openHeight - baseline + g.dy * size);
            continue;
        }
        const Extent *extent =
                dr.span >= 0 && size_t(dr.span) < extents.size() && extents[size_t(dr.span)].glyphs > 1 ? &extents[size_t(dr.span)] : nullptr;
        if (dr.span != span) {
            flush();
            if (span >= 0)
                out += "EMC\n";
            if (dr.span >= 0) {
                out += "/Span <</ActualText ";
                appendTextString(out, spanText[size_t(dr.span)]);
                out += ">> BDC\n";
                if (extent)
                    mark(e, extent->left);
            }
            span = dr.span;
        }
        renderMode(false);
        if (g.blank && d->textFont && d->textFont != &e && d->textFont->blank >= 0 && d->textSize == size) {
            // A blank between words, which prints nothing: in the font in
            // force where it has one (no font change for it), as wide as
            // its own, so that every reader moves the pen to the last bit
            // as before.
            Impl::Embedded &in = *d->textFont;
            const auto id = quint32(in.blank);
            const double own = e.program->advance(g.id);
            const double width = own == in.program->advance(id) ? -1 : own * 1000;
            put(in, d->layerFor(in, id, u" ", width, d->textLayer), id, where, 0, own);
        } else {
            put(e, d->layerFor(e, g.id, dr.shows, dr.width), g.id, where, g.dy, advanceOf(dr));
        }
        if (extent && extent->last == k)
            mark(e, extent->right);
    }
    flush();
    if (span >= 0)
        out += "EMC\n";
    out += "ET\n";
    out += outlines;
    d->painter->GetCanvas()->Append(out.constData(), size_t(out.size()));
}

QByteArray PdfKitPodofoDevice::Impl::write()
{
    // The objects that are no streams (pages, links, outline entries, the
    // fonts' dictionaries: most of a book's objects) go compressed into
    // object streams, and where each object stands into a compressed
    // cross-reference stream (PDF 1.5): written one by one with a table of
    // 20 bytes an object, they were a quarter of a long book's PDF.
    PdfVecObjects &all = objects();
    std::vector<const PdfObject *> objs(all.begin(), all.end());
    std::sort(objs.begin(), objs.end(), [](const PdfObject *a, const PdfObject *b) { return a->Reference() < b->Reference(); });
    const PdfObject *trailer = doc->GetTrailer();
    quint32 next = objs.empty() ? 1 : quint32(objs.back()->Reference().ObjectNumber()) + 1;
    struct Entry {
        quint8 type = 0;  // 0 free, 1 at an offset, 2 in an object stream
        quint64 field2 = 0;
        quint32 field3 = 0;
    };
    std::vector<Entry> xref;
    auto entry = [&](quint32 number) -> Entry & {
        if (xref.size() <= number)
            xref.resize(number + 1);
        return xref[number];
    };
    entry(0) = {0, 0, 65535};

    PdfRefCountedBuffer buffer;
    PdfOutputDevice out(&buffer);
    out.Print("%%PDF-%s\n%%\xE2\xE3\xCF\xD3\n", s_szPdfVersionNums[doc->GetPdfVersion()]);
    auto writeRaw = [&](const QByteArray &bytes) { out.Write(bytes.constData(), size_t(bytes.size())); };
    auto valueOf = [](const PdfObject &o) {
        PdfRefCountedBuffer b;
        PdfOutputDevice dev(&b);
        o.Write(&dev, ePdfWriteMode_Compact, nullptr);
        return QByteArray(b.GetBuffer(), qsizetype(dev.GetLength()));
    };
    auto flated = [](const QByteArray &bytes) { return deflated(bytes, 6); };
    // A stream of our own (an object stream, the cross-reference stream).
    auto writeStream = [&](quint32 number, const QByteArray &dict, const QByteArray &data) {
        entry(number) = {1, quint64(out.Tell()), 0};
        writeRaw(QByteArray::number(number) + " 0 obj\n<<" + dict + "/Filter/FlateDecode/Length " + QByteArray::number(data.size())
                 + ">>\nstream\n" + data + "\nendstream\nendobj\n");
    };

    constexpr int kPerStream = 100;
    QByteArray head;
    std::unique_ptr<PdfRefCountedBuffer> bodyBuffer;
    std::unique_ptr<PdfOutputDevice> body;  // the objects' values, one after the other
    int packed = 0;
    quint32 packNumber = 0;
    auto endPack = [&] {
        if (packed == 0)
            return;
        writeStream(packNumber, "/Type/ObjStm/N " + QByteArray::number(packed) + "/First " + QByteArray::number(head.size()),
                    flated(head + QByteArray::fromRawData(bodyBuffer->GetBuffer(), qsizetype(body->GetLength()))));
        head.clear();
        body.reset();
        bodyBuffer.reset();
        packed = 0;
    };
    for (const PdfObject *o : objs) {
        const PdfReference &ref = o->Reference();
        const auto number = quint32(ref.ObjectNumber());
        if (o->HasStream() || ref.GenerationNumber() != 0) {
            entry(number) = {1, quint64(out.Tell()), quint32(ref.GenerationNumber())};
            o->WriteObject(&out, ePdfWriteMode_Compact, nullptr);
            continue;
        }
        if (packed == 0) {
            packNumber = next++;
            bodyBuffer = std::make_unique<PdfRefCountedBuffer>();
            body = std::make_unique<PdfOutputDevice>(bodyBuffer.get());
        }
        head += QByteArray::number(number) + ' ' + QByteArray::number(qulonglong(body->Tell())) + ' ';
        o->Write(body.get(), ePdfWriteMode_Compact, nullptr);
        body->Print("\n");
        entry(number) = {2, packNumber, quint32(packed)};
        if (++packed == kPerStream)
            endPack();
    }
    endPack();

    // The cross-reference stream, which carries the trailer's entries.
    const quint32 xrefNumber = next++;
    const quint64 xrefAt = out.Tell();
    entry(xrefNumber) = {1, xrefAt, 0};
    // Each entry: its type, an offset (or an object stream's number) in as
    // many bytes as the largest needs, and a generation (or an index).
    int wide = 1;
    for (const Entry &e : xref)
        while (wide < 8 && (e.field2 >> (8 * wide)) != 0)
            ++wide;
    QByteArray table;
    table.reserve(qsizetype(xref.size()) * (3 + wide));
    for (const Entry &e : xref) {
        table += char(e.type);
        for (int shift = 8 * (wide - 1); shift >= 0; shift -= 8)
            table += char((e.field2 >> shift) & 0xFF);
        table += char((e.field3 >> 8) & 0xFF);
        table += char(e.field3 & 0xFF);
    }
    QByteArray dict = "/Type/XRef/W[1 " + QByteArray::number(wide) + " 2]/Size " + QByteArray::number(qulonglong(xref.size()));
    for (const char *key : {"Root", "Info"})
        if (const PdfObject *value = trailer->GetDictionary().GetKey(PdfName(key)))
            dict += '/' + QByteArray(key) + ' ' + valueOf(*value);
    // The file's identifier, from what it holds.
    const QByteArray id = QCryptographicHash::hash(QByteArray(buffer.GetBuffer(), qsizetype(out.GetLength())), QCryptographicHash::Md5).toHex();
    dict += "/ID[<" + id + "><" + id + ">]";
    writeStream(xrefNumber, dict, flated(table));
    writeRaw("startxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n");
    return QByteArray(buffer.GetBuffer(), qsizetype(out.GetLength()));
}

void PdfKitPodofoDevice::Impl::compressPages()
{
    // At deflate's level 5: a fifth less time than its default, which the
    // pages of a long book are a quarter of the run's time for, at 3% more
    // bytes.
    auto compress = [&](PdfObject *o) {
        if (!o || !o->HasStream() || o->GetDictionary().HasKey("Filter"))
            return;
        char *data = nullptr;
        pdf_long length = 0;
        o->GetStream()->GetCopy(&data, &length);
        const QByteArray flated = deflated(QByteArray::fromRawData(data, qsizetype(length)), 5);
        podofo_free(data);
        PdfMemoryInputStream in(flated.constData(), pdf_long(flated.size()));
        o->GetStream()->SetRawData(&in, pdf_long(flated.size()));
        o->GetDictionary().AddKey("Filter", PdfName("FlateDecode"));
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
            if (std::any_of(e.layers.begin(), e.layers.end(), [g](const Embedded::Layer &l) { return l.set[g] == 1; })) {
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

        // The descendant font: the glyphs' widths (neighbours in one list),
        // each as wide as width(glyph) says.
        auto descendant = [&](const std::vector<quint32> &members, const std::function<double(quint32)> &width) {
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
            for (quint32 glyph : members) {
                if (run.empty() || glyph != last + 1) {
                    endRun();
                    first = glyph;
                }
                run.push_back(PdfVariant(width(glyph)));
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
            return cid;
        };
        PdfObject *cid = nullptr;  // shared by the layers of the glyphs' own widths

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
                if (layer.set[glyph] == 1 && !layer.text[glyph].isEmpty())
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

            PdfObject *own = nullptr;
            if (layer.ownWidths) {
                std::vector<quint32> members;
                for (quint32 glyph : glyphs)
                    if (layer.set[glyph] == 1)
                        members.push_back(glyph);
                own = descendant(members, [&](quint32 glyph) {
                    return layer.width[glyph] >= 0 ? double(layer.width[glyph]) : p.advance(glyph) * 1000;
                });
            } else if (!cid) {
                cid = descendant(glyphs, [&](quint32 glyph) { return p.advance(glyph) * 1000; });
            }
            PdfDictionary &f = layer.font->GetDictionary();
            f.AddKey("Subtype", PdfName("Type0"));
            f.AddKey("BaseFont", PdfName(name.constData()));
            f.AddKey("Encoding", PdfName("Identity-H"));
            PdfArray descendants;
            descendants.push_back(own ? own->Reference() : cid->Reference());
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
