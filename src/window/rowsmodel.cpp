/*
 * A table model that shows one QStringList in column 0, leaves the other columns empty and keeps
 * one heading per column. setRows swaps the whole list in one reset, setData rewrites one
 * first-column cell and signals only that cell, and removeRows takes out a run of rows.
 */
#include "window/rowsmodel.h"

RowsModel::RowsModel(int columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(qMax(1, columns))
{
    // The column count is at least 1 and the headings list matches it, so every section that
    // passes the range checks indexes this list.
    m_headings.resize(m_columns);
}

void RowsModel::setRows(const QStringList &rows)
{
    // A shared list is caught without comparing elements. An equal list still costs a full
    // comparison, but it spares the views a reset.
    if (rows.isSharedWith(m_rows) || rows == m_rows)
        return;
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int RowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant RowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return index.column() == 0 ? QVariant(m_rows[index.row()]) : QVariant(QString());
    if (role == Qt::TextAlignmentRole && index.column() == 0)
        return int(Qt::AlignCenter);
    return {};
}

bool RowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || index.row() >= m_rows.size()
        || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    const QString text = value.toString();
    if (m_rows[index.row()] == text)
        return true;
    m_rows[index.row()] = text;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags RowsModel::flags(const QModelIndex &index) const
{
    // No ItemIsEditable flag, so views open no editor; setData still works when code calls it.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_headings[section];
}

bool RowsModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_headings[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool RowsModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // With 5 rows, row 2 and count 3 pass (2 + 3 = 5) and remove rows 2 to 4, while count 4 fails
    // and changes nothing.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_rows.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_rows.remove(row, count);
    endRemoveRows();
    return true;
}
