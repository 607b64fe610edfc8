// The chapter sorter and the renumbering preview through the real window:
// reordering by drag and drop, saving the new order, and the lock that
// keeps the text still while a panel is open.

#include "bookfixture.h"
#include "kits/htmlview.h"
#include "kits/notifier.h"
#include "qxm/blocktable.h"
#include "testenv.h"
#include "window/mainmenubar.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTextCursor>
#include <QSignalSpy>
#include <QStandardItemModel>

namespace {
const QString six(6, '\n');
const QString kBook = " C\n\nc text" + six + "A\n\na text" + six + "B\n\nb text\n";

QString g_folder;

QString bookFile()
{
    return g_folder + "/howto-40.qxm";
}

std::unique_ptr<Window1> openBook()
{
    g_folder = bookfixture::prepare(kBook);
    auto w = bookfixture::open();
    w->resize(1300, 900);
    return w;
}

QStringList column(ListBox *list, int c)
{
    QStringList cells;
    for (int r = 0; r < list->listCount(); ++r)
        cells.append(list->cell(r, c));
    return cells;
}

// Each row's number with its text, in row order.
QStringList rows(ListBox *list)
{
    QStringList r;
    for (int i = 0; i < list->listCount(); ++i)
        r.append(list->cell(i, 0) + "|" + list->cell(i, 1));
    return r;
}

void selectRows(ListBox *list, const QList<int> &rowsToSelect)
{
    list->selectionModel()->clearSelection();
    for (int r : rowsToSelect)
        list->selectionModel()->select(list->model()->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// A drag of the selected rows, entered, moved and dropped at `at` in the
// list's viewport, the way the window system delivers one.
void dragSelectedTo(ListBox *list, const QPoint &at, QMimeData *mime = nullptr)
{
    std::unique_ptr<QMimeData> own(mime ? mime : list->model()->mimeData(list->selectionModel()->selectedIndexes()));
    QDragEnterEvent enter(at, Qt::MoveAction, own.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, own.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, own.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
}

QPoint inRow(ListBox *list, int row, int column, int dy)
{
    const QRect r = list->visualRect(list->model()->index(row, column));
    return r.center() + QPoint(0, dy);
}

bool menusEnabled(bool on)
{
    for (const char *m : {"FileMenu", "EditMenu", "tabsMenu", "stuffMenu", "chaptertopmenu"}) {
        if (MainMenuBar::instance()->menuNamed(m)->menuAction()->isEnabled() != on)
            return false;
    }
    return true;
}

QAction *entry(const char *name)
{
    return MainMenuBar::instance()->actionNamed(QString::fromLatin1(name));
}
}  // namespace

class TstSorter : public QObject {
    Q_OBJECT
private slots:
    void opening()
    {
        auto w = openBook();
        QVERIFY(w->_Tabschaptersorter_Action());
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
        QVERIFY(!w->lbsort->isHidden());
        QVERIFY(w->TextArea1->isHidden());
        QVERIFY(w->HTMLViewer1->isHidden());
        QVERIFY(menusEnabled(false));
        QVERIFY(w->chapterView().textCommandsLocked());
        QCOMPARE(column(w->lbsort, 0), QStringList({"0001", "0002", "0003"}));
        QCOMPARE(column(w->lbsort, 1), QStringList({" C\n\nc text", " A\n\na text", " B\n\nb text"}));
        const QRect left = w->HTMLViewer1->geometry();
        QCOMPARE(w->lbsort->geometry(), QRect(left.left(), left.top() + 30, left.width(), left.height() - 30));
        QCOMPARE(w->sortbutton2->geometry(), QRect(left.left() + left.width() / 3, left.top(), left.width() / 3, 30));
        QVERIFY(w->sortbutton1->isEnabled() && w->sortbutton2->isEnabled() && w->sortbutton3->isEnabled());

        // The preview shows the selected row's chapter.
        w->lbsort->setListIndex(2);
        QCOMPARE(w->lbsorttext->text(), QString(" B\n\nb text"));
        QCOMPARE(w->lbsorttext->currentCharFormat().font().family(), QString("Georgia"));

        // The command again closes it: emptied, working controls back.
        QVERIFY(w->_NavigationChapterSorter_Action());
        QVERIFY(w->lbsort->isHidden());
        QCOMPARE(w->lbsort->listCount(), 0);
        QCOMPARE(w->lbsorttext->text(), QString());
        QVERIFY(!w->TextArea1->isHidden());
        QVERIFY(menusEnabled(true));
        QVERIFY(!w->chapterView().textCommandsLocked());
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
    }

    // Opened right after an edit (the chapters are cut beside the window):
    // the list is filled once they are, with the edit in its chapter.
    void openingAfterAnEdit()
    {
        auto w = openBook();
        QTextCursor c(w->TextArea1->document());
        c.setPosition(w->TextArea1->text().indexOf("a text") + 6);
        c.insertText(" EDITED");
        QVERIFY(w->_Tabschaptersorter_Action());
        QVERIFY(bookfixture::switched(*w));
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(column(w->lbsort, 1), QStringList({" C\n\nc text", " A\n\na text EDITED", " B\n\nb text"}));
    }

    // Chapter 3 dragged to the top and saved: the book is the described
    // join, in the editor and in the file.
    void moveThirdToTheTop()
    {
        auto w = openBook();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), testenv::kProgramBound));
        w->_Tabschaptersorter_Action();
        QVERIFY(bookfixture::switched(*w));
        selectRows(w->lbsort, {2});
        dragSelectedTo(w->lbsort, inRow(w->lbsort, 0, 1, -3));
        QCOMPARE(column(w->lbsort, 0), QStringList({"0003", "0001", "0002"}));

        Notifier::instance().clearLog();
        w->sortbutton2->click();
        const QString t = " B\n\nb text" + six + " C\n\nc text" + six + " A\n\na text\n";
        QCOMPARE(w->chapterView().gallorone(), QString("all"));
        QCOMPARE(w->editorText(), t);
        QCOMPARE(bookfixture::readWhenSaved(*w, bookFile()), t);
        QVERIFY(Notifier::instance().spoken().contains("reordered"));
        QCOMPARE(w->chaptermenu->menuValue(), 1);
        QVERIFY(w->lbsort->isHidden());
        QVERIFY(menusEnabled(true));
        QVERIFY(!w->chapterView().textCommandsLocked());

        // Opened again and saved as it is: nothing to save.
        w->_Tabschaptersorter_Action();
        QVERIFY(bookfixture::switched(*w));
        QVERIFY(QFile::remove(bookFile()));
        Notifier::instance().clearLog();
        w->sortbutton2->click();
        QCOMPARE(Notifier::instance().spoken(), QStringList({"no change"}));
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
        QVERIFY(!QFile::exists(bookFile()));
    }

    // Rows only move: dropped onto an item, between items or below them,
    // the list keeps its rows, each with its own number and text, and no
    // row goes inside another.
    void dragAndDrop_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("onto an item, upper half") << QList<int>{2} << "onto 0 up" << QStringList{"0003", "0001", "0002"};
        QTest::newRow("onto an item, lower half") << QList<int>{2} << "onto 0 down" << QStringList{"0001", "0003", "0002"};
        QTest::newRow("onto the number column") << QList<int>{0} << "number 1 down" << QStringList{"0002", "0001", "0003"};
        QTest::newRow("onto itself") << QList<int>{1} << "onto 1 up" << QStringList{"0001", "0002", "0003"};
        QTest::newRow("below the rows") << QList<int>{0} << "below" << QStringList{"0002", "0003", "0001"};
        QTest::newRow("two rows") << QList<int>{0, 2} << "below" << QStringList{"0002", "0001", "0003"};
        QTest::newRow("not rows of the list") << QList<int>{0} << "text" << QStringList{"0001", "0002", "0003"};
    }
    void dragAndDrop()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QString, where);
        QFETCH(QStringList, numbers);
        auto w = openBook();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), testenv::kProgramBound));
        w->_Tabschaptersorter_Action();
        QVERIFY(bookfixture::switched(*w));
        ListBox *list = w->lbsort;
        QStringList before = rows(list);
        selectRows(list, selected);

        QPoint at;
        QMimeData *mime = nullptr;
        if (where == "below") {
            at = QPoint(20, list->viewport()->height() - 3);
        } else if (where == "text") {
            at = inRow(list, 2, 1, 0);
            mime = new QMimeData;
            mime->setText("dragged in from elsewhere");
        } else {
            const QStringList p = where.split(' ');
            at = inRow(list, p[1].toInt(), p[0] == "number" ? 0 : 1, p[2] == "up" ? -3 : 3);
        }
        dragSelectedTo(list, at, mime);

        QCOMPARE(column(list, 0), numbers);
        QCOMPARE(list->listCount(), 3);
        QCOMPARE(list->columnCount(), 2);
        QStringList after = rows(list);
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        QCOMPARE(after, before);
        for (int r = 0; r < list->listCount(); ++r)
            QVERIFY(!list->ownModel()->item(r, 0)->hasChildren());
        // The moved rows stay selected and are previewed.
        if (where != "text")
            QCOMPARE(list->selectionModel()->selectedRows().size(), selected.size());
    }

    // Text typed into element 0 (entered through the mode row) has a row
    // and survives a save.
    void elementZeroSurvivesASave()
    {
        auto w = openBook();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), testenv::kProgramBound));
        w->chaptermenu->chooseRow(0);
        bookfixture::typeAtEnd(*w, "Prologue\n\nBefore.");
        w->_Tabschaptersorter_Action();
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(column(w->lbsort, 0), QStringList({"0000", "0001", "0002", "0003"}));
        selectRows(w->lbsort, {3});
        dragSelectedTo(w->lbsort, inRow(w->lbsort, 0, 1, -3));
        w->sortbutton2->click();
        const QString t = " B\n\nb text" + six + " Prologue\n\nBefore." + six + " C\n\nc text" + six + " A\n\na text\n";
        QCOMPARE(bookfixture::readWhenSaved(*w, bookFile()), t);
        QCOMPARE(w->editorText(), t);
    }

    // Cancel and done drop the new order: the book stays, one-chapter mode
    // stays with the chapter it showed.
    void cancelAndDone_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("cancel") << 1;
        QTest::newRow("done") << 3;
    }
    void cancelAndDone()
    {
        QFETCH(int, button);
        auto w = openBook();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), testenv::kProgramBound));
        w->chaptermenu->setMenuValue(2);
        w->_Tabschaptersorter_Action();
        QVERIFY(bookfixture::switched(*w));
        const QStringList chapters = w->chapterView().gchapters();
        selectRows(w->lbsort, {2});
        dragSelectedTo(w->lbsort, inRow(w->lbsort, 0, 1, -3));
        QVERIFY(QFile::remove(bookFile()));
        (button == 1 ? w->sortbutton1 : w->sortbutton3)->click();
        QVERIFY(w->lbsort->isHidden());
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
        QCOMPARE(w->chapterView().gchapters(), chapters);
        QCOMPARE(w->TextArea1->text(), chapters[2]);
        QVERIFY(!w->TextArea1->isHidden());
        QVERIFY(!QFile::exists(bookFile()));
    }

    // While the sorter is open nothing changes the text: the shortcuts of
    // drop to tab, italic, find and replace do not run, the find and
    // replace controls take no input, and Save still saves the book as it
    // is. Closing the sorter gives everything back.
    void lockedWhileTheSorterIsOpen()
    {
        auto w = openBook();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get(), testenv::kProgramBound));
        // The start-up enabling pass must be over, or it would change the
        // strip's enabled states while the panel holds them.
        QTRY_COMPARE(w->timerenabledfalse->mode(), 0);
        w->chaptermenu->setMenuValue(2);
        w->_Tabschaptersorter_Action();
        QVERIFY(bookfixture::switched(*w));
        const QString text = w->TextArea1->text();
        const QStringList chapters = w->chapterView().gchapters();
        const bool findbuttonBefore = w->findbutton->isEnabled();

        const char *names[] = {"TabsDroptoTab1", "stufficecream", "stufffriendly", "StuffReplaceandFindAgain",
                               "stuffgoofball"};
        const QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1), QKeySequence(Qt::CTRL | Qt::Key_I),
                                       QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::CTRL | Qt::Key_R),
                                       QKeySequence(Qt::CTRL | Qt::Key_G)};
        QList<std::shared_ptr<QSignalSpy>> spies;
        for (const char *n : names) {
            QVERIFY(!entry(n)->isEnabled());
            spies.append(std::make_shared<QSignalSpy>(entry(n), &QAction::triggered));
        }
        for (const QKeySequence &k : keys)
            QTest::keySequence(w.get(), k);
        // An entry that another pass enables meanwhile still does not run.
        entry("stufficecream")->setEnabled(true);
        QTest::keySequence(w.get(), keys[1]);
        for (const auto &s : spies)
            QCOMPARE(s->size(), 0);

        // The strip's find and replace controls, shown and enabled as the
        // pointer over them would: no click, no typing gets through.
        int acted = 0;
        for (PushButton *b : {w->findbutton, w->replacebutton}) {
            QVERIFY(!b->isEnabled());
            b->setVisible(true);
            b->setEnabled(true);
            b->onAction = [&acted] { ++acted; };
            QTest::mouseClick(b, Qt::LeftButton);
        }
        QCOMPARE(acted, 0);
        const QString find = w->findbox->text();
        w->findbox->setVisible(true);
        w->findbox->setEnabled(true);
        QTest::keyClicks(w->findbox, "needle");
        QCOMPARE(w->findbox->text(), find);

        QCOMPARE(w->TextArea1->text(), text);
        QCOMPARE(w->chapterView().gchapters(), chapters);

        // Save stays: it writes the book unchanged.
        QVERIFY(menusEnabled(false));
        QVERIFY(entry("stuffsnowball")->isEnabled());
        QVERIFY(QFile::remove(bookFile()));
        Notifier::instance().clearLog();
        QTest::keySequence(w.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QVERIFY(bookfixture::savesDone(*w));
        QCOMPARE(Notifier::instance().spoken().count("saved"), 1);
        QCOMPARE(bookfixture::readWhenSaved(*w, bookFile()), kBook);
        QVERIFY(!w->lbsort->isHidden());

        w->sortbutton1->click();
        QVERIFY(menusEnabled(true));
        QVERIFY(!w->chapterView().textCommandsLocked());
        for (const char *n : names)
            QVERIFY(entry(n)->isEnabled());
        QCOMPARE(w->findbutton->isEnabled(), findbuttonBefore);
        QTest::keySequence(w.get(), keys[1]);
        QCOMPARE(spies[1]->size(), 1);
        // Save's key has one owner again: the menu's entry.
        Notifier::instance().clearLog();
        QTest::keySequence(w.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QVERIFY(bookfixture::savesDone(*w));
        QCOMPARE(Notifier::instance().spoken().count("saved"), 1);
    }

    // The renumbering preview of the worked table.
    void renumberPreview()
    {
        auto w = openBook();
        const QStringList headings{"My Book",      "Chapter 7: The Storm",    "Part Two, CHAPTER 12",
                                   "Chapter Nine", "In 1912, chapter 2",      "Chapter 008",
                                   "Chapter 3 and chapter 4", "The End"};
        std::vector<qxm::BlockRow> table(1);
        for (int i = 0; i < headings.size(); ++i) {
            qxm::BlockRow heading{};
            heading[Window1::glbctag] = i == 0 ? "bh1" : "bh2";
            heading[Window1::glbccell2] = headings[i];
            table.push_back(heading);
            qxm::BlockRow paragraph{};
            paragraph[Window1::glbctag] = "p";
            paragraph[Window1::glbccell2] = "a chapter of text, 12";
            table.push_back(paragraph);
        }
        table.push_back({});
        w->blockTable()->setRows(table);
        const QString book = w->editorText();

        QVERIFY(w->_StuffRenumberChapters_Action());
        ListBox *list = w->lbrenumber;
        QVERIFY(!list->isHidden());
        QVERIFY(w->TextArea1->isHidden());
        QVERIFY(w->chapterView().textCommandsLocked());
        QCOMPARE(controls::textSize(list), 11.0);
        QCOMPARE(column(list, 0), headings);
        QCOMPARE(column(list, 1), QStringList({"", "7", "12", "0", "2", "8", "3", ""}));
        QCOMPARE(column(list, 3), QStringList({"", "Chapter 1: The Storm", "Part Two, CHAPTER 2", "Chapter Nine",
                                               "In 1914, chapter 2", "Chapter 005", "Chapter 6 and chapter 4", ""}));
        for (int r = 0; r < list->listCount(); ++r) {
            const QStandardItem *box = list->ownModel()->item(r, 2);
            const bool chapter = r > 0 && r < 7;
            QCOMPARE(box && box->isCheckable() && box->checkState() == Qt::Checked, chapter);
            QCOMPARE(list->cell(r, 2), QString());
        }
        const QRect left = w->HTMLViewer1->geometry();
        QCOMPARE(list->geometry(), left);
        QCOMPARE(w->lbrenumberdoit->geometry(), QRect(0, left.top() - 30, left.width() / 2, 30));
        QCOMPARE(w->lbrenumberdone->geometry(),
                 QRect(left.width() / 2, left.top() - 30, left.width() / 2, 30));

        // "renumber" is not written yet; the book stays as it is.
        Notifier::instance().clearLog();
        w->lbrenumberdoit->click();
        w->lbrenumberdoit->click();
        QCOMPARE(Notifier::instance().spoken(), QStringList({"must code", "must code"}));
        QCOMPARE(w->editorText(), book);

        w->lbrenumberdone->click();
        QVERIFY(list->isHidden());
        QCOMPARE(list->listCount(), headings.size());  // kept, hidden
        QVERIFY(!w->TextArea1->isHidden());
        QVERIFY(!w->chapterView().textCommandsLocked());
        QVERIFY(menusEnabled(true));

        // The command toggles; it does nothing while the sorter is open.
        w->dorenumberchapters();
        QVERIFY(!list->isHidden());
        w->dorenumberchapters();
        QVERIFY(list->isHidden());
        w->dotabschaptersorter();
        QVERIFY(bookfixture::switched(*w));
        w->dorenumberchapters();
        QVERIFY(list->isHidden());
        QVERIFY(!w->lbsort->isHidden());
    }

    void panelsIgnoreOtherValues()
    {
        auto w = openBook();
        for (int n : {0, 3, -1}) {
            w->lbsortonly(n);
            w->lbrenumberonly(n);
        }
        QVERIFY(w->lbsort->isHidden() && w->lbrenumber->isHidden());
        QVERIFY(!w->TextArea1->isHidden());
        QVERIFY(!w->chapterView().textCommandsLocked());
    }

    void placeholders()
    {
        auto w = openBook();
        const QString book = w->editorText();
        Notifier::instance().clearLog();
        QVERIFY(w->_StuffStartNewChapter_Action());
        QVERIFY(w->_OrganizationAutoNameChapters_Action());
        QCOMPARE(Notifier::instance().spoken(),
                 QStringList({"make a new chapter must be coded ??", "auto name must be coded ??"}));
        QCOMPARE(w->editorText(), book);
    }
};

VAXO_TEST_MAIN(TstSorter)
#include "tst_sorter.moc"
