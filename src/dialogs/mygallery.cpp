#include "dialogs/mygallery.h"

#include "kits/htmlview.h"
#include "window/window1.h"

#include <QPointer>

namespace {
QPointer<mygallery> g_gallery;
}

mygallery *mygallery::existing()
{
    return g_gallery.data();
}

mygallery *mygallery::instance()
{
    if (!g_gallery) {
        g_gallery = new mygallery(Window1::existing());
        g_gallery->show();
    }
    return g_gallery;
}

mygallery::mygallery(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("mygallery"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("gallery"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(400, 400);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(170, 255, 255));
    setPalette(p);

    m_galleryhtml = new HtmlView(this);
    m_galleryhtml->setObjectName(QStringLiteral("galleryhtml"));
    m_galleryhtml->setGeometry(0, 0, 400, 400);
}

void mygallery::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    m_galleryhtml->setGeometry(rect());
}
