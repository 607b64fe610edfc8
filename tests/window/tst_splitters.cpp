// The two column splitters: the pure drag steps with their clamps, and real
// mouse presses and moves on Canvas1 and Canvas2 of a shown window.

#include "bookfixture.h"
#include "convert/bookpageview.h"
#include "testenv.h"
#include "window/layoutcore.h"
#include "window/window1.h"

using namespace layoutcore;

using bookfixture::inWindow;
using bookfixture::sizeByCode;

namespace {
// The geometry after a full pass at 968 x 850 (Canvas1 at 162, Canvas2 at
// 666, the editor from 182 to 666), with the sorter and renumber panels at
// their design places.
Rects laidOut()
{
    Rects r;
    r[HTMLViewer1] = {0, 50, 162, 750};
    r[TextArea1] = {182, 50, 484, 750};
    r[HTMLViewer3] = {182, 50, 484, 750};
    r[lbc] = {182, 50, 484, 750};
    r[lbsorttext] = {182, 80, 484, 720};
    r[HTMLViewer2] = {686, 50, 282, 750};
    r[Canvas1] = {162, 50, 20, 750};
    r[Canvas2] = {666, 50, 20, 750};
    r[lbsort] = {0, 50, 162, 750};
    r[lbcc] = {0, 50, 162, 750};
    r[sortbutton1] = {44, 109, 85, 30};
    r[sortbutton2] = {65, 130, 85, 30};
    r[sortbutton3] = {85, 150, 85, 30};
    r[lbrenumber] = {0, 50, 40, 95};
    r[lbrenumberdone] = {0, 168, 85, 30};
    r[lbrenumberdoit] = {0, 196, 85, 30};
    return r;
}

}  // namespace

class TstSplitters : public QObject {
    Q_OBJECT
private slots:
    void leftStep_data()
    {
        QTest::addColumn<int>("mouseX");
        QTest::addColumn<int>("canvas2Left");
        QTest::addColumn<int>("x");
        QTest::addRow("inside") << 300 << 666 << 300;
        QTest::addRow("left of the window") << -40 << 666 << 20;
        QTest::addRow("at the right splitter") << 2000 << 666 << 656;
        // With the right splitter far right, the window's edge stops it.
        QTest::addRow("near the window's edge") << 2000 << 950 << 928;
        QTest::addRow("zero") << 0 << 666 << 0;
    }
    void leftStep()
    {
        QFETCH(int, mouseX);
        QFETCH(int, canvas2Left);
        QFETCH(int, x);
        Rects r = laidOut();
        r[Canvas2].left = canvas2Left;
        r[HTMLViewer2].left = canvas2Left + 20;
        const DragStep s = leftSplitterDrag(mouseX, 968, r);
        QCOMPARE(s.lasty, x);
        const Rects &p = s.placement.rects;
        QCOMPARE(p[Canvas1].left, x - 10);
        QCOMPARE(p[HTMLViewer1].width, x - 10);
        QCOMPARE(p[HTMLViewer1].left, 0);
        QCOMPARE(p[TextArea1].left, x + 10);
        QCOMPARE(p[TextArea1].width, canvas2Left - (x + 10));
        for (Id id : {lbc, HTMLViewer3, lbsorttext}) {
            QCOMPARE(p[id].left, p[TextArea1].left);
            QCOMPARE(p[id].width, p[TextArea1].width);
        }
        for (Id id : {lbsort, lbcc, lbrenumber})
            QCOMPARE(p[id].width, x - 10);
        const int third = int((x - 10) / 3.0);
        QCOMPARE(p[sortbutton1], (Rect{0, 109, third, 30}));
        QCOMPARE(p[sortbutton2], (Rect{third, 130, third, 30}));
        QCOMPARE(p[sortbutton3], (Rect{2 * third, 150, third, 30}));
        const int half = int((x - 10) / 2.0);
        QCOMPARE(p[lbrenumberdoit], (Rect{0, 196, half, 30}));
        QCOMPARE(p[lbrenumberdone], (Rect{half, 168, half, 30}));
        // Nothing else moves: no top or height, not the right column.
        QCOMPARE(p[HTMLViewer2], r[HTMLViewer2]);
        QCOMPARE(p[Canvas2], r[Canvas2]);
        QVERIFY(!s.placement.placed.test(Listbox1));
        QVERIFY(!s.placement.placed.test(fivetabs1));
        QVERIFY(!s.placement.placed.test(PDFView));
        for (int i = 0; i < IdCount; ++i) {
            QCOMPARE(p[i].top, r[i].top);
            QCOMPARE(p[i].height, r[i].height);
        }
    }

    void rightStep_data()
    {
        QTest::addColumn<int>("mouseX");
        QTest::addColumn<int>("canvas1Left");
        QTest::addColumn<int>("x");
        QTest::addRow("inside") << 800 << 162 << 800;
        QTest::addRow("beyond the right edge") << 2000 << 162 << 948;
        QTest::addRow("left of the window") << -5 << 0 << 40;
        // The left splitter's right edge wins over the 40 of a pointer
        // left of the window.
        QTest::addRow("left splitter further right") << -5 << 162 << 182;
        QTest::addRow("onto the left splitter") << 100 << 162 << 182;
    }
    void rightStep()
    {
        QFETCH(int, mouseX);
        QFETCH(int, canvas1Left);
        QFETCH(int, x);
        Rects r = laidOut();
        r[Canvas1].left = canvas1Left;
        r[TextArea1].left = canvas1Left + 20;
        const DragStep s = rightSplitterDrag(mouseX, 968, r);
        QCOMPARE(s.lasty, x);
        const Rects &p = s.placement.rects;
        QCOMPARE(p[Canvas2].left, x - 10);
        QCOMPARE(p[TextArea1].left, canvas1Left + 20);
        QCOMPARE(p[TextArea1].width, x - 10 - (canvas1Left + 20));
        QCOMPARE(p[HTMLViewer3].width, p[TextArea1].width);
        QCOMPARE(p[HTMLViewer2].left, x + 10);
        QCOMPARE(p[HTMLViewer2].width, 968 - (x + 10));
        QCOMPARE(p[lbsorttext].left, r[HTMLViewer3].left);
        QCOMPARE(p[lbsorttext].width, p[TextArea1].width);
        // The left column and its panels stay.
        for (Id id : {HTMLViewer1, Canvas1, lbsort, lbcc, sortbutton1, lbrenumber})
            QCOMPARE(p[id], r[id]);
    }

    // Real presses and moves on the splitters of a shown window.
    void dragWithTheMouse()
    {
        Window1 w;
        sizeByCode(w, 968, 850);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, testenv::kProgramBound));
        QWindow *win = w.windowHandle();
        QCOMPARE(w.Canvas1->geometry(), QRect(162, 50, 20, 750));

        // A press alone moves nothing.
        QTest::mousePress(win, Qt::LeftButton, {}, inWindow(w, 171, 400));
        QCOMPARE(w.g1lasty, 171);
        QCOMPARE(w.TextArea1->geometry(), QRect(182, 50, 484, 750));

        QTest::mouseMove(win, inWindow(w, 300, 420));
        QCOMPARE(w.g1lasty, 300);
        QCOMPARE(w.Canvas1->geometry(), QRect(290, 50, 20, 750));
        QCOMPARE(w.HTMLViewer1->geometry(), QRect(0, 50, 290, 750));
        QCOMPARE(w.TextArea1->geometry(), QRect(310, 50, 356, 750));
        QCOMPARE(w.lbc->geometry(), QRect(310, 50, 356, 750));
        QCOMPARE(w.sortbutton3->geometry(), QRect(192, 150, 96, 30));
        QCOMPARE(w.lbcc->width(), 290);

        // On to the right splitter: the editor closes, the splitters touch.
        QTest::mouseMove(win, inWindow(w, 900, 420));
        QCOMPARE(w.TextArea1->width(), 0);
        QCOMPARE(w.Canvas1->x() + 20, w.Canvas2->x());
        QTest::mouseMove(win, inWindow(w, 950, 420));
        QCOMPARE(w.Canvas1->x(), 646);

        // Out of the window on the left.
        QTest::mouseMove(win, inWindow(w, -60, 420));
        QCOMPARE(w.Canvas1->x(), 10);
        QCOMPARE(w.HTMLViewer1->width(), 10);
        QTest::mouseRelease(win, Qt::LeftButton, {}, inWindow(w, -60, 420));

        // After the release the pointer moves nothing.
        QTest::mouseMove(win, inWindow(w, 400, 420));
        QCOMPARE(w.Canvas1->x(), 10);

        // The right splitter, out of the window on the right.
        const QPoint grip = inWindow(w, w.Canvas2->x() + 10, 300);
        QTest::mousePress(win, Qt::LeftButton, {}, grip);
        QTest::mouseMove(win, inWindow(w, 1200, 300));
        QCOMPARE(w.g2lasty, 948);
        QCOMPARE(w.Canvas2->x(), 968 - 30);
        QCOMPARE(w.HTMLViewer2->geometry(), QRect(958, 50, 10, 750));
        QCOMPARE(w.TextArea1->geometry(), QRect(30, 50, 908, 750));
        QTest::mouseRelease(win, Qt::LeftButton, {}, inWindow(w, 1200, 300));
        // The PDF panel is left where the layout put it.
        QCOMPARE(w.PDFView->geometry(), QRect(686, 100, 232, 700));

        // The next layout pass puts everything back.
        w.Event_Resizing();
        QCOMPARE(w.Canvas1->geometry(), QRect(162, 50, 20, 750));
        QCOMPARE(w.Canvas2->geometry(), QRect(666, 50, 20, 750));
        QCOMPARE(w.TextArea1->geometry(), QRect(182, 50, 484, 750));
        QCOMPARE(w.HTMLViewer2->geometry(), QRect(686, 50, 282, 750));
        QCOMPARE(w.HTMLViewer1->geometry(), QRect(0, 50, 162, 750));
    }

    // The grip: three thin grey lines on the canvas.
    void grip()
    {
        Window1 w;
        sizeByCode(w, 968, 850);
        const QImage img = w.Canvas2->grab().toImage();
        QCOMPARE(img.pixelColor(6, 2), QColor(181, 181, 181));
        QCOMPARE(img.pixelColor(10, 2), QColor(123, 123, 123));
        QCOMPARE(img.pixelColor(14, 2), QColor(181, 181, 181));
        QVERIFY(img.pixelColor(2, 2) != QColor(181, 181, 181));
        QVERIFY(img.pixelColor(18, 2) != QColor(181, 181, 181));
    }
};

VAXO_TEST_MAIN(TstSplitters)
#include "tst_splitters.moc"
