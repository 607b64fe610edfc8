#include "kits/htmlview.h"

#include "kits/letgo.h"

#include "kits/escape.h"
#include "kits/places.h"
#include "kits/textfile.h"

#include <QDebug>
#include <QtConcurrent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <atomic>
#include <cerrno>
#include <signal.h>

namespace {
std::atomic<int> g_pageCounter{0};
// How long a whole load may take before a page asked for since replaces it
// (a busy machine takes tens of seconds over a page of megabytes).
constexpr qint64 kLoadPatience = 120000;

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

// Stamps the document shown with `stamp` when it is the page file `name`
// loaded completely, and answers the stamp; otherwise answers 0 (or the
// stamp it carries already) and leaves it alone. The stamp lives in the
// document (window.vaxoPageStamp): a reload or a new web process loses it.
QString stampScript(const QString &name, qint64 stamp)
{
    return QStringLiteral("(function(n,s){if(window.vaxoPageStamp)return window.vaxoPageStamp;"
                          "if(location.protocol!=='file:'||location.pathname.split('/').pop()!==n"
                          "||document.readyState!=='complete')return 0;window.vaxoPageStamp=s;return s})(")
           + escape::jsString(name) + u',' + QString::number(stamp) + u')';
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
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame)
            return true;
        return m_view->allowsNavigation(url, type == NavigationTypeReload);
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
    connect(this, &QWebEngineView::loadStarted, this, [this] {
        if (!generated())
            m_state = State::OtherLoading;
    });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (!generated()) {
            // Any other address: loaded when the engine says so.
            m_state = State::Other;
            const QStringList scripts = std::exchange(m_pendingScripts, {});
            for (const QString &s : scripts)
                page()->runJavaScript(s);
            emit pageLoaded(ok);
        }
    });
    connect(page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (!generated() || info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            return;
        if (loading()) {
            // Which document this is, the document says: the engine's
            // signals of overlapping or lost loads say nothing reliable.
            // After the engine's word that the page file loading has
            // failed, a document that is not that file's will not be: the
            // load failed. The word of another address's end is not of
            // this load: a reload refused while the page before was shown
            // may report its end once this load is under way.
            const bool failed = info.status() != QWebEngineLoadingInfo::LoadSucceededStatus
                                && info.url().adjusted(QUrl::RemoveFragment) == m_pageUrl;
            confirm(failed);
        } else if (m_state == State::Showing) {
            // A move inside the page, or the document went (a reload, a
            // new web process): the stamp tells.
            checkDocument();
        }
    });
    connect(this, &QWebEngineView::loadProgress, this, [this](int progress) {
        if (progress == 100 && loading())
            confirm(false);
    });
    connect(page(), &QWebEnginePage::renderProcessTerminated, this, [this] {
        if (generated() && m_state != State::Empty)
            lose();
    });
    m_confirmTimer = new QTimer(this);
    m_confirmTimer->setInterval(500);
    connect(m_confirmTimer, &QTimer::timeout, this, [this] {
        if (!loading()) {
            m_confirmTimer->stop();
        } else if (wanted() && m_loading.elapsed() > kLoadPatience) {
            // A load that never shows is given up for the page asked for
            // since.
            lose();
        } else {
            confirm(false);
        }
    });
    connect(page(), &QWebEnginePage::scrollPositionChanged, this, [this] {
        if (isLoaded() && !placeHeld())
            notePlace();
    });
}

bool HtmlView::isLoaded() const
{
    if (!generated())
        return m_state == State::Other;
    return !wanted() && (m_state == State::Empty || m_state == State::Showing);
}

void HtmlView::newDocument()
{
    // Answers about the document before are stale from here.
    ++m_serial;
    m_question = Question::None;
}

void HtmlView::keepPlace(const QString &idPrefix)
{
    m_placePrefix = idPrefix;
}

void HtmlView::setPlace(const QString &id)
{
    ++m_placeSerial;
    m_place = Place{id, 0};
    m_placeSet = placeHeld();
}

void HtmlView::notePlace()
{
    if (m_placePrefix.isEmpty() || !showsGeneratedPage())
        return;
    if (m_placeQuestion != Question::None) {
        m_placeQuestion = Question::OutAskAgain;
        return;
    }
    m_placeQuestion = Question::Out;
    const int serial = m_placeSerial;
    // The page answers every question, also while it is being destroyed
    // with the view (then with nothing): the answer must not reach a view
    // that has gone.
    page()->runJavaScript(placeQuery(m_placePrefix), [this, serial, alive = m_alive](const QVariant &v) {
        if (!*alive)
            return;
        const bool again = std::exchange(m_placeQuestion, Question::None) == Question::OutAskAgain;
        const QVariantList place = v.toList();
        // An answer about a page that has gone since (or a place set
        // since), or a page without the elements, leaves the place as it
        // was.
        if (serial == m_placeSerial && !placeHeld() && place.size() == 2)
            m_place = Place{place.at(0).toString(), place.at(1).toDouble()};
        if (again)
            notePlace();
    });
}

HtmlView::~HtmlView()
{
    *m_alive = false;
    // A page file still being written goes when it is.
    ++*m_writes;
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
    return generated() && url().adjusted(QUrl::RemoveFragment) == m_pageUrl;
}

bool HtmlView::allowsNavigation(const QUrl &url, bool reload)
{
    if (!generated())
        return true;
    if (url.adjusted(QUrl::RemoveFragment) != m_pageUrl)
        return false;
    if (!reload)
        return true;
    // The file holds the page as it was loaded whole, not as updates in
    // place have made it since: the page asked for last is loaded instead.
    QMetaObject::invokeMethod(this, [this, alive = m_alive] {
        if (*alive && generated() && !loading())
            lose();
    }, Qt::QueuedConnection);
    return false;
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
    takePage(GivenPage{html, {}});
}

void HtmlView::loadUtf8Page(const QByteArray &html)
{
    takePage(GivenPage{{}, html});
}

void HtmlView::takePage(GivenPage page)
{
    // The place stays what it was until the page is back (it is held
    // while the page is wanted); a question still out about the old page
    // is answered for nothing.
    ++m_placeSerial;
    m_placeQuestion = Question::None;
    // The page shown before may be a huge book's, held here last.
    letgo::later(std::exchange(m_page, std::move(page)));
    if (!generated())
        m_state = State::Empty;
    m_pendingScripts.clear();
    // Shown when the event loop runs: of pages asked for one after another
    // meanwhile, the last.
    ++m_asked;
    QMetaObject::invokeMethod(this, [this] { showPage(); }, Qt::QueuedConnection);
}

void HtmlView::loadPageFromTop(const QString &html)
{
    loadPage(html);
    fromTop();
}

void HtmlView::loadUtf8PageFromTop(const QByteArray &html)
{
    loadUtf8Page(html);
    fromTop();
}

void HtmlView::fromTop()
{
    // A whole load comes back to the top as the place; an update in place
    // (the same page, or one that differs in a few chunks) is scrolled
    // there once it is done.
    setPlace(QString());
    runScript(QStringLiteral("window.scrollTo(0,0)"));
}

// Shows the page asked for last, once the view is free: in place of the
// document shown where the subclass can, else by a whole load.
void HtmlView::showPage()
{
    if (!wanted() || !generated() || loading() || m_state == State::Writing || m_state == State::Updating)
        return;
    m_taken = m_asked;
    if (m_state == State::Showing) {
        m_state = State::Updating;
        newDocument();
        const Update u = startUpdate(m_page);
        if (u == Update::Started)
            return;
        m_state = State::Showing;
        if (u == Update::Shown) {
            // Exactly the page shown: nothing to load, nothing moved.
            m_shownBy = Shown::InPlace;
            finishShow();
            return;
        }
    }
    loadWhole();
}

void HtmlView::updateFinished(bool done, qint64 stamp)
{
    if (m_state != State::Updating)
        return;
    if (!done) {
        // The document is not as the view thought: it is loaded whole.
        lose();
        return;
    }
    m_state = State::Showing;
    m_stamp = stamp;
    m_shownBy = Shown::InPlace;
    // A newer page asked for meanwhile starts from here.
    if (wanted()) {
        showPage();
        return;
    }
    finishShow();
}

// The page asked for is shown: scripts waiting for it run, the place is
// followed again.
void HtmlView::finishShow()
{
    // A place the caller set while the page was on its way is reached
    // first: the caller's own scroll there may have gone with a page asked
    // for since (waiting scripts go with a newer page), and an update in
    // place keeps where the document stood. A script that waits for the
    // page has the last word.
    if (std::exchange(m_placeSet, false) && m_place && m_state == State::Showing)
        page()->runJavaScript(placeRestore(m_place->id, m_place->offset));
    const QStringList scripts = std::exchange(m_pendingScripts, {});
    for (const QString &s : scripts)
        page()->runJavaScript(s);
    notePlace();
    emit pageLoaded(m_state != State::Empty);
}

void HtmlView::loadWhole()
{
    m_shownBy = Shown::Whole;
    documentLost();
    newDocument();
    m_stamp = nextStamp();
    const QString file = pageFile();
    const QString old = m_file;
    if (file.isEmpty()) {
        written(m_writes->load(), false, file, old);
        return;
    }
    wholeLoadStarting(m_page);
    ++m_wholeLoads;
    m_file = file;
    m_pageUrl = QUrl::fromLocalFile(file);
    // The file is written beside the window (a book page of a huge book is
    // hundreds of megabytes); the load follows once it is whole. A page
    // asked for meanwhile waits for this one, as for a load.
    m_state = State::Writing;
    const quint64 write = ++*m_writes;
    (void)QtConcurrent::run([writes = m_writes, write, file, page = m_page] {
        const bool ok = (page.utf8.isNull() ? textfile::write(file, page.text) : textfile::writeBytes(file, page.utf8)).ok;
        // A write that nobody waits for any more leaves no file behind.
        if (writes->load() != write)
            QFile::remove(file);
        return ok;
    }).then(this, [this, write, file, old](bool ok) { written(write, ok, file, old); });
}

void HtmlView::written(quint64 write, bool ok, const QString &file, const QString &old)
{
    if (write != m_writes->load() || m_state != State::Writing) {
        if (file != m_file)
            QFile::remove(file);
        return;
    }
    if (!ok) {
        qDebug() << "htmlview: no private file for the page";
        if (!file.isEmpty())
            QFile::remove(file);
        m_file.clear();
        m_pageUrl = QUrl(QStringLiteral("about:blank"));
        m_state = State::Empty;
        load(m_pageUrl);
        if (!old.isEmpty())
            QFile::remove(old);
        finishShow();
        return;
    }
    m_state = State::Loading;
    m_loading.start();
    load(m_pageUrl);
    m_confirmTimer->start();
    if (!old.isEmpty())
        QFile::remove(old);
}

// Asks the document whether it is the file loading, loaded completely;
// if so it takes the stamp expected and the page is shown.
void HtmlView::confirm(bool failIfNot)
{
    if (failIfNot && m_state == State::Loading)
        m_state = State::LoadFailed;
    if (m_question != Question::None) {
        if (failIfNot)
            m_question = Question::OutAskAgain;
        return;
    }
    m_question = Question::Out;
    const int serial = m_serial;
    page()->runJavaScript(stampScript(m_pageUrl.fileName(), m_stamp), [this, serial, alive = m_alive](const QVariant &v) {
        if (!*alive || serial != m_serial)
            return;
        const bool again = std::exchange(m_question, Question::None) == Question::OutAskAgain;
        if (!loading())
            return;
        if (v.toLongLong() == m_stamp) {
            confirmed();
            return;
        }
        if (again) {
            confirm(true);
            return;
        }
        if (m_state == State::LoadFailed) {
            // The load failed: nothing of ours is shown.
            m_confirmTimer->stop();
            m_state = State::Empty;
            documentLost();
            if (wanted())
                showPage();
            else
                finishShow();
        }
    });
}

void HtmlView::confirmed()
{
    const bool restore = placeHeld() && m_place;
    m_placeSet = false;
    m_confirmTimer->stop();
    m_state = State::Showing;
    wholeLoadShown();
    // The place first, so a script waiting for the load (a scroll of its
    // own) has the last word.
    if (restore)
        page()->runJavaScript(placeRestore(m_place->id, m_place->offset));
    // A page asked for since comes next, starting from this document.
    if (wanted()) {
        showPage();
        return;
    }
    finishShow();
}

// The engine finished something while a page is shown: a move inside the
// page keeps the document; any other document is not the one shown.
void HtmlView::checkDocument()
{
    if (m_question != Question::None)
        return;
    m_question = Question::Out;
    const int serial = m_serial;
    page()->runJavaScript(QStringLiteral("window.vaxoPageStamp||0"), [this, serial, alive = m_alive](const QVariant &v) {
        if (!*alive || serial != m_serial)
            return;
        m_question = Question::None;
        if (m_state != State::Showing)
            return;
        if (v.toLongLong() != m_stamp)
            lose();
        else if (isLoaded() && !placeHeld())
            notePlace();
    });
}

// The document shown is no longer known (a reload, a new web process, an
// update that did not apply): the page asked for last is loaded whole.
void HtmlView::lose()
{
    m_state = State::Empty;
    documentLost();
    // The page asked for last is wanted again.
    m_taken = 0;
    newDocument();
    showPage();
}

void HtmlView::runChecked(const QString &script, std::function<void(const QVariant &)> answer)
{
    const int serial = m_serial;
    page()->runJavaScript(script, [serial, alive = m_alive, this, answer = std::move(answer)](const QVariant &v) {
        if (*alive && serial == m_serial)
            answer(v);
    });
}

void HtmlView::loadUrl(const QUrl &url)
{
    m_page = {};
    m_placeSet = false;
    m_pendingScripts.clear();
    m_taken = m_asked;
    m_state = State::OtherLoading;
    newDocument();
    m_confirmTimer->stop();
    documentLost();
    removeFile();
    m_pageUrl = QUrl();
    load(url);
}

void HtmlView::runScript(const QString &script)
{
    if (!isLoaded()) {
        m_pendingScripts << script;
        return;
    }
    page()->runJavaScript(script);
    if (!placeHeld())
        notePlace();
}
