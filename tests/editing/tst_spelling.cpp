// The spelling window over the main window's editor.

#include "bookfixture.h"
#include "editing/spellcheckerkit.h"
#include "editing/spellingwindow.h"
#include "editing/titleprotocol_editor.h"
#include "kits/notifier.h"
#include "kits/prompts.h"
#include "testenv.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>

namespace {
const QString six(6, '\n');
const QString &kBook = testbooks::kOneChapter;

using spelling::MainWindow;

struct Selection {
    int start, length;
    bool operator==(const Selection &o) const { return start == o.start && length == o.length; }
};
char *toString(const Selection &s)
{
    return qstrdup(qPrintable(QStringLiteral("(%1, %2)").arg(s.start).arg(s.length)));
}
Selection selectionOf(const Window1 &w)
{
    const QTextCursor c = w.TextArea1->textCursor();
    return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
}

void selectIn(Window1 &w, int start, int length)
{
    QTextCursor c = w.TextArea1->textCursor();
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    w.TextArea1->setTextCursor(c);
}

SpellPanelKit *panel()
{
    return MainWindow::existing() ? MainWindow::existing()->p : nullptr;
}

// What the author does with the panel's buttons.
void press(QPushButton *(SpellPanelKit::*button)() const, const char *logged)
{
    QTest::ignoreMessage(QtDebugMsg, logged);
    QTest::mouseClick((panel()->*button)(), Qt::LeftButton);
}
void ignore() { press(&SpellPanelKit::ignoreButton, "Ignore"); }
void findNext() { press(&SpellPanelKit::findNextButton, "Findnext"); }
void correct() { press(&SpellPanelKit::correctButton, "Correct"); }

// A window on a book whose editor holds `text`.
std::unique_ptr<Window1> editorWith(const QString &text)
{
    auto w = bookfixture::openShown(kBook);
    w->TextArea1->setText(text);
    w->timerconvert->setMode(0);
    return w;
}
}  // namespace

class TstSpelling : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        if (MainWindow::existing())
            MainWindow::existing()->close();
        SpellCheckerKit::setDictionaryFolder(QString("/usr/share/hunspell"));
    }

    // Start, Correct with the first guess, Ignore, the end at the top; one
    // undo step takes the correction back.
    void correctAndIgnore()
    {
        auto w = editorWith("Thiss is a tset");
        QVERIFY(w->_spellcheck_Action());
        MainWindow *sw = MainWindow::existing();
        QVERIFY(sw);
        QVERIFY(sw->isVisible());
        QCOMPARE(panel()->misspelling(), QString("Thiss"));
        QCOMPARE(panel()->wordFieldValue(), QString("Thiss"));
        QCOMPARE(selectionOf(*w), (Selection{0, 5}));

        QTRY_VERIFY(!panel()->guesses().isEmpty());
        const QString first = panel()->guesses().first();
        QVERIFY(panel()->guesses().contains("This"));
        panel()->wordField()->setText(first);
        correct();
        QCOMPARE(w->TextArea1->text(), first + " is a tset");
        const int tset = first.size() + 6;
        QCOMPARE(selectionOf(*w), (Selection{tset, 4}));
        QCOMPARE(panel()->misspelling(), QString("tset"));
        // Through the text-change handling, as typing goes.
        QVERIFY(w->ContentsChanged);
        QCOMPARE(w->timerconvert->mode(), 2);

        ignore();
        QCOMPARE(selectionOf(*w), (Selection{0, 0}));
        QCOMPARE(panel()->misspelling(), QString());
        QCOMPARE(panel()->wordFieldValue(), QString());
        // Ignored for this check: nothing is left to find.
        findNext();
        QCOMPARE(selectionOf(*w), (Selection{0, 0}));
        QCOMPARE(panel()->misspelling(), QString());

        w->TextArea1->document()->undo();
        QCOMPARE(w->TextArea1->text(), QString("Thiss is a tset"));

        // A new window makes a new checker: "tset" counts again.
        sw->close();
        QVERIFY(!MainWindow::existing());
        QVERIFY(Notifier::instance().spoken().contains("close mainwindow"));
        w->_spellcheck_Action();
        QCOMPARE(panel()->misspelling(), QString("Thiss"));
        findNext();
        QCOMPARE(panel()->misspelling(), QString("tset"));
        QVERIFY(Prompts::shownMessages().isEmpty());
    }

    void marksAroundAWord()
    {
        auto w = editorWith("Here _Thiss_ stands.");
        w->_spellcheck_Action();
        QCOMPARE(panel()->misspelling(), QString("Thiss"));
        QCOMPARE(selectionOf(*w), (Selection{6, 5}));
    }

    // After the last misspelling the check ends at the top, and a further
    // Find Next starts over.
    void endAndAgain()
    {
        auto w = editorWith("Thiss is a tset");
        w->_spellcheck_Action();
        findNext();
        QCOMPARE(selectionOf(*w), (Selection{11, 4}));
        findNext();
        QCOMPARE(selectionOf(*w), (Selection{0, 0}));
        QCOMPARE(panel()->misspelling(), QString());
        findNext();
        QCOMPARE(selectionOf(*w), (Selection{0, 5}));
    }

    // The word in the field is the one ignored; the selected misspelling
    // is only passed.
    void ignoreTheTypedWord()
    {
        auto w = editorWith("tset and tset and Thiss");
        w->_spellcheck_Action();
        QCOMPARE(selectionOf(*w), (Selection{0, 4}));
        panel()->wordField()->setText("Thiss");
        ignore();
        QCOMPARE(selectionOf(*w), (Selection{9, 4}));
        findNext();
        QCOMPARE(selectionOf(*w), (Selection{0, 0}));
    }

    // Correct replaces only the misspelling last shown; with another
    // selection it replaces nothing and goes on from the selection's end.
    void correctAfterTheSelectionMoved()
    {
        auto w = editorWith("Thiss is a tset");
        w->_spellcheck_Action();
        selectIn(*w, 6, 2);
        panel()->wordField()->setText("XX");
        correct();
        QCOMPARE(w->TextArea1->text(), QString("Thiss is a tset"));
        QCOMPARE(selectionOf(*w), (Selection{11, 4}));
        QCOMPARE(panel()->misspelling(), QString("tset"));

        // The same word selected again by hand is the misspelling shown.
        selectIn(*w, 11, 4);
        panel()->wordField()->setText("test");
        correct();
        QCOMPARE(w->TextArea1->text(), QString("Thiss is a test"));
    }

    // A misspelling longer than the word field holds (40,000 characters;
    // the field takes 32,767): Correct leaves it whole, selected, and the
    // panel says so; the label shows it shortened, so the panel keeps its
    // width. A word the author types in its place is corrected as usual.
    void overlongWordIsNotCut()
    {
        const QString longWord = QString("qwz").repeated(13334).left(40000);
        const QString text = "Here " + longWord + " stands. Thiss";
        auto w = editorWith(text);
        w->_spellcheck_Action();
        QCOMPARE(panel()->misspelling(), longWord);
        QCOMPARE(selectionOf(*w), (Selection{5, 40000}));
        QCOMPARE(panel()->wordFieldValue().size(), panel()->wordField()->maxLength());
        const int width = panel()->width();
        QVERIFY2(panel()->minimumSizeHint().width() <= width, qPrintable(QString::number(panel()->minimumSizeHint().width())));
        auto *label = panel()->findChild<QLabel *>("misspelled");
        QVERIFY(label);
        QVERIFY2(label->text().size() < 200 && label->text().contains("40000 characters"), qPrintable(label->text().left(300)));

        correct();
        QCOMPARE(w->TextArea1->text().size(), text.size());
        QVERIFY(w->TextArea1->text() == text);
        QCOMPARE(selectionOf(*w), (Selection{5, 40000}));
        QVERIFY2(panel()->notice().startsWith("not corrected") && panel()->notice().size() < 200,
                 qPrintable(panel()->notice().left(300)));
        QCOMPARE(panel()->width(), width);
        findNext();
        QCOMPARE(panel()->misspelling(), QString("Thiss"));

        // Round to the long word again; the author types a word for it.
        findNext();
        findNext();
        QCOMPARE(panel()->misspelling(), longWord);
        panel()->wordField()->selectAll();
        QTest::keyClicks(panel()->wordField(), "word");
        QCOMPARE(panel()->wordFieldValue(), QString("word"));
        correct();
        QCOMPARE(w->TextArea1->text(), QString("Here word stands. Thiss"));
        QCOMPARE(panel()->misspelling(), QString("Thiss"));
    }

    void noMisspelling()
    {
        auto w = editorWith("This is a test.\n\nAll is well.");
        selectIn(*w, 3, 4);
        w->_spellcheck_Action();
        QCOMPARE(selectionOf(*w), (Selection{0, 0}));
        QCOMPARE(panel()->misspelling(), QString());
        QCOMPARE(panel()->wordFieldValue(), QString());
        QVERIFY(Prompts::shownMessages().isEmpty());
        QVERIFY(Notifier::instance().spoken().isEmpty());
    }

    void oneChapterMode()
    {
        bookfixture::prepare(" Book\n\nAuthor" + six + "Chapter 1\n\nThiss is a tset.\n");
        auto w = bookfixture::open();
        w->chaptermenu->setMenuValue(2);
        QVERIFY(w->_StuffShowOneChapter_Action());
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
        w->_spellcheck_Action();
        QCOMPARE(panel()->misspelling(), QString("Thiss"));
        panel()->wordField()->setText("This");
        correct();
        QVERIFY(w->TextArea1->text().contains("This is a tset."));
        QCOMPARE(w->chapterView().gchapters()[w->chapterView().gshownchapter()], w->TextArea1->text());
    }

    // The panel is shown after the spelling window that owns it, as that
    // window's own tool window, so the window system keeps it over the
    // spelling window and the main window; "spellcheck" again raises it
    // with the window.
    void panelOverItsOwner()
    {
        auto w = editorWith("Thiss is a tset");
        QList<QObject *> shown;
        struct ShowOrder : QObject {
            QList<QObject *> *order;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget *>(o)->isWindow())
                    order->append(o);
                return false;
            }
        } filter;
        filter.order = &shown;
        qApp->installEventFilter(&filter);
        w->_spellcheck_Action();
        qApp->removeEventFilter(&filter);

        MainWindow *sw = MainWindow::existing();
        QVERIFY(sw);
        QVERIFY(sw->isVisible() && panel()->isVisible());
        QVERIFY2(shown.indexOf(sw) >= 0 && shown.indexOf(sw) < shown.indexOf(panel()), "the window before its panel");
        QVERIFY(panel()->windowHandle());
        QCOMPARE(panel()->windowHandle()->transientParent(), sw->windowHandle());
        QCOMPARE(sw->windowHandle()->transientParent(), w->windowHandle());

        panel()->hide();
        w->_spellcheck_Action();
        QCOMPARE(MainWindow::existing(), sw);
        QVERIFY(panel()->isVisible());
        QCOMPARE(panel()->windowHandle()->transientParent(), sw->windowHandle());
    }

    void design()
    {
        auto w = editorWith("Thiss is a tset");
        w->_spellcheck_Action();
        MainWindow *sw = MainWindow::existing();
        QCOMPARE(sw->objectName(), QString("MainWindow"));
        QCOMPARE(sw->windowTitle(), QString("spellchecking"));
        QCOMPARE(sw->size(), QSize(218, 32));
        QCOMPARE(sw->minimumSize(), sw->maximumSize());
        QCOMPARE(sw->palette().color(QPalette::Window), QColor(255, 0, 0));
        QVERIFY(sw->autoFillBackground());
        QCOMPARE(sw->windowModality(), Qt::ApplicationModal);
        QVERIFY(sw->isWindow());
        const Qt::WindowFlags f = sw->windowFlags();
        QVERIFY(f & Qt::WindowCloseButtonHint);
        QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.contains(sw->geometry()));

        // The panel: 500 wide, wholly on the screen, usable while the
        // modal window is up.
        QVERIFY(panel()->isVisible());
        QCOMPARE(panel()->width(), 500);
        QVERIFY(screen.contains(panel()->geometry()));
        // The small window is up and modal: it is the application's modal
        // window (the panel beside it stays usable, as checked above).
        QVERIFY(sw->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeModalWidget(), static_cast<QWidget *>(sw), testenv::kStateBound);

        // "spellcheck" again only brings the window to the front.
        selectIn(*w, 11, 4);
        panel()->wordField()->setText("typed");
        w->_spellcheck_Action();
        QCOMPARE(MainWindow::existing(), sw);
        QCOMPARE(selectionOf(*w), (Selection{11, 4}));
        QCOMPARE(panel()->wordFieldValue(), QString("typed"));
        QCOMPARE(panel()->misspelling(), QString("Thiss"));
    }

    void panelPlace_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("room enough") << QRect(0, 0, 1920, 1080) << QSize(500, 300) << QPoint(50, 0);
        QTest::newRow("below a top bar") << QRect(0, 28, 1920, 1052) << QSize(500, 300) << QPoint(50, 28);
        QTest::newRow("second screen's origin") << QRect(-1280, 0, 1280, 1024) << QSize(500, 300) << QPoint(-1230, 0);
        QTest::newRow("narrow screen") << QRect(0, 0, 520, 600) << QSize(500, 300) << QPoint(20, 0);
        QTest::newRow("narrower than the panel") << QRect(0, 0, 400, 600) << QSize(500, 300) << QPoint(0, 0);
    }
    void panelPlace()
    {
        QFETCH(QRect, screen);
        QFETCH(QSize, panel);
        QFETCH(QPoint, place);
        QCOMPARE(MainWindow::panelPlace(screen, panel), place);
    }

    // A misspelling further down shows on the editor's sixth visible line;
    // one near the top leaves the editor at its start.
    void sixthVisibleLine()
    {
        QStringList lines;
        for (int i = 0; i < 80; ++i)
            lines << QStringLiteral("Line %1 is here.").arg(i);
        lines[40] = "Line forty has a tset.";
        auto w = editorWith(lines.join('\n'));
        w->resize(1200, 800);
        w->_spellcheck_Action();
        const int at = w->TextArea1->text().indexOf("tset");
        QCOMPARE(selectionOf(*w), (Selection{at, 4}));
        QCOMPARE(editorlines::scrollPosition(w->TextArea1->shown()), editorlines::lineNumAtCharPos(w->TextArea1->shown(), at) - 5);
        QCOMPARE(editorlines::lineNumAtCharPos(w->TextArea1->shown(), at), 40);

        MainWindow::existing()->close();
        lines[40] = "Line forty is fine.";
        lines[2] = "Line two has a tset.";
        w->TextArea1->setText(lines.join('\n'));
        w->TextArea1->verticalScrollBar()->setValue(w->TextArea1->verticalScrollBar()->maximum());
        w->_spellcheck_Action();
        QCOMPARE(editorlines::scrollPosition(w->TextArea1->shown()), 0);
    }

    void noDictionary()
    {
        QTemporaryDir empty;
        SpellCheckerKit::setDictionaryFolder(empty.path());
        auto w = editorWith("Thiss is a tset");
        Prompts::clear();
        QVERIFY(w->_spellcheck_Action());
        const QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().startsWith("can't load or find the spellchecking stuff."));
        QVERIFY2(shown.first().contains(empty.path() + "/en_US"), qPrintable(shown.first()));
        QVERIFY(!MainWindow::existing());
        QTRY_VERIFY(!w->findChild<MainWindow *>());
        for (QWidget *t : QApplication::topLevelWidgets())
            QVERIFY2(!t->isVisible() || t == w.get(), qPrintable(t->objectName()));
        QCOMPARE(w->TextArea1->text(), QString("Thiss is a tset"));

        // With the dictionary back, the next try works.
        SpellCheckerKit::setDictionaryFolder(QString("/usr/share/hunspell"));
        w->_spellcheck_Action();
        QCOMPARE(panel()->misspelling(), QString("Thiss"));
    }
};

VAXO_TEST_MAIN(TstSpelling)
#include "tst_spelling.moc"
