/*
 * Prepares the environment before the App exists, then runs the event loop only if Event_Open
 * succeeds.
 */
#include "app/app.h"

int main(int argc, char **argv)
{
    vaxo::prepareEnvironment();
    App app(argc, argv);
    // A failed open ends the process with status 1, never starting the event loop.
    if (!app.Event_Open())
        return 1;
    // The event loop's exit code passes through end, whose result is the process status.
    return app.end(app.exec());
}
