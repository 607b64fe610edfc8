// The conversion driver: when the book text is converted, and the tab
// labels that every conversion gives the five tab buttons.

#include "chapters/chaptermodel.h"
#include "convert/bookpageview.h"
#include "convert/bookpreview.h"
#include "kits/desktopfile.h"
#include "kits/escape.h"
#include "kits/notifier.h"
#include "kits/pagetemplate.h"
#include "kits/places.h"
#include "kits/textops.h"
#include "qxm/blocktable.h"
#include "qxm/qxmconvert.h"
#include "qxm/rendercheck.h"
#include "window/mainmenubar.h"
#include "window/window1.h"

#include <QAction>


namespace {
// The two Exploration items of tab k show its label ("&" shown as written).
void setTabLabel(int k, const QString &label)
{
    const QString shown = escape::caption(label);
    const MainMenuBar *bar = MainMenuBar::instance();
    if (QAction *item = bar->actionNamed(QStringLiteral("tabstab%1").arg(k)))
        item->setText(shown);
    if (QAction *item = bar->actionNamed(QStringLiteral("TabsDroptoTab%1").arg(k)))
        item->setText(QStringLiteral("Drop to ") + shown + QStringLiteral(" Tab"));
}
}  // namespace

void Window1::timerconvert_Action(ModeTimer *)
{
    // A pause in typing: the session hands over what an end signal keeps,
    // and says how the tick goes on.
    const BookSession::Tick tick = m_session->tick();
    dotimer1action(QStringLiteral("timer convert"));
    // The rest of the tick follows the conversion that the index refresh
    // may have started: its words come after that conversion's. A tick
    // runs doconvert once: when the text stands indexed and converted as
    // it is, doconvert would only say so.
    preview()->whenConverted([this, tick] {
        if (convertedAsItStands()) {
            beep();
            gh2black = 0;
            speak(QStringLiteral("same as last convert"));
        } else {
            doconvert();
        }
        if (tick.quiet)
            timerconvert->setMode(0);
        timermindmeld->setMode(2);
        TextArea1->setFocus();
    });
}

bool Window1::convertedAsItStands() const
{
    if (gallorone != u"all")
        return false;
    const QString t = editorText();
    return t == glasts && t == glastconvert && !textops::isBlank(t);
}

void Window1::doconvert()
{
    beep();
    gh2black = 0;
    dotimer1action(QStringLiteral("at top of save"));
    if (gallorone == u"one")
        return;
    const QString t = sameText(editorText());
    if (textops::isBlank(t)) {
        speak(QStringLiteral("no text"));
        return;
    }
    // Exact: a change of letter case is converted too.
    if (t == glastconvert) {
        speak(QStringLiteral("same as last convert"));
        return;
    }
    if (!chapters::hasPieces(t, geol)) {
        speak(QStringLiteral("not enough chapters"));
        return;
    }
    // The tab labels are made with the conversion, on its worker, and
    // given to the tab buttons as it arrives (showTabLabels).
    timerconvert->setMode(0);
    ContentsChanged = false;
    beep();
    // The converter normalises the line ends first: the text as read here
    // converts the same as the editor's own.
    qxmconvert(t);
    glastconvert = t;
}

void Window1::showTabLabels(const chapters::TabLabels &tabs)
{
    // The tab buttons: one for each tab chapter's label; the others stand
    // for nothing and stay hidden whatever shows the strips.
    BevelButton *const buttons[] = {fivetabs1, fivetabs2, fivetabs3, fivetabs4, fivetabs5};
    for (BevelButton *b : buttons)
        b->setStandsForNothing(true);
    for (int k = 0; k < tabs.labels.size(); ++k) {
        const QString &label = tabs.labels[k];
        BevelButton *b = buttons[k];
        b->setStandsForNothing(false);
        b->setVisible(true);
        b->setCaption(label);
        b->setToolTip(label);
        setTabLabel(k + 1, label);
    }
}

void Window1::applyConversionNotes(const QString &booktitle, bool imagesFolderChanged,
                                   const FolderItem &imagesFolder, const QStringList &notices)
{
    gbooktitle = booktitle;
    if (imagesFolderChanged)
        gimagesfolder = imagesFolder;
    for (const QString &word : notices)
        speak(word);
}

QString Window1::sameText(const QString &text) const
{
    return text.size() == glasts.size() && text == glasts ? glasts : text;
}

BlockTable *Window1::blockTable()
{
    return preview()->table();
}

BlockTable *Window1::twinTable()
{
    return preview()->twin();
}

QString Window1::ghall()
{
    return QString::fromUtf8(preview()->page());
}

qxm::ConvertInput Window1::conversionInput(const QString &text) const
{
    qxm::ConvertInput in;
    in.text = text;
    in.eol = geol;
    in.workingFolder = gvaf;
    in.imagesFolder = gimagesfolder;
    in.desktop = Places::desktop();
    in.mode = qxm::Mode::Gui;
    return in;
}

void Window1::convertAhead(const QString &text)
{
    preview()->convertAhead(conversionInput(text), pageTemplateText());
}

void Window1::qxmconvert(const QString &text)
{
    // Set-up; the rest follows when the conversion's result arrives (the
    // preview's old page goes then, as the new one comes).
    beep();
    m_convertedRevision = TextArea1->document()->revision();
    preview()->convert(conversionInput(sameText(text)), pageTemplateText());
}

BookPreview *Window1::preview()
{
    return &m_session->preview();
}

BookPreview::Parts Window1::previewParts()
{
    BookPreview::Parts parts;
    parts.right = [this](const QByteArray &page, const BookPreview::Shape &shape, const QString &source) {
        HTMLViewer2->loadBookPage(page, shape, source);
    };
    parts.centre = [this](const QByteArray &page, const BookPreview::Shape &shape, const QString &source) {
        // A hidden centre preview takes the page once the right-hand one
        // has shown it, or when it is shown itself: a preview that shows
        // never shares the machine with one that does not.
        m_centreWaits = HTMLViewer3->isHidden() && !HTMLViewer2->isHidden() && !HTMLViewer2->isLoaded();
        if (!m_centreWaits)
            HTMLViewer3->loadBookPage(page, shape, source);
    };
    parts.handOverTimer = timerghallload;
    parts.crossCheckTimer = timerghall;
    parts.thread = Thread2;
    parts.renderInput = [this](const QString &text) { return renderInput(text); };
    return parts;
}

void Window1::wirePreview(BookPreview *made)
{
    // The window's side of the preview's steps.
    connect(made, &BookPreview::indexed, this, [this](const chapters::BookIndex &indexed, const QString &text) {
        // The index of the text last indexed, when it has not been shown
        // yet; then the conversion's tab labels.
        if (!m_indexShownFor.isSharedWith(glasts) && text == glasts)
            showIndex(indexed, glasts);
        showTabLabels(indexed.tabs);
    });
    connect(made, &BookPreview::settingUp, this, [this] { HTMLViewer2->loadPage(QString()); });
    // The block table's selected row as the conversion came.
    auto selected = std::make_shared<int>(-1);
    connect(made, &BookPreview::delivered, this,
            [this, selected](const qxm::ConvertResult &r, const BookPreview::Book &) {
                // A book kept for the PDF view gives way to the new one.
                BookPreview::release(std::exchange(m_pdfBook, nullptr));
                *selected = lbc->listIndex();
                // The settings words show in the status line while the page
                // comes.
                setWindowTitle(r.statusLine);
                applyConversionNotes(r.booktitle, r.imagesFolderChanged, r.imagesFolder, r.notices);
            });
    connect(made, &BookPreview::finished, this, [this, selected](const BookPreview::Book &) {
        if (*selected >= 0)
            lbc_Change(lbc);
        gh2black = 0;
        previewbutton->setCaption(QStringLiteral("X"));
        // An edit made while the conversion ran has armed the timer again
        // and marked the text changed: both stand for that edit.
        if (TextArea1->document()->revision() == m_convertedRevision) {
            timerconvert->setMode(0);
            ContentsChanged = false;
        }
        setWindowTitle(gbooktitle);
        ::beep();
        // The block table lies over the editor (hidden).
        lbc->setGeometry(TextArea1->geometry());
    });
    connect(made, &BookPreview::rendered, this, [this](const render::Result &r) {
        applyConversionNotes(r.booktitle, r.imagesFolderChanged, r.imagesFolder, r.notices);
    });
    connect(made, &BookPreview::crossChecked, this, [this](const QString &errors) {
        lbcc->setVisible(true);
        lbcc->setEnabled(true);
        if (errors.isEmpty())
            return;
        speak(QStringLiteral("oops"));
        if (writeDesktopFile(QStringLiteral("errorlist.txt"), errors + geol))
            speak(QStringLiteral("saved error list"));
    });
    connect(made, &BookPreview::beep, this, [] { ::beep(); });

    const auto centreAtLast = [this] {
        if (std::exchange(m_centreWaits, false))
            showBookPage(HTMLViewer3);
    };
    connect(HTMLViewer2, &HtmlView::pageLoaded, this, centreAtLast);
    connect(HTMLViewer3, &BookPageView::shown, this, centreAtLast);
    lbc->setDataModel(made->table());
    lbcc->setDataModel(made->twin());
}

void Window1::showBookPage(BookPageView *view, bool fromTop)
{
    const BookPreview::Book &book = *preview()->book();
    view->loadBookPage(book.page, book.shape, book.text, fromTop);
}

void Window1::BevelButton1_Action(BevelButton *)
{
    if (lbc->isVisible()) {
        lbc->setVisible(false);
        lbc->setEnabled(false);
        glastconvert.clear();
        doconvert();
    } else {
        lbc->setVisible(true);
        lbc->setEnabled(true);
    }
}
