// The conversion driver: when the book text is converted, and the tab
// labels that every conversion gives the five tab buttons.

#include "chapters/chaptermodel.h"
#include "qxm/blocktable.h"
#include "qxm/bookpage.h"
#include "qxm/qxmconvert.h"
#include "kits/notifier.h"
#include "kits/pagetemplate.h"
#include "kits/places.h"
#include "kits/textops.h"
#include "window/mainmenubar.h"
#include "window/window1.h"

#include <QAction>
#include <QtConcurrent/QtConcurrentRun>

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
    doconvert();
    // One-chapter mode converts nothing: the tick goes quiet there, as a
    // finished conversion quiets it with the whole book in the editor.
    if (gallorone == u"one")
        timerconvert->setMode(0);
    timermindmeld->setMode(2);
    TextArea1->setFocus();
}

void Window1::doconvert()
{
    beep();
    gh2black = 0;
    dotimer1action(QStringLiteral("at top of save"));
    if (gallorone == u"one")
        return;
    const QString t = editorText();
    if (textops::trim(t).isEmpty()) {
        speak(QStringLiteral("no text"));
        return;
    }
    // Exact: a change of letter case is converted too.
    if (t == glastconvert) {
        speak(QStringLiteral("same as last convert"));
        return;
    }
    const chapters::TabLabels tabs = chapters::tabLabels(t, geol);
    if (tabs.pieces < 3) {
        speak(QStringLiteral("not enough chapters"));
        return;
    }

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

    timerconvert->setMode(0);
    ContentsChanged = false;
    beep();
    qxmconvert(TextArea1->text());
    glastconvert = t;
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
    if (!m_blockTable) {
        m_blockTable = new BlockTable(this);
        m_blockTable->setObjectName(QStringLiteral("lbctable"));
        lbc->setDataModel(m_blockTable);
    }
    return m_blockTable;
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
    qxm::ConvertInput in = conversionInput(text);
    QFuture<ConvertedAhead> done = QtConcurrent::run([in, eol = geol] {
        ConvertedAhead a;
        a.result = qxm::convert(in);
        a.page = bookpage::assemble(pageTemplateText(), a.result.rows, a.result.info, a.result.titleId, eol, true);
        return a;
    });
    m_ahead = ConversionAhead{std::move(in), std::move(done)};
}

std::optional<Window1::ConvertedAhead> Window1::takeConvertedAhead(const qxm::ConvertInput &in)
{
    if (!m_ahead)
        return std::nullopt;
    ConversionAhead ahead = std::move(*m_ahead);
    m_ahead.reset();
    // A result of another text or other folders is dropped (the worker
    // ends on its own).
    if (!(ahead.input == in))
        return std::nullopt;
    return ahead.done.takeResult();
}

void Window1::qxmconvert(const QString &text)
{
    // Set-up: the old page goes while the book is converted.
    beep();
    HTMLViewer2->loadPage(QString());

    // The old block table goes before the new one is made: a huge book
    // never holds two. Nothing reads it while the conversion runs.
    const int selected = lbc->listIndex();
    blockTable()->beginReplace();
    gtabletext.clear();

    const qxm::ConvertInput in = conversionInput(text);
    std::optional<ConvertedAhead> ahead = takeConvertedAhead(in);
    qxm::ConvertResult r = ahead ? std::move(ahead->result) : qxm::convert(in);

    // The settings words show in the status line while the page is built.
    gembeddedcolon = r.gembeddedcolon;
    setWindowTitle(r.statusLine);
    applyConversionNotes(r.booktitle, r.imagesFolderChanged, r.imagesFolder, r.notices);

    // The book page, with the yellow body of the conversion's own page.
    glbclastindexminus1 = bookpage::lastChunk(r.rows);
    ghall = ahead ? std::move(ahead->page)
                  : bookpage::assemble(pageTemplateText(), r.rows, r.info, r.titleId, geol, true);
    ahead.reset();
    blockTable()->setRows(std::move(r.rows));
    gtabletext = in.text;
    if (selected >= 0)
        lbc_Change(lbc);
    HTMLViewer2->loadPage(ghall);
    gh2black = 0;
    previewbutton->setCaption(QStringLiteral("X"));
    timerconvert->setMode(0);
    ContentsChanged = false;
    setWindowTitle(gbooktitle);
    beep();

    // The block table lies over the editor (hidden).
    lbc->setGeometry(TextArea1->geometry());

    // The background render gets the text as it stands now.
    gforthread = gtabletext;
    Thread2->Run();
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
