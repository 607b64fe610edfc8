#include "app/app.h"

#include "app/booksession.h"
#include "app/endsignals.h"
#include "app/recoverycopies.h"
#include "app/workingfolder.h"
#include "kits/htmlview.h"
#include "kits/notifier.h"
#include "kits/places.h"
#include "kits/prompts.h"
#include "kits/resources.h"
#include "window/window1.h"

#include <QFileInfo>
#include <QClipboard>
#include <QFileOpenEvent>
#include <QSessionManager>
#include <QTextEdit>

#include <cstdio>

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
    connect(this, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { commitData(); });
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
    // The book's session is the run's; the window shows it.
    if (!Window1::existing()) {
        m_session = std::make_unique<BookSession>(&m_folderLock);
        m_sessionSeen = m_session.get();
    }
    Window1 *w = Window1::instance(m_session.get());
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
    m_sessionSeen = nullptr;
    // The window hides itself first as it goes.
    delete Window1::existing();
    // What the views handed to deleteLater goes now, while the web engine
    // still runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    HtmlView::removeOwnPages();
    // A save under way ends (a Desktop copy whose page is not made yet is
    // dropped), then the working folder is free.
    m_session.reset();
    m_folderLock.release();
}

int App::end(int status)
{
    endQuickly(status);
    closeDown();
    return endRun(status);
}

void App::endQuickly(int status)
{
    if (clipboardHandedOverAtTheEnd())
        return;
    // A signal from now on keeps nothing: the session's book file ends.
    endsignals::watch({});
    m_sessionSeen = nullptr;
    endAtOnce(session(), &m_folderLock, status);
}

bool App::clipboardHandedOverAtTheEnd()
{
    const QClipboard *c = QGuiApplication::clipboard();
    return c && c->ownsClipboard();
}

void App::endAtOnce(BookSession *session, FolderLock *lock, int status)
{
    if (Window1 *w = Window1::existing())
        w->hide();
    if (session)
        session->file().end();
    HtmlView::removeOwnPages();
    if (lock)
        lock->release();
    std::fflush(nullptr);
    ::_exit(status);
}

int App::endRun(int status)
{
    if (!BookPreview::workersBusy())
        return status;
    std::fflush(nullptr);
    ::_exit(status);
}

BookSession *App::session() const
{
    if (m_session)
        return m_session.get();
    Window1 *w = Window1::existing();
    return w ? &w->session() : nullptr;
}

void App::commitData()
{
    // The edits not saved are kept at once; a save under way is then let
    // end (nothing ends the run in the middle of one).
    if (BookSession *s = session()) {
        s->keepUnsaved();
        s->file().waitForWrites();
    }
}

void App::beforeSignalEnd(BookSession *session)
{
    if (!session)
        return;
    session->stopOutput();
    session->keepUnsaved();
    session->file().waitForWrites();
}

void App::keepWithoutWindow(BookSession *session)
{
    if (!session)
        return;
    session->file().copies().keepHandedOver();
    session->file().waitForWrites();
}

endsignals::Keepers App::keepersOf(std::function<BookSession *()> inWindow, std::function<BookSession *()> onThread)
{
    return {[inWindow](int) { beforeSignalEnd(inWindow()); }, [onThread](int) { keepWithoutWindow(onThread()); }};
}

endsignals::Keepers App::endKeepers()
{
    const auto app = [] { return qobject_cast<App *>(QCoreApplication::instance()); };
    // On the window's thread the session it shows; on the signal's thread
    // the run's session alone (never reached through the window).
    return keepersOf([app] { return app() ? app()->session() : nullptr; },
                     [app] { return app() ? app()->m_sessionSeen.load() : nullptr; });
}

endsignals::Keepers App::endKeepers(BookSession *session)
{
    const auto given = [session] { return session; };
    return keepersOf(given, given);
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
