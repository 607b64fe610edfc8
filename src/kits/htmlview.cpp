#include "kits/htmlview.h"

#include "kits/escape.h"
#include "kits/places.h"
#include "kits/textfile.h"
#include "qxm/pagepatch.h"

#include <QDebug>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>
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

namespace htmlview {
void applyFontRules(QWebEngineSettings *settings)
{
    settings->setFontFamily(QWebEngineSettings::FantasyFont, settings->fontFamily(QWebEngineSettings::SerifFont));
}
}  // namespace htmlview

HtmlView::HtmlView(QWidget *parent)
    : QWebEngineView(parent)
{
    setPage(new GuardedPage(this));
    htmlview::applyFontRules(settings());
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    connect(this, &QWebEngineView::titleChanged, this, [this](const QString &t) {
        if (showsGeneratedPage())
            emit titleMessage(t);
    });
    connect(this, &QWebEngineView::loadStarted, this, [this] { m_loaded = false; });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        // A move inside the page (an anchor) while an update is under way
        // finishes nothing: the update does.
        if (m_updating)
            return;
        const bool generated = ok && showsGeneratedPage();
        // The document of a whole load is stamped first, so an update in
        // place can tell it from any other.
        const bool whole = generated && m_whole;
        if (whole)
            page()->runJavaScript(pagepatch::stampScript(++m_stamp));
        // The place first, so a script waiting for the load (a scroll of
        // its own) has the last word.
        const bool restore = m_placeHeld && generated;
        if (restore && m_placeKnown)
            page()->runJavaScript(placeRestore(m_placeId, m_placeOffset));
        auto noteDocument = [this] {
            m_whole = false;
            m_docText = std::exchange(m_wholeText, QString());
            const std::optional<pagepatch::Shape> shape = pagepatch::read(m_docText);
            m_docShape = shape ? std::make_shared<const pagepatch::Shape>(*shape) : nullptr;
            m_docValid = bool(m_docShape);
        };
        // A page asked for since comes next, starting from this document.
        if (m_showWanted) {
            if (whole)
                noteDocument();
            return;
        }
        m_loaded = true;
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
        if (whole)
            noteDocument();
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
    m_loaded = false;
    m_showWanted = true;
    if (!std::exchange(m_showPosted, true))
        QMetaObject::invokeMethod(this, [this] {
            m_showPosted = false;
            showPage();
        }, Qt::QueuedConnection);
}

void HtmlView::loadPageFromTop(const QString &html)
{
    loadPage(html);
    // A whole load comes back to the top as the place; an update in place
    // (the same page, or one that differs in a few chunks) is scrolled
    // there once it is done.
    setPlace(QString());
    runScript(QStringLiteral("window.scrollTo(0,0)"));
}

// Shows the page asked for last: in place of the book page the document
// shows, when the two differ in a few chunks, else by a whole load.
void HtmlView::showPage()
{
    if (!m_showWanted || m_updating)
        return;
    m_showWanted = false;
    if (m_docValid && m_docShape && showsGeneratedPage()) {
        std::optional<pagepatch::Shape> shape = pagepatch::read(m_pageText);
        const pagepatch::Plan plan =
            shape ? pagepatch::plan(m_docText, *m_docShape, m_pageText, *shape) : pagepatch::Plan{};
        if (plan.inPlace) {
            m_updating = true;
            m_nextText = m_pageText;
            m_nextShape = std::make_shared<const pagepatch::Shape>(std::move(*shape));
            const int serial = m_updateSerial;
            page()->runJavaScript(pagepatch::script(plan, m_pageText, m_stamp, isVisible()),
                                  [this, serial, alive = m_alive](const QVariant &v) {
                                      if (!*alive || serial != m_updateSerial)
                                          return;
                                      const QString answer = v.toString();
                                      if (answer == QLatin1String("tail"))
                                          awaitTail(serial);
                                      else
                                          updated(answer == QLatin1String("done"));
                                  });
            // The file behind the document holds what it shows, should it
            // ever be reloaded.
            if (!m_file.isEmpty() && !textfile::write(m_file, m_pageText).ok)
                qDebug() << "htmlview: the page file could not be brought up to date";
            return;
        }
    }
    loadWhole();
}

// The buttons far from the view get their numbers after the first frame:
// the update is done when the document says so.
void HtmlView::awaitTail(int serial)
{
    QTimer::singleShot(16, this, [this, serial] {
        if (serial != m_updateSerial)
            return;
        page()->runJavaScript(pagepatch::tailDoneScript(), [this, serial, alive = m_alive](const QVariant &v) {
            if (!*alive || serial != m_updateSerial)
                return;
            if (v.toBool())
                updated(true);
            else
                awaitTail(serial);
        });
    });
}

void HtmlView::updated(bool done)
{
    m_updating = false;
    if (done) {
        m_docText = std::exchange(m_nextText, QString());
        m_docShape = std::move(m_nextShape);
    } else {
        m_docValid = false;
        m_nextText.clear();
        m_nextShape.reset();
    }
    // A newer page asked for meanwhile starts from here.
    if (m_showWanted) {
        showPage();
        return;
    }
    if (!done) {
        loadWhole();
        return;
    }
    // As after a load, but the document never moved: the place is where
    // the reader sees it.
    m_loaded = true;
    m_lastInPlace = true;
    const QStringList scripts = std::exchange(m_pendingScripts, {});
    for (const QString &s : scripts)
        page()->runJavaScript(s);
    m_placeHeld = false;
    notePlace();
    emit pageLoaded(true);
}

void HtmlView::loadWhole()
{
    m_docValid = false;
    m_lastInPlace = false;
    m_wholeText = m_pageText;
    m_whole = true;
    QString file = pageFile();
    if (file.isEmpty() || !textfile::write(file, m_pageText).ok) {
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
    m_showWanted = false;
    m_updating = false;
    ++m_updateSerial;
    m_docValid = false;
    m_whole = false;
    m_wholeText.clear();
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
