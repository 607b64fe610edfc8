// The css tints of the previews: the Edit menu's "css1", "css2", "css3"
// and "Remove Added .css". A tint is a look at the page only: the book
// text, the block table and the editor stay as they are.

#include "editing/csstint.h"
#include "window/mainmenubar.h"
#include "window/window1.h"

#include <QAction>

namespace {
void setCaptions(int active)
{
    const QStringList captions = csstint::captions(active);
    for (int n = 1; n <= 3; ++n) {
        if (QAction *item = MainMenuBar::instance()->actionNamed(QStringLiteral("Editcss%1").arg(n)))
            item->setText(captions.at(n - 1));
    }
}
}  // namespace

void Window1::docss(int n)
{
    setCaptions(n);
    m_session->setPage(csstint::tint(ghall(), n).toUtf8());
    showBookPage(HTMLViewer2);
    showBookPage(HTMLViewer3);
}

bool Window1::_Editcss1_Action()
{
    docss(1);
    return true;
}

bool Window1::_Editcss2_Action()
{
    docss(2);
    return true;
}

bool Window1::_Editcss3_Action()
{
    docss(3);
    return true;
}

bool Window1::_EditRemoveAddedcss_Action()
{
    setCaptions(0);
    m_session->setPage(csstint::untint(ghall()).toUtf8());
    showBookPage(HTMLViewer2);
    showBookPage(HTMLViewer3);
    return true;
}
