#include "kits/htmlview.h"

#include "kits/places.h"
#include "kits/textfile.h"

#include <QDebug>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <atomic>
#include <cerrno>
#include <signal.h>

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

namespace {
// "page-<pid>-<n>.html": the process that wrote it, or 0 for another name.
qint64 pageOwner(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^page-(\\d+)-\\d+\\.html$"));
    const QRegularExpressionMatch m = pattern.match(name);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

bool processAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Removes our page files in the private folder whose writer `gone` says so.
template <typename Gone>
int removePages(Gone gone)
{
    const FolderItem tmp = Places::temporary();
    if (tmp.isNone())
        return 0;
    int removed = 0;
    const QDir dir(tmp.nativePath());
    for (const QString &name : dir.entryList({QStringLiteral("page-*.html")}, QDir::Files | QDir::System)) {
        const qint64 pid = pageOwner(name);
        if (pid > 0 && gone(pid) && QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}
}  // namespace

int HtmlView::removeLeftoverPages()
{
    const qint64 self = QCoreApplication::applicationPid();
    return removePages([self](qint64 pid) { return pid != self && !processAlive(pid); });
}

int HtmlView::removeOwnPages()
{
    const qint64 self = QCoreApplication::applicationPid();
    return removePages([self](qint64 pid) { return pid == self; });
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
