/*
 * Builds the external-link window and its preview viewer. Every LinkPreview runs in one shared
 * off-the-record profile that turns off file access, pop-up windows, the clipboard, plugins,
 * insecure content and the PDF viewer, and that cancels downloads. Its LinkPage lets the main
 * frame go only to http, https or about:blank, and answers no files to any file chooser.
 * ExternalLinkDialog reads the main window's gexternalurl into BevelButton2's caption, which opens
 * in the desktop browser, and previews that address in HTMLViewer1. takeAddress reloads both only
 * when the stored address has changed.
 */
#include "dialogs/externallinkdialog.h"

#include "dialogs/externallink.h"
#include "kits/htmlview.h"
#include "window/controls.h"
#include "window/window1.h"

#include <QDebug>
#include <QDesktopServices>
#include <QLabel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {
bool isWeb(const QUrl &url)
{
    return url.scheme() == u"http" || url.scheme() == u"https";
}

// The page of a link preview: the page itself goes only to web addresses
// (and the empty page); its frames also to inline data. It asks for no
// local file and opens no window.
class LinkPage : public QWebEnginePage {
public:
    LinkPage(QObject *parent)
        : QWebEnginePage(LinkPreview::profile(), parent)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        // Frames of any depth may go to web addresses and the empty page.
        if (isWeb(url) || url == QUrl(QStringLiteral("about:blank")))
            return true;
        // Frames inside the page may also load data:, blob: and about: content, so inline content
        // in a web page still shows.
        if (!isMainFrame)
            return url.scheme() == u"data" || url.scheme() == u"blob" || url.scheme() == u"about";
        // Every other main-frame address, such as a file: URL, is refused, and only its scheme is
        // logged.
        qDebug() << "link preview: not followed:" << url.scheme();
        return false;
    }
    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override
    {
        // An empty list cancels the file chooser, so a page receives no local file.
        return {};
    }
};
}  // namespace

// ----- The viewer

QWebEngineProfile *LinkPreview::profile()
{
    // The lambda runs once, on the first call. The profile has no parent and is not deleted here,
    // so it outlives every view that uses it.
    static QWebEngineProfile *made = [] {
        auto *p = new QWebEngineProfile();
        QWebEngineSettings *s = p->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        htmlview::applyFontRules(s);
        QObject::connect(p, &QWebEngineProfile::downloadRequested, p,
                         [](QWebEngineDownloadRequest *d) { d->cancel(); });
        return p;
    }();
    return made;
}

LinkPreview::LinkPreview(QWidget *parent)
    : QWebEngineView(parent)
{
    // The page is parented to the view and replaces its default page, so every load goes through
    // LinkPage's rules.
    setPage(new LinkPage(this));
}

bool LinkPreview::loadAddress(const QString &address)
{
    const QUrl url = externallink::webUrl(address);
    if (!url.isValid()) {
        // A refused address blanks the viewer so that no earlier page stays on show.
        load(QUrl(QStringLiteral("about:blank")));
        return false;
    }
    load(url);
    return true;
}

// ----- The window

ExternalLinkDialog *ExternalLinkDialog::instance()
{
    // On first use the open handlers fill the caption and load the preview. The window stays
    // hidden, so the caller has to show it.
    if (!existing()) {
        auto *d = new ExternalLinkDialog(Window1::existing());
        d->BevelButton2_Open(d->BevelButton2);
        d->HTMLViewer1_Open(d->HTMLViewer1);
        d->Event_Open();
    }
    return existing();
}

ExternalLinkDialog::ExternalLinkDialog(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)
{
    // Registers this as the open window before any control is built, so existing() finds it from
    // then on.
    setOpen(this);
    setObjectName(QStringLiteral("doexternallink"));
    Layout();
    CreateControls();
}

void ExternalLinkDialog::Layout()
{
    sidewindow::applyDesign(this, QStringLiteral("external link window"), QSize(800, 800), QColor(193, 206, 16));
}

void ExternalLinkDialog::CreateControls()
{
    BevelButton1 = new controls::BevelButton(this);
    BevelButton1->setObjectName(QStringLiteral("BevelButton1"));
    BevelButton1->setGeometry(625, 0, 175, 100);
    BevelButton1->setCaption(QStringLiteral("get back"));
    BevelButton1->onAction = [this] { BevelButton1_Action(BevelButton1); };

    BevelButton2 = new controls::BevelButton(this);
    BevelButton2->setObjectName(QStringLiteral("BevelButton2"));
    BevelButton2->setGeometry(0, 0, 625, 50);
    BevelButton2->setStyleSheet(QStringLiteral("text-align:left;padding-left:6px"));
    BevelButton2->onAction = [this] { BevelButton2_Action(BevelButton2); };

    HTMLViewer1 = new LinkPreview(this);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    HTMLViewer1->setGeometry(0, 100, 800, 700);

    Label1 = new QLabel(QStringLiteral("click the button above to open the url in the browser for full power."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 50, 600, 25);
    Label2 = new QLabel(QStringLiteral("or it can be quick-previewed below.  or just get back to writing. ->"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(20, 75, 600, 25);

    for (QWidget *w : std::initializer_list<QWidget *>{BevelButton1, BevelButton2, Label1, Label2})
        controls::setTextSize(w, 18);
}

QString ExternalLinkDialog::currentAddress()
{
    const Window1 *w = Window1::existing();
    return w ? externallink::address(w->gexternalurl) : QString();
}

void ExternalLinkDialog::takeAddress()
{
    // When the address is unchanged, the page the preview has reached is kept, including any links
    // followed within it.
    if (BevelButton2->caption() == currentAddress())
        return;
    BevelButton2_Open(BevelButton2);
    HTMLViewer1_Open(HTMLViewer1);
}

void ExternalLinkDialog::BevelButton2_Open(controls::BevelButton *c)
{
    c->setCaption(currentAddress());
}

void ExternalLinkDialog::HTMLViewer1_Open(LinkPreview *c)
{
    // Sets the caption again before loading, so the button and the viewer show the same address
    // even when this handler runs alone.
    BevelButton2->setCaption(currentAddress());
    c->loadAddress(BevelButton2->caption());
}

void ExternalLinkDialog::Event_Open() {}

void ExternalLinkDialog::BevelButton2_Action(controls::BevelButton *c)
{
    // The caption is checked again, so text that is not an http or https address opens nothing.
    const QUrl url = externallink::webUrl(c->caption());
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

void ExternalLinkDialog::BevelButton1_Action(controls::BevelButton *)
{
    close();
}
