#pragma once
// A list box's rows held as one list of texts (the first column), shared
// with whoever made it: a list of 100,000 rows is replaced whole in one
// model reset, without an item per cell. The other columns stay empty;
// the first column's cells are centred and may be written (one row's text
// changed in place).
//
//     auto *rows = new RowsModel(3, list);
//     list->setDataModel(rows);
//     rows->setRows(index.menuRows);   // shared, not copied

#include <QAbstractTableModel>
#include <QStringList>

class RowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowsModel(int columns, QObject *parent = nullptr);

    // The rows as they are now (shared).
    const QStringList &rows() const { return m_rows; }
    // Replaces every row at once; a list that holds exactly these rows
    // already stays as it is.
    void setRows(const QStringList &rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

private:
    QStringList m_rows;
    QStringList m_headings;
    int m_columns;
};
