// The window's side of the conversion: the book's session drives it (the
// pause in typing, the index refresh, the conversion with its guards and
// words); here the window shows what the session tells: its words, the
// index and the tab labels that every conversion gives the five tab
// buttons, each conversion's page and the render's.

#include "chapters/chaptermodel.h"
#include "convert/bookpageview.h"
#include "convert/bookpreview.h"
#include "kits/desktopfile.h"
#include "kits/escape.h"
#include "kits/notifier.h"
#include "kits/pagetemplate.h"
#include "kits/places.h"
#include "kits/prompts.h"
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
    // A pause in typing: the session hands the book over for an end
    // signal, refreshes the index and converts; the rest of the tick
    // follows its conversion (tickEnded).
    m_session->tick();
}

void Window1::doconvert()
{
    m_session->convert();
}

void Window1::qxmconvert(const QString &text)
{
    m_session->convertText(text);
}

void Window1::convertAhead(const QString &text)
{
    m_session->convertAhead(text);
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

BlockTable *Window1::blockTable()
{
    return m_session->table();
}

BlockTable *Window1::twinTable()
{
    return m_session->twin();
}

QString Window1::ghall()
{
    return QString::fromUtf8(m_session->page());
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

void Window1::wireSession()
{
    BookSession *s = m_session;
    // Its words and beeps, in the order they come.
    connect(s, &BookSession::said, this, [](const QString &word) { speak(word); });
    connect(s, &BookSession::beeped, this, [] { ::beep(); });
    connect(s, &BookSession::previewBeeped, this, [] { ::beep(); });
    // The saves, the messages, the output run.
    connect(s, &BookSession::saveShown, this, &Window1::showSave);
    connect(s, &BookSession::told, this, [](const QString &message) { Prompts::message(message); });
    connect(s, &BookSession::outputStep, this, [this](const QString &step) {
        m_outputTitle.lastStep = step;
        showRunTitle(step);
    });
    connect(s, &BookSession::outputEnded, this, &Window1::finishOutput);

    // The conversion driver's steps.
    connect(s, &BookSession::conversionAsked, this, [this] { gh2black = 0; });
    connect(s, &BookSession::converting, this, [this] {
        timerconvert->setMode(0);
        ContentsChanged = false;
        m_convertedRevision = TextArea1->document()->revision();
    });
    connect(s, &BookSession::indexed, this,
            [this](const chapters::BookIndex &index, const QString &text, bool converted) {
                // The index of the text last indexed, when it has not been
                // shown yet; then the conversion's tab labels.
                if (!converted)
                    showIndex(index, text);
                else if (!m_indexShownFor.isSharedWith(glasts) && text == glasts)
                    showIndex(index, glasts);
                if (converted)
                    showTabLabels(index.tabs);
            });
    connect(s, &BookSession::tickEnded, this, [this](const BookSession::Tick &tick) {
        // One chapter shown: the timer goes quiet and the previews stay
        // where they are; else the previews go to the caret's paragraph.
        if (tick.quiet)
            timerconvert->setMode(0);
        else
            timermindmeld->setMode(2);
        TextArea1->setFocus();
    });

    // The preview's steps: the models of the two lists once it is made,
    // then each conversion's delivery, the render and the cross-check.
    connect(s, &BookSession::previewMade, this, [this] {
        lbc->setDataModel(m_session->table());
        lbcc->setDataModel(m_session->twin());
        const auto centreAtLast = [this] {
            if (std::exchange(m_centreWaits, false))
                showBookPage(HTMLViewer3);
        };
        connect(HTMLViewer2, &HtmlView::pageLoaded, this, centreAtLast);
        connect(HTMLViewer3, &BookPageView::shown, this, centreAtLast);
    });
    connect(s, &BookSession::pageComing, this, [this] { HTMLViewer2->loadPage(QString()); });
    // The block table's selected row as the conversion came.
    auto selected = std::make_shared<int>(-1);
    connect(s, &BookSession::delivered, this, [this, selected](const qxm::ConvertResult &r, const ConvertedBook &) {
        // A book kept for the PDF view gives way to the new one.
        releaseBook(std::exchange(m_pdfBook, nullptr));
        *selected = lbc->listIndex();
        // The settings words show in the status line while the page comes.
        setWindowTitle(r.statusLine);
        applyConversionNotes(r.booktitle, r.imagesFolderChanged, r.imagesFolder, r.notices);
    });
    connect(s, &BookSession::finished, this, [this, selected](const ConvertedBook &) {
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
    connect(s, &BookSession::rendered, this, [this](const render::Result &r) {
        applyConversionNotes(r.booktitle, r.imagesFolderChanged, r.imagesFolder, r.notices);
    });
    connect(s, &BookSession::crossChecked, this, [this](const QString &errors) {
        lbcc->setVisible(true);
        lbcc->setEnabled(true);
        if (errors.isEmpty())
            return;
        speak(QStringLiteral("oops"));
        if (writeDesktopFile(QStringLiteral("errorlist.txt"), errors + geol))
            speak(QStringLiteral("saved error list"));
    });
}

void Window1::showBookPage(BookPageView *view, bool fromTop)
{
    const ConvertedBook &book = *m_session->book();
    view->loadBookPage(book.page, book.shape, book.text, fromTop);
}

void Window1::BevelButton1_Action(BevelButton *)
{
    if (lbc->isVisible()) {
        lbc->setVisible(false);
        lbc->setEnabled(false);
        m_session->convertAgain();
    } else {
        lbc->setVisible(true);
        lbc->setEnabled(true);
    }
}
