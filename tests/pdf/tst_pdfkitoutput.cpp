// PdfKitWriter over PoDoFo: a small book written the way the typesetter
// writes one, then read back with PoDoFo, Qt PDF and poppler's tools.

#include "pdf/fontprogram.h"
#include "pdf/pdfkitpodofo.h"
#include "pdf/pdfkitwriter.h"
#include "pdfreaders.h"
#include "testenv.h"

#include <hb.h>
#include <podofo/podofo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace PoDoFo;

namespace {

// Writes a small two-page book through PdfKitWriter the way the typesetter does, then checks it
// from outside. PoDoFo reads its structure, Qt PDF renders it and extracts text, and poppler's
// command-line tools, mutool and qpdf read or check it. initTestCase writes the book once into a
// temporary directory; the slots that inspect the book only read that file, so they rely on it
// running first, while the other slots write small files of their own through the same Writer
// subclass. Writer records every error event and turns each page-break event into a fresh page, so
// a test can assert on both afterwards. This paragraph is the long body text wherever a block must
// wrap or overflow.
const QString kParagraph = QStringLiteral(
    "It is a truth universally acknowledged, that a single man in possession of a good fortune, "
    "must be in want of a wife. However little known the feelings or views of such a man may be "
    "on his first entering a neighbourhood, this truth is so well fixed in the minds of the "
    "surrounding families, that he is considered the rightful property of some one or other of "
    "their daughters.");

// Writer subclass used by every writing test: error events are collected instead of acted on, and
// page breaks are counted and answered with a new page.
class Writer : public PdfKitWriter {
public:
    // codes, types and messages grow together, one entry per error event, so index i of each
    // describes the same event.
    QVector<int> codes;
    QVector<int> types;
    QStringList messages;
    int breaks = 0;
    // Returning 0 after recording lets writing go on, so a test sees every error of a run at its
    // end rather than only the first.
    int Event_Error(int errCode, const QString &errMessage, int errType) override
    {
        codes << errCode;
        types << errType;
        messages << errMessage;
        return 0;
    }
    // Fired when text runs past the bottom of its rectangle; the arguments are ignored.
    int Event_PageBreak(double, double, bool) override
    {
        ++breaks;
        // The current page is closed before Append opens the next one, and the text rectangle is
        // set again because the new page has none; the margins are 50 points on each side, so on a
        // 504 by 720 page text continues in 50, 50, 404, 620.
        EndPage();
        Append();
        SetTextRect(50, 50, GetPageWidth() - 100, GetPageHeight() - 100);
        return 0;
    }
    // A block the way the typesetter writes one: measured, then written
    // into a rectangle of that height.
    double block(double top, int align, const QString &text)
    {
        // 404 is the block width used throughout, which puts the right edge at 50 + 404 = 454, the
        // edge justifiedAndRightLinesEndAtTheRightEdge measures.
        const double h = GetFTextHeightEx(404, align, text);
        SetTextRect(50, top, 404, h);
        WriteFText(align, text);
        // The next block starts 2 points below this one: a block at top 60 measured 30 high
        // returns 92.
        return top + h + 2;
    }
};

// The real fonts as the layout meets them, straight from the device.
class DeviceFonts : public ftext::FontSource {
public:
    PdfKitPodofoDevice device;
    int font(const QString &name, int style, bool embed) override
    {
        // Bold is taken from the value held in the style's bits from bit 20 upward, bold when it
        // is 600 or more; italic comes from the fsItalic bit alone.
        return device.loadFont(name, (style >> 20) >= 600, (style & PdfKitWriter::fsItalic) != 0, embed);
    }
    const ftext::FontFace &face(int id) const override { return device.face(id); }

protected:
    // Shaping goes straight to the device, so the layout measures words exactly as the device
    // shapes them.
    ftext::Shaped shapeWord(int id, const QString &word, bool rtl) override { return device.shape(id, word, rtl); }
};

// Runs a program and returns its standard output; on a timeout or a non-zero exit it returns a
// bracketed marker holding the program's standard error instead, so the caller's contains() checks
// fail and the printed output shows why.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(testenv::kProgramBound) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Fixture files are read from the source tree, not from the build directory.
QString fixture(const QString &name)
{
    return testenv::sourceDir() + QStringLiteral("/tests/pdf/fixtures/") + name;
}

// A 40 by 30 picture of one solid colour, saved at quality 95 under the format's lowercase name,
// so a second call with the same format overwrites the first file; the test aborts if the file
// cannot be written.
QString pictureFile(const QString &dir, const char *format, QColor colour)
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = dir + QStringLiteral("/picture.") + QString::fromLatin1(format).toLower();
    if (!image.save(path, format, 95))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A null object gives an empty string, so comparisons against a missing key simply fail instead of
// crashing.
std::string str(const PdfObject *o)
{
    std::string s;
    if (o)
        o->ToString(s);
    return s;
}

// Null when the object is null or not a dictionary, so lookups can be chained through absent
// entries and only the final result needs checking.
const PdfObject *key(const PdfObject *dict, const char *name)
{
    return dict && dict->IsDictionary() ? dict->GetDictionary().GetKey(PdfName(name)) : nullptr;
}

// The drawing operators of a page (from 0), unpacked.
QByteArray pageContent(PdfMemDocument &doc, int page)
{
    QByteArray content;
    auto append = [&](PdfObject *o) {
        if (o && o->HasStream()) {
            char *buf = nullptr;
            pdf_long len = 0;
            // GetFilteredCopy allocates the unpacked buffer, which is released with podofo_free
            // once copied into the QByteArray.
            o->GetStream()->GetFilteredCopy(&buf, &len);
            content += QByteArray(buf, len);
            podofo_free(buf);
        }
    };
    PdfObject *contents = doc.GetPage(page)->GetContents();
    if (contents->IsArray()) {
        for (auto &ref : contents->GetArray())
            append(doc.GetObjects().GetObject(ref.GetReference()));
    } else {
        append(contents);
    }
    return content;
}

}  // namespace

// Every slot is a test of its own, run in declaration order by QTest; m_book and m_errors are
// filled only by initTestCase, and the picture rectangles are kept so picturesAreDrawn can sample
// the centre of each.
class TstPdfKitOutput : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Keyed by the text of a line: every reader's row for the same line reuses the PDF written for
    // the first of them.
    std::map<QString, QString> m_lines;  // each line's PDF, written once
    QString m_book;        // the sample book
    QStringList m_errors;  // what its writer reported
    // Where the three pictures were placed, in top-down page points.
    QRectF m_png, m_jpeg, m_gif;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Two solid pictures with distinct colours, so the rendered page can show each one landed
        // where it was placed.
        const QString png = pictureFile(m_dir.path(), "PNG", QColor(0, 0, 255));
        const QString jpeg = pictureFile(m_dir.path(), "JPEG", QColor(0, 200, 0));
        m_book = m_dir.path() + QStringLiteral("/book/vaxo--26-02-03--09-05-07.pdf");
        // The book goes into a subdirectory of its own so that fileIsWholeAndRenamed can require
        // that directory to hold nothing but the book.
        QVERIFY(QDir().mkpath(QFileInfo(m_book).absolutePath()));

        Writer w;
        w.CreateNewPDF(m_book);
        w.SetViewerPreferences(PdfKitWriter::vpDisplayDocTitle, PdfKitWriter::avNone);
        w.SetDocInfo(PdfKitWriter::diTitle, QStringLiteral("vaxo.pdf"));
        w.SetDocInfo(PdfKitWriter::diSubject, QStringLiteral("here we go, kvet, pdfwriter"));
        w.SetDocInfo(PdfKitWriter::diProducer, QStringLiteral("tolvane"));
        w.SetDocInfo(PdfKitWriter::diAuthor, QStringLiteral("tolvane"));
        w.SetDocInfo(PdfKitWriter::diKeywords, QStringLiteral("kvet, pdfwriter, morlex, tolvane"));
        w.SetDocInfo(PdfKitWriter::diCreator, QStringLiteral("morlex tolvane pdfwriter vaxo"));
        w.SetPageWidth(504);
        w.SetPageHeight(720);
        w.SetPageLayout(PdfKitWriter::plSinglePage);
        w.SetPageMode(PdfKitWriter::pmUseThumbs);
        // Top-down coordinates: y grows downward from the page top, so y 60 lies 720 - 60 = 660
        // points above the bottom in the PDF's own coordinates.
        w.SetPageCoords(PdfKitWriter::pcTopDown);
        w.Append();
        w.SetPageMode(PdfKitWriter::pmUseThumbs);
        // Several faces are set before any text is written, some with the embedding flag false;
        // everyFontIsEmbedded still expects every font in the file embedded as a subset.
        w.SetFont(QStringLiteral("Georgia"), PdfKitWriter::fsNormal, 10, true, PdfKitWriter::cpUnicode);
        w.SetFont(QStringLiteral("Helvetica"), PdfKitWriter::fsBold, 22, false, PdfKitWriter::cpUnicode);
        w.SetFont(QStringLiteral("Times"), PdfKitWriter::fsNormal, 10, false, PdfKitWriter::cpUnicode);
        w.SetFont(QStringLiteral("Georgia"), PdfKitWriter::fsNormal, 10, true, PdfKitWriter::cpUnicode);

        // The title: outline entry, destinations, the heading.
        w.SetFont(QStringLiteral("Helvetica"), PdfKitWriter::fsBold, 48, true);
        w.SetLeading(30);
        // A rectangle far larger than the page, holding the bookmark tag, which writes no visible
        // text.
        w.SetTextRect(0, 60, 5555, 5555);
        w.SetFont(QStringLiteral("Helvetica"), PdfKitWriter::fsItalic, 12, true);
        // The \BM tag makes the first outline entry, titled with the bracketed text and pointing
        // at the current height; outlineEntriesAreTopLevelAndClosed expects an XYZ destination
        // with top 660.
        w.WriteFText(PdfKitWriter::taLeft, QStringLiteral("\\BM[Pride and Prejudice]"));
        w.SetFont(QStringLiteral("Helvetica"), PdfKitWriter::fsBold, 48, true);
        // The returned number is the destination id that PageLink2 uses on page 2.
        const int gourd1 = w.CreateNamedDest(QStringLiteral("gourd1"), 1, PdfKitWriter::dtFit);
        w.CreateNamedDest(QStringLiteral("Pride_and_Prejudice"), 1, PdfKitWriter::dtFit);
        // At 48 points the heading does not fit one line of the 404-point block, which is why
        // popplerReadsTheText expects a line break inside it.
        double top = w.block(60, PdfKitWriter::taCenter, QStringLiteral("Pride and Prejudice\n"));

        // Body text in Georgia: characters of several scripts, a list line, a margin tag.
        w.SetFont(QStringLiteral("Georgia"), PdfKitWriter::fsNormal, 10, true);
        w.SetLeading(30);
        w.SetFillColor(0);
        // A narrow 50-point rectangle at the left edge for the coloured margin tag, with the
        // colour set back to 0 after it.
        w.SetTextRect(0, top, 50, 30);
        w.WriteFText(PdfKitWriter::taLeft, QStringLiteral("\\FC[200]pfp\\FC[0]\n"));
        top = w.block(top, PdfKitWriter::taLeft,
                      QString::fromUtf8("Caf\u00E9 \u2014 5 \u20AC for \u03B1 and \u201Cquotes\u201D.\n"));
        top = w.block(top, PdfKitWriter::taLeft,
                      QStringLiteral("\t\\FT[ZapfDingbats]l\\FT[Georgia] first item\n"));
        w.SetFont(QStringLiteral("Arial"), PdfKitWriter::fsNormal, 12, true);
        w.SetTextRect(0, top, 504 - 60, 30);
        // Right-aligned in a rectangle 444 points wide, i.e. 504 - 60.
        w.WriteFText(PdfKitWriter::taRight, QStringLiteral("\\FC[15792911]::\\FC[0]\n"));

        // Three pictures, each framed.
        w.SetSaveNewImageFormat(false);
        w.SetUseTransparency(false);
        w.SetResolution(300);
        m_png = QRectF(50, 400, 120, 90);
        m_jpeg = QRectF(190, 400, 120, 90);
        m_gif = QRectF(330, 400, 90, 90);
        // InsertImageEx returns a negative value when the picture is refused, as
        // brokenJpegReachesTheEvent shows.
        QVERIFY(w.InsertImageEx(m_png.x(), m_png.y(), m_png.width(), m_png.height(), png, 1) >= 0);
        QVERIFY(w.InsertImageEx(m_jpeg.x(), m_jpeg.y(), m_jpeg.width(), m_jpeg.height(), jpeg, 1) >= 0);
        // The GIF fixture has two frames; picturesAreDrawn expects the first one to show.
        QVERIFY(w.InsertImageEx(m_gif.x(), m_gif.y(), m_gif.width(), m_gif.height(),
                                fixture(QStringLiteral("twoframes.gif")), 1) >= 0);
        w.SetLineWidth(2);
        w.SetStrokeColor(1439086);
        // Only the GIF gets a stroked frame, drawn with the line width and colour set just before.
        w.Rectangle(m_gif.x(), m_gif.y(), m_gif.width(), m_gif.height(), PdfKitWriter::fmStroke);

        // Page 2: justified and right-aligned paragraphs, links.
        w.EndPage();
        w.Append();
        w.SetFont(QStringLiteral("Georgia"), PdfKitWriter::fsNormal, 10, true);
        w.SetLeading(30);
        top = w.block(60, PdfKitWriter::taJustify, "\t" + kParagraph + "\n");
        top = w.block(top, PdfKitWriter::taRight, kParagraph + "\n");
        // A wide line width is in force when the links are made; internalAndWebLinks expects their
        // borders at width 0 anyway.
        w.SetLineWidth(5);
        w.SetStrokeColor(2869636);
        w.PageLink2(50, 60, 404, 40, gourd1);
        // In top-down coordinates y 660 with height 20 puts the link's bottom at 680, which is 720
        // - 680 = 40 in PDF coordinates.
        w.WebLinkAnsi(50, 660, 404, 20, QStringLiteral("https://example.com/pictures/cover.jpg"));

        // Page destinations and page entries, then page 1 reopened.
        const int page1 = w.CreateNamedDest(QStringLiteral("page1"), 1, PdfKitWriter::dtFit);
        const int page2 = w.CreateNamedDest(QStringLiteral("page2"), 2, PdfKitWriter::dtFit);
        w.AddBookmarkEx(QStringLiteral("page>1"), -1, page1, false);
        w.AddBookmarkEx(QStringLiteral("page>2"), -1, page2, false);
        // Page 1 is reopened after page 2 exists; what is drawn now must land on page 1 only,
        // which popplerReadsTheText checks on both pages.
        QVERIFY(w.EditPage(1));
        w.SetFillColor(11831436);
        // A filled band along the bottom 30 points of the page, from 690 to 720 top-down.
        w.Rectangle(0, 690, 504, 30, PdfKitWriter::fmFill);
        w.SetFillColor(0);
        w.SetTextRect(0, 7, 504, 25);
        w.SetFont(QStringLiteral("Helvetica"), PdfKitWriter::fsItalic, 12);
        w.WriteFText(PdfKitWriter::taCenter, QStringLiteral("reopened page one"));
        w.EndPage();
        QVERIFY(w.CloseFile());
        // No text overflowed its rectangle in the whole book, and any error event fails the setup
        // with all of its messages joined.
        QCOMPARE(w.breaks, 0);
        QVERIFY2(w.codes.isEmpty(), qPrintable(w.messages.join(QStringLiteral("; "))));
    }

    void fileIsWholeAndRenamed()
    {
        QVERIFY(QFileInfo::exists(m_book));
        // Only the finished file: no temporary left beside it.
        const QStringList entries = QDir(QFileInfo(m_book).absolutePath())
                                        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(entries, QStringList({QFileInfo(m_book).fileName()}));
        QFile f(m_book);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        QVERIFY(data.startsWith("%PDF-1.6"));  // fonts of CFF outlines go in as OpenType
        // Trailing whitespace after the end-of-file marker is allowed.
        QVERIFY(data.trimmed().endsWith("%%EOF"));
    }

    void popplerReadsTheInformation()
    {
        const QString info = run(QStringLiteral("pdfinfo"), {m_book});
        // pdfinfo's own labels are matched with flexible spacing; the size and page count come
        // from the writer's settings.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+504 x 720 pts"))),
                 qPrintable(info));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Title:\\s+vaxo.pdf\\n"))));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Subject:\\s+here we go, kvet, pdfwriter\\n"))));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Keywords:\\s+kvet, pdfwriter, morlex, tolvane\\n"))));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Author:\\s+tolvane\\n"))));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+morlex tolvane pdfwriter vaxo\\n"))));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Producer:\\s+tolvane\\n"))));
    }

    void popplerReadsTheText()
    {
        // The first page alone, written to standard output.
        const QString one = run(QStringLiteral("pdftotext"), {"-f", "1", "-l", "1", m_book, "-"});
        QVERIFY2(one.contains(QString::fromUtf8("Caf\u00E9 \u2014 5 \u20AC for \u03B1 and \u201Cquotes\u201D.")),
                 qPrintable(one));
        QVERIFY(one.contains(QStringLiteral("Pride and\nPrejudice")));  // 48 points wraps
        QVERIFY(one.contains(QStringLiteral("first item")));
        QVERIFY(one.contains(QStringLiteral("pfp")));
        // Written after page 2 existed, on page 1 reopened.
        QVERIFY(one.contains(QStringLiteral("reopened page one")));
        const QString two = run(QStringLiteral("pdftotext"), {"-f", "2", "-l", "2", m_book, "-"});
        QVERIFY(two.contains(QStringLiteral("universally acknowledged")));
        // The text of the reopened page must not leak onto page 2.
        QVERIFY(!two.contains(QStringLiteral("reopened")));
    }

    void kerningAndLigatures_data()
    {
        QTest::addColumn<QString>("font");
        // Only one of the two faces is expected to form a ligature, so the assertion works in both
        // directions.
        QTest::addColumn<bool>("ligatures");  // the face has an ffi ligature
        QTest::newRow("Georgia (DejaVu Serif)") << QStringLiteral("Georgia") << true;
        QTest::newRow("Helvetica (Liberation Sans)") << QStringLiteral("Helvetica") << false;
    }
    void kerningAndLigatures()
    {
        // HarfBuzz's defaults: "AVATAR" kerned, narrower than its letters set
        // one by one; "office" with the face's ffi ligature where it has
        // one; both copy back as typed through poppler and mupdf.
        QFETCH(QString, font);
        QFETCH(bool, ligatures);
        PdfKitPodofoDevice device;
        const int id = device.loadFont(font, false, false, true);
        const ftext::Shaped avatar = device.shape(id, QStringLiteral("AVATAR"), false);
        double letters = 0;
        // The reference width: every letter shaped alone and the advances summed, so no pair
        // kerning can apply.
        for (const QChar c : QStringLiteral("AVATAR"))
            letters += device.shape(id, QString(c), false).advance;
        // Kerning must save more than 0.05 in total, not merely some rounding.
        QVERIFY2(avatar.advance < letters - 0.05, qPrintable(QStringLiteral("%1 against %2").arg(avatar.advance).arg(letters)));
        const ftext::Shaped office = device.shape(id, QStringLiteral("office"), false);
        // Six letters giving fewer than six glyphs means a ligature formed; this must agree with
        // the row's column, so a face that should not form one fails too.
        QCOMPARE(office.glyphs.size() < 6, ligatures);

        // A file per row, named after the font.
        const QString file = m_dir.filePath(QStringLiteral("kerned-%1.pdf").arg(font));
        Writer w;
        w.CreateNewPDF(file);
        w.Append();
        w.SetFont(font, PdfKitWriter::fsNormal, 14, true);
        w.SetTextRect(50, 50, 404, 600);
        const QString text = QStringLiteral("AVATAR office fine flow, Type WAVE.");
        w.WriteFText(PdfKitWriter::taLeft, text);
        w.CloseFile();
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join(u'\n')));
        // pdftotext runs a second time only to print its output when the check fails.
        QVERIFY2(run(QStringLiteral("pdftotext"), {file, "-"}).contains(text), qPrintable(run(QStringLiteral("pdftotext"), {file, "-"})));
        const QString mupdf = run(QStringLiteral("mutool"), {"draw", "-q", "-F", "txt", "-o", "-", file});
        QVERIFY2(mupdf.contains(text), qPrintable(mupdf));
    }

    void keycapFromOneFont()
    {
        // A digit and its keycap frame come from one font (the body face
        // lacks the frame): the frame stands on its digit.
        PdfKitPodofoDevice device;
        const int id = device.loadFont(QStringLiteral("Georgia"), false, false, true);
        // A digit followed by a variation selector and the combining keycap mark.
        const ftext::Shaped keycap = device.shape(id, QString::fromUtf8("1\uFE0F\u20E3"), false);
        QVERIFY(!keycap.glyphs.isEmpty());
        for (const ftext::Glyph &g : keycap.glyphs) {
            // Every glyph of the cluster comes from one and the same font of the chain, and none
            // is a replacement glyph.
            QCOMPARE(g.font, keycap.glyphs.first().font);
            QVERIFY(!g.replaced);
        }
        // Font index 0 is the body face itself; the plain digit alone comes from there, while the
        // keycap cluster must come from a later font in the chain.
        QVERIFY(keycap.glyphs.first().font > 0);  // not the body face's digit
        QCOMPARE(device.shape(id, QStringLiteral("1"), false).glyphs.first().font, 0);
    }

    void rightToLeftLinesInEveryReader_data()
    {
        // Each line in every reader; the words a reader is known not to give
        // as typed are the rows named after that reader's limit (the README
        // names them), every other row gives every word as typed.
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("reader");
        // Exactly the words the reader is expected not to return as typed, in line order, since
        // the test compares the lists for equality.
        QTest::addColumn<QStringList>("limits");  // the words the reader gives otherwise
        // A line's text and, per reader, the name of its known limit together with the words that
        // limit affects.
        struct Line {
            const char *tag;
            QString text;
            // The reader's limits on this line: the limit's name, its words
            // (pdf.js: none given, every word; a name that is empty, none).
            std::map<pdfreaders::Reader, std::pair<const char *, QStringList>> limits;
        };
        const QString nur = QString::fromUtf8("\u0646\u064F\u0648\u0631\u064C\u060C");
        const QString dallin = QString::fromUtf8("\u0627\u0644\u0636\u0651\u064E\u0627\u0644\u0651\u0650\u064A\u0646\u064E.");
        const QString khanam = QString::fromUtf8("\u0628\u062E\u0648\u0627\u0646\u0645.");
        const QString shalom = QString::fromUtf8("\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD.");
        const QString kitab = QString::fromUtf8("\u00AB\u0627\u0644\u0652\u0643\u0650\u062A\u064E\u0627\u0628\u064F");
        const QString nafi = QString::fromUtf8("\u0646\u064E\u0627\u0641\u0650\u0639\u064C.\u00BB");
        const QString boker = QString::fromUtf8("\u201E\u05D1\u05BC\u05B9\u05E7\u05B6\u05E8");
        const QString tov = QString::fromUtf8("\u05D8\u05D5\u05B9\u05D1!\u201D");
        const QString grouped = QStringLiteral("1,234,567");
        const QString phone = QStringLiteral("+962-6-555-0101");
        const QString percent = QStringLiteral("12.5%");
        const QString minus = QString::fromUtf8("\u2212\u0665");
        const QString arabicPercent = QString::fromUtf8("\u0663\u066B\u0665\u066A");
        const QString vaxo = QStringLiteral("vaxo.");
        const std::vector<Line> lines = {
            {"arabic, harakat and lam-alef",
             nur + QString::fromUtf8(" \u0643\u0650\u062A\u064E\u0627\u0628\u064F \u0627\u0644\u0652\u0639\u0650\u0644\u0652\u0645\u0650 "
                                     "\u0648\u064E\u0644\u064E\u0627 ")
                     + dallin + QString::fromUtf8(" \u0623\u064E\u0647\u0652\u0644\u064B\u0627 \u0628\u0650\u0643\u064F\u0645\u0652"),
             {{pdfreaders::PopplerRaw, {"a separator ending a word", {nur, dallin}}}}},
            {"persian, joiners and grouped digits",
             QString::fromUtf8("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645 \u06F1\u066C\u06F2\u06F3\u06F4\u066C\u06F5\u06F6\u06F7 "
                               "\u06A9\u062A\u0627\u0628\u200C\u0647\u0627 \u0631\u0627 ")
                     + khanam,
             {{pdfreaders::PopplerRaw, {"a separator ending a word", {khanam}}}}},
            {"hebrew, niqqud and gershayim",
             QString::fromUtf8("\u05D1\u05BC\u05B0\u05E8\u05B5\u05D0\u05E9\u05C1\u05B4\u05D9\u05EA \u05E6\u05D4\u05F4\u05DC ") + shalom,
             {{pdfreaders::PopplerRaw, {"a separator ending a word", {shalom}}}}},
            {"numbers with signs and percent",
             QString::fromUtf8("\u0627\u0644\u0647\u0627\u062A\u0641 ") + phone + QString::fromUtf8(" \u0648\u0627\u0644\u062D\u0631\u0627\u0631\u0629 ")
                     + minus + QString::fromUtf8(" \u0648\u0627\u0644\u0646\u0633\u0628\u0629 ") + percent
                     + QString::fromUtf8(" \u0623\u0648 ") + arabicPercent + QString::fromUtf8(" \u0645\u0646 ") + grouped
                     + QString::fromUtf8(" \u0643\u062A\u0627\u0628"),
             {{pdfreaders::PopplerRaw, {"a sign or percent beside the digits on a line of its own", {phone, minus, percent, arabicPercent}}},
              {pdfreaders::QtPdf, {"a number's groups and its decimals turned around", {percent, grouped}}}}},
            {"quotation marks",
             kitab + QString::fromUtf8(" \u0643\u0650\u062A\u064E\u0627\u0628\u064C ") + nafi + u' ' + boker + u' ' + tov,
             {{pdfreaders::PopplerRaw, {"quotation marks of a word turned", {kitab, nafi, boker, tov}}}}},
            {"mixed, latin words in an arabic line",
             QString::fromUtf8("\u0642\u0631\u0623\u062A Oliver Twist \u0641\u064A \u0663 \u0623\u064A\u0627\u0645 \u0645\u0639 ") + vaxo,
             {{pdfreaders::PopplerRaw, {"punctuation after a latin word ending the line on a line of its own", {vaxo}}},
              {pdfreaders::Mutool, {"punctuation after a latin word ending the line on a line of its own", {vaxo}}}}},
            {"mixed, arabic words in a latin line",
             QString::fromUtf8("The word \u0643\u062A\u0627\u0628 means book, and \u0645\u0643\u062A\u0628\u0629 means library."),
             {{pdfreaders::PdfJs, {"", {}}}}},
        };
        // One row for each line and each reader, so every reader reads every line.
        for (const Line &l : lines)
            for (const pdfreaders::Reader r : pdfreaders::kReaders) {
                // pdf.js reads the glyphs as drawn, each right-to-left glyph an
                // item of its own that it turns around (a letter's marks before
                // it) with no blank between the words: no word of these lines
                // comes back whole.
                if (r == pdfreaders::PdfJs && !l.limits.count(r)) {
                    QTest::addRow("%s, pdf.js: right-to-left words run together, marks before their letters", l.tag)
                            << l.text << int(r) << l.text.split(u' ', Qt::SkipEmptyParts);
                    continue;
                }
                const auto limit = l.limits.find(r);
                // The limit's name is appended to the row tag only when the reader has a non-empty
                // name for this line.
                const QString tag = QStringLiteral("%1, %2").arg(QLatin1String(l.tag), pdfreaders::name(r))
                                    + (limit == l.limits.end() || !*limit->second.first ? QString()
                                                                                          : QStringLiteral(": ") + QLatin1String(limit->second.first));
                QTest::newRow(qPrintable(tag)) << l.text << int(r) << (limit == l.limits.end() ? QStringList() : limit->second.second);
            }
    }
    void rightToLeftLinesInEveryReader()
    {
        // A right-to-left line (marks, joiners, numbers with their signs and
        // groups, quotation marks) written as the typesetter writes one, read
        // back by one reader: every word comes back as typed, with its marks
        // on its letters and its punctuation where typed, but for the
        // reader's known limits; no reader gives a character twice or drops
        // one.
        QFETCH(QString, line);
        QFETCH(int, reader);
        QFETCH(QStringList, limits);
        // operator[] inserts an empty path on first use, so the file is written once per line;
        // because the entry exists before the size is read, the first line becomes line-1.pdf.
        QString &file = m_lines[line];
        if (file.isEmpty()) {
            file = m_dir.filePath(QStringLiteral("line-%1.pdf").arg(m_lines.size()));
            Writer w;
            w.CreateNewPDF(file);
            w.Append();
            w.SetFont(QStringLiteral("Georgia"), PdfKitWriter::fsNormal, 14, true);
            // One left-aligned block at 14 points, ended with a newline like the book's blocks.
            w.block(60, PdfKitWriter::taLeft, line + u'\n');
            QVERIFY(w.CloseFile());
            QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join(u'\n')));
        }
        const pdfreaders::Text read = pdfreaders::read(pdfreaders::Reader(reader), file);
        // read reports a reader that is not installed through missing, which skips the row instead
        // of failing it.
        if (!read.missing.isEmpty())
            QSKIP(qPrintable(read.missing));
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        // The words the reader did not return as typed must equal the row's expected limits
        // exactly, in the same order; an extra failure or an unexpected success both fail.
        const QStringList missing = pdfreaders::notAsTyped(words, read.text);
        QVERIFY2(missing == limits, qPrintable(QStringLiteral("not as typed: %1\n--- %2:\n%3").arg(missing.join(u" | "), pdfreaders::name(pdfreaders::Reader(reader)), read.text)));
        // Every character once (blanks and direction marks apart); pdf.js
        // leaves out the joiners, which it takes for formatting.
        auto characters = [](const QString &text, bool joiners) {
            QList<uint> out;
            for (const uint c : pdfreaders::withoutDirectionMarks(text).toUcs4())
                if (!QChar::isSpace(c) && (joiners || QChar::category(c) != QChar::Other_Format))
                    out << c;
            std::sort(out.begin(), out.end());
            return out;
        };
        const bool joiners = reader != pdfreaders::PdfJs;
        QVERIFY2(characters(read.text, joiners) == characters(line, joiners), qPrintable(read.text));
    }

    void typedHyphenEndingALineStaysAHyphen()
    {
        // A justified paragraph of compounds typed with hyphens, broken
        // after some of them: Qt's PDF module (pdfium) gives each as typed,
        // the hyphen that ends a line as "-" with the line end after it
        // (never U+FFFE, its sign for a hyphen it may drop), and a word with
        // a zero-width non-joiner with the joiner.
        const QStringList compounds = {QStringLiteral("good-humoured"), QStringLiteral("to-morrow"), QStringLiteral("well-known"),
                                       QStringLiteral("self-made"), QStringLiteral("half-forgotten"), QStringLiteral("old-fashioned"),
                                       QString::fromUtf8("shelf\u200Cful")};
        QStringList words;
        // 12 rounds give 36 words; i % 7 cycles through the compounds, so each appears at least
        // once and the first five twice.
        for (int i = 0; i < 12; ++i)
            words << QStringLiteral("a") << compounds.at(i % compounds.size()) << QStringLiteral("story");
        const QString file = m_dir.filePath(QStringLiteral("hyphens.pdf"));
        Writer w;
        w.CreateNewPDF(file);
        w.Append();
        w.SetFont(QStringLiteral("Georgia"), PdfKitWriter::fsNormal, 12, true);
        // The rectangle is only 190 points wide, narrow enough at 12 points to force several line
        // breaks among the compounds.
        w.SetTextRect(50, 60, 190, 600);
        w.WriteFText(PdfKitWriter::taJustify, words.join(u' ') + u'\n');
        QVERIFY(w.CloseFile());
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join(u'\n')));
        const pdfreaders::Text qt = pdfreaders::read(pdfreaders::QtPdf, file);
        QVERIFY2(qt.missing.isEmpty(), qPrintable(qt.missing));
        QVERIFY2(!qt.text.contains(QChar(0xFFFE)), qPrintable(qt.text));
        // A hyphen followed by optional blanks and one or more line breaks: a line that ends at a
        // typed hyphen.
        static const QRegularExpression lineEnd(QStringLiteral("-\\s*[\\r\\n]+"));
        const QString text = pdfreaders::withoutDirectionMarks(qt.text);
        QVERIFY2(text.count(lineEnd) >= 2, qPrintable(text));  // lines do end at typed hyphens
        QString joined = text;
        // Each line-ending hyphen and its break become a plain hyphen, so a compound split across
        // lines reads whole again before the words are compared.
        joined.replace(lineEnd, QStringLiteral("-"));
        QCOMPARE(pdfreaders::notAsTyped(words, joined), QStringList());
    }

    void picturesKeepTheirInkToThemselves()
    {
        // Keycaps side by side and apart, and a family no font joins (four
        // pictures), each in a colour of its own, rendered by Qt's PDF
        // module: the ink of each stays clear of its neighbours' and of the
        // word after it.
        struct Cluster {
            const char *text;
            QColor colour;
        };
        // Some clusters start with a blank and some do not, so both adjacent and separated
        // clusters are covered; each colour differs from every other.
        const Cluster clusters[] = {
            {"#\uFE0F\u20E3", QColor(255, 0, 0)},        {" *\uFE0F\u20E3", QColor(0, 150, 0)},
            {" 0\uFE0F\u20E3", QColor(0, 0, 255)},       {" 9\uFE0F\u20E3", QColor(220, 0, 220)},
            {"1\uFE0F\u20E3", QColor(0, 170, 170)},      {"2\uFE0F\u20E3", QColor(255, 140, 0)},
            {" \U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", QColor(130, 70, 0)},
            {"word", QColor(0, 0, 0)},
        };
        QString text;
        for (const Cluster &c : clusters)
            text += QStringLiteral("\\FC[%1]").arg(c.colour.red() + 256 * c.colour.green() + 65536 * c.colour.blue()) + QString::fromUtf8(c.text);
        const QString file = m_dir.filePath(QStringLiteral("pictures.pdf"));
        Writer w;
        w.CreateNewPDF(file);
        w.Append();
        w.SetFont(QStringLiteral("Georgia"), PdfKitWriter::fsNormal, 24, true);
        w.block(60, PdfKitWriter::taLeft, text);
        QVERIFY(w.CloseFile());
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join(u'\n')));

        QPdfDocument pdf;
        QCOMPARE(pdf.load(file), QPdfDocument::Error::None);
        // Rendered at four pixels per point, so a page of 504 by 720 points becomes 2016 by 2880
        // pixels and positions are resolved to a quarter point.
        constexpr int scale = 4;
        QImage page(504 * scale, 720 * scale, QImage::Format_RGB32);  // on white paper
        page.fill(Qt::white);
        // The render is painted over white so transparent areas read as paper.
        QPainter(&page).drawImage(0, 0, pdf.render(0, page.size()));
        // Each pixel with ink goes to the colour it is a shade of (ink over
        // white); where two inks meet it goes to neither.
        std::vector<int> left(std::size(clusters), INT_MAX), right(std::size(clusters), -1);
        // Only the band from 50 to 130 points down is scanned, which holds the single line of the
        // block at top 60.
        for (int y = 50 * scale; y < 130 * scale; ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(page.constScanLine(y));
            for (int x = 0; x < page.width(); ++x) {
                const QRgb p = row[x];
                // Nearly white pixels are paper and are skipped.
                if (qRed(p) > 235 && qGreen(p) > 235 && qBlue(p) > 235)
                    continue;
                int best = -1;
                // A pixel is assigned only if it lies within 40 of some ink's shade; otherwise it
                // stays unassigned.
                double bestError = 40;
                for (size_t k = 0; k < std::size(clusters); ++k) {
                    const QColor &c = clusters[k].colour;
                    const double d[3] = {c.red() - 255.0, c.green() - 255.0, c.blue() - 255.0};
                    const double q[3] = {qRed(p) - 255.0, qGreen(p) - 255.0, qBlue(p) - 255.0};
                    // a is how far the pixel lies from white along the line from white to this
                    // ink, clamped to 0..1. For red ink the offset is (0, -255, -255); pixel (255,
                    // 100, 100) gives a = 155/255, about 0.61, and error 0, so it counts as red,
                    // while (255, 128, 128) gives a about 0.498 and is skipped.
                    const double a = std::clamp((d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 0.0, 1.0);
                    const double error = std::hypot(q[0] - a * d[0], q[1] - a * d[1], q[2] - a * d[2]);
                    // Requiring a > 0.5 leaves out faint antialiased edges, where two inks blend
                    // or one ink fades into white.
                    if (a > 0.5 && error < bestError) {
                        best = int(k);
                        bestError = error;
                    }
                }
                if (best >= 0) {
                    left[size_t(best)] = std::min(left[size_t(best)], x);
                    right[size_t(best)] = std::max(right[size_t(best)], x);
                }
            }
        }
        for (size_t k = 0; k < std::size(clusters); ++k) {
            QVERIFY2(right[k] >= 0, clusters[k].text);
            // Clusters must appear left to right in typed order, each one's rightmost ink pixel
            // before the next one's leftmost.
            if (k > 0)
                QVERIFY2(right[k - 1] < left[k],
                         qPrintable(QStringLiteral("%1 reaches %2, %3 begins at %4 (1/%5 point)")
                                            .arg(QString::fromUtf8(clusters[k - 1].text)).arg(right[k - 1])
                                            .arg(QString::fromUtf8(clusters[k].text)).arg(left[k]).arg(scale)));
        }
    }

    void linesOfTallScriptsNeverTouch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("myanmar title") << QString::fromUtf8(
                "\u1019\u103C\u1014\u103A\u1019\u102C\u1018\u102C\u101E\u102C \u1005\u1000\u102C\u1038 "
                "\u1000\u103B\u1031\u102C\u1004\u103A\u1038\u1019\u103B\u102C\u1038 \u101B\u103E\u102D\u1015\u102B\u101E\u100A\u103A "
                "\u1019\u103C\u1014\u103A\u1019\u102C \u1014\u102D\u102F\u1004\u103A\u1004\u1036");
        QTest::newRow("pointed arabic") << QString::fromUtf8(
                "\u0623\u064E\u0647\u0652\u0644\u064B\u0627 \u0648\u064E\u0633\u064E\u0647\u0652\u0644\u064B\u0627 "
                "\u0628\u0650\u0643\u064F\u0645\u0652 \u0641\u0650\u064A \u0627\u0644\u0652\u0643\u0650\u062A\u064E\u0627\u0628\u0650 "
                "\u0625\u0650\u0646\u0651\u064E \u0627\u0644\u0644\u0651\u064E\u0647\u064E");
        QTest::newRow("mixed") << QString::fromUtf8(
                "\u00C5ngstr\u00F6m \u0939\u093F\u0928\u094D\u0926\u0940 \u0E19\u0E49\u0E33\u0E43\u0E08 "
                "\u1019\u103C\u1014\u103A\u1019\u102C \u0F56\u0F7C\u0F51\u0F0B\u0F61\u0F72\u0F42 "
                "\u05D1\u05BC\u05B0\u05E8\u05B5\u05D0\u05E9\u05C1\u05B4\u05D9\u05EA \u1EA0\u1EB6 \u01FA\u1E9E");
    }
    // Lays out text directly with the device fonts and measures each line's ink, no PDF written.
    void linesOfTallScriptsNeverTouch()
    {
        // Body text at a leading far below the fallback fonts' height: each
        // line as high as the glyphs set on it reach, so that no glyph's ink
        // (as the font draws it) reaches into the next line's.
        QFETCH(QString, text);
        DeviceFonts fonts;
        ftext::TextState state;
        state.fontName = QStringLiteral("Georgia");
        state.fontId = fonts.font(state.fontName, PdfKitWriter::fsNormal, true);
        state.size = 14;
        // A leading of 2 points, far smaller than the glyphs' height, so only the layout's own
        // measure of each line's height keeps the lines apart.
        state.leading = 2;
        // The text three times over, so that at a width of 150 there are several lines to compare.
        const QString paragraph = text + u' ' + text + u' ' + text;
        ftext::Layout layout(paragraph, state, fonts);
        struct Ink {
            double top = 1e9, bottom = -1e9;
        };
        QVector<Ink> lines;
        double top = 0;
        while (!layout.done()) {
            const ftext::Line line = layout.next(150, PdfKitWriter::taLeft);
            // Positions grow downward from the paragraph's top, the baseline lying one line ascent
            // below the line's top.
            const double baseline = top + line.ascent;
            Ink ink;
            for (const ftext::Run &r : line.runs)
                for (const ftext::Glyph &g : r.glyphs) {
                    // g.font indexes the font chain of the run's font, where 0 is the face itself
                    // and later entries are fallbacks.
                    const FontProgram &p = *fonts.device.chain(r.fontId).programs().at(size_t(g.font));
                    hb_glyph_extents_t e{};
                    // Glyphs without extents or with zero height, such as a blank, have no ink and
                    // are left out.
                    if (!hb_font_get_glyph_extents(p.hbFont(), g.id, &e) || e.height == 0)
                        continue;
                    // Font units to points: size 14 in a face of 2048 units gives about 0.00684
                    // points per unit.
                    const double k = r.size / p.unitsPerEm();
                    // HarfBuzz extents are y-up with a negative height, so y_bearing is the ink's
                    // top above the baseline and y_bearing + height its bottom; with k 0.00684,
                    // y_bearing 1500 and height -2000, the ink runs from 10.26 above to 3.42 below
                    // the baseline; dy is a fraction of the size, raising the glyph.
                    ink.top = std::min(ink.top, baseline - e.y_bearing * k - g.dy * r.size);
                    ink.bottom = std::max(ink.bottom, baseline - (e.y_bearing + e.height) * k - g.dy * r.size);
                }
            lines << ink;
            // Lines are stacked by the height the layout reports, the value under test.
            top += line.height;
        }
        QVERIFY(lines.size() >= 3);
        for (int i = 0; i + 1 < lines.size(); ++i)
            QVERIFY2(lines[i].bottom <= lines[i + 1].top + 1e-6,
                     qPrintable(QStringLiteral("line %1 reaches %2, line %3 begins at %4").arg(i).arg(lines[i].bottom).arg(i + 1).arg(lines[i + 1].top)));
    }

    void everyDrawingSessionIsWrapped()
    {
        PdfMemDocument doc(m_book.toUtf8().constData());
        // Page 0 is the first page, which holds both the original drawing and the drawing done
        // after reopening it.
        const QByteArray content = pageContent(doc, 0);
        // Text is glyphs of the embedded fonts, shown in TJ arrays.
        QVERIFY(content.contains("] TJ"));
        QVERIFY(!content.contains(" Tj"));
        // Every drawing session is wrapped, page 1 twice (reopened).
        QVERIFY(content.count("q\n") >= 2);
        QCOMPARE(content.count("q\n"), content.count("Q\n"));
    }

    void everyFontIsEmbedded()
    {
        // A print shop's check: every font embedded, as a subset, in the
        // face that stands for its name.
        const QString fonts = run(QStringLiteral("pdffonts"), {m_book});
        // The first two lines of pdffonts output are its column headings.
        const QStringList lines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QVERIFY(lines.size() >= 5);
        QStringList names;
        for (const QString &l : lines) {
            // Each font must carry a six-letter subset prefix, be a CID font with Identity-H
            // encoding and show yes for embedded, subset and Unicode map.
            QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\S+ +CID (TrueType|Type 0C \\(OT\\)) +Identity-H +yes yes yes "))
                             .match(l).hasMatch(),
                     qPrintable(l));
            // The face name runs from after the subset prefix's plus sign to the first blank.
            names << l.section(u'+', 1).section(u' ', 0, 0);
        }
        for (const char *face : {"DejaVuSerif", "LiberationSans-Bold", "LiberationSans-Italic", "LiberationSans",
                                 "D050000L"})
            QVERIFY2(names.contains(QLatin1String(face)), qPrintable(fonts));
    }

    void catalogAndInformation()
    {
        PdfMemDocument doc(m_book.toUtf8().constData());
        const PdfObject *catalog = doc.GetCatalog();
        QCOMPARE(str(key(catalog, "PageMode")), std::string("/UseThumbs"));
        QCOMPARE(str(key(catalog, "PageLayout")), std::string("/SinglePage"));
        const PdfObject *prefs = key(catalog, "ViewerPreferences");
        // PoDoFo writes the boolean as the bare word true.
        QCOMPARE(str(key(prefs, "DisplayDocTitle")), std::string("true"));
        PdfInfo *info = doc.GetInfo();
        QCOMPARE(info->GetTitle().GetStringUtf8(), std::string("vaxo.pdf"));
        QCOMPARE(info->GetSubject().GetStringUtf8(), std::string("here we go, kvet, pdfwriter"));
        QCOMPARE(info->GetProducer().GetStringUtf8(), std::string("tolvane"));
        QCOMPARE(info->GetAuthor().GetStringUtf8(), std::string("tolvane"));
        QCOMPARE(info->GetKeywords().GetStringUtf8(), std::string("kvet, pdfwriter, morlex, tolvane"));
        QCOMPARE(info->GetCreator().GetStringUtf8(), std::string("morlex tolvane pdfwriter vaxo"));
        const PdfRect box = doc.GetPage(0)->GetMediaBox();
        QCOMPARE(box.GetWidth(), 504.0);
        QCOMPARE(box.GetHeight(), 720.0);
    }

    void outlineEntriesAreTopLevelAndClosed()
    {
        PdfMemDocument doc(m_book.toUtf8().constData());
        PdfOutlines *outlines = doc.GetOutlines(false);
        QVERIFY(outlines);
        QStringList titles;
        for (PdfOutlineItem *item = outlines->First(); item; item = item->Next()) {
            titles << QString::fromStdString(item->GetTitle().GetStringUtf8());
            QVERIFY(!item->First());  // no children
            const PdfObject *count = key(item->GetObject(), "Count");
            // A Count absent, or zero or less, means the entry opens closed.
            QVERIFY(!count || count->GetNumber() <= 0);
            // Each entry's parent is the outline root itself, which makes it top-level.
            QCOMPARE(key(item->GetObject(), "Parent")->GetReference(),
                     outlines->GetObject()->Reference());
        }
        QCOMPARE(titles, QStringList({"Pride and Prejudice", "page>1", "page>2"}));
        // The inline entry leads to the heading's height on page 1.
        PdfDestination *dest = outlines->First()->GetDestination(&doc);
        QVERIFY(dest);
        QCOMPARE(dest->GetPage(&doc)->GetPageNumber(), 1);
        QCOMPARE(dest->GetType(), ePdfDestinationType_XYZ);
        // The heading was written at 60 top-down, i.e. 720 - 60 = 660 in the PDF's bottom-up
        // coordinates.
        QCOMPARE(dest->GetTop(), 720.0 - 60);
    }

    void namedDestinations()
    {
        PdfMemDocument doc(m_book.toUtf8().constData());
        PdfNamesTree *names = doc.GetNamesTree(false);
        QVERIFY(names);
        for (const char *name : {"gourd1", "Pride_and_Prejudice", "page1", "page2"}) {
            PdfObject *value = names->GetValue(PdfName("Dests"), PdfString(name));
            QVERIFY2(value, name);
            // A value in the names tree may be stored through a reference, which is resolved
            // before reading the array.
            if (value->IsReference())
                value = doc.GetObjects().GetObject(value->GetReference());
            const PdfArray &array = value->GetArray();
            // Only page2 points at the second page, index 1; the other three all point at the
            // first page, index 0.
            const int page = std::string(name) == "page2" ? 1 : 0;
            QCOMPARE(array[0].GetReference(), doc.GetPage(page)->GetObject()->Reference());
            QCOMPARE(array[1].GetName().GetName(), std::string("Fit"));
        }
    }

    void internalAndWebLinks()
    {
        PdfMemDocument doc(m_book.toUtf8().constData());
        PdfPage *two = doc.GetPage(1);
        // The annotations appear in the order they were made: the page link first, then the web
        // link.
        QCOMPARE(two->GetNumAnnots(), 2);
        PdfAnnotation *link = two->GetAnnotation(0);
        QCOMPARE(link->GetType(), ePdfAnnotation_Link);
        const PdfArray &dest = key(link->GetObject(), "Dest")->GetArray();
        QCOMPARE(dest[0].GetReference(), doc.GetPage(0)->GetObject()->Reference());
        // Link areas carry no visible border (width 0), whatever line width
        // was in force when they were made.
        QCOMPARE(str(key(link->GetObject(), "Border")), std::string("[ 0 0 0 ]"));
        PdfAnnotation *web = two->GetAnnotation(1);
        const PdfObject *action = key(web->GetObject(), "A");
        // The action dictionary may be stored inline or through a reference.
        if (action && action->IsReference())
            action = doc.GetObjects().GetObject(action->GetReference());
        QCOMPARE(str(key(action, "S")), std::string("/URI"));
        QCOMPARE(key(action, "URI")->GetString().GetStringUtf8(),
                 std::string("https://example.com/pictures/cover.jpg"));
        const PdfRect r = web->GetRect();
        QCOMPARE(r.GetLeft(), 50.0);
        // The link rectangle's bottom comes out at 720 - 680 = 40 in PDF coordinates.
        QCOMPARE(r.GetBottom(), 720.0 - 680);
    }

    void picturesAreDrawn()
    {
        PdfMemDocument doc(m_book.toUtf8().constData());
        PdfObject *resources = doc.GetPage(0)->GetResources();
        const PdfObject *xobjects = key(resources, "XObject");
        // The XObject dictionary may also be an indirect object.
        if (xobjects && xobjects->IsReference())
            xobjects = doc.GetObjects().GetObject(xobjects->GetReference());
        QVERIFY(xobjects);
        int images = 0, dct = 0;
        // Every XObject is counted, so a picture embedded twice or left out would change the
        // totals.
        for (const auto &entry : xobjects->GetDictionary().GetKeys()) {
            const PdfObject *o = doc.GetObjects().GetObject(entry.second->GetReference());
            if (str(key(o, "Subtype")) == "/Image")
                ++images;
            if (str(key(o, "Filter")).find("DCTDecode") != std::string::npos)
                ++dct;
        }
        QCOMPARE(images, 3);
        // Only the JPEG kept its compressed data; the PNG and GIF went in decoded.
        QCOMPARE(dct, 1);  // the JPEG went in as it was

        // Rendered, each picture shows its colour; the GIF its first frame.
        QPdfDocument pdf;
        QCOMPARE(pdf.load(m_book), QPdfDocument::Error::None);
        QCOMPARE(pdf.pageCount(), 2);
        QCOMPARE(pdf.metaData(QPdfDocument::MetaDataField::Title).toString(), QStringLiteral("vaxo.pdf"));
        // Rendered at one pixel per point, so the top-down rectangles used when placing the
        // pictures are pixel positions too.
        const QImage page = pdf.render(0, QSize(504, 720));
        auto colourAt = [&](const QRectF &r) { return QColor(page.pixel(r.center().toPoint())); };
        QVERIFY(colourAt(m_png).blue() > 200 && colourAt(m_png).red() < 50);
        QVERIFY(colourAt(m_jpeg).green() > 150 && colourAt(m_jpeg).red() < 60);
        const QColor gif = colourAt(m_gif);
        QVERIFY2(gif.red() > 200 && gif.blue() < 50, qPrintable(gif.name()));
    }

    void justifiedAndRightLinesEndAtTheRightEdge()
    {
        // poppler's word boxes: every line of the right-aligned paragraph
        // and every justified line but the paragraph's last ends at 454.
        const QString html = run(QStringLiteral("pdftotext"),
                                 {"-f", "2", "-l", "2", "-bbox-layout", m_book, "-"});
        // Captures the left, top and right coordinates of each line box in pdftotext's layout
        // output; only the right, xMax, is used.
        const QRegularExpression lineRe(QStringLiteral("<line xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\""));
        QVector<double> ends;
        for (auto it = lineRe.globalMatch(html); it.hasNext();)
            ends << it.next().captured(3).toDouble();
        QVERIFY2(ends.size() >= 6, qPrintable(html.left(3000)));
        int atEdge = 0;
        for (double e : ends) {
            // No line reaches past the right edge at 50 + 404 = 454.
            QVERIFY(e <= 454.01);
            if (qAbs(e - 454) < 0.01)
                ++atEdge;
        }
        // Two paragraphs of n lines: all but the justified one's last line.
        QCOMPARE(atEdge, ends.size() - 1);
    }

    void overflowGoesOnOnANewPage()
    {
        Writer w;
        const QString path = m_dir.path() + QStringLiteral("/overflow.pdf");
        w.CreateNewPDF(path);
        w.SetPageWidth(504);
        w.SetPageHeight(720);
        w.Append();
        w.SetFont(QStringLiteral("Georgia"), PdfKitWriter::fsNormal, 10, true);
        w.SetLeading(30);
        // The rectangle starts 640 down on a 720-point page and is only 30 high, so the paragraph
        // cannot fit and must continue on a new page.
        w.SetTextRect(50, 640, 404, 30);
        QVERIFY(w.WriteFText(PdfKitWriter::taJustify, kParagraph + QStringLiteral(" The end.")));
        QVERIFY(w.CloseFile());
        // Exactly one break: the page the event handler opens, with its 620-point-high text area,
        // holds the rest.
        QCOMPARE(w.breaks, 1);
        QVERIFY(w.codes.isEmpty());
        const QString one = run(QStringLiteral("pdftotext"), {"-f", "1", "-l", "1", path, "-"});
        const QString two = run(QStringLiteral("pdftotext"), {"-f", "2", "-l", "2", path, "-"});
        QVERIFY(one.startsWith(QStringLiteral("It is a truth")));
        QVERIFY(!one.contains(QStringLiteral("The end.")));
        QVERIFY(two.contains(QStringLiteral("The end.")));
        // The two pages together hold the whole paragraph once, in order, with whitespace
        // normalized.
        QCOMPARE((one + QLatin1Char(' ') + two).simplified(), (kParagraph + " The end.").simplified());
    }

    void manyPagesInOrder()
    {
        // More pages than one page-tree node holds: every page in its place
        // with its own size, reopened pages and links find theirs.
        const QString file = m_dir.path() + QStringLiteral("/many.pdf");
        Writer w;
        w.CreateNewPDF(file);
        w.SetPageCoords(PdfKitWriter::pcTopDown);
        for (int n = 1; n <= 150; ++n) {
            // One page of a different size, so a page put in the wrong place or given another
            // page's size shows up.
            w.SetPageWidth(n == 140 ? 432 : 504);
            w.SetPageHeight(n == 140 ? 648 : 720);
            w.Append();
            w.SetFont(QStringLiteral("Helvetica"), PdfKitWriter::fsNormal, 10);
            w.SetTextRect(50, 60, 300, 30);
            w.WriteFText(PdfKitWriter::taLeft, QStringLiteral("page number %1").arg(n));
        }
        // The destination is made after all 150 pages exist, then linked from a page reopened in
        // the middle.
        const int dest = w.CreateNamedDest(QStringLiteral("page130"), 130, PdfKitWriter::dtFit);
        QVERIFY(w.EditPage(70));
        w.SetTextRect(50, 100, 300, 30);
        w.WriteFText(PdfKitWriter::taLeft, QStringLiteral("reopened seventy"));
        w.PageLink2(50, 100, 100, 20, dest);
        QVERIFY(w.CloseFile());
        QVERIFY2(w.codes.isEmpty(), qPrintable(w.messages.join(QStringLiteral("; "))));

        const QString info = run(QStringLiteral("pdfinfo"), {file});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+150\\n"))), qPrintable(info));
        // Sampled pages include the neighbours 64 and 65 and the reopened page 70, as well as the
        // first and last.
        for (int n : {1, 64, 65, 70, 129, 150}) {
            const QString text = run(QStringLiteral("pdftotext"), {"-f", QString::number(n), "-l", QString::number(n), file, "-"});
            QVERIFY2(text.contains(QStringLiteral("page number %1\n").arg(n)), qPrintable(text));
        }
        QVERIFY(run(QStringLiteral("pdftotext"), {"-f", "70", "-l", "70", file, "-"}).contains(QStringLiteral("reopened seventy")));
        const QString size = run(QStringLiteral("pdfinfo"), {"-f", "140", "-l", "140", file});
        // pdfinfo prints a page's size with two blanks after Page.
        QVERIFY2(size.contains(QRegularExpression(QStringLiteral("Page  140 size:\\s+432 x 648 pts"))), qPrintable(size));
        PdfMemDocument doc(file.toUtf8().constData());
        QCOMPARE(doc.GetPageCount(), 150);
        // GetPage counts from 0, while page numbers count from 1.
        QCOMPARE(doc.GetPage(129)->GetPageNumber(), 130u);
        QProcess qpdf;
        // qpdf --check validates the file's structure; its report is printed if it fails.
        qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
        QVERIFY(qpdf.waitForFinished(testenv::kProgramBound));
        QVERIFY2(qpdf.exitCode() == 0, qpdf.readAllStandardOutput().constData());
    }

    void writeFailureIsReported()
    {
        Writer w;
        // The folder does not exist, so the file cannot be written.
        const QString missing = m_dir.path() + QStringLiteral("/no/such/folder/x.pdf");
        w.CreateNewPDF(missing);
        w.Append();
        w.SetTextRect(50, 50, 404, 100);
        w.WriteFText(PdfKitWriter::taLeft, QStringLiteral("text"));
        // The failure shows at CloseFile, as the single errWrite event, with the path in its
        // message, and no file is left behind.
        QVERIFY(!w.CloseFile());
        QCOMPARE(w.codes, QVector<int>({PdfKitWriter::errWrite}));
        QVERIFY(w.messages.first().contains(missing));
        QVERIFY(!QFileInfo::exists(missing));
    }

    void brokenJpegReachesTheEvent()
    {
        // A file that looks like a JPEG and is not one. It used to reach
        // PoDoFo, whose own error came out (etLibrary); a JPEG goes into the
        // PDF undecoded, so it is now decoded whole first and refused by the
        // kit (a cut-off JPEG passed PoDoFo and was embedded broken). The
        // refusal comes out as the error event, with its code, and no
        // exception.
        const QString broken = m_dir.path() + QStringLiteral("/broken.jpg");
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A file that starts like a JPEG but does not decode.
        f.write(QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20)
                + QByteArray(64, '\x01'));
        f.close();
        Writer w;
        w.CreateNewPDF(m_dir.path() + QStringLiteral("/broken.pdf"));
        w.Append();
        int wide = 0, high = 0, bits = 0;
        bool jpeg = false;
        // Any events from reading the header are cleared next, so only the insertion's own events
        // are counted.
        w.ReadImageFormat(broken, wide, high, bits, jpeg);
        w.codes.clear();
        w.types.clear();
        QVERIFY(w.InsertImageEx(50, 50, 100, 100, broken, 1) < 0);
        QCOMPARE(w.codes.size(), 1);
        // Reported once, as the kit's own error with the image error code.
        QCOMPARE(w.types, QVector<int>({PdfKitWriter::etKit}));
        QCOMPARE(w.codes.first(), int(PdfKitWriter::errImage));
        QVERIFY2(w.messages.last().contains(broken + QStringLiteral(" does not decode: ")),
                 qPrintable(w.messages.last()));
        // The document is still good.
        QVERIFY(w.CloseFile());
        QCOMPARE(w.codes.size(), 1);
    }

    void readImageFormat()
    {
        Writer w;
        int wide = 0, high = 0, bits = 0;
        // jpeg starts true so the GIF read must actively set it false.
        bool jpeg = true;
        QVERIFY(w.ReadImageFormat(fixture(QStringLiteral("twoframes.gif")), wide, high, bits, jpeg));
        QCOMPARE(QSize(wide, high), QSize(16, 16));
        QVERIFY(!jpeg);
        // A picture made by pictureFile is 40 by 30, the size expected back.
        const QString path = pictureFile(m_dir.path(), "JPEG", Qt::red);
        QVERIFY(w.ReadImageFormat(path, wide, high, bits, jpeg));
        QCOMPARE(QSize(wide, high), QSize(40, 30));
        QVERIFY(jpeg);
    }

    void fontResolution_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("family");
        // The standard names are set in embedded faces with their metrics.
        QTest::newRow("Helvetica") << "Helvetica" << false << false << "Liberation Sans";
        QTest::newRow("Arial bold") << "Arial" << true << false << "Liberation Sans";
        QTest::newRow("Helvetica bold italic") << "Helvetica" << true << true << "Liberation Sans";
        QTest::newRow("Times") << "Times" << false << false << "Liberation Serif";
        QTest::newRow("ZapfDingbats") << "ZapfDingbats" << false << false << "D050000L";
        // Georgia, where fontconfig only substitutes it, in its stand-in
        // (not in whatever serif face an author installed last).
        QTest::newRow("Georgia") << "Georgia" << false << false << "DejaVu Serif";
    }
    void fontResolution()
    {
        QFETCH(QString, name);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QString, family);
        // fileFor maps a requested name and style to a font file, reporting the family, bold and
        // italic it found.
        const pdfkitfonts::FontFile file = pdfkitfonts::fileFor(name, bold, italic);
        QCOMPARE(file.family, family);
        QCOMPARE(file.bold, bold);
        QCOMPARE(file.italic, italic);
        // The resolved path must name a file that can actually be read.
        QVERIFY(QFileInfo(file.path).isReadable());
    }

    void georgiaResolvesThroughFontconfig()
    {
        // resolve goes through fontconfig; the regular and bold styles must come back as distinct
        // readable files, the regular one a TrueType .ttf file.
        const pdfkitfonts::FontFile plain = pdfkitfonts::resolve(QStringLiteral("Georgia"), false, false);
        const pdfkitfonts::FontFile bold = pdfkitfonts::resolve(QStringLiteral("Georgia"), true, false);
        QVERIFY(QFileInfo(plain.path).isReadable());
        QVERIFY(plain.path.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive));
        QVERIFY(!plain.bold);
        QVERIFY(bold.bold);
        QVERIFY(bold.path != plain.path);
    }
};

VAXO_TEST_MAIN(TstPdfKitOutput)
#include "tst_pdfkitoutput.moc"
