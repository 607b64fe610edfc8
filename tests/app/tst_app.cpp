#include "app/app.h"
#include "testenv.h"
#include "window/window1.h"

#include <unistd.h>

class TstApp : public QObject {
    Q_OBJECT
private slots:
    void sandboxOffOnlyForRoot()
    {
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        vaxo::prepareEnvironment();
        QCOMPARE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), geteuid() == 0);
        QCOMPARE(qEnvironmentVariable("QT_MEDIA_BACKEND"), QStringLiteral("gstreamer"));
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }

    void windowSingleInstance()
    {
        Window1 *w = Window1::instance();
        QVERIFY(w);
        QCOMPARE(Window1::instance(), w);
        // No working folder here: start-up stops before the book's first
        // conversion, so the status line keeps the URLs that the picture
        // chooser added to the window's title.
        QCOMPARE(w->windowTitle(), QStringLiteral("vaxo! --  a word processor for authors"
                                                  " qrc:/resources/pictures/ceiling.png"
                                                  " qrc:/resources/pictures/imagining-neo.jpg"));
        QCOMPARE(w->gmyfilename, QStringLiteral("howto"));
        delete w;
        QVERIFY(!Window1::existing());
    }
};

VAXO_TEST_MAIN(TstApp)
#include "tst_app.moc"
