#pragma once
#include "platform/sheet/SheetCells.h"

#include <QAbstractTableModel>
#include <memory>

namespace orl {

// A loaded sheet shown in a table view: every row and column of the sheet's
// extent, headed by their numbers from 1, each cell as its text. The cells
// are read where they are kept; nothing is copied per row.
class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SheetModel(QObject* parent = nullptr);

    void setCells(std::shared_ptr<const SheetCells> cells);
    const std::shared_ptr<const SheetCells>& cells() const { return m_cells; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const SheetCells> m_cells;
};

} // namespace orl
