#include "kits/htmlview.h"
#include "testenv.h"
#include "webtest.h"

#include <QSignalSpy>
#include <QWebEnginePage>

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
        QVERIFY(loaded.wait(20000));
        QVERIFY(v.showsGeneratedPage());
        titles.clear();
        v.runScript("document.getElementById('b').click()");
        QTRY_COMPARE_WITH_TIMEOUT(titles.size(), 4, 10000);
        QStringList got;
        for (const auto &args : titles)
            got << args.at(0).toString();
        QCOMPARE(got, (QStringList{"5", "mytitle", ".", "reset"}));
    }

    void largePageLoads()
    {
        HtmlView v;
        QSignalSpy loaded(&v, &HtmlView::pageLoaded);
        QString html = "<html><body>";
        const QString para = "<p>" + QString(400, u'x') + "</p>\n";
        while (html.size() < 3'000'000)
            html += para;
        html += "<p id=end>end</p></body></html>";
        v.loadPage(html);
        QVERIFY(loaded.wait(30000));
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
        QVERIFY(loaded.wait(20000));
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
        QTRY_VERIFY_WITH_TIMEOUT(!titles.isEmpty() && titles.last().at(0).toString() == "after load", 20000);
    }
};

VAXO_TEST_MAIN(TstHtmlView)
#include "tst_htmlview.moc"
