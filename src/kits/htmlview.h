#pragma once
// The program's HTML viewer over QWebEngineView.
//
// Pages the program generates are loaded with loadPage(): the text is
// written to a private temporary file and loaded by URL (setHtml silently
// fails for pages above about 1.3 MB, and a whole book is larger), so
// pictures named by file URL are reachable. The view reports the page's
// title changes as title messages only while it shows such a page: nothing
// reached by other navigation can send the window a message.

#include <QStringList>
#include <QUrl>
#include <QWebEngineView>

#include <memory>

class HtmlView : public QWebEngineView {
    Q_OBJECT
public:
    explicit HtmlView(QWidget *parent = nullptr);
    ~HtmlView() override;

    // Loads a page that the program generated; an empty text shows an empty
    // page.
    void loadPage(const QString &html);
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

    // True once the page loaded last has finished loading.
    bool isLoaded() const { return m_loaded; }

    // The page files of runs that have ended (their process is gone) in our
    // private temporary folder: a run that crashed leaves its pages there.
    // Removes them; answers how many were removed.
    static int removeLeftoverPages();
    // The page files of this run that are still there (a view not deleted).
    static int removeOwnPages();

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

signals:
    // A title that a generated page set.
    void titleMessage(const QString &title);
    // The page loaded last has finished loading (ok or not).
    void pageLoaded(bool ok);

private:
    void removeFile();
    void notePlace();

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
    QStringList m_pendingScripts;
};
