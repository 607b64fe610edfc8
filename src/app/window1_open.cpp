#include "window/window1.h"

void Window1::Event_Open()
{
    gmyfilename = QStringLiteral("howto");
    geol = QStringLiteral("\n");
}
