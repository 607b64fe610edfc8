#pragma once
// The main window's control classes: thin Qt widgets with the properties
// the window's code works with (captions, rows and menu values, text sizes
// in pixels, colours) and one hook per event. The window binds each hook to
// its handler method `<control>_<Event>`; a hook that is not bound does
// nothing. Handlers with a Boolean result tell the control whether they
// consumed the event.

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDropEvent>
#include <QMenu>
#include <QLineEdit>
#include <QPdfView>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QTextCharFormat>
#include <QPlainTextEdit>
#include <QTreeView>

#include "pdf/pdfthumbnails.h"

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QKeyEvent;
class QStackedLayout;
class QMouseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDragLeaveEvent;
class QDropEvent;

namespace controls {

// Text size in pixels ("TextSize"): sets the font's pixel size and keeps
// the value, so textSize() reads back what was set.
void setTextSize(QWidget *w, double size);
double textSize(const QWidget *w);

// Colours through the widget's palette: BackColor fills the control's
// background (base for text controls, button face for buttons).
void setBackColor(QWidget *w, const QColor &c);
QColor backColor(const QWidget *w);
void setTextColor(QWidget *w, const QColor &c);
QColor textColor(const QWidget *w);

// The key of a key event as the window's key handlers receive it: the typed
// character, or for the navigation keys the classic one-character codes
// (Home 1, Enter 3, End 4, Backspace 8, Tab 9, Page Up 11, Page Down 12,
// Return 13, Escape 27, Left 28, Right 29, Up 30, Down 31, Delete 127).
QString keyText(const QKeyEvent *e);

// Pixel widths of list columns from a width list such as
// "10%,3%,*,7%": percentages of the total, a "*" takes what the others
// leave (shared when there are several), a plain number is pixels; columns
// beyond the list share what is left. Widths are cut toward zero, never
// below 0.
QList<int> columnPixelWidths(const QString &widthList, int columns, int total);

// Mouse-enter and mouse-exit hooks; they fire on disabled controls too, as
// the hover enabling of the window's chrome needs.
struct HoverHooks {
    std::function<void()> onMouseEnter, onMouseExit;
    // Raises MouseEnter or MouseExit for an Enter or Leave event.
    void hover(const QEvent *e) const;
};

// A drag or drop taken as a copy, never as a move, so the source keeps its
// data (text dragged out of the editor stays in the book); refused when
// the source offers no copy.
void acceptAsCopy(QDropEvent *e);

// Drag and drop hooks. A control takes drags only after setAcceptDrops;
// DragEnter and DragOver return true to refuse the drag (false accepts).
struct DragHooks {
    std::function<bool(QDragEnterEvent *)> onDragEnter;
    std::function<bool(int x, int y, QDragMoveEvent *)> onDragOver;
    std::function<void()> onDragExit;
    std::function<void(QDropEvent *)> onDropObject;

    // Whether the DragEnter or DragOver hook refuses the drag.
    bool refusesEnter(QDragEnterEvent *e) const;
    bool refusesMove(QDragMoveEvent *e) const;
    void dragLeave() const;
    // A drop is taken, as a copy, after the DropObject hook.
    void drop(QDropEvent *e) const;
};

// A control that hands the drags it receives to its drag hooks: a drag is
// accepted (by acceptDrag, as a copy) unless a hook refuses it.
template <typename Base>
class DropTarget : public Base, public DragHooks {
public:
    using Base::Base;

protected:
    // How a drag that no hook refuses is taken.
    virtual void acceptDrag(QDropEvent *e) { acceptAsCopy(e); }
    void dragEnterEvent(QDragEnterEvent *e) override
    {
        if (refusesEnter(e))
            e->ignore();
        else
            acceptDrag(e);
    }
    void dragMoveEvent(QDragMoveEvent *e) override
    {
        if (refusesMove(e))
            e->ignore();
        else
            acceptDrag(e);
    }
    void dragLeaveEvent(QDragLeaveEvent *) override { dragLeave(); }
    void dropEvent(QDropEvent *e) override { drop(e); }
};

// A press that the MouseDown hook claims (returns true) sends the release
// to MouseUp; an unclaimed press goes on to the control's own handling.
struct MouseHooks {
    std::function<bool(int x, int y)> onMouseDown;
    std::function<void(int x, int y)> onMouseUp;
    // Whether the press or release was the hooks' (the event is then
    // accepted); false leaves it to the control.
    bool claimPress(QMouseEvent *e);
    bool claimRelease(QMouseEvent *e);
    bool pressClaimed() const { return m_claimed; }

private:
    bool m_claimed = false;
};

// Push button ("PushButton"): a caption shown as written ("&" is not an
// access key), Action on a click.
class PushButton : public QPushButton, public HoverHooks {
    Q_OBJECT
public:
    explicit PushButton(QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    int buttonStyle() const { return m_style; }
    void setButtonStyle(int style) { m_style = style; }

    std::function<void()> onAction;

protected:
    bool event(QEvent *e) override;
    // A click: raises Action (a bevel button with a menu pops it up).
    virtual void act();

private:
    QString m_caption;
    int m_style = 0;
};

// Bevel button ("BevelButton"): a push button that may carry a drop-down
// menu of rows. With a menu, a click pops the rows up; choosing row i sets
// MenuValue to i and then raises Action. MenuValue set by code raises
// nothing. A MenuValue below 0 names no row.
class BevelButton : public DropTarget<PushButton> {
    Q_OBJECT
public:
    explicit BevelButton(QWidget *parent = nullptr);

    bool hasMenu() const { return m_hasMenu; }
    void setHasMenu(bool on) { m_hasMenu = on; }
    int bevel() const { return m_bevel; }
    void setBevel(int bevel) { m_bevel = bevel; }

    int menuValue() const { return m_menuValue; }
    void setMenuValue(int v) { m_menuValue = v; }
    int rowCount() const { return int(m_rows.size()); }
    QString rowText(int row) const;   // empty for a row that does not exist
    void setRowText(int row, const QString &text);
    void addRow(const QString &text);
    void deleteAllRows();
    // Every row at once (shared with the list given).
    void setRows(const QStringList &rows);
    QStringList rows() const { return m_rows; }

    // A button that stands for nothing (a tab button without its tab
    // chapter, a link button without a link) stays hidden whatever shows
    // it, until it stands for something again.
    bool standsForNothing() const { return m_standsForNothing; }
    void setStandsForNothing(bool on);
    void setVisible(bool visible) override;

    // What the user does by choosing row `row` from the drop-down menu.
    void chooseRow(int row);
    // The drop-down menu while it is shown (tests), else nullptr.
    QMenu *shownMenu() const { return m_menu; }

protected:
    void act() override;

private:
    QStringList m_rows;
    QPointer<QMenu> m_menu;
    int m_menuValue = 0;
    int m_bevel = 0;
    bool m_hasMenu = false;
    bool m_standsForNothing = false;
};

// One-line text field ("TextField").
class TextField : public QLineEdit, public HoverHooks, public MouseHooks {
    Q_OBJECT
public:
    explicit TextField(QWidget *parent = nullptr);

    std::function<void()> onTextChange;
    std::function<void(const QString &key)> onKeyUp;

protected:
    bool event(QEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
};

// Multi-line styled text area ("TextArea") over QPlainTextEdit: its text
// is styled (fonts, sizes and colours of runs), and its layout counts the
// lines of every paragraph, so a text of any length is shown and scrolls
// from start to end; its scroll bar counts lines, not pixels (a paragraph
// not yet laid out counts one). Line spacing is a factor of the single line
// height (1.4 gives 140 %); it is applied to the text present when it is
// set and to text set through setText.
class TextArea : public QPlainTextEdit, public MouseHooks {
    Q_OBJECT
public:
    explicit TextArea(QWidget *parent = nullptr);

    double lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double factor);
    // Applies the line spacing to the whole text again (after code has put
    // new blocks in by other means).
    void applyLineSpacing();
    // Gives the cursor's block the line spacing; the blocks that text
    // inserted there makes keep it (a whole text goes in without a pass
    // over every block afterwards).
    void spaceBlock(QTextCursor &c) const;
    // The whole text as written, every character kept (no-break spaces
    // and the four of textToHold below included); each paragraph break
    // and each line break typed reads as the area's line end ("\n"
    // unless set otherwise). It is kept up as the text changes and handed
    // out shared: reading it copies nothing (editing/charwatch.h).
    // setText takes "\r\n", "\r" and "\n" as paragraph breaks and
    // leaves the caret at the start.
    QString text() const;
    // Text that code puts into the document goes through one of these,
    // so that text() reads every character back: the four characters the
    // document would take for breaks of its own (U+2028, U+2029, U+FDD0,
    // U+FDD1; editing/keptchars.h) go in as stand-ins. textToHold gives
    // what to put in as the document's whole new text (put in right after
    // the old text is removed): its stand-ins are chosen for it.
    // textToInsert gives what to put in among the document's text, with
    // the document's stand-ins; none when the text holds one of them
    // itself (only a whole new text keeps it then).
    QString textToHold(const QString &text);
    std::optional<QString> textToInsert(const QString &text);
    // What to put in among the document's text, also a text that holds one
    // of the document's stand-ins itself: the document then stands in with
    // others first, its own changed to them as an edit that undo takes
    // back with the insert (call it inside the insert's edit block, and
    // place the caret once that block has ended: the area's may have moved).
    QString textToTakeIn(const QString &text);
    void setText(const QString &text);
    QString lineEnd() const { return m_lineEnd; }
    void setLineEnd(const QString &eol) { m_lineEnd = eol; }
    // The format of what the author types: set, every paragraph break
    // typed starts a paragraph in it at the area's line spacing, and text
    // typed where the text has no font of its own takes it.
    void setTypingFormat(const QTextCharFormat &format);
    // The colour of what is typed next (over a selection: of the selection).
    void setTextColor(const QColor &c);
    // The Tab key moves the focus unless tabs are accepted.
    void setAcceptTabs(bool on) { setTabChangesFocus(!on); }
    // A second text for the area: an empty document set up as the area's
    // is, and the swap that shows it in place of the one shown (which is
    // handed back, its text and layout as they were, to be shown again by
    // another swap). A swap changes the text shown but is no TextChange.
    std::unique_ptr<QTextDocument> newDocument() const;
    std::unique_ptr<QTextDocument> swapDocument(std::unique_ptr<QTextDocument> next);
    // The selection is not drawn while the editor lacks the focus.
    void setHideSelection(bool on);

    // TextChange: some character was typed, deleted or replaced, by the
    // author or by code (a change of formats alone is none).
    std::function<void()> onTextChange, onGotFocus, onLostFocus;
    std::function<bool(const QString &key)> onKeyDown;
    std::function<void(const QString &key)> onKeyUp;
    // The context menu: ConstructContextualMenu fills `menu` (shown when it
    // returns true and the menu has entries, else the editor's own menu
    // shows); ContextualMenuAction gets the chosen entry.
    std::function<bool(QMenu *menu, int x, int y)> onConstructContextualMenu;
    std::function<bool(QAction *item)> onContextualMenuAction;

protected:
    // The clipboard and drags carry text as the author wrote it: a copy
    // gives each character kept apart as itself (never its stand-in) and
    // each break as a line end (also a Shift+Enter); a paste or a drop
    // takes the four in as the characters they are.
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dropEvent(QDropEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void keepTypingFormat();
    // What the area needs of each document it shows: the watch of its
    // characters for TextChange (its layout it has from newDocument).
    void adopt(QTextDocument *document);

    QString m_lineEnd = QStringLiteral("\n");
    double m_lineSpacing = 1.0;
    // Inside a drop: the text goes in within Qt's own edit.
    bool m_dropping = false;
    std::optional<QTextCharFormat> m_typingFormat;
};

// The editor's place ("TextArea1"): two text areas in one control, the
// book's and the chapter's, one shown at a time, each with its own text
// and layout (the book's stays laid out while a chapter shows). The place
// is the control: the window places, shows, hides, colours and focuses it,
// and both areas follow (they fill it, take its palette and font, and the
// focus goes to the one shown). What is set for the editor is set on both
// (edit lock, typing format, line spacing, line end, tab handling); the
// hooks are set once, here, and both areas call them. The text calls
// (text, document, caret, scrolling) go to the area shown.
//
//     editor->showChapter();                  // the chapter's area in the place
//     editor->setText(chapter);               // ... takes the chapter
//     editor->showBook();                     // the book's, as it was
class EditorStack : public QWidget {
    Q_OBJECT
public:
    // `make` makes each area on the place (called twice: the book's, then
    // the chapter's).
    EditorStack(QWidget *parent, const std::function<TextArea *(QWidget *parent)> &make);

    TextArea *shown() const;
    TextArea *book() const { return m_book; }
    TextArea *chapter() const { return m_chapter; }
    bool showsChapter() const { return shown() == m_chapter; }
    // Shows one area in the place; the focus moves with it.
    void showBook();
    void showChapter();

    // Settings: both areas.
    void setReadOnly(bool on);
    void setTypingFormat(const QTextCharFormat &format);
    void setLineSpacing(double factor);
    void setLineEnd(const QString &eol);
    void setAcceptTabs(bool on);
    void setHideSelection(bool on);
    bool isReadOnly() const { return m_book->isReadOnly(); }
    double lineSpacing() const { return m_book->lineSpacing(); }
    QString lineEnd() const { return m_book->lineEnd(); }

    // The area shown.
    QString text() const { return shown()->text(); }
    void setText(const QString &text) { shown()->setText(text); }
    QString textToHold(const QString &text) { return shown()->textToHold(text); }
    std::optional<QString> textToInsert(const QString &text) { return shown()->textToInsert(text); }
    QString textToTakeIn(const QString &text) { return shown()->textToTakeIn(text); }
    QString toPlainText() const { return shown()->toPlainText(); }
    void clear() { shown()->clear(); }
    QTextDocument *document() const { return shown()->document(); }
    std::unique_ptr<QTextDocument> newDocument() const { return shown()->newDocument(); }
    void spaceBlock(QTextCursor &c) const { shown()->spaceBlock(c); }
    QTextCursor textCursor() const { return shown()->textCursor(); }
    void setTextCursor(const QTextCursor &c) { shown()->setTextCursor(c); }
    bool moveCursor(QTextCursor::MoveOperation op, QTextCursor::MoveMode mode = QTextCursor::MoveAnchor)
    {
        shown()->moveCursor(op, mode);
        return true;
    }
    QRect cursorRect() const { return shown()->cursorRect(); }
    QRect cursorRect(const QTextCursor &c) const { return shown()->cursorRect(c); }
    QTextCursor cursorForPosition(const QPoint &p) const { return shown()->cursorForPosition(p); }
    void ensureCursorVisible() { shown()->ensureCursorVisible(); }
    QTextCharFormat currentCharFormat() const { return shown()->currentCharFormat(); }
    void setCurrentCharFormat(const QTextCharFormat &f) { shown()->setCurrentCharFormat(f); }
    void setTextColor(const QColor &c) { shown()->setTextColor(c); }
    QScrollBar *verticalScrollBar() const { return shown()->verticalScrollBar(); }
    QWidget *viewport() const { return shown()->viewport(); }

    // The hooks, as the text area has them.
    std::function<void()> onTextChange, onGotFocus, onLostFocus;
    std::function<bool(const QString &key)> onKeyDown;
    std::function<void(const QString &key)> onKeyUp;
    std::function<bool(QMenu *menu, int x, int y)> onConstructContextualMenu;
    std::function<bool(QAction *item)> onContextualMenuAction;
    std::function<bool(int x, int y)> onMouseDown;
    std::function<void(int x, int y)> onMouseUp;

private:
    void showArea(TextArea *area);
    // A setting given to both areas alike.
    template <typename Setter, typename Value>
    void forBoth(Setter set, const Value &value)
    {
        for (TextArea *area : {m_book, m_chapter})
            (area->*set)(value);
    }

    TextArea *m_book = nullptr;
    TextArea *m_chapter = nullptr;
    QStackedLayout *m_layout = nullptr;
};

// Multi-column list ("Listbox"), a view over an item model. By default it
// owns a QStandardItemModel (the row operations below work on it); a list
// that shows a data store of its own gets that model with setDataModel.
class ListBox : public QTreeView {
    Q_OBJECT
public:
    explicit ListBox(QWidget *parent = nullptr);

    // Shows `model` in place of the list's own model (nullptr: back to the
    // own model). The list does not take ownership.
    void setDataModel(QAbstractItemModel *model);
    QStandardItemModel *ownModel() const { return m_own; }

    // Columns and heading.
    int columnCount() const;
    void setColumnCount(int n);
    bool hasHeading() const { return m_hasHeading; }
    void setHasHeading(bool on);
    QString heading(int column) const;
    void setHeading(int column, const QString &text);
    Qt::Alignment columnAlignment(int column) const;
    void setColumnAlignment(int column, Qt::Alignment a);
    QString columnWidths() const { return m_columnWidths; }
    void setColumnWidths(const QString &widthList);
    bool columnsResizable() const { return m_resizable; }
    void setColumnsResizable(bool on);
    int gridLinesHorizontal() const { return m_gridH; }
    int gridLinesVertical() const { return m_gridV; }
    void setGridLines(int horizontal, int vertical);
    // Selection type 0 single row, 1 several rows.
    int selectionType() const;
    void setSelectionType(int t);
    bool requiresSelection() const { return m_requiresSelection; }
    void setRequiresSelection(bool on) { m_requiresSelection = on; }
    bool dragReorder() const;
    void setDragReorder(bool on);
    // The design value: with a heading its tab-separated texts are the
    // headings, without one the row.
    void setInitialValue(const QString &value);

    // Rows (on whatever model is shown).
    int listCount() const;
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    // Adds a row; `text` goes to column 0, further tab-separated parts to
    // the following columns.
    void addRow(const QString &text);
    void deleteAllRows();
    int listIndex() const;          // the selected row, -1 for none
    void setListIndex(int row);
    int scrollPosition() const;     // the first visible row
    void setScrollPosition(int row);

    std::function<void()> onChange;
    std::function<bool(const QString &key)> onKeyDown;
    std::function<bool(int x, int y, int dx, int dy)> onMouseWheel;
    std::function<bool(int x, int y)> onMouseDown;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void connectSelection();
    void applyColumnWidths();
    void itemRowFlags(QList<QStandardItem *> &items) const;

    QStandardItemModel *m_own;
    QList<Qt::Alignment> m_alignments;
    QString m_columnWidths;
    bool m_hasHeading = false;
    bool m_resizable = false;
    bool m_requiresSelection = false;
    int m_gridH = 0, m_gridV = 0;
};

// Canvas: draws its backdrop and whatever its Paint hook draws. A press
// that MouseDown claims (returns true) sends the following moves to
// MouseDrag and the release to MouseUp. A member of a control array knows
// its index (index() is -1 for a plain canvas).
class Canvas : public DropTarget<QWidget>, public MouseHooks {
    Q_OBJECT
public:
    explicit Canvas(QWidget *parent = nullptr, int index = -1);

    int index() const { return m_index; }
    QPixmap backdrop() const { return m_backdrop; }
    void setBackdrop(const QPixmap &p);

    std::function<void(int x, int y)> onMouseDrag;
    std::function<void(QPainter &g, const QRect &area)> onPaint;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QPixmap m_backdrop;
    int m_index;
};

// Rectangle: a filled box with an optional border. It can be a drag
// target; a drop on it is taken as a copy at most, so text dragged from the
// editor onto it always stays in the editor.
class Rectangle : public DropTarget<QWidget>, public HoverHooks {
    Q_OBJECT
public:
    explicit Rectangle(QWidget *parent = nullptr);

    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor &c);
    int borderWidth() const { return m_border; }
    void setBorder(int width, const QColor &topLeft, const QColor &bottomRight);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    // The strip takes no drop: the source keeps its data.
    void dropEvent(QDropEvent *e) override;

private:
    QColor m_fill = Qt::white, m_topLeft = Qt::black, m_bottomRight = Qt::black;
    int m_border = 0;
};

// Horizontal slider ("Slider"); ValueChanged follows valueChanged (with
// tracking off, only when the user lets go of the thumb).
class Slider : public QSlider {
    Q_OBJECT
public:
    explicit Slider(QWidget *parent = nullptr);
    std::function<void()> onValueChanged;
};

// Pop-up menu ("PopupMenu"): rows and the selected row ListIndex; Change
// when the user picks a row (never for a change made by code).
class PopupMenu : public QComboBox {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget *parent = nullptr);
    int listIndex() const { return currentIndex(); }
    void setListIndex(int row) { setCurrentIndex(row); }
    void addRow(const QString &text) { addItem(text); }
    void deleteAllRows() { clear(); }
    // Every row anew, in one insertion.
    void setRows(const QStringList &rows)
    {
        clear();
        addItems(rows);
    }
    int listCount() const { return count(); }
    std::function<void()> onChange;
};

// The PDF view ("PdfViewControl"): Qt's PDF view with the window's
// KeyDown hook. Keys the hook leaves alone go to the view; Home, Page Up
// and Page Down turn its pages (pdf/pdfpaging.h). The thumbnail column
// PdfThumbnailViewControl is in pdf/pdfthumbnails.h.
class PdfViewControl : public QPdfView {
    Q_OBJECT
public:
    explicit PdfViewControl(QWidget *parent = nullptr);
    std::function<bool(const QString &key)> onKeyDown;

protected:
    void keyPressEvent(QKeyEvent *e) override;
};

}  // namespace controls

using controls::BevelButton;
using controls::Canvas;
using controls::ListBox;
using controls::PdfThumbnailViewControl;
using controls::PdfViewControl;
using controls::PopupMenu;
using controls::PushButton;
using controls::Rectangle;
using controls::Slider;
using controls::TextArea;
using controls::EditorStack;
using controls::TextField;
