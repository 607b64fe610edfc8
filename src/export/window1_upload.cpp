// The upload: the editor's text posted to the upload endpoint, the link of
// the answer kept in gurl and offered on the "Vu-Up" button.

#include "export/upload.h"
#include "kits/notifier.h"
#include "window/window1.h"

#include <QDesktopServices>
#include <QUrl>

void Window1::doupload()
{
    // One upload at a time: a second is refused, in words.
    if (uploadState() != Upload::State::Idle) {
        refuse(QStringLiteral("upload still running"),
               QStringLiteral("Upload is still waiting for the answer to the last command: this one was not "
                              "started."));
        return;
    }
    if (!m_upload) {
        m_upload = new Upload(this);
        connect(m_upload, &Upload::finished, this, &Window1::uploadAnswered);
    }
    // 1.-3. The text as it stands at the command, posted beside the
    // window: what is typed while it goes is not sent. The rest comes with
    // the answer, at most the bound later.
    m_upload->start(uploadEndpoint.isEmpty() ? upload::configuredEndpoint() : uploadEndpoint, editorText(),
                    uploadBoundMs);
}

void Window1::uploadAnswered(const Upload::Result &r)
{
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
