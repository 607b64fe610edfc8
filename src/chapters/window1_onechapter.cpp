// Whole-book and one-chapter modes.

#include "kits/notifier.h"
#include "window/window1.h"

void Window1::dooneorall(const QString &mode)
{
    if (mode == u"all" && gallorone == u"all")
        return;
}
