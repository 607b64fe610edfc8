/*
 * Turns a sequence of writer calls into PDF drawing, navigation and document operations on a
 * device, with PoDoFo as the default device. Each public call first records itself through note().
 * It then runs its work inside guard(), which turns any thrown failure into a single Event_Error
 * report and a false, -1 or zero result. The writer state shared by these calls includes whether a
 * document is open, the open page (m_open, 0-based, -1 when none), the text state and text area,
 * font ids, destinations and per-page ink. Calls must come in order: CreateNewPDF, then Append or
 * EditPage before anything is drawn, then CloseFile to save. Text goes through layOut, which keeps
 * the last layout so that measuring and then writing the same text lays it out only once.
 */
#include "pdf/pdfkitwriter.h"

#include "pdf/pdfkitpodofo.h"
#include "kits/safefile.h"

#include <podofo/podofo.h>

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Tolerance for the overflow test in WriteFText: a line whose bottom passes the area's bottom by
// no more than 1e-6 still fits, so rounding alone never forces a page break.
constexpr double kEps = 1e-6;

// The weight sits in the bits above bit 20, and 600 or more counts as bold: a style of 700 << 20
// gives 700 and is bold, 400 << 20 gives 400 and is not.
bool isBold(int style) { return (style >> 20) >= 600; }
bool isItalic(int style) { return (style & PdfKitWriter::fsItalic) != 0; }

// Fails unless v is a finite number above 0 (or 0 itself, when zero is).
void needSize(const char *op, double v, bool zero = false)
{
    // needSize("SetLeading", 0, true) passes and needSize("SetFont", 0) fails; NaN, infinities and
    // negatives fail in every case.
    if (!std::isfinite(v) || v < 0 || (v == 0 && !zero))
        throwPdfKitFailure(PdfKitWriter::errArgument,
                QStringLiteral("%1: bad value %2").arg(QLatin1String(op)).arg(v));
}

// True for an empty list; one NaN or infinity among the values makes it false.
bool finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

QString describe(const PoDoFo::PdfError &e)
{
    // The error's message text, or its name when the message is empty, followed by the first
    // non-empty detail found on the error's call stack.
    QString message = QString::fromUtf8(PoDoFo::PdfError::ErrorMessage(e.GetError()));
    if (message.isEmpty())
        message = QString::fromUtf8(PoDoFo::PdfError::ErrorName(e.GetError()));
    for (const PoDoFo::PdfErrorInfo &info : e.GetCallstack()) {
        if (!info.GetInformation().empty()) {
            message += QStringLiteral(": ") + QString::fromStdString(info.GetInformation());
            break;
        }
    }
    return message;
}

// A URI for a link annotation: printable ASCII stays, every other byte of
// its UTF-8 form is percent-encoded.
QByteArray uriBytes(const QString &url)
{
    // The URL is trimmed before encoding: "a b" becomes "a%20b" and "é" (UTF-8 C3 A9) becomes
    // "%C3%A9"; space and 0x7F are encoded, while a '%' already in the URL passes through as it
    // is.
    const QByteArray utf8 = url.trimmed().toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if (b > 0x20 && b < 0x7F) {
            out += ch;
        } else {
            out += '%';
            out += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        }
    }
    return out;
}

// Overloads that wrap note()'s arguments in QVariant; a quint32 (a colour, for example) is
// recorded as a qulonglong.
QVariant arg(const QString &v) { return v; }
QVariant arg(double v) { return v; }
QVariant arg(int v) { return v; }
QVariant arg(bool v) { return v; }
QVariant arg(quint32 v) { return qulonglong(v); }

}  // namespace

// Gives the layout its fonts through the writer, which caches and reports.
class PdfKitWriter::Fonts : public ftext::FontSource {
public:
    // Holds the writer by reference: font() goes through fontFor and its two caches, while faces
    // and word shaping come straight from the device.
    explicit Fonts(PdfKitWriter &w) : m_w(w) {}
    int font(const QString &name, int style, bool embed) override
    {
        return m_w.fontFor(name, style, embed);
    }
    const ftext::FontFace &face(int id) const override { return m_w.m_dev->face(id); }

protected:
    ftext::Shaped shapeWord(int id, const QString &word, bool rtl) override { return m_w.m_dev->shape(id, word, rtl); }

private:
    PdfKitWriter &m_w;
};

// The default writer draws through a PoDoFo device.
PdfKitWriter::PdfKitWriter() : PdfKitWriter(std::make_unique<PdfKitPodofoDevice>()) {}

PdfKitWriter::PdfKitWriter(std::unique_ptr<PdfKitDevice> device)
    : m_dev(std::move(device)), m_fonts(std::make_unique<Fonts>(*this))
{
    // The starting text state is Helvetica 10 in normal style; the font itself is loaded only when
    // text first needs it (ensureFont).
    m_text.fontName = QStringLiteral("Helvetica");
    m_text.fontStyle = fsNormal;
    m_text.size = 10;
}

PdfKitWriter::~PdfKitWriter() = default;

// ---- the edge: failures become the error event --------------------------------

void PdfKitWriter::fail(int code, const QString &message, int type)
{
    // The event is recorded before the handler runs. An exception thrown by the handler is caught
    // and logged here, so guard never lets a failure escape.
    note("Event_Error", code, message, type);
    try {
        Event_Error(code, message, type);
    } catch (...) {
        qWarning() << "PdfKitWriter: the error handler failed on" << code << message;
    }
}

template <typename F>
bool PdfKitWriter::guard(F &&work)
{
    // Returns true only when work finishes without throwing. A PdfKitFailure keeps its own code
    // with type etKit, a PoDoFo error keeps the library's code with type etLibrary, and every
    // other exception is reported as errUnexpected.
    try {
        work();
        return true;
    } catch (const PdfKitFailure &f) {
        fail(f.code, f.message, etKit);
    } catch (const PoDoFo::PdfError &e) {
        fail(int(e.GetError()), describe(e), etLibrary);
    } catch (const std::exception &e) {
        fail(errUnexpected, QString::fromLocal8Bit(e.what()), etLibrary);
    } catch (...) {
        fail(errUnexpected, QStringLiteral("unknown failure"), etLibrary);
    }
    return false;
}

template <typename... A>
void PdfKitWriter::note(const char *op, const A &...args)
{
    // The argument list is built only when the device records calls.
    if (m_dev->recordsCalls())
        m_dev->recordCall(QString::fromLatin1(op), QVariantList{arg(args)...});
}

void PdfKitWriter::needDocument() const
{
    if (!m_haveDocument)
        throwPdfKitFailure(errNoDocument, QStringLiteral("no PDF is open: CreateNewPDF comes first"));
}

void PdfKitWriter::needPage() const
{
    needDocument();
    if (m_open < 0)
        throwPdfKitFailure(errNoPage, QStringLiteral("no page is open: Append or EditPage comes first"));
}

// The built-in handler logs "code: message" as a warning and returns 0; the error type plays no
// part in it.
int PdfKitWriter::Event_Error(int errCode, const QString &errMessage, int errType)
{
    Q_UNUSED(errType);
    qWarning().noquote() << QString::number(errCode) + QStringLiteral(": ") + errMessage;
    return 0;
}

// The built-in page break ends the open page and appends a new one sized by the current
// SetPageWidth and SetPageHeight values; WriteFText then rereads the text area.
int PdfKitWriter::Event_PageBreak(double lastPosX, double lastPosY, bool pageBreak)
{
    Q_UNUSED(lastPosX);
    Q_UNUSED(lastPosY);
    Q_UNUSED(pageBreak);
    EndPage();
    Append();
    return 0;
}

// ---- document -------------------------------------------------------------------

bool PdfKitWriter::CreateNewPDF(const QString &file, int permissions)
{
    // The call is recorded before the guard runs, so calls that fail appear in the record as well.
    note("CreateNewPDF", file);
    return guard([&] {
        if (file.trimmed().isEmpty())
            throwPdfKitFailure(errArgument, QStringLiteral("CreateNewPDF: no file name"));
        // The document is marked closed first, so if newDocument throws, no document counts as
        // open. All per-document state is dropped: destinations, ink, font ids, the cached layout,
        // replacement counts and the outline and image counters.
        m_haveDocument = false;
        m_open = -1;
        m_dests.clear();
        m_ink.clear();
        m_fontIds.clear();
        m_laid.reset();
        m_fonts = std::make_unique<Fonts>(*this);  // the new document's fonts, shaped afresh
        m_replaced.clear();
        // Setting -1 makes ensureFont load the current font again in the new document.
        m_text.fontId = -1;
        m_outlines = 0;
        m_images = 0;
        m_dev->newDocument();
        m_file = file;
        m_filePermissions = permissions;
        m_haveDocument = true;
    });
}

bool PdfKitWriter::SetViewerPreferences(int preferences, int addValue)
{
    note("SetViewerPreferences", preferences, addValue);
    return guard([&] {
        needDocument();
        // The only combination accepted is vpDisplayDocTitle with avNone; anything else fails
        // without changing the document.
        if (preferences != vpDisplayDocTitle || addValue != avNone)
            throwPdfKitFailure(errArgument, QStringLiteral("SetViewerPreferences: unsupported preference %1")
                                     .arg(preferences));
        m_dev->setDisplayDocTitle();
    });
}

bool PdfKitWriter::SetDocInfo(int key, const QString &text)
{
    note("SetDocInfo", key, text);
    return guard([&] {
        needDocument();
        // Keys must lie in the range diAuthor to diTitle inclusive.
        if (key < diAuthor || key > diTitle)
            throwPdfKitFailure(errArgument, QStringLiteral("SetDocInfo: unknown key %1").arg(key));
        m_dev->setInfo(key, text);
    });
}

bool PdfKitWriter::CloseFile()
{
    note("CloseFile");
    return guard([&] {
        needDocument();
        // The open page is closed and the document marked closed before saving, so a save that
        // throws still leaves no document open, and later calls fail at needDocument.
        closeOpenPage();
        m_haveDocument = false;
        m_dev->save(m_file, m_filePermissions);
    });
}

// ---- pages ----------------------------------------------------------------------

bool PdfKitWriter::SetPageWidth(double width)
{
    note("SetPageWidth", width);
    return guard([&] {
        // No document is needed here: the size applies to pages added later by Append, and
        // GetPageWidth returns it while no page is open.
        needSize("SetPageWidth", width);
        m_pageWidth = width;
    });
}

bool PdfKitWriter::SetPageHeight(double height)
{
    note("SetPageHeight", height);
    return guard([&] {
        needSize("SetPageHeight", height);
        m_pageHeight = height;
    });
}

bool PdfKitWriter::SetPageLayout(int layout)
{
    note("SetPageLayout", layout);
    return guard([&] {
        needDocument();
        if (layout != plSinglePage)
            throwPdfKitFailure(errArgument, QStringLiteral("SetPageLayout: unsupported layout %1").arg(layout));
        m_dev->setSinglePageLayout();
    });
}

bool PdfKitWriter::SetPageMode(int mode)
{
    note("SetPageMode", mode);
    return guard([&] {
        needDocument();
        if (mode != pmUseThumbs)
            throwPdfKitFailure(errArgument, QStringLiteral("SetPageMode: unsupported mode %1").arg(mode));
        m_dev->setThumbsPageMode();
    });
}

bool PdfKitWriter::SetPageCoords(int coords)
{
    note("SetPageCoords", coords);
    return guard([&] {
        // Only pcTopDown is accepted; nothing is stored, because the coordinates are always
        // top-down.
        if (coords != pcTopDown)
            throwPdfKitFailure(errArgument,
                    QStringLiteral("SetPageCoords: only top-down page coordinates are supported"));
    });
}

void PdfKitWriter::closeOpenPage()
{
    // m_open is cleared before endPage, so a page that fails to end is no longer treated as open.
    if (m_open >= 0) {
        m_open = -1;
        m_dev->endPage();
    }
}

bool PdfKitWriter::Append()
{
    note("Append");
    return guard([&] {
        needDocument();
        closeOpenPage();
        // The device returns a 0-based page index, which becomes m_open; per-page ink is keyed by
        // that index.
        const int page = m_dev->addPage(m_pageWidth, m_pageHeight);
        m_dev->beginPage(page);
        m_open = page;
    });
}

bool PdfKitWriter::EditPage(int page)
{
    note("EditPage", page);
    return guard([&] {
        needDocument();
        // Takes a 1-based page number, so 1 to pageCount are valid; the device and m_open use page
        // - 1.
        if (page < 1 || page > m_dev->pageCount())
            throwPdfKitFailure(errPageRange, QStringLiteral("EditPage: there is no page %1").arg(page));
        closeOpenPage();
        m_dev->beginPage(page - 1);
        m_open = page - 1;
    });
}

bool PdfKitWriter::EndPage()
{
    note("EndPage");
    // With no page open, EndPage returns false without reporting an error.
    if (m_open < 0)
        return false;
    return guard([&] { closeOpenPage(); });
}

double PdfKitWriter::GetPageWidth() const
{
    // Gives the open page's actual size, or otherwise the size that the next Append will use.
    return m_open >= 0 ? m_dev->pageSize(m_open).width() : m_pageWidth;
}

double PdfKitWriter::GetPageHeight() const
{
    return m_open >= 0 ? m_dev->pageSize(m_open).height() : m_pageHeight;
}

int PdfKitWriter::GetPageCount() const { return m_haveDocument ? m_dev->pageCount() : 0; }

// ---- text -------------------------------------------------------------------------

int PdfKitWriter::fontFor(const QString &name, int style, bool embed)
{
    // By the name as given first (the typesetter asks for a few fonts very
    // often), then by the name as the kit takes it.
    const FontKey asked{name, isBold(style), isItalic(style), embed};
    // Example: " Arial " bold is looked up first exactly as given, then as "arial" bold. A load is
    // tried only when both lookups miss. A failed load is reported by the inner guard and caches
    // nothing, so the next request tries again and reports again.
    if (const auto found = m_fontIds.constFind(asked); found != m_fontIds.constEnd())
        return *found;
    const FontKey key{name.trimmed().toLower(), asked.bold, asked.italic, embed};
    int id = -1;
    if (const auto found = m_fontIds.constFind(key); found != m_fontIds.constEnd()) {
        id = *found;
    } else {
        guard([&] {
            if (name.trimmed().isEmpty())
                throwPdfKitFailure(errFont, QStringLiteral("no font name"));
            id = m_dev->loadFont(name.trimmed(), asked.bold, asked.italic, embed);
        });
        if (id >= 0)
            m_fontIds.insert(key, id);
    }
    if (id >= 0)
        m_fontIds.insert(asked, id);
    return id;
}

void PdfKitWriter::ensureFont()
{
    // The current font was never loaded (or the document is new): load it,
    // or Helvetica when it cannot be had (that failure is reported already).
    if (m_text.fontId < 0)
        m_text.fontId = fontFor(m_text.fontName, m_text.fontStyle, m_text.embed);
    // The fallback is not embedded, and it replaces the current font name, so later text also uses
    // Helvetica.
    if (m_text.fontId < 0) {
        m_text.fontName = QStringLiteral("Helvetica");
        m_text.fontId = fontFor(m_text.fontName, m_text.fontStyle, false);
    }
    if (m_text.fontId < 0)
        throwPdfKitFailure(errFont, QStringLiteral("no font for text"));
}

int PdfKitWriter::SetFont(const QString &name, int style, double size, bool embed, int codePage)
{
    // Returns the font id, or -1 on failure. A bad size, a bad code page or a font that cannot be
    // loaded leaves the whole text state unchanged. A load failure is reported once, by fontFor's
    // own guard.
    note("SetFont", name, style, size, embed, codePage);
    int id = -1;
    guard([&] {
        needSize("SetFont", size);
        if (codePage != cpUnicode)
            throwPdfKitFailure(errArgument, QStringLiteral("SetFont: unsupported code page %1").arg(codePage));
        id = fontFor(name, style, embed);
        if (id < 0)
            return;
        m_text.fontName = name.trimmed();
        m_text.fontStyle = style;
        m_text.embed = embed;
        m_text.fontId = id;
        m_text.size = size;
    });
    return id;
}

bool PdfKitWriter::SetLeading(double leading)
{
    note("SetLeading", leading);
    return guard([&] {
        needSize("SetLeading", leading, true);
        m_text.leading = leading;
    });
}

bool PdfKitWriter::SetLineWidth(double width)
{
    note("SetLineWidth", width);
    return guard([&] {
        needSize("SetLineWidth", width, true);
        m_lineWidth = width;
    });
}

bool PdfKitWriter::SetStrokeColor(quint32 colour)
{
    note("SetStrokeColor", colour);
    // Only the low 24 bits are kept: 0xFF336699 becomes 0x336699.
    m_stroke = colour & 0xFFFFFF;
    return true;
}

bool PdfKitWriter::SetFillColor(quint32 colour)
{
    note("SetFillColor", colour);
    // The fill colour is the text colour and also the colour of filled rectangles and circles.
    m_text.colour = colour & 0xFFFFFF;
    return true;
}

bool PdfKitWriter::SetTextRect(double x, double y, double width, double height)
{
    note("SetTextRect", x, y, width, height);
    return guard([&] {
        // Only finiteness is checked; the area then holds for every text call until it is set
        // again.
        if (!finite({x, y, width, height}))
            throwPdfKitFailure(errArgument, QStringLiteral("SetTextRect: not a number"));
        m_rect = QRectF(x, y, width, height);
        m_rectSet = true;
    });
}

QRectF PdfKitWriter::textRect() const
{
    // Without SetTextRect, text fills the whole page: the open page's size, or the configured size
    // when no page is open.
    if (m_rectSet)
        return m_rect;
    return QRectF(0, 0, GetPageWidth(), GetPageHeight());
}

const PdfKitWriter::Laid &PdfKitWriter::layOut(double width, int align, const QString &text)
{
    const ftext::TextState &t = m_text;
    // A cache of one layout: it is reused only when width, alignment, text and every compared
    // text-state field match. Otherwise a fresh layout replaces it, which invalidates any
    // reference returned earlier.
    if (m_laid && m_laid->width == width && m_laid->align == align && m_laid->state.fontId == t.fontId
        && m_laid->state.fontName == t.fontName && m_laid->state.fontStyle == t.fontStyle && m_laid->state.embed == t.embed
        && m_laid->state.size == t.size && m_laid->state.colour == t.colour && m_laid->state.leading == t.leading
        && m_laid->text == text)
        return *m_laid;
    // Counts the layouts actually computed, so hits on the cache are not counted.
    ++m_layouts;
    auto laid = std::make_unique<Laid>();
    laid->text = text;
    laid->state = t;
    laid->width = width;
    laid->align = align;
    laid->layout = std::make_unique<ftext::Layout>(text, t, *m_fonts);
    while (!laid->layout->done()) {
        // The mark taken before each line lets WriteFText restart the layout at that line if a
        // page break changes the width.
        laid->starts.push_back(laid->layout->mark());
        laid->lines.push_back(laid->layout->next(width, align));
        laid->height += laid->lines.back().height;
    }
    m_laid = std::move(laid);
    return *m_laid;
}

// Returns 0 when anything fails, so a caller cannot tell a failure from empty text by the height
// alone.
double PdfKitWriter::measure(const char *op, double width, int align, const QString &text, bool firstLine)
{
    note(op, width, align, text);
    double height = 0;
    guard([&] {
        if (!std::isfinite(width))
            throwPdfKitFailure(errArgument, QStringLiteral("%1: bad width").arg(QLatin1String(op)));
        ensureFont();
        const Laid &laid = layOut(width, align, text);
        height = firstLine ? laid.lines.front().height : laid.height;
    });
    return height;
}

bool PdfKitWriter::Holds(const QString &text)
{
    bool held = false;
    guard([&] {
        ensureFont();
        const ftext::Shaped &shaped = m_fonts->shape(m_text.fontId, text);
        // True when shaping in the current font replaced no glyph, meaning the font covers every
        // character; a failure also gives false.
        held = std::none_of(shaped.glyphs.begin(), shaped.glyphs.end(), [](const ftext::Glyph &g) { return g.replaced; });
    });
    return held;
}

double PdfKitWriter::TextAdvance(const QString &text)
{
    double advance = 0;
    guard([&] {
        ensureFont();
        advance = m_fonts->shape(m_text.fontId, text).advance;
    });
    return advance;
}

double PdfKitWriter::GetFTextHeightEx(double width, int align, const QString &text)
{
    return measure("GetFTextHeightEx", width, align, text, false);
}

double PdfKitWriter::GetFTextLineHeight(double width, int align, const QString &text)
{
    return measure("GetFTextLineHeight", width, align, text, true);
}

namespace {
// The glyphs of a run that carry ink: blanks at its right end carry none.
qsizetype inkCount(const ftext::Run &r)
{
    // Example: glyphs "a", "b", blank, blank give 2.
    qsizetype n = r.glyphs.size();
    while (n > 0 && r.glyphs[n - 1].blank)
        --n;
    return n;
}

double inkWidth(const ftext::Run &r, qsizetype count, double wordSpacing)
{
    const ftext::Glyph *glyphs = r.glyphs.constData();
    // Blanks add the word spacing only in a stretched run and only within the counted glyphs.
    // Example: an advance of 1.2 at size 10 gives 12, and two blanks with spacing 3 bring it to
    // 18.
    const auto blanks = r.stretched ? std::count_if(glyphs, glyphs + count, [](const ftext::Glyph &g) { return g.blank; }) : 0;
    return ftext::advanceOf(glyphs, glyphs + count) * r.size + double(blanks) * wordSpacing;
}
}  // namespace

QRectF PdfKitWriter::lineInk(const ftext::Line &line, double left, double top) const
{
    // x0 and x1 span the inked runs horizontally. Vertically the box covers the line's full ascent
    // and descent from its top. A line with no inked run gives a null rectangle, which callers
    // skip.
    double x0 = 0, x1 = 0;
    bool any = false;
    for (const ftext::Run &r : line.runs) {
        const qsizetype n = inkCount(r);
        if (n == 0)
            continue;
        const double w = inkWidth(r, n, line.wordSpacing);
        x0 = any ? std::min(x0, r.x) : r.x;
        x1 = any ? std::max(x1, r.x + w) : r.x + w;
        any = true;
    }
    if (!any)
        return {};
    const double baseline = top + line.ascent;
    return QRectF(left + x0, baseline - line.ascent, x1 - x0, line.ascent + line.descent);
}

void PdfKitWriter::drawLine(const ftext::Line &line, double left, double top)
{
    // The line hangs from its top: the leading only spaces the lines. The
    // runs are drawn in reading order, and the blanks between words too:
    // readers take them for the spaces they are.
    const double baseline = top + line.ascent;
    // Indexing by r.order puts the runs in reading order; every order value must be a distinct
    // index below the number of runs.
    QVector<const ftext::Run *> runs(line.runs.size());
    for (const ftext::Run &r : line.runs)
        runs[r.order] = &r;
    const ftext::Run *last = nullptr;  // the last run in reading order with glyphs
    for (const ftext::Run *run : std::as_const(runs))
        if (!run->glyphs.isEmpty())
            last = run;
    // A word of a left-to-right line that runs from one run into the next
    // with no blank between (a large first letter and the rest of its
    // word) is told to both, so that readers take it whole. A large first
    // letter that is a word of its own ("I am", "A look") goes with the
    // next word the same way, the blank between them included: poppler
    // sets text of another size in a block of its own, where its Find
    // would not find the two words together.
    // Words part at the blanks the layout breaks lines at: a no-break space
    // ("«\u00A0Oui", U+00A0, U+2007, U+202F) belongs to its word.
    auto blankAt = [](const QString &t, qsizetype i) {
        // Indices outside the text count as non-blank, so the first and last positions of a run
        // are safe to test.
        if (i < 0 || i >= t.size())
            return false;
        const QChar c = t.at(i);
        return c.isSpace() && c != u'\u00A0' && c != u'\u2007' && c != u'\u202F';
    };
    auto wordAfterBlanks = [&](const QString &t) {
        qsizetype i = 0;
        while (blankAt(t, i))
            ++i;
        // True when the text starts with blanks and a word follows them, as in " am".
        return i > 0 && i < t.size();
    };
    PdfKitDevice::Joined joined;
    for (qsizetype k = 0; k < runs.size(); ++k) {
        const ftext::Run &r = *runs[k];
        const qsizetype n = r.glyphs.size();
        if (n == 0)
            continue;
        const ftext::Run *next = nullptr;
        for (qsizetype j = k + 1; j < runs.size() && !next; ++j)
            if (!runs[j]->glyphs.isEmpty())
                next = runs[j];
        // Only the large first letter is larger than the text after it on
        // its line.
        const bool wordOfItsOwn = next && r.size > next->size && wordAfterBlanks(next->text);
        // Example: runs "I" and " am" with the first larger give wordOfItsOwn, so goesOn is true,
        // and joined.before becomes "I " for the next run. With runs "W" and "ord", goesOn is true
        // because no blank lies between them.
        joined.goesOn = next && !line.rtl && !r.rtl && !next->rtl && !r.text.isEmpty() && !next->text.isEmpty()
                        && !blankAt(r.text, r.text.size() - 1) && (!blankAt(next->text, 0) || wordOfItsOwn);
        m_dev->text(r.fontId, r.size, r.colour, r.stretched ? line.wordSpacing : 0, left + r.x,
                    baseline, r.text, r.glyphs.constData(), n, r.rtl, line.rtl, &r == last, joined);
        if (joined.goesOn) {
            // from is where the run's last word starts. A run with no blank at all (from == 0)
            // extends the carried word instead of starting a new one.
            qsizetype from = r.text.size();
            while (from > 0 && !blankAt(r.text, from - 1))
                --from;
            joined.before = (from == 0 ? joined.before : QString()) + r.text.mid(from);
            if (blankAt(next->text, 0))
                joined.before += u' ';
        } else {
            joined.before.clear();
        }
        // Counts each replaced cluster by its text, once per occurrence, across the whole
        // document.
        for (qsizetype i = 0; i < n; ++i)
            if (r.glyphs[i].replaced)
                ++m_replaced[r.text.mid(r.glyphs[i].cluster, r.glyphs[i].clusterLength)];
    }
    // Ink is kept under the open page's 0-based index; TextInk takes a 1-based page and gives an
    // empty list for pages without text.
    const QRectF ink = lineInk(line, left, top);
    if (!ink.isNull())
        m_ink[m_open] << ink;
    // Each bookmark in the line becomes a top-level outline entry pointing at the line's left and
    // top on the open page.
    for (const QString &title : line.bookmarks)
        m_dev->outline(title, -1, {m_open, false, left, top}, false);
}

QVector<QRectF> PdfKitWriter::TextInk(int page) const { return m_ink.value(page - 1); }

QRectF PdfKitWriter::GetFTextInk(int align, const QString &text)
{
    note("GetFTextInk", align, text);
    QRectF ink;
    // Measures where the text would ink inside the text area without drawing it. No page needs to
    // be open, and all lines are stacked in one area, with no page break.
    guard([&] {
        ensureFont();
        const QRectF area = textRect();
        double y = area.top();
        for (const ftext::Line &line : layOut(area.width(), align, text).lines) {
            const QRectF box = lineInk(line, area.left(), y);
            if (!box.isNull())
                ink = ink.isNull() ? box : ink.united(box);
            y += line.height;
        }
    });
    return ink;
}

bool PdfKitWriter::WriteFText(int align, const QString &text)
{
    note("WriteFText", align, text);
    return guard([&] {
        // WriteFText is the only text call here that needs an open page.
        needPage();
        ensureFont();
        QRectF area = textRect();
        layOut(area.width(), align, text);
        // Held here while it is written: the page-break event may lay out
        // texts of its own.
        std::unique_ptr<Laid> laid = std::move(m_laid);
        ftext::Layout &layout = *laid->layout;
        // The layout's end state carries font and colour changes made inside the text over to the
        // writer; style and embedding are not copied back.
        const ftext::TextState end = layout.endState();
        double y = area.top();
        bool first = true;  // no line in this area yet
        double lastX = area.left();
        // The lines as laid out; after a page break into an area of another
        // width, the rest laid out again at that width.
        bool again = false;
        // The cached lines are used until a page break changes the width; after that the loop runs
        // until the layout is done, and i is no longer used.
        for (size_t i = 0; again ? !layout.done() : i < laid->lines.size(); ++i) {
            const ftext::Layout::Mark start = again ? layout.mark() : laid->starts[i];
            ftext::Line line = again ? layout.next(area.width(), align) : laid->lines[i];
            // The first line in an area is always placed, so a line taller than every area cannot
            // cause endless page breaks.
            if (!first && y + line.height > area.bottom() + kEps) {
                // Overflow: the event chooses where the rest goes; a line
                // taller than any area is still placed alone in the next.
                note("Event_PageBreak", lastX, y, false);
                Event_PageBreak(lastX, y, false);
                needPage();
                const double oldWidth = area.width();
                area = textRect();
                y = area.top();
                // Only a change in width forces the rest to be laid out again, starting from this
                // line's mark. With the same width, the cached lines stay valid.
                if (area.width() != oldWidth) {
                    layout.reset(start);
                    again = true;
                    line = layout.next(area.width(), align);
                }
            }
            drawLine(line, area.left(), y);
            lastX = area.left() + line.width;
            y += line.height;
            first = false;
        }
        // The layout is put back as the cache only if it was not laid out again and the page-break
        // handler did not cache a layout of its own.
        if (!again && !m_laid)
            m_laid = std::move(laid);
        m_lastBottom = y;
        m_text.fontName = end.fontName;
        m_text.fontId = end.fontId;
        m_text.size = end.size;
        m_text.colour = end.colour;
        m_text.leading = end.leading;
    });
}

// ---- navigation -------------------------------------------------------------------

PdfKitDevice::Target PdfKitWriter::target(int handle) const
{
    // Handles are 1-based: handle n is the nth destination created in this document.
    if (handle < 1 || handle > m_dests.size())
        throwPdfKitFailure(errHandle, QStringLiteral("no destination with handle %1").arg(handle));
    return m_dests.at(handle - 1);
}

int PdfKitWriter::CreateNamedDest(const QString &name, int page, int destType, double a, double b,
                                  double c, double d)
{
    note("CreateNamedDest", name, page, destType, a, b, c, d);
    int handle = 0;
    guard([&] {
        needDocument();
        if (destType != dtFit)
            throwPdfKitFailure(errArgument,
                    QStringLiteral("CreateNamedDest: unsupported destination type %1").arg(destType));
        if (page < 1 || page > m_dev->pageCount())
            throwPdfKitFailure(errPageRange, QStringLiteral("CreateNamedDest: there is no page %1").arg(page));
        // Every destination fits the whole page; the position fields are left at zero.
        const PdfKitDevice::Target t{page - 1, true, 0, 0};
        if (!name.isEmpty())
            m_dev->nameDestination(name, t);
        m_dests << t;
        // The handle is the destination count after adding it, so handles start at 1 in each new
        // document.
        handle = int(m_dests.size());
    });
    return handle;
}

bool PdfKitWriter::PageLink2(double x, double y, double width, double height, int destHandle)
{
    note("PageLink2", x, y, width, height, destHandle);
    return guard([&] {
        needPage();
        if (!finite({x, y, width, height}))
            throwPdfKitFailure(errArgument, QStringLiteral("PageLink2: not a number"));
        // The link is drawn with zero border width and the stroke colour.
        m_dev->pageLink(QRectF(x, y, width, height), target(destHandle), 0, m_stroke);
    });
}

bool PdfKitWriter::WebLinkAnsi(double x, double y, double width, double height, const QString &url)
{
    note("WebLinkAnsi", x, y, width, height, url);
    return guard([&] {
        needPage();
        if (!finite({x, y, width, height}))
            throwPdfKitFailure(errArgument, QStringLiteral("WebLinkAnsi: not a number"));
        m_dev->webLink(QRectF(x, y, width, height), uriBytes(url), 0, m_stroke);
    });
}

int PdfKitWriter::AddBookmarkEx(const QString &title, int parent, int destHandle, bool open)
{
    note("AddBookmarkEx", title, parent, destHandle, open);
    int id = -1;
    guard([&] {
        needDocument();
        // -1 means top level; otherwise the parent must be an id below m_outlines, which is raised
        // to one past the highest id returned.
        if (parent < -1 || parent >= m_outlines)
            throwPdfKitFailure(errHandle, QStringLiteral("AddBookmarkEx: no outline entry %1").arg(parent));
        id = m_dev->outline(title, parent, target(destHandle), open);
        m_outlines = std::max(m_outlines, id + 1);
    });
    return id;
}

// ---- shapes and pictures -------------------------------------------------------------

bool PdfKitWriter::Rectangle(double x, double y, double width, double height, int fillMode)
{
    note("Rectangle", x, y, width, height, fillMode);
    return guard([&] {
        needPage();
        if (fillMode != fmFill && fillMode != fmStroke)
            throwPdfKitFailure(errArgument, QStringLiteral("Rectangle: unsupported fill mode %1").arg(fillMode));
        if (!finite({x, y, width, height}))
            throwPdfKitFailure(errArgument, QStringLiteral("Rectangle: not a number"));
        const bool fill = fillMode == fmFill;
        // A filled rectangle uses the fill colour, and a stroked one uses the stroke colour and
        // the line width.
        m_dev->rectangle(QRectF(x, y, width, height), fill, fill ? m_text.colour : m_stroke,
                         m_lineWidth);
    });
}

bool PdfKitWriter::DrawCircle(double cx, double cy, double radius, int fillMode)
{
    note("DrawCircle", cx, cy, radius, fillMode);
    return guard([&] {
        needPage();
        if (fillMode != fmFill && fillMode != fmStroke)
            throwPdfKitFailure(errArgument, QStringLiteral("DrawCircle: unsupported fill mode %1").arg(fillMode));
        // A radius of 0 is accepted; negatives and non-finite values fail.
        if (!finite({cx, cy, radius}) || radius < 0)
            throwPdfKitFailure(errArgument, QStringLiteral("DrawCircle: bad circle"));
        const bool fill = fillMode == fmFill;
        m_dev->circle(QPointF(cx, cy), radius, fill, fill ? m_text.colour : m_stroke, m_lineWidth);
    });
}

bool PdfKitWriter::SetSaveNewImageFormat(bool on)
{
    note("SetSaveNewImageFormat", on);
    // These settings are only stored; of the three, only transparency is passed on, when
    // InsertImageEx adds an image.
    m_newImageFormat = on;
    return true;
}

bool PdfKitWriter::SetUseTransparency(bool on)
{
    note("SetUseTransparency", on);
    m_transparency = on;
    return true;
}

bool PdfKitWriter::SetResolution(int dpi)
{
    note("SetResolution", dpi);
    m_resolution = dpi;
    return true;
}

bool PdfKitWriter::ReadImageFormat(const QString &file, int &width, int &height, int &bits,
                                   bool &jpeg)
{
    note("ReadImageFormat", file);
    // The outputs are zeroed first, so a failure leaves all of them zero and false.
    width = height = bits = 0;
    jpeg = false;
    return guard([&] {
        // Only a regular file is read: a FIFO would hold the run.
        const safefile::Opened opened = safefile::openRegular(file, safefile::kPictureCap);
        if (!opened.file)
            throwPdfKitFailure(errImage, QStringLiteral("cannot read the picture %1: %2").arg(file, opened.error));
        QImageReader reader(opened.file.get());
        reader.setDecideFormatFromContent(true);
        // The size comes from the header; an empty or invalid size counts as unreadable.
        const QSize size = reader.size();
        if (!reader.canRead() || !size.isValid() || size.isEmpty())
            throwPdfKitFailure(errImage, QStringLiteral("cannot read the picture %1: %2")
                                  .arg(file, reader.errorString()));
        width = size.width();
        height = size.height();
        // The JPEG flag follows the format detected from the content, not the file name.
        jpeg = reader.format() == "jpeg";
        // Bits per pixel by pixel format: mono 1, 8-bit formats 8, formats with alpha 32, and
        // every other format 24.
        switch (reader.imageFormat()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            bits = 1;
            break;
        case QImage::Format_Indexed8:
        case QImage::Format_Grayscale8:
        case QImage::Format_Alpha8:
            bits = 8;
            break;
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
        case QImage::Format_RGBA8888:
            bits = 32;
            break;
        default:
            bits = 24;
        }
    });
}

int PdfKitWriter::InsertImageEx(double x, double y, double width, double height,
                                const QString &file, int index)
{
    note("InsertImageEx", x, y, width, height, file, index);
    int handle = -1;
    guard([&] {
        needPage();
        // index is 1-based and the device receives index - 1.
        if (index < 1)
            throwPdfKitFailure(errArgument, QStringLiteral("InsertImageEx: no image %1").arg(index));
        if (!finite({x, y, width, height}) || width <= 0 || height <= 0)
            throwPdfKitFailure(errImage, QStringLiteral("InsertImageEx: the picture %1 has no room (%2 x %3)")
                                  .arg(file)
                                  .arg(width)
                                  .arg(height));
        m_dev->image(QRectF(x, y, width, height), file, index - 1, m_transparency);
        // Image handles count from 0 within each document.
        handle = m_images++;
    });
    return handle;
}
