// The upload: the editor's text posted to the upload endpoint, the link of
// the answer kept in gurl and offered on the "Vu-Up" button.

#include "export/upload.h"
#include "kits/notifier.h"
#include "window/window1.h"

#include <QDesktopServices>
#include <QUrl>

void Window1::doupload()
{
    // The window waits for the answer; a second upload or an output run
    // must not start inside that wait.
    if (blockingRun)
        return;
    // 1.-2. The text as it stands now: what timers do during the wait
    // cannot change what is sent.
    const QString text = editorText();
    const UploadClient client(uploadEndpoint.isEmpty() ? upload::configuredEndpoint() : uploadEndpoint,
                              uploadBoundMs);
    // 3. Post and wait, at most the bound.
    blockingRun = true;
    const UploadClient::Result r = client.post(text);
    blockingRun = false;
    // 4. The link out of the answer.
    gurl = upload::cutLink(r.body);
    if (gurl.isEmpty()) {
        QString why = r.error;
        if (why.isEmpty() && (r.status < 200 || r.status > 299))
            why = (QStringLiteral("the server answered ") + QString::number(r.status) + u' '
                   + upload::shownText(r.reason, 80)).trimmed();
        if (why.isEmpty())
            why = r.body.trimmed().isEmpty() ? QStringLiteral("the answer was empty")
                                             : QStringLiteral("the answer held no link");
        speak(QStringLiteral("nope"));
        setWindowTitle(QStringLiteral("upload failed: ") + why);
    }
    // 5.-6. Without a link the button stands for nothing and stays hidden.
    showurl->setStandsForNothing(gurl.isEmpty());
    showurl->setVisible(true);
    showurl->setEnabled(true);
    uploadbutton->setEnabled(false);
}

void Window1::douniverse()
{
    doupload();
}

void Window1::uploadbutton_Action(BevelButton *)
{
    doupload();
}

bool Window1::_stuffuniverse_Action()
{
    douniverse();
    return true;
}

void Window1::showurl_Action(BevelButton *)
{
    // The link comes from outside: only a plain web address goes to the
    // browser.
    if (upload::isOpenableLink(gurl))
        QDesktopServices::openUrl(QUrl(gurl, QUrl::StrictMode));
    setWindowTitle(gurl);
    showurl->setVisible(false);
}
