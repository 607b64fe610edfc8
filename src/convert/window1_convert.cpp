// The conversion driver: when the book text is converted, and the tab
// labels that every conversion gives the five tab buttons.

#include "qxm/blocktable.h"
#include "qxm/bookpage.h"
#include "qxm/qxmconvert.h"
#include "kits/notifier.h"
#include "kits/pagetemplate.h"
#include "kits/places.h"
#include "kits/textops.h"
#include "window/window1.h"

#include <QAction>

namespace {
// The two Exploration items of tab k show its label ("&" shown as written).
void setTabLabel(Window1 *w, int k, const QString &label)
{
    QString shown = label;
    shown.replace(u'&', QStringLiteral("&&"));
    if (auto *item = w->findChild<QAction *>(QStringLiteral("tabstab%1").arg(k)))
        item->setText(shown);
    if (auto *item = w->findChild<QAction *>(QStringLiteral("TabsDroptoTab%1").arg(k)))
        item->setText(QStringLiteral("Drop to ") + shown + QStringLiteral(" Tab"));
}
}  // namespace

void Window1::timerconvert_Action(ModeTimer *)
{
    dotimer1action(QStringLiteral("timer convert"));
    doconvert();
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
    const QString e2 = geol + geol;
    const QStringList pieces = textops::split(e2 + t, e2);
    if (pieces.size() < 3) {
        speak(QStringLiteral("not enough chapters"));
        return;
    }

    // The tab buttons: the first five chapter headers (after five or more
    // blank lines) that hold "-tab" or "-stab".
    BevelButton *const tabs[] = {fivetabs1, fivetabs2, fivetabs3, fivetabs4, fivetabs5};
    for (BevelButton *b : tabs)
        b->setVisible(false);
    int k = 0;
    for (qsizetype j = 3; j < pieces.size() && k < 5; ++j) {
        if (!pieces[j - 1].isEmpty() || !pieces[j - 2].isEmpty())
            continue;
        const QString &header = pieces[j];
        if (!textops::inStr(header, QStringLiteral("-tab")) && !textops::inStr(header, QStringLiteral("-stab")))
            continue;
        QString label = textops::trim(header).left(99);
        label = textops::replaceFirst(label, QStringLiteral("-tab"), QString());
        label = textops::replaceFirst(label, QStringLiteral("-stab"), QString());
        BevelButton *b = tabs[k++];
        b->setVisible(true);
        b->setCaption(label);
        b->setToolTip(label);
        setTabLabel(this, k, label);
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

void Window1::qxmconvert(const QString &)
{
    // Set-up: the old page goes while the book is converted.
    beep();
    HTMLViewer2->loadPage(QString());

    qxm::ConvertInput in;
    in.text = TextArea1->text();
    in.eol = geol;
    in.workingFolder = gvaf;
    in.imagesFolder = gimagesfolder;
    in.desktop = Places::desktop();
    in.mode = qxm::Mode::Gui;
    qxm::ConvertResult r = qxm::convert(in);

    // The settings words show in the status line while the page is built.
    gwords = r.gwords;
    gembeddedcolon = r.gembeddedcolon;
    setWindowTitle(r.statusLine);
    applyConversionNotes(r.booktitle, r.imagesFolderChanged, r.imagesFolder, r.notices);

    // The book page, with the yellow body of the conversion's own page.
    glbclastindexminus1 = bookpage::lastChunk(r.rows);
    ghall = bookpage::assemble(pageTemplateText(), r.rows, r.info, r.titleId, geol, true);
    const int selected = lbc->listIndex();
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
