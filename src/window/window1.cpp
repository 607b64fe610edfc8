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
    , m_session(new BookSession(sessionHost(), [this] { return previewParts(); }))
    , gallorone(m_session->gallorone())
    , gchapters(m_session->gchapters())
    , gshownchapter(m_session->gshownchapter())
    , gwhole(m_session->gwhole())
{
    if (!s_instance)
        s_instance = this;
    // What the session tells is shown by the window: each save once, its
    // messages, the output run's steps and end, the preview's steps.
    connect(m_session, &BookSession::saveShown, this, &Window1::showSave);
    connect(m_session, &BookSession::told, this, [](const QString &message) { Prompts::message(message); });
    connect(m_session, &BookSession::outputStep, this, [this](const QString &step) {
        m_outputTitle.lastStep = step;
        showRunTitle(step);
    });
    connect(m_session, &BookSession::outputEnded, this, &Window1::finishOutput);
    connect(m_session, &BookSession::previewMade, this, &Window1::wirePreview);
    Prompts::setParentWidget(this);
    Layout();
    AddMenuHandlers();
    CreateControls();
    // The session (with its preview) goes after the controls, as a child
    // made after them.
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
