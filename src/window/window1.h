#pragma once
// The main window: it holds the program's whole state (Window1State) and
// its controls. Its methods are thin: each subsystem folder defines its own
// group of them (window1_<subsystem>.cpp) over cores without widgets.
//
// Every control is a public member named after the control and has that
// name as its objectName. Each event of a control is bound to the handler
// method `<control>_<Event>` below; the handler receives the control first.
// Handlers of subsystems that are not built yet are empty stubs gathered in
// src/window/window1_stubs.cpp.

#include "app/booksession.h"
#include "chapters/chaptermodel.h"
#include "editing/findcore.h"
#include "convert/convertedbook.h"
#include "export/outputrun.h"
#include "export/upload.h"
#include "kits/modetimer.h"
#include "kits/soundplayer.h"
#include "kits/textfile.h"
#include "qxm/render.h"
#include "window/controls.h"
#include "window/layoutcore.h"
#include "window/window1state.h"

#include <QFuture>
#include <QMainWindow>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// Named here by declaration only: a unit that uses the book preview or
// the web views includes their headers itself (they bring in the web
// engine).
class BlockTable;
class BookPageView;
class BookPreview;
class HtmlView;
class WindowThread;
namespace bookfile {
struct LoadedBook;
}
class QAction;
class QKeySequence;
class QDateTime;
template <typename T>
class QFutureWatcher;
class QPainter;
struct ControlDesign;

// The strip controls enabled only while the pointer is over them.
#define VAXO_HOVER_CONTROLS(X) \
    X(prevbutton, BevelButton) \
    X(chaptermenu, BevelButton) \
    X(nextbutton, BevelButton) \
    X(wordcount, TextField) \
    X(findbox, TextField) \
    X(previewbutton, PushButton) \
    X(fivetabs1, BevelButton) \
    X(fivetabs3, BevelButton) \
    X(fivetabs4, BevelButton) \
    X(fivetabs5, BevelButton) \
    X(fivetabs2, BevelButton) \
    X(backtofile, BevelButton) \
    X(findbutton, PushButton) \
    X(savebutton, BevelButton) \
    X(uploadbutton, BevelButton) \
    X(showurl, BevelButton) \
    X(airbutton, BevelButton) \
    X(versionnumber, BevelButton) \
    X(librarybutton, BevelButton) \
    X(textbutton, BevelButton) \
    X(htmlbutton, BevelButton) \
    X(rawbutton, BevelButton) \
    X(replacebox, TextField) \
    X(replacebutton, PushButton) \
    X(tocbutton, BevelButton) \
    X(outputbutton, BevelButton)

class ChapterView;
class CoverReader;

class Window1 : public QMainWindow, public Window1State {
    Q_OBJECT
public:
    // The one main window. Constructs it (and runs its open events) on
    // first use; later calls return the same window.
    static Window1 *instance(BookSession *session = nullptr);
    // The main window when one exists, else nullptr; never constructs.
    static Window1 *existing();

    // Construction: state at its values at construction, then Layout,
    // AddMenuHandlers and CreateControls. open() runs the controls' open
    // events (in creation order) and then Event_Open. Tests construct
    // without opening.
    // `session`: the book's session to show (the application makes it);
    // none: the window makes one of its own.
    explicit Window1(QWidget *parent = nullptr, BookSession *session = nullptr);
    ~Window1() override;
    void open();
    // The controls' open events only (open() runs them before Event_Open).
    void openControls();

    // ===== Controls, in creation order (the stacking order: a later one
    // lies above an earlier one where they overlap)
    // The editor's place: the book's text area and the chapter's, one
    // shown at a time (one-chapter mode shows the chapter's).
    EditorStack *TextArea1 = nullptr;
    HtmlView *HTMLViewer1 = nullptr;
    BookPageView *HTMLViewer2 = nullptr;
    ModeTimer *Timer1 = nullptr;
    BevelButton *prevbutton = nullptr;
    BevelButton *chaptermenu = nullptr;
    BevelButton *nextbutton = nullptr;
    BookPageView *HTMLViewer3 = nullptr;
    ListBox *Listbox1 = nullptr;
    TextField *wordcount = nullptr;
    Rectangle *Rectangle1 = nullptr;
    TextField *findbox = nullptr;
    PushButton *previewbutton = nullptr;
    HtmlView *bookshelf = nullptr;
    BevelButton *fivetabs1 = nullptr;
    BevelButton *fivetabs3 = nullptr;
    BevelButton *fivetabs4 = nullptr;
    BevelButton *fivetabs5 = nullptr;
    BevelButton *fivetabs2 = nullptr;
    BevelButton *backtofile = nullptr;
    ModeTimer *timerconvert = nullptr;
    PushButton *findbutton = nullptr;
    BevelButton *savebutton = nullptr;
    BevelButton *uploadbutton = nullptr;
    BevelButton *showurl = nullptr;
    BevelButton *airbutton = nullptr;
    Canvas *Canvas1 = nullptr;
    Canvas *Canvas2 = nullptr;
    ModeTimer *timerenabledfalse = nullptr;
    BevelButton *versionnumber = nullptr;
    ListBox *lbshelf = nullptr;
    // The book covers, a control array reached by index 0 to 33; every
    // member has the objectName "bookonshelf" and knows its index.
    std::array<Canvas *, 34> bookonshelf{};
    BevelButton *librarybutton = nullptr;
    BevelButton *textbutton = nullptr;
    BevelButton *htmlbutton = nullptr;
    BevelButton *rawbutton = nullptr;
    TextField *replacebox = nullptr;
    PushButton *replacebutton = nullptr;
    ModeTimer *timerenabledtrue = nullptr;
    BevelButton *tocbutton = nullptr;
    PopupMenu *PopupMenu1 = nullptr;
    ModeTimer *timergoload = nullptr;
    ModeTimer *timerdofurlplusagain = nullptr;
    BevelButton *outputbutton = nullptr;
    ModeTimer *timerdofind = nullptr;
    ListBox *lbsort = nullptr;
    BevelButton *sortbutton1 = nullptr;
    BevelButton *sortbutton2 = nullptr;
    BevelButton *sortbutton3 = nullptr;
    ModeTimer *timertabclose = nullptr;
    ModeTimer *timertoquit = nullptr;
    TextArea *css1 = nullptr;
    TextArea *css2 = nullptr;
    TextArea *css3 = nullptr;
    // The block table; its model can be swapped (ListBox::setDataModel).
    ListBox *lbc = nullptr;
    PdfThumbnailViewControl *PDFThumbnailView = nullptr;
    TextArea *ta2 = nullptr;
    BevelButton *BevelButton3 = nullptr;
    BevelButton *BevelButton2 = nullptr;
    BevelButton *BevelButton4 = nullptr;
    Canvas *Canvas3 = nullptr;
    PushButton *PushButton1 = nullptr;
    TextArea *htmltop = nullptr;
    BevelButton *BevelButton1 = nullptr;
    ModeTimer *timerfolderpictures = nullptr;
    BevelButton *BevelButton5 = nullptr;
    PdfViewControl *PDFView = nullptr;
    Rectangle *pdfrectangle = nullptr;
    PushButton *pdfgototoc = nullptr;
    PushButton *pdfgotohome = nullptr;
    PushButton *pdfgotoprev = nullptr;
    PushButton *pdfgotonext = nullptr;
    TextField *whichmode = nullptr;
    SoundPlayer *MoviePlayer1 = nullptr;
    Slider *pdfgotoslider = nullptr;
    TextArea *lbsorttext = nullptr;
    ListBox *lbrenumber = nullptr;
    BevelButton *lbrenumberdone = nullptr;
    BevelButton *lbrenumberdoit = nullptr;
    TextField *embedcolon = nullptr;
    ModeTimer *timermindmeld = nullptr;
    WindowThread *Thread2 = nullptr;
    ModeTimer *timerghall = nullptr;
    // The twin list of the block table, stacked below HTMLViewer1.
    ListBox *lbcc = nullptr;
    ModeTimer *timerghallload = nullptr;

    // The widget the controls live on: the window's area below the menu
    // bar. Width() and Height() are its size, the W and H of the layout.
    QWidget *content() const { return m_content; }
    int Width() const;
    int Height() const;
    // Size changes made by code: each runs the anchoring of the controls
    // and Event_Resized at once, inside the change.
    void setWidth(int w);
    void setHeight(int h);
    // The pointer's horizontal position in the content area.
    int MouseX() const;
    // The start-up size: the screen's size less 12 by 55, cut to what the
    // screen's available area can show below the title and menu bars.
    QSize startupSize() const;
    // The controls in creation order (the bookonshelf members once each).
    const std::vector<QObject *> &controlsInOrder() const { return m_controls; }

    // ===== Main window layout
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void _CreateControls3();
    // Places every control from the window's size ("resizing" while the
    // user drags an edge, "resized" when a change of size is over).
    void doresize(const QString &s);
    void Event_Resized();
    void Event_Resizing();
    bool Canvas1_MouseDown(Canvas *c, int x, int y);
    void Canvas1_MouseDrag(Canvas *c, int x, int y);
    void Canvas1_Paint(Canvas *c, QPainter &g, const QRect &area);
    void Canvas1_Open(Canvas *c);
    bool Canvas2_MouseDown(Canvas *c, int x, int y);
    void Canvas2_MouseDrag(Canvas *c, int x, int y);
    void Canvas2_Paint(Canvas *c, QPainter &g, const QRect &area);
    void Canvas2_Open(Canvas *c);
    int gskipnumber = 0;  // layouts skipped while gskipdoresize was 1
    int g1lasty = 0;      // last pointer x of the left splitter
    int g2lasty = 0;      // last pointer x of the right splitter

    // ===== Application core
    void Event_Open();
    void savebutton_Action(BevelButton *c);
    void versionnumber_Action(BevelButton *c);
    void timertoquit_Action(ModeTimer *c);
    void BevelButton4_Action(BevelButton *c);
    bool _stuffsnowball_Action();
    bool _FileAboutthisAlpha_Action();
    bool _FileCloseWindow_Action();
    bool _FileOpenBook_Action();
    bool _FileNewFile_Action();
    bool _FileOpenRecent_Action();
    bool _FileLocatevaxofolder_Action();
    bool _FileQuit_Action();
    // The window's own events (closeEvent and mousePressEvent raise them).
    // Event_Close answers false when the author cancels the closing.
    bool Event_Close();
    bool Event_CancelClose(bool appQuitting);
    bool Event_MouseDown(int x, int y);
    // Saves the book (the session's save): the window goes on. `then`
    // gets whether the book file was written and confirmed by the disk,
    // once the save's words are said; the finish sound, when asked for,
    // follows those words.
    void dosave(std::function<void(bool saved)> then = {}, bool finishSound = false);
    // What a save did, shown once, as the session tells it: its messages,
    // its words, the sound (the session then refreshes the index and
    // converts).
    void showSave(const BookSession::AfterSave &plan);
    // The one wait of the commands that read the book's headings (renumber,
    // the sorter, mind-meld, drop to tab, leaving one-chapter mode): runs
    // `then` once the saves asked for are told and the conversions under
    // way delivered, so that the index is of the text saved (or newer).
    void whenIndexUpToDate(std::function<void()> then);
    // The whole book's text as a save writes it (in one-chapter mode the
    // chapters joined, never the one chapter shown).
    QString bookText() const { return m_session->bookText(); }
    // The book's session: the book file (its load, saves, lock and
    // recovery copy), the preview and the conversion driver, the output
    // run and one-chapter mode.
    BookSession &session() { return *m_session; }
    BookFile &bookFile() { return m_session->file(); }
    BookSession *const m_session;
    // The chapters as the window shows them: the editor's mode, the chapter
    // menu and the navigator, the sorter and the renumbering preview.
    ChapterView &chapterView() { return *m_chapters; }
    const ChapterView &chapterView() const { return *m_chapters; }
    // The conversion driver's memory (the session's): the editor's text as
    // last indexed and as last converted.
    const QString &glasts;
    const QString &glastconvert;
    // Where the book file is and how it is named now (gvaf may move).
    BookFile::Names bookNames() const;
    // A run ended from outside (a signal, the session manager's request):
    // edits not saved yet go into a dated "-recovered" copy beside the book
    // (or, when that cannot be written, on the Desktop, in the home folder
    // or the temporary folder), named for the next start. Answers the
    // copy's path; empty when nothing was unsaved (or kept already) or it
    // could not be written.
    QString writeRecoveryCopy();
    // At start-up: tells the author where the recovery copies of a run that
    // was ended from outside are, once (the notes are removed).
    void tellRecoveredCopies();
    // The loaded book's paragraphs into the empty editor, styled.
    void fillEditor(const bookfile::LoadedBook &book);
    // The permission bits of the book file (-1 when there is none): the
    // save's copies and everything the output run writes get them.
    int bookPermissions() const;
    // Save from the Organization menu's "Save" (Ctrl+S).
    void dosnowball();
    // The load step of start-up: the book file into the editor, then one
    // index refresh and one conversion.
    void loadBook();
    // Quitting: arms the quit timer, which closes the window and then ends.
    void doquitter();
    // The Fonts menu that start-up appends to the menu bar.
    QMenu *FontsMenu = nullptr;
    // The window's mark of unsaved changes: the editor's text-change
    // handler sets it, every conversion clears it.
    bool ContentsChanged = false;
    // The editor's text, every character kept, line ends made geol.
    QString editorText() const;
    // The editor's text as last read, and made geol's (editorText()).
    mutable QString m_editorRaw, m_editorEol, m_editorText;

    // ===== Markup conversion
    void timerconvert_Action(ModeTimer *c);
    void BevelButton1_Action(BevelButton *c);
    // The conversion driver is the session's (BookSession: the refresh,
    // the conversion with its guards, the tick); these are the window's
    // names for its steps. doconvert: the guards, then qxmconvert.
    void doconvert();
    // The conversion proper: block table, book page, preview, render start.
    void qxmconvert(const QString &text);
    // Starts the conversion of a text, and the making of its page, on a
    // worker: a load converts the book while the editor is being filled.
    // The next qxmconvert takes the result when its input is the same.
    void convertAhead(const QString &text);
    // The book page kept: the conversion's, then the render's; a copy made
    // from the UTF-8 the session keeps.
    QString ghall();
    // Shows the book page in a preview (from its top: the html command).
    void showBookPage(BookPageView *view, bool fromTop = false);
    // The hidden centre preview waits for the right-hand one to show the
    // book page before it takes it.
    bool m_centreWaits = false;
    // What the session reads of the window, and the preview's views and
    // timers (asked when the preview is first needed).
    BookSession::Host sessionHost();
    BookPreview::Parts previewParts();
    // The window's side of what the session tells (its words, the index,
    // the conversion's and the render's steps, saves, the output run).
    void wireSession();
    // The editor's revision when the conversion under way was asked for.
    int m_convertedRevision = -1;
    // The conversion's tab labels on the five tab buttons and their menu
    // items.
    void showTabLabels(const chapters::TabLabels &tabs);
    // What every conversion and render hands back besides its rows: the
    // book title, the images folder after the fallback, the words to speak.
    void applyConversionNotes(const QString &booktitle, bool imagesFolderChanged,
                              const FolderItem &imagesFolder, const QStringList &notices);
    // The block table that lbc shows: the latest book's rows.
    BlockTable *blockTable();

    // ===== Preview rendering
    void HTMLViewer1_TitleChanged(HtmlView *c, const QString &title);
    void HTMLViewer2_TitleChanged(HtmlView *c, const QString &title);
    void HTMLViewer3_TitleChanged(HtmlView *c, const QString &title);
    bool lbc_KeyDown(ListBox *c, const QString &key);
    void lbc_Change(ListBox *c);
    bool lbc_MouseWheel(ListBox *c, int x, int y, int deltaX, int deltaY);
    void PushButton1_Action(PushButton *c);
    void BevelButton5_Action(BevelButton *c);
    void timerghall_Action(ModeTimer *c);
    void lbcc_Change(ListBox *c);
    bool lbcc_MouseWheel(ListBox *c, int x, int y, int deltaX, int deltaY);
    // The render's input for a text.
    render::Input renderInput(const QString &text);
    // The twin list's rows: the render's rows as the last cross-check
    // showed them.
    BlockTable *twinTable();
    // Scrolls the editor so that the line before block `chunk` of the book
    // page stands `offset` lines below the top. The chunk is one of the
    // page made from `source` (the text the clicked page was made from;
    // null: the editor's text): it is found there and its place carried
    // over into the editor's text.
    void dochunkjump(int chunk, int offset, const QString &source = QString());
    // Dark writing mode: black window, grey text on the strips' controls.
    void dodarkwriting();

    // ===== Chapter index and navigation
    // The index refresh (word count, chapter menu, tab data, links page,
    // slots), then a conversion; the caller says its word or none. The
    // index is made with the conversion, on its worker.
    void dotimer1action(BookSession::Refresh who);
    // Shows a text's index: the word count, the chapter menu and list, the
    // tab data, the links page and the slots.
    void showIndex(const chapters::BookIndex &index, const QString &text);
    // The text whose index is shown (shares its characters with glasts).
    QString m_indexShownFor;
    // Switches between the whole book ("all") and one chapter ("one");
    // `then` runs once the mode is the one asked for (the view's).
    void dooneorall(const QString &mode, std::function<void()> then = {});
    // Goes to the chapter menu's chosen row: editor, previews, PDF page.
    void chaptermenuaction();
    // Chooses row n of the chapter menu and goes there.
    void dochaptermenugoto(int n);
    // The previous and next chapter (next wraps to the first row).
    void doprev();
    void donext();
    // Navigation > Next Chapter (donoodle) and Prev Chapter (dopotsticker).
    void donoodle();
    void dopotsticker();
    // Shows the chapter links page in the left panel again.
    void doputgautotocinhtml1();
    // Exploration > "Actual Headers TOC": a spoken placeholder.
    void dotabsautotoc();
    // Keys that reach the window rather than a focused control.
    bool Event_KeyDown(const QString &key);
    // The chapter sorter and the renumbering preview with their panels.
    // Opens the chapter sorter, or closes it when it is open.
    void dotabschaptersorter();
    // Shows (1) or hides (2) the sorter's panel, or the renumbering one.
    void lbsortonly(int n);
    void lbrenumberonly(int n);
    // Opens the renumbering preview, or closes it when it is open.
    void dorenumberchapters();
    // Spoken placeholders: a new chapter, automatic chapter names.
    void domakeanewchapter();
    void doautoname();
    void HTMLViewer1_Open(HtmlView *c);
    void Timer1_Action(ModeTimer *c);
    void prevbutton_Action(BevelButton *c);
    void chaptermenu_Action(BevelButton *c);
    void nextbutton_Action(BevelButton *c);
    void Listbox1_Open(ListBox *c);
    bool wordcount_MouseDown(TextField *c, int x, int y);
    void wordcount_MouseUp(TextField *c, int x, int y);
    void tocbutton_Action(BevelButton *c);
    void lbsort_Change(ListBox *c);
    void lbsort_Open(ListBox *c);
    void sortbutton1_Action(BevelButton *c);
    void sortbutton2_Action(BevelButton *c);
    void sortbutton3_Action(BevelButton *c);
    void lbrenumber_Open(ListBox *c);
    void lbrenumberdone_Action(BevelButton *c);
    void lbrenumberdoit_Action(BevelButton *c);
    bool _chapterschapterstab1_Action();
    bool _chapterschapterstab2_Action();
    bool _chapterschapterstab3_Action();
    bool _chapterschapterstab4_Action();
    bool _chapterschapterstab5_Action();
    bool _chapterschapterstab6_Action();
    bool _chapterschapterstab7_Action();
    bool _chapterschapterstab8_Action();
    bool _chapterschapterstab9_Action();
    bool _chapterschapterstab10_Action();
    bool _chapterschapterstab11_Action();
    bool _chapterschapterstab12_Action();
    bool _chapterschapterstab13_Action();
    bool _chapterschapterstab14_Action();
    bool _chapterschapterstab15_Action();
    bool _chapterschapterstab16_Action();
    bool _chapterschapterstab17_Action();
    bool _chapterschapterstab18_Action();
    bool _chapterschapterstab19_Action();
    bool _chapterschapterstab20_Action();
    bool _chapterschapterstab21_Action();
    bool _chapterschapterstab22_Action();
    bool _chapterschapterstab23_Action();
    bool _chapterschapterstab24_Action();
    bool _chapterschapterstab25_Action();
    bool _chapterschapterstab26_Action();
    bool _chapterschapterstab27_Action();
    bool _chapterschapterstab28_Action();
    bool _chapterschapterstab29_Action();
    bool _chapterschapterstab30_Action();
    bool _chapterschapterstab31_Action();
    bool _chapterschapterstab32_Action();
    bool _chapterschapterstab33_Action();
    bool _chapterschapterstab34_Action();
    bool _chapterschapterstab35_Action();
    bool _chapterschapterstab36_Action();
    bool _chapterschapterstab37_Action();
    bool _chapterschapterstab38_Action();
    bool _chapterschapterstab39_Action();
    bool _chapterschapterstab40_Action();
    bool _NavigationNextChapter_Action();
    bool _stuffnoodle_Action();
    bool _NavigationPrev_Action();
    bool _stuffpotsticker_Action();
    bool _topgototop_Action();
    bool _jumper_Action();
    bool _StuffShowOneChapter_Action();
    bool _StuffShowAllChapters_Action();
    bool _Tabschaptersorter_Action();
    bool _NavigationChapterSorter_Action();
    bool _StuffRenumberChapters_Action();
    bool _tabsautoc_Action();
    bool _StuffStartNewChapter_Action();
    bool _OrganizationAutoNameChapters_Action();

    // ===== Tab pages, views and library
    // Tab page n (1 to 5) into the left panel (the five page builders).
    void dotabstab(int n);
    // Moves the editor's selection under tab chapter n's header, saves the
    // book and opens tab page n 700 ms later.
    void dodroptotab(int n);
    void dodupe();
    // The centre column's views: the editor, the book page, its source.
    void dotabstext();
    void dotabshtml();
    void dotabsraw();
    // The library view: shows the bookshelf over the window, or leaves it.
    void dotabslibrary();
    // Lays the covers out on the bookshelf for its size (while it shows).
    void dorefreshlibrary();
    // The shelf fill at the end of start-up: shelves and books into
    // lbshelf, covers and tags onto bookonshelf(1) to (33), the pictures
    // read in the background.
    void dofilllibrary();
    // True while cover pictures of the fill are still being read.
    bool coversLoading() const;
    void previewbutton_Action(PushButton *c);
    void bookshelf_Open(HtmlView *c);
    void fivetabs1_Action(BevelButton *c);
    void fivetabs1_Open(BevelButton *c);
    bool fivetabs1_DragEnter(BevelButton *c, QDragEnterEvent *item);
    bool fivetabs1_DragOver(BevelButton *c, int x, int y, QDragMoveEvent *item);
    void fivetabs1_DragExit(BevelButton *c);
    void fivetabs1_DropObject(BevelButton *c, QDropEvent *item);
    void fivetabs3_Action(BevelButton *c);
    void fivetabs3_Open(BevelButton *c);
    bool fivetabs3_DragEnter(BevelButton *c, QDragEnterEvent *item);
    bool fivetabs3_DragOver(BevelButton *c, int x, int y, QDragMoveEvent *item);
    void fivetabs3_DragExit(BevelButton *c);
    void fivetabs3_DropObject(BevelButton *c, QDropEvent *item);
    void fivetabs4_Action(BevelButton *c);
    void fivetabs4_Open(BevelButton *c);
    bool fivetabs4_DragEnter(BevelButton *c, QDragEnterEvent *item);
    bool fivetabs4_DragOver(BevelButton *c, int x, int y, QDragMoveEvent *item);
    void fivetabs4_DragExit(BevelButton *c);
    void fivetabs4_DropObject(BevelButton *c, QDropEvent *item);
    void fivetabs5_Action(BevelButton *c);
    void fivetabs5_Open(BevelButton *c);
    bool fivetabs5_DragEnter(BevelButton *c, QDragEnterEvent *item);
    bool fivetabs5_DragOver(BevelButton *c, int x, int y, QDragMoveEvent *item);
    void fivetabs5_DragExit(BevelButton *c);
    void fivetabs5_DropObject(BevelButton *c, QDropEvent *item);
    void fivetabs2_Action(BevelButton *c);
    void fivetabs2_Open(BevelButton *c);
    bool fivetabs2_DragEnter(BevelButton *c, QDragEnterEvent *item);
    bool fivetabs2_DragOver(BevelButton *c, int x, int y, QDragMoveEvent *item);
    void fivetabs2_DragExit(BevelButton *c);
    void fivetabs2_DropObject(BevelButton *c, QDropEvent *item);
    void backtofile_Action(BevelButton *c);
    void airbutton_Action(BevelButton *c);
    void lbshelf_Open(ListBox *c);
    bool lbshelf_MouseDown(ListBox *c, int x, int y);
    bool bookonshelf_MouseDown(Canvas *c, int x, int y);
    void bookonshelf_MouseDrag(Canvas *c, int x, int y);
    void bookonshelf_Open(Canvas *c);
    void bookonshelf_Paint(Canvas *c, QPainter &g, const QRect &area);
    void bookonshelf_MouseUp(Canvas *c, int x, int y);
    void librarybutton_Action(BevelButton *c);
    void textbutton_Action(BevelButton *c);
    void htmlbutton_Action(BevelButton *c);
    void rawbutton_Action(BevelButton *c);
    void timertabclose_Action(ModeTimer *c);
    bool _tabstab1_Action();
    bool _tabstab2_Action();
    bool _tabstab3_Action();
    bool _tabstab4_Action();
    bool _tabstab5_Action();
    bool _TabsText_Action();
    bool _TabsHTML_Action();
    bool _Tabsraw_Action();
    bool _TabsLibrary_Action();
    bool _TabsDroptoTab1_Action();
    bool _TabsDroptoTab2_Action();
    bool _TabsDroptoTab3_Action();
    bool _TabsDroptoTab4_Action();
    bool _TabsDroptoTab5_Action();
    bool _TabsDupe_Action();
    bool _StuffDupe_Action();

    // ===== Editing tools
    void TextArea1_TextChange(EditorStack *c);
    // The edit lock: the editor starts read-only and refuses the focus;
    // "Edit Text" unlocks it and locks it again.
    void doedittoggle();
    void TextArea1_MouseUp(EditorStack *c, int x, int y);
    bool TextArea1_MouseDown(EditorStack *c, int x, int y);
    void TextArea1_KeyUp(EditorStack *c, const QString &key);
    bool TextArea1_KeyDown(EditorStack *c, const QString &key);
    void TextArea1_Open(EditorStack *c);
    void TextArea1_GotFocus(EditorStack *c);
    void TextArea1_LostFocus(EditorStack *c);
    // Find and replace: the next match of the find field's text after the
    // selection, marked; the match before the caret replaced, and the next
    // one found a second later; the find and replace controls shown.
    void dofind();
    void doreplace();
    // The count of f's matches in text, made beside the window, and the
    // title of the find r that it completes (unless another find came
    // first).
    void countForTitle(const QString &text, const QString &f, const findcore::Find &r);
    quint64 m_finds = 0;
    void dofriendly();
    void dogoofball();
    // The previews (and the PDF view while it shows) go to the paragraph
    // that holds the caret.
    void domindmeld();
    // Italic and bold marking of the words at the selection.
    void doicecream();
    void dobaseball();
    // Css tint n (1 red, 2 gray, 3 blue) of the book page in both previews.
    void docss(int n);
    bool TextArea1_ConstructContextualMenu(EditorStack *c, QMenu *base, int x, int y);
    bool TextArea1_ContextualMenuAction(EditorStack *c, QAction *item);
    void findbox_KeyUp(TextField *c, const QString &key);
    void findbox_TextChange(TextField *c);
    void findbutton_Action(PushButton *c);
    void replacebox_KeyUp(TextField *c, const QString &key);
    void replacebox_TextChange(TextField *c);
    void replacebutton_Action(PushButton *c);
    void timerdofind_Action(ModeTimer *c);
    void timermindmeld_Action(ModeTimer *c);
    bool _stufffriendly_Action();
    bool _stuffgoofball_Action();
    bool _StuffReplaceandFindAgain_Action();
    bool _stufficecream_Action();
    bool _stuffbaseball_Action();
    bool _stuffmindmeld_Action();
    bool _Editcss1_Action();
    bool _Editcss2_Action();
    bool _Editcss3_Action();
    bool _EditRemoveAddedcss_Action();
    bool _EditEditText_Action();
    bool _spellcheck_Action();
    bool _editClear_Action();

    // ===== PDF typesetting and viewing
    // The typesetting run: the book of the editor's text at the command
    // into <Desktop>/<gmyfilename>-pdf/<gdafilename>.pdf, with the editor's
    // text beside it as <gdafilename>.txt, made beside the window (the
    // output run's PDF alone); when it ends it fills the page record
    // (columns 5, 10, 11), the heading menu and the slider's range, then
    // starts timergoload. A start while a run is under way is refused.
    void create();
    // The book the PDF shown was typeset from (its rows hold the PDF's page
    // numbers in the link column) until the next run or the next book
    // delivered replaces it (it is let go then), and those rows (the block
    // table's while no such book is held).
    ConvertedBookRef m_pdfBook;
    const ConvertedBook::Rows &pdfRows();
    // Loads the last typeset PDF (<gdafilename>.pdf in the folder
    // <gmyfilename>-pdf on the Desktop) into the PDF panel.
    void goload();
    // Puts a PDF into the view and shows the panel; answers whether it did.
    // No file, or a missing one, hides the panel; a file without a page
    // changes nothing.
    bool doputpdfinpdfview(const FolderItem &file);
    // Shows, enables and focuses the PDF view on page `page` (counted from
    // 1; 1 or less is the first page, past the end the last).
    void dopdfview(int page);
    void PopupMenu1_Open(PopupMenu *c);
    void PopupMenu1_Change(PopupMenu *c);
    void timergoload_Action(ModeTimer *c);
    void timerdofurlplusagain_Action(ModeTimer *c);
    void PDFThumbnailView_Open(PdfThumbnailViewControl *c);
    bool PDFView_KeyDown(PdfViewControl *c, const QString &key);
    void PDFView_Open(PdfViewControl *c);
    void pdfgototoc_Open(PushButton *c);
    void pdfgototoc_Action(PushButton *c);
    void pdfgotohome_Open(PushButton *c);
    void pdfgotohome_Action(PushButton *c);
    void pdfgotoprev_Open(PushButton *c);
    void pdfgotoprev_Action(PushButton *c);
    void pdfgotonext_Open(PushButton *c);
    void pdfgotonext_Action(PushButton *c);
    void pdfgotoslider_ValueChanged(Slider *c);

    // The output run as the window shows it: the title before the run
    // and the last step told in it (the run itself is the session's).
    struct OutputTitle {
        QString before, lastStep;
    };
    OutputTitle m_outputTitle;
    // The book's text that writes cut short left in temporary files, for
    // the start's offer once the book is loaded.
    QStringList m_leftTexts;
    void startOutput(bool ebooks);
    // The end of a run in the window: the title put back, then what it
    // made and what it tells.
    void finishOutput(const BookSession::OutputMade &made);
    // The end of a run's typesetting in the window: its layout values, the
    // heading menu's rows, the page record, its words, the slider's range,
    // the blank page over the editor and the PDF's load; then what it tells.
    void showTypesetting(const BookSession::OutputMade &made);

    // ===== E-book export and upload
    // The upload: the editor's text at the command posted beside the
    // window (which stays free); the link, the buttons and the words come
    // when the answer comes, at most uploadBoundMs later. A second upload
    // meanwhile is refused, in words; an output run may go on beside it.
    void doupload();
    void douniverse();
    // Where the upload stands (Idle when none was made yet).
    Upload::State uploadState() const { return m_upload ? m_upload->state() : Upload::State::Idle; }
    // Where uploads go (empty: upload::configuredEndpoint()) and how long
    // one may take in all; tests point them at a server of their own.
    QString uploadEndpoint;
    int uploadBoundMs = Upload::kDefaultBoundMs;
    Upload *m_upload = nullptr;  // made by the first upload; a window's going ends it, untold
    // Steps 4 to 6 of the upload, when its answer (or none) has come.
    void uploadAnswered(const Upload::Result &r);

    // A command refused while its like runs: the word is spoken and the
    // sentence written into the title, where it stays at least as long as
    // the hold (the timer "titlenoticehold", 3 s): what the output run
    // tells meanwhile (its steps, its end) goes beneath the notice and
    // shows when the hold lapses. Anything else that writes the title
    // writes it at once.
    void refuse(const QString &word, const QString &sentence);
    struct TitleNotice {
        QTimer *hold = nullptr;  // runs while the notice holds the title; made with the first
        QString text;            // the notice
        QString beneath;         // the title as the run has it beneath the notice
        bool rewritten = false;  // the run wrote beneath it: shown when the hold lapses
    };
    TitleNotice m_titleNotice;
    // Whether a notice holds the title now (shown, and its hold running).
    bool titleHeld() const;
    // The title as the output run sees it: beneath a notice that holds it.
    QString runTitle() const;
    // Writes the output run's title text: at once, or beneath a notice.
    void showRunTitle(const QString &text);
    // The output run: beep, the PDF, the e-book files, the finish sound.
    // The products are made beside the window from the book of the
    // editor's text at the command (in one-chapter mode the whole book as
    // a save writes it): the window stays free, the title tells the run's
    // steps, and the words, messages and sound come when it ends.
    void dopdf();
    void doelectric();
    bool outputRunning() const { return m_session->outputRunning(); }
    // Stops the run under way (the window goes, a signal) without waiting
    // for it: it stops between two rows of its typesetting (no PDF written)
    // or between two files of its e-books (the product not renewed);
    // nothing of it is told.
    void stopOutput() { m_session->stopOutput(); }
    // Steps 3 to 12 of the output run, for the book kept, at once: the EPUB
    // folder, the HTML5 pages and the mobi set on the Desktop. Answers what
    // was not written, one line each ("path (reason)"); empty when
    // everything was. The web pictures that could not be copied into the
    // e-books go to *notCopied the same way.
    QStringList dowriteebooks(QStringList *notCopied = nullptr);
    // Plays the finish sound and readies it for the next time.
    void dofinishsound();
    void uploadbutton_Action(BevelButton *c);
    void showurl_Action(BevelButton *c);
    void outputbutton_Action(BevelButton *c);
    void MoviePlayer1_Open(SoundPlayer *c);
    void MoviePlayer1_Play(SoundPlayer *c);
    bool _stuffelectric_Action();
    bool _stuffuniverse_Action();

    // ===== Menus and window chrome (the menu bar itself: mainmenubar.h)
    void AddMenuHandlers();
    // Runs the handler registered under `name` (compared without regard to
    // case); false when no handler carries the name. Every menu entry
    // reaches its handler through here.
    bool dispatchMenuCommand(const QString &name);
    // The registered handler names, in the table's order.
    static QStringList menuHandlerNames();
    // For tests: when set, a dispatch calls this with the registered name
    // instead of the handler.
    std::function<bool(const QString &name)> menuCommandRecorder;
    // The menu enabling pass: the automatic enabling, then the table of
    // the sorter's state and the editor mode. Runs before a menu opens and
    // whenever the sorter, the renumbering panel or the mode changes.
    void Event_EnableMenuItems();
    // The button auto-hide: a pointer move at y (content coordinates) shows
    // or hides a band's strip controls while galwaysshowbuttons is not 1.
    void Event_MouseMove(int x, int y);
    void togglealwaysshowbuttons();
    // The controls of the two button strips and their neighbours, by what
    // they take part in: any of the roles given.
    enum StripRole {
        StripButton = 1,        // the 24 controls of the two button strips
        StripEnablingPass = 2,  // enabled and disabled by the start-up pass
        StripSizedAtOpen = 4,   // text size 12 when the window opens
        StripSizedByWidth = 8,  // text size following the window's width
        StripTopBand = 16,      // shown by the pointer in the top band
        StripBottomBand = 32,   // shown by the pointer in the bottom band
        StripHiddenInMiddle = 64,  // hidden by the pointer in the middle band
    };
    QList<QWidget *> stripControls(int roles) const;
    // The strip controls that the pointer enables: name_MouseEnter enables
    // the control, name_MouseExit disables it (window1_chrome.cpp).
#define VAXO_HOVER_HANDLERS(name, Type) \
    void name##_MouseEnter(Type *c);    \
    void name##_MouseExit(Type *c);
    VAXO_HOVER_CONTROLS(VAXO_HOVER_HANDLERS)
#undef VAXO_HOVER_HANDLERS
    void timerenabledfalse_Action(ModeTimer *c);
    void timerenabledtrue_Action(ModeTimer *c);
    bool _StuffAlwaysShowButtons_Action();

    // ===== Side windows and pictures
    void Rectangle1_Open(Rectangle *c);
    bool Rectangle1_DragEnter(Rectangle *c, QDragEnterEvent *item);
    void Rectangle1_MouseEnter(Rectangle *c);
    bool Rectangle1_DragOver(Rectangle *c, int x, int y, QDragMoveEvent *item);
    void Rectangle1_DragExit(Rectangle *c);
    void BevelButton3_Action(BevelButton *c);
    void BevelButton3_Open(BevelButton *c);
    void BevelButton3_DropObject(BevelButton *c, QDropEvent *item);
    bool BevelButton3_DragEnter(BevelButton *c, QDragEnterEvent *item);
    void BevelButton2_Action(BevelButton *c);
    void Canvas3_Open(Canvas *c);
    void Canvas3_DropObject(Canvas *c, QDropEvent *item);
    bool Canvas3_DragOver(Canvas *c, int x, int y, QDragMoveEvent *item);
    void Canvas3_DragExit(Canvas *c);
    bool Canvas3_DragEnter(Canvas *c, QDragEnterEvent *item);
    void timerfolderpictures_Action(ModeTimer *c);
    // Shows the external-link window for the page's message `text`.
    void doexternallink(const QString &text);
    // The window's own drag events (dragEnterEvent and dropEvent raise
    // them for the kinds the window registered for); the action is the
    // drop action proposed. Event_DragEnter answers true to refuse.
    bool Event_DragEnter(QDragEnterEvent *item, int action);
    void Event_DropObject(QDropEvent *item, int action);
    // The picture drawn over the window's background colour, at the
    // content area's top-left corner; not saved.
    QPixmap Backdrop() const { return m_backdrop; }
    void setBackdrop(const QPixmap &picture);
    // The picture chooser's fill: its menu lists the pictures of the
    // program's resources, whose URLs the status line gains.
    void lookinside();

signals:
    // The quit timer asks the application to end (exit status 0).
    void quitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    QObject *createControl(const ControlDesign &design);
    void createCover(int index, int left, int top, int tabIndex);
    void assignControls();
    // The chapters' view over the controls (CreateControls makes it).
    void makeChapterView();
    void bindEvents();
    int menuBarHeightFor(int width) const;
    // The layout: every placed control's geometry as it stands, and
    // writing a placement back (negative widths and heights shown as 0).
    layoutcore::Rects currentRects() const;
    void applyPlacement(const layoutcore::Placement &p);
    // One splitter drag step: the rule places the columns for the pointer
    // at x (in the splitter), lasty keeps where the drag stands.
    using SplitterRule = layoutcore::DragStep (*)(int x, int width, const layoutcore::Rects &rects);
    void splitterDrag(Canvas *c, int x, int &lasty, SplitterRule rule);
    // After a change of the window's size: the anchored controls follow
    // the edges they are locked to.
    void sizeChanged();

    static Window1 *s_instance;
    ChapterView *m_chapters = nullptr;  // made with the controls
    CoverReader *m_coverReader = nullptr;  // made by the first shelf fill
    QWidget *m_content = nullptr;
    std::vector<QObject *> m_controls;
    std::vector<std::function<void()>> m_openEvents;
    std::array<QWidget *, layoutcore::IdCount> m_placed{};  // by layout id
    std::vector<QWidget *> m_anchored;  // controls locked to a right or bottom edge
    ModeTimer *m_resizeDebounce = nullptr;
    QSize m_laidOutSize;  // the content size the controls were last anchored to
    bool m_codeResize = false;
    QPixmap m_backdrop;
    QObject *m_backdropPainter = nullptr;  // made with the first backdrop
};
