#pragma once
// The external-link window. A click on a link that leads out of the book
// is cancelled by the book page and handed to the main window
// (doexternallink), which stores the page's message in gexternalurl and
// shows this window: a wide button captioned with the link's address
// opens it in the default browser, a viewer previews the page, and "get
// back" closes the window. One window at a time; an open window takes the
// newest address.
//
// Only http and https addresses are loaded or handed to the browser. The
// viewer has no access to local files, opens no other windows and
// refuses downloads.

#include "dialogs/sidewindow.h"

#include <QWebEnginePage>
#include <QWebEngineView>

class QLabel;
class QWebEngineProfile;
namespace controls {
class BevelButton;
}

// The viewer of outside pages.
class LinkPreview : public QWebEngineView {
    Q_OBJECT
public:
    explicit LinkPreview(QWidget *parent = nullptr);
    // The profile every link preview uses: off the record, apart from the
    // book views' profile, made on first use and kept for the process's
    // life.
    static QWebEngineProfile *profile();
    // Loads address when it is an http or https address; anything else
    // leaves an empty page. Answers whether it was loaded.
    bool loadAddress(const QString &address);
};

class ExternalLinkDialog : public QWidget, public SingleWindow<ExternalLinkDialog> {
    Q_OBJECT
public:
    // The open window, or a new one (built, still hidden).
    static ExternalLinkDialog *instance();

    controls::BevelButton *BevelButton1 = nullptr;  // "get back"
    controls::BevelButton *BevelButton2 = nullptr;  // the address
    LinkPreview *HTMLViewer1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;

    // The address of the main window's last external link (gexternalurl).
    static QString currentAddress();
    // Takes the newest address when it differs from the one shown.
    void takeAddress();

    void BevelButton1_Action(controls::BevelButton *c);
    void BevelButton2_Open(controls::BevelButton *c);
    void BevelButton2_Action(controls::BevelButton *c);
    void HTMLViewer1_Open(LinkPreview *c);
    void Event_Open();

private:
    explicit ExternalLinkDialog(QWidget *parent);
    void Layout();
    void CreateControls();
};
