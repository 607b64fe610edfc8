#pragma once
// The book preview: the keeper of what a conversion of the book makes,
// and the cycle that follows every conversion, in this order:
//
//   convert()     the text is converted and its page made (and the page's
//                 shape read) on a worker; the window never waits on it. A
//                 newer conversion supersedes one still running for the
//                 previews.
//   delivery      on the GUI thread: the set-up (the right-hand preview's
//                 old page goes), the words to the window, the new book
//                 (page, table) kept, the page in the right-hand preview,
//                 the window's finish; then the render starts.
//   render()      the render converts the text again on a worker; its page
//                 replaces the book's page and arms the hand-over (100 ms)
//                 and the cross-check (3 s).
//   handOver()    both previews show the book page.
//   crossCheck()  both previews show it once more, then the render's rows
//                 are compared with the block table and shown in the twin
//                 list.
//
// What a conversion made is one value, a Book, for the text it was made
// from: the book page with its shape, the block table, the title and the
// settings words. The readers of the book ask for the book of the text
// they act on and run when it is there:
//
//   preview->whenMade(savedText, [](const Book &b) { copy(b.page); });
//   preview->whenConverted([] { /* the latest book: preview->book() */ });
//
// A reader that waits for a conversion gets that conversion's book even
// when a newer conversion has replaced it in the previews by then.
//
// The previews are given pages with their shapes (and the text they were
// made from), so a view plans its update in place without reading the page
// again. What the window does at each step (its controls, words and state)
// it does through Host.

#include "chapters/chaptermodel.h"
#include "convert/bookpageview.h"
#include "kits/folderitem.h"
#include "qxm/blocktable.h"
#include "qxm/qxmconvert.h"
#include "qxm/render.h"
#include "qxm/rendercheck.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

template <typename T>
class QFutureWatcher;
class ModeTimer;
class WindowThread;

class BookPreview : public QObject {
    Q_OBJECT
public:
    using Shape = BookPageView::Shape;
    using Rows = BlockTable::Rows;

    // What one conversion made, for the text it was made from.
    struct Book {
        QString text;                // the text converted
        QString page;                // its book page (`ghall`): the conversion's, then the render's
        Shape shape;                 // the page's shape; null once the page was changed (a tint)
        std::shared_ptr<Rows> rows;  // its block table; a PDF run writes its page numbers here
        QString booktitle;           // the title row's text
        QStringList settingsWords;   // `gembeddedcolon`
        FolderItem imagesFolder;     // the images folder after the fallback
    };
    using BookRef = std::shared_ptr<Book>;

    // A preview: shows a book page (with its shape, when known, and the
    // text it was made from).
    using View = std::function<void(const QString &page, const Shape &shape, const QString &source)>;

    // Where the cycle stands.
    enum class Phase {
        Empty,        // nothing converted yet
        Converting,   // a conversion asked for has not arrived
        Rendering,    // the latest conversion has arrived; its render runs
        HandingOver,  // the render's page is in; the hand-over is due
        Checking,     // handed over; the cross-check is due
        Settled,      // cross-checked
    };

    class Host {
    public:
        virtual ~Host() = default;
        // As a conversion's result arrives, first: the index of its text
        // and its tab labels, made beside it.
        virtual void conversionIndexed(const chapters::BookIndex &indexed, const QString &text) = 0;
        // The conversion's set-up.
        virtual void conversionSetUp() = 0;
        // The conversion's words and notes for the window, before its book
        // replaces the one kept.
        virtual void conversionDelivered(const qxm::ConvertResult &result, const Book &book) = 0;
        // After the page is shown: the window's finish (the render starts
        // after it).
        virtual void conversionFinished(const Book &book) = 0;
        // What the render needs of the window for a text.
        virtual render::Input renderInput(const QString &text) = 0;
        // The render's notes for the window.
        virtual void renderDelivered(const render::Result &result) = 0;
        // The cross-check: the twin list holds the render's rows; `errors`
        // lists where they differ from the block table's (empty when
        // nowhere).
        virtual void crossChecked(const QString &errors) = 0;
        virtual void beep() = 0;
    };

    struct Parts {
        Host *host = nullptr;
        View right;                            // HTMLViewer2
        View centre;                           // HTMLViewer3
        ModeTimer *handOverTimer = nullptr;    // timerghallload
        ModeTimer *crossCheckTimer = nullptr;  // timerghall
        WindowThread *thread = nullptr;        // Thread2
    };

    explicit BookPreview(Parts parts, QObject *parent = nullptr);
    ~BookPreview() override;

    Phase phase() const { return m_phase; }
    // A conversion asked for has not been delivered yet.
    bool converting() const { return m_phase == Phase::Converting; }
    // The conversion asked for last, under way, is of `text`.
    bool converts(const QString &text) const { return m_job && m_job->input.text == text; }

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
    // The book of `in` made now, for one reader alone (the window waits);
    // the previews and the book kept stay as they are.
    static BookRef makeNow(const qxm::ConvertInput &in, const QString &pageTemplate);

    // The book page kept, and a page changed by hand in its place (the
    // tints): the book's text and table stay, the page's shape is unknown.
    const QString &page() const { return m_book->page; }
    void setPage(QString page);
    // The shape of the book page when it is known (null otherwise).
    Shape pageShape() const { return m_book->shape; }
    // Shows the book page in a view, with its shape when it is known.
    void show(const View &view) const;

    // The block table (the book's rows; `lbc` shows it) and its twin (the
    // render's rows as the last cross-check found them; `lbcc`).
    BlockTable *table() const { return m_table; }
    BlockTable *twin() const { return m_twin; }
    // The render's text and its per-row arrays (the thread arrays, made
    // from its rows when asked).
    const QString &renderedText() const { return m_renderedText; }
    render::ThreadArrays arrays() const;

    // For tests: a function that every conversion calls on its worker once
    // its book is made, with its text (none when empty).
    static void setMadeHook(std::function<void(const QString &text)> hook);

    // The render of `text` on the thread; its delivery arms the timers.
    void render(const QString &text);
    // The timers' steps.
    void handOver();
    void crossCheck();

signals:
    // A conversion has been delivered (its finish done).
    void converted();

private:
    struct Made {
        qxm::ConvertResult result;
        QString page;
        Shape shape;
        chapters::BookIndex indexed;
    };
    struct Job {
        qxm::ConvertInput input;
        QFuture<Made> made;
        QFutureWatcher<Made> *watcher = nullptr;
        std::vector<std::function<void(const Book &)>> readers;
    };
    using JobRef = std::shared_ptr<Job>;
    static Made make(const qxm::ConvertInput &in, const QString &pageTemplate, bool indexed);
    static BookRef bookOf(const QString &text, Made &made);
    JobRef start(const qxm::ConvertInput &in, const QString &pageTemplate);
    void watch(const JobRef &job);
    void made(const JobRef &job);
    void deliver(const JobRef &job);
    void readersOf(const JobRef &job);
    void afterConversion();

    Parts m;
    Phase m_phase = Phase::Empty;
    BookRef m_book;
    BlockTable *m_table = nullptr;
    BlockTable *m_twin = nullptr;
    QString m_renderedText;
    std::shared_ptr<std::atomic<bool>> m_renderStop;  // of the render started last
    std::shared_ptr<Rows> m_renderRows;  // the render's rows (the twin list's once cross-checked)
    std::optional<QString> m_errors;     // the render's comparison with the table, for the cross-check
    JobRef m_ahead;                  // started ahead, not asked for yet
    JobRef m_job;                    // asked for last, not delivered yet
    std::vector<JobRef> m_superseded;  // superseded, with readers waiting for them
    std::vector<std::function<void()>> m_afterConversion;
};
