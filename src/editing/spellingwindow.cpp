#include "editing/spellingwindow.h"

#include "editing/titleprotocol_editor.h"
#include "kits/notifier.h"
#include "kits/prompts.h"
#include "window/window1.h"

#include <QCloseEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace spelling {

namespace {
QPointer<MainWindow> g_window;

QRect mainScreenArea()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}
}  // namespace

// ===== The checker's events

void MySpellChecker::Event_Ignore()
{
    qDebug().noquote() << "Ignore";
    if (t)
        t->IgnoreWord();
}

void MySpellChecker::Event_FindNext()
{
    qDebug().noquote() << "Findnext";
    if (t)
        t->ContinueCheck();
}

void MySpellChecker::Event_Correct()
{
    qDebug().noquote() << "Correct";
    if (t)
        t->CorrectWord();
}

// ===== The window

MainWindow *MainWindow::existing()
{
    return g_window.data();
}

void MainWindow::showFor(Window1 *main)
{
    if (MainWindow *w = existing()) {
        w->raise();
        w->activateWindow();
        // The panel comes to the front with the window it belongs to.
        if (w->p) {
            w->p->show();
            w->p->raise();
        }
        return;
    }
    auto *w = new MainWindow(main);
    g_window = w;
    w->Event_Open();
}

MainWindow::MainWindow(Window1 *main)
    : QWidget(main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_main(main)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("spellchecking"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(218, 32);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 0, 0));
    setPalette(pal);
    setAutoFillBackground(true);
    move(mainScreenArea().center() - rect().center());
}

MainWindow::~MainWindow()
{
    if (g_window == this)
        g_window = nullptr;
}

bool MainWindow::Event_Open()
{
    // 1. The checker, with its way back to this window.
    spell = new MySpellChecker(this);
    spell->setParent(this);
    spell->t = this;
    // 2. No dictionary: say which one was looked for, and close.
    if (spell->Tag() == 0) {
        Prompts::message(QStringLiteral("can't load or find the spellchecking stuff.\n") + spell->dictionaryLookedFor()
                         + QStringLiteral(" (.aff, .dic)"));
        close();
        return false;
    }
    // 3. The panel, placed on the main screen. It is shown after this
    // window, which owns it: the window system then keeps it over this
    // window and the main window (shown before its owner, it has no owner
    // there and may open behind the main window).
    p = spell->spellingPanel();
    p->resize(500, p->sizeHint().height());
    p->move(panelPlace(mainScreenArea(), p->size()));
    show();
    p->show();
    p->raise();
    // 4.
    StartSpelling();
    return true;
}

void MainWindow::Event_Close()
{
    speak(QStringLiteral("close mainwindow"));
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    if (g_window == this)
        g_window = nullptr;
    Event_Close();
    QWidget::closeEvent(e);
}

QPoint MainWindow::panelPlace(const QRect &screen, const QSize &panel)
{
    const int left = qMin(screen.left() + 50, qMax(screen.left(), screen.right() + 1 - panel.width()));
    return {left, screen.top()};
}

void MainWindow::StartSpelling()
{
    p = spell->spellingPanel();
    p->show();
    QTextCursor c = m_main->TextArea1->textCursor();
    c.setPosition(0);
    m_main->TextArea1->setTextCursor(c);
    ContinueCheck();
}

void MainWindow::ContinueCheck()
{
    TextArea *editor = m_main->TextArea1->shown();
    const qsizetype start = editor->textCursor().selectionEnd();

    // The walk goes paragraph by paragraph from the one that holds start;
    // a word never spans two.
    QTextDocument *doc = editor->document();
    qsizetype at = -1;
    QString word;
    for (QTextBlock b = doc->findBlock(int(start)); b.isValid(); b = b.next()) {
        const QString text = b.text();
        const SpellRangeKit r = spell->checkSpellingOfString(text, qMax<qsizetype>(0, start - b.position()));
        if (r.Length > 0) {
            at = b.position() + spell->Location();
            word = text.mid(spell->Location(), spell->Length());
            break;
        }
    }

    QTextCursor c(doc);
    if (at < 0) {
        // The end: the caret to the top, the panel emptied.
        c.setPosition(0);
        editor->setTextCursor(c);
        m_shownAt = -1;
        m_shownWord.clear();
        spell->updateSpellingPanelWithMisspelledWord(QString());
        spell->setWordFieldValue(QString());
        return;
    }
    c.setPosition(int(at));
    c.setPosition(int(at + word.size()), QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    editorlines::showLinesAbove(editor, int(at), 5);
    m_shownAt = at;
    m_shownWord = word;
    spell->updateSpellingPanelWithMisspelledWord(word);
}

void MainWindow::MoveToNextWord()
{
    TextArea *editor = m_main->TextArea1->shown();
    QTextCursor c = editor->textCursor();
    const int end = c.selectionEnd();
    c.setPosition(end);
    editor->setTextCursor(c);
}

void MainWindow::CorrectWord()
{
    // Only the misspelling last shown is replaced; a selection the author
    // changed since is left alone and the check goes on from its end.
    TextArea *editor = m_main->TextArea1->shown();
    QTextCursor c = editor->textCursor();
    const bool shown = m_shownAt >= 0 && c.selectionStart() == m_shownAt && c.selectedText() == m_shownWord;
    // The field holds only the start of a word longer than it: that is no
    // correction. The word stays as it is, selected, and the panel says so.
    if (shown && !p->wordFieldIsWhole()) {
        p->tellNotCorrected();
        return;
    }
    if (shown) {
        // One undo step; the editor's text-change handling takes it like
        // typing.
        const int from = c.selectionStart(), to = c.selectionEnd();
        c.beginEditBlock();
        const QString correction = editor->textToTakeIn(spell->WordFieldValue());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        c.insertText(correction);
        c.endEditBlock();
        editor->setTextCursor(c);
        m_shownAt = -1;
        m_shownWord.clear();
        MoveToNextWord();
    }
    ContinueCheck();
}

void MainWindow::IgnoreWord()
{
    MoveToNextWord();
    spell->ignoreWord(spell->WordFieldValue());
    ContinueCheck();
}

}  // namespace spelling
