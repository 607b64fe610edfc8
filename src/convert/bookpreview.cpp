#include "convert/bookpreview.h"

#include "kits/heap.h"
#include "kits/modetimer.h"
#include "kits/windowthread.h"
#include "qxm/bookpage.h"
#include "qxm/rendercheck.h"

#include <QFutureWatcher>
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

// Lets a value go on a worker: a huge book's rows and pages are millions
// of strings, whose release would hold the window. The heap then gives
// what a huge book's held back to the system (the heap walk takes a while;
// on the worker, it holds nothing up). textChars: the size of the text
// the value was made from.
template <typename T>
void letGo(T &&value, qsizetype textChars)
{
    (void)QtConcurrent::run([v = std::forward<T>(value), textChars]() mutable {
        v = {};
        heap::giveBackAfter(textChars);
    });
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

BookPreview::Made BookPreview::make(const qxm::ConvertInput &in, const QString &pageTemplate, bool indexed)
{
    Made made;
    if (indexed)
        made.indexed = chapters::indexBook(in.text, in.eol);
    made.result = qxm::convert(in);
    made.page =
        bookpage::assemble(pageTemplate, made.result.rows, made.result.info, made.result.titleId, in.eol, true);
    made.result.info = {};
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

BookPreview::BookRef BookPreview::makeNow(const qxm::ConvertInput &in, const QString &pageTemplate)
{
    Made made = make(in, pageTemplate, false);
    return bookOf(in.text, made);
}

BookPreview::JobRef BookPreview::start(const qxm::ConvertInput &in, const QString &pageTemplate)
{
    auto job = std::make_shared<Job>();
    job->input = in;
    job->made = QtConcurrent::run([in, pageTemplate] { return make(in, pageTemplate, true); });
    return job;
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
    m_ahead = start(in, pageTemplate);
}

void BookPreview::convert(const qxm::ConvertInput &in, const QString &pageTemplate)
{
    // A conversion started ahead for this very input is the one.
    JobRef ahead = std::exchange(m_ahead, nullptr);
    JobRef job = ahead && ahead->input == in ? std::move(ahead) : start(in, pageTemplate);
    // The conversion under way is superseded for the previews; the readers
    // waiting for it still get its book.
    if (m_job) {
        if (m_job->readers.empty()) {
            m_job->watcher->deleteLater();
            m_job->watcher = nullptr;
            // Its book, when it is made, goes on a worker: a huge book's
            // release would hold the window.
            const qsizetype chars = m_job->input.text.size();
            m_job->made.then(QtFuture::Launch::Async, [chars](QFuture<Made> done) {
                if (done.resultCount() > 0)
                    (void)done.takeResult();
                heap::giveBackAfter(chars);
            });
        } else {
            m_superseded.push_back(m_job);
        }
    }
    m_job = std::move(job);
    m_phase = Phase::Converting;
    watch(m_job);
    // A render under way is of an older text: it stops, and its page and
    // rows never come (the previews keep the conversion's page of that
    // text until this one's arrives).
    if (m_renderStop)
        m_renderStop->store(true);
}

void BookPreview::made(const JobRef &job)
{
    if (job->watcher) {
        job->watcher->deleteLater();
        job->watcher = nullptr;
    }
    if (job == m_job) {
        m_job.reset();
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
    letGo(std::move(book), chars);
}

void BookPreview::finishConversion()
{
    for (const JobRef &job : std::vector<JobRef>(m_superseded)) {
        job->made.waitForFinished();
        readersOf(job);
    }
    if (JobRef job = std::exchange(m_job, nullptr)) {
        // The watcher's report, when it comes, finds no job to deliver.
        job->made.waitForFinished();
        deliver(job);
    }
}

void BookPreview::deliver(const JobRef &job)
{
    Made made = job->made.takeResult();
    const BookRef book = bookOf(job->input.text, made);
    m.host->conversionIndexed(made.indexed, book->text);
    made.indexed = {};
    // The right-hand preview's old page goes as the new one comes: both in
    // one turn of the event loop, so the reader never sees it blank.
    m.host->conversionSetUp();
    m.host->conversionDelivered(made.result, *book);
    made = {};
    // The old table goes as the new one comes, in one model reset; what
    // the old book held is let go on a worker.
    const qsizetype replaced = m_book->text.size();
    letGo(std::exchange(m_book, book), replaced);
    letGo(m_table->share(book->rows), replaced);
    show(m.right);
    m.host->conversionFinished(*book);
    if (!m_job)
        m_phase = Phase::Rendering;
    render(book->text);
    for (const auto &reader : std::exchange(job->readers, {}))
        reader(*book);
    if (!m_job)
        afterConversion();
    emit converted();
}

void BookPreview::afterConversion()
{
    const auto after = std::exchange(m_afterConversion, {});
    for (const auto &then : after)
        then();
}

void BookPreview::whenConverted(std::function<void()> then)
{
    if (!m_job)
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
    if (m_job && m_job->input.text == text) {
        m_job->readers.push_back(std::move(then));
        return true;
    }
    if (m_book->text == text && !m_book->page.isEmpty()) {
        then(*m_book);
        return true;
    }
    return false;
}

void BookPreview::setPage(QString page)
{
    m_book->page = std::move(page);
    m_book->shape = nullptr;
}

void BookPreview::show(const View &view) const
{
    if (view)
        view(m_book->page, m_book->shape, m_book->text);
}

void BookPreview::render(const QString &text)
{
    // The render works on copies; only its delivery, on the GUI thread,
    // writes what the preview keeps. A later render supersedes this one,
    // whose result is then dropped.
    render::Input in = m.host->renderInput(text);
    // The table's cells serve the render where its rows are the same, and
    // the cross-check's comparison is made beside the render.
    if (text == m_book->text)
        in.table = m_book->rows;
    // A newer conversion stops it (it would be of an older text).
    m_renderStop = std::make_shared<std::atomic<bool>>(false);
    in.stop = m_renderStop;
    m.thread->start([this, in = std::move(in)]() mutable -> WindowThread::Delivery {
        auto result = std::make_shared<render::Result>(render::run(in));
        if (result->stopped)
            return {};
        auto rows = std::make_shared<Rows>(std::move(result->rows));
        auto errors = std::make_shared<std::optional<QString>>();
        if (in.table)
            *errors = render::check(*rows, *in.table, in.eol);
        // The table is not held past the run.
        in.table.reset();
        auto shape = std::make_shared<Shape>(shapeOf(result->page));
        heap::giveBackAfter(in.text.size());
        return [this, result, rows, errors, shape, text = in.text] {
            m.host->renderDelivered(*result);
            // Only the render of the book kept has its page and rows.
            if (text != m_book->text)
                return;
            m_renderedText = text;
            letGo(std::exchange(m_renderRows, rows), text.size());
            m_errors = std::move(*errors);
            m_book->page = std::move(result->page);
            m_book->shape = std::move(*shape);
            if (m_phase != Phase::Converting)
                m_phase = Phase::HandingOver;
            rearm(m.handOverTimer, 100);
            rearm(m.crossCheckTimer, 3000);
        };
    });
}

void BookPreview::handOver()
{
    show(m.right);
    show(m.centre);
    if (m_phase == Phase::HandingOver)
        m_phase = Phase::Checking;
    m.host->beep();
}

void BookPreview::crossCheck()
{
    show(m.right);
    show(m.centre);
    m.crossCheckTimer->setMode(0);
    if (m_phase == Phase::HandingOver || m_phase == Phase::Checking)
        m_phase = Phase::Settled;
    m.host->beep();
    // Only a render of the text the block table holds can be compared with
    // it: after a conversion of a newer text, the arrays are of the old one
    // until its own render arrives (and arms the cross-check again). The
    // comparison was made beside the render.
    if (m_renderedText != m_book->text || !m_errors)
        return;
    // The twin list shows the render's rows themselves.
    letGo(m_twin->share(m_renderRows), m_renderedText.size());
    m.host->crossChecked(*std::exchange(m_errors, std::nullopt));
}

render::ThreadArrays BookPreview::arrays() const
{
    return m_renderRows ? render::arraysOf(*m_renderRows) : render::ThreadArrays();
}
