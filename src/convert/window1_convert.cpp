// The conversion driver: when the book text is converted, and the tab
// labels that every conversion gives the five tab buttons.

#include "chapters/chaptermodel.h"
#include "qxm/blocktable.h"
#include "qxm/bookpage.h"
#include "qxm/qxmconvert.h"
#include "qxm/rendercheck.h"
#include "kits/desktopfile.h"
#include "kits/notifier.h"
#include "kits/pagetemplate.h"
#include "kits/places.h"
#include "kits/textops.h"
#include "window/mainmenubar.h"
#include "window/window1.h"
#include "convert/bookpreview.h"

#include <QAction>
#include <QtConcurrent/QtConcurrentRun>

#include <malloc.h>

namespace {
// The two Exploration items of tab k show its label ("&" shown as written).
void setTabLabel(int k, const QString &label)
{
    QString shown = label;
    shown.replace(u'&', QStringLiteral("&&"));
    const MainMenuBar *bar = MainMenuBar::instance();
    if (QAction *item = bar->actionNamed(QStringLiteral("tabstab%1").arg(k)))
        item->setText(shown);
    if (QAction *item = bar->actionNamed(QStringLiteral("TabsDroptoTab%1").arg(k)))
        item->setText(QStringLiteral("Drop to ") + shown + QStringLiteral(" Tab"));
}
}  // namespace

void Window1::timerconvert_Action(ModeTimer *)
{
    dotimer1action(QStringLiteral("timer convert"));
    // The rest of the tick follows the conversion that the index refresh
    // may have started: its words come after that conversion's.
    preview()->whenConverted([this] {
        doconvert();
        // One-chapter mode converts nothing: the tick goes quiet there, as
        // a finished conversion quiets it with the whole book in the
        // editor.
        if (gallorone == u"one")
            timerconvert->setMode(0);
        timermindmeld->setMode(2);
        TextArea1->setFocus();
    });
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

const QString &Window1::ghall()
{
    return preview()->page();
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

// The window's side of the book preview's steps.
class Window1::PreviewHost : public BookPreview::Host {
public:
    explicit PreviewHost(Window1 &w)
        : w(w)
    {
    }

    void conversionIndexed(const chapters::BookIndex &indexed, const QString &text) override
    {
        // The index of the text last indexed, when it has not been shown
        // yet; then the conversion's tab labels.
        if (!w.m_indexShownFor.isSharedWith(w.glasts) && text == w.glasts)
            w.showIndex(indexed, w.glasts);
        w.showTabLabels(indexed.tabs);
    }

    void conversionSetUp() override { w.HTMLViewer2->loadPage(QString()); }

    void conversionDelivered(const qxm::ConvertResult &r, const BookPreview::Book &book) override
    {
        m_selected = w.lbc->listIndex();
        // The settings words show in the status line while the page comes.
        w.gembeddedcolon = r.gembeddedcolon;
        w.setWindowTitle(r.statusLine);
        w.applyConversionNotes(r.booktitle, r.imagesFolderChanged, r.imagesFolder, r.notices);
        w.glbclastindexminus1 = bookpage::lastChunk(*book.rows);
    }

    void conversionFinished(const BookPreview::Book &book) override
    {
        if (m_selected >= 0)
            w.lbc_Change(w.lbc);
        w.gh2black = 0;
        w.previewbutton->setCaption(QStringLiteral("X"));
        // An edit made while the conversion ran has armed the timer again
        // and marked the text changed: both stand for that edit.
        if (w.TextArea1->document()->revision() == w.m_convertedRevision) {
            w.timerconvert->setMode(0);
            w.ContentsChanged = false;
        }
        w.setWindowTitle(w.gbooktitle);
        ::beep();
        // The block table lies over the editor (hidden).
        w.lbc->setGeometry(w.TextArea1->geometry());
        // The background render (which the preview starts next) gets the
        // text the table was made from.
        w.gforthread = book.text;
    }

    render::Input renderInput(const QString &text) override { return w.renderInput(text); }

    void renderDelivered(const render::Result &r) override
    {
        w.applyConversionNotes(r.booktitle, r.imagesFolderChanged, r.imagesFolder, r.notices);
        // The old table, pages and rows are gone by now: the heap gives
        // what they held back to the system (on a worker, the heap walk
        // takes a while for a huge book).
        (void)QtConcurrent::run([] { malloc_trim(0); });
    }

    void crossChecked(const QString &errors) override
    {
        w.lbcc->setVisible(true);
        w.lbcc->setEnabled(true);
        if (errors.isEmpty())
            return;
        speak(QStringLiteral("oops"));
        if (writeDesktopFile(QStringLiteral("errorlist.txt"), errors + w.geol))
            speak(QStringLiteral("saved error list"));
    }

    void beep() override { ::beep(); }

private:
    Window1 &w;
    int m_selected = -1;  // the block table's selected row as the conversion came
};

BookPreview *Window1::preview()
{
    if (!m_preview) {
        m_previewHost = std::make_shared<PreviewHost>(*this);
        BookPreview::Parts parts;
        parts.host = m_previewHost.get();
        parts.right = [this](const QString &page, const BookPreview::Shape &shape, const QString &source) {
            HTMLViewer2->loadBookPage(page, shape, source);
        };
        parts.centre = [this](const QString &page, const BookPreview::Shape &shape, const QString &source) {
            // A hidden centre preview takes the page once the right-hand
            // one has shown it, or when it is shown itself: a preview that
            // shows never shares the machine with one that does not.
            m_centreWaits = HTMLViewer3->isHidden() && !HTMLViewer2->isHidden() && !HTMLViewer2->isLoaded();
            if (!m_centreWaits)
                HTMLViewer3->loadBookPage(page, shape, source);
        };
        parts.handOverTimer = timerghallload;
        parts.crossCheckTimer = timerghall;
        parts.thread = Thread2;
        m_preview = new BookPreview(std::move(parts), this);
        const auto centreAtLast = [this] {
            if (std::exchange(m_centreWaits, false))
                showBookPage(HTMLViewer3);
        };
        connect(HTMLViewer2, &HtmlView::pageLoaded, this, centreAtLast);
        connect(HTMLViewer3, &BookPageView::shown, this, centreAtLast);
        lbc->setDataModel(m_preview->table());
        lbcc->setDataModel(m_preview->twin());
    }
    return m_preview;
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
