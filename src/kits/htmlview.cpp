#include "kits/htmlview.h"

#include "kits/places.h"
#include "kits/textfile.h"

#include <QDebug>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <atomic>

namespace {
std::atomic<int> g_pageCounter{0};

// While a view shows a page the program generated, the page can move only
// inside itself (#anchors); every other navigation is refused, whatever the
// page's scripts decide.
class GuardedPage : public QWebEnginePage {
public:
    GuardedPage(HtmlView *view)
        : QWebEnginePage(view)
        , m_view(view)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame)
            return true;
        return m_view->allowsNavigation(url);
    }

private:
    HtmlView *m_view;
};
}  // namespace

HtmlView::HtmlView(QWidget *parent)
    : QWebEngineView(parent)
{
    setPage(new GuardedPage(this));
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    connect(this, &QWebEngineView::titleChanged, this, [this](const QString &t) {
        if (showsGeneratedPage())
            emit titleMessage(t);
    });
    connect(this, &QWebEngineView::loadStarted, this, [this] { m_loaded = false; });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_loaded = true;
        const QStringList scripts = std::exchange(m_pendingScripts, {});
        for (const QString &s : scripts)
            page()->runJavaScript(s);
        emit pageLoaded(ok);
    });
}

HtmlView::~HtmlView()
{
    removeFile();
}

void HtmlView::removeFile()
{
    if (!m_file.isEmpty())
        QFile::remove(m_file);
    m_file.clear();
}


bool HtmlView::showsGeneratedPage() const
{
    return m_generated && url().adjusted(QUrl::RemoveFragment) == m_pageUrl;
}

bool HtmlView::allowsNavigation(const QUrl &url) const
{
    if (!m_generated)
        return true;
    return url.adjusted(QUrl::RemoveFragment) == m_pageUrl;
}

// A fresh file name for a page: in our private temporary folder, or else a
// temporary file of a unique name that only we can read.
static QString pageFile()
{
    const FolderItem tmp = Places::temporary();
    if (!tmp.isNone())
        return tmp.child(QStringLiteral("page-%1-%2.html").arg(QCoreApplication::applicationPid()).arg(++g_pageCounter))
            .nativePath();
    QTemporaryFile f(QDir::tempPath() + QStringLiteral("/vaxo-page-XXXXXX.html"));
    f.setAutoRemove(false);
    return f.open() ? f.fileName() : QString();
}

void HtmlView::loadPage(const QString &html)
{
    m_pageText = html;
    m_generated = true;
    m_pendingScripts.clear();
    QString file = pageFile();
    if (file.isEmpty() || !textfile::write(file, html).ok) {
        qDebug() << "htmlview: no private file for the page";
        file.clear();
    }
    const QString old = m_file;
    m_file = file;
    m_pageUrl = file.isEmpty() ? QUrl(QStringLiteral("about:blank")) : QUrl::fromLocalFile(file);
    m_loaded = false;
    load(m_pageUrl);
    if (!old.isEmpty())
        QFile::remove(old);
}

void HtmlView::loadUrl(const QUrl &url)
{
    m_pageText.clear();
    m_generated = false;
    m_pendingScripts.clear();
    removeFile();
    load(url);
}

void HtmlView::runScript(const QString &script)
{
    if (!m_loaded)
        m_pendingScripts << script;
    else
        page()->runJavaScript(script);
}
