#pragma once
// What a benchmark reads of the main window's preview, through the
// window's public members and the web views' own signals only (never the
// preview's inner workings, which may change): whether a text's conversion
// and its render have arrived, and how many whole loads each preview view
// has started.
//
//     benchwindow::LoadCounter loads(w);             // counts from now on
//     const QString text = w.editorText();
//     w.timerconvert_Action(w.timerconvert);
//     benchwindow::waitFor([&] { return benchwindow::rendered(w, text); }, 60000);
//     loads.count(0);                                 // whole loads of HTMLViewer2

#include "convert/bookpageview.h"
#include "convert/bookpreview.h"
#include "window/window1.h"

#include <QEventLoop>
#include <QStringView>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace benchwindow {

// The preview views of the window: the one beside the editor and the one
// on the tab pages. The one place that knows their members.
inline std::array<QWebEngineView *, 2> previews(Window1 &w)
{
    return {w.HTMLViewer2, w.HTMLViewer3};
}
inline const char *const kPreviewNames[] = {"HTMLViewer2", "HTMLViewer3"};

// The conversion's own page has a yellow body; the render's has not.
inline bool yellowPage(const QByteArray &utf8)
{
    const QString page = QString::fromUtf8(QByteArrayView(utf8).first(std::min<qsizetype>(utf8.size(), 65536)));
    const QStringView head(page);
    const qsizetype body = head.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    if (body < 0)
        return false;
    const qsizetype end = head.indexOf(u'>', body);
    return head.mid(body, end < 0 ? -1 : end - body).contains(QLatin1String("background:yellow"));
}

// Texts of a megabytes-large book are compared by size first: the full
// comparison runs once the sizes agree.
inline bool sameText(const QString &a, const QString &b)
{
    return a.size() == b.size() && a == b;
}

// The conversion has taken `text` (the editor's text at the edit).
inline bool converted(const Window1 &w, const QString &text)
{
    return sameText(w.glastconvert, text);
}

// The render of `text` has delivered: its arrays are of that text and the
// page in ghall is the render's own (no longer the conversion's yellow one).
inline bool rendered(Window1 &w, const QString &text)
{
    return sameText(w.session().preview().renderedText(), text) && !w.session().preview().page().isEmpty() && !yellowPage(w.session().preview().page());
}

// Runs the event loop until `done` answers true (asked every pollMs) or
// timeoutMs have passed; answers whether it did.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs, int pollMs = 20)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    bool ok = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            ok = true;
            loop.quit();
        }
    });
    poll.start(pollMs);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return ok;
}

// Counts the whole loads of each preview view: the start of a main-frame
// load of a page file. A move inside the shown document (a jump to an
// anchor, reported with its fragment) is none, and an update in place
// starts no load at all.
class LoadCounter {
public:
    explicit LoadCounter(Window1 &w)
    {
        const auto views = previews(w);
        for (size_t k = 0; k < views.size(); ++k) {
            auto counts = m_counts;
            QObject::connect(views[k]->page(), &QWebEnginePage::loadingChanged, m_context.get(),
                             [counts, k](const QWebEngineLoadingInfo &info) {
                                 const QUrl url = info.url();
                                 if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus && url.isLocalFile()
                                     && !url.hasFragment())
                                     ++(*counts)[k];
                             });
        }
    }
    // The whole loads of preview k since the counter was made.
    int count(size_t k) const { return (*m_counts)[k]; }

private:
    std::shared_ptr<std::array<int, 2>> m_counts = std::make_shared<std::array<int, 2>>();
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
};

}  // namespace benchwindow
