// The main window's frame and its layout: the design values of the window,
// the resize events, the layout pass and the two column splitters. The
// arithmetic lives in layoutcore; this file reads and writes the widgets.

#include "window/window1.h"

#include "window/mainmenubar.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

namespace {
// How long the window waits after the last step of a live resize before it
// counts the resize as over.
constexpr int kResizeSettleMs = 150;

// The headings and widths of the block table's columns.
const char *const kBlockHeadings[] = {"nnnnn", "b",     "text", "tag",  "html", "link",
                                      "iw",    "ih",    "iname", "iurl", "pdfp", "pdfh"};
// The twelve widths pair one for one with the twelve headings above and the twelve columns that
// setupBlockColumns sets, so a change to the column count needs all three changed together.
const char kBlockColumnWidths[] = "10%,3%,*,7%,8%,8%,8%,8%,20%,6%,6%,6%";

// The column set-up that every layout pass gives the block table and its
// twin. Columns 5 to 11 keep whatever alignment they have.
void setupBlockColumns(ListBox *l)
{
    l->setColumnCount(12);
    const Qt::Alignment align[] = {Qt::AlignRight, Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignHCenter,
                                   Qt::AlignHCenter};
    // The loop bound of 5 must match the five entries in the alignment array.
    for (int c = 0; c < 5; ++c)
        l->setColumnAlignment(c, align[c]);
    l->setHasHeading(true);
    for (int c = 0; c < 12; ++c)
        l->setHeading(c, QString::fromLatin1(kBlockHeadings[c]));
    l->setGridLines(2, 2);
}

void finishBlockColumns(ListBox *l)
{
    // doresize calls this after setupBlockColumns, so the widths are applied again once the count
    // and headings are in place, on every layout pass.
    l->setColumnsResizable(true);
    l->setColumnWidths(QString::fromLatin1(kBlockColumnWidths));
}

// The splitter's grip: three thin grey lines from the top edge to one
// pixel further right on the bottom edge.
void drawGrip(QPainter &g, int h)
{
    const struct {
        int x;
        QColor colour;
    } lines[] = {{6, QColor(181, 181, 181)}, {10, QColor(123, 123, 123)}, {14, QColor(181, 181, 181)}};
    for (const auto &l : lines) {
        g.setPen(l.colour);
        // Each line runs from (x, 0) to (x+1, h), so it leans one pixel over the canvas's full
        // height.
        g.drawLine(l.x, 0, l.x + 1, h);
    }
}
}  // namespace

void Window1::Layout()
{
    // The menu bar is set first so that every menuBarHeightFor call below already counts its
    // height.
    setMenuBar(MainMenuBar::instance());
    setObjectName(QStringLiteral("Window1"));

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("Window1Content"));
    setCentralWidget(m_content);
    m_content->setAutoFillBackground(true);
    QPalette p = m_content->palette();
    p.setColor(QPalette::Window, QColor(50, 100, 200));
    m_content->setPalette(p);
    m_content->setMinimumSize(300, 300);
    m_content->setMaximumSize(32000, 32000);

    setWindowTitle(QStringLiteral("vaxo! --  a word processor for authors"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowFullscreenButtonHint);
    // The outer limits add the bar's height at that width, so the content area stays between 300
    // and 32000 each way, the same limits m_content was given.
    setMinimumSize(300, 300 + menuBarHeightFor(300));
    setMaximumSize(32000, 32000 + menuBarHeightFor(32000));
    // For example, with a 22-pixel bar at width 968, the window becomes 968 by 872 and the content
    // sits at y 22 with a size of 968 by 850.
    resize(968, 850 + menuBarHeightFor(968));
    m_content->setGeometry(0, menuBarHeightFor(968), 968, 850);
    // resizeEvent compares the content size against this value to ignore events that leave the
    // size unchanged.
    m_laidOutSize = QSize(968, 850);

    // resizeEvent sets the timer to mode 1 at each step and Event_Resized sets it back to 0; the
    // timer's action calls Event_Resized.
    m_resizeDebounce = new ModeTimer(QStringLiteral("resizeSettle"), 0, kResizeSettleMs, this);
    connect(m_resizeDebounce, &ModeTimer::action, this, [this] { Event_Resized(); });
}

int Window1::menuBarHeightFor(int width) const
{
    QWidget *bar = menuWidget();
    // A bar that is missing, hidden or its own window takes no room above the content.
    if (!bar || bar->isHidden() || bar->isWindow())
        return 0;
    // The width is raised to at least the bar's minimum width. A negative answer means the bar's
    // height does not depend on width, and then the size hint is used instead.
    int h = bar->heightForWidth(qMax(width, bar->minimumWidth()));
    if (h < 0)
        h = bar->sizeHint().height();
    // The result is clamped between the minimum hint (never below 0) and the bar's maximum height.
    return qBound(qMax(0, bar->minimumSizeHint().height()), h, bar->maximumHeight());
}

int Window1::Width() const
{
    return width();
}

int Window1::Height() const
{
    // This is the content height, so Width and Height give the size that the layout pass and
    // sizeChanged work with.
    return height() - menuBarHeightFor(width());
}

void Window1::setWidth(int w)
{
    w = qBound(300, w, 32000);
    const int h = Height();
    // While m_codeResize is set, resizeEvent returns at once, so this change skips the debounce
    // and is laid out directly below.
    m_codeResize = true;
    resize(w, h + menuBarHeightFor(w));
    m_codeResize = false;
    sizeChanged();
    Event_Resized();
}

void Window1::setHeight(int h)
{
    h = qBound(300, h, 32000);
    m_codeResize = true;
    resize(width(), h + menuBarHeightFor(width()));
    m_codeResize = false;
    sizeChanged();
    Event_Resized();
}

int Window1::MouseX() const
{
    return m_content->mapFromGlobal(QCursor::pos()).x();
}

QSize Window1::startupSize() const
{
    QScreen *s = screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    if (!s)
        return QSize(Width(), Height());
    // The menu bar's height is subtracted at the width that will actually be used, not at the
    // wanted width.
    const QSize wanted(s->size().width() - 12, s->size().height() - 55);
    const QRect avail = s->availableGeometry();
    // With no native window yet, the frame margins count as zero.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const int roomW = avail.width() - frame.left() - frame.right();
    const int w = qMin(wanted.width(), roomW);
    const int roomH = avail.height() - frame.top() - frame.bottom() - menuBarHeightFor(w);
    return layoutcore::fitWithin(wanted, QSize(roomW, roomH));
}

void Window1::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    // Resizes made by code, calls before Layout has created m_content, and events that leave the
    // laid-out size unchanged do nothing here.
    if (m_codeResize || !m_content || QSize(Width(), Height()) == m_laidOutSize)
        return;
    // A step of a live resize (or a change the window system made): lay
    // out for this step now, and count the resize as over once the steps
    // have settled.
    sizeChanged();
    Event_Resizing();
    m_resizeDebounce->setMode(1);
}

void Window1::sizeChanged()
{
    const QSize now(Width(), Height());
    // Both deltas are taken before m_laidOutSize is overwritten; the anchored widgets move by
    // these amounts.
    const int dw = now.width() - m_laidOutSize.width();
    const int dh = now.height() - m_laidOutSize.height();
    m_laidOutSize = now;
    // This runs before the zero-delta return, so the content still follows a change in the bar's
    // height.
    m_content->setGeometry(0, menuBarHeightFor(now.width()), now.width(), now.height());
    if (dw == 0 && dh == 0)
        return;
    for (QWidget *w : m_anchored) {
        const QRect g = w->geometry();
        // A widget with no "Locks" property yields 0 from toUInt.
        const layoutcore::Rect r = layoutcore::anchored({g.x(), g.y(), g.width(), g.height()},
                                                        w->property("Locks").toUInt(), dw, dh);
        w->setGeometry(r.left, r.top, qMax(0, r.width), qMax(0, r.height));
    }
}

void Window1::Event_Resized()
{
    // Setting mode 0 here also clears a pending settle when setWidth or setHeight call this
    // directly.
    m_resizeDebounce->setMode(0);
    doresize(QStringLiteral("resized"));
    const int size = layoutcore::stripTextSize(Width());
    for (QWidget *w : stripControls(StripSizedByWidth))
        controls::setTextSize(w, size);
}

void Window1::Event_Resizing()
{
    doresize(QStringLiteral("resizing"));
}

layoutcore::Rects Window1::currentRects() const
{
    layoutcore::Rects r;
    // This needs all IdCount entries of m_placed to be non-null.
    for (int i = 0; i < layoutcore::IdCount; ++i) {
        const QRect g = m_placed[i]->geometry();
        r[i] = {g.x(), g.y(), g.width(), g.height()};
    }
    return r;
}

void Window1::applyPlacement(const layoutcore::Placement &p)
{
    for (int i = 0; i < layoutcore::IdCount; ++i) {
        // Entries not flagged in placed keep their current geometry.
        if (!p.placed.test(i))
            continue;
        const layoutcore::Rect &r = p.rects[i];
        m_placed[i]->setGeometry(r.left, r.top, qMax(0, r.width), qMax(0, r.height));
    }
}

void Window1::doresize(const QString &s)
{
    // While gskipdoresize is 1, each skipped pass is only counted in gskipnumber.
    if (gskipdoresize == 1) {
        ++gskipnumber;
        return;
    }
    applyPlacement(layoutcore::layoutPass(Width(), Height(), currentRects()));
    // The text size is set only when it differs, so repeated passes do not reset it.
    if (controls::textSize(findbox) != layoutcore::findFieldTextSize)
        controls::setTextSize(findbox, layoutcore::findFieldTextSize);
    if (controls::textSize(replacebox) != layoutcore::findFieldTextSize)
        controls::setTextSize(replacebox, layoutcore::findFieldTextSize);
    // Only the final "resized" pass, in any letter case, refreshes the library; live "resizing"
    // steps skip it.
    if (s.compare(QLatin1String("resized"), Qt::CaseInsensitive) == 0)
        dorefreshlibrary();
    setupBlockColumns(lbc);
    finishBlockColumns(lbc);
    setupBlockColumns(lbcc);
    finishBlockColumns(lbcc);
}

// --- the column splitters

bool Window1::Canvas1_MouseDown(Canvas *c, int x, int)
{
    // The stored x is in the parent's coordinates (canvas x plus local x), the same form
    // splitterDrag passes to the rule.
    g1lasty = c->x() + x;
    return true;
}

void Window1::splitterDrag(Canvas *c, int x, int &lasty, SplitterRule rule)
{
    // The rule gets the pointer's x, the window width and the current rectangles; it returns the
    // new placement and the lasty value for the next step.
    const layoutcore::DragStep step = rule(c->x() + x, Width(), currentRects());
    applyPlacement(step.placement);
    lasty = step.lasty;
}

void Window1::Canvas1_MouseDrag(Canvas *c, int x, int)
{
    // The first splitter uses the left rule with g1lasty, and the second uses the right rule with
    // g2lasty.
    splitterDrag(c, x, g1lasty, layoutcore::leftSplitterDrag);
}

void Window1::Canvas1_Paint(Canvas *c, QPainter &g, const QRect &)
{
    drawGrip(g, c->height());
}

void Window1::Canvas1_Open(Canvas *)
{
    // The last position starts at the cursor's x in the content widget's coordinates.
    g1lasty = MouseX();
}

bool Window1::Canvas2_MouseDown(Canvas *c, int x, int)
{
    g2lasty = c->x() + x;
    return true;
}

void Window1::Canvas2_MouseDrag(Canvas *c, int x, int)
{
    splitterDrag(c, x, g2lasty, layoutcore::rightSplitterDrag);
}

void Window1::Canvas2_Paint(Canvas *c, QPainter &g, const QRect &)
{
    drawGrip(g, c->height());
}

void Window1::Canvas2_Open(Canvas *)
{
    g2lasty = MouseX();
}
