/*
 * Builds the desktop pages pool on first use: one thread that never expires, and a pool that is
 * never destroyed.
 */
#include "kits/workerpools.h"

namespace workerpools {

QThreadPool &desktopPages()
{
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

}  // namespace workerpools
