#include "app/app.h"

#include "app/endsignals.h"
#include "app/workingfolder.h"
#include "kits/htmlview.h"
#include "kits/notifier.h"
#include "kits/places.h"
#include "kits/prompts.h"
#include "kits/resources.h"
#include "window/window1.h"

#include <QFileInfo>
#include <QFileOpenEvent>
#include <QSessionManager>
#include <QTextEdit>

#include <unistd.h>

App::App(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("vaxo"));
    setApplicationVersion(QStringLiteral("0.40"));
    // A run ended from outside (a logout, a shutdown, Ctrl+C) first keeps
    // the edits not saved yet: at once, on the signal's own thread, the text
    // the window handed over last (as of the last pause in typing); then,
    // when the window answers, its text of now in place of that copy, and
    // an output run under way is stopped. The session manager's request
    // keeps the window's text of now.
    endsignals::watch(endKeepers());
    connect(this, &QGuiApplication::commitDataRequest, this, [](QSessionManager &) { commitData(); });
    // A run that lost its working folder to another run says so once, and
    // again when it has won it back.
    m_folderLock.setOnLost([](const QString &message) { Prompts::message(message); });
    m_folderLock.setOnRegained([](const QString &message) { Prompts::message(message); });
}

App::~App()
{
    closeDown();
}

bool App::Event_Open()
{
    // One run per working folder: a second one ends before it writes.
    const startup::FolderSearch found = startup::findWorkingFolder(
        Places::desktop(), Places::currentDirectory(), Places::documents(), Places::home());
    if (!found.chosen.isNone() && !m_folderLock.take(found.chosen.nativePath())) {
        Prompts::message(m_folderLock.refusal());
        return false;
    }
    HtmlView::removeLeftoverPages();

    setQuitOnLastWindowClosed(true);
    Window1 *w = Window1::instance();
    connect(w, &Window1::quitRequested, this, [] { QCoreApplication::exit(0); });
    w->show();
    QTextCursor c = w->TextArea1->textCursor();
    c.setPosition(0);
    w->TextArea1->setTextCursor(c);
    if (QWidget *f = focusWidget())
        f->clearFocus();
    return true;
}

void App::closeDown()
{
    // A signal from now on keeps nothing: the window and its book file go
    // (a keep under way on the signal's thread ends first).
    endsignals::watch({});
    // The window hides itself first as it goes.
    delete Window1::existing();
    // What the views handed to deleteLater goes now, while the web engine
    // still runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    HtmlView::removeOwnPages();
    m_folderLock.release();
}

void App::commitData()
{
    // The edits not saved are kept at once; a save under way is then let
    // end (nothing ends the run in the middle of one).
    if (Window1 *w = Window1::existing()) {
        w->writeRecoveryCopy();
        w->bookFile().waitForWrites();
    }
}

void App::beforeSignalEnd()
{
    if (Window1 *w = Window1::existing())
        w->stopOutput();
    commitData();
}

void App::keepWithoutWindow()
{
    if (Window1 *w = Window1::existing()) {
        w->bookFile().keepHandedOver();
        w->bookFile().waitForWrites();
    }
}

endsignals::Keepers App::endKeepers()
{
    return {[](int) { beforeSignalEnd(); }, [](int) { keepWithoutWindow(); }};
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
