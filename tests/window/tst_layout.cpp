// The main window's layout: the pure layout pass against tables of cases,
// the same values on the real widgets after size changes made by code and
// by live resizing, the strip text sizes, the skip guard, the anchored
// controls and the column set-up of the block table and its twin.

#include "bookfixture.h"
#include "convert/bookpageview.h"
#include "testenv.h"
#include "window/layoutcore.h"
#include "window/window1.h"

#include <QHeaderView>

using namespace layoutcore;

using bookfixture::sizeByCode;

namespace {
// The controls' sizes at creation (what the pass reads and leaves as is).
Rects designRects()
{
    // Each control is set at the origin with only its width and height, except backtofile, which
    // also has a left of 1872. The pass rows below build on these sizes: for example, the 30-pixel
    // height of fivetabs1 puts the tab row at H - 30.
    Rects r;
    const auto size = [&r](Id id, int w, int h) { r[id] = Rect{0, 0, w, h}; };
    size(airbutton, 25, 30);
    size(tocbutton, 85, 30);
    size(chaptermenu, 129, 22);
    size(prevbutton, 50, 20);
    size(nextbutton, 50, 20);
    for (Id id : {savebutton, outputbutton, uploadbutton, showurl})
        size(id, 50, 30);
    size(versionnumber, 60, 22);
    size(previewbutton, 80, 20);
    for (Id id : {fivetabs1, fivetabs2, fivetabs3, fivetabs4, fivetabs5})
        size(id, 110, 30);
    for (Id id : {librarybutton, textbutton, htmlbutton, rawbutton})
        size(id, 60, 30);
    size(findbox, 150, 22);
    size(replacebox, 150, 22);
    size(findbutton, 80, 20);
    size(replacebutton, 80, 20);
    size(wordcount, 354, 22);
    // The pass keeps lbshelf's width of 500, and that width sets its left: 968 - 500 gives the 468
    // in the 968x850 row.
    size(lbshelf, 500, 200);
    size(PopupMenu1, 300, 25);
    size(Canvas1, 20, 665);
    size(Canvas2, 20, 665);
    // Only backtofile's height of 44 shows up in the 968x850 row, which places it at 284 with a
    // width of 400.
    r[backtofile] = Rect{1872, 0, 120, 44};
    return r;
}

Id idNamed(const QString &name)
{
    // idOf gives a negative value for a name it does not know, so the assert stops a misspelt row
    // name in debug builds.
    const int id = idOf(name);
    Q_ASSERT(id >= 0);
    return Id(id);
}

QRect shown(const Rect &r)
{
    // Negative widths and heights from the pass become 0 here, because widget geometry is compared
    // against this. For example, the 300x300 HTMLViewer1 row, width -158, compares as width 0.
    return QRect(r.left, r.top, qMax(0, r.width), qMax(0, r.height));
}

void addRow(int W, int H, const char *name, int x, int y, int w, int h)
{
    // Row names read like "968x850 TextArea1", so a failing row names both the window size and the
    // control.
    QTest::addRow("%dx%d %s", W, H, name) << W << H << QString::fromLatin1(name) << x << y << w << h;
}
}  // namespace

class TstLayout : public QObject {
    Q_OBJECT
private slots:
    void pass_data()
    {
        QTest::addColumn<int>("W");
        QTest::addColumn<int>("H");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        // The design size: c 484, L 162, R 282.
        const int W = 968, H = 850;
        // The columns add up to the width: 162 + 20 + 484 + 20 + 282 = 968, where the two 20s are
        // Canvas1 and Canvas2. The tall panes start at 50 and are H - 100 = 750 high.
        addRow(W, H, "HTMLViewer1", 0, 50, 162, 750);
        addRow(W, H, "TextArea1", 182, 50, 484, 750);
        addRow(W, H, "Listbox1", 182, 50, 484, 750);
        addRow(W, H, "HTMLViewer3", 182, 50, 484, 750);
        addRow(W, H, "lbc", 182, 50, 484, 750);
        addRow(W, H, "HTMLViewer2", 686, 50, 282, 750);
        addRow(W, H, "Canvas1", 162, 50, 20, 750);
        addRow(W, H, "Canvas2", 666, 50, 20, 750);
        // PDFView takes the right column less 50 (282 - 50 = 232), and PDFThumbnailView fills that
        // 50 at W - 50 = 918.
        addRow(W, H, "PDFView", 686, 100, 232, 700);
        addRow(W, H, "PDFThumbnailView", 918, 100, 50, 700);
        addRow(W, H, "pdfgotohome", 686, 60, 70, 25);
        addRow(W, H, "pdfgototoc", 756, 60, 70, 25);
        addRow(W, H, "pdfgotoprev", 827, 60, 70, 25);
        addRow(W, H, "pdfgotonext", 897, 60, 70, 25);
        addRow(W, H, "pdfgotoslider", 706, 80, 242, 25);
        // pdfrectangle spans the whole right column, 50 high, ending where PDFView starts at 100.
        addRow(W, H, "pdfrectangle", 686, 50, 282, 50);
        addRow(W, H, "PopupMenu1", 686, 25, 300, 25);
        addRow(W, H, "bookshelf", 0, 65, 968, 775);
        addRow(W, H, "lbshelf", 468, 50, 500, 750);
        addRow(W, H, "backtofile", 284, 0, 400, 44);
        addRow(W, H, "lbsorttext", 182, 80, 484, 720);
        addRow(W, H, "lbsort", 0, 50, 162, 750);
        addRow(W, H, "lbcc", 0, 50, 162, 750);
        addRow(W, H, "airbutton", 0, 0, 25, 30);
        // The top strip starts the centre controls at the centre column's left, 182. The
        // right-hand buttons step by 50 from 686, and versionnumber sits at W - 60 = 908.
        addRow(W, H, "tocbutton", 182, 0, 50, 30);
        addRow(W, H, "chaptermenu", 232, 0, 334, 30);
        addRow(W, H, "prevbutton", 566, 0, 50, 30);
        addRow(W, H, "nextbutton", 616, 0, 50, 30);
        addRow(W, H, "savebutton", 686, 0, 50, 30);
        addRow(W, H, "outputbutton", 736, 0, 50, 30);
        addRow(W, H, "uploadbutton", 786, 0, 50, 30);
        addRow(W, H, "showurl", 836, 0, 50, 30);
        addRow(W, H, "versionnumber", 908, 0, 60, 22);
        addRow(W, H, "previewbutton", 857, 25, 80, 20);
        // Each tab is 162 / 5 = 32 wide, rounded down, in a row from 0 at 850 - 30 = 820.
        addRow(W, H, "fivetabs1", 0, 820, 32, 30);
        addRow(W, H, "fivetabs2", 32, 820, 32, 30);
        addRow(W, H, "fivetabs3", 64, 820, 32, 30);
        addRow(W, H, "fivetabs4", 96, 820, 32, 30);
        addRow(W, H, "fivetabs5", 128, 820, 32, 30);
        addRow(W, H, "librarybutton", 182, 820, 60, 30);
        addRow(W, H, "textbutton", 242, 820, 60, 30);
        addRow(W, H, "htmlbutton", 302, 820, 60, 30);
        addRow(W, H, "rawbutton", 362, 820, 60, 30);
        // The find fields sit at H - 22 = 828. findbutton and replacebutton sit at H itself, at
        // the content's bottom edge.
        addRow(W, H, "findbox", 310, 828, 150, 22);
        addRow(W, H, "findbutton", 427, 850, 80, 20);
        addRow(W, H, "replacebox", 516, 828, 150, 22);
        addRow(W, H, "replacebutton", 467, 850, 80, 20);
        // wordcount starts at the right column's left and is 70 narrower than it: 282 - 70 = 212,
        // and in the 1347 row 386 - 70 = 316.
        addRow(W, H, "wordcount", 686, 828, 212, 22);
        // The window-size toggle's small size: c 654 (the upper bound).
        addRow(1347, 747, "TextArea1", 286, 50, 654, 647);
        addRow(1347, 747, "HTMLViewer1", 0, 50, 266, 647);
        addRow(1347, 747, "HTMLViewer2", 961, 50, 386, 647);
        addRow(1347, 747, "chaptermenu", 336, 0, 504, 30);
        addRow(1347, 747, "wordcount", 961, 725, 316, 22);
        // The centre column's bounds and cuts.
        addRow(913, 700, "TextArea1", 168, 50, 456, 600);
        addRow(914, 700, "TextArea1", 168, 50, 457, 600);
        addRow(1307, 700, "TextArea1", 267, 50, 653, 600);
        addRow(1309, 700, "HTMLViewer1", 0, 50, 247, 600);
        addRow(1309, 700, "TextArea1", 267, 50, 654, 600);
        addRow(1309, 700, "HTMLViewer2", 942, 50, 367, 600);
        addRow(1309, 700, "Canvas2", 922, 50, 20, 600);
        addRow(1310, 700, "HTMLViewer1", 0, 50, 248, 600);
        addRow(1310, 700, "TextArea1", 268, 50, 654, 600);
        addRow(1310, 700, "HTMLViewer2", 942, 50, 368, 600);
        // At 1400 the PDF buttons widen to 103. The tabs widen to 58, so fivetabs5 sits at 4 x 58
        // = 232, and their top is 900 - 30 = 870.
        addRow(1400, 900, "pdfgotoprev", 1193, 60, 103, 25);
        addRow(1400, 900, "fivetabs5", 232, 870, 58, 30);
        // The minimum size: widths below zero are kept as computed.
        addRow(300, 300, "HTMLViewer1", 0, 50, -158, 200);
        addRow(300, 300, "TextArea1", -138, 50, 456, 200);
        addRow(300, 300, "Canvas1", -158, 50, 20, 200);
        addRow(300, 300, "HTMLViewer2", 338, 50, -38, 200);
        addRow(300, 300, "PDFView", 338, 100, -88, 150);
        addRow(300, 300, "PDFThumbnailView", 250, 100, 50, 150);
        addRow(300, 300, "pdfgotonext", 309, 60, -9, 25);
        addRow(300, 300, "fivetabs2", -31, 270, -31, 30);
        addRow(300, 300, "wordcount", 338, 278, -108, 22);
        addRow(300, 300, "librarybutton", -138, 270, 60, 30);
    }
    void pass()
    {
        QFETCH(int, W);
        QFETCH(int, H);
        QFETCH(QString, name);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, w);
        QFETCH(int, h);
        // Each row runs the whole pass. It checks that the named control is marked placed before
        // comparing its rect, so a skipped control fails on the flag rather than on its design
        // rect.
        const Placement p = layoutPass(W, H, designRects());
        const Id id = idNamed(name);
        QVERIFY(p.placed.test(id));
        QCOMPARE(p.rects[id], (Rect{x, y, w, h}));
    }

    // The pass places neither the sorter buttons nor the renumber panel.
    void passLeavesPanelsAlone()
    {
        // These six controls come back unmarked and exactly as designed.
        const Rects before = designRects();
        const Placement p = layoutPass(968, 850, before);
        for (Id id : {sortbutton1, sortbutton2, sortbutton3, lbrenumber, lbrenumberdone, lbrenumberdoit}) {
            QVERIFY(!p.placed.test(id));
            QCOMPARE(p.rects[id], before[id]);
        }
        // The right-hand gap is 21 pixels when W - c is odd.
        const Placement odd = layoutPass(1309, 700, before);
        QCOMPARE(odd.rects[HTMLViewer2].left - (odd.rects[TextArea1].left + odd.rects[TextArea1].width), 21);
        const Placement even = layoutPass(1310, 700, before);
        QCOMPARE(even.rects[HTMLViewer2].left - (even.rects[TextArea1].left + even.rects[TextArea1].width), 20);
    }

    // A raised tab button (taller than fivetabs1) still takes its top from
    // fivetabs1's height.
    void tabTopFromFirstTab()
    {
        Rects r = designRects();
        // fivetabs3 is raised to 50 high, yet its top stays at 850 - 30, taken from fivetabs1. Its
        // own height is kept, so it reaches 870, below the window's bottom.
        r[fivetabs3].height = 50;
        const Placement p = layoutPass(968, 850, r);
        QCOMPARE(p.rects[fivetabs3].top, 820);
        QCOMPARE(p.rects[fivetabs3].height, 50);
    }

    void stripTextSizes_data()
    {
        QTest::addColumn<int>("W");
        QTest::addColumn<int>("size");
        // The rows sit on each side of the two thresholds: up to 900 gives 8, 901 to 1399 gives
        // 10, and 1400 and above gives 12.
        const std::pair<int, int> rows[] = {{300, 8}, {900, 8}, {901, 10}, {968, 10}, {1399, 10},
                                            {1400, 12}, {2500, 12}};
        for (const auto &[w, s] : rows)
            QTest::addRow("%d", w) << w << s;
    }
    void stripTextSizes()
    {
        QFETCH(int, W);
        QFETCH(int, size);
        QCOMPARE(stripTextSize(W), size);
    }

    void anchoring()
    {
        const Rect strip{0, 804, 968, 15};
        // Locking left and right stretches the width by dw, and locking only the bottom moves the
        // top by dh. Going from 968x850 to 1347x747, the width becomes 968 + 379 and the top 804 -
        // 103.
        QCOMPARE(anchored(strip, LockLeft | LockRight | LockBottom, 379, -103), (Rect{0, 701, 1347, 15}));
        // Locking top and bottom grows the height instead of moving it: 665 + 100 = 765.
        QCOMPARE(anchored({10, 68, 20, 665}, LockLeft | LockTop | LockBottom, 50, 100), (Rect{10, 68, 20, 765}));
        // Locking right without left moves the left by dw (686 + 10 = 696), while top and bottom
        // still grow the height by 20.
        QCOMPARE(anchored({686, 100, 437, 540}, LockTop | LockRight | LockBottom, 10, 20),
                 (Rect{696, 100, 437, 560}));
        // Locking bottom without top moves the top by dh (735 + 20) and keeps the height.
        QCOMPARE(anchored({54, 735, 249, 37}, LockLeft | LockBottom, 10, 20), (Rect{54, 755, 249, 37}));
        QCOMPARE(anchored({5, 5, 5, 5}, LockLeft | LockTop, 10, 20), (Rect{5, 5, 5, 5}));
    }

    void fitting()
    {
        // Each side is cut to the bound and then held to at least 300. The height of 1025 against
        // a bound of 1000 gives 1000, and bounds of 200x100 give 300x300.
        QCOMPARE(fitWithin(QSize(1908, 1025), QSize(1920, 1000)), QSize(1908, 1000));
        QCOMPARE(fitWithin(QSize(1908, 1025), QSize(2000, 2000)), QSize(1908, 1025));
        QCOMPARE(fitWithin(QSize(1908, 1025), QSize(200, 100)), QSize(300, 300));
    }

    // The same geometry on the real widgets after the size changes that
    // start-up and the window-size toggle make.
    void widgetsFollowCodeResize_data()
    {
        QTest::addColumn<int>("W");
        QTest::addColumn<int>("H");
        QTest::addRow("968x850") << 968 << 850;
        QTest::addRow("1347x747") << 1347 << 747;
        QTest::addRow("1400x900") << 1400 << 900;
        QTest::addRow("300x300") << 300 << 300;
        QTest::addRow("2000x1200") << 2000 << 1200;
    }
    void widgetsFollowCodeResize()
    {
        QFETCH(int, W);
        QFETCH(int, H);
        Window1 w;
        // No row has a width of 1000 or a height of 700, so sizing there first makes every row a
        // change of both width and height.
        sizeByCode(w, 1000, 700);
        sizeByCode(w, W, H);
        QCOMPARE(w.Width(), W);
        QCOMPARE(w.Height(), H);
        const Placement p = layoutPass(W, H, designRects());
        // Every control the pass marks is looked up by name under content(). Its geometry must
        // equal the pass's rect after shown() clamps negative sizes.
        for (int i = 0; i < IdCount; ++i) {
            if (!p.placed.test(i))
                continue;
            QWidget *c = w.content()->findChild<QWidget *>(QLatin1String(nameOf(Id(i))));
            QVERIFY(c);
            QCOMPARE(c->geometry(), shown(p.rects[i]));
        }
        // The strip text size for the width; the find fields at 14.
        const int band = stripTextSize(W);
        for (QWidget *c : {static_cast<QWidget *>(w.airbutton), static_cast<QWidget *>(w.wordcount),
                           static_cast<QWidget *>(w.findbutton), static_cast<QWidget *>(w.fivetabs2),
                           static_cast<QWidget *>(w.previewbutton), static_cast<QWidget *>(w.chaptermenu)}) {
            // Both the recorded text size and the font's pixel size must equal the band for the
            // width.
            QCOMPARE(controls::textSize(c), double(band));
            QCOMPARE(c->font().pixelSize(), band);
        }
        for (QWidget *c : {static_cast<QWidget *>(w.findbox), static_cast<QWidget *>(w.replacebox)})
            QCOMPARE(controls::textSize(c), 14.0);
        for (QWidget *c : {static_cast<QWidget *>(w.prevbutton), static_cast<QWidget *>(w.nextbutton),
                           static_cast<QWidget *>(w.backtofile), static_cast<QWidget *>(w.replacebutton)})
            QCOMPARE(controls::textSize(c), 18.0);
        QCOMPARE(controls::textSize(w.pdfgototoc), 0.0);
        // The drop strip follows the left, right and bottom edges.
        QCOMPARE(w.Rectangle1->geometry(), QRect(0, H - 46, W, 15));
        // The hidden template area follows the bottom edge only.
        QCOMPARE(w.ta2->geometry(), QRect(54, H - 115, 249, 37));
        // The controls the layout does not place keep their places.
        QCOMPARE(w.sortbutton2->geometry(), QRect(65, 130, 85, 30));
        QCOMPARE(w.lbrenumberdoit->geometry(), QRect(0, 196, 85, 30));
        QCOMPARE(w.css1->geometry(), QRect(621, 68, 110, 26));
        QCOMPARE(w.bookonshelf[5]->geometry(), QRect(808, 728, 100, 100));
        // The width change alone was held back and counted.
        QCOMPARE(w.gskipnumber, 2);
    }

    // The must-show figures on the widgets themselves.
    void mustShowFigures()
    {
        Window1 w;
        sizeByCode(w, 968, 850);
        QCOMPARE(w.TextArea1->geometry(), QRect(182, 50, 484, 750));
        QCOMPARE(w.HTMLViewer2->geometry(), QRect(686, 50, 282, 750));
        QCOMPARE(w.HTMLViewer1->width(), 162);
        sizeByCode(w, 1347, 747);
        QCOMPARE(w.TextArea1->geometry(), QRect(286, 50, 654, 647));
    }

    void skipGuard()
    {
        Window1 w;
        sizeByCode(w, 968, 850);
        // The editor geometry and skip count are kept to show later that a held-back resize
        // changes nothing.
        const QRect editor = w.TextArea1->geometry();
        const int skipped = w.gskipnumber;
        // Three columns act as a marker: any layout pass resets lbc to twelve, so still having
        // three means no pass ran.
        w.lbc->setColumnCount(3);
        w.gskipdoresize = 1;
        w.resize(1200, w.height());  // not shown: no resize event
        // The window is not shown, so resize sends no event; doresize is called directly to reach
        // the guard.
        w.doresize(QStringLiteral("resized"));
        // With gskipdoresize at 1, the call only counts: the skip count rises by one and the
        // geometry and columns stay as they were.
        QCOMPARE(w.gskipnumber, skipped + 1);
        QCOMPARE(w.TextArea1->geometry(), editor);
        QCOMPARE(w.lbc->columnCount(), 3);
        // Resized while held back still sets the text size for the width.
        w.setWidth(1450);
        QCOMPARE(w.gskipnumber, skipped + 2);
        QCOMPARE(w.TextArea1->geometry(), editor);
        // 1450 is at least 1400, so the text size moves to 12 even though the layout is held back.
        QCOMPARE(controls::textSize(w.savebutton), 12.0);
        w.gskipdoresize = 0;
        w.setHeight(800);
        // With the guard cleared, setHeight lays out at the width of 1450 set earlier. The centre
        // is capped at 654, the left column comes to 318, so TextArea1 starts at 318 + 20 = 338,
        // and its height is 800 - 100 = 700.
        QCOMPARE(w.TextArea1->geometry(), QRect(338, 50, 654, 700));
    }

    // Each pass gives the block table and its twin their twelve columns,
    // whatever other code did to them in between.
    void blockTableColumns()
    {
        Window1 w;
        sizeByCode(w, 968, 850);
        for (ListBox *l : {w.lbc, w.lbcc}) {
            // Each setting changed here is one the pass must restore on both tables: column count,
            // heading, alignment and resizability.
            l->setColumnCount(2);
            l->setHeading(0, QStringLiteral("x"));
            l->setColumnAlignment(0, Qt::AlignLeft);
            l->setColumnsResizable(false);
        }
        // Squeezing section 1 to 5 pixels checks that widths are derived again from the shares
        // rather than kept.
        w.lbc->header()->resizeSection(1, 5);
        // Event_Resizing runs the column set-up without any size change.
        w.Event_Resizing();
        const QStringList headings = {"nnnnn", "b", "text", "tag", "html", "link",
                                      "iw", "ih", "iname", "iurl", "pdfp", "pdfh"};
        for (ListBox *l : {w.lbc, w.lbcc}) {
            QCOMPARE(l->columnCount(), 12);
            QVERIFY(l->hasHeading());
            QVERIFY(l->columnsResizable());
            for (int c = 0; c < 12; ++c)
                QCOMPARE(l->heading(c), headings[c]);
            QCOMPARE(l->columnAlignment(0), Qt::AlignRight);
            QCOMPARE(l->columnAlignment(1), Qt::AlignHCenter);
            QCOMPARE(l->columnAlignment(2), Qt::AlignLeft);
            QCOMPARE(l->columnAlignment(3), Qt::AlignHCenter);
            QCOMPARE(l->columnAlignment(4), Qt::AlignHCenter);
            QCOMPARE(l->columnWidths(), QStringLiteral("10%,3%,*,7%,8%,8%,8%,8%,20%,6%,6%,6%"));
            QCOMPARE(l->gridLinesHorizontal(), 2);
            QCOMPARE(l->gridLinesVertical(), 2);
        }
        QCOMPARE(w.lbc->geometry(), w.TextArea1->geometry());
        QCOMPARE(w.lbcc->geometry(), w.HTMLViewer1->geometry());
        QCOMPARE(w.lbsort->geometry(), w.HTMLViewer1->geometry());
        // Column widths are shares of the (hidden) list's inner width.
        const int vw = w.lbc->contentsRect().width();
        // Each section is its share of the inner width, truncated by the int conversion.
        QCOMPARE(w.lbc->header()->sectionSize(0), int(vw * 0.10));
        QCOMPARE(w.lbc->header()->sectionSize(1), int(vw * 0.03));
        QCOMPARE(w.lbc->header()->sectionSize(8), int(vw * 0.20));
        // A swapped-in model of twelve columns takes the headings too.
        QStandardItemModel table(0, 12);
        w.lbc->setDataModel(&table);
        w.Event_Resizing();
        QCOMPARE(table.headerData(3, Qt::Horizontal).toString(), QStringLiteral("tag"));
        // table is a local destroyed before w, so lbc is detached from it first.
        w.lbc->setDataModel(nullptr);
    }

    // A live resize lays out at every step; the strip text size follows
    // only once the resize is over.
    void liveResize()
    {
        Window1 w;
        sizeByCode(w, 968, 850);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, testenv::kProgramBound));
        QCOMPARE(controls::textSize(w.savebutton), 10.0);
        // menu is the menu bar's height above the content, so adding it keeps the content exactly
        // 850 high.
        const int menu = w.height() - w.Height();
        w.resize(1500, 850 + menu);
        QCOMPARE(w.Width(), 1500);
        // At 1500 the centre is capped at 654 and the left column comes to 343, so TextArea1
        // starts at 363.
        QCOMPARE(w.TextArea1->geometry(), QRect(363, 50, 654, 750));
        QCOMPARE(w.Rectangle1->geometry(), QRect(0, 804, 1500, 15));
        // Still 10 in the middle of the live resize, although 1500 would give 12.
        QCOMPARE(controls::textSize(w.savebutton), 10.0);
        w.resize(880, 700 + menu);
        QCOMPARE(w.HTMLViewer2->geometry(), shown(layoutPass(880, 700, designRects()).rects[HTMLViewer2]));
        QCOMPARE(w.Rectangle1->geometry(), QRect(0, 654, 880, 15));
        QCOMPARE(controls::textSize(w.savebutton), 10.0);
        // The poll waits for the end of the resize, after which 880 (at most 900) gives 8.
        QTRY_COMPARE(controls::textSize(w.savebutton), 8.0);
        // The content area sits below the menu bar, as large as W by H.
        QCOMPARE(w.content()->geometry(), QRect(0, menu, w.Width(), w.Height()));
    }

    void startupSizeFitsTheScreen()
    {
        Window1 w;
        const QSize s = w.startupSize();
        QScreen *screen = w.screen();
        // The start-up size leaves 12 pixels of width and 55 of height free of the full screen.
        // With the menu bar added it still fits the available area, and neither side goes below
        // 300.
        QVERIFY(s.width() <= screen->size().width() - 12);
        QVERIFY(s.height() <= screen->size().height() - 55);
        QVERIFY(s.width() <= screen->availableGeometry().width());
        QVERIFY(s.height() + (w.height() - w.Height()) <= screen->availableGeometry().height());
        QVERIFY(s.width() >= 300 && s.height() >= 300);
    }
};

VAXO_TEST_MAIN(TstLayout)
#include "tst_layout.moc"
