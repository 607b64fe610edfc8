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
// Every generated page is shown by a whole load of its own file, named by
// a number that no other load of this run has. The view knows which
// document it shows by asking the document: when the file's document has
// loaded completely the view stamps it with a number of its own, and a
// document that does not answer with the stamp expected is not the one
// the view thinks it shows (a reload, a new web process), whatever signals
// the engine gave or lost on the way. One page is loaded at a time: a page
// asked for while another loads waits until that one is shown, and pages
// asked for one after another in between are never shown: the view goes
// to the one asked for last.
//
// A subclass may show a page in place of the document shown
// (startUpdate()), and decide that a page is the one shown already.

#include <QElapsedTimer>
#include <QStringList>
#include <QUrl>
#include <QWebEngineView>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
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
    // The same for a page given as UTF-8 (a book page is kept that way).
    void loadUtf8Page(const QByteArray &html);
    // The same, shown from its top whatever place the view keeps (also
    // when the page is the one shown already).
    void loadPageFromTop(const QString &html);
    void loadUtf8PageFromTop(const QByteArray &html);
    // The text of the generated page loaded last (empty after loadUrl).
    QString pageText() const { return m_page.toText(); }
    // True while the view shows the generated page loaded last.
    bool showsGeneratedPage() const;

    // Where the view stands: another address (at first, after loadUrl;
    // its titles are not messages) shown or loading; with generated pages,
    // nothing shown (after a failed load or a lost document), a whole load's
    // file being written (beside the window: a huge page takes a while),
    // a whole load under way (and one the engine has said failed: the
    // document is asked once more), a page shown, an update of the page
    // shown under way.
    enum class State { Other, OtherLoading, Empty, Writing, Loading, LoadFailed, Showing, Updating };
    State state() const { return m_state; }

    // Loads any other address; its titles are not reported.
    void loadUrl(const QUrl &url);

    // Runs script in the page; while a page is loading, after it has loaded.
    void runScript(const QString &script);

    // Whether the view may go to url: anywhere after loadUrl, only inside
    // the page while a generated page is shown.
    // A reload of a generated page is refused: the view loads the page
    // asked for last instead.
    bool allowsNavigation(const QUrl &url, bool reload = false);

    // True once the page loaded last has finished loading (or its update
    // in place is done).
    bool isLoaded() const;
    // How the page loaded last came to be shown: in place (or found shown
    // already) or whole.
    bool lastUpdateInPlace() const { return m_shownBy == Shown::InPlace; }
    // Whole loads of generated pages since the view was made.
    int wholeLoads() const { return m_wholeLoads; }

    // Keeping the place: a view that keeps its place follows which of the
    // elements whose id is `idPrefix` and a number stands at the top of the
    // page it shows (as the reader scrolls, or a script scrolls), and after
    // every load of a generated page scrolls back to that element (when the
    // page has it), before any script waiting for the load runs. An empty
    // prefix (the default) keeps nothing.
    void keepPlace(const QString &idPrefix);
    // The element at the top and how far the top lies below it (pixels);
    // an empty id for the top of the page. Empty until a place is known.
    QString placeId() const { return m_place ? m_place->id : QString(); }
    double placeOffset() const { return m_place ? m_place->offset : 0.0; }
    // The caller's script has just scrolled element id to the top: that is
    // the place from now on, also for a load or an update that is under way
    // (the page asked for last goes there once it is shown, whole or in
    // place, before the scripts waiting for it run).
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

protected:
    // What a subclass does with a page asked for while the view shows a
    // document of its own (state Showing): nothing (a whole load follows),
    // found it shown already, or started an update (it then calls
    // updateFinished()).
    enum class Update { No, Shown, Started };
    // A generated page as it was given: as text, or as UTF-8 (a book page,
    // kept that way).
    struct GivenPage {
        QString text;
        QByteArray utf8;
        QString toText() const { return utf8.isNull() ? text : QString::fromUtf8(utf8); }
        QByteArray toUtf8() const { return utf8.isNull() ? text.toUtf8() : utf8; }
    };
    virtual Update startUpdate(const GivenPage &) { return Update::No; }
    // A whole load of page starts; its document is shown (and stamped
    // stamp()); the document shown is no longer known.
    virtual void wholeLoadStarting(const GivenPage &) {}
    virtual void wholeLoadShown() {}
    virtual void documentLost() {}
    // The stamp of the document shown, and a fresh one for an update.
    qint64 stamp() const { return m_stamp; }
    qint64 nextStamp() { return ++m_stampCounter; }
    // The update under way has ended: the document now carries `stamp`,
    // or the update did not apply (nothing changed: a whole load follows).
    void updateFinished(bool done, qint64 stamp);
    // Runs a script in the document shown; the answer reaches `answer`
    // only while the view lives and no newer document or update has come.
    void runChecked(const QString &script, std::function<void(const QVariant &)> answer);

private:
    // Takes the page asked for (shown when the event loop runs).
    void takePage(GivenPage page);
    // The page asked for comes back to its top.
    void fromTop();
    // A question out to the document (its stamp, or where its top is):
    // none, one, or one and another to ask when it is answered.
    enum class Question { None, Out, OutAskAgain };
    struct Place {
        QString id;
        double offset = 0;
    };
    enum class Shown { Whole, InPlace };

    bool generated() const { return m_state != State::Other && m_state != State::OtherLoading; }
    bool loading() const { return m_state == State::Loading || m_state == State::LoadFailed; }
    // A page asked for is not taken up yet.
    bool wanted() const { return m_asked != m_taken; }
    // The place is held from a load until the page is shown: scrolls on
    // the way there are not the reader's.
    bool placeHeld() const { return generated() && !m_placePrefix.isEmpty() && !isLoaded(); }
    void newDocument();
    void removeFile();
    void notePlace();
    void showPage();
    void loadWhole();
    void confirm(bool failIfNot);
    void confirmed();
    void finishShow();
    void lose();
    void checkDocument();

    QString m_placePrefix;
    std::optional<Place> m_place;
    Question m_placeQuestion = Question::None;
    int m_placeSerial = 0;     // a new load or a place set makes older answers stale
    // The caller set the place while a page was on its way: the document
    // goes there when it is shown, also when it is updated in place (which
    // otherwise keeps where the document stands).
    bool m_placeSet = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // The page file written last (a later one, or a view that has gone,
    // makes it stale: its file goes).
    std::shared_ptr<std::atomic<quint64>> m_writes = std::make_shared<std::atomic<quint64>>(0);
    void written(quint64 write, bool ok, const QString &file, const QString &old);

    GivenPage m_page;
    QString m_file;       // the file of the generated document loaded or shown
    QUrl m_pageUrl;       // its address, without fragment
    QStringList m_pendingScripts;

    State m_state = State::Other;
    // Pages asked for so far, and the last of them that the view took up:
    // the page asked for last is wanted while the two differ.
    quint64 m_asked = 0;
    quint64 m_taken = 0;
    Question m_question = Question::None;  // about the document's stamp
    Shown m_shownBy = Shown::Whole;
    int m_serial = 0;            // a new document or update makes older answers stale
    qint64 m_stamp = 0;          // of the document shown, or expected of the one loading
    qint64 m_stampCounter = 0;
    int m_wholeLoads = 0;
    QTimer *m_confirmTimer = nullptr;
    QElapsedTimer m_loading;  // since the whole load under way started
};
