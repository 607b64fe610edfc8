#pragma once
// The book preview: one owner for the cycle that follows every conversion
// of the book, in this order:
//
//   convert()     the text is converted and its page made (and the page's
//                 shape read) on a worker; the window never waits on it. A
//                 newer conversion supersedes one still running, whose
//                 result is dropped.
//   delivery      on the GUI thread: the set-up (the right-hand preview's
//                 old page goes), the rows and words to the window, the
//                 page into the book page (`ghall`) and the right-hand
//                 preview, the finish (which starts the render).
//   render()      the render converts the text again on a worker; its page
//                 replaces the book page and arms the hand-over (100 ms)
//                 and the cross-check (3 s).
//   handOver()    both previews show the book page.
//   crossCheck()  both previews show it once more, then the window
//                 compares the render's rows with the block table.
//
// The previews are given pages with their shapes, so a view plans its
// update in place without reading the page again; a view that shows
// exactly the page already leaves it be. What the window does at each
// step (its controls, words and state) it does through Host.

#include "convert/bookpageview.h"
#include "qxm/qxmconvert.h"
#include "qxm/render.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <optional>

class ModeTimer;
class WindowThread;

class BookPreview : public QObject {
    Q_OBJECT
public:
    using Shape = BookPageView::Shape;
    // A preview: shows a book page (and its shape, when known).
    using View = std::function<void(const QString &page, const Shape &shape)>;

    class Host {
    public:
        virtual ~Host() = default;
        // The conversion's set-up, as its result arrives.
        virtual void conversionSetUp() = 0;
        // The conversion's rows, words and notes for the window.
        virtual void conversionDelivered(qxm::ConvertResult &result, const QString &text) = 0;
        // After the page is shown: the window's finish, which ends by
        // starting the render.
        virtual void conversionFinished() = 0;
        // What the render needs of the window for a text.
        virtual render::Input renderInput(const QString &text) = 0;
        // The render's rows and notes for the window.
        virtual void renderDelivered(render::Result &result, const QString &text) = 0;
        // The window's side of the cross-check: the twin list, the errors.
        virtual void crossCheck() = 0;
        virtual void beep() = 0;
    };

    struct Parts {
        Host *host = nullptr;
        QString *page = nullptr;  // the book page (the window's `ghall`)
        View right;               // HTMLViewer2
        View centre;              // HTMLViewer3
        ModeTimer *handOverTimer = nullptr;    // timerghallload
        ModeTimer *crossCheckTimer = nullptr;  // timerghall
        WindowThread *thread = nullptr;        // Thread2
    };

    explicit BookPreview(Parts parts, QObject *parent = nullptr);

    // Starts converting `in` now, for a conversion of the same input to
    // come (start-up converts while the editor is being filled).
    void convertAhead(const qxm::ConvertInput &in, const QString &pageTemplate);
    // Converts `in`; the steps after it follow when the result arrives.
    void convert(const qxm::ConvertInput &in, const QString &pageTemplate);
    // A conversion asked for has not been delivered yet.
    bool converting() const { return m_converting; }
    // Runs `then` once no conversion is under way (at once when none is).
    void whenConverted(std::function<void()> then);
    // Waits for the conversion under way and delivers it now (for a road
    // that needs its result at once: start-up).
    void finishConversion();

    // The render of `text`, on the thread; its delivery arms the timers.
    void render(const QString &text);
    // The timers' steps.
    void handOver();
    void crossCheck();

    // Shows the book page in a view, with its shape when it is known.
    void show(const View &view);
    // The shape of the book page when it is known (null otherwise).
    Shape pageShape() const;

signals:
    // A conversion has been delivered (its finish done).
    void converted();

private:
    struct Made {
        qxm::ConvertResult result;
        QString page;
        Shape shape;
    };
    struct Job {
        qxm::ConvertInput input;
        QFuture<Made> made;
        quint64 number = 0;
    };
    Job start(const qxm::ConvertInput &in, const QString &pageTemplate);
    void deliver(Made made, const QString &text);
    void setPage(QString page, Shape shape);

    Parts m;
    std::optional<Job> m_ahead;
    std::optional<Job> m_running;
    quint64 m_jobs = 0;
    bool m_converting = false;
    std::vector<std::function<void()>> m_afterConversion;
    QString m_shapeOf;  // shares its text with the page whose shape m_shape is
    Shape m_shape;
};
