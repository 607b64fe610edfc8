#include "convert/bookpreview.h"

#include "kits/modetimer.h"
#include "kits/windowthread.h"
#include "qxm/bookpage.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {
// Stops a single-shot timer and starts it again with a new period, so a
// pending firing is replaced by the new countdown.
void rearm(ModeTimer *t, int period)
{
    t->setMode(0);
    t->setPeriod(period);
    t->setMode(1);
}

BookPreview::Shape shapeOf(const QString &page)
{
    std::optional<pagepatch::Shape> s = pagepatch::read(page);
    return s ? std::make_shared<const pagepatch::Shape>(std::move(*s)) : nullptr;
}
}  // namespace

BookPreview::BookPreview(Parts parts, QObject *parent)
    : QObject(parent)
    , m(std::move(parts))
{
}

BookPreview::Job BookPreview::start(const qxm::ConvertInput &in, const QString &pageTemplate)
{
    Job job;
    job.input = in;
    job.made = QtConcurrent::run([in, pageTemplate] {
        Made made;
        made.result = qxm::convert(in);
        made.page = bookpage::assemble(pageTemplate, made.result.rows, made.result.info, made.result.titleId, in.eol,
                                       true);
        made.shape = shapeOf(made.page);
        return made;
    });
    return job;
}

void BookPreview::convertAhead(const qxm::ConvertInput &in, const QString &pageTemplate)
{
    m_ahead = start(in, pageTemplate);
}

void BookPreview::convert(const qxm::ConvertInput &in, const QString &pageTemplate)
{
    // A conversion started ahead for this very input is the one; any other
    // (and any conversion under way) is dropped when it ends.
    std::optional<Job> ahead = std::exchange(m_ahead, std::nullopt);
    Job job = ahead && ahead->input == in ? std::move(*ahead) : start(in, pageTemplate);
    job.number = ++m_jobs;
    m_converting = true;
    const quint64 number = job.number;
    const QString text = in.text;
    QFuture<Made> made = job.made;
    m_running = std::move(job);
    // (A result that is there already arrives at once.)
    made.then(this, [this, number, text](QFuture<Made> done) {
        // Workers still running when the preview goes end on their own:
        // their continuations go with it.
        if (!m_running || m_running->number != number)
            return;
        m_running.reset();
        deliver(done.takeResult(), text);
    });
}

void BookPreview::finishConversion()
{
    if (!m_running)
        return;
    Job job = std::move(*m_running);
    m_running.reset();
    // The continuation finds no job of its number running and does nothing.
    deliver(job.made.takeResult(), job.input.text);
}

void BookPreview::whenConverted(std::function<void()> then)
{
    if (!m_converting)
        then();
    else
        m_afterConversion.push_back(std::move(then));
}

void BookPreview::deliver(Made made, const QString &text)
{
    // The right-hand preview's old page goes as the new one comes: both in
    // one turn of the event loop, so the reader never sees it blank.
    m.host->conversionSetUp();
    m.host->conversionDelivered(made.result, text);
    made.result = {};
    setPage(std::move(made.page), std::move(made.shape));
    show(m.right);
    m_converting = bool(m_running);
    m.host->conversionFinished();
    if (!m_converting) {
        const auto after = std::exchange(m_afterConversion, {});
        for (const auto &then : after)
            then();
    }
    emit converted();
}

void BookPreview::setPage(QString page, Shape shape)
{
    *m.page = std::move(page);
    m_shapeOf = *m.page;
    m_shape = std::move(shape);
}

BookPreview::Shape BookPreview::pageShape() const
{
    // The book page may have been written since (a tint): only the page the
    // shape was read from has it.
    if (m_shape && m.page->isSharedWith(m_shapeOf) && m.page->size() == m_shapeOf.size())
        return m_shape;
    return nullptr;
}

void BookPreview::show(const View &view)
{
    if (view)
        view(*m.page, pageShape());
}

void BookPreview::render(const QString &text)
{
    // The render works on copies; only its delivery, on the GUI thread,
    // writes the window's state. A later render supersedes this one, whose
    // result is then dropped.
    render::Input in = m.host->renderInput(text);
    m.thread->start([this, in = std::move(in)]() mutable -> WindowThread::Delivery {
        auto result = std::make_shared<render::Result>(render::run(in));
        // The table's cells are not held past the run.
        in.tableText = in.tableHtml = QStringList();
        auto shape = std::make_shared<Shape>(shapeOf(result->page));
        return [this, result, shape, text = in.text] {
            m.host->renderDelivered(*result, text);
            setPage(std::move(result->page), std::move(*shape));
            rearm(m.handOverTimer, 100);
            rearm(m.crossCheckTimer, 3000);
        };
    });
}

void BookPreview::handOver()
{
    show(m.right);
    show(m.centre);
    m.host->beep();
}

void BookPreview::crossCheck()
{
    show(m.right);
    show(m.centre);
    m.crossCheckTimer->setMode(0);
    m.host->beep();
    m.host->crossCheck();
}
