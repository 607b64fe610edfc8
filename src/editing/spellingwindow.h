#pragma once
// The spelling window: a small red movable modal window ("spellchecking")
// that owns a spell checker and walks the main window's editor one
// misspelling at a time. Each misspelling found is selected in the editor,
// shown on the editor's sixth visible line and handed to the checker's
// panel, whose buttons correct it, ignore it or go on to the next one.
// One window at a time: "spellcheck" makes it (and starts at the top) or
// brings the open one to the front. Closing it ends the check; the next
// "spellcheck" makes a new window with a new checker.
//
// Positions are QString indexes into the editor's text.

#include "editing/spellcheckerkit.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class Window1;

namespace spelling {

class MainWindow;

// The checker of the spelling window: each panel event is written to the
// debug log and handed to the window.
class MySpellChecker : public SpellCheckerKit {
    Q_OBJECT
public:
    explicit MySpellChecker(QWidget *panelOwner)
        : SpellCheckerKit(panelOwner)
    {
    }
    MainWindow *t = nullptr;  // the window that owns this checker

protected:
    void Event_Ignore() override;
    void Event_FindNext() override;
    void Event_Correct() override;
};

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // The open spelling window, or nullptr.
    static MainWindow *existing();
    // What "spellcheck" does: brings the open window to the front, or
    // makes one over `main`, runs its open event and shows it.
    static void showFor(Window1 *main);

    explicit MainWindow(Window1 *main);
    ~MainWindow() override;

    // Makes the checker, shows this window and then its panel over it,
    // then starts at the top. False (and the window closed) when no
    // dictionary could be loaded.
    bool Event_Open();
    void Event_Close();

    void ContinueCheck();
    void StartSpelling();
    void CorrectWord();
    void IgnoreWord();

    MySpellChecker *spell = nullptr;  // made and owned by the window
    SpellPanelKit *p = nullptr;       // the checker's panel

    // Where the panel goes: 50 points in from the screen's left edge, as
    // high as the screen lets it, and wholly on the screen.
    static QPoint panelPlace(const QRect &screen, const QSize &panel);

protected:
    void MoveToNextWord();
    void closeEvent(QCloseEvent *e) override;

private:
    Window1 *m_main;
    // The misspelling last shown (position -1: none).
    qsizetype m_shownAt = -1;
    QString m_shownWord;
};

}  // namespace spelling
