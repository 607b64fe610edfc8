#pragma once
// The application object.

#include "app/endsignals.h"
#include "app/folderlock.h"

#include <QApplication>

#include <atomic>
#include <functional>
#include <memory>

class BookSession;

class App : public QApplication {
    Q_OBJECT
public:
    App(int &argc, char **argv);

    ~App() override;

    // The application open sequence: make the book's session, take
    // (construct) the main window over it, show it, put the caret at the
    // start, clear the focus. First the working folder is locked for this
    // run and the page files of runs that crashed are removed. Answers false
    // when another vaxo works in the same working folder: the author has been
    // told, nothing was written, and the program ends.
    bool Event_Open();
    // The book's session of this run (made by Event_Open; it outlives the
    // window, so an end signal reaches the book without the window); else
    // the session of a window made without it.
    BookSession *session() const;

    // The run's end after its event loop, as main has it: endQuickly, else
    // closeDown and endRun. Answers the status for main to return.
    int end(int status);
    // The end of a run, after the event loop: the main window and its web
    // views are destroyed (their pages before the web engine's profile),
    // the page files removed and the working folder unlocked.
    void closeDown();
    // After closeDown: ends the process at once when work nobody takes any
    // more still runs (a huge book's conversion dropped at the close), so
    // that the application's teardown never waits for it; else answers
    // `status` for main to return. The author's files are written by then.
    static int endRun(int status);
    // The end after the event loop, when no text of the run waits for the
    // clipboard manager: the author's files are finished as the close
    // decided (endAtOnce), then the process ends with `status` without
    // the teardown. Returns, for closeDown and endRun, while the clipboard
    // holds our text: the teardown hands it over.
    void endQuickly(int status);
    // The same for a window and its session: the window hidden, the
    // session's book file ended (its saves written, the newest Desktop
    // copy finished within the close's time), the page files removed and
    // `lock` (if any) released. A window over a huge book takes seconds
    // to take apart on a busy machine, and it writes nothing.
    [[noreturn]] static void endAtOnce(BookSession *session, FolderLock *lock, int status);
    static bool clipboardHandedOverAtTheEnd();

    // The session manager's request to save (a logout or shutdown is under
    // way): edits not saved yet are kept in a recovery copy beside the book,
    // never over it, as when a signal ends the run. The run goes on.
    void commitData();
    // What a signal that ends the run does first, on the GUI thread: an
    // output run stopped, then the edits not saved kept (as commitData).
    static void beforeSignalEnd(BookSession *session);
    // The keep on the signal's own thread, as the signal comes (whether
    // the window answers or not): the text the window handed over last,
    // never the window's own state.
    static void keepWithoutWindow(BookSession *session);
    // The two above as the end signals' keepers (the grace second as the
    // program's), for the application's session as it stands when the
    // signal comes, or for the given one.
    static endsignals::Keepers endKeepers();
    static endsignals::Keepers endKeepers(BookSession *session);

    // The working folder's lock of this run.
    FolderLock &folderLock() { return m_folderLock; }

protected:
    bool event(QEvent *e) override;

private:
    void Event_OpenDocument(const QString &path);
    static endsignals::Keepers keepersOf(std::function<BookSession *()> inWindow,
                                         std::function<BookSession *()> onThread);

    FolderLock m_folderLock;
    std::unique_ptr<BookSession> m_session;
    // The session as the signal's thread sees it.
    std::atomic<BookSession *> m_sessionSeen{nullptr};
};

namespace vaxo {
// Process set-up before the application object exists: the GStreamer media
// backend, and the WebEngine sandbox turned off when running as root
// (Chromium refuses to start as root otherwise).
void prepareEnvironment();
}  // namespace vaxo
