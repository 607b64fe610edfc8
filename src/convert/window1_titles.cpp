// The window's side of the title protocol: the three views' title
// handlers, the chunk jump, the black page and dark writing mode; and the
// two hidden buttons that check the book page in the previews.

#include "convert/bookpageview.h"
#include "editing/titleprotocol_editor.h"
#include "kits/desktopfile.h"
#include "kits/notifier.h"
#include "kits/textops.h"
#include "qxm/qxmconvert.h"
#include "qxm/titleprotocol.h"
#include "window/window1.h"

#include <functional>

namespace {
// Titles that a view reports while its page is still loading are the
// page's own (its title element, or the file name standing in for a
// missing one), not messages: only a loaded page's scripts send those.
bool isMessage(const HtmlView *view, const QString &title)
{
    return view->isLoaded() && title != view->url().fileName() && title != view->url().toString();
}

// The two previews read the book page's messages alike: a chunk jump that
// leaves the clicked block `offset` lines lower, the external-link window,
// and their own way to fade. A chunk is one of the page the view shows,
// which may be older than the editor's text.
void previewTitle(Window1 &w, const HtmlView *view, const QString &title, int offset,
                  const std::function<void()> &fade)
{
    if (!isMessage(view, title))
        return;
    const titles::PreviewMessage m = titles::previewMessage(title);
    switch (m.action) {
    case titles::PreviewMessage::Fade:
        fade();
        break;
    case titles::PreviewMessage::ExternalLink:
        w.doexternallink(title);
        break;
    case titles::PreviewMessage::ChunkJump:
        if (const auto *page = qobject_cast<const BookPageView *>(view))
            w.dochunkjump(m.chunk, offset, page->shownSource());
        else
            w.dochunkjump(m.chunk, offset);
        break;
    case titles::PreviewMessage::Nothing:
        break;
    }
}
}  // namespace

void Window1::HTMLViewer1_TitleChanged(HtmlView *c, const QString &title)
{
    if (!isMessage(c, title))
        return;
    const titles::LeftPanelMessage m = titles::leftPanelMessage(title);
    if (m.select)
        setWindowTitle(m.status);
    // Closing the panel moves nothing: the editor keeps its place.
    if (m.select && !m.closer) {
        chaptermenu->setMenuValue(m.row);
        chaptermenuaction();
    }
    if (m.closer) {
        HTMLViewer1->loadPage(titles::blackPage());
        gh1black = 1;
        if (gh1black == 1 && gh2black == 1)
            dodarkwriting();
    }
    if (m.goToTab) {
        const int rows[] = {0, gtab1chapmenuvalue, gtab2chapmenuvalue, gtab3chapmenuvalue, gtab4chapmenuvalue,
                            gtab5chapmenuvalue};
        if (m.tab != 0)
            chaptermenu->setMenuValue(rows[m.tab]);
        chaptermenuaction();
    }
}

void Window1::HTMLViewer2_TitleChanged(HtmlView *c, const QString &title)
{
    previewTitle(*this, c, title, 3, [this] {
        HTMLViewer2->loadPage(titles::blackPage());
        previewbutton->setCaption(QStringLiteral("O"));
        gh2black = 1;
        if (gh1black == 1 && gh2black == 1)
            dodarkwriting();
    });
}

void Window1::HTMLViewer3_TitleChanged(HtmlView *c, const QString &title)
{
    previewTitle(*this, c, title, 1, [this] {
        HTMLViewer3->setVisible(false);
        TextArea1->setVisible(true);
        outputbutton->setVisible(true);
        savebutton->setVisible(true);
        uploadbutton->setVisible(true);
    });
}

void Window1::dochunkjump(int chunk, int offset, const QString &source)
{
    const QString text = editorText();
    // The chunk is found in the text its page was made from, and its place
    // carried over into the editor's text as it stands now (blocks put in
    // or taken out since, while the conversion ran, move it).
    const bool older = !source.isNull() && source != text;
    int position = titles::chunkJumpPosition(older ? source : text, geol, chunk);
    // A chunk beyond the text (one chapter in the editor) has nowhere to
    // go.
    if (position < 0)
        return;
    if (older)
        position = int(textops::carriedPosition(source, text, position));
    editorlines::showLinesAbove(TextArea1->shown(), position, offset);
}

void Window1::dodarkwriting()
{
    const QColor black(0, 0, 0);
    const QColor grey(0x80, 0x80, 0x80);
    controls::setBackColor(content(), black);
    Rectangle1->setFillColor(black);
    for (QWidget *w : std::initializer_list<QWidget *>{wordcount, findbox, replacebox}) {
        controls::setBackColor(w, black);
        controls::setTextColor(w, grey);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{librarybutton, textbutton, htmlbutton, rawbutton, versionnumber,
                                                       airbutton, outputbutton, savebutton, uploadbutton, nextbutton,
                                                       prevbutton, chaptermenu, fivetabs1, fivetabs2, fivetabs3,
                                                       fivetabs4, fivetabs5})
        controls::setTextColor(w, grey);
    timerenabledfalse->setPeriod(1000);
}

void Window1::PushButton1_Action(PushButton *)
{
    const QString id = titles::debugAnchorId(chaptermenu->rowText(chaptermenu->menuValue()));
    const QString script = titles::anchorJumpScript(id);
    HTMLViewer2->runScript(script);
    HTMLViewer3->runScript(script);
    // The page writes heading ids as attribute values.
    if (textops::inStr(ghall(), QStringLiteral("id=\"") + qxm::attributeText(id)) > 0) {
        speak(QStringLiteral("found in g hall"));
        return;
    }
    speak(QStringLiteral("not found in g hall"));
    if (writeDesktopFile(QStringLiteral("ghallsave.txt"), ghall() + geol))
        speak(QStringLiteral("saved g hall"));
}

void Window1::BevelButton5_Action(BevelButton *)
{
    gmagicmarkposition = titles::nextMagicMarkPosition(gmagicmarkposition);
    const QString script = titles::magicMarkScript(gmagicmarkposition, geol);
    HTMLViewer2->runScript(script);
    HTMLViewer3->runScript(script);
}
