#include "app/app.h"

int main(int argc, char **argv)
{
    vaxo::prepareEnvironment();
    App app(argc, argv);
    if (!app.Event_Open())
        return 1;
    const int status = app.exec();
    app.closeDown();
    return App::endRun(status);
}
