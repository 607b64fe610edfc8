// The PDF panel over the right-hand column: the PDF view, its thumbnails,
// the band with the page buttons and the slider. The panel starts hidden;
// it shows when a typeset PDF is put into the view and stays until the
// preview toggle brings the preview back.
//
// The slider holds the program's own page number. The page buttons write
// it with its signals blocked, so that a write never turns the view again;
// the view's own turns (a thumbnail click, a key, a new document) leave it
// as it is. A move of the slider by the author turns the view to its page.

#include "convert/bookpageview.h"
#include "window/window1.h"

#include "kits/notifier.h"
#include "kits/places.h"
#include "pdf/pdfpaging.h"

#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QSignalBlocker>

#include <memory>

using pdfpaging::Turn;

namespace {
// The eight controls of the panel, in the order they are shown.
QList<QWidget *> pdfPanel(Window1 *w)
{
    return {w->PDFView, w->PDFThumbnailView, w->pdfrectangle, w->pdfgotohome,
            w->pdfgototoc, w->pdfgotoprev, w->pdfgotonext, w->pdfgotoslider};
}

// A page button: the turns it makes and where it leaves the slider.
struct PageButton {
    QList<Turn> turns;
    bool relative;   // the slider moves by `slider` rather than to it
    int slider;
    bool showsRow;   // also shows the thumbnails, the band, the buttons and the slider
};

const PageButton kToc{{Turn::Home, Turn::PageDown}, false, 2, true};
const PageButton kHome{{Turn::Home}, false, 1, false};
const PageButton kPrev{{Turn::PageUp}, true, -1, false};
const PageButton kNext{{Turn::PageDown}, true, +1, false};

void pressPageButton(Window1 *w, const PageButton &b)
{
    w->HTMLViewer2->setVisible(false);
    w->PDFView->setVisible(true);
    w->PDFView->setEnabled(true);
    if (b.showsRow) {
        for (QWidget *c : pdfPanel(w)) {
            if (c != w->PDFView)
                c->setVisible(true);
        }
    }
    w->PDFView->setFocus();
    w->PDFView->viewport()->update();
    for (Turn t : b.turns)
        pdfpaging::turn(w->PDFView, t);
    // The slider's range keeps the value inside it ("prev" at the first
    // page stays there).
    const QSignalBlocker quiet(w->pdfgotoslider);
    w->pdfgotoslider->setValue(b.relative ? w->pdfgotoslider->value() + b.slider : b.slider);
}
}  // namespace

void Window1::goload()
{
    // 1. One arming, one load.
    timergoload->setMode(0);

    // 2. The run's PDF, named as the run left the names.
    const FolderItem file = gdafilename.isEmpty()
                                ? FolderItem()
                                : Places::desktop().child(gmyfilename + QStringLiteral("-pdf")).child(gdafilename + QStringLiteral(".pdf"));

    // 3. The preview gives way only to a PDF with a page; anything else
    // leaves the window as it was and says so once.
    QString why;
    if (!file.exists())
        why = file ? file.nativePath() + QStringLiteral(" is missing") : QStringLiteral("no PDF has been made");
    else if (!doputpdfinpdfview(file))
        why = file.nativePath() + QStringLiteral(" has no page or cannot be read");
    if (!why.isEmpty()) {
        setWindowTitle(QStringLiteral("no PDF to show: ") + why);
        speak(QStringLiteral("no pdf"));
        return;
    }
    HTMLViewer2->setEnabled(false);
}

bool Window1::doputpdfinpdfview(const FolderItem &file)
{
    // 1. No file: the panel hides (the preview is left as it is).
    if (!file.exists()) {
        for (QWidget *c : pdfPanel(this))
            c->setVisible(false);
        return false;
    }

    // 2. A new document for every load; one without a page changes nothing.
    // The window owns it (not the view: the view must not outlive it).
    auto doc = std::make_unique<QPdfDocument>(this);
    doc->load(file.nativePath());
    if (doc->status() != QPdfDocument::Status::Ready || doc->pageCount() < 1)
        return false;

    // 3. One page at a time, fitted to the view, from the first page.
    QPdfDocument *old = PDFView->document();
    PDFView->setPageMode(QPdfView::PageMode::SinglePage);
    PDFView->setZoomMode(QPdfView::ZoomMode::FitInView);
    PDFView->pageNavigator()->clear();
    PDFView->setDocument(doc.release());

    // 4. The thumbnails follow the view (they have let go of the old
    // document by now, as has the view).
    PDFThumbnailView->setPdfView(PDFView);
    if (old && old->parent() == this)
        delete old;

    // 5. The panel takes the preview's place; the slider keeps its value.
    HTMLViewer2->setVisible(false);
    for (QWidget *c : pdfPanel(this)) {
        c->setVisible(true);
        c->setEnabled(true);
    }
    return true;
}

void Window1::dopdfview(int page)
{
    PDFView->setVisible(true);
    PDFView->setEnabled(true);
    PDFView->setFocus();
    pdfpaging::showPage(PDFView, page <= 1 ? 0 : page - 1);
}

void Window1::timergoload_Action(ModeTimer *)
{
    goload();
}

// Nothing arms this timer; its action does nothing.
void Window1::timerdofurlplusagain_Action(ModeTimer *) {}

void Window1::PDFView_Open(PdfViewControl *)
{
    doputpdfinpdfview(FolderItem());
}

// Every key goes on to the view, which turns its pages on Home, Page Up
// and Page Down.
bool Window1::PDFView_KeyDown(PdfViewControl *, const QString &)
{
    return false;
}

void Window1::PDFThumbnailView_Open(PdfThumbnailViewControl *c)
{
    controls::setBackColor(c, Qt::white);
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

void Window1::pdfgototoc_Action(PushButton *)
{
    pressPageButton(this, kToc);
}

void Window1::pdfgotohome_Action(PushButton *)
{
    pressPageButton(this, kHome);
}

void Window1::pdfgotoprev_Action(PushButton *)
{
    pressPageButton(this, kPrev);
}

void Window1::pdfgotonext_Action(PushButton *)
{
    pressPageButton(this, kNext);
}

void Window1::pdfgotoslider_ValueChanged(Slider *c)
{
    dopdfview(c->value());
}
