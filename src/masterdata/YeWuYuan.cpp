/*
 * Shows the salespeople in a list window and carries out its add, edit and delete actions. Adding
 * and editing open a modal YeWuYuanAdd that is handed this window, so it can call jiazai after a
 * save. Deleting goes straight to YeWuYuanStore and reports its own failure.
 */
#include "masterdata/YeWuYuan.h"

#include "masterdata/YeWuYuanAdd.h"
#include "masterdata/YeWuYuanStore.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "platform/prompt/Prompt.h"

namespace orl {

YeWuYuan::YeWuYuan(QWidget* parent) : YeWuYuan(conn(), parent) {}

YeWuYuan::YeWuYuan(Database& db, QWidget* parent) : SmallListWindow(db, QStringLiteral("YeWuYuan"), parent)
{
    setWindowTitle(QStringLiteral("业务员档案列表"));
    // jiazai is pure virtual in the base, so the first load has to wait for this constructor; a
    // further subclass's override would not run from here.
    jiazai();
}

YeWuYuan::~YeWuYuan() = default;

void YeWuYuan::jiazai()
{
    setWindowTitle(QStringLiteral("业务员档案列表"));
    bind_list(YeWuYuanStore::listQuery());
}

void YeWuYuan::addEntry()
{
    YeWuYuanAdd dialog(db(), this);
    dialog.setList(this);
    dialog.openForAdd();
    dialog.exec();
}

void YeWuYuan::editEntry()
{
    const int row = currentRow();
    if (row < 0)
        return;
    YeWuYuanAdd dialog(db(), this);
    dialog.setList(this);
    dialog.openForEdit(grid1()->text(row, QStringLiteral("编号")), grid1()->text(row, QStringLiteral("姓名")),
                       grid1()->text(row, QStringLiteral("电话")));
    dialog.exec();
}

bool YeWuYuan::del()
{
    const int row = currentRow();
    if (row < 0)
        return false;
    try {
        // The row is deleted by its 编号, not by its position in the grid.
        YeWuYuanStore(db()).remove(grid1()->gridModel()->value(row, QStringLiteral("编号")).toLongLong());
    } catch (const DbError& e) {
        prompt().message(masterdata::failureText(source(), QStringLiteral("del"), e.text()),
                         programTitle(), Prompt::NoIcon, Prompt::Ok, this);
        return false;
    }
    return true;
}

} // namespace orl
