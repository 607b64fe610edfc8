/*
 * Builds the welcome window. It is a fixed 800 by 300 window painted with a bundled picture, with
 * a yellow welcome page in a viewer at its right and an "ok" button. instance builds it once and
 * runs the open handlers, which load the page and show the window. A key typed in the page, a
 * click on the window or a click on the button closes it. Keys are caught by filtering the viewer
 * and every widget later added beneath it.
 */
#include "dialogs/mymsgbox.h"

#include "kits/htmlview.h"
#include "window/controls.h"
#include "window/window1.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

mymsgbox *mymsgbox::instance()
{
    if (!existing()) {
        // The constructor registers the dialog first, so the open events
        // that ask for the instance reach the one being built.
        auto *dialog = new mymsgbox(Window1::existing());
        dialog->HTMLViewer1_Open(dialog->HTMLViewer1);
        dialog->BevelButton1_Open(dialog->BevelButton1);
    }
    return existing();
}

mymsgbox::mymsgbox(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setOpen(this);
    setObjectName(QStringLiteral("mymsgbox"));
    Layout();
    CreateControls();
}

QPixmap mymsgbox::imaginingneo()
{
    // Loaded once from the resources. If the picture is missing, the pixmap is null and paintEvent
    // draws nothing.
    static const QPixmap picture(QStringLiteral(":/resources/pictures/imagining-neo.jpg"));
    return picture;
}

QString mymsgbox::welcomePage()
{
    return QStringLiteral("<body style=background-color:yellow><h4 style=text-align:center>")
           + QStringLiteral("<br />Welcome!<br /><br />Thanks for<br />helping us beta-test<br />this new "
                            "authoring-tool<br />for book writers.<br /><br />We value any and all "
                            "feedback,<br />suggestions, and requests<br />you might have for us.<br /><br />"
                            "Thanks again!")
           + QStringLiteral("</h4>");
}

void mymsgbox::Layout()
{
    sidewindow::applyDesign(this, QStringLiteral("welcome!"), QSize(800, 300), QColor(227, 235, 14));
    setFixedSize(800, 300);
}

void mymsgbox::CreateControls()
{
    HTMLViewer1 = new HtmlView(this);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    HTMLViewer1->setGeometry(481, 0, 319, 300);
    // Hidden until BevelButton1_Open shows it together with the window.
    HTMLViewer1->setVisible(false);
    watchViewer(HTMLViewer1);

    BevelButton1 = new controls::BevelButton(this);
    BevelButton1->setObjectName(QStringLiteral("BevelButton1"));
    controls::setTextSize(BevelButton1, 18);
    BevelButton1->setGeometry(720, 240, 60, 40);
    BevelButton1->setCaption(QStringLiteral("ok"));
    // The button lies inside the viewer's area, so it is raised to be drawn above it.
    BevelButton1->raise();
    BevelButton1->onAction = [this] { BevelButton1_Action(BevelButton1); };
}

// Keys typed into the page reach the widget that draws it, a child of the
// viewer made when the page first loads: every child is watched.
void mymsgbox::watchViewer(QObject *o)
{
    o->installEventFilter(this);
    for (QObject *child : o->children()) {
        if (child->isWidgetType())
            watchViewer(child);
    }
}

bool mymsgbox::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::ChildAdded) {
        // A widget added later, such as the one the page draws into, is watched too, along with
        // its own children.
        QObject *child = static_cast<QChildEvent *>(e)->child();
        if (child->isWidgetType())
            watchViewer(child);
    } else if (e->type() == QEvent::KeyPress) {
        // The handler closes the window and answers false, so the key still goes on to the page.
        return HTMLViewer1_KeyDown(HTMLViewer1, controls::keyText(static_cast<QKeyEvent *>(e)));
    }
    return QWidget::eventFilter(watched, e);
}

void mymsgbox::HTMLViewer1_Open(HtmlView *c)
{
    c->loadPage(welcomePage());
}

void mymsgbox::BevelButton1_Open(controls::BevelButton *)
{
    HTMLViewer1->setVisible(true);
    // instance() returns this window here, because the constructor already registered it.
    instance()->setVisible(true);
}

void mymsgbox::BevelButton1_Action(controls::BevelButton *)
{
    instance()->close();
}

bool mymsgbox::HTMLViewer1_KeyDown(HtmlView *, const QString &)
{
    instance()->close();
    return false;
}

bool mymsgbox::Event_MouseDown(int, int)
{
    instance()->close();
    return false;
}

void mymsgbox::Show()
{
    show();
    raise();
    activateWindow();
}

void mymsgbox::paintEvent(QPaintEvent *)
{
    const QPixmap picture = imaginingneo();
    if (picture.isNull())
        return;
    QPainter g(this);
    g.drawPixmap(0, 0, picture);
}

void mymsgbox::mousePressEvent(QMouseEvent *e)
{
    QWidget::mousePressEvent(e);
    // Coordinates are local to the window. The handler closes the window wherever the click falls.
    const QPoint p = e->position().toPoint();
    Event_MouseDown(p.x(), p.y());
}
