// The centre column's views: the editor (text), the book page over it
// (html) or the page's source (raw), switched by the strip's view buttons
// and the Exploration menu; backtofile gives the editor layout back.

#include "convert/bookpageview.h"
#include "views/centreviews.h"
#include "views/undershelf.h"
#include "window/window1.h"

#include <QMultiHash>

namespace {
// Applies visibility settings to the controls they name.
void apply(Window1 &w, const QList<views::Visibility> &steps)
{
    QMultiHash<QString, QWidget *> byName;
    for (QObject *o : w.controlsInOrder()) {
        if (auto *widget = qobject_cast<QWidget *>(o))
            byName.insert(o->objectName(), widget);
    }
    for (const views::Visibility &s : steps) {
        const QList<QWidget *> named = byName.values(s.control);
        for (QWidget *widget : named)
            widget->setVisible(s.visible);
    }
}

void clearFocus(Window1 &w)
{
    if (QWidget *f = w.focusWidget())
        f->clearFocus();
}

// The page is loaded afresh before the viewer shows, so every html or raw
// command starts at the top of the page that ghall holds now (the place the
// viewer keeps is for the reloads after a conversion).
void showView(Window1 &w, views::View view)
{
    if (view == views::View::Html)
        w.showBookPage(w.HTMLViewer3, true);
    else if (view == views::View::Raw)
        w.HTMLViewer3->loadPageFromTop(views::rawSource(w.ghall(), w.geol));
    apply(w, views::viewSteps(view));
    views::bringBackFromShelf(w);
    clearFocus(w);
}
}  // namespace

void Window1::dotabstext()
{
    showView(*this, views::View::Text);
}

void Window1::dotabshtml()
{
    showView(*this, views::View::Html);
}

void Window1::dotabsraw()
{
    showView(*this, views::View::Raw);
}

void Window1::backtofile_Action(BevelButton *)
{
    apply(*this, views::editorLayout());
    views::bringBackFromShelf(*this);
}

void Window1::textbutton_Action(BevelButton *)
{
    dotabstext();
}

void Window1::htmlbutton_Action(BevelButton *)
{
    dotabshtml();
}

void Window1::rawbutton_Action(BevelButton *)
{
    dotabsraw();
}

bool Window1::_TabsText_Action()
{
    dotabstext();
    return true;
}

bool Window1::_TabsHTML_Action()
{
    dotabshtml();
    return true;
}

bool Window1::_Tabsraw_Action()
{
    dotabsraw();
    return true;
}
