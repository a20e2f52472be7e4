#pragma once
#include "masterdata/SmallEntryDialog.h"

#include <QPointer>

namespace orl {
class Database;
class YeWuYuan;

// Indices of the salesperson dialog's (YeWuYuanAdd) text1 boxes.
namespace salespersonbox {
enum : int {
    Id = 0,   // 编号 (disabled)
    Name = 1, // 姓名
    Phone = 2 // 联系电话
};
} // namespace salespersonbox

// The salesperson dialog. Add: 保存 and 取消; edit: 保存修改 and 取消, with
// the row's 编号 in the disabled key box. After a successful save it shows
// "成功！", reloads the list and closes. Boxes: salespersonbox::.
class YeWuYuanAdd : public masterdata::SmallEntryDialog {
    Q_OBJECT
public:
    explicit YeWuYuanAdd(QWidget* parent = nullptr);
    YeWuYuanAdd(Database& db, QWidget* parent = nullptr);
    ~YeWuYuanAdd() override;

    void openForAdd();
    void openForEdit(const QString& bianHao, const QString& name, const QString& phone);
    // The list reloaded after a save.
    void setList(YeWuYuan* list) { m_list = list; }

private:
    [[nodiscard]] bool save_add() override;
    [[nodiscard]] bool save_edit() override;
    void reloadList() override;

    QPointer<YeWuYuan> m_list;
};

} // namespace orl
