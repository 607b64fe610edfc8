#include "webtest.h"

#include "dialogs/externallinkdialog.h"
#include "kits/escape.h"
#include "testenv.h"

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>

#include <memory>

namespace webtest {

QVariant evaluate(QWebEngineView *view, const QString &js)
{
    // An answer that comes after the wait has given up reaches an answer
    // of its own, not this function's stack.
    struct Answer {
        QVariant value;
        bool done = false;
    };
    const auto answer = std::make_shared<Answer>();
    view->page()->runJavaScript(js, [answer](const QVariant &r) {
        answer->value = r;
        answer->done = true;
    });
    if (!QTest::qWaitFor([&] { return answer->done; }, testenv::kProgramBound))
        qWarning("waited %d s for the page's script to answer, in vain: %s", testenv::kProgramBound / 1000,
                 qPrintable(js));
    return answer->value;
}

void click(HtmlView *view, const QString &selector)
{
    const QVariantList box =
        evaluate(view, "(function(){var e=document.querySelector(" + escape::jsString(selector)
                           + ");e.scrollIntoView({block:'center'});var r=e.getBoundingClientRect();"
                             "return [r.left+r.width/2,r.top+r.height/2]})()")
            .toList();
    QCOMPARE(box.size(), 2);
    QWidget *target = view->focusProxy();
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(qRound(box[0].toDouble()), qRound(box[1].toDouble())));
}

bool waitLoaded(HtmlView *view, int bound)
{
    const QByteArray what = "the page of " + view->objectName().toUtf8() + " to finish loading";
    return testenv::waitFor([view] { return view->isLoaded(); }, bound, what.constData());
}

void RequestBlocker::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    {
        QMutexLocker lock(&m_mutex);
        m_requested.append(info.requestUrl());
    }
    info.block(true);
}

QList<QUrl> RequestBlocker::requested() const
{
    QMutexLocker lock(&m_mutex);
    return m_requested;
}

void RequestBlocker::clear()
{
    QMutexLocker lock(&m_mutex);
    m_requested.clear();
}

RequestBlocker *blockLinkPreviews()
{
    static RequestBlocker *blocker = [] {
        auto *b = new RequestBlocker;
        LinkPreview::profile()->setUrlRequestInterceptor(b);
        return b;
    }();
    return blocker;
}

}  // namespace webtest
