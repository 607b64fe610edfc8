#pragma once
// The program's menu bar: five menus (File, Edit, Exploration,
// Organization, Navigation) built from one table. Every menu and entry is a
// QMenu or QAction whose objectName is its name; a separator is a separator
// action. Each action keeps the shortcut as the table writes it in the property
// "KeyboardShortcut" ("Cmd+w") and its automatic-enabling flag in
// "AutoEnable"; "Cmd" is Ctrl here and "Option" Alt.
//
// Choosing an entry runs nothing by itself: the window binds the entries to
// its handlers. The standard editing entries (Undo, Cut, Copy, Paste,
// Select All) act on the text control that has the focus.

#include <QMenuBar>

class QAction;
class QMenu;

class MainMenuBar : public QMenuBar {
    Q_OBJECT
public:
    // The program's one menu bar, built on first use; the same object
    // until its window deletes it.
    static MainMenuBar *instance();

    // A menu or entry by name, compared without regard to case.
    QMenu *menuNamed(const QString &name) const;
    QAction *actionNamed(const QString &name) const;

    // Whether the entry is one of the standard editing entries (bound
    // here, not by the window).
    static bool isStandard(const QString &name);

    // The key sequence of a shortcut as the table writes it ("Cmd+Option+1" gives
    // Ctrl+Alt+1); empty for an empty text.
    static QKeySequence keySequence(const QString &written);

    // One row of the table.
    enum class Kind { Menu, Command, Separator, About, Quit, Slot };
    struct Entry {
        Kind kind;
        const char *name;
        const char *caption;
        const char *shortcut;  // as written ("Cmd+w"); "" for none
    };
    // The table in order: each menu row is followed by its entries.
    static QList<Entry> table();

private:
    MainMenuBar();
    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();
    void Untitled4();
    void build(int menuIndex);
};
