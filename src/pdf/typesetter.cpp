#include "pdf/typesetter.h"

#include "kits/safefile.h"
#include "kits/textfile.h"
#include "kits/textops.h"
#include "pdf/pdfkitpodofo.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>

namespace typeset {

namespace {

using K = PdfKitWriter;

const QString kGeorgia = QStringLiteral("Georgia");
const QString kHelvetica = QStringLiteral("Helvetica");
const QString kContentsTitle = QStringLiteral("extended table of contents");

// A picture's box is never less high than this: a page must leave it below
// the top of its text area (and the 150 points the picture rows keep).
constexpr double kLeastPicture = 50;

// Colours, R + 256 G + 65536 B.
constexpr quint32 kRowFrame = 15782326;      // light blue
constexpr quint32 kLinkFrame = 5275051;      // brown
constexpr quint32 kPictureFrame = 1439086;   // green
constexpr quint32 kMarker = 15792911;        // cyan: margin marker, top circle
constexpr quint32 kBand = 11831436;          // top and bottom bands
constexpr quint32 kBottomCircle = 15782406;
constexpr quint32 kCornerCircle = 13777119;
constexpr quint32 kSmallCircle = 195843;     // also the chosen-heading marker
constexpr quint32 kHeadingBox = 2869636;

// Margin marks stay this far inside the page's edge.
constexpr double kMarkInset = 9;

// Each of the four corners: circle centre, glyph place and glyph, link
// rectangle; the page size fills them in.
struct Corner {
    QPointF centre;
    QPointF glyphAt;
    QString glyph;
    QRectF link;
};

std::array<Corner, 4> cornersOf(double w, double h)
{
    return {{
        {{11, 11}, {7, 2}, QStringLiteral("1"), {0, 0, 40, 40}},
        {{w - 11, 11}, {w - 15, 2}, QStringLiteral("c"), {w - 40, 0, 40, 40}},
        {{11, h - 11}, {7, h - 20}, QStringLiteral("<"), {0, h - 40, 40, 40}},
        {{w - 11, h - 11}, {w - 15, h - 20}, QStringLiteral(">"), {w - 40, h - 40, 40, 40}},
    }};
}

std::function<void(const QString &)> &stageHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

void reached(const QString &stage)
{
    if (const auto &hook = stageHook())
        hook(stage);
}

}  // namespace

void setStageHook(std::function<void(const QString &stage)> hook)
{
    stageHook() = std::move(hook);
}

// ---- the document's events ----------------------------------------------------

static std::unique_ptr<PdfKitDevice> deviceOrPodofo(std::unique_ptr<PdfKitDevice> device)
{
    if (device)
        return device;
    return std::make_unique<PdfKitPodofoDevice>();
}

MyPdfKitWriter::MyPdfKitWriter(std::unique_ptr<PdfKitDevice> device, RunState &state, QStringList &errors)
    : PdfKitWriter(deviceOrPodofo(std::move(device))), m_state(state), m_errors(errors)
{
}

int MyPdfKitWriter::Event_Error(int errCode, const QString &errMessage, int errType)
{
    Q_UNUSED(errType);
    qWarning().noquote() << QString::number(errCode) + QStringLiteral(": ") + errMessage;
    if (!m_errors.contains(errMessage))
        m_errors << errMessage;
    return 0;
}

int MyPdfKitWriter::Event_PageBreak(double lastPosX, double lastPosY, bool pageBreak)
{
    // The kit's own handling ends the page and appends one.
    PdfKitWriter::Event_PageBreak(lastPosX, lastPosY, pageBreak);
    ++m_state.gmypagenumber;
    SetTextRect(m_state.leftmar, m_state.topmar, GetPageWidth() - 2 * m_state.leftmar,
                GetPageHeight() - 2 * m_state.topmar);
    return 0;
}

// ---- the run ------------------------------------------------------------------

Typesetter::Typesetter(std::unique_ptr<PdfKitDevice> device) : m_device(std::move(device)) {}

Typesetter::~Typesetter() = default;

RunResult Typesetter::run(const RunInput &in)
{
    // Written under a hidden name: a run stopped (or killed) while its
    // file is written leaves none at the PDF's name.
    RunInput hidden = in;
    if (!in.pdfFile.isEmpty())
        hidden.pdfFile = textfile::temporaryNameFor(in.pdfFile);
    begin(hidden);
    typesetRows();
    if (!m_stopped)
        finish();
    if (!in.pdfFile.isEmpty())
        place(hidden.pdfFile, in.pdfFile);
    return result();
}

bool Typesetter::stopAsked()
{
    if (!m_stopped && m_in.stop && m_in.stop->load())
        m_stopped = true;
    return m_stopped;
}

void Typesetter::place(const QString &written, const QString &pdf)
{
    // Nothing there: the writing failed, and the kit told why.
    if (textfile::kindOf(written) != textfile::Kind::Regular)
        return;
    reached(QStringLiteral("place"));
    if (stopAsked()) {
        QFile::remove(written);
        return;
    }
    const textfile::Result r = textfile::moveInPlace(written, pdf);
    if (r.ok || r.placed)
        return;
    QFile::remove(written);
    m_pdf->Event_Error(PdfKitWriter::errWrite, QStringLiteral("cannot write %1: %2").arg(pdf, r.error), 0);
}

RunResult Typesetter::result() const
{
    RunResult r;
    r.records = m_records;
    r.headings = m_headings;
    r.notices = m_notices;
    r.told = m_told;
    r.errors = m_errors;
    r.sliderMaximum = m_sliderMaximum;
    r.state = m_state;
    r.stopped = m_stopped;
    return r;
}

const qxm::BlockRow &Typesetter::row(int r) const
{
    static const qxm::BlockRow none;
    if (!m_in.rows || r < 0 || r >= int(m_in.rows->size()))
        return none;
    return (*m_in.rows)[size_t(r)];
}

int Typesetter::rowCount() const { return m_in.rows ? int(m_in.rows->size()) : 0; }

void Typesetter::bodyFont()
{
    m_pdf->SetFont(kGeorgia, K::fsNormal, m_state.myfontsize, true, K::cpUnicode);
}

void Typesetter::headingFont(const QString &tag)
{
    m_pdf->SetFont(kHelvetica, K::fsBold, tag == u"bh1" ? m_state.mytitlesize : m_state.myheadingsize,
                   true, K::cpUnicode);
    m_pdf->SetLeading(m_state.myleading);
}

void Typesetter::begin(const RunInput &in)
{
    m_in = in;
    m_records.assign(size_t(rowCount()), PageRecord{});
    m_headings.clear();
    m_notices.clear();
    m_told.clear();
    m_errors.clear();
    m_pictures.clear();
    m_sliderMaximum = 0;
    m_marks.clear();
    m_nextMark = 0;
    m_pageWaits = false;

    // Run state, defaults and the settings words.
    RunState &s = m_state;
    s = RunState{};
    s.mytoclist = {QStringLiteral("this is gourd 0, which is invisible")};
    s.mypagedests = {0};
    s.mychosenheading = in.chosenHeading;
    m_pdf = std::make_unique<MyPdfKitWriter>(std::move(m_device), m_state, m_errors);
    Settings settings = readSettings(in.settingsWords);

    // Document, viewer preferences and information.
    m_pdf->CreateNewPDF(in.pdfFile, in.pdfPermissions);
    m_pdf->SetViewerPreferences(K::vpDisplayDocTitle, K::avNone);
    m_pdf->SetDocInfo(K::diTitle, QStringLiteral("vaxo.pdf"));
    m_pdf->SetDocInfo(K::diSubject, QStringLiteral("here we go, kvet, pdfwriter"));
    m_pdf->SetDocInfo(K::diProducer, QStringLiteral("tolvane"));
    m_pdf->SetDocInfo(K::diAuthor, QStringLiteral("tolvane"));
    m_pdf->SetDocInfo(K::diKeywords, QStringLiteral("kvet, pdfwriter, morlex, tolvane"));
    m_pdf->SetDocInfo(K::diCreator, QStringLiteral("morlex tolvane pdfwriter vaxo"));
    if (settings.pageSet || !settings.sizeWord.isEmpty())
        refuseWhatOverprints(settings);
    s.myfontsize = settings.fontSize;
    s.myleading = settings.leading;
    m_told << settings.refused;

    // Page 1.
    s.mypagewide = settings.pageWide;
    s.mypagehigh = settings.pageHigh;
    m_pdf->SetPageWidth(s.mypagewide);
    m_pdf->SetPageHeight(s.mypagehigh);
    m_pdf->SetPageLayout(K::plSinglePage);
    m_pdf->SetPageMode(K::pmUseThumbs);
    m_pdf->SetPageCoords(K::pcTopDown);
    m_pdf->Append();
    ++s.gmypagenumber;
    m_pdf->SetPageMode(K::pmUseThumbs);

    // Fonts: Georgia at the body size is current when the rows begin.
    bodyFont();
    m_pdf->SetFont(kHelvetica, K::fsBold, s.myheadingsize, false, K::cpUnicode);
    m_pdf->SetFont(QStringLiteral("Times"), K::fsNormal, s.myfontsize, false, K::cpUnicode);
    bodyFont();

    // Geometry.
    s.leftmar = 50;
    s.topmar = 50;
    s.mywide = m_pdf->GetPageWidth() - 50 - 50;
    s.myhigh = 0;
    s.mytop = 10;
}

bool Typesetter::oneLine(double width, const QString &text, bool formatted, int align)
{
    const QString t = formatted ? text : ftext::escape(text);
    return m_pdf->GetFTextHeightEx(width, align, t) <= m_pdf->GetFTextLineHeight(width, align, t) + 1e-6;
}

QVector<int> Typesetter::headingRows() const
{
    // As the row loop finds them: the first row, and every row after two
    // empty ones.
    QVector<int> out;
    bool last = true, before = true;  // empty
    for (int r = 1; r <= rowCount() - 2; ++r) {
        const qxm::BlockRow &cells = row(r);
        if (last && before)
            out << r;
        before = last;
        last = rowText(cells[qxm::glbccell2], cells[qxm::glbctag], cells[qxm::glbcbumper], m_in.eol).isEmpty();
    }
    return out;
}

ContentsPlaces Typesetter::contentsPlacesFor(double pageWide, double fontSize, double leading, const QStringList &entries)
{
    // The contents title as it is set, and the ink of an entry's line: the
    // tallest of the entries', each on one line in the faces its heading
    // takes (a script of deeper descenders, taller marks), and never less
    // than a line of the contents' own face.
    m_pdf->SetFont(kHelvetica, K::fsBold, m_state.myheadingsize, true, K::cpUnicode);
    m_pdf->SetLeading(leading);
    m_pdf->SetTextRect(50, 60, pageWide - 100, 100000);
    const QRectF title = m_pdf->GetFTextInk(K::taCenter, kContentsTitle);
    m_pdf->SetFont(kHelvetica, K::fsItalic, fontSize, true, K::cpUnicode);
    m_pdf->SetTextRect(50, 60, 1e6, 100000);
    double high = m_pdf->GetFTextInk(K::taLeft, QStringLiteral("0...\u00C9g")).height();
    for (const QString &entry : entries)
        high = std::max(high, m_pdf->GetFTextInk(K::taLeft, ftext::escape(tocEntryShown(entry))).height());
    return contentsPlaces(high, title.isNull() ? 0 : title.bottom());
}

QStringList Typesetter::headingEntries() const
{
    QStringList out;
    for (const int r : headingRows())
        out << tocEntry(0, row(r)[qxm::glbccell2]);
    return out;
}

void Typesetter::refuseWhatOverprints(Settings &settings)
{
    // What the book sets whole must fit the text area of the page the words
    // ask for: a heading's words (a heading never breaks inside a word,
    // unless it does so on the default page too), a heading's line, a
    // picture's least box, a line of the contents; else the page is
    // refused. A body size whose contents line fits no page is refused too.
    const Settings defaults;
    const QStringList entries = headingEntries();
    auto wraps = [&](double width, const QString &word) { return !oneLine(width, word); };
    if (settings.pageSet) {
        const double wide = settings.pageWide - 100, high = settings.pageHigh - 100;
        QString why;
        for (const int r : headingRows()) {
            const QString &tag = row(r)[qxm::glbctag];
            const double size = tag == u"bh1" ? m_state.mytitlesize : m_state.myheadingsize;
            m_pdf->SetFont(kHelvetica, K::fsBold, size, true, K::cpUnicode);
            m_pdf->SetLeading(settings.leading);
            if (m_pdf->GetFTextLineHeight(wide, K::taCenter, QStringLiteral("X")) > high + 1e-6) {
                why = QStringLiteral("a heading's line at %1 points").arg(size);
                break;
            }
            const QStringList words = bookText(row(r)[qxm::glbccell2]).split(u' ', Qt::SkipEmptyParts);
            for (const QString &word : words)
                if (wraps(wide, word) && !wraps(defaults.pageWide - 100, word)) {
                    why = QStringLiteral("the heading's word \"%1\" at %2 points").arg(word).arg(size);
                    break;
                }
            if (!why.isEmpty())
                break;
        }
        if (why.isEmpty() && settings.pageHigh - 160 < kLeastPicture && m_in.rows
            && std::any_of(m_in.rows->begin(), m_in.rows->end(),
                           [](const qxm::BlockRow &cells) { return !textops::trim(cells[qxm::glbcimagename]).isEmpty(); }))
            why = QStringLiteral("a picture's least height of %1 points").arg(kLeastPicture);
        if (why.isEmpty()) {
            const ContentsPlaces places = contentsPlacesFor(settings.pageWide, settings.fontSize, settings.leading, entries);
            if (!places.fit(settings.pageHigh))
                why = QStringLiteral("a line of the contents");
        }
        if (!why.isEmpty())
            refusePage(settings, why);
    }
    const ContentsPlaces places = contentsPlacesFor(settings.pageWide, settings.fontSize, settings.leading, entries);
    if (!places.fit(settings.pageHigh))
        refuseSize(settings, QStringLiteral("a line of the contents"));
}

void Typesetter::typesetRows()
{
    int page = m_state.gmypagenumber;
    for (int r = 1; r <= rowCount() - 2; ++r) {
        if (stopAsked())
            return;
        typesetRow(r);
        if (m_state.gmypagenumber != page) {
            page = m_state.gmypagenumber;
            if (m_in.onPage)
                m_in.onPage(page);
        }
    }
}

void Typesetter::newPage()
{
    m_pdf->EndPage();
    m_pdf->Append();
    ++m_state.gmypagenumber;
    bodyFont();
    m_pdf->SetLeading(m_state.myleading);
    m_state.mytop = 10;
}

void Typesetter::headingRow(const QString &tag, const QString &block)
{
    RunState &s = m_state;
    headingFont(tag);
    ++s.headingCount;
    s.mytoclist << tocEntry(s.gmypagenumber, block);
    // The outline entry and both destinations lead to the heading's page;
    // titles and names go through the kit's calls, never through tag text.
    const int gourd = m_pdf->CreateNamedDest(QStringLiteral("gourd") + QString::number(s.headingCount),
                                             s.gmypagenumber, K::dtFit, 0, 0, 0, 0);
    const QString title = bookText(block);
    if (gourd > 0)
        m_pdf->AddBookmarkEx(title, -1, gourd, false);
    const QString name = destinationName(block);
    if (!name.isEmpty())
        m_pdf->CreateNamedDest(name, s.gmypagenumber, K::dtFit, 0, 0, 0, 0);
    m_headings << title;
}

void Typesetter::typesetRow(int r)
{
    RunState &s = m_state;
    const qxm::BlockRow &cells = row(r);
    const QString &tag = cells[qxm::glbctag];
    const QString &block = cells[qxm::glbccell2];
    const QString &eol = m_in.eol;

    // The row text, the body font, and the heading row's own work.
    QString text = rowText(block, tag, cells[qxm::glbcbumper], eol);
    bodyFont();
    m_pdf->SetLeading(s.myleading);
    const bool heading = s.lastWritten.isEmpty() && s.writtenBefore.isEmpty();
    if (heading)
        headingRow(tag, block);
    // Everything that changes the row text goes in before the block is
    // measured (the drop capital, numbers, code markers, bullets, quotes,
    // dashes), with its alignment: what is measured is what is written, and
    // the block is laid out once.
    if (tag == u"pfp")
        text = dropCap(text, s.myfontsize, s.myleading,
                       {[this](const QString &t) { return m_pdf->Holds(t); }, [this](const QString &t) { return m_pdf->TextAdvance(t); }},
                       !cells[qxm::glbcimagename].isEmpty());
    if (tag == u"bol")
        text = numberList(text);
    if (tag.startsWith(QLatin1String("bc")))
        text = stripCodeMarkers(text);
    if (tag.startsWith(QLatin1String("bl")))
        text = bulletList(text, eol);
    if (tag.startsWith(QLatin1String("bb")))
        text = quoteText(text, eol);
    text = emDashes(text);
    const int align = alignmentFor(tag, heading ? K::taCenter : K::taLeft);
    s.myhigh = m_pdf->GetFTextHeightEx(s.mywide, align, text);
    const double textHigh = s.myhigh;

    // A picture takes the room it has left on the page (a new page when
    // none is left), at most its height in pixels. A missing picture's box
    // (50 points and its caption line) is never cut: with less than 60
    // points left it goes to the next page whole.
    const bool picture = !cells[qxm::glbcimagename].isEmpty();
    if (picture) {
        if (m_pdf->GetPageHeight() - 150 - s.mytop <= 0)
            newPage();
        s.myhigh = 50;
        const double ih = readNumber(cells[qxm::glbcimageheight]);
        if (ih > 0)
            s.myhigh = ih;
        if (cells[qxm::glbcimagewidth].isEmpty() && m_pdf->GetPageHeight() - 150 - s.mytop < 60)
            newPage();
        const double room = m_pdf->GetPageHeight() - 150 - s.mytop;
        if (room < s.myhigh)
            s.myhigh = room;
    }

    // A new page after two empty blocks, and for a block that does not fit.
    // A page begun for a block that draws nothing is the one the next
    // chapter break takes, so that no page stays without text or picture.
    const bool drawsNothing = !picture && (text.isEmpty() || !writesText(tag));
    if (text.isEmpty() && s.lastWritten.isEmpty()) {
        if (m_pageWaits)
            s.mytop = 10;
        else
            newPage();
    }
    // A block taller than a whole page breaks across pages wherever it
    // starts: it starts where it stands when a line of it fits there.
    const double foot = m_pdf->GetPageHeight() - 100;
    const bool tallerThanAPage = !picture && s.myhigh > foot - 10;
    if (foot < s.mytop + s.myhigh
        && !(tallerThanAPage && s.mytop + m_pdf->GetFTextLineHeight(s.mywide, align, text) <= foot)) {
        newPage();
        m_pageWaits = drawsNothing;
    }
    if (!drawsNothing)
        m_pageWaits = false;

    // The row frame; a picture that is not in the images folder gets a
    // brown frame, and a link when it is a web address.
    const double fx = s.leftmar - 2, fy = s.topmar + s.mytop - 1, fw = s.mywide + 4, fh = s.myhigh + 3;
    if (cells[qxm::glbcimagewidth].isEmpty()) {
        m_pdf->SetStrokeColor(kRowFrame);
        if (tag != u"mte" && tag != u"mtb")
            m_pdf->Rectangle(fx, fy, fw, fh, K::fmStroke);
        const QString &url = cells[qxm::glbcimageurl];
        if (!url.isEmpty()) {
            m_pdf->SetStrokeColor(kLinkFrame);
            m_pdf->SetLineWidth(2);
            m_pdf->Rectangle(fx, fy, fw, fh, K::fmStroke);
            if (const QString target = webLinkOf(url); !target.isEmpty())
                m_pdf->WebLinkAnsi(fx, fy, fw, fh, target);
            m_pdf->SetLineWidth(1);
        }
    }

    // The tag in red in the left margin, in the row's font.
    m_pdf->SetFillColor(0);
    m_pdf->SetTextRect(0, s.topmar + s.mytop, 50, s.myhigh);
    if (hasMarginTag(tag)) {
        Mark m;
        m.page = s.gmypagenumber;
        // 9 points inside the page's edge, where a trim leaves it.
        m.place = QRectF(kMarkInset, s.topmar + s.mytop, s.leftmar - kMarkInset, s.myhigh);
        m.align = K::taLeft;
        m.text = QStringLiteral("\\FC[200]") + ftext::escape(tag) + QStringLiteral("\\FC[0]") + eol;
        m.font = heading ? kHelvetica : kGeorgia;
        m.style = heading ? K::fsBold : K::fsNormal;
        m.size = heading ? (tag == u"bh1" ? s.mytitlesize : s.myheadingsize) : s.myfontsize;
        m_marks.push_back(m);
    }

    // A list and a second-level heading take their text's height also
    // where a picture gave the row its own.
    if (tag.startsWith(QLatin1String("bl")) || tag == u"bh2")
        s.myhigh = textHigh;
    // The rectangle ends at the bottom margin at the latest: a block taller
    // than the room left goes on at the top of the next page (the kit's
    // page-break event) rather than off the page's foot (the settings leave
    // room for a line on every page). A picture's row text takes its own
    // height: the picture stands below it.
    const bool placed = picture && !cells[qxm::glbcimagewidth].isEmpty();
    double high = placed ? textHigh : s.myhigh;
    const double area = m_pdf->GetPageHeight() - 2 * s.topmar;
    high = std::min(high, std::max(0.0, area - s.mytop));
    m_boxPage = s.gmypagenumber;
    m_boxTop = s.topmar + s.mytop;
    m_pdf->SetTextRect(s.leftmar, s.topmar + s.mytop, s.mywide, high);
    double textBottom = m_boxTop;
    if (writesText(tag)) {
        m_pdf->WriteFText(align, text);
        if (!text.isEmpty())
            textBottom = m_pdf->LastTextBottom();
    }
    const bool continued = s.gmypagenumber != m_boxPage;

    PageRecord &record = m_records[size_t(r)];
    record.typeset = true;
    record.textPage = s.gmypagenumber;
    record.height = s.myhigh;

    s.writtenBefore = s.lastWritten;
    s.lastWritten = text;
    bodyFont();
    // The next block goes below this one, or where its text ended when it
    // went on onto a new page.
    s.mytop += s.myhigh + 2;
    if (continued)
        s.mytop = m_pdf->LastTextBottom() - s.topmar + 2;
    const QString &next = row(r + 1)[qxm::glbctag];
    if (next == u"mtb" || next == u"mte")
        s.mytop -= s.myleading + 2;

    // The picture, the margin marker and the page the row ended on.
    if (picture)
        placePicture(r, textBottom);
    marginMarker();
    record.page = s.gmypagenumber;
}

void Typesetter::placePicture(int r, double textBottom)
{
    RunState &s = m_state;
    const qxm::BlockRow &cells = row(r);
    const QString name = textops::trim(cells[qxm::glbcimagename]);
    if (name.isEmpty())
        return;
    if (m_in.imagesFolder.isNone()) {
        m_notices << QStringLiteral("nil");
        return;
    }
    // A name that leaves the images folder is a missing picture: a book
    // from someone else can't pull the reader's own files into the PDF.
    const FolderItem entry = safefile::pictureIn(m_in.imagesFolder, name);
    if (entry.isNone() || !entry.exists()) {
        m_notices << name << QStringLiteral("is not there");
        return;
    }
    m_pdf->SetSaveNewImageFormat(false);
    m_pdf->SetUseTransparency(false);
    m_pdf->SetResolution(300);
    int w = 0, h = 0, bits = 0;
    bool jpeg = false;
    if (!m_pdf->ReadImageFormat(entry.nativePath(), w, h, bits, jpeg) || w <= 0 || h <= 0) {
        m_notices << QStringLiteral("can't read image size.");
        return;
    }

    // It stands 2 points below the row's text (on the page where that
    // ended), in a box of the column's width and the row's height cut to the
    // room left above the bottom margin; with less than 36 points (or the
    // box) left there, at the head of the next page.
    const double pageHigh = m_pdf->GetPageHeight();
    double y = textBottom + 2;
    if (pageHigh - s.topmar - y < std::min(s.myhigh, 36.0)) {
        newPage();
        y = s.topmar + s.mytop + 2;
    }
    const int boxWide = int(s.mywide);
    const int boxHigh = int(std::min(s.myhigh, pageHigh - s.topmar - y));
    const double scale = std::min(double(boxWide) / w, double(boxHigh) / h);
    const int dw = int(scale * w);
    const int dh = int(scale * h);
    if (!(scale > 0) || dw <= 0 || dh <= 0) {
        // No room for it at all: nothing reaches the kit.
        m_notices << QStringLiteral("failed on ") + name;
        return;
    }
    const double x = s.leftmar + s.mywide / 2 - dw / 2.0;
    if (m_pdf->InsertImageEx(x, y, dw, dh, entry.nativePath(), 1) < 0)
        m_notices << QStringLiteral("failed on ") + name;
    m_pictures[s.gmypagenumber] << QRectF(x, y, dw, dh);
    m_pdf->SetLineWidth(2);
    m_pdf->SetStrokeColor(kPictureFrame);
    m_pdf->Rectangle(x, y, dw, dh, K::fmStroke);
    const QString &url = cells[qxm::glbcimageurl];
    if (const QString target = webLinkOf(url); !target.isEmpty())
        m_pdf->WebLinkAnsi(x, y, dw, dh, target);
    m_pdf->SetLineWidth(1);

    // The row frame around the picture, from 3 points above it; the next
    // row begins 8 points below its foot.
    s.myhigh = dh;
    m_pdf->SetLineWidth(2);
    m_pdf->SetStrokeColor(kRowFrame);
    m_pdf->Rectangle(s.leftmar - 2, y - 3, s.mywide + 4, s.myhigh + 3, K::fmStroke);
    m_pdf->SetLineWidth(1);
    s.mytop = y + dh + 8 - s.topmar;
}

void Typesetter::marginMarker()
{
    RunState &s = m_state;
    const QString arial = QStringLiteral("Arial");
    m_pdf->SetFont(arial, K::fsNormal, s.mymarkersize, true, K::cpUnicode);
    // Its place ends 10 points inside the column's right end; beside it
    // lies the right margin.
    const double w = m_pdf->GetPageWidth();
    const double y = s.topmar + s.mytop;
    const double margin = s.leftmar + s.mywide + 6;
    Mark m;
    m.page = s.gmypagenumber;
    m.place = QRectF(0, y, w - 50 - 10, s.myhigh);
    m.beside = QRectF(margin, y, std::max(0.0, w - kMarkInset - margin), s.myhigh);
    m.align = K::taRight;
    m.text = QStringLiteral("\\FC[%1]::\\FC[0]").arg(kMarker) + m_in.eol;
    m.font = arial;
    m.style = K::fsNormal;
    m.size = s.mymarkersize;
    m_marks.push_back(m);
}

void Typesetter::drawMarks(int page)
{
    // The marks of the page, after its text and furniture: each at its place
    // unless it would cover text there (a mark drawn already included), then
    // beside it in the margin. A mark whose place holds the same mark
    // already (empty blocks in a row end at one place) is not drawn twice.
    while (m_nextMark < m_marks.size() && m_marks[m_nextMark].page < page)
        ++m_nextMark;
    QVector<QPair<QString, QRectF>> drawn;
    for (; m_nextMark < m_marks.size() && m_marks[m_nextMark].page == page; ++m_nextMark) {
        const Mark &m = m_marks[m_nextMark];
        // A mark keeps to one line of its place: a tag too wide for the
        // margin at a large size is set smaller.
        double size = m.size;
        m_pdf->SetFont(m.font, m.style, size, true, K::cpUnicode);
        while (size > 4 && !oneLine(m.place.width(), m.text, true, m.align))
            m_pdf->SetFont(m.font, m.style, size *= 0.85, true, K::cpUnicode);
        m_pdf->SetFillColor(0);
        const QVector<QRectF> ink = m_pdf->TextInk(page) + m_pictures.value(page);
        for (const QRectF &at : {m.place, m.beside}) {
            if (at.width() <= 0)
                continue;  // no such place
            // A tall rectangle: a mark is one line and never breaks a page.
            m_pdf->SetTextRect(at.x(), at.y(), at.width(), m_pdf->GetPageHeight());
            const QRectF box = m_pdf->GetFTextInk(m.align, m.text);
            if (drawn.contains(qMakePair(m.text, box)))
                break;
            const bool covers = std::any_of(ink.begin(), ink.end(), [&](const QRectF &r) { return r.intersects(box); });
            if (covers)
                continue;
            m_pdf->WriteFText(m.align, m.text);
            drawn << qMakePair(m.text, box);
            break;
        }
    }
}

// ---- the end of the run ----------------------------------------------------------

void Typesetter::finish()
{
    // A stop between two steps (or two pages) of the finishing ends the
    // run there: no file is written.
    reached(QStringLiteral("finish"));
    if (stopAsked())
        return;
    contentsTitlePage();
    pageBookmarks();
    for (int n = 1; n <= m_state.mypagecount; ++n) {
        if (stopAsked())
            return;
        furnish(n);
    }
    headingBoxes();
    if (stopAsked())
        return;

    // Characters that no font on this system holds, told once.
    const QMap<QString, int> replaced = m_pdf->Replaced();
    if (!replaced.isEmpty()) {
        QStringList each;
        int total = 0;
        for (auto it = replaced.constBegin(); it != replaced.constEnd(); ++it) {
            QString code;
            for (char32_t c : it.key().toUcs4())
                code += QStringLiteral("U+%1").arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper();
            each << QStringLiteral("%1 (%2) %3 %4").arg(it.key(), code).arg(it.value())
                            .arg(it.value() == 1 ? QStringLiteral("time") : QStringLiteral("times"));
            total += it.value();
        }
        m_told << QStringLiteral("%1 %2 of the book %3 no font on this system, so the PDF shows a stand-in "
                                 "glyph (\uFFFD) there: %4.")
                          .arg(total)
                          .arg(total == 1 ? QStringLiteral("character") : QStringLiteral("characters"))
                          .arg(total == 1 ? QStringLiteral("has") : QStringLiteral("have"))
                          .arg(each.join(QStringLiteral(", ")));
    }

    // The slider reaches the page on which the body ends.
    const int last = rowCount() - 2;
    m_sliderMaximum = last >= 1 ? m_records[size_t(last)].page : 0;
    m_pdf->CloseFile();
}

void Typesetter::contentsTitlePage()
{
    RunState &s = m_state;
    m_pdf->EndPage();
    m_pdf->Append();
    ++s.gmypagenumber;
    s.leftmar = 50;
    s.topmar = 50;
    s.mywide = m_pdf->GetPageWidth() - 100;
    s.myhigh = m_pdf->GetPageHeight() - 100;
    s.mytop = 10;
    m_pdf->SetFont(kHelvetica, K::fsBold, s.myheadingsize, true, K::cpUnicode);
    m_pdf->SetLeading(s.myleading);
    m_pdf->SetTextRect(s.leftmar, s.topmar + s.mytop, s.mywide, s.myhigh);
    m_pdf->WriteFText(K::taCenter, kContentsTitle);
    m_pdf->EndPage();
}

void Typesetter::pageBookmarks()
{
    RunState &s = m_state;
    s.mypagecount = m_pdf->GetPageCount();
    for (int n = 1; n <= s.mypagecount; ++n) {
        const int handle = m_pdf->CreateNamedDest(QStringLiteral("page") + QString::number(n), n, K::dtFit,
                                                  0, 0, 0, 0);
        if (handle > 0)
            m_pdf->AddBookmarkEx(QStringLiteral("page>") + QString::number(n), -1, handle, false);
        s.mypagedests << handle;
    }
}

int Typesetter::pageDest(int page) const
{
    const QVector<int> &d = m_state.mypagedests;
    return page >= 1 && page < d.size() ? d.at(page) : 0;
}

void Typesetter::furnish(int n)
{
    RunState &s = m_state;
    const double w = s.mypagewide, h = s.mypagehigh;
    const int count = s.mypagecount;
    const auto corners = cornersOf(w, h);
    auto italic = [&](double size) { m_pdf->SetFont(kHelvetica, K::fsItalic, size, true, K::cpUnicode); };

    m_pdf->EditPage(n);
    m_pdf->SetFillColor(kBand);
    m_pdf->Rectangle(0, 0, w, 30, K::fmFill);
    m_pdf->Rectangle(0, h - 30, w, 30, K::fmFill);
    m_pdf->SetFillColor(kMarker);
    if (n != 1)
        m_pdf->DrawCircle(w / 2, 15, 22, K::fmFill);
    m_pdf->SetFillColor(kBottomCircle);
    m_pdf->DrawCircle(w / 2, h - 15, 22, K::fmFill);
    m_pdf->SetFillColor(kCornerCircle);
    for (const Corner &c : corners)
        m_pdf->DrawCircle(c.centre.x(), c.centre.y(), 22, K::fmFill);

    // "p#N" at the head (not on page 1), N at the foot.
    m_pdf->SetFillColor(0);
    m_pdf->SetTextRect(0, 7, w, 25);
    italic(s.mybookmarksize);
    if (n != 1)
        m_pdf->WriteFText(K::taCenter, QStringLiteral("p#") + QString::number(n));
    m_pdf->SetTextRect(0, h - 30, w, 50);
    italic(s.myheadingsize);
    m_pdf->WriteFText(K::taCenter, QString::number(n));
    italic(s.mybookmarksize);
    m_pdf->SetFillColor(kSmallCircle);
    for (const Corner &c : corners)
        m_pdf->DrawCircle(c.centre.x(), c.centre.y(), 9, K::fmFill);

    // Corner links: "1" to page 1, "c" to page 2 (the contents title page
    // for "1" and "<" on page 1), "<" and ">" to the neighbours.
    m_pdf->SetLineWidth(2);
    const int targets[4] = {
        n == 1 ? count : 1,
        n == 2 ? 1 : 2,
        n == 1 ? count : n - 1,
        n == count ? 1 : n + 1,
    };
    for (int i = 0; i < 4; ++i) {
        const QRectF &l = corners[size_t(i)].link;
        if (const int dest = pageDest(targets[i]))
            m_pdf->PageLink2(l.x(), l.y(), l.width(), l.height(), dest);
    }
    m_pdf->SetFillColor(0);
    for (const Corner &c : corners) {
        m_pdf->SetTextRect(c.glyphAt.x(), c.glyphAt.y(), 33, 33);
        m_pdf->WriteFText(K::taLeft, c.glyph);
    }

    // Page 1 marks the heading chosen in the heading menu.
    if (n == 1 && s.mychosenheading >= 2 && s.mychosenheading <= s.mytoclist.size() - 1) {
        const int chosenPage = int(readNumber(s.mytoclist.at(s.mychosenheading)));
        m_pdf->SetFillColor(kSmallCircle);
        m_pdf->DrawCircle(w / 2, 15, 22, K::fmFill);
        m_pdf->SetFillColor(0);
        if (const int dest = pageDest(chosenPage))
            m_pdf->PageLink2(w / 2 - 15, 0, 30, 30, dest);
    }
    drawMarks(n);
    if (n == count)
        contentsEntries();
    m_pdf->EndPage();
}

void Typesetter::contentsEntries()
{
    RunState &s = m_state;
    const double w = s.mypagewide, h = s.mypagehigh;
    const ContentsPlaces places = contentsPlacesFor(w, s.myfontsize, s.myleading, s.mytoclist.mid(1));
    double from = places.first;  // the first entry's top on this page
    int place = 0;
    for (int k = 1; k < s.mytoclist.size(); ++k) {
        if (++place > std::max(1, places.perPage(h, from))) {
            // A further contents page, without furniture.
            m_pdf->EndPage();
            m_pdf->Append();
            ++s.gmypagenumber;
            from = ContentsPlaces::kFurtherPages;
            place = 1;
        }
        // An entry keeps to one line of the text area's width: a heading too
        // long for it ends with an ellipsis.
        const double y = places.top(place, from);
        const double wide = w - 100;
        m_pdf->SetTextRect(50, y, wide, h - 100);
        m_pdf->SetFont(kHelvetica, K::fsItalic, s.myfontsize, true, K::cpUnicode);
        const int page = tocEntryPage(s.mytoclist.at(k));
        s.mytoclist[k] = tocEntryShown(s.mytoclist.at(k));
        const QString shown = shortened(s.mytoclist.at(k), [&](const QString &t) { return oneLine(wide, t); });
        m_pdf->WriteFText(K::taLeft, ftext::escape(shown));
        if (const int dest = pageDest(page))
            m_pdf->PageLink2(50, y, wide, places.box, dest);
        m_pdf->SetStrokeColor(kRowFrame);
        m_pdf->SetLineWidth(1);
        m_pdf->Rectangle(50, y, wide, places.box, K::fmStroke);
    }
}

void Typesetter::headingBoxes()
{
    RunState &s = m_state;
    for (int r = 1; r <= rowCount() - 1; ++r) {
        if (!row(r)[qxm::glbctag].startsWith(QLatin1String("bh")))
            continue;
        const int page = m_records[size_t(r)].page;
        if (page < 1 || page > s.mypagecount)
            continue;  // a row that was not typeset
        m_pdf->EditPage(page);
        m_pdf->SetLineWidth(5);
        m_pdf->SetStrokeColor(kHeadingBox);
        const int target = page == 2 ? 1 : 2;
        if (const int dest = pageDest(target))
            m_pdf->PageLink2(s.leftmar, s.topmar + 10, m_pdf->GetPageWidth() - 100, page == 1 ? 95 : 40, dest);
        m_pdf->EndPage();
    }
}

}  // namespace typeset
