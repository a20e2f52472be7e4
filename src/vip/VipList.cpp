#include "vip/VipList.h"

#include "platform/grid/ListGrid.h"

#include <QLabel>

namespace orl::vip {

bool loadList(ListGrid& grid, QLabel& count, const BoundSql& q, QString* error)
{
    if (!grid.bind(conn(), q.sql, q.params, error))
        return false;
    // The count is of every row, and the upload walks them all: a list read
    // part-way is neither counted nor uploaded.
    if (!grid.gridModel()->fetchAll(error)) {
        grid.gridModel()->clear();
        count.clear();
        return false;
    }
    count.setText(QString::number(grid.rowCount()) + QStringLiteral("条记录"));
    return true;
}

void setRecordColumnWidths(ListGrid& grid)
{
    ListGridModel* m = grid.gridModel();
    m->setColumnWidthTwips(QStringLiteral("流水编号"), 2100);
    m->setColumnWidthTwips(QStringLiteral("消费项目"), 3600);
    m->setColumnWidthTwips(QStringLiteral("消费时间"), 2700);
}

} // namespace orl::vip
