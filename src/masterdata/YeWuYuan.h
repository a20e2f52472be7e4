#pragma once
#include "masterdata/SmallListWindow.h"

namespace orl {

// The salesperson list: 编号, 姓名, 电话 in table order; add and edit through
// YeWuYuanAdd, delete after a question. No right is checked.
class YeWuYuan : public masterdata::SmallListWindow {
    Q_OBJECT
public:
    explicit YeWuYuan(QWidget* parent = nullptr);
    YeWuYuan(Database& db, QWidget* parent = nullptr);
    ~YeWuYuan() override;

    // Caption "业务员档案列表" and the list again.
    void jiazai() override;

protected:
    void addEntry() override;
    void editEntry() override;
    [[nodiscard]] bool del() override;
    QString deleteQuestion() const override { return QStringLiteral("确实要删除此业务员吗？"); }
};

} // namespace orl
