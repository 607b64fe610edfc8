#include "dialogs/sidewindow.h"

namespace sidewindow {

// Titles and sizes the window and fills its background through its palette; the autofill lets the
// palette colour paint, and closing deletes the window.
void applyDesign(QWidget *w, const QString &title, const QSize &size, const QColor &background)
{
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(title);
    w->setMinimumSize(64, 64);
    w->setMaximumSize(32000, 32000);
    w->resize(size);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, background);
    w->setPalette(p);
}

}  // namespace sidewindow
