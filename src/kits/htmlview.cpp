#include "kits/htmlview.h"

#include "kits/escape.h"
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

// Which element of the prefix (its id the prefix and a number; the
// elements stand in page order) is the last at or above the top of the
// view (within 2 pixels below it): [id, pixels the top lies below it];
// ['', y] above the first of them; null when the page has none.
QString placeQuery(const QString &prefix)
{
    return QStringLiteral(
               "(function(p){var all=document.querySelectorAll('[id^=\"'+p+'\"]'),"
               "re=new RegExp('^'+p+'[0-9]+$'),b=[];"
               "for(var i=0;i<all.length;i++)if(re.test(all[i].id))b.push(all[i]);"
               "if(!b.length)return null;var y=window.scrollY||0;if(y<=0)return ['',0];"
               "var lo=0,hi=b.length-1,best=-1;while(lo<=hi){var m=(lo+hi)>>1;"
               "if(b[m].getBoundingClientRect().top<2){best=m;lo=m+1}else hi=m-1}"
               "if(best<0)return ['',y];return [b[best].id,-b[best].getBoundingClientRect().top]})(")
           + escape::jsString(prefix) + u')';
}

// Scrolls so that the top of the view lies offset pixels below the element
// id (an empty id: below the top of the page); the same place gives the
// same scroll position again, so reloads never creep.
QString placeRestore(const QString &id, double offset)
{
    return QStringLiteral("(function(id,off){var y=0;if(id){var e=document.getElementById(id);if(!e)return;"
                          "y=e.getBoundingClientRect().top+window.scrollY}window.scrollTo(0,Math.round(y+off))})(")
           + escape::jsString(id) + u',' + QString::number(offset, 'f', 3) + u')';
}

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
        // The place first, so a script waiting for the load (a scroll of
        // its own) has the last word.
        const bool restore = m_placeHeld && ok && showsGeneratedPage();
        if (restore && m_placeKnown)
            page()->runJavaScript(placeRestore(m_placeId, m_placeOffset));
        const QStringList scripts = std::exchange(m_pendingScripts, {});
        for (const QString &s : scripts)
            page()->runJavaScript(s);
        // Also after a move inside the page (a script's jump to an anchor
        // is reported as a load of its own).
        if (restore)
            m_placeHeld = false;
        if (!m_placeHeld)
            notePlace();
        emit pageLoaded(ok);
    });
    connect(page(), &QWebEnginePage::scrollPositionChanged, this, [this] {
        if (m_loaded && !m_placeHeld)
            notePlace();
    });
}

void HtmlView::keepPlace(const QString &idPrefix)
{
    m_placePrefix = idPrefix;
}

void HtmlView::setPlace(const QString &id)
{
    ++m_placeSerial;
    m_placeId = id;
    m_placeOffset = 0;
    m_placeKnown = true;
}

void HtmlView::notePlace()
{
    if (m_placePrefix.isEmpty() || !showsGeneratedPage())
        return;
    if (m_placeAsked) {
        m_placeAgain = true;
        return;
    }
    m_placeAsked = true;
    const int serial = m_placeSerial;
    // The page answers every question, also while it is being destroyed
    // with the view (then with nothing): the answer must not reach a view
    // that has gone.
    page()->runJavaScript(placeQuery(m_placePrefix), [this, serial, alive = m_alive](const QVariant &v) {
        if (!*alive)
            return;
        m_placeAsked = false;
        const QVariantList place = v.toList();
        // An answer about a page that has gone since (or a place set
        // since), or a page without the elements, leaves the place as it
        // was.
        if (serial == m_placeSerial && !m_placeHeld && place.size() == 2) {
            m_placeId = place.at(0).toString();
            m_placeOffset = place.at(1).toDouble();
            m_placeKnown = true;
        }
        if (std::exchange(m_placeAgain, false))
            notePlace();
    });
}

HtmlView::~HtmlView()
{
    *m_alive = false;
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
    // The place stays what it was until the page is back; a question still
    // out about the old page is answered for nothing.
    ++m_placeSerial;
    m_placeHeld = !m_placePrefix.isEmpty();
    m_placeAsked = m_placeAgain = false;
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
    if (!m_loaded) {
        m_pendingScripts << script;
        return;
    }
    page()->runJavaScript(script);
    if (!m_placeHeld)
        notePlace();
}
