/*
 * Presents a shared, read-only set of cells as a flat table: setCells() swaps the whole set inside
 * a model reset, and the other methods read from it on demand.
 */
#include "platform/sheet/SheetModel.h"

namespace orl {

SheetModel::SheetModel(QObject* parent) : QAbstractTableModel(parent), m_cells(std::make_shared<SheetCells>()) {}

void SheetModel::setCells(std::shared_ptr<const SheetCells> cells)
{
    beginResetModel();
    // A null pointer becomes an empty sheet, so the readers of m_cells need no null check.
    m_cells = cells ? std::move(cells) : std::make_shared<SheetCells>();
    endResetModel();
}

int SheetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cells->rowCount();
}

int SheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cells->columnCount();
}

QVariant SheetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    return m_cells->text(index.row(), index.column());
}

QVariant SheetModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    return QString::number(section + 1);
}

} // namespace orl
