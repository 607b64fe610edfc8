#include "webtest.h"

#include <QTest>
#include <QWebEnginePage>

namespace webtest {

QVariant evaluate(HtmlView *view, const QString &js)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(js, [&](const QVariant &r) {
        result = r;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        qWarning("script did not answer: %s", qPrintable(js));
    return result;
}

bool waitLoaded(HtmlView *view)
{
    return QTest::qWaitFor([view] { return view->isLoaded(); }, 30000);
}

}  // namespace webtest
