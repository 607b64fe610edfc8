#pragma once
// The block table: one row per block of the book, twelve string columns
// indexed by qxm::glbcn .. glbcpdfh. A conversion replaces all
// rows at once (one model reset); the PDF typesetter writes single cells.
// Code reads the table here, never through a view; the hidden "lbc" view
// only shows it.

#include "qxm/qxmconvert.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

class BlockTable : public QAbstractTableModel {
    Q_OBJECT
public:
    using Rows = std::vector<qxm::BlockRow>;
    explicit BlockTable(QObject *parent = nullptr);

    // Replaces every row (one model reset, no per-row inserts); answers the
    // rows shown before, as share() does.
    std::shared_ptr<Rows> setRows(Rows rows);
    // Shows rows that others hold too (a book's rows, which the PDF run
    // writes its page numbers into): no copy is made, and what setCell
    // writes the other holders see. Answers the rows shown before, for the
    // caller to let go (a huge table is best let go off the GUI thread).
    std::shared_ptr<Rows> share(std::shared_ptr<Rows> rows);
    // Whether the table shows exactly these rows.
    bool shows(const std::shared_ptr<Rows> &rows) const { return rows && rows == m_rows; }
    const Rows &rows() const { return *m_rows; }

    // The cell's text; empty for a row or column that does not exist.
    const QString &cell(int row, int column) const;
    // Writes one cell (the typesetter's page columns); out of range does nothing.
    void setCell(int row, int column, const QString &value);
    // Writes many cells, then tells the views once (a PDF run's page
    // record over a huge table); out of range ones do nothing.
    struct CellWrite {
        int row;
        int column;
        QString value;
    };
    void setCells(const std::vector<CellWrite> &writes);
    int listCount() const { return int(m_rows->size()); }
    int lastIndex() const { return listCount() - 1; }
    // Rows right after an "mtb" row show their text, tag and html bold and
    // italic.
    bool isMarked(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The column headings, "nnnnn" .. "pdfh".
    static QString heading(int column);

private:
    std::shared_ptr<Rows> m_rows;
};
