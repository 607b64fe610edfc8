#include "app/app.h"

#include "kits/notifier.h"
#include "kits/resources.h"
#include "window/window1.h"

#include <QFileInfo>
#include <QFileOpenEvent>
#include <QTextEdit>

#include <unistd.h>

App::App(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("vaxo"));
    setApplicationVersion(QStringLiteral("0.40"));
}

void App::Event_Open()
{
    setQuitOnLastWindowClosed(true);
    Window1 *w = Window1::instance();
    connect(w, &Window1::quitRequested, this, [] { QCoreApplication::exit(0); });
    w->show();
    QTextCursor c = w->TextArea1->textCursor();
    c.setPosition(0);
    w->TextArea1->setTextCursor(c);
    if (QWidget *f = focusWidget())
        f->clearFocus();
}

bool App::event(QEvent *e)
{
    if (e->type() == QEvent::FileOpen) {
        Event_OpenDocument(static_cast<QFileOpenEvent *>(e)->file());
        return true;
    }
    return QApplication::event(e);
}

void App::Event_OpenDocument(const QString &path)
{
    const QFileInfo fi(path);
    speak(QStringLiteral("opening ") + fi.fileName() + u' ' + fi.absoluteFilePath());
}

namespace vaxo {
void prepareEnvironment()
{
    vaxoInitResources();
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
}  // namespace vaxo
