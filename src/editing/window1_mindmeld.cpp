// The mind-meld: the previews (and the PDF view while it shows) go to the
// paragraph that holds the editor's caret. It runs after every conversion
// timer firing, from Organization > MindMeld, from the editor's contextual
// menu and on a triple click in the editor. Also the contextual menu.

#include "convert/bookpageview.h"
#include "editing/mindmeldcore.h"
#include "kits/escape.h"
#include "kits/textops.h"
#include "qxm/blocktable.h"
#include "chapters/chapterview.h"
#include "window/window1.h"

#include <QAction>
#include <QMenu>

#include <chrono>
#include <functional>
#include <utility>

namespace {
const QColor kFocused(252, 252, 252);

// The focus marker: the editor's colour while it holds the focus.
bool editorMarkedFocused(const Window1 &w)
{
    return controls::backColor(w.TextArea1) == kFocused;
}

// Every entry point: the mind-meld, and the focus back to the editor when
// the editor had it (the PDF view may have taken it).
void meld(Window1 &w)
{
    const bool focused = editorMarkedFocused(w);
    w.domindmeld();
    if (focused)
        w.TextArea1->setFocus();
}

// The microsecond counter in the click times' unit of ten seconds.
double clickTime()
{
    using namespace std::chrono;
    return double(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) / 10'000'000.0;
}

// The contextual menu's captions in order ("-" a separator).
QStringList contextCaptions(const Window1 &w)
{
    QStringList c{QStringLiteral("Mindmeld"), QStringLiteral("-"), QStringLiteral("Italic"), QStringLiteral("Bold"),
                  QStringLiteral("-")};
    for (const BevelButton *tab : {w.fivetabs1, w.fivetabs2, w.fivetabs3, w.fivetabs4, w.fivetabs5})
        c << QStringLiteral("Drop to ") + tab->toolTip() + QStringLiteral(" Tab");
    c << QStringLiteral("-");
    c << (w.chapterView().oneChapterChosen() ? QStringLiteral("Show All Chapters Instead")
                                 : QStringLiteral("Show One Chapter Instead"));
    return c;
}
}  // namespace

void Window1::domindmeld()
{
    const bool focused = editorMarkedFocused(*this);
    const int caret = TextArea1->textCursor().selectionStart();
    const QString text = editorText();
    const int k = mindmeld::breaksBefore(QStringView(text).left(caret), geol);
    const QString script = mindmeld::scrollScript(k + 1);
    for (HtmlView *view : {HTMLViewer2, HTMLViewer3}) {
        view->runScript(script);
        // The reloads that follow a conversion come back to this chunk.
        view->setPlace(QStringLiteral("button%1").arg(k + 1));
    }
    if (!PDFView->isHidden()) {
        HTMLViewer2->setVisible(false);
        QStringList links;
        for (const qxm::BlockRow &row : pdfRows())
            links << row[glbclink5];
        dopdfview(mindmeld::pdfPage(links, k + 1));
    }
    if (focused)
        TextArea1->setFocus();
}

void Window1::timermindmeld_Action(ModeTimer *)
{
    timermindmeld->setMode(0);
    // The timer follows a conversion timer's tick: the paragraph at the
    // caret is found in the page that tick's conversion brings, so the
    // scroll waits for it (at once when none is under way).
    whenIndexUpToDate([this] {
        const bool focused = editorMarkedFocused(*this);
        domindmeld();
        if (focused)
            TextArea1->setFocus();
    });
}

bool Window1::_stuffmindmeld_Action()
{
    meld(*this);
    return true;
}

bool Window1::TextArea1_MouseDown(EditorStack *, int, int)
{
    mindmeld::Clicks clicks{glast2taclick, glast1taclick, gthistaclick};
    const bool triple = mindmeld::press(clicks, clickTime());
    glast2taclick = clicks.last2;
    glast1taclick = clicks.last1;
    gthistaclick = clicks.latest;
    if (!triple)
        return false;
    meld(*this);
    return true;
}

bool Window1::TextArea1_ConstructContextualMenu(EditorStack *, QMenu *base, int, int)
{
    if (!TextArea1->textCursor().hasSelection())
        return false;
    for (const QString &caption : contextCaptions(*this)) {
        if (caption == u"-") {
            base->addSeparator();
            continue;
        }
        QAction *item = base->addAction(escape::caption(caption));
        item->setData(caption);
    }
    return true;
}

bool Window1::TextArea1_ContextualMenuAction(EditorStack *, QAction *item)
{
    if (!item)
        return true;
    // The commands in the order they are compared; the drop captions as
    // the tab buttons read now, so of two equal ones the lower tab wins.
    const QStringList captions = contextCaptions(*this);
    const std::pair<QString, std::function<void()>> commands[] = {
        {QStringLiteral("Mindmeld"), [this] { meld(*this); }},
        {QStringLiteral("Italic"), [this] { doicecream(); }},
        {QStringLiteral("Bold"), [this] { dobaseball(); }},
        {captions.at(5), [this] { dodroptotab(1); }},
        {captions.at(6), [this] { dodroptotab(2); }},
        {captions.at(7), [this] { dodroptotab(3); }},
        {captions.at(8), [this] { dodroptotab(4); }},
        {captions.at(9), [this] { dodroptotab(5); }},
        {QStringLiteral("Show One Chapter Instead"), [this] { dooneorall(QStringLiteral("one")); }},
        {QStringLiteral("Show All Chapters Instead"), [this] { dooneorall(QStringLiteral("all")); }},
    };
    const QString chosen = item->data().toString();
    for (const auto &[caption, command] : commands) {
        if (textops::same(chosen, caption)) {
            command();
            break;
        }
    }
    return true;
}
