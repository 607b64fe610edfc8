// The preview's update in place, with real views: after each edit of an
// author's day the document is the one a fresh load of the new page
// builds, the chunks it changed answer clicks with their own titles, the
// reader's place stays, and a document that is not as its text says is
// loaded whole instead.

#include "convert/bookpageview.h"
#include "editing/mindmeldcore.h"
#include "kits/escape.h"
#include "pagecases.h"
#include "previewfixture.h"
#include "qxm/pagepatch.h"
#include "testenv.h"
#include "webtest.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QScopeGuard>

#include <optional>
#include <signal.h>
#include <QThread>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

namespace {

// The waits here keep the event loop running: a poll that sleeps between
// its passes starves the web engine, whose loads then take seconds.
QVariant evaluate(QWebEngineView *view, const QString &js)
{
    struct Answer {
        QEventLoop loop;
        QVariant value;
        bool done = false;
    };
    auto answer = std::make_shared<Answer>();
    view->page()->runJavaScript(js, [answer](const QVariant &v) {
        answer->value = v;
        answer->done = true;
        answer->loop.quit();
    });
    QTimer::singleShot(testenv::kProgramBound, &answer->loop, &QEventLoop::quit);
    if (!answer->done)
        answer->loop.exec();
    if (!answer->done)
        qWarning("script did not answer: %s", qPrintable(js));
    return answer->value;
}

bool waitLoaded(HtmlView *view)
{
    QSignalSpy loaded(view, &HtmlView::pageLoaded);
    QElapsedTimer t;
    t.start();
    while (!view->isLoaded() && t.elapsed() < testenv::kProgramBound)
        loaded.wait(1000);
    return view->isLoaded();
}

QString documentOf(QWebEngineView *view)
{
    return evaluate(view, "document.documentElement.outerHTML").toString();
}

// Where two documents part, with some text around it.
QString firstDifference(const QString &a, const QString &b)
{
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const qsizetype from = qMax<qsizetype>(0, i - 150);
    return QString("at %1 of %2 / %3:\nupdated: ...%4\nfresh:   ...%5")
        .arg(i)
        .arg(a.size())
        .arg(b.size())
        .arg(a.mid(from, 300), b.mid(from, 300));
}

// Shows page in view by a whole load (after a page that is no book page).
bool loadWhole(HtmlView *view, const QString &page)
{
    view->loadPage("<p>no book</p>");
    if (!waitLoaded(view))
        return false;
    view->loadPage(page);
    return waitLoaded(view) && !view->lastUpdateInPlace();
}

double topOf(HtmlView *view, const QString &id)
{
    return evaluate(view, "document.getElementById('" + id + "').getBoundingClientRect().top").toDouble();
}

// The number of the chunk whose text holds words (0 for none).
int chunkHolding(HtmlView *view, const QString &words)
{
    return evaluate(view, "(function(w){var c=document.querySelectorAll('div[id^=chunk]');"
                          "for(var i=0;i<c.length;i++)if(c[i].textContent.indexOf(w)>=0)"
                          "return +c[i].id.substring(5);return 0})("
                              + escape::jsString(words) + ")")
        .toInt();
}

using webtest::click;

// Holds back every request for a view's page file by `delay` ms, as a
// busy machine does. (The engine asks on the GUI thread: the program waits
// with it, and its own next request comes late too.)
class SlowPageFiles : public QWebEngineUrlRequestInterceptor {
public:
    int delay = 0;
    std::atomic<int> held{0};
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (delay <= 0 || !info.requestUrl().fileName().startsWith("page-"))
            return;
        ++held;
        QThread::msleep(ulong(delay));
    }
};


}  // namespace

class TstPageUpdate : public QObject {
    Q_OBJECT

    std::unique_ptr<BookPageView> m_view;  // a preview: it keeps its place
    // Loads every page whole, from a file, hidden.
    std::unique_ptr<QWebEngineView> m_fresh;
    int m_freshPages = 0;

    // The document a fresh load of page builds.
    QString freshDocument(const QString &page)
    {
        const QString file = QString("%1/fresh-%2.html").arg(qEnvironmentVariable("HOME")).arg(++m_freshPages);
        testenv::writeFile(file, page);
        // The engine's word of this file's load: on a busy machine the word
        // of an earlier load (one given up, a megabyte page) comes late.
        const QUrl url = QUrl::fromLocalFile(file);
        std::optional<bool> ok;
        const QMetaObject::Connection keep = connect(
            m_fresh->page(), &QWebEnginePage::loadingChanged, this, [&](const QWebEngineLoadingInfo &info) {
                if (info.url() == url && info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
                    ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
            });
        m_fresh->load(url);
        const bool ended = testenv::waitFor([&] { return ok.has_value(); }, testenv::kLargePageBound,
                                            "the fresh load to end");
        disconnect(keep);
        if (!ended || !*ok)
            return "the fresh load failed";
        return documentOf(m_fresh.get());
    }

    // The title messages the window reads: those of a loaded page.
    QStringList m_messages;

private slots:
    void initTestCase()
    {
        m_view = std::make_unique<BookPageView>();
        m_fresh = std::make_unique<QWebEngineView>();
        m_view->resize(700, 600);
        m_view->show();
        m_view->keepPlace("button");
        connect(m_view.get(), &HtmlView::titleMessage, this, [this](const QString &t) {
            if (m_view->isLoaded())
                m_messages << t;
        });
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get(), testenv::kProgramBound));
    }

    void cleanupTestCase()
    {
        m_view.reset();
        m_fresh.reset();
    }

    void sameAsAFreshLoad_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("inPlace");
        // The render's page is shown; the conversion's page of the edited
        // text comes.
        for (const pagecases::Edit &e : pagecases::edits())
            QTest::newRow(e.name) << pagecases::pageOf(e.before, false) << pagecases::pageOf(e.after, true)
                                  << e.inPlace;
        const QString book = pagecases::sampleBook();
        QTest::newRow("the render's page after the conversion's")
            << pagecases::pageOf(book, true) << pagecases::pageOf(book, false) << true;
    }

    void sameAsAFreshLoad()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, inPlace);
        QVERIFY(loadWhole(m_view.get(), before));
        // The reader reads the top of chapter 1; a debug press moved the
        // magic mark.
        evaluate(m_view.get(), "document.getElementById('magicmark').style.top='1500px';"
                                        "window.scrollTo(0, document.getElementById('button6').offsetTop + 7)");
        const double top = topOf(m_view.get(), "button6");
        const int y = evaluate(m_view.get(), "window.scrollY").toInt();
        QVERIFY(y > 0);

        m_view->loadPage(after);
        QCOMPARE(m_view->pageText(), after);
        QVERIFY(!m_view->isLoaded());
        QVERIFY(waitLoaded(m_view.get()));
        QCOMPARE(m_view->lastUpdateInPlace(), inPlace);
        const QString updated = documentOf(m_view.get());
        const QString fresh = freshDocument(after);
        QVERIFY2(updated == fresh, qPrintable(firstDifference(updated, fresh)));
        if (inPlace) {
            QCOMPARE(evaluate(m_view.get(), "window.scrollY").toInt(), y);
            QCOMPARE(topOf(m_view.get(), "button6"), top);
        }
    }

    // The page shown, asked for again: the view leaves its document as it
    // is (the magic mark where a debug press moved it, the place) and loads
    // nothing.
    void theSamePageAgainIsLeftAlone()
    {
        const QString book = pagecases::sampleBook();
        QVERIFY(loadWhole(m_view.get(), pagecases::pageOf(book, false)));
        evaluate(m_view.get(), "document.getElementById('magicmark').style.top='1500px';"
                                        "window.scrollTo(0, document.getElementById('button6').offsetTop + 7)");
        const QString before = documentOf(m_view.get());
        const int y = evaluate(m_view.get(), "window.scrollY").toInt();
        const int loads = m_view->wholeLoads();
        QSignalSpy started(m_view.get(), &QWebEngineView::loadStarted);
        // A copy of its own, not the text the view holds.
        m_view->loadPage(pagecases::pageOf(book, false));
        QVERIFY(waitLoaded(m_view.get()));
        QVERIFY(m_view->lastUpdateInPlace());
        QCOMPARE(m_view->wholeLoads(), loads);
        QCOMPARE(started.size(), 0);
        QCOMPARE(documentOf(m_view.get()), before);
        QCOMPARE(evaluate(m_view.get(), "window.scrollY").toInt(), y);
    }

    // Start-up: the conversion's page and then the render's (3 MB each)
    // reach the view half a second apart, before the first has loaded;
    // an edit then changes one chunk. The first page is loaded whole, the
    // render's goes in place once it is shown, and so does the edit's, with
    // the reader's place kept; also when every page file reaches the
    // engine two seconds late.
    void largePagesBackToBack_data()
    {
        QTest::addColumn<int>("delay");
        QTest::newRow("files at once") << 0;
        QTest::newRow("files two seconds late") << 2000;
    }
    void largePagesBackToBack()
    {
        QFETCH(int, delay);
        const QString text = previewfixture::longBook(250, 24);
        const QString conversions = pagecases::pageOf(text, true);
        const QString renders = pagecases::pageOf(text, false);
        QVERIFY2(renders.size() > 3000000, qPrintable(QString::number(renders.size())));
        const QString edited = pagecases::pageOf(
            pagecases::edited(text, "Paragraph 7 of chapter 90 runs", "Paragraph seven of chapter 90 runs"), false);

        SlowPageFiles slow;
        slow.delay = delay;
        QWebEngineProfile *profile = m_view->page()->profile();
        profile->setUrlRequestInterceptor(&slow);
        auto uninstall = qScopeGuard([&] { profile->setUrlRequestInterceptor(nullptr); });

        m_view->loadPage("<p>no book</p>");
        QVERIFY(waitLoaded(m_view.get()));
        const int loads = m_view->wholeLoads();
        m_view->loadPage(conversions);
        QTest::qWait(500);
        QVERIFY(!m_view->isLoaded());
        m_view->loadPage(renders);
        QVERIFY(webtest::waitLoaded(m_view.get(), testenv::kLargePageBound));
        QCOMPARE(m_view->state(), HtmlView::State::Showing);
        QCOMPARE(m_view->wholeLoads(), loads + 1);
        QVERIFY(m_view->lastUpdateInPlace());
        QVERIFY(!evaluate(m_view.get(), "document.body.getAttribute('style')").toString().contains("yellow"));

        // The reader reads chapter 40.
        const QString at = evaluate(m_view.get(), "(function(){var c=document.querySelectorAll('div[id^=chunk]');"
                                                  "for(var i=0;i<c.length;i++)if(c[i].textContent.indexOf("
                                                  "'Paragraph 3 of chapter 40 ')===0)return c[i].id.substring(5);"
                                                  "return ''})()")
                               .toString();
        QVERIFY(!at.isEmpty());
        evaluate(m_view.get(), "window.scrollTo(0, document.getElementById('button" + at
                                   + "').getBoundingClientRect().top + window.scrollY + 10)");
        QTRY_COMPARE_WITH_TIMEOUT(m_view->placeId(), "button" + at, testenv::kStateBound);
        const double top = topOf(m_view.get(), "button" + at);

        m_view->loadPage(edited);
        QVERIFY(webtest::waitLoaded(m_view.get(), testenv::kLargePageBound));
        QVERIFY(m_view->lastUpdateInPlace());
        QCOMPARE(m_view->wholeLoads(), loads + 1);
        QCOMPARE(topOf(m_view.get(), "button" + at), top);
        const QString updated = documentOf(m_view.get());
        const QString fresh = freshDocument(edited);
        QVERIFY2(updated == fresh, qPrintable(firstDifference(updated, fresh)));
        if (delay > 0)
            QVERIFY(slow.held > 0);
    }

    // The page file holds the page as it was loaded whole; a reload after
    // updates in place, or a new web process after the old one ended,
    // shows the page asked for last, not the file's.
    void aReloadShowsTheCurrentPage_data()
    {
        QTest::addColumn<bool>("crash");
        QTest::newRow("a reload") << false;
        QTest::newRow("the web process ends") << true;
    }
    void aReloadShowsTheCurrentPage()
    {
        QFETCH(bool, crash);
        const QString book = pagecases::sampleBook();
        QVERIFY(loadWhole(m_view.get(), pagecases::pageOf(book, false)));
        const QString next = pagecases::pageOf(pagecases::edited(book, "Welcome to vaxo", "Welcome at vaxo"), false);
        m_view->loadPage(next);
        QVERIFY(waitLoaded(m_view.get()));
        QVERIFY(m_view->lastUpdateInPlace());
        const int loads = m_view->wholeLoads();
        if (crash) {
            const qint64 pid = m_view->page()->renderProcessPid();
            QVERIFY(testenv::signalChild(pid, SIGKILL));
        } else {
            m_view->page()->triggerAction(QWebEnginePage::Reload);
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_view->wholeLoads() == loads + 1 && m_view->isLoaded(), testenv::kProgramBound);
        QCOMPARE(m_view->state(), HtmlView::State::Showing);
        const QString shown = documentOf(m_view.get());
        QVERIFY(shown == freshDocument(next));
        QVERIFY(shown != freshDocument(pagecases::pageOf(book, false)));
    }

    // The engine reports the end of a refused reload (an abort, of the
    // page file shown) after the view has started loading the page asked
    // for last; on a busy machine that word comes once the next load is
    // under way. It is not that load's failure: the view goes on to show
    // the page.
    void aLateWordOfAnotherLoadIsNotAFailure()
    {
        const QString book = pagecases::sampleBook();
        QVERIFY(loadWhole(m_view.get(), pagecases::pageOf(book, false)));
        // The engine's word of the refused reload, as it gave it: the end
        // of a load of the file shown (as the document says) that did not
        // succeed. The engine does not always give it (the load of the page
        // anew may come first and take its place): the reload is asked for
        // again until it does.
        QUrl shownFile;
        std::optional<QWebEngineLoadingInfo> refused;
        QStringList words;  // what the engine said, for a failure
        QObject listening;  // the connection goes with it, also on a failure
        connect(m_view->page(), &QWebEnginePage::loadingChanged, &listening, [&](const QWebEngineLoadingInfo &info) {
            words << QString("%1 %2 %3").arg(int(info.status())).arg(info.url().toString(), info.errorString());
            if (!refused && info.status() != QWebEngineLoadingInfo::LoadStartedStatus
                && info.status() != QWebEngineLoadingInfo::LoadSucceededStatus
                && info.url().adjusted(QUrl::RemoveFragment) == shownFile)
                refused = info;
        });
        for (int tries = 0; !refused && tries < 5; ++tries) {
            QVERIFY(waitLoaded(m_view.get()));
            shownFile = QUrl(evaluate(m_view.get(), "location.href").toString()).adjusted(QUrl::RemoveFragment);
            const int loads = m_view->wholeLoads();
            m_view->page()->triggerAction(QWebEnginePage::Reload);
            QVERIFY(testenv::waitFor(
                [&] { return refused || (m_view->wholeLoads() > loads && m_view->isLoaded()); },
                testenv::kProgramBound, "the reload to be refused"));
        }
        QVERIFY2(refused, qPrintable("the engine said:\n" + words.join('\n')));
        QVERIFY(waitLoaded(m_view.get()));

        const QString next = pagecases::pageOf(pagecases::edited(book, "Welcome to vaxo", "Welcome at vaxo"), false);
        m_view->loadPage("<p>no book</p>");
        QVERIFY(waitLoaded(m_view.get()));
        m_view->loadPage(next);
        QVERIFY(testenv::waitFor([&] { return m_view->state() == HtmlView::State::Loading; }, testenv::kProgramBound,
                                 "the whole load to begin"));
        // The word comes now, as the engine gives it.
        emit m_view->page()->loadingChanged(*refused);
        emit m_view->loadFinished(false);
        QVERIFY(waitLoaded(m_view.get()));
        QCOMPARE(m_view->state(), HtmlView::State::Showing);
        QVERIFY(documentOf(m_view.get()) == freshDocument(next));
    }

    // The mind-meld sets the place while the conversion's page goes in
    // place, and the render's page is asked for before that update is done
    // (on a busy machine the hand-over comes first): the view ends at the
    // place, with the render's page in place.
    void aPlaceSetDuringAnUpdateIsReached()
    {
        const QString book = pagecases::sampleBook();
        QVERIFY(loadWhole(m_view.get(), pagecases::pageOf(book, false)));
        const int chunk = chunkHolding(m_view.get(), "Keep your pictures");
        QVERIFY(chunk > 5);
        const QString id = QString("button%1").arg(chunk);
        evaluate(m_view.get(), "window.scrollTo(0,0)");
        QVERIFY(topOf(m_view.get(), id) > 100);

        const QString text = pagecases::edited(book, "Welcome to vaxo", "Welcome at vaxo");
        m_view->loadPage(pagecases::pageOf(text, true));
        QCoreApplication::processEvents();
        QCOMPARE(m_view->state(), HtmlView::State::Updating);
        m_view->runScript(mindmeld::scrollScript(chunk));
        m_view->setPlace(id);
        m_view->loadPage(pagecases::pageOf(text, false));
        QVERIFY(waitLoaded(m_view.get()));
        QVERIFY(m_view->lastUpdateInPlace());
        QVERIFY2(qAbs(topOf(m_view.get(), id)) < 2, qPrintable(QString::number(topOf(m_view.get(), id))));
        QTRY_COMPARE_WITH_TIMEOUT(m_view->placeId(), id, testenv::kStateBound);
    }

    // A chunk that an update renumbered and one it put in answer a click
    // with their own numbers, each message once; the update itself sends
    // the window none.
    void changedChunksAnswerClicks()
    {
        const QString book = pagecases::sampleBook();
        const QString para = QStringLiteral("vaxo shows your book beside the editor");
        QVERIFY(loadWhole(m_view.get(), pagecases::pageOf(book, false)));
        const int n = evaluate(m_view.get(), "(function(){var b=document.querySelectorAll("
                                                      "'button[id^=button]');return b.length})()")
                          .toInt();
        const int chunk = chunkHolding(m_view.get(), "as a reader will see it");
        QVERIFY(chunk > 5);

        // A click first leaves the title "reset"; a fresh load would bring
        // back the page's own.
        m_messages.clear();
        click(m_view.get(), QString("#button%1").arg(chunk));
        QTRY_COMPARE(m_messages, (QStringList{QString::number(chunk), "mytitle", ".", "reset"}));

        m_view->loadPage(pagecases::pageOf(pagecases::edited(book, para, "A new paragraph.\n\n" + para), true));
        QVERIFY(waitLoaded(m_view.get()));
        QVERIFY(m_view->lastUpdateInPlace());
        QCOMPARE(evaluate(m_view.get(), "document.querySelectorAll('button[id^=button]').length").toInt(),
                 n + 1);
        QTest::qWait(100);
        QCOMPARE(m_messages.size(), 4);

        // The paragraph that moved down one.
        m_messages.clear();
        click(m_view.get(), QString("#button%1").arg(chunk + 1));
        QTRY_COMPARE(m_messages, (QStringList{QString::number(chunk + 1), "mytitle", ".", "reset"}));
        // The new one, its text double-clicked in effect: the division.
        m_messages.clear();
        click(m_view.get(), QString("#chunk%1 p").arg(chunk));
        QTRY_COMPARE(m_messages,
                     (QStringList{QString::number(chunk), "reset reset", "reset", ".", "reset"}));
        QCOMPARE(evaluate(m_view.get(), QString("document.getElementById('chunk%1').textContent").arg(chunk))
                     .toString(),
                 QString("A new paragraph."));
        QTest::qWait(200);
        QCOMPARE(m_messages.size(), 5);
    }

    // The reader reads chapter 3 when a paragraph is put in chapter 2: the
    // same text stays in view, and the place follows its new number.
    void theReadersPlaceStays()
    {
        const QString book = pagecases::sampleBook();
        const QString para = QStringLiteral("vaxo shows your book beside the editor");
        QVERIFY(loadWhole(m_view.get(), pagecases::pageOf(book, false)));
        const int chunk = chunkHolding(m_view.get(), "Keep your pictures");
        QVERIFY(chunk > 5);
        const QString id = QString("button%1").arg(chunk);
        evaluate(m_view.get(), "window.scrollTo(0, document.getElementById('" + id + "').getBoundingClientRect()"
                                        ".top + window.scrollY + 10)");
        QTRY_COMPARE(m_view->placeId(), id);
        const QString text = evaluate(m_view.get(), "document.getElementById('chunk" + QString::number(chunk)
                                                                 + "').textContent")
                                 .toString();

        m_view->loadPage(pagecases::pageOf(
            pagecases::edited(book, para, "A new paragraph\n\nwith two.\n\n" + para), true));
        QVERIFY(waitLoaded(m_view.get()));
        QVERIFY(m_view->lastUpdateInPlace());
        const QString moved = QString("button%1").arg(chunk + 2);
        QTRY_COMPARE(m_view->placeId(), moved);
        QVERIFY(qAbs(topOf(m_view.get(), moved) + 10) < 2);
        QCOMPARE(evaluate(m_view.get(), "document.getElementById('chunk" + QString::number(chunk + 2)
                                                     + "').textContent")
                     .toString(),
                 text);
    }

    // In a long book, the buttons far from the view take their new numbers
    // after the first frame (a new number costs a layout of every chunk
    // after it); the view reports the page loaded once they have.
    void farNumbersComeAfterTheFirstFrame()
    {
        const QString text = previewfixture::longBook(30, 10);
        const QString before = pagecases::pageOf(text, false);
        const QString after = pagecases::pageOf(
            pagecases::edited(text, "Paragraph 1 of chapter 1 ", "A new one.\n\nParagraph 1 of chapter 1 "), true);
        const auto was = pagepatch::read(before.toUtf8());
        const auto is = pagepatch::read(after.toUtf8());
        QVERIFY(was && is && is->chunks.size() > 300);
        const pagepatch::Plan plan = pagepatch::plan(*was, after.toUtf8(), *is);
        QVERIFY(plan.inPlace && plan.by == 1);
        const QString last = QString::number(is->chunks.size());

        // The script itself, in the view's stamped document.
        QVERIFY(loadWhole(m_view.get(), before));
        const qint64 stamp = evaluate(m_view.get(), "window.vaxoPageStamp").toLongLong();
        // Right after the script: the last button answers to its new
        // number but still shows the old one.
        const QVariantList first =
            evaluate(m_view.get(), "(function(){var r=" + pagepatch::script(plan, after.toUtf8(), stamp, stamp + 1, true)
                                       + ",b=document.getElementById('button" + last
                                       + "');return [r,b.getAttribute('onclick'),b.textContent]})()")
                .toList();
        QCOMPARE(first, (QVariantList{"tail", "dochunk(" + last + ")", QString::number(last.toInt() - 1)}));
        QElapsedTimer t;
        t.start();
        while (!evaluate(m_view.get(), pagepatch::tailDoneScript()).toBool() && t.elapsed() < testenv::kProgramBound)
            QTest::qWait(5);
        QCOMPARE(evaluate(m_view.get(), "document.getElementById('button" + last + "').textContent").toString(), last);
        const QString fresh = freshDocument(after);
        QString updated = documentOf(m_view.get());
        QVERIFY2(updated == fresh, qPrintable(firstDifference(updated, fresh)));

        // The view's own update: loaded once the document is whole.
        QVERIFY(loadWhole(m_view.get(), before));
        m_view->loadPage(after);
        QVERIFY(waitLoaded(m_view.get()));
        QVERIFY(m_view->lastUpdateInPlace());
        updated = documentOf(m_view.get());
        QVERIFY2(updated == fresh, qPrintable(firstDifference(updated, fresh)));
    }

    // An update runs only on the document the view loaded and stamped, as
    // its text says it is; anything else is loaded whole.
    void strangeDocumentsLoadWhole()
    {
        const QString book = pagecases::sampleBook();
        const QString next = pagecases::pageOf(pagecases::edited(book, "Welcome to vaxo", "Welcome at vaxo"), true);
        const struct {
            const char *name;
            QString script;
        } cases[] = {
            {"a chunk gone", "var b=document.getElementById('button9');b.parentNode.removeChild(b)"},
            {"a chunk moved", "var b=document.getElementById('button11');document.body.appendChild(b)"},
            {"not stamped", "window.vaxoPageStamp=undefined"},
        };
        for (const auto &c : cases) {
            QVERIFY(loadWhole(m_view.get(), pagecases::pageOf(book, false)));
            evaluate(m_view.get(), c.script);
            m_view->loadPage(next);
            QVERIFY(waitLoaded(m_view.get()));
            QVERIFY2(!m_view->lastUpdateInPlace(), c.name);
            QVERIFY2(documentOf(m_view.get()) == freshDocument(next), c.name);
        }
    }

    // Pages asked for one after another while the view is busy: the last
    // one is shown, whatever came between (the conversion's empty page,
    // an update still under way).
    void theLastPageAskedForIsShown()
    {
        const QString book = pagecases::sampleBook();
        QVERIFY(loadWhole(m_view.get(), pagecases::pageOf(book, false)));
        const QString one = pagecases::pageOf(pagecases::edited(book, "Welcome to vaxo", "Welcome at vaxo"), true);
        const QString two = pagecases::pageOf(pagecases::edited(book, "Welcome to vaxo", "Welcome in vaxo"), false);
        m_view->loadPage(QString());
        m_view->loadPage(one);
        QVERIFY(waitLoaded(m_view.get()));
        QVERIFY(m_view->lastUpdateInPlace());
        QSignalSpy loaded(m_view.get(), &HtmlView::pageLoaded);
        m_view->loadPage(pagecases::pageOf(book, true));
        QCoreApplication::processEvents();  // that update under way
        m_view->loadPage(two);
        QVERIFY(waitLoaded(m_view.get()));
        QVERIFY(m_view->lastUpdateInPlace());
        QCOMPARE(m_view->pageText(), two);
        QVERIFY(documentOf(m_view.get()) == freshDocument(two));
        QCOMPARE(loaded.size(), 1);
    }
};

VAXO_TEST_MAIN(TstPageUpdate)
#include "tst_pageupdate.moc"
