#include "app/app.h"


int main(int argc, char **argv)
{
    vaxo::prepareEnvironment();
    App app(argc, argv);
    app.Event_Open();
    return app.exec();
}
