/*
 * Makes the single gallery window, modal to the whole application, shows it on first use, and
 * keeps its one HTML viewer filling the window.
 */
#include "dialogs/mygallery.h"

#include "kits/htmlview.h"
#include "window/window1.h"

mygallery *mygallery::instance()
{
    if (!existing())
        (new mygallery(Window1::existing()))->show();
    return existing();
}

mygallery::mygallery(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setOpen(this);
    setObjectName(QStringLiteral("mygallery"));
    sidewindow::applyDesign(this, QStringLiteral("gallery"), QSize(400, 400), QColor(170, 255, 255));
    setWindowModality(Qt::ApplicationModal);

    m_galleryhtml = new HtmlView(this);
    m_galleryhtml->setObjectName(QStringLiteral("galleryhtml"));
    m_galleryhtml->setGeometry(0, 0, 400, 400);
}

void mygallery::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The viewer follows every resize, so the page covers the window at any size.
    m_galleryhtml->setGeometry(rect());
}
