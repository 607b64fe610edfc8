#include "window/controls.h"

#include "kits/talltextlayout.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace controls {

// --- shared helpers

void setTextSize(QWidget *w, double size)
{
    QFont f = w->font();
    if (size > 0)
        f.setPixelSize(qMax(1, int(size + 0.5)));
    w->setFont(f);
    w->setProperty("TextSize", size);
}

double textSize(const QWidget *w)
{
    const QVariant v = w->property("TextSize");
    return v.isValid() ? v.toDouble() : 0.0;
}

namespace {
enum class Face { Button, Base, Window };

Face faceOf(const QWidget *w)
{
    if (qobject_cast<const QAbstractButton *>(w))
        return Face::Button;
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractScrollArea *>(w))
        return Face::Base;
    return Face::Window;
}
}  // namespace

void setBackColor(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    switch (faceOf(w)) {
    case Face::Button:
        p.setColor(QPalette::Button, c);
        break;
    case Face::Base:
        p.setColor(QPalette::Base, c);
        break;
    case Face::Window:
        p.setColor(QPalette::Window, c);
        w->setAutoFillBackground(true);
        break;
    }
    w->setPalette(p);
}

QColor backColor(const QWidget *w)
{
    switch (faceOf(w)) {
    case Face::Button:
        return w->palette().color(QPalette::Button);
    case Face::Base:
        return w->palette().color(QPalette::Base);
    case Face::Window:
        break;
    }
    return w->palette().color(QPalette::Window);
}

void setTextColor(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    switch (faceOf(w)) {
    case Face::Button:
        p.setColor(QPalette::ButtonText, c);
        break;
    case Face::Base:
        p.setColor(QPalette::Text, c);
        break;
    case Face::Window:
        p.setColor(QPalette::WindowText, c);
        break;
    }
    w->setPalette(p);
}

QColor textColor(const QWidget *w)
{
    switch (faceOf(w)) {
    case Face::Button:
        return w->palette().color(QPalette::ButtonText);
    case Face::Base:
        return w->palette().color(QPalette::Text);
    case Face::Window:
        break;
    }
    return w->palette().color(QPalette::WindowText);
}

QString keyText(const QKeyEvent *e)
{
    int code = -1;
    switch (e->key()) {
    case Qt::Key_Home: code = 1; break;
    case Qt::Key_Enter: code = 3; break;
    case Qt::Key_End: code = 4; break;
    case Qt::Key_Backspace: code = 8; break;
    case Qt::Key_Tab: code = 9; break;
    case Qt::Key_PageUp: code = 11; break;
    case Qt::Key_PageDown: code = 12; break;
    case Qt::Key_Return: code = 13; break;
    case Qt::Key_Escape: code = 27; break;
    case Qt::Key_Left: code = 28; break;
    case Qt::Key_Right: code = 29; break;
    case Qt::Key_Up: code = 30; break;
    case Qt::Key_Down: code = 31; break;
    case Qt::Key_Delete: code = 127; break;
    default: break;
    }
    if (code >= 0)
        return QString(QChar(code));
    return e->text();
}

QList<int> columnPixelWidths(const QString &widthList, int columns, int total)
{
    QList<int> widths(qMax(0, columns), 0);
    const QStringList parts = widthList.split(u',');
    QList<int> stars;
    qint64 fixed = 0;
    for (int i = 0; i < columns; ++i) {
        const QString p = i < parts.size() ? parts[i].trimmed() : QString();
        bool ok = false;
        if (p.endsWith(u'%')) {
            const double pct = p.chopped(1).trimmed().toDouble(&ok);
            if (ok) {
                widths[i] = qMax(0, int(total * pct / 100.0));
                fixed += widths[i];
                continue;
            }
        } else if (!p.isEmpty() && p != u"*") {
            const int px = p.toInt(&ok);
            if (ok) {
                widths[i] = qMax(0, px);
                fixed += widths[i];
                continue;
            }
        }
        stars.append(i);
    }
    if (!stars.isEmpty()) {
        const qint64 rest = qMax<qint64>(0, total - fixed);
        for (int i : stars)
            widths[i] = int(rest / stars.size());
    }
    return widths;
}

// --- hooks shared by several controls

void HoverHooks::hover(const QEvent *e) const
{
    if (e->type() == QEvent::Enter && onMouseEnter)
        onMouseEnter();
    else if (e->type() == QEvent::Leave && onMouseExit)
        onMouseExit();
}

bool DragHooks::refusesEnter(QDragEnterEvent *e) const
{
    return onDragEnter && onDragEnter(e);
}

bool DragHooks::refusesMove(QDragMoveEvent *e) const
{
    const QPoint p = e->position().toPoint();
    return onDragOver && onDragOver(p.x(), p.y(), e);
}

void DragHooks::dragEnter(QDragEnterEvent *e) const
{
    if (refusesEnter(e))
        e->ignore();
    else
        e->acceptProposedAction();
}

void DragHooks::dragMove(QDragMoveEvent *e) const
{
    if (refusesMove(e))
        e->ignore();
    else
        e->acceptProposedAction();
}

void DragHooks::dragLeave() const
{
    if (onDragExit)
        onDragExit();
}

void DragHooks::drop(QDropEvent *e) const
{
    if (onDropObject)
        onDropObject(e);
    e->acceptProposedAction();
}

bool MouseHooks::claimPress(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    m_claimed = onMouseDown && onMouseDown(p.x(), p.y());
    if (m_claimed)
        e->accept();
    return m_claimed;
}

bool MouseHooks::claimRelease(QMouseEvent *e)
{
    if (!m_claimed)
        return false;
    m_claimed = false;
    const QPoint p = e->position().toPoint();
    if (onMouseUp)
        onMouseUp(p.x(), p.y());
    e->accept();
    return true;
}

// --- PushButton

PushButton::PushButton(QWidget *parent)
    : QPushButton(parent)
{
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { act(); });
}

void PushButton::setCaption(const QString &caption)
{
    m_caption = caption;
    QString shown = caption;
    shown.replace(u'&', QStringLiteral("&&"));
    setText(shown);
}

void PushButton::act()
{
    if (onAction)
        onAction();
}

bool PushButton::event(QEvent *e)
{
    hover(e);
    return QPushButton::event(e);
}

// --- BevelButton

BevelButton::BevelButton(QWidget *parent)
    : PushButton(parent)
{
}

QString BevelButton::rowText(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row] : QString();
}

void BevelButton::setRowText(int row, const QString &text)
{
    if (row >= 0 && row < m_rows.size())
        m_rows[row] = text;
}

void BevelButton::addRow(const QString &text)
{
    m_rows.append(text);
}

void BevelButton::deleteAllRows()
{
    m_rows.clear();
}

void BevelButton::chooseRow(int row)
{
    m_menuValue = row;
    if (onAction)
        onAction();
}

void BevelButton::act()
{
    if (!m_hasMenu) {
        PushButton::act();
        return;
    }
    if (m_menu || m_rows.isEmpty())
        return;
    // The menu belongs to the window, not to the button: the button is
    // disabled when the pointer leaves it for the opened menu, and a child
    // menu would be disabled with it.
    auto *menu = new QMenu(window());
    m_menu = menu;
    for (int i = 0; i < m_rows.size(); ++i) {
        QString t = m_rows[i];
        t.replace(u'&', QStringLiteral("&&"));
        QAction *a = menu->addAction(t);
        a->setData(i);
    }
    connect(menu, &QMenu::triggered, this, [this](QAction *a) { chooseRow(a->data().toInt()); });
    connect(menu, &QMenu::aboutToHide, this, [this, menu] {
        if (m_menu == menu)
            m_menu = nullptr;
        menu->deleteLater();
    });
    menu->popup(mapToGlobal(QPoint(0, height())));
}

void BevelButton::dragEnterEvent(QDragEnterEvent *e)
{
    dragEnter(e);
}

void BevelButton::dragMoveEvent(QDragMoveEvent *e)
{
    dragMove(e);
}

void BevelButton::dragLeaveEvent(QDragLeaveEvent *)
{
    dragLeave();
}

void BevelButton::dropEvent(QDropEvent *e)
{
    drop(e);
}

// --- TextField

TextField::TextField(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (onTextChange)
            onTextChange();
    });
}

bool TextField::event(QEvent *e)
{
    hover(e);
    return QLineEdit::event(e);
}

void TextField::keyReleaseEvent(QKeyEvent *e)
{
    QLineEdit::keyReleaseEvent(e);
    if (onKeyUp)
        onKeyUp(keyText(e));
}

void TextField::mousePressEvent(QMouseEvent *e)
{
    if (!claimPress(e))
        QLineEdit::mousePressEvent(e);
}

void TextField::mouseReleaseEvent(QMouseEvent *e)
{
    if (!claimRelease(e))
        QLineEdit::mouseReleaseEvent(e);
}

// --- TextArea

TextArea::TextArea(QWidget *parent)
    : QTextEdit(parent)
{
    // A whole book is taller than Qt's own layout can lay out.
    document()->setDocumentLayout(new TallTextLayout(document()));
    connect(document(), &QTextDocument::contentsChange, this, [this] { m_textKnown = false; });
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (onTextChange)
            onTextChange();
    });
}

void TextArea::setLineSpacing(double factor)
{
    m_lineSpacing = factor;
    applyLineSpacing();
}

void TextArea::applyLineSpacing()
{
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    QTextBlockFormat f;
    f.setLineHeight(m_lineSpacing * 100.0, QTextBlockFormat::ProportionalHeight);
    c.mergeBlockFormat(f);
}

QString TextArea::text() const
{
    // Read whole once per change of the text (a book is read many times
    // between two edits).
    if (m_textKnown && m_textLength == document()->characterCount())
        return m_text;
    QString t = document()->toRawText();
    if (m_lineEnd.size() == 1) {
        const QChar eol = m_lineEnd.at(0);
        for (QChar &ch : t) {
            if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator)
                ch = eol;
        }
    } else {
        t.replace(QChar::ParagraphSeparator, m_lineEnd);
        t.replace(QChar::LineSeparator, m_lineEnd);
    }
    m_text = t;
    m_textLength = document()->characterCount();
    m_textKnown = true;
    return t;
}

void TextArea::setText(const QString &text)
{
    QTextDocument *d = document();
    QTextCursor c(d);
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    QTextBlockFormat f = c.blockFormat();
    f.setLineHeight(m_lineSpacing * 100.0, QTextBlockFormat::ProportionalHeight);
    c.setBlockFormat(f);
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    c.insertText(t);
    c.endEditBlock();
    d->clearUndoRedoStacks();
    // The caret at the start, as a new text has it (left at the end, it
    // would make every change of width lay the whole text out again).
    setTextCursor(QTextCursor(d));
}

void TextArea::setHideSelection(bool on)
{
    QPalette p = palette();
    if (on) {
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Base));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::Text));
    } else {
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   p.color(QPalette::Active, QPalette::HighlightedText));
    }
    setPalette(p);
}

void TextArea::keyPressEvent(QKeyEvent *e)
{
    if (onKeyDown && onKeyDown(keyText(e))) {
        e->accept();
        return;
    }
    QTextEdit::keyPressEvent(e);
}

void TextArea::keyReleaseEvent(QKeyEvent *e)
{
    QTextEdit::keyReleaseEvent(e);
    if (onKeyUp)
        onKeyUp(keyText(e));
}

void TextArea::mousePressEvent(QMouseEvent *e)
{
    if (!claimPress(e))
        QTextEdit::mousePressEvent(e);
}

void TextArea::mouseReleaseEvent(QMouseEvent *e)
{
    if (!claimRelease(e))
        QTextEdit::mouseReleaseEvent(e);
}

void TextArea::focusInEvent(QFocusEvent *e)
{
    QTextEdit::focusInEvent(e);
    if (onGotFocus)
        onGotFocus();
}

void TextArea::focusOutEvent(QFocusEvent *e)
{
    QTextEdit::focusOutEvent(e);
    if (onLostFocus)
        onLostFocus();
}

void TextArea::contextMenuEvent(QContextMenuEvent *e)
{
    if (!onConstructContextualMenu) {
        QTextEdit::contextMenuEvent(e);
        return;
    }
    QMenu menu(this);
    if (!onConstructContextualMenu(&menu, e->pos().x(), e->pos().y()) || menu.isEmpty())
        return;
    QAction *chosen = menu.exec(e->globalPos());
    if (chosen && onContextualMenuAction)
        onContextualMenuAction(chosen);
}

// --- ListBox

namespace {
// Draws each column with the alignment its list gives it.
class ColumnAlignDelegate : public QStyledItemDelegate {
public:
    explicit ColumnAlignDelegate(ListBox *list)
        : QStyledItemDelegate(list), m_list(list)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const Qt::Alignment a = m_list->columnAlignment(index.column());
        if (a)
            option->displayAlignment = a | Qt::AlignVCenter;
    }

private:
    ListBox *m_list;
};
}  // namespace

ListBox::ListBox(QWidget *parent)
    : QTreeView(parent), m_own(new QStandardItemModel(0, 1, this))
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setMinimumSectionSize(0);
    setItemDelegate(new ColumnAlignDelegate(this));
    m_own->setHorizontalHeaderLabels({QString()});
    QTreeView::setModel(m_own);
    setHasHeading(false);
    setColumnsResizable(false);
    connectSelection();
}

void ListBox::setDataModel(QAbstractItemModel *model)
{
    QAbstractItemModel *m = model ? model : m_own;
    if (m == QTreeView::model())
        return;
    QTreeView::setModel(m);
    connectSelection();
    applyColumnWidths();
}

void ListBox::connectSelection()
{
    QItemSelectionModel *sm = selectionModel();
    if (!sm)
        return;
    connect(sm, &QItemSelectionModel::selectionChanged, this,
            [this, sm](const QItemSelection &selected, const QItemSelection &deselected) {
                if (m_requiresSelection && selected.isEmpty() && !deselected.isEmpty()
                    && !sm->hasSelection()) {
                    sm->select(deselected, QItemSelectionModel::Select);
                    return;
                }
                if (onChange)
                    onChange();
            });
}

int ListBox::columnCount() const
{
    return model()->columnCount();
}

void ListBox::setColumnCount(int n)
{
    n = qMax(1, n);
    if (model() == m_own && m_own->columnCount() != n) {
        const int old = m_own->columnCount();
        m_own->setColumnCount(n);
        for (int c = old; c < n; ++c)
            m_own->setHeaderData(c, Qt::Horizontal, QString());
    }
    if (m_alignments.size() < n)
        m_alignments.resize(n);
    applyColumnWidths();
}

void ListBox::setHasHeading(bool on)
{
    m_hasHeading = on;
    header()->setVisible(on);
}

QString ListBox::heading(int column) const
{
    return model()->headerData(column, Qt::Horizontal).toString();
}

void ListBox::setHeading(int column, const QString &text)
{
    if (heading(column) != text || !model()->headerData(column, Qt::Horizontal).isValid())
        model()->setHeaderData(column, Qt::Horizontal, text);
}

Qt::Alignment ListBox::columnAlignment(int column) const
{
    return column >= 0 && column < m_alignments.size() ? m_alignments[column] : Qt::Alignment();
}

void ListBox::setColumnAlignment(int column, Qt::Alignment a)
{
    if (column < 0)
        return;
    if (m_alignments.size() <= column)
        m_alignments.resize(column + 1);
    if (m_alignments[column] == a)
        return;
    m_alignments[column] = a;
    viewport()->update();
}

void ListBox::setColumnWidths(const QString &widthList)
{
    if (widthList == m_columnWidths)
        return;
    m_columnWidths = widthList;
    applyColumnWidths();
}

void ListBox::applyColumnWidths()
{
    if (m_columnWidths.isEmpty())
        return;
    // A hidden list has not laid out its viewport yet: take its inner width.
    const int total = isVisible() ? viewport()->width() : contentsRect().width();
    const QList<int> w = columnPixelWidths(m_columnWidths, columnCount(), total);
    for (int i = 0; i < w.size(); ++i) {
        if (header()->sectionSize(i) != w[i])
            header()->resizeSection(i, w[i]);
    }
}

void ListBox::setColumnsResizable(bool on)
{
    m_resizable = on;
    header()->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void ListBox::setGridLines(int horizontal, int vertical)
{
    m_gridH = horizontal;
    m_gridV = vertical;
}

int ListBox::selectionType() const
{
    return selectionMode() == QAbstractItemView::SingleSelection ? 0 : 1;
}

void ListBox::setSelectionType(int t)
{
    setSelectionMode(t == 0 ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

bool ListBox::dragReorder() const
{
    return dragDropMode() == QAbstractItemView::InternalMove;
}

void ListBox::setDragReorder(bool on)
{
    setDragEnabled(on);
    setAcceptDrops(on);
    setDropIndicatorShown(on);
    setDragDropOverwriteMode(false);
    setDefaultDropAction(on ? Qt::MoveAction : Qt::IgnoreAction);
    setDragDropMode(on ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
}

void ListBox::setInitialValue(const QString &value)
{
    const QStringList parts = value.split(u'\t');
    if (m_hasHeading) {
        for (int i = 0; i < parts.size() && i < columnCount(); ++i)
            setHeading(i, parts[i]);
    } else if (!value.isEmpty()) {
        addRow(value);
    }
}

int ListBox::listCount() const
{
    return model()->rowCount();
}

QString ListBox::cell(int row, int column) const
{
    return model()->index(row, column).data().toString();
}

void ListBox::setCell(int row, int column, const QString &text)
{
    if (model() == m_own) {
        if (row < 0 || row >= m_own->rowCount() || column < 0 || column >= m_own->columnCount())
            return;
        QStandardItem *it = m_own->item(row, column);
        if (!it) {
            QList<QStandardItem *> one{new QStandardItem(text)};
            itemRowFlags(one);
            m_own->setItem(row, column, one.first());
        } else {
            it->setText(text);
        }
        return;
    }
    model()->setData(model()->index(row, column), text);
}

void ListBox::itemRowFlags(QList<QStandardItem *> &items) const
{
    for (QStandardItem *it : items) {
        it->setEditable(false);
        it->setDropEnabled(false);
    }
}

void ListBox::addRow(const QString &text)
{
    const QStringList parts = text.split(u'\t');
    if (model() == m_own) {
        QList<QStandardItem *> items;
        items.reserve(parts.size());
        for (const QString &p : parts)
            items.append(new QStandardItem(p));
        itemRowFlags(items);
        m_own->appendRow(items);
        return;
    }
    QAbstractItemModel *m = model();
    const int r = m->rowCount();
    if (!m->insertRow(r))
        return;
    for (int c = 0; c < parts.size() && c < m->columnCount(); ++c)
        m->setData(m->index(r, c), parts[c]);
}

void ListBox::deleteAllRows()
{
    if (model() == m_own)
        m_own->setRowCount(0);
    else
        model()->removeRows(0, model()->rowCount());
}

int ListBox::listIndex() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    int best = -1;
    for (const QModelIndex &i : rows) {
        if (best < 0 || i.row() < best)
            best = i.row();
    }
    return best;
}

void ListBox::setListIndex(int row)
{
    if (row < 0 || row >= listCount()) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->setCurrentIndex(model()->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int ListBox::scrollPosition() const
{
    return verticalScrollBar()->value();
}

void ListBox::setScrollPosition(int row)
{
    if (row < 0 || row >= listCount())
        return;
    scrollTo(model()->index(row, 0), QAbstractItemView::PositionAtTop);
}

void ListBox::keyPressEvent(QKeyEvent *e)
{
    if (onKeyDown && onKeyDown(keyText(e))) {
        e->accept();
        return;
    }
    QTreeView::keyPressEvent(e);
}

void ListBox::wheelEvent(QWheelEvent *e)
{
    const QPoint p = e->position().toPoint();
    if (onMouseWheel && onMouseWheel(p.x(), p.y(), -e->angleDelta().x() / 120, -e->angleDelta().y() / 120)) {
        e->accept();
        return;
    }
    QTreeView::wheelEvent(e);
}

void ListBox::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    if (onMouseDown && onMouseDown(p.x(), p.y())) {
        e->accept();
        return;
    }
    QTreeView::mousePressEvent(e);
}

void ListBox::resizeEvent(QResizeEvent *e)
{
    QTreeView::resizeEvent(e);
    applyColumnWidths();
}

// --- Canvas

Canvas::Canvas(QWidget *parent, int index)
    : QWidget(parent), m_index(index)
{
}

void Canvas::setBackdrop(const QPixmap &p)
{
    m_backdrop = p;
    update();
}

void Canvas::paintEvent(QPaintEvent *e)
{
    QPainter g(this);
    if (!m_backdrop.isNull())
        g.drawPixmap(0, 0, m_backdrop);
    if (onPaint)
        onPaint(g, e->rect());
}

void Canvas::mousePressEvent(QMouseEvent *e)
{
    if (!claimPress(e))
        e->ignore();
}

void Canvas::mouseMoveEvent(QMouseEvent *e)
{
    if (!pressClaimed() || e->buttons() == Qt::NoButton) {
        e->ignore();
        return;
    }
    const QPoint p = e->position().toPoint();
    if (onMouseDrag)
        onMouseDrag(p.x(), p.y());
    e->accept();
}

void Canvas::mouseReleaseEvent(QMouseEvent *e)
{
    if (!claimRelease(e))
        e->ignore();
}

void Canvas::dragEnterEvent(QDragEnterEvent *e)
{
    dragEnter(e);
}

void Canvas::dragMoveEvent(QDragMoveEvent *e)
{
    dragMove(e);
}

void Canvas::dragLeaveEvent(QDragLeaveEvent *)
{
    dragLeave();
}

void Canvas::dropEvent(QDropEvent *e)
{
    drop(e);
}

// --- Rectangle

Rectangle::Rectangle(QWidget *parent)
    : QWidget(parent)
{
}

void Rectangle::setFillColor(const QColor &c)
{
    m_fill = c;
    update();
}

void Rectangle::setBorder(int width, const QColor &topLeft, const QColor &bottomRight)
{
    m_border = qMax(0, width);
    m_topLeft = topLeft;
    m_bottomRight = bottomRight;
    update();
}

bool Rectangle::event(QEvent *e)
{
    hover(e);
    return QWidget::event(e);
}

void Rectangle::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    g.fillRect(rect(), m_fill);
    if (m_border <= 0)
        return;
    const int w = width(), h = height(), b = m_border;
    g.fillRect(0, 0, w, b, m_topLeft);
    g.fillRect(0, 0, b, h, m_topLeft);
    g.fillRect(0, h - b, w, b, m_bottomRight);
    g.fillRect(w - b, 0, b, h, m_bottomRight);
}

namespace {
// A drag over the strip never asks to move: the source keeps its data.
void offerCopy(QDropEvent *e)
{
    if (e->possibleActions() & Qt::CopyAction) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}
}  // namespace

void Rectangle::dragEnterEvent(QDragEnterEvent *e)
{
    if (refusesEnter(e))
        e->ignore();
    else
        offerCopy(e);
}

void Rectangle::dragMoveEvent(QDragMoveEvent *e)
{
    if (refusesMove(e))
        e->ignore();
    else
        offerCopy(e);
}

void Rectangle::dragLeaveEvent(QDragLeaveEvent *)
{
    dragLeave();
}

void Rectangle::dropEvent(QDropEvent *e)
{
    // No handler takes the drop: refusing it tells the source that nothing
    // was moved, so text dragged out of the editor stays there.
    e->setDropAction(Qt::IgnoreAction);
    e->ignore();
}

// --- Slider, PopupMenu, PDF controls, thread

Slider::Slider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    connect(this, &QSlider::valueChanged, this, [this] {
        if (onValueChanged)
            onValueChanged();
    });
}

PopupMenu::PopupMenu(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (onChange)
            onChange();
    });
}

PdfViewControl::PdfViewControl(QWidget *parent)
    : QPdfView(parent)
{
    setPageMode(QPdfView::PageMode::SinglePage);
}

void PdfViewControl::keyPressEvent(QKeyEvent *e)
{
    if (onKeyDown && onKeyDown(keyText(e))) {
        e->accept();
        return;
    }
    QPdfView::keyPressEvent(e);
}

PdfThumbnailViewControl::PdfThumbnailViewControl(QWidget *parent)
    : QWidget(parent)
{
}

}  // namespace controls
