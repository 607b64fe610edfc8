// The welcome dialog and the external-link window, with real web views.
// The external-link window's viewer never reaches the network here: every
// request of the link previews is refused and recorded, and the browser
// is a recorder (QDesktopServices::setUrlHandler).

#include "dialogs/externallinkdialog.h"
#include "dialogs/mymsgbox.h"
#include "kits/htmlview.h"
#include "testenv.h"
#include "webtest.h"
#include "window/window1.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {
const QString kNotice = QStringLiteral(" external link cancelled -- get back to writing");

QList<QWidget *> visibleWindows(const QString &title)
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == title)
            found << w;
    }
    return found;
}
}  // namespace

class TstSideWindows : public QObject {
    Q_OBJECT

    QList<QUrl> m_browser;  // what was handed to the browser
    webtest::RequestBlocker *m_blocker = nullptr;

    // The welcome dialog, open and with its page loaded.
    mymsgbox *openWelcome(Window1 &w)
    {
        w._FileAboutthisAlpha_Action();
        mymsgbox *d = mymsgbox::existing();
        if (!d || !webtest::waitLoaded(d->HTMLViewer1) || !d->HTMLViewer1->focusProxy())
            return nullptr;
        return d;
    }

public slots:
    void openInBrowser(const QUrl &url) { m_browser << url; }

private slots:
    void initTestCase()
    {
        m_blocker = webtest::blockLinkPreviews();
        for (const char *scheme : {"http", "https", "file", "javascript", "data"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "openInBrowser");
    }
    void cleanupTestCase()
    {
        for (const char *scheme : {"http", "https", "file", "javascript", "data"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    void init()
    {
        m_browser.clear();
        m_blocker->clear();
    }

    // ----- The welcome dialog

    // Asked for twice, by the About entry and the version button: one
    // dialog, its page and picture in place.
    void welcomeOnce()
    {
        Window1 w;
        mymsgbox *d = openWelcome(w);
        QVERIFY(d);
        w.versionnumber_Action(w.versionnumber);
        QCOMPARE(mymsgbox::existing(), d);
        QCOMPARE(visibleWindows(QStringLiteral("welcome!")), QList<QWidget *>{d});
        QVERIFY(d->HTMLViewer1->isVisible());
        QCOMPARE(d->HTMLViewer1->pageText(), mymsgbox::welcomePage());
        QCOMPARE(webtest::evaluate(d->HTMLViewer1, "document.body.style.backgroundColor").toString(), QStringLiteral("yellow"));
        QCOMPARE(d->size(), QSize(800, 300));
        QCOMPARE(d->HTMLViewer1->geometry(), QRect(481, 0, 319, 300));
        QCOMPARE(d->BevelButton1->caption(), QStringLiteral("ok"));
        QVERIFY(!mymsgbox::imaginingneo().isNull());
        QVERIFY(!d->isModal());
        d->BevelButton1->click();
        QTRY_VERIFY(!mymsgbox::existing());
        QVERIFY(visibleWindows(QStringLiteral("welcome!")).isEmpty());
    }

    // A key typed into the page closes the dialog; the next one is built
    // afresh.
    void welcomeKey()
    {
        Window1 w;
        mymsgbox *d = openWelcome(w);
        QVERIFY(d);
        QTest::keyClick(d->HTMLViewer1->focusProxy(), Qt::Key_A);
        QTRY_VERIFY(!mymsgbox::existing());
        mymsgbox *again = openWelcome(w);
        QVERIFY(again);
        QCOMPARE(again->HTMLViewer1->pageText(), mymsgbox::welcomePage());
        again->close();
        QTRY_VERIFY(!mymsgbox::existing());
    }

    // A click on the page leaves the dialog open; a click on the picture
    // closes it.
    void welcomeClicks()
    {
        Window1 w;
        mymsgbox *d = openWelcome(w);
        QVERIFY(d);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d, testenv::kProgramBound));
        webtest::evaluate(d->HTMLViewer1, "window.clicks=0;document.addEventListener('mousedown',function(){window.clicks++})");
        QTest::mouseClick(d->HTMLViewer1->focusProxy(), Qt::LeftButton, {}, QPoint(150, 40));
        QTRY_COMPARE_WITH_TIMEOUT(webtest::evaluate(d->HTMLViewer1, "window.clicks").toInt(), 1, testenv::kStateBound);
        QCOMPARE(mymsgbox::existing(), d);
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(200, 150));
        QTRY_VERIFY(!mymsgbox::existing());
    }

    // ----- The external-link window

    // The address cut out of the page's notice: the button's caption and
    // the viewer's page; the button opens it in the browser, "get back"
    // closes the window.
    void externalLink()
    {
        Window1 w;
        const QString notice = QStringLiteral("https://ex.org/p EXTERNAL LINK cancelled -- get back to writing");
        w.doexternallink(notice);
        QCOMPARE(w.gexternalurl, notice);
        ExternalLinkDialog *d = ExternalLinkDialog::existing();
        QVERIFY(d && d->isVisible());
        QCOMPARE(d->windowTitle(), QStringLiteral("external link window"));
        QCOMPARE(d->BevelButton2->caption(), QStringLiteral("https://ex.org/p"));
        QCOMPARE(d->BevelButton1->caption(), QStringLiteral("get back"));
        QCOMPARE(d->Label1->text(),
                 QStringLiteral("click the button above to open the url in the browser for full power."));
        QCOMPARE(d->Label2->text(), QStringLiteral("or it can be quick-previewed below.  or just get back to writing. ->"));
        QCOMPARE(d->HTMLViewer1->page()->requestedUrl(), QUrl("https://ex.org/p"));
        QTRY_COMPARE_WITH_TIMEOUT(d->HTMLViewer1->url(), QUrl("https://ex.org/p"), testenv::kStateBound);
        QTRY_VERIFY_WITH_TIMEOUT(m_blocker->requested().contains(QUrl("https://ex.org/p")), testenv::kStateBound);
        QCOMPARE(m_browser, QList<QUrl>());

        d->BevelButton2->click();
        d->BevelButton2->click();
        QCOMPARE(m_browser, QList<QUrl>({QUrl("https://ex.org/p"), QUrl("https://ex.org/p")}));
        QCOMPARE(ExternalLinkDialog::existing(), d);

        d->BevelButton1->click();
        QTRY_VERIFY(!ExternalLinkDialog::existing());
        QVERIFY(visibleWindows(QStringLiteral("external link window")).isEmpty());
        QCOMPARE(w.gexternalurl, notice);
    }

    // A link that arrives while the window is open: the same window takes
    // the newest address.
    void newestAddress()
    {
        Window1 w;
        w.doexternallink("http://ex.org/first" + kNotice);
        ExternalLinkDialog *d = ExternalLinkDialog::existing();
        QVERIFY(d);
        w.doexternallink("https://ex.org/second" + kNotice);
        QCOMPARE(ExternalLinkDialog::existing(), d);
        QCOMPARE(visibleWindows(QStringLiteral("external link window")).size(), 1);
        QCOMPARE(d->BevelButton2->caption(), QStringLiteral("https://ex.org/second"));
        QTRY_COMPARE_WITH_TIMEOUT(d->HTMLViewer1->url(), QUrl("https://ex.org/second"), testenv::kStateBound);
        QTRY_VERIFY_WITH_TIMEOUT(m_blocker->requested().contains(QUrl("https://ex.org/second")), testenv::kStateBound);
        d->BevelButton2->click();
        QCOMPARE(m_browser, QList<QUrl>({QUrl("https://ex.org/second")}));
        d->close();
        QTRY_VERIFY(!ExternalLinkDialog::existing());
    }

    // Addresses other than http and https are shown but neither loaded
    // nor handed to the browser.
    void unsafeAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("javascript") << "javascript:alert(document.cookie)";
        QTest::newRow("data") << "data:text/html,<b>x</b>";
        QTest::newRow("empty") << "";
    }
    void unsafeAddresses()
    {
        QFETCH(QString, address);
        Window1 w;
        w.doexternallink(address + kNotice);
        ExternalLinkDialog *d = ExternalLinkDialog::existing();
        QVERIFY(d);
        QCOMPARE(d->BevelButton2->caption(), address);
        d->BevelButton2->click();
        QCOMPARE(m_browser, QList<QUrl>());
        QTRY_COMPARE(d->HTMLViewer1->url(), QUrl("about:blank"));
        for (const QUrl &u : m_blocker->requested())
            QVERIFY2(u.scheme() == u"http" || u.scheme() == u"https", qPrintable(u.toString()));
        d->close();
        QTRY_VERIFY(!ExternalLinkDialog::existing());
    }

    // The viewer reads no local files and refuses to leave the web.
    void viewerSettings()
    {
        QWebEngineSettings *s = LinkPreview::profile()->settings();
        QVERIFY(!s->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));
        QVERIFY(!s->testAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls));
        QVERIFY(!s->testAttribute(QWebEngineSettings::JavascriptCanOpenWindows));
        QVERIFY(LinkPreview::profile()->isOffTheRecord());
        LinkPreview view;
        QVERIFY(!view.loadAddress(QStringLiteral("file:///etc/hostname")));
        QVERIFY(view.loadAddress(QStringLiteral("https://ex.org/q")));
        QTRY_VERIFY(m_blocker->requested().contains(QUrl("https://ex.org/q")));
    }
};

VAXO_TEST_MAIN(TstSideWindows)
#include "tst_sidewindows.moc"
