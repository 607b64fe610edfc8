#pragma once
// Helpers for tests of real web views.

#include "kits/htmlview.h"
#include "testenv.h"

#include <QList>
#include <QMutex>
#include <QUrl>
#include <QVariant>
#include <QWebEngineUrlRequestInterceptor>

namespace webtest {
// Runs js in the view's page and waits for its value.
QVariant evaluate(QWebEngineView *view, const QString &js);
// Clicks the middle of the first element that matches selector, scrolled
// into the view first.
void click(HtmlView *view, const QString &selector);
// Waits until the page loaded last has finished loading (pages of
// megabytes: testenv::kLargePageBound).
bool waitLoaded(HtmlView *view, int bound = testenv::kProgramBound);

// Refuses every request and keeps the addresses asked for.
class RequestBlocker : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
    QList<QUrl> requested() const;
    void clear();

private:
    mutable QMutex m_mutex;
    QList<QUrl> m_requested;
};
// Keeps the external-link window's viewer off the network: every request
// of the link previews is refused and recorded. Call it before the first
// link preview loads; later calls return the same blocker.
RequestBlocker *blockLinkPreviews();
}  // namespace webtest
