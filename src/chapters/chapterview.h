#pragma once
// The chapters as the window shows them: the editor's mode (the whole book
// or one chapter, and the ways between), the toggle row and the jumper,
// the chapter menu and its forty slots, the navigator, the chapter sorter
// and the renumbering preview with their panels, and the keys typed during
// the way in. It owns their state and commands; the book's chapters and
// its saves are the session's. It is made from the session and the
// widgets it drives, and asks the window for the little else it needs
// through its Host.
//
//     ChapterView view(session, widgets, host);
//     view.dooneorall("one");                 // mode() == OnTheWayIn, then OneChapter
//     view.chaptermenuaction();               // the chosen row: editor, previews, PDF page
//     view.menuEnabling();                    // what the menus enable now (the mode, the sorter)

#include "chapters/chaptermode.h"
#include "chapters/chaptermodel.h"
#include "window/controls.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <vector>

class BookSession;
class HtmlView;
class KeyHold;
class PanelLock;
class QAction;
class QKeySequence;
class QMenu;

class ChapterView : public QObject {
    Q_OBJECT
public:
    using Mode = chaptermode::Mode;

    // The widgets the view drives (the window's controls).
    struct Widgets {
        QWidget *window = nullptr;  // keeps the keys of a disabled menu
        controls::EditorStack *editor = nullptr;  // TextArea1
        controls::BevelButton *chaptermenu = nullptr;
        controls::ListBox *chapterList = nullptr;  // Listbox1, the hidden chapter list
        HtmlView *leftPanel = nullptr;             // HTMLViewer1: the panels lie over it
        HtmlView *rightPreview = nullptr;          // HTMLViewer2
        HtmlView *centrePreview = nullptr;         // HTMLViewer3
        controls::ListBox *lbsort = nullptr;
        controls::TextArea *lbsorttext = nullptr;
        controls::BevelButton *sortbutton1 = nullptr, *sortbutton2 = nullptr, *sortbutton3 = nullptr;
        controls::ListBox *lbrenumber = nullptr;
        controls::BevelButton *lbrenumberdoit = nullptr, *lbrenumberdone = nullptr;
        // What an open panel hides (the strip buttons, the editor, the
        // previews, the link button) and shows again when it closes.
        QList<QWidget *> working;
        // Shown with the working controls when the panels close (the
        // splitters).
        QList<QWidget *> splitters;
        // The controls an open panel disables, and those whose input alone
        // it holds back (the editor and the drop areas).
        QList<QObject *> locked, inputLocked;
    };
    // What the view asks of the window.
    struct Host {
        std::function<QString()> editorText;  // the text of the editor shown, line ends made eol
        std::function<void(const QString &)> setTitle;
        // The save (then: whether it was written) and the wait for the
        // index of the book saved.
        std::function<void(std::function<void(bool)>)> save;
        std::function<void(std::function<void()>)> whenIndexUpToDate;
        // The menus' enabling pass (it reads menuEnabling()).
        std::function<void()> enableMenuItems;
        // A shown PDF view goes to the page of a heading's caption.
        std::function<void(const QString &caption)> pdfToCaption;
        // The menu bar's entries and menus by name, and all its entries.
        std::function<QAction *(const QString &)> actionNamed;
        std::function<QMenu *(const QString &)> menuNamed;
        std::function<QList<QAction *>()> menuEntries;
        // The hidden chapter list takes the index's rows (shared).
        std::function<void(const QStringList &)> listRows;
    };
    ChapterView(BookSession &session, const Widgets &widgets, Host host, QObject *parent = nullptr);
    ~ChapterView() override;

    // ----- The mode
    Mode mode() const { return m_mode; }
    // One chapter shown (the session's mode), or shown or on its way.
    bool oneChapterShown() const;
    bool oneChapterChosen() const { return chaptermode::oneChosen(m_mode); }
    // The session's one-chapter state by its described names: the mode
    // ("all" or "one"), the chapters (element 0 empty, element k chapter
    // k), the element shown (-1 in whole-book mode), the whole book as last
    // joined or loaded.
    const QString &gallorone() const;
    const QStringList &gchapters() const;
    const int &gshownchapter() const;
    const QString &gwhole() const;
    // While the view puts a text into the editor (a chapter, the book back):
    // its change is no edit of the author's.
    bool puttingText() const { return m_putting; }
    // What the menus enable now: the mode's pass with the sorter's state.
    QList<chaptermode::Enabling> menuEnabling() const;
    // Whether an open panel holds the entry disabled.
    bool holds(const QAction *a) const;

    // Switches between the whole book ("all") and one chapter ("one");
    // `then` runs once the mode is the one asked for (a way in may end
    // after the call: its chapters are cut beside the window). Given up
    // meanwhile, `then` never runs.
    void dooneorall(const QString &mode, std::function<void()> then = {});
    // The toggle item: to the other mode, saying where.
    void jumper();
    // The editor's text changed: in one chapter the change goes back into
    // the chapter shown (true); else it is the book's (false).
    bool takeChapterEdit();

    // ----- The index and the navigator
    // The index's rows into the chapter menu and the hidden list, the
    // first row chosen after start-up, the forty slots named.
    void showIndex(const chapters::BookIndex &index);
    // Goes to the chapter menu's chosen row: editor, previews, PDF page.
    void chaptermenuaction();
    void dochaptermenugoto(int n);
    void doprev();
    void donext();
    // Slot n of the chapter menu (a slot past the last section: nowhere).
    void goToSlot(int n);
    // Keys that reach the window rather than a focused control.
    bool keyDown(const QString &key);

    // ----- The sorter and the renumbering preview
    void dotabschaptersorter();
    void lbsortonly(int n);
    void lbrenumberonly(int n);
    void dorenumberchapters();
    bool textCommandsLocked() const;
    void sorterListOpened();
    void sorterRowChosen();
    void sorterSave();
    void renumberOpened();
    // The sorter's selection handler ignores what filling its list does.
    int gsortboxshutup = 0;

signals:
    // The mode changed (the menus, the toggle row and the jumper follow).
    void modeChanged(chaptermode::Mode mode);

private:
    // The mode's steps, one after the other; the toggle row, the jumper
    // and the menus follow once, to where they end.
    void step(std::initializer_list<chaptermode::Event> events);
    void setToggleRow(const QString &text);
    int chapterToShow(const QList<int> &sections, int last) const;
    void showOneChapter(int shown);
    void putBackWholeBook(const QString &text);
    void backToChapter(const QStringList &book, int shown, int chosen);
    void runWhenChapterShown();
    void releaseKeys();
    QAction *commandOfKey(const QKeySequence &key) const;
    void fillSorterList();
    void openRenumbering();
    void lockTextCommands();
    void enableMenus(bool on);
    void keepKeysOfDisabledMenu();
    enum class Panel { None, Sorter, Renumber };
    void showPanel(Panel panel);

    BookSession &m_session;
    const Widgets m_w;
    const Host m_host;
    Mode m_mode = Mode::WholeBook;
    bool m_putting = false;
    int m_waysBack = 0;  // ways back whose positioning waits for the saved book's index
    KeyHold *m_keyHold = nullptr;
    std::vector<std::function<void()>> m_whenChapterShown;
    PanelLock *m_panelLock = nullptr;  // made when a panel first opens
};
