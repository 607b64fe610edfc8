#include "convert/bookpreview.h"

#include "kits/heap.h"
#include "kits/letgo.h"
#include "kits/modetimer.h"
#include "kits/windowthread.h"
#include "kits/workerpools.h"
#include "qxm/bookpage.h"
#include "qxm/rendercheck.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>


namespace {
// Stops a single-shot timer and starts it again with a new period, so a
// pending firing is replaced by the new countdown.
void rearm(ModeTimer *t, int period)
{
    t->setMode(0);
    t->setPeriod(period);
    t->setMode(1);
}

std::function<void(const QString &)> &madeHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

PageShape shapeOf(const QByteArray &page)
{
    std::optional<pagepatch::Shape> s = pagepatch::read(page);
    return s ? std::make_shared<const pagepatch::Shape>(std::move(*s)) : nullptr;
}
}  // namespace

BookPreview::BookPreview(Parts parts, QObject *parent)
    : QObject(parent)
    , m(std::move(parts))
    , m_book(std::make_shared<Book>())
    , m_table(new BlockTable(this))
    , m_twin(new BlockTable(this))
{
    m_book->rows = std::make_shared<Rows>();
    m_table->share(m_book->rows);
    m_table->setObjectName(QStringLiteral("lbctable"));
    m_twin->setObjectName(QStringLiteral("lbcctable"));
    if (m.handOverTimer)
        connect(m.handOverTimer, &ModeTimer::action, this, &BookPreview::handOver);
    if (m.crossCheckTimer)
        connect(m.crossCheckTimer, &ModeTimer::action, this, &BookPreview::crossCheck);
}

BookPreview::~BookPreview() = default;

QThreadPool *BookPreview::converter()
{
    // Never deleted: its deletion would wait for the book under way. The
    // run's end does not wait for it either (workersBusy).
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return pool;
}

bool BookPreview::workersBusy()
{
    return converter()->activeThreadCount() > 0 || QThreadPool::globalInstance()->activeThreadCount() > 0
           || workerpools::desktopPages().activeThreadCount() > 0;
}

BookPreview::Made BookPreview::make(const qxm::ConvertInput &in, const QString &pageTemplate, bool indexed,
                                    const std::atomic<bool> *stop)
{
    // A stop asked for ends the making between its steps (and the
    // conversion within its blocks): nothing made is then used.
    const auto stopped = [stop] { return stop && stop->load(); };
    Made made;
    if (indexed) {
        made.indexed = chapters::indexBook(in.text, in.eol);
        if (stopped())
            return {};
        made.indexed.oneChapter = onechapter::prepare(in.text, in.eol);
    }
    if (stopped())
        return {};
    made.result = qxm::convert(in, stop);
    if (made.result.stopped || stopped())
        return {};
    made.page =
        bookpage::assemble(pageTemplate, made.result.rows, made.result.info, made.result.titleId, in.eol, true);
    made.result.info = {};
    if (stopped())
        return {};
    made.shape = shapeOf(made.page);
    // What the conversion of a huge book used on the way goes back to the
    // system.
    heap::giveBackAfter(in.text.size());
    if (madeHook())
        madeHook()(in.text);
    return made;
}

void BookPreview::setMadeHook(std::function<void(const QString &)> hook)
{
    madeHook() = std::move(hook);
}

BookPreview::BookRef BookPreview::bookOf(const QString &text, Made &made)
{
    auto book = std::make_shared<Book>();
    book->text = text;
    book->page = std::move(made.page);
    book->shape = std::move(made.shape);
    book->rows = std::make_shared<Rows>(std::move(made.result.rows));
    made.result.rows = {};
    book->booktitle = made.result.booktitle;
    book->settingsWords = made.result.gembeddedcolon;
    book->imagesFolder = made.result.imagesFolder;
    return book;
}

BookPreview::BookRef BookPreview::makeNow(const qxm::ConvertInput &in, const QString &pageTemplate,
                                          const std::atomic<bool> *stop)
{
    Made made = make(in, pageTemplate, false, stop);
    return bookOf(in.text, made);
}

BookPreview::JobRef BookPreview::start(const qxm::ConvertInput &in, const QString &pageTemplate)
{
    auto job = std::make_shared<Job>();
    job->input = in;
    auto run = [in, pageTemplate, wanted = job->wanted, stop = job->stop, making = m_making] {
        if (!wanted->load())
            return Made{};
        const std::lock_guard<std::mutex> turn(*making);
        if (!wanted->load())
            return Made{};
        Made made = make(in, pageTemplate, true, stop.get());
        // A book nobody wants any longer goes here, on the worker.
        if (!wanted->load() && !made.page.isEmpty()) {
            made = {};
            heap::giveBackAfter(in.text.size());
        }
        return made;
    };
    job->made = QtConcurrent::run(converter(), run);
    return job;
}

QFuture<QByteArray> BookPreview::pageLater(const qxm::ConvertInput &in, const QString &pageTemplate)
{
    // Promised rather than run: a reader waiting for a job that has not
    // begun would run it on its own thread, beside the one under way.
    auto promise = std::make_shared<QPromise<QByteArray>>();
    QFuture<QByteArray> page = promise->future();
    promise->start();
    converter()->start([promise, in, pageTemplate, making = m_making, stop = m_stopAll] {
        const std::lock_guard<std::mutex> turn(*making);
        // A page stopped on the way is none: its reader makes its own.
        if (QByteArray page = make(in, pageTemplate, false, stop.get()).page; !page.isEmpty())
            promise->addResult(std::move(page));
        promise->finish();
    });
    return page;
}

void BookPreview::drop(const JobRef &job)
{
    job->wanted->store(false);
    job->stop->store(true);
    if (job->watcher) {
        job->watcher->deleteLater();
        job->watcher = nullptr;
    }
    // Its book goes on a worker (a huge book's release would hold the
    // window): one under way lets it go itself once made, one made already
    // is handed over. Nothing waits for it.
    if (job->made.isFinished() && job->made.resultCount() > 0) {
        Made made = job->made.takeResult();
        // A job dropped before it began made nothing to give back (the
        // heap walk holds the allocator while it runs).
        if (!made.page.isEmpty())
            letgo::later(std::move(made), job->input.text.size());
    }
}

void BookPreview::watch(const JobRef &job)
{
    // A watcher reports on the GUI thread, always after the call that
    // started watching has returned, also when the worker is done already;
    // it goes with the preview, and so do its reports.
    job->watcher = new QFutureWatcher<Made>(this);
    connect(job->watcher, &QFutureWatcherBase::finished, this, [this, job] { made(job); });
    job->watcher->setFuture(job->made);
}

void BookPreview::convertAhead(const qxm::ConvertInput &in, const QString &pageTemplate)
{
    if (m_stopped)
        return;
    if (JobRef older = std::exchange(m_ahead, nullptr))
        drop(older);
    m_ahead = start(in, pageTemplate);
}

void BookPreview::convert(const qxm::ConvertInput &in, const QString &pageTemplate)
{
    if (m_stopped)
        return;
    // A conversion started ahead for this very input is the one.
    JobRef ahead = std::exchange(m_ahead, nullptr);
    JobRef job;
    if (ahead && ahead->input == in) {
        job = std::move(ahead);
    } else {
        if (ahead)
            drop(ahead);
        job = start(in, pageTemplate);
    }
    // The conversion under way is superseded for the previews; the readers
    // waiting for it still get its book.
    if (JobRef older = std::exchange(m_state.converting, nullptr)) {
        if (older->readers.empty())
            drop(older);
        else
            m_superseded.push_back(older);
    }
    m_state.converting = std::move(job);
    watch(m_state.converting);
    // A render under way is of an older text: it stops, and its page and
    // rows never come (the previews keep the conversion's page of that
    // text until this one's arrives).
    if (m_state.book == Phase::Rendering)
        m_state.rendering->store(true);
}

void BookPreview::made(const JobRef &job)
{
    if (job->watcher) {
        job->watcher->deleteLater();
        job->watcher = nullptr;
    }
    if (job == m_state.converting) {
        m_state.converting.reset();
        deliver(job);
        return;
    }
    readersOf(job);
}

void BookPreview::readersOf(const JobRef &job)
{
    const auto at = std::find(m_superseded.begin(), m_superseded.end(), job);
    if (at == m_superseded.end())
        return;
    m_superseded.erase(at);
    Made made = job->made.takeResult();
    BookRef book = bookOf(job->input.text, made);
    for (const auto &reader : std::exchange(job->readers, {}))
        reader(*book);
    const qsizetype chars = book->text.size();
    letgo::later(std::move(book), chars);
}

void BookPreview::finishConversion()
{
    for (const JobRef &job : std::vector<JobRef>(m_superseded)) {
        job->made.waitForFinished();
        readersOf(job);
    }
    if (JobRef job = std::exchange(m_state.converting, nullptr)) {
        // The watcher's report, when it comes, finds no job to deliver.
        job->made.waitForFinished();
        deliver(job);
    }
}

void BookPreview::deliver(const JobRef &job)
{
    Made made = job->made.takeResult();
    const BookRef book = bookOf(job->input.text, made);
    emit indexed(made.indexed, book->text);
    made.indexed = {};
    // The right-hand preview's old page goes as the new one comes: both in
    // one turn of the event loop, so the reader never sees it blank.
    emit settingUp();
    emit delivered(made.result, *book);
    made = {};
    // The old table goes as the new one comes, in one model reset; what
    // the old book held (and its render's rows) is let go on a worker.
    const qsizetype replaced = m_book->text.size();
    letgo::later(std::exchange(m_book, book), replaced);
    letgo::later(m_table->share(book->rows), replaced);
    if (std::shared_ptr<Rendered> old = std::exchange(m_state.rendered, nullptr))
        letgo::later(std::move(old), replaced);
    show(m.right);
    emit finished(*book);
    render();
    for (const auto &reader : std::exchange(job->readers, {}))
        reader(*book);
    // The index of this text has been handed over: those who wait for the
    // index of a text this conversion stands for go on.
    for (const auto &then : std::exchange(m_afterIndex, {}))
        then();
    if (!m_state.converting) {
        for (const auto &then : std::exchange(m_afterConversion, {}))
            then();
    }
    emit converted();
}

void BookPreview::whenConverted(std::function<void()> then)
{
    if (!m_state.converting)
        then();
    else
        m_afterConversion.push_back(std::move(then));
}

bool BookPreview::whenMade(const QString &text, std::function<void(const Book &)> then)
{
    for (const JobRef &job : m_superseded) {
        if (job->input.text == text) {
            job->readers.push_back(std::move(then));
            return true;
        }
    }
    if (converts(text)) {
        m_state.converting->readers.push_back(std::move(then));
        return true;
    }
    if (m_book->text == text && !m_book->page.isEmpty()) {
        then(*m_book);
        return true;
    }
    return false;
}

void BookPreview::whenIndexed(const QString &text, std::function<void()> then)
{
    const bool coming = converts(text) || (converting() && std::any_of(m_superseded.begin(), m_superseded.end(),
                                                                       [&](const JobRef &j) {
                                                                           return j->input.text == text;
                                                                       }));
    if (coming)
        m_afterIndex.push_back(std::move(then));
    else
        then();
}

void releaseBook(ConvertedBookRef book)
{
    BookPreview::release(std::move(book));
}

void BookPreview::release(BookRef book)
{
    if (!book)
        return;
    const qsizetype chars = book->text.size();
    letgo::later(std::move(book), chars);
}

void BookPreview::stop()
{
    m_stopped = true;
    m_stopAll->store(true);
    // Pages asked for are not made: those that have not begun end at once
    // without a page (their readers make their own, or none once the book
    // file goes).
    if (JobRef ahead = std::exchange(m_ahead, nullptr))
        drop(ahead);
    if (JobRef job = std::exchange(m_state.converting, nullptr))
        drop(job);
    for (const JobRef &job : std::exchange(m_superseded, {}))
        drop(job);
    m_afterConversion.clear();
    m_afterIndex.clear();
    if (m_state.rendering)
        m_state.rendering->store(true);
}

void BookPreview::setPage(QByteArray page)
{
    m_book->page = std::move(page);
    m_book->shape = nullptr;
}

void BookPreview::show(const View &view) const
{
    if (view)
        view(m_book->page, m_book->shape, m_book->text);
}

void BookPreview::render()
{
    if (m_stopped)
        return;
    // The render of the book kept: it works on copies; only its delivery,
    // on the GUI thread, writes what the preview keeps. A later render
    // supersedes this one, whose result is then dropped; a conversion
    // asked for stops it (it would be of an older text).
    m_state.book = Phase::Rendering;
    m_state.rendering = std::make_shared<std::atomic<bool>>(false);
    render::Input in = m.renderInput(m_book->text);
    // The table's cells serve the render where its rows are the same, and
    // the cross-check's comparison is made beside the render.
    in.table = m_book->rows;
    in.stop = m_state.rendering;
    m.thread->start([this, in = std::move(in), stop = m_state.rendering,
                     making = m_making]() mutable -> WindowThread::Delivery {
        // A book being made (a Desktop copy's page, most often) is made
        // first; a book asked for while this render runs does not wait for
        // it (the render of an older text is stopped then).
        { const std::lock_guard<std::mutex> turn(*making); }
        auto result = std::make_shared<render::Result>(render::run(in));
        if (result->stopped)
            return {};
        auto made = std::make_shared<Rendered>();
        made->rows = std::make_shared<Rows>(std::move(result->rows));
        made->errors = render::check(*made->rows, *in.table, in.eol);
        // The table is not held past the run.
        in.table.reset();
        Shape shape = shapeOf(result->page);
        heap::giveBackAfter(in.text.size());
        return [this, stop, result, made, shape] { renderDelivered(stop, result, made, shape); };
    });
}

void BookPreview::renderDelivered(const StopRef &stop, const std::shared_ptr<render::Result> &result,
                                  std::shared_ptr<Rendered> made, Shape shape)
{
    emit rendered(*result);
    // Only the render of the book kept has its page and rows.
    if (m_state.book != Phase::Rendering || m_state.rendering != stop)
        return;
    m_state.book = Phase::HandingOver;
    m_state.rendering.reset();
    m_state.rendered = std::move(made);
    m_book->page = std::move(result->page);
    m_book->shape = std::move(shape);
    m_book->renderedPage = true;
    rearm(m.handOverTimer, 100);
    rearm(m.crossCheckTimer, 3000);
}

void BookPreview::handOver()
{
    show(m.right);
    show(m.centre);
    if (m_state.book == Phase::HandingOver)
        m_state.book = Phase::Checking;
    emit beep();
}

void BookPreview::crossCheck()
{
    show(m.right);
    show(m.centre);
    m.crossCheckTimer->setMode(0);
    std::shared_ptr<Rendered> due;
    if (m_state.book == Phase::HandingOver || m_state.book == Phase::Checking) {
        m_state.book = Phase::Settled;
        due = std::exchange(m_state.rendered, nullptr);
    }
    emit beep();
    // Only a render of the book kept can be compared with its table: after
    // a conversion of a newer text, nothing is compared until its own
    // render arrives (and arms the cross-check again). The comparison was
    // made beside the render.
    if (!due || !due->errors)
        return;
    // The twin list shows the render's rows themselves.
    letgo::later(m_twin->share(due->rows), m_book->text.size());
    emit crossChecked(*due->errors);
}
