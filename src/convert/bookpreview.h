#pragma once
// The book preview: the keeper of what a conversion of the book makes,
// and the cycle that follows every conversion. The cycle goes by its
// phase; each step asks the phase whether it is its turn, and what a phase
// holds is held in one place (State, below):
//
//   phase        what it holds              step that ends it
//   Empty        nothing                    a conversion delivered
//   Converting   the conversion asked for   its delivery (a newer one
//                last (over the book kept's   supersedes it for the previews)
//                own phase)
//   Rendering    the render under way       the render's page and rows in
//   HandingOver  the render's rows and      handOver() (timerghallload, 100 ms)
//                their comparison
//   Checking     the same                   crossCheck() (timerghall, 3 s)
//   Settled      nothing (the twin list     the next conversion delivered
//                shows the render's rows)
//
//   convert()     the text is converted and its page made (and the page's
//                 shape read, and the text indexed) on a worker; the
//                 window never waits on it. A conversion asked for stops
//                 the render under way (of an older text).
//   delivery      on the GUI thread, in this order: indexed (the index
//                 and tab labels of the text), settingUp (the right-hand
//                 preview's old page goes), delivered (the conversion's
//                 words and notes), the new book kept and its page in the
//                 right-hand preview, finished (the window's finish); then
//                 the render starts; then the readers of the book.
//   the render    converts the text again on a worker (the thread); its
//                 delivery (rendered) puts its page in the book and arms
//                 the hand-over (100 ms) and the cross-check (3 s).
//   handOver()    both previews show the book page (beep).
//   crossCheck()  both previews show it once more (beep); then the
//                 render's rows go to the twin list and their comparison
//                 with the block table to the window (crossChecked).
//
// The window hears the cycle through the signals below, and gives the
// render what it needs of the window through Parts::renderInput. The
// readers of the book ask for the book of the text they act on and run
// when it is there:
//
//   preview->whenMade(savedText, [](const Book &b) { copy(b.page); });
//   preview->whenConverted([] { /* the latest book: preview->book() */ });
//   preview->whenIndexed(savedText, [] { /* the chapter menu's rows are of savedText */ });
//
// A reader that waits for a conversion gets that conversion's book even
// when a newer conversion has replaced it in the previews by then.

#include "chapters/chaptermodel.h"
#include "convert/convertedbook.h"
#include "qxm/blocktable.h"
#include "qxm/qxmconvert.h"
#include "qxm/render.h"

#include <QFuture>
#include <QObject>

#include <atomic>
#include <mutex>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

template <typename T>
class QFutureWatcher;
class ModeTimer;
class QThreadPool;
class WindowThread;

class BookPreview : public QObject {
    Q_OBJECT
public:
    using Shape = PageShape;
    using Rows = ConvertedBook::Rows;
    using Book = ConvertedBook;
    using BookRef = ConvertedBookRef;

    // A preview: shows a book page (with its shape, when known, and the
    // text it was made from).
    using View = std::function<void(const QByteArray &page, const Shape &shape, const QString &source)>;

    // Where the cycle stands (the table above).
    enum class Phase { Empty, Converting, Rendering, HandingOver, Checking, Settled };

    struct Parts {
        View right;                            // HTMLViewer2
        View centre;                           // HTMLViewer3
        ModeTimer *handOverTimer = nullptr;    // timerghallload
        ModeTimer *crossCheckTimer = nullptr;  // timerghall
        WindowThread *thread = nullptr;        // Thread2
        // What the render needs of the window for a text (asked as the
        // render starts, after the window's finish).
        std::function<render::Input(const QString &text)> renderInput;
    };

    explicit BookPreview(Parts parts, QObject *parent = nullptr);
    ~BookPreview() override;

    Phase phase() const { return m_state.converting ? Phase::Converting : m_state.book; }
    // A conversion asked for has not been delivered yet.
    bool converting() const { return phase() == Phase::Converting; }
    // The conversion asked for last, under way, is of `text`.
    bool converts(const QString &text) const { return converting() && m_state.converting->input.text == text; }

    // Starts converting `in` now, for a conversion of the same input to
    // come (start-up converts while the editor is being filled).
    void convertAhead(const qxm::ConvertInput &in, const QString &pageTemplate);
    // Converts `in`; the steps after it follow when the result arrives.
    void convert(const qxm::ConvertInput &in, const QString &pageTemplate);
    // Waits for the conversions under way (and those a reader waits for)
    // and delivers them now: for a road that needs them at once (start-up,
    // closing, the output run).
    void finishConversion();

    // The book of the latest conversion delivered (an empty one at first).
    const BookRef &book() const { return m_book; }
    // Runs `then` once no conversion asked for is under way (at once when
    // none is): the latest book is there then.
    void whenConverted(std::function<void()> then);
    // Runs `then` with the book of `text` once it is there: at once when
    // the book kept is of that text, else when the conversion of that text
    // under way arrives, also when a newer conversion supersedes it. False
    // (and nothing runs) when no conversion of the text is kept or under
    // way.
    bool whenMade(const QString &text, std::function<void(const Book &)> then);
    // Runs `then` once the window has been handed the index of `text`
    // (it comes with the text's conversion, `indexed`): when the
    // conversion of `text` under way has been delivered, or the newer one
    // that superseded it; at once when no conversion of `text` is under
    // way (its index is the one handed over last, or none will come).
    void whenIndexed(const QString &text, std::function<void()> then);
    // The book of `in` made now, for one reader alone (the window waits);
    // the previews and the book kept stay as they are. A stop asked for on
    // the way ends it with an empty book (no page).
    static BookRef makeNow(const qxm::ConvertInput &in, const QString &pageTemplate,
                           const std::atomic<bool> *stop = nullptr);
    // The page of `in`, made by the conversions' worker in its turn, for
    // one reader alone (on a worker of its own, which may wait for it); no
    // page (no result) once the preview has stopped.
    QFuture<QByteArray> pageLater(const qxm::ConvertInput &in, const QString &pageTemplate);

    // A book is being made on the conversions' worker, a Desktop copy's
    // page on its own, or the window's background thread runs: at the
    // run's end nothing waits for them.
    static bool workersBusy();

    // Lets a book go on a worker: a huge book's release would hold the
    // window.
    static void release(BookRef book);
    // The views go (the window closes): every conversion under way or
    // asked for is dropped and stops soon (nothing of it is delivered, no
    // reader runs), pages asked for are not made, the render stops, and
    // the preview delivers nothing any more.
    void stop();

    // The book page kept (UTF-8), and a page changed by hand in its place (the
    // tints): the book's text and table stay, the page's shape is unknown.
    const QByteArray &page() const { return m_book->page; }
    void setPage(QByteArray page);
    // The shape of the book page when it is known (null otherwise).
    Shape pageShape() const { return m_book->shape; }
    // Shows the book page in a view, with its shape when it is known.
    void show(const View &view) const;

    // The block table (the book's rows; `lbc` shows it) and its twin (the
    // render's rows as the last cross-check found them; `lbcc`).
    BlockTable *table() const { return m_table; }
    BlockTable *twin() const { return m_twin; }
    // The text of the book kept once its page is the render's (empty
    // before).
    QString renderedText() const { return m_book->renderedPage ? m_book->text : QString(); }

    // For tests: a function that every conversion calls on its worker once
    // its book is made, with its text (none when empty).
    static void setMadeHook(std::function<void(const QString &text)> hook);

    // The timers' steps.
    void handOver();
    void crossCheck();

signals:
    // A conversion's delivery, step by step (see above): the index of its
    // text and its tab labels, made beside it;
    void indexed(const chapters::BookIndex &index, const QString &text);
    // the set-up: the right-hand preview's old page goes;
    void settingUp();
    // its words and notes for the window, before its book replaces the
    // one kept;
    void delivered(const qxm::ConvertResult &result, const BookPreview::Book &book);
    // after its page is shown: the window's finish (the render starts
    // after it);
    void finished(const BookPreview::Book &book);
    // the whole delivery done.
    void converted();
    // The render's notes for the window.
    void rendered(const render::Result &result);
    // The cross-check: the twin list holds the render's rows; `errors`
    // lists where they differ from the block table's (empty when
    // nowhere).
    void crossChecked(const QString &errors);
    // The hand-over and the cross-check beep.
    void beep();

private:
    struct Made {
        qxm::ConvertResult result;
        QByteArray page;  // UTF-8
        Shape shape;
        chapters::BookIndex indexed;
    };
    struct Job {
        qxm::ConvertInput input;
        QFuture<Made> made;
        QFutureWatcher<Made> *watcher = nullptr;
        std::vector<std::function<void(const Book &)>> readers;
        // Cleared when nobody wants the book any longer: a job that has not
        // begun then makes nothing, one under way stops soon.
        std::shared_ptr<std::atomic<bool>> wanted = std::make_shared<std::atomic<bool>>(true);
        std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    };
    using JobRef = std::shared_ptr<Job>;
    // A job nobody wants any longer: it makes nothing if it has not begun,
    // and what it made goes on a worker.
    static void drop(const JobRef &job);
    using StopRef = std::shared_ptr<std::atomic<bool>>;
    // What the render of the book kept gave for the cross-check.
    struct Rendered {
        std::shared_ptr<Rows> rows;   // the render's rows (the twin list's once cross-checked)
        std::optional<QString> errors;  // their comparison with the table (none: not comparable)
    };

    // The cycle's state: the phase and what it holds, in one place. A
    // conversion under way stands over the book kept's own phase, which
    // goes on until the conversion is delivered.
    struct State {
        JobRef converting;   // Converting: the conversion asked for last
        Phase book = Phase::Empty;  // the book kept's phase (never Converting)
        StopRef rendering;   // Rendering: the render under way, by its stop
        std::shared_ptr<Rendered> rendered;  // HandingOver, Checking
    };

    static Made make(const qxm::ConvertInput &in, const QString &pageTemplate, bool indexed,
                     const std::atomic<bool> *stop = nullptr);
    static BookRef bookOf(const QString &text, Made &made);
    JobRef start(const qxm::ConvertInput &in, const QString &pageTemplate);
    void watch(const JobRef &job);
    void made(const JobRef &job);
    void deliver(const JobRef &job);
    void readersOf(const JobRef &job);
    void render();
    void renderDelivered(const StopRef &stop, const std::shared_ptr<render::Result> &result,
                         std::shared_ptr<Rendered> made, Shape shape);

    Parts m;
    State m_state;
    BookRef m_book;
    BlockTable *m_table = nullptr;
    BlockTable *m_twin = nullptr;
    JobRef m_ahead;                    // started ahead, not asked for yet
    // The conversions' worker (the run's one, converter()): one book is
    // made at a time, in the order asked (each holds a huge book's page,
    // table and index while it is made). It outlives the preview: a
    // preview that goes never waits for the book under way, which is
    // dropped and stops soon (its jobs hold nothing of the preview).
    static QThreadPool *converter();
    // Held while a book is made: a render waits for it before it begins,
    // so that a huge book's products are made one set at a time.
    std::shared_ptr<std::mutex> m_making = std::make_shared<std::mutex>();
    // Set when the preview stops: the pages asked for stop too.
    StopRef m_stopAll = std::make_shared<std::atomic<bool>>(false);
    std::vector<JobRef> m_superseded;  // superseded, with readers waiting for them
    std::vector<std::function<void()>> m_afterConversion;
    std::vector<std::function<void()>> m_afterIndex;
    bool m_stopped = false;
};
