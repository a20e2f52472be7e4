#pragma once
#include "masterdata/SmallEntryDialog.h"

#include <QPointer>

namespace orl {
class Database;
class ZiLiao;

// Indices of the pick-list entry dialog's (ZiLiaoAdd) text1 boxes.
namespace picklistbox {
enum : int {
    Id = 0,  // 编号 (disabled)
    Name = 1 // 名称
};
} // namespace picklistbox

// The pick-list entry dialog. Add ("新增" + kind): 保存 and 取消, the new
// entry gets the kind LeiBie; edit ("修改" + kind): 保存修改 and 取消, only
// the entry's text changes. After a successful save it shows "成功！",
// reloads the list and closes. Closing empties LeiBie. Boxes: picklistbox::.
class ZiLiaoAdd : public masterdata::SmallEntryDialog {
    Q_OBJECT
public:
    explicit ZiLiaoAdd(QWidget* parent = nullptr);
    ZiLiaoAdd(Database& db, QWidget* parent = nullptr);
    ~ZiLiaoAdd() override;

    QString LeiBie;

    void openForAdd(const QString& leiBie);
    void openForEdit(const QString& leiBie, const QString& xuHao, const QString& name);
    void setList(ZiLiao* list) { m_list = list; }

protected:
    void done(int result) override;

private:
    [[nodiscard]] bool save_add() override;
    [[nodiscard]] bool save_edit() override;
    void reloadList() override;

    QPointer<ZiLiao> m_list;
};

} // namespace orl
