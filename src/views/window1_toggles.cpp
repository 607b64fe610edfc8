// The preview button closes the right-hand preview to a black page and
// opens it again on the book page; the size button switches the window
// between a fixed size and the screen's size.

#include "convert/bookpageview.h"
#include "qxm/titleprotocol.h"
#include "views/sizetoggle.h"
#include "window/window1.h"

#include <QGuiApplication>
#include <QScreen>

void Window1::previewbutton_Action(PushButton *)
{
    // The PDF panel goes: the view without a file hides its controls.
    if (!PDFView->isHidden())
        doputpdfinpdfview(FolderItem());
    if (previewbutton->caption().compare(QLatin1String("X"), Qt::CaseInsensitive) != 0) {
        previewbutton->setCaption(QStringLiteral("X"));
        showBookPage(HTMLViewer2);
        gh2black = 0;
        HTMLViewer2->setVisible(true);
        HTMLViewer2->setEnabled(true);
        return;
    }
    previewbutton->setCaption(QStringLiteral("O"));
    HTMLViewer2->loadPage(titles::blackPage());
    HTMLViewer2->setVisible(true);
    HTMLViewer2->setEnabled(true);
    gh2black = 1;
    if (gh1black == 1)
        dodarkwriting();
}

void Window1::airbutton_Action(BevelButton *)
{
    // The screen's size less the margin, as far as the screen can show the
    // window: the size that start-up gave it.
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = s ? s->size() : QSize(Width() + 12, Height() + 55);
    const views::SizeStep step = views::sizeToggle(QSize(Width(), Height()), screenSize, startupSize());
    gskipdoresize = 1;
    setWidth(step.size.width());
    gskipdoresize = 0;
    setHeight(step.size.height());
    airbutton->setCaption(step.caption);
}
