#include "window/window1.h"

#include "app/app.h"
#include "kits/prompts.h"

#include <QApplication>

Window1 *Window1::s_instance = nullptr;

Window1 *Window1::instance()
{
    if (!s_instance) {
        auto *w = new Window1;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->open();
    }
    return s_instance;
}

Window1 *Window1::existing()
{
    return s_instance;
}

Window1::Window1(QWidget *parent)
    : QMainWindow(parent)
    , m_bookFile(std::make_unique<BookFile>())
{
    if (!s_instance)
        s_instance = this;
    // Saves see the working folder's lock of this run.
    if (auto *app = qobject_cast<App *>(QCoreApplication::instance()))
        m_bookFile->useLock(&app->folderLock());
    // Each save's write is shown once, by the window.
    connect(m_bookFile.get(), &BookFile::saveTold, this, &Window1::showSave);
    Prompts::setParentWidget(this);
    Layout();
    AddMenuHandlers();
    CreateControls();
    // Pointer moves over any control, for the button auto-hide.
    qApp->installEventFilter(this);
}

Window1::~Window1()
{
    // Hidden while it is still whole: hiding takes the focus and the
    // pointer away from the controls, and their handlers are this window's
    // (hidden later, by QWidget's destructor, they would run on a window
    // that is half gone).
    hide();
    // An output run under way reads nothing of the window, but it tells
    // it: it stops first.
    stopOutput();
    // So does an upload waiting for its answer: dropped, untold.
    if (m_upload)
        m_upload->stop();
    // Filters that call this window's members go before the window does:
    // the children's destruction sends them events.
    qApp->removeEventFilter(this);
    delete std::exchange(m_backdropPainter, nullptr);
    if (s_instance == this)
        s_instance = nullptr;
}

void Window1::open()
{
    openControls();
    Event_Open();
    Event_EnableMenuItems();
}

void Window1::openControls()
{
    for (const auto &openEvent : m_openEvents)
        openEvent();
}
