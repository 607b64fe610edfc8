/*
 * Holds the book's rows as a table model whose row list is shared by pointer. setRows or share
 * swaps in a whole list under a model reset and returns the list it held before. setCell and
 * setCells write cells in place and report the change with dataChanged. cell reads a cell and
 * gives an empty text for any row or column out of range. data adds a font and an alignment chosen
 * by column.
 */
#include "qxm/blocktable.h"

#include <QFont>

#include <algorithm>
#include <utility>

BlockTable::BlockTable(QObject *parent)
    : QAbstractTableModel(parent)
    , m_rows(std::make_shared<Rows>())
{
}

std::shared_ptr<BlockTable::Rows> BlockTable::setRows(Rows rows)
{
    return share(std::make_shared<Rows>(std::move(rows)));
}

std::shared_ptr<BlockTable::Rows> BlockTable::share(std::shared_ptr<Rows> rows)
{
    beginResetModel();
    // A null list is replaced by an empty one, so m_rows is never null and cell can always
    // dereference it. The reset makes views reread every row.
    std::shared_ptr<Rows> before = std::exchange(m_rows, rows ? std::move(rows) : std::make_shared<Rows>());
    endResetModel();
    return before;
}

const QString &BlockTable::cell(int row, int column) const
{
    // A static empty string, so the reference returned for an out-of-range read stays valid after
    // the call.
    static const QString none;
    if (row < 0 || row >= listCount() || column < 0 || column >= qxm::columnCount)
        return none;
    return (*m_rows)[size_t(row)][size_t(column)];
}

void BlockTable::setCell(int row, int column, const QString &value)
{
    if (row < 0 || row >= listCount() || column < 0 || column >= qxm::columnCount)
        return;
    (*m_rows)[size_t(row)][size_t(column)] = value;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

void BlockTable::setCells(const std::vector<CellWrite> &writes)
{
    // The rectangle starts empty (top past the last row, bottom -1) and each valid write widens
    // it. For example, writes at (3,10), (3,11) and (7,5) give rows 3 to 7 by columns 5 to 11,
    // reported in one signal.
    int top = listCount(), bottom = -1, left = qxm::columnCount, right = -1;
    for (const CellWrite &w : writes) {
        if (w.row < 0 || w.row >= listCount() || w.column < 0 || w.column >= qxm::columnCount)
            continue;
        (*m_rows)[size_t(w.row)][size_t(w.column)] = w.value;
        top = std::min(top, w.row);
        bottom = std::max(bottom, w.row);
        left = std::min(left, w.column);
        right = std::max(right, w.column);
    }
    // With no valid write, bottom stays -1 and no signal is sent.
    if (bottom >= 0)
        emit dataChanged(index(top, left), index(bottom, right), {Qt::DisplayRole});
}

bool BlockTable::isMarked(int row) const
{
    // The mark comes from the row above, whose tag must be mtb, so row 0 is never marked.
    return row >= 1 && row < listCount()
           && (*m_rows)[size_t(row - 1)][qxm::glbctag] == QLatin1String("mtb");
}

int BlockTable::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no rows.
    return parent.isValid() ? 0 : listCount();
}

int BlockTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : qxm::columnCount;
}

QVariant BlockTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return cell(index.row(), column);
    case Qt::FontRole:
        // Only the text, tag and html columns of a marked row are drawn bold italic; every other
        // cell keeps the view's font.
        if ((column == qxm::glbccell2 || column == qxm::glbctag
             || column == qxm::glbchtml)
            && isMarked(index.row())) {
            QFont f;
            f.setBold(true);
            f.setItalic(true);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        switch (column) {
        case qxm::glbcn:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case qxm::glbccell2:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case qxm::glbcbumper:
        case qxm::glbctag:
        case qxm::glbchtml:
            return int(Qt::AlignCenter);
        default:
            return {};
        }
    default:
        return {};
    }
}

QVariant BlockTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < qxm::columnCount)
        return heading(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString BlockTable::heading(int column)
{
    static const char *const headings[qxm::columnCount] = {
        "nnnnn", "b", "text", "tag", "html", "link", "iw", "ih", "iname", "iurl", "pdfp", "pdfh"};
    return column >= 0 && column < qxm::columnCount ? QString::fromLatin1(headings[column]) : QString();
}
