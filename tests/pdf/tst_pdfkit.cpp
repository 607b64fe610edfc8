// PdfKitWriter over the recording fake (fixed metrics: 5 points a character
// at 10 points): page breaks, events, errors, state and the call record.

#include "pdf/pdfkitfake.h"
#include "testenv.h"

#include <functional>

namespace {

const QString kProse = QStringLiteral(
    "It is a truth universally acknowledged, that a single man in possession of a good fortune, "
    "must be in want of a wife. However little known the feelings or views of such a man may be "
    "on his first entering a neighbourhood, this truth is so well fixed in the minds of the "
    "surrounding families, that he is considered the rightful property of some one or other of "
    "their daughters.");

// The writer as the typesetter uses it: a 504 x 720 page, margins of 50,
// and a page-break handler that opens a new page and takes the whole text
// area of it (or the area a test asks for).
class Kit : public PdfKitFake {
public:
    // Counts page-break events. The tests expect one fewer break than the pages they end with.
    int breaks = 0;
    // Error codes and messages are collected in the order the events arrive. errorsReachTheEvent
    // expects exactly one code for each failing call and a non-empty message with it.
    QVector<int> codes;
    QStringList messages;
    // When set, this replaces the default break handling entirely. A handler that ends the page
    // without appending leaves no page for the text, which eventWithoutAPageStopsTheText relies
    // on.
    std::function<void(Kit &)> onBreak;

    // With open false there is no document at all, for the cases that must fail with
    // errNoDocument. Otherwise the page size is set before Append, because a size set later only
    // applies to the next page appended (see pagesAndReopening). The font is 10 points with a
    // leading of 30.
    Kit(bool open = true)
    {
        if (!open)
            return;
        CreateNewPDF(QStringLiteral("book.pdf"));
        SetPageWidth(504);
        SetPageHeight(720);
        SetPageCoords(pcTopDown);
        Append();
        SetFont(QStringLiteral("Georgia"), fsNormal, 10, true, cpUnicode);
        SetLeading(30);
    }
    // Records the error and returns 0; the error type is not checked by any test.
    int Event_Error(int errCode, const QString &errMessage, int errType) override
    {
        Q_UNUSED(errType);
        codes << errCode;
        messages << errMessage;
        return 0;
    }
    // The position arguments are ignored. The default handling opens a page whose area is inset 50
    // on every side: 504 - 100 = 404 wide and 720 - 100 = 620 high. recordsTheCalls checks exactly
    // this as SetTextRect(50, 50, 404, 620).
    int Event_PageBreak(double, double, bool) override
    {
        ++breaks;
        if (onBreak) {
            onBreak(*this);
            return 0;
        }
        EndPage();
        Append();
        SetTextRect(50, 50, GetPageWidth() - 100, GetPageHeight() - 100);
        return 0;
    }
    // Joins every page's pieces in page order and collapses whitespace. Comparing the result with
    // kProse.simplified() then shows that no word was lost, doubled or moved, however the lines
    // were broken. The const_cast lets this const method call record().
    QString allText() const
    {
        QStringList parts;
        for (int p = 1; p <= const_cast<Kit *>(this)->record().pages.size(); ++p)
            parts << const_cast<Kit *>(this)->record().pageTexts(p);
        return parts.join(QLatin1Char(' ')).simplified();
    }
};

}  // namespace

class TstPdfKit : public QObject {
    Q_OBJECT
private slots:
    // The rows exercise inline tags (\FC colour, \FS size, \LD leading, \FT font), tabs, blank and
    // trailing lines, centring, an area narrower than most words, empty text, and one word longer
    // than the line.
    void measureEqualsWrite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("align");
        QTest::newRow("justified prose") << kProse << 404.0 << int(PdfKitWriter::taJustify);
        QTest::newRow("drop capital")
            << "\\FC[200]\\FS[45]I\\FC[0]\\FS[10]\\LD[30]t is a truth. " + kProse << 404.0
            << int(PdfKitWriter::taJustify);
        QTest::newRow("list") << "\t\\FT[ZapfDingbats]l\\FT[Georgia] one\n\t\\FT[ZapfDingbats]l"
                                 "\\FT[Georgia]  two " + kProse + "\n"
                              << 404.0 << int(PdfKitWriter::taLeft);
        QTest::newRow("code lines") << "int a;\n  int b;\n\n}\n" << 404.0 << int(PdfKitWriter::taLeft);
        QTest::newRow("centred heading") << "\\FS[22]Chapter One\n" << 404.0
                                         << int(PdfKitWriter::taCenter);
        // At 5 points a character, 37 points holds only 7 characters, so longer words stick out of
        // the area. The width check in the test waives widths under 40.
        QTest::newRow("narrow right") << kProse << 37.0 << int(PdfKitWriter::taRight);
        // Even empty text must measure a positive height, by the QVERIFY below.
        QTest::newRow("empty block") << "" << 404.0 << int(PdfKitWriter::taLeft);
        QTest::newRow("bumper line end") << "\n\tA paragraph.\n" << 404.0
                                         << int(PdfKitWriter::taJustify);
        // At width 50 each line holds 10 characters, so the word splits into 300 lines, 9000
        // points tall. The area runs far past the page's foot, but only the area decides whether a
        // break happens.
        QTest::newRow("long word") << QString(3000, u'w') << 50.0 << int(PdfKitWriter::taJustify);
    }
    // The area is given exactly the measured height. Writing into it must then need no page break,
    // stay on one page and keep every piece inside the area. Any disagreement between measuring
    // and writing shows up as a break or an out-of-bounds piece.
    void measureEqualsWrite()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(int, align);
        Kit kit;
        const double top = 60 + 17.25;
        const double h = kit.GetFTextHeightEx(width, align, text);
        QVERIFY(h > 0);
        kit.SetTextRect(50, top, width, h);
        QVERIFY(kit.WriteFText(align, text));
        QCOMPARE(kit.breaks, 0);
        QCOMPARE(kit.record().pages.size(), 1);
        for (const auto &t : kit.record().texts) {
            QVERIFY(t.baseline <= top + h);
            QVERIFY(t.x >= 50 - 1e-9);
            // The small tolerances absorb floating-point error in the summed character widths.
            QVERIFY(t.x + t.width() <= 50 + width + 1e-6 || width < 40);
        }
        QVERIFY(kit.codes.isEmpty());
    }

    void overflowGoesOnWithItsState()
    {
        Kit kit;
        // Room for two 30-point lines near the page's foot.
        kit.SetTextRect(50, 600, 404, 70);
        // The \FC[255] tag at the start must still colour the pieces after the break, so colour
        // state crosses the page break. The default handler's page-2 area (50 to 670) holds the
        // rest, so there is only one break.
        QVERIFY(kit.WriteFText(PdfKitWriter::taJustify, "\\FC[255]" + kProse));
        QCOMPARE(kit.breaks, 1);
        QCOMPARE(kit.GetPageCount(), 2);
        const auto &texts = kit.record().texts;
        int onFirst = 0;
        for (const auto &t : texts) {
            QCOMPARE(t.colour, 255u);
            onFirst += t.page == 1;
        }
        QCOMPARE(onFirst, 2);
        // Page 2 goes on from the top of the area the event set.
        double firstOnTwo = 1e9;
        for (const auto &t : texts)
            if (t.page == 2)
                firstOnTwo = std::min(firstOnTwo, t.baseline);
        // A line hangs from its top (baseline one ascent below it, 0.8 of
        // the size on the fake), not from its leading.
        QCOMPARE(firstOnTwo, 50 + 10 * 0.8);
        // Nothing lost, nothing twice, in order.
        QCOMPARE(kit.allText(), kProse.simplified());
        // The colour the text set stays for what follows.
        kit.WriteFText(PdfKitWriter::taLeft, QStringLiteral("after"));
        // The text lands on page 2 because the page opened by the break stays current after
        // WriteFText returns.
        QCOMPARE(kit.record().texts.last().colour, 255u);
        QCOMPARE(kit.record().texts.last().page, 2);
    }

    void overflowTakesTheNewAreasWidth()
    {
        Kit kit;
        // The new area spans x 100 to 200, 20 characters a line. The lines after the break must be
        // rewrapped to that width rather than keep the first page's 404.
        kit.onBreak = [](Kit &k) {
            k.EndPage();
            k.Append();
            k.SetTextRect(100, 50, 100, 620);
        };
        kit.SetTextRect(50, 600, 404, 40);
        QVERIFY(kit.WriteFText(PdfKitWriter::taLeft, kProse));
        QCOMPARE(kit.breaks, 1);
        for (const auto &t : kit.record().texts) {
            if (t.page != 2)
                continue;
            QVERIFY(t.x >= 100);
            QVERIFY(t.x + t.width() <= 200 + 1e-6);
        }
        QCOMPARE(kit.allText(), kProse.simplified());
    }

    void tallLinesStillMoveOn()
    {
        Kit kit;
        // Each new area is 5 points wide, one character, so each of "a", "b" and "c" takes a line
        // of its own.
        kit.onBreak = [](Kit &k) {
            k.EndPage();
            k.Append();
            k.SetTextRect(50, 50, 5, 620);
        };
        // The leading of 5000 is far taller than any area. The measure is 3 lines × 5000 = 15000.
        // Writing still places one line in each area and then breaks, giving 2 breaks and 3 pages,
        // rather than breaking again without ever placing the line.
        kit.SetLeading(5000);
        QCOMPARE(kit.GetFTextHeightEx(5, PdfKitWriter::taLeft, QStringLiteral("a b c")), 15000.0);
        kit.SetTextRect(50, 60, 5, 620);
        QVERIFY(kit.WriteFText(PdfKitWriter::taLeft, QStringLiteral("a b c")));
        QCOMPARE(kit.breaks, 2);
        QCOMPARE(kit.GetPageCount(), 3);
        for (int p = 1; p <= 3; ++p)
            QCOMPARE(kit.record().pageTexts(p).size(), 1);
    }

    void longWordEnds()
    {
        Kit kit;
        // Each area is 50 wide (10 characters) and 620 high. At a leading of 30 that holds 20
        // lines, since 620 / 30 is about 20.7.
        kit.onBreak = [](Kit &k) {
            k.EndPage();
            k.Append();
            k.SetTextRect(50, 50, 50, 620);
        };
        const QString word(3000, u'w');
        // 3000 / 10 = 300 lines; 300 × 30 = 9000.
        QCOMPARE(kit.GetFTextHeightEx(50, PdfKitWriter::taJustify, word), 300 * 30.0);
        kit.SetTextRect(50, 60, 50, 620);
        // The first area, 620 high from 60, also holds 20 lines, so 300 / 20 gives 15 pages and 14
        // breaks.
        QVERIFY(kit.WriteFText(PdfKitWriter::taJustify, word));
        // 20 lines of 10 characters a page.
        QCOMPARE(kit.GetPageCount(), 15);
        QCOMPARE(kit.breaks, 14);
        int chars = 0;
        for (const auto &t : kit.record().texts)
            chars += int(t.text.size());
        // The characters of all pieces must add back to 3000, so splitting the word drops and
        // repeats nothing.
        QCOMPARE(chars, 3000);
    }

    void defaultPageBreakOpensAPage()
    {
        // The plain fake has no Event_PageBreak override, so the writer's own break handling runs.
        // No leading is set here.
        PdfKitFake kit;
        kit.CreateNewPDF(QStringLiteral("x.pdf"));
        kit.Append();
        kit.SetFont(QStringLiteral("Times"), PdfKitWriter::fsNormal, 10);
        kit.SetTextRect(50, 600, 404, 25);
        // An area 25 high takes "one" and "two" on page 1. "three" gets baseline 600 + 8 on page
        // 2, so the default break opens a page and keeps the same text area rather than moving to
        // the page's top.
        QVERIFY(kit.WriteFText(PdfKitWriter::taLeft, QStringLiteral("one\ntwo\nthree\nfour")));
        QCOMPARE(kit.GetPageCount(), 2);
        QCOMPARE(kit.record().pageTexts(1), QStringList({"one", "two"}));
        QCOMPARE(kit.record().pageTexts(2), QStringList({"three", "four"}));
        // The first line's baseline is the ascent below the top (10 * 0.8),
        // whatever the leading; the leading only spaces the lines.
        QCOMPARE(kit.record().texts[2].baseline, 600 + 10 * 0.8);
    }

    void eventWithoutAPageStopsTheText()
    {
        Kit kit;
        // The handler ends the page but opens no new one. WriteFText therefore returns false, with
        // one errNoPage after the single break.
        kit.onBreak = [](Kit &k) { k.EndPage(); };
        kit.SetTextRect(50, 600, 404, 30);
        QVERIFY(!kit.WriteFText(PdfKitWriter::taLeft, QStringLiteral("one\ntwo\nthree")));
        QCOMPARE(kit.breaks, 1);
        QCOMPARE(kit.codes, QVector<int>({PdfKitWriter::errNoPage}));
    }

    // Each case gets a fresh Kit, with or without a document open. The call must return false,
    // report exactly the expected code with a non-empty message, and let no exception escape.
    void errorsReachTheEvent()
    {
        struct Case {
            const char *name;
            bool open;  // with a document and page 1 open
            // Calls that return a handle or index are turned into a bool by comparing it with 0,
            // so a negative result counts as failure.
            std::function<bool(Kit &)> call;
            int code;
        };
        const QString missing = testenv::fixtures() + QStringLiteral("/no-such-picture.png");
        const QVector<Case> cases = {
            {"Append without a document", false, [](Kit &k) { return k.Append(); },
             PdfKitWriter::errNoDocument},
            {"SetDocInfo without a document", false,
             [](Kit &k) { return k.SetDocInfo(PdfKitWriter::diTitle, "t"); },
             PdfKitWriter::errNoDocument},
            {"CloseFile without a document", false, [](Kit &k) { return k.CloseFile(); },
             PdfKitWriter::errNoDocument},
            {"no file name", false, [](Kit &k) { return k.CreateNewPDF(" "); },
             PdfKitWriter::errArgument},
            {"text without a page", true,
             [](Kit &k) { return k.EndPage() && k.WriteFText(0, "x"); }, PdfKitWriter::errNoPage},
            {"EditPage beyond the last", true, [](Kit &k) { return k.EditPage(2); },
             PdfKitWriter::errPageRange},
            {"link to an unknown destination", true,
             [](Kit &k) { return k.PageLink2(0, 0, 10, 10, 7); }, PdfKitWriter::errHandle},
            {"destination on a missing page", true,
             [](Kit &k) { return k.CreateNamedDest("x", 3, PdfKitWriter::dtFit) > 0; },
             PdfKitWriter::errPageRange},
            {"unknown destination type", true,
             [](Kit &k) { return k.CreateNamedDest("x", 1, 2) > 0; }, PdfKitWriter::errArgument},
            {"font size 0", true,
             [](Kit &k) { return k.SetFont("Georgia", PdfKitWriter::fsNormal, 0) >= 0; },
             PdfKitWriter::errArgument},
            {"other code page", true,
             [](Kit &k) { return k.SetFont("Georgia", PdfKitWriter::fsNormal, 10, true, 1) >= 0; },
             PdfKitWriter::errArgument},
            {"unknown fill mode", true, [](Kit &k) { return k.Rectangle(0, 0, 1, 1, 7); },
             PdfKitWriter::errArgument},
            {"bottom-up coordinates", true, [](Kit &k) { return k.SetPageCoords(0); },
             PdfKitWriter::errArgument},
            {"missing picture", true,
             [missing](Kit &k) {
                 // The outputs are never read; only the failure and its error code matter.
                 int w, h, bits;
                 bool jpeg;
                 return k.ReadImageFormat(missing, w, h, bits, jpeg);
             },
             PdfKitWriter::errImage},
            {"missing picture inserted", true,
             [missing](Kit &k) { return k.InsertImageEx(50, 50, 10, 10, missing, 1) >= 0; },
             PdfKitWriter::errImage},
            {"picture without room", true,
             [](Kit &k) {
                 // A negative height leaves the picture no room, and the case expects errImage for
                 // it.
                 return k.InsertImageEx(50, 50, 404, -20,
                                        testenv::sourceDir()
                                            + "/tests/pdf/fixtures/twoframes.gif",
                                        1) >= 0;
             },
             PdfKitWriter::errImage},
            {"GIF frame that is not there", true,
             [](Kit &k) {
                 // Asks for frame 3 of the GIF fixture, which the case expects to fail with
                 // errImage.
                 return k.InsertImageEx(50, 50, 10, 10,
                                        testenv::sourceDir()
                                            + "/tests/pdf/fixtures/twoframes.gif",
                                        3) >= 0;
             },
             PdfKitWriter::errImage},
            {"outline under an unknown entry", true,
             [](Kit &k) {
                 // The destination is valid; only the parent index 5, which names no outline
                 // entry, should raise errHandle.
                 return k.AddBookmarkEx("x", 5, k.CreateNamedDest("d", 1, 1), false) >= 0;
             },
             PdfKitWriter::errHandle},
            {"file not written", true,
             [](Kit &k) {
                 // Makes the fake's save fail with this message, so CloseFile must report errWrite
                 // instead of succeeding.
                 k.record().failSaveWith = "disk full";
                 return k.CloseFile();
             },
             PdfKitWriter::errWrite},
        };
        for (const Case &c : cases) {
            // A new kit per case keeps the codes from earlier cases out of this one's check.
            Kit kit(c.open);
            bool result = true;
            try {
                result = c.call(kit);
            } catch (...) {
                // QFAIL returns from the test function, so the remaining cases do not run once one
                // throws.
                QFAIL(qPrintable(QStringLiteral("an exception left the kit: %1").arg(c.name)));
            }
            QVERIFY2(!result, c.name);
            // The collected messages go into the failure text to show what was reported instead.
            QVERIFY2(kit.codes == QVector<int>({c.code}),
                     qPrintable(QStringLiteral("%1: %2").arg(c.name, kit.messages.join("; "))));
            QVERIFY2(!kit.messages.first().isEmpty(), c.name);
        }
    }

    void recordsTheCalls()
    {
        Kit kit;
        kit.SetTextRect(50, 600, 404, 30);
        kit.WriteFText(PdfKitWriter::taLeft, QStringLiteral("one\ntwo"));
        // The record lists every call in order with its arguments as text, enum arguments as plain
        // numbers. The first four entries come from Kit's constructor.
        const QStringList calls = kit.record().callList();
        QCOMPARE(calls.mid(0, 4), QStringList({"CreateNewPDF(book.pdf)", "SetPageWidth(504)",
                                               "SetPageHeight(720)", "SetPageCoords(1)"}));
        QVERIFY(calls.contains("SetFont(Georgia, 1280, 10, true, 1200)"));
        // An area 30 high takes only "one". The break event is recorded with its arguments,
        // followed by the default handler's three calls; "two" then goes on page 2.
        QCOMPARE(calls.mid(calls.size() - 6),
                 QStringList({"SetTextRect(50, 600, 404, 30)", "WriteFText(0, one\ntwo)",
                              "Event_PageBreak(65, 630, false)", "EndPage()", "Append()",
                              "SetTextRect(50, 50, 404, 620)"}));
        QCOMPARE(kit.record().texts.first().font, QStringLiteral("Georgia"));
        QVERIFY(kit.record().texts.first().embed);
    }

    void stateOfTheText()
    {
        Kit kit;
        kit.SetFillColor(PdfKitWriter::PDF_BLUE);
        kit.SetTextRect(50, 60, 404, 100);
        // The tags change size, leading and font partway through this text; the first piece still
        // takes the fill colour set before the call.
        kit.WriteFText(PdfKitWriter::taLeft, QStringLiteral("blue \\FS[20]\\LD[40]\\FT[Times]big"));
        QCOMPARE(kit.record().texts[0].colour, PdfKitWriter::PDF_BLUE);
        // Size, leading and font persist after the call.
        QCOMPARE(kit.GetFTextHeightEx(404, 0, QStringLiteral("x")), 40.0);
        kit.SetTextRect(50, 200, 404, 100);
        kit.WriteFText(PdfKitWriter::taLeft, QStringLiteral("\\FC[255]next"));
        const auto &next = kit.record().texts.last();
        QCOMPARE(next.font, QStringLiteral("Times"));
        QCOMPARE(next.size, 20.0);
        // Text takes the fill colour, and a colour tag sets it for shapes.
        kit.Rectangle(0, 0, 10, 10, PdfKitWriter::fmFill);
        kit.SetStrokeColor(PdfKitWriter::PDF_BLUE);
        kit.SetLineWidth(3);
        // The stroked rectangle takes the stroke colour and line width instead.
        kit.Rectangle(0, 0, 10, 10, PdfKitWriter::fmStroke);
        const auto &shapes = kit.record().shapes;
        QCOMPARE(shapes[0].colour, PdfKitWriter::PDF_RED);
        QVERIFY(shapes[0].fill);
        QCOMPARE(shapes[1].colour, PdfKitWriter::PDF_BLUE);
        QCOMPARE(shapes[1].lineWidth, 3.0);
        // Measuring changes nothing.
        kit.GetFTextHeightEx(404, 0, QStringLiteral("\\FC[0]\\FS[5]"));
        kit.WriteFText(PdfKitWriter::taLeft, QStringLiteral("still"));
        QCOMPARE(kit.record().texts.last().colour, PdfKitWriter::PDF_RED);
        QCOMPARE(kit.record().texts.last().size, 20.0);
    }

    void inlineOutlineEntry()
    {
        Kit kit;
        // The area's top, 110, becomes the outline entry's top.
        kit.SetTextRect(0, 110, 5555, 5555);
        kit.SetFont(QStringLiteral("Helvetica"), PdfKitWriter::fsItalic, 12, true);
        // A \BM tag draws no text. It adds a closed top-level entry (parent -1) on the current
        // page at the area's top.
        QVERIFY(kit.WriteFText(PdfKitWriter::taLeft, QStringLiteral("\\BM[Chapter One]")));
        QVERIFY(kit.record().texts.isEmpty());
        QCOMPARE(kit.record().outlines.size(), 1);
        const auto &o = kit.record().outlines.first();
        QCOMPARE(o.title, QStringLiteral("Chapter One"));
        QCOMPARE(o.parent, -1);
        QCOMPARE(o.page, 1);
        QCOMPARE(o.top, 110.0);
        QVERIFY(!o.open);
    }

    void destinationsAndLinks()
    {
        Kit kit;
        // Handles count up from 1 in creation order. A repeated name gets a new handle but leaves
        // the name with the first, and an empty name registers no name, so only one name is
        // stored.
        const int a = kit.CreateNamedDest(QStringLiteral("gourd1"), 1, PdfKitWriter::dtFit);
        kit.Append();
        const int b = kit.CreateNamedDest(QStringLiteral("gourd1"), 2, PdfKitWriter::dtFit);
        const int c = kit.CreateNamedDest(QString(), 2, PdfKitWriter::dtFit);
        QCOMPARE(QVector<int>({a, b, c}), QVector<int>({1, 2, 3}));
        QCOMPARE(kit.record().destinations.value("gourd1"), 1);  // the first keeps its name
        QCOMPARE(kit.record().destinations.size(), 1);
        kit.SetLineWidth(5);
        kit.SetStrokeColor(2869636);
        // Page 2 is current after Append, so the link sits on page 2 and targets page 1 through
        // handle a. It takes the stroke colour but no border, despite the line width of 5.
        QVERIFY(kit.PageLink2(50, 60, 404, 95, a));
        // The space in the address is stored percent-encoded as %20.
        QVERIFY(kit.WebLinkAnsi(48, 59, 408, 53, QStringLiteral("https://example.com/a b.jpg")));
        // The outline entry follows destination a to page 1 and inherits its fit type.
        QCOMPARE(kit.AddBookmarkEx(QStringLiteral("page>1"), -1, a, false), 0);
        const auto &links = kit.record().links;
        QCOMPARE(links[0].targetPage, 1);
        QCOMPARE(links[0].page, 2);
        // No link area shows a border, whatever line width is in force.
        QCOMPARE(links[0].border, 0.0);
        QCOMPARE(links[1].border, 0.0);
        QCOMPARE(links[0].colour, 2869636u);
        QCOMPARE(links[1].uri, QStringLiteral("https://example.com/a%20b.jpg"));
        QCOMPARE(kit.record().outlines.first().page, 1);
        QVERIFY(kit.record().outlines.first().fit);
    }

    void pagesAndReopening()
    {
        Kit kit;
        // Sizes set while a page is open apply only to pages appended afterwards.
        kit.SetPageWidth(432);
        kit.SetPageHeight(648);
        QCOMPARE(kit.GetPageWidth(), 504.0);  // the open page keeps its size
        kit.Append();
        QCOMPARE(kit.GetPageWidth(), 432.0);
        QCOMPARE(kit.GetPageHeight(), 648.0);
        QCOMPARE(kit.GetPageCount(), 2);
        // Reopening page 1 brings back that page's own 504 width, and text written now is placed
        // on page 1.
        QVERIFY(kit.EditPage(1));
        QCOMPARE(kit.GetPageWidth(), 504.0);
        kit.SetTextRect(0, 7, 504, 25);
        kit.WriteFText(PdfKitWriter::taCenter, QStringLiteral("p#1"));
        QVERIFY(kit.EndPage());
        // Ending with no page open returns false but raises no error event, as the empty codes at
        // the end show.
        QVERIFY(!kit.EndPage());  // nothing open
        QCOMPARE(kit.record().texts.last().page, 1);
        QVERIFY(kit.CloseFile());
        // CloseFile saves exactly once, under the name given to CreateNewPDF.
        QCOMPARE(kit.record().saved, QStringList({"book.pdf"}));
        QVERIFY(kit.codes.isEmpty());
    }
};

VAXO_TEST_MAIN(TstPdfKit)
#include "tst_pdfkit.moc"
