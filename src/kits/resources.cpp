/*
 * Registers the Qt resources built into a static library, which are not registered automatically.
 */
#include "kits/resources.h"

#include <QtCore/qresource.h>

void vaxoInitResources()
{
    Q_INIT_RESOURCE(resources);
}
