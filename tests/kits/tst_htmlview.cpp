#include "dialogs/externallinkdialog.h"
#include "kits/htmlview.h"
#include "kits/pagetemplate.h"
#include "testenv.h"
#include "webtest.h"

#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineSettings>

class TstHtmlView : public QObject {
    Q_OBJECT

private slots:
    void titleSequenceInOrder()
    {
        HtmlView v;
        v.resize(400, 300);
        v.show();
        QSignalSpy titles(&v, &HtmlView::titleMessage);
        QSignalSpy loaded(&v, &HtmlView::pageLoaded);
        v.loadPage("<html><head><title>mytitle</title></head><body>"
                   "<button id=b onclick=\"var t=document.title;document.title='5';document.title=t;"
                   "document.title='.';document.title='reset';\">x</button></body></html>");
        QVERIFY(loaded.wait(testenv::kProgramBound));
        QVERIFY(v.showsGeneratedPage());
        titles.clear();
        v.runScript("document.getElementById('b').click()");
        QTRY_COMPARE_WITH_TIMEOUT(titles.size(), 4, testenv::kProgramBound);
        QStringList got;
        for (const auto &args : titles)
            got << args.at(0).toString();
        QCOMPARE(got, (QStringList{"5", "mytitle", ".", "reset"}));
    }

    // The book page gives its ### headings (h3) the family "fantasy": they
    // are set in the serif face, the same width as the same words asked
    // for in serif, in every web view of the program.
    void fantasyHeadingsAreSerif()
    {
        HtmlView v;
        v.resize(800, 400);
        v.show();
        QSignalSpy loaded(&v, &HtmlView::pageLoaded);
        const QString words = "Readable Heading Words";
        v.loadPage(pageTemplateText() + "<h3><span id=a>" + words + "</span></h3><h3><span id=b style=font-family:serif>"
                   + words + "</span></h3></body></html>");
        QVERIFY2(loaded.wait(60000), "the page's load");
        QCOMPARE(webtest::evaluate(&v, "getComputedStyle(document.querySelector('h3')).fontFamily").toString(),
                 QString("fantasy"));
        const double fantasy =
            webtest::evaluate(&v, "document.getElementById('a').getBoundingClientRect().width").toDouble();
        const double serif =
            webtest::evaluate(&v, "document.getElementById('b').getBoundingClientRect().width").toDouble();
        QVERIFY(serif > 0);
        QCOMPARE(fantasy, serif);

        // The external-link window's viewer follows the same rule.
        LinkPreview preview;
        QWebEngineSettings *s = preview.page()->settings();
        QCOMPARE(s->fontFamily(QWebEngineSettings::FantasyFont), s->fontFamily(QWebEngineSettings::SerifFont));
    }

    void largePageLoads()
    {
        // Shown, as the previews are: the web engine lowers the priority of
        // a hidden view's page, which a busy machine then starves.
        HtmlView v;
        v.resize(800, 600);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v, testenv::kProgramBound));
        QSignalSpy loaded(&v, &HtmlView::pageLoaded);
        QString html = "<html><body>";
        const QString para = "<p>" + QString(400, u'x') + "</p>\n";
        while (html.size() < 3'000'000)
            html += para;
        html += "<p id=end>end</p></body></html>";
        v.loadPage(html);
        QVERIFY(loaded.wait(testenv::kLargePageBound));
        QVERIFY(loaded.first().at(0).toBool());
        QCOMPARE(webtest::evaluate(&v, "document.getElementById('end').textContent").toString(), QString("end"));
        QCOMPARE(v.pageText(), html);
    }

    void otherPagesSendNoMessages()
    {
        HtmlView v;
        QSignalSpy loaded(&v, &HtmlView::pageLoaded);
        const QString other = qEnvironmentVariable("HOME") + "/other.html";
        testenv::writeFile(other, "<html><head><title>42</title></head><body>"
                                  "<script>document.title='7'</script></body></html>");
        QSignalSpy titles(&v, &HtmlView::titleMessage);
        v.loadUrl(QUrl::fromLocalFile(other));
        QVERIFY(loaded.wait(testenv::kProgramBound));
        QTest::qWait(200);
        QVERIFY(!v.showsGeneratedPage());
        QCOMPARE(titles.size(), 0);
    }

    void scriptsWaitForTheLoad()
    {
        HtmlView v;
        QSignalSpy titles(&v, &HtmlView::titleMessage);
        v.loadPage("<html><head><title>a</title></head><body></body></html>");
        v.runScript("document.title='after load'");
        QTRY_VERIFY_WITH_TIMEOUT(!titles.isEmpty() && titles.last().at(0).toString() == "after load", testenv::kProgramBound);
    }

    // A view that keeps its place shows the same element again after a
    // reload of a changed page, before the scripts waiting for the load,
    // and a view destroyed with questions about its place still out goes
    // quietly.
    void keepsItsPlaceAcrossReloads()
    {
        auto page = [](const QString &extra) {
            QString html = "<html><body>" + extra;
            for (int i = 1; i <= 60; ++i)
                html += QString("<button id=mark%1>%1</button><p style='height:90px'>text %1</p>").arg(i);
            return html + "<p id=markx>not a place</p></body></html>";
        };
        auto v = std::make_unique<HtmlView>();
        v->resize(400, 300);
        v->show();
        v->keepPlace("mark");
        v->loadPage(page(QString()));
        QVERIFY(webtest::waitLoaded(v.get()));
        webtest::evaluate(v.get(), "window.scrollTo(0, document.getElementById('mark40').offsetTop + 25)");
        QTRY_COMPARE(v->placeId(), QString("mark40"));
        QTRY_COMPARE(v->placeOffset(), 25.0);

        // More text above the place: the view follows the element.
        v->loadPage(page("<p style='height:333px'>new</p>"));
        v->runScript("window.afterLoad = window.scrollY");
        QVERIFY(webtest::waitLoaded(v.get()));
        QTRY_COMPARE(webtest::evaluate(v.get(), "document.getElementById('mark40').getBoundingClientRect().top")
                         .toDouble(),
                     -25.0);
        QCOMPARE(webtest::evaluate(v.get(), "window.afterLoad").toInt(),
                 webtest::evaluate(v.get(), "window.scrollY").toInt());

        // A place set by the caller wins over the one the load started from.
        v->loadPage(page(QString()));
        v->setPlace("mark7");
        QVERIFY(webtest::waitLoaded(v.get()));
        QTRY_COMPARE(webtest::evaluate(v.get(), "document.getElementById('mark7').getBoundingClientRect().top")
                         .toDouble(),
                     0.0);

        for (int i = 0; i < 5; ++i)
            webtest::evaluate(v.get(), QString("window.scrollTo(0, %1)").arg(300 * i));
        v.reset();
        QTest::qWait(100);
    }
};

VAXO_TEST_MAIN(TstHtmlView)
#include "tst_htmlview.moc"
