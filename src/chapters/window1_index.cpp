// The chapter index: rebuilt from the editor's text after every pause in
// typing, at start-up and around every save and conversion; and the
// chapter links page of the left panel.

#include "chapters/chaptermodel.h"
#include "kits/escape.h"
#include "kits/htmlview.h"
#include "kits/notifier.h"
#include "kits/textops.h"
#include "window/mainmenubar.h"
#include "window/rowsmodel.h"
#include "window/window1.h"

#include <QAction>


void Window1::dotimer1action(BookSession::Refresh who)
{
    m_session->refresh(who);
}

void Window1::showIndex(const chapters::BookIndex &b, const QString &text)
{
    m_indexShownFor = text;
    const chapters::ChapterIndex &index = b.index;

    wordcount->setText(index.count());
    controls::setTextSize(wordcount, 12);
    wordcount->setCursorPosition(0);
    wordcount->deselect();

    // The editor and its buttons come back when something hid them all,
    // but never over an open bookshelf.
    if (TextArea1->isHidden() && textbutton->isHidden() && bookshelf->isHidden()) {
        for (QWidget *c : {static_cast<QWidget *>(TextArea1), static_cast<QWidget *>(outputbutton),
                           static_cast<QWidget *>(savebutton), static_cast<QWidget *>(uploadbutton),
                           static_cast<QWidget *>(librarybutton), static_cast<QWidget *>(textbutton),
                           static_cast<QWidget *>(htmlbutton), static_cast<QWidget *>(rawbutton)})
            c->setVisible(true);
    }

    const int chosen = chaptermenu->menuValue();

    // The sorter's list is refilled when it opens; its selection handler
    // ignores what emptying it does.
    gsortboxshutup = 1;
    lbsorttext->setText(QString());
    lbsort->deleteAllRows();
    gsortboxshutup = 0;

    // The menu and the hidden list hold the same rows, shared: a huge
    // book's rows go in at once, without an item per row.
    chaptermenu->setRows(b.menuRows);
    if (auto *list = qobject_cast<RowsModel *>(Listbox1->model()))
        list->setRows(b.menuRows);

    gtab1chapmenuvalue = index.tabRows[0];
    gtab2chapmenuvalue = index.tabRows[1];
    gtab3chapmenuvalue = index.tabRows[2];
    gtab4chapmenuvalue = index.tabRows[3];
    gtab5chapmenuvalue = index.tabRows[4];
    // Tab texts that no section fills keep what an earlier index put there.
    gsaveit.resize(chapters::kTabCount + 1);
    for (int i = 0; i < index.tabTexts.size(); ++i)
        gsaveit[i + 1] = index.tabTexts[i];

    // The first index after start-up chooses the first row.
    if (chosen == -2) {
        chaptermenu->setMenuValue(1);
        chaptermenuaction();
        if (QWidget *f = focusWidget())
            f->clearFocus();
    }

    // The links page shown already as it comes is not loaded again (a
    // huge book's page would be written out and read in whole).
    gsavemeforleftpanel = b.linksPage;
    if (HTMLViewer1->state() != HtmlView::State::Showing || HTMLViewer1->pageText() != gsavemeforleftpanel)
        HTMLViewer1->loadPage(gsavemeforleftpanel);
    gh1black = 0;

    // The chapter slots; slots past the last section keep their text.
    QStringList before;
    QList<QAction *> items;
    for (int k = 1; k <= chapters::kSlotCount; ++k) {
        QAction *a = MainMenuBar::instance()->actionNamed(QStringLiteral("Chapterschapterstab%1").arg(k));
        items.append(a);
        before.append(a ? escape::fromCaption(a->text()) : QString());
    }
    const QStringList texts = chapters::slotTexts(before, index.titles);
    for (int k = 0; k < chapters::kSlotCount; ++k) {
        if (items[k] && texts[k] != before[k])
            items[k]->setText(escape::caption(texts[k]));
    }
}

void Window1::Timer1_Action(ModeTimer *)
{
    dotimer1action(BookSession::Refresh::Timer1);
}

void Window1::Listbox1_Open(ListBox *c)
{
    // The list shows the index's rows as they come (one shared list).
    if (!qobject_cast<RowsModel *>(c->model()))
        c->setDataModel(new RowsModel(3, c));
    c->setColumnCount(3);
    c->setHasHeading(true);
    c->setColumnsResizable(true);
    c->setHeading(0, QStringLiteral("title"));
    c->setHeading(1, QStringLiteral("characters"));
    c->setHeading(2, QStringLiteral("something"));
    c->setColumnWidths(QStringLiteral("50%,25%,*"));
    c->setColumnAlignment(0, Qt::AlignLeft);
    c->setColumnAlignment(1, Qt::AlignCenter);
    c->setColumnAlignment(2, Qt::AlignRight);
}

bool Window1::wordcount_MouseDown(TextField *, int, int)
{
    return true;  // the count takes no clicks
}

void Window1::wordcount_MouseUp(TextField *, int, int)
{
}

void Window1::HTMLViewer1_Open(HtmlView *c)
{
    c->loadPage(QStringLiteral("<body style=background:lightblue>"));
    gh1black = 0;
}

void Window1::doputgautotocinhtml1()
{
    HTMLViewer1->loadPage(gsavemeforleftpanel);
    gh1black = 0;
}

void Window1::tocbutton_Action(BevelButton *)
{
    doputgautotocinhtml1();
}

void Window1::dotabsautotoc()
{
    speak(QStringLiteral("do tabs auto t o c"));
}

bool Window1::_tabsautoc_Action()
{
    dotabsautotoc();
    return true;
}
