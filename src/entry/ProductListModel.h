#pragma once
#include "masterdata/ChanPinStore.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <optional>

namespace orl {
class Database;

// The entry window's product drop-down in its column order (产品编号, 产品名称,
// 规格, 拼音码, 单位, 单价, 成本价, 备注, 状态, 产品类别, 序号). The list is
// requeried on every keystroke in 产品名称, so it holds only the keys of the
// listed products and reads a product when it is first shown or picked; what
// it read it keeps until forget().
class ProductListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The same keys again change nothing (no reset, no repaint).
    void setKeys(Database& db, const QList<qint64>& keys);
    // Drops the products read so far: they may have changed.
    void forget();
    // The product of a row; nullopt for a row out of range or a product
    // deleted since the list was read.
    std::optional<ProductRecord> product(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Database* m_db = nullptr;
    QList<qint64> m_keys;
    mutable QHash<qint64, std::optional<ProductRecord>> m_read;
};

} // namespace orl
