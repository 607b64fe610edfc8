// The slider, the pop-up menu and the PDF view (the PDF thumbnail column:
// pdf/pdfthumbnails.cpp).

#include "window/controls.h"

#include "pdf/pdfpaging.h"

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
    // Only a row the user picks raises Change; rows filled or cleared by
    // code raise nothing.
    connect(this, &QComboBox::activated, this, [this] {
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
    if (const auto t = pdfpaging::turnForKey(e->key())) {
        pdfpaging::turn(this, *t);
        e->accept();
        return;
    }
    QPdfView::keyPressEvent(e);
}

}  // namespace controls
