// The slider, the pop-up menu and the PDF controls.

#include "window/controls.h"

#include <QKeyEvent>

namespace controls {

// --- Slider, PopupMenu, PDF controls, thread

Slider::Slider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    connect(this, &QSlider::valueChanged, this, [this] {
        if (onValueChanged)
            onValueChanged();
    });
}

PopupMenu::PopupMenu(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (onChange)
            onChange();
    });
}

PdfViewControl::PdfViewControl(QWidget *parent)
    : QPdfView(parent)
{
    setPageMode(QPdfView::PageMode::SinglePage);
}

void PdfViewControl::keyPressEvent(QKeyEvent *e)
{
    if (onKeyDown && onKeyDown(keyText(e))) {
        e->accept();
        return;
    }
    QPdfView::keyPressEvent(e);
}

PdfThumbnailViewControl::PdfThumbnailViewControl(QWidget *parent)
    : QWidget(parent)
{
}

}  // namespace controls
