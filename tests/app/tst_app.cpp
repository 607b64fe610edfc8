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
        QCOMPARE(w->windowTitle(), QStringLiteral("vaxo! --  a word processor for authors"));
        QCOMPARE(w->gmyfilename, QStringLiteral("howto"));
        delete w;
        QVERIFY(!Window1::existing());
    }
};

VAXO_TEST_MAIN(TstApp)
#include "tst_app.moc"
