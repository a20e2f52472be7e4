/*
 * Serves the product drop-down's cells from a list of keys. The view asks data() for a cell, which
 * goes through product(), and that queries the record on first use and keeps it in m_read under
 * its key. setKeys() replaces the list but leaves those records, so a product that returns after
 * another keystroke costs no new query. After products have changed, forget() has to be called, or
 * the old values stay on show.
 */
#include "entry/ProductListModel.h"

#include "entry/PriceRule.h"
#include "platform/db/Database.h"

namespace orl {

namespace {

// data() picks its fields by these same positions, so a new order here needs the same order in its
// switch.
const char* const kColumns[] = {"产品编号", "产品名称", "规格", "拼音码", "单位", "单价",
                                "成本价",   "备注",     "状态", "产品类别", "序号"};
constexpr int kColumnCount = int(std::size(kColumns));

} // namespace

void ProductListModel::setKeys(Database& db, const QList<qint64>& keys)
{
    if (m_db == &db && keys == m_keys)
        return;
    beginResetModel();
    m_db = &db;
    m_keys = keys;
    endResetModel();
}

void ProductListModel::forget()
{
    m_read.clear();
    // Makes the views ask again, which rereads just the rows they show. An empty list has no last
    // row to name.
    if (!m_keys.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_keys.size()) - 1, columnCount() - 1));
}

std::optional<ProductRecord> ProductListModel::product(int row) const
{
    if (!m_db || row < 0 || row >= m_keys.size())
        return std::nullopt;
    const qint64 key = m_keys.at(row);
    auto it = m_read.find(key);
    if (it == m_read.end()) {
        std::optional<ProductRecord> p;
        try {
            p = entrylists::product(*m_db, key);
        } catch (const DbError&) {
            // shown as an empty row; a pick of it writes nothing
        }
        // A missing product and a failed read are kept too, as nullopt, so repaints don't repeat
        // the query before forget().
        it = m_read.insert(key, p);
    }
    return *it;
}

int ProductListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

int ProductListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ProductListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const std::optional<ProductRecord> found = product(index.row());
    if (!found)
        return {};
    const ProductRecord& p = *found;
    switch (index.column()) {
    case 0: return p.chanPinBianHao;
    case 1: return p.chanPinMingCheng;
    case 2: return p.guiGe;
    case 3: return p.pinYinMa;
    case 4: return p.danWei;
    case 5: return p.danJia;
    case 6: return p.chengBenJia;
    case 7: return p.beiZhu;
    case 8: return p.zhuangTai;
    case 9: return p.chanPinLeiBie;
    case 10: return QString::number(p.xuHao);
    default: return {};
    }
}

QVariant ProductListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kColumns[section]);
}

} // namespace orl
