// The PDF panel over the right-hand column: the PDF view, its thumbnails,
// the band with the page buttons and the slider. The panel starts hidden;
// it shows when a typeset PDF is put into the view.

#include "window/window1.h"

namespace {
QList<QWidget *> pdfPanel(Window1 *w)
{
    return {w->PDFView, w->PDFThumbnailView, w->pdfrectangle, w->pdfgotohome,
            w->pdfgototoc, w->pdfgotoprev, w->pdfgotonext, w->pdfgotoslider};
}
}  // namespace

void Window1::PDFView_Open(PdfViewControl *)
{
    for (QWidget *c : pdfPanel(this))
        c->setVisible(false);
}

void Window1::pdfgototoc_Open(PushButton *c)
{
    c->setEnabled(true);
}

void Window1::pdfgotohome_Open(PushButton *c)
{
    c->setEnabled(true);
}

void Window1::pdfgotoprev_Open(PushButton *c)
{
    c->setEnabled(true);
}

void Window1::pdfgotonext_Open(PushButton *c)
{
    c->setEnabled(true);
}
