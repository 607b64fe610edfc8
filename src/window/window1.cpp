#include "window/window1.h"

#include "app/app.h"
#include "kits/prompts.h"

#include <QApplication>

Window1 *Window1::s_instance = nullptr;

Window1 *Window1::instance(BookSession *session)
{
    if (!s_instance) {
        auto *w = new Window1(nullptr, session);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->open();
    }
    return s_instance;
}

Window1 *Window1::existing()
{
    return s_instance;
}

Window1::Window1(QWidget *parent, BookSession *session)
    : QMainWindow(parent)
    , m_session(session ? session : new BookSession())
    , glasts(m_session->glasts())
    , glastconvert(m_session->glastconvert())
{
    if (!s_instance)
        s_instance = this;
    m_session->attach(sessionHost(), [this] { return previewParts(); });
    // What the session tells is shown by the window.
    wireSession();
    Prompts::setParentWidget(this);
    Layout();
    AddMenuHandlers();
    CreateControls();
    // A session of the window's own goes after the controls, as a child
    // made after them.
    if (!session)
        m_session->setParent(this);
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
    // The session reads nothing of the window any more: its output run
    // stops untold, its conversions are dropped, its preview (with the
    // window's views) goes; the book file stays with what was handed over.
    m_session->detach();
    m_session->disconnect(this);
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
