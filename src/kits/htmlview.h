#pragma once
// The program's HTML viewer over QWebEngineView.
//
// Pages the program generates are loaded with loadPage(): the text is
// written to a private temporary file and loaded by URL (setHtml silently
// fails for pages above about 1.3 MB, and a whole book is larger), so
// pictures named by file URL are reachable. The view reports the page's
// title changes as title messages only while it shows such a page: nothing
// reached by other navigation can send the window a message.
//
// A book page replaces the book page shown in place where it can: only the
// chunks that changed are replaced in the document, which then is what a
// fresh load of the new page would build, and the view keeps its scroll
// position (qxm/pagepatch.h decides). Pages asked for one after another
// before the program returns to its event loop are never shown: the view
// goes to the one asked for last.

#include <QStringList>
#include <QUrl>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace pagepatch {
struct Shape;
}

class QWebEngineSettings;

namespace htmlview {
// The font rules every web view of the program follows (given to each
// view's or profile's settings where it is made): the generic family
// "fantasy", which the book page gives its ### headings, is a readable
// serif, never the symbol font that fontconfig may pick for it.
void applyFontRules(QWebEngineSettings *settings);
}  // namespace htmlview

class HtmlView : public QWebEngineView {
    Q_OBJECT
public:
    explicit HtmlView(QWidget *parent = nullptr);
    ~HtmlView() override;

    // Shows a page that the program generated; an empty text shows an empty
    // page.
    void loadPage(const QString &html);
    // The same, shown from its top whatever place the view keeps (also
    // when the page is the one shown already).
    void loadPageFromTop(const QString &html);
    // The text of the generated page loaded last (empty after loadUrl).
    QString pageText() const { return m_pageText; }
    // True while the view shows the generated page loaded last.
    bool showsGeneratedPage() const;

    // Loads any other address; its titles are not reported.
    void loadUrl(const QUrl &url);

    // Runs script in the page; while a page is loading, after it has loaded.
    void runScript(const QString &script);

    // Whether the view may go to url: anywhere after loadUrl, only inside
    // the page while a generated page is shown.
    bool allowsNavigation(const QUrl &url) const;

    // True once the page loaded last has finished loading (or its update
    // in place is done).
    bool isLoaded() const { return m_loaded; }
    // How the page loaded last came to be shown: in place or whole.
    bool lastUpdateInPlace() const { return m_lastInPlace; }

    // Keeping the place: a view that keeps its place follows which of the
    // elements whose id is `idPrefix` and a number stands at the top of the
    // page it shows (as the reader scrolls, or a script scrolls), and after
    // every load of a generated page scrolls back to that element (when the
    // page has it), before any script waiting for the load runs. An empty
    // prefix (the default) keeps nothing.
    void keepPlace(const QString &idPrefix);
    // The element at the top and how far the top lies below it (pixels);
    // an empty id for the top of the page. Empty until a place is known.
    QString placeId() const { return m_placeId; }
    double placeOffset() const { return m_placeOffset; }
    // The caller's script has just scrolled element id to the top: that is
    // the place from now on, also for a load that is under way.
    void setPlace(const QString &id);
    // The page files of runs that have ended (their process is gone) in our
    // private temporary folder: a run that crashed leaves its pages there.
    // Removes them; answers how many were removed.
    static int removeLeftoverPages();
    // The page files of this run that are still there (a view not deleted).
    static int removeOwnPages();

signals:
    // A title that a generated page set.
    void titleMessage(const QString &title);
    // The page loaded last has finished loading (ok or not), or been
    // updated in place.
    void pageLoaded(bool ok);

private:
    void removeFile();
    void notePlace();
    void showPage();
    void loadWhole();
    void updated(bool done);
    void awaitTail(int serial);

    QString m_placePrefix;
    QString m_placeId;
    double m_placeOffset = 0;
    bool m_placeKnown = false;
    bool m_placeHeld = false;  // from a load until the place is back
    bool m_placeAsked = false; // a question about the place is out
    bool m_placeAgain = false; // ask again when it is answered
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_placeSerial = 0;     // a new load or a place set makes older answers stale

    QString m_pageText;
    QString m_file;       // the temporary file of the generated page shown
    QUrl m_pageUrl;       // its address, without fragment
    bool m_generated = false;
    bool m_loaded = true;
    bool m_lastInPlace = false;
    QStringList m_pendingScripts;

    // The document an update in place starts from: the text it was built
    // from and its pieces, valid while the stamped document shows it.
    bool m_showPosted = false;   // a page asked for is shown when the event loop runs
    bool m_showWanted = false;
    bool m_updating = false;     // an update in place is under way
    int m_updateSerial = 0;      // loadUrl makes an update under way stale
    qint64 m_stamp = 0;
    bool m_whole = false;        // a whole load of a generated page is under way
    QString m_wholeText;         // its text
    bool m_docValid = false;
    QString m_docText, m_nextText;
    std::shared_ptr<const pagepatch::Shape> m_docShape, m_nextShape;
};
