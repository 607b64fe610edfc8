// The list box: a tree view over a table model, with its own rows or a model it is given.

#include "window/controls.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace controls {

// --- ListBox

namespace {
// Draws each column with the alignment its list gives it.
class ColumnAlignDelegate : public QStyledItemDelegate {
public:
    // Parented to the list, so the delegate is deleted with it and m_list stays valid for its
    // whole life.
    explicit ColumnAlignDelegate(ListBox *list)
        : QStyledItemDelegate(list), m_list(list)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const Qt::Alignment a = m_list->columnAlignment(index.column());
        // A column with no alignment keeps the style's default; any other gets vertical centring
        // added.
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
    // Per-item scrolling makes the vertical scroll bar count rows, which scrollPosition relies on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // No stretching and a minimum section size of 0, so the widths applyColumnWidths computes, 0
    // included, hold exactly.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setMinimumSectionSize(0);
    setItemDelegate(new ColumnAlignDelegate(this));
    // Without a header item QStandardItemModel shows the section number as heading; an empty label
    // keeps it blank.
    m_own->setHorizontalHeaderLabels({QString()});
    QTreeView::setModel(m_own);
    setHasHeading(false);
    setColumnsResizable(false);
    // Connected after setModel, which creates the selection model being connected to.
    connectSelection();
}

void ListBox::setDataModel(QAbstractItemModel *model)
{
    QAbstractItemModel *m = model ? model : m_own;
    // Showing the same model again returns early, so the selection handler is not connected twice.
    if (m == QTreeView::model())
        return;
    // setModel replaces the selection model, so the handler is connected to the new one and the
    // widths are applied to the new column count.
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
                // With RequiresSelection, a change that leaves nothing selected puts back the rows
                // just deselected; that reselection comes through this handler again as an
                // ordinary change.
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
    // A list keeps at least one column.
    n = qMax(1, n);
    // Only the own model's columns change; a data model keeps its own, though alignments and
    // widths still follow n.
    if (model() == m_own && m_own->columnCount() != n) {
        const int old = m_own->columnCount();
        m_own->setColumnCount(n);
        // New columns get blank headings instead of their section numbers.
        for (int c = old; c < n; ++c)
            m_own->setHeaderData(c, Qt::Horizontal, QString());
    }
    // The alignment list grows but never shrinks.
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
    // heading() reads a missing header as "", so the validity check lets an empty heading still be
    // stored; otherwise the model is written only on a real change.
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
    // Reaching a new column grows the list; columns in between get no alignment.
    if (m_alignments.size() <= column)
        m_alignments.resize(column + 1);
    if (m_alignments[column] == a)
        return;
    m_alignments[column] = a;
    viewport()->update();
}

void ListBox::setColumnWidths(const QString &widthList)
{
    // An unchanged list skips recomputing the widths.
    if (widthList == m_columnWidths)
        return;
    m_columnWidths = widthList;
    applyColumnWidths();
}

void ListBox::applyColumnWidths()
{
    // With no width list the header keeps whatever section sizes it has.
    if (m_columnWidths.isEmpty())
        return;
    // A hidden list has not laid out its viewport yet: take its inner width.
    const int total = isVisible() ? viewport()->width() : contentsRect().width();
    // For example "10%,3%,*,7%" over 4 columns and 500 pixels gives 50, 15, 400 and 35.
    const QList<int> w = columnPixelWidths(m_columnWidths, columnCount(), total);
    for (int i = 0; i < w.size(); ++i) {
        // Only sections whose size differs are resized, since this runs on every resize.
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
    // Only stored here; nothing in this class draws them.
    m_gridV = vertical;
}

int ListBox::selectionType() const
{
    return selectionMode() == QAbstractItemView::SingleSelection ? 0 : 1;
}

void ListBox::setSelectionType(int t)
{
    // Any value other than 0 gives extended, multi-row selection.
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
    // With overwrite off, a drop lands between rows instead of replacing the row under it.
    setDragDropOverwriteMode(false);
    setDefaultDropAction(on ? Qt::MoveAction : Qt::IgnoreAction);
    // InternalMove limits drags to moving rows within this list.
    setDragDropMode(on ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
}

void ListBox::setInitialValue(const QString &value)
{
    const QStringList parts = value.split(u'\t');
    if (m_hasHeading) {
        // Parts beyond the existing columns are dropped.
        for (int i = 0; i < parts.size() && i < columnCount(); ++i)
            setHeading(i, parts[i]);
    } else if (!value.isEmpty()) {
        // Without a heading an empty value adds no row; a value such as "a\tb" adds one row of two
        // cells.
        addRow(value);
    }
}

int ListBox::listCount() const
{
    return model()->rowCount();
}

QString ListBox::cell(int row, int column) const
{
    // An out-of-range cell gives an invalid index and so reads as an empty string.
    return model()->index(row, column).data().toString();
}

void ListBox::setCell(int row, int column, const QString &text)
{
    if (model() == m_own) {
        // Out-of-range cells are ignored; no row or column is created.
        if (row < 0 || row >= m_own->rowCount() || column < 0 || column >= m_own->columnCount())
            return;
        QStandardItem *it = m_own->item(row, column);
        if (!it) {
            QList<QStandardItem *> one{new QStandardItem(text)};
            // A cell that had no item gets one with the same flags as rows from addRow.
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
        // Items are not drop targets, so a reordering drag cannot land onto an item and replace
        // it.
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
    // A data model that refuses the insert gets no row and no data.
    if (!m->insertRow(r))
        return;
    // Parts beyond the data model's columns are dropped.
    for (int c = 0; c < parts.size() && c < m->columnCount(); ++c)
        m->setData(m->index(r, c), parts[c]);
}

void ListBox::deleteAllRows()
{
    // setRowCount(0) empties the rows but keeps the columns and their headings.
    if (model() == m_own)
        m_own->setRowCount(0);
    else
        model()->removeRows(0, model()->rowCount());
}

int ListBox::listIndex() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    // With several rows selected the topmost counts; -1 when nothing is selected.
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
    // Moves the current index and selects the whole row, which reaches onChange through the
    // selection handler.
    selectionModel()->setCurrentIndex(model()->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int ListBox::scrollPosition() const
{
    return verticalScrollBar()->value();
}

void ListBox::setScrollPosition(int row)
{
    // Rows out of range leave the scroll position as it is.
    if (row < 0 || row >= listCount())
        return;
    scrollTo(model()->index(row, 0), QAbstractItemView::PositionAtTop);
}

void ListBox::keyPressEvent(QKeyEvent *e)
{
    // A true result means the hook consumed the key, and the view never sees it.
    if (onKeyDown && onKeyDown(keyText(e))) {
        e->accept();
        return;
    }
    QTreeView::keyPressEvent(e);
}

void ListBox::wheelEvent(QWheelEvent *e)
{
    const QPoint p = e->position().toPoint();
    // One wheel notch is 120 in angleDelta, so a notch toward the user gives dy = -(-120)/120 = 1;
    // deltas under 120 from fine-grained devices cut to 0.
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
    // After the base resize, so percentage and "*" widths follow the new viewport width.
    applyColumnWidths();
}

}  // namespace controls
