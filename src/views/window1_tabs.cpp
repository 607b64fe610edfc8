// The five tab pages of the left panel and their buttons: tab page N
// opened by button N, by Exploration > tab N and 700 ms after a drop into
// tab chapter N; the buttons rise under a text drag and announce a drop.
// Drop to tab moves the editor's selection into tab chapter N. One
// implementation serves all five tabs; only the number differs.

#include "editing/textreset.h"
#include "editing/titleprotocol_editor.h"
#include "kits/htmlview.h"
#include "kits/notifier.h"
#include "views/droptotab.h"
#include "views/tabpage.h"
#include "window/window1.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPointer>
#include <QTextCursor>

#include <utility>

namespace {
// A button raised by a drag remembers it, so that the drag's end lowers
// only what the drag raised (the tab timer may have put it back already).
const char kDragRaised[] = "vaxoDragRaised";

void raiseBy(QWidget *b, int by)
{
    const QRect g = b->geometry();
    b->setGeometry(g.x(), g.y() - by, g.width(), g.height() + by);
}

BevelButton *tabButton(Window1 &w, int n)
{
    BevelButton *const tabs[] = {w.fivetabs1, w.fivetabs2, w.fivetabs3, w.fivetabs4, w.fivetabs5};
    return n >= 1 && n <= 5 ? tabs[n - 1] : nullptr;
}

// Qt hands drags only to enabled widgets, and a tab button is enabled
// only while the pointer is over it, which a drag does not report. So the
// window's area takes the drags that come to it over a tab button and
// hands each step to that button's own drag handlers; every other drag it
// passes on, as before.
class TabDragRouter : public QObject {
public:
    explicit TabDragRouter(Window1 *w)
        : QObject(w->content())
        , m_window(w)
    {
        setObjectName(QStringLiteral("tabDragRouter"));
        w->content()->setAcceptDrops(true);
        w->content()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::DragEnter: {
            auto *d = static_cast<QDragEnterEvent *>(e);
            BevelButton *b = tabAt(d->position().toPoint());
            if (!b)
                return false;
            if (b->refusesEnter(d))
                d->ignore();
            else
                controls::acceptAsCopy(d);
            m_entered = d->isAccepted() ? b : nullptr;
            return true;
        }
        case QEvent::DragMove: {
            if (!m_entered)
                return false;
            auto *d = static_cast<QDragMoveEvent *>(e);
            if (tabAt(d->position().toPoint()) != m_entered) {
                std::exchange(m_entered, nullptr)->dragLeave();
                d->ignore();
                return true;
            }
            if (m_entered->refusesMove(d))
                d->ignore();
            else
                controls::acceptAsCopy(d);
            return true;
        }
        case QEvent::DragLeave:
            if (!m_entered)
                return false;
            std::exchange(m_entered, nullptr)->dragLeave();
            return true;
        case QEvent::Drop:
            if (!m_entered)
                return false;
            std::exchange(m_entered, nullptr)->drop(static_cast<QDropEvent *>(e));
            return true;
        default:
            return false;
        }
    }

private:
    BevelButton *tabAt(QPoint p) const
    {
        for (BevelButton *b : {m_window->fivetabs1, m_window->fivetabs2, m_window->fivetabs3, m_window->fivetabs4,
                               m_window->fivetabs5}) {
            if (!b->isHidden() && b->geometry().contains(p))
                return b;
        }
        return nullptr;
    }

    Window1 *m_window;
    QPointer<BevelButton> m_entered;
};

void tabOpen(Window1 &w, BevelButton *c)
{
    c->setAcceptDrops(true);
    if (!w.content()->findChild<TabDragRouter *>(QStringLiteral("tabDragRouter"), Qt::FindDirectChildrenOnly))
        new TabDragRouter(&w);
}

// Only a drag of plain text (not of files) that may be copied raises the
// button; any other is refused, so no exit or drop ever follows it.
bool tabDragEnter(BevelButton *c, QDragEnterEvent *item)
{
    if (!item || !item->mimeData() || !item->mimeData()->hasFormat(QStringLiteral("text/plain"))
        || !(item->possibleActions() & Qt::CopyAction))
        return true;
    c->setEnabled(true);
    if (!c->property(kDragRaised).toBool()) {
        raiseBy(c, 20);
        c->setProperty(kDragRaised, true);
    }
    return false;
}

void lowerAfterDrag(BevelButton *c)
{
    if (c->property(kDragRaised).toBool()) {
        raiseBy(c, -20);
        c->setProperty(kDragRaised, false);
    }
}

void tabDragExit(BevelButton *c)
{
    c->setEnabled(false);
    lowerAfterDrag(c);
}

// The dropped text is not used: the drop is taken as a copy, so the text
// stays where it was dragged from.
void tabDrop(BevelButton *c, int n)
{
    speak(n == 1 ? QStringLiteral("drop ") + c->caption() : c->caption());
    lowerAfterDrag(c);
}
}  // namespace

void Window1::dotabstab(int n)
{
    HTMLViewer1->loadPage(views::tabPage(n, gsaveit.value(n), geol));
    gh1black = 0;
}

void Window1::timertabclose_Action(ModeTimer *)
{
    MoviePlayer1->play();
    MoviePlayer1->setMovie(QStringLiteral("beeper22"));
    const int top = Height() - 30;
    for (int n = 1; n <= 5; ++n) {
        BevelButton *b = tabButton(*this, n);
        b->move(b->x(), top);
    }
    for (int n = 1; n <= 5; ++n) {
        BevelButton *b = tabButton(*this, n);
        b->resize(b->width(), 30);
        b->setProperty(kDragRaised, false);
    }
    if (gtimertabcloseopen >= 1 && gtimertabcloseopen <= 5)
        dotabstab(gtimertabcloseopen);
}

void Window1::dodroptotab(int n)
{
    BevelButton *button = tabButton(*this, n);
    if (!button)
        return;
    // The editor's own text and line end: its positions are the caret's.
    const QTextCursor caret = TextArea1->textCursor();
    const int start = caret.selectionStart();
    const QString label = button->toolTip();
    const views::DropPlan plan = views::planDrop(TextArea1->text(), start, caret.selectionEnd() - start, n, label,
                                                 TextArea1->lineEnd());
    if (plan.outcome == views::DropPlan::NothingSelected) {
        speak(QStringLiteral("nothing selected"));
        return;
    }
    if (plan.outcome == views::DropPlan::Refused) {
        speak(QStringLiteral("the selection overlaps the tab"));
        return;
    }

    const editorlines::Line line = editorlines::lineAtCharPos(TextArea1->shown(), start);
    const QString title = QStringLiteral(">") + label + QStringLiteral("<");
    if (plan.outcome == views::DropPlan::Moved) {
        setWindowTitle(title);
        editing::textReset(TextArea1->shown(), plan.text);
        editorlines::setScrollPosition(TextArea1->shown(), line);
    } else {
        // No header to move the text under: the author is told, and the
        // rest (the raised button, the save, the tab page) goes on.
        const QString why = views::notMoved(plan.outcome, n);
        setWindowTitle(title + u' ' + why);
        speak(why);
    }
    raiseBy(button, 20);
    editorlines::setScrollPosition(TextArea1->shown(), line);
    // The tab page opens 700 ms after the save has been told and the index
    // of the text saved is in (the tab texts the page shows are its), as
    // it would after a save that held the window.
    dosave();
    whenIndexUpToDate([this, n, line] {
        gtimertabcloseopen = n;
        timertabclose->setPeriod(700);
        timertabclose->setMode(1);
        editorlines::setScrollPosition(TextArea1->shown(), line);
    });
}

void Window1::dodupe()
{
    speak(QStringLiteral("dupe must still be coded ??"));
}

bool Window1::_TabsDupe_Action()
{
    dodupe();
    return true;
}

bool Window1::_StuffDupe_Action()
{
    dodupe();
    return true;
}

// Tab N's family: its button's events and its two Exploration items.
#define VAXO_TAB(N)                                                                                  \
    void Window1::fivetabs##N##_Action(BevelButton *) { dotabstab(N); }                              \
    void Window1::fivetabs##N##_Open(BevelButton *c) { tabOpen(*this, c); }                         \
    bool Window1::fivetabs##N##_DragEnter(BevelButton *c, QDragEnterEvent *item)                     \
    {                                                                                                \
        return tabDragEnter(c, item);                                                                \
    }                                                                                                \
    bool Window1::fivetabs##N##_DragOver(BevelButton *, int, int, QDragMoveEvent *) { return false; } \
    void Window1::fivetabs##N##_DragExit(BevelButton *c) { tabDragExit(c); }                         \
    void Window1::fivetabs##N##_DropObject(BevelButton *c, QDropEvent *) { tabDrop(c, N); }          \
    bool Window1::_tabstab##N##_Action()                                                             \
    {                                                                                                \
        dotabstab(N);                                                                                \
        return true;                                                                                 \
    }                                                                                                \
    bool Window1::_TabsDroptoTab##N##_Action()                                                       \
    {                                                                                                \
        dodroptotab(N);                                                                              \
        return true;                                                                                 \
    }
VAXO_TAB(1)
VAXO_TAB(2)
VAXO_TAB(3)
VAXO_TAB(4)
VAXO_TAB(5)
#undef VAXO_TAB
