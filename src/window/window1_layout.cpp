#include "window/window1.h"

void Window1::Layout()
{
    setObjectName(QStringLiteral("Window1"));
    setWindowTitle(QStringLiteral("vaxo! --  a word processor for authors"));
    resize(968, 850);
}

void Window1::CreateControls()
{
}
