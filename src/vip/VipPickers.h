#pragma once
#include "platform/db/BoundSql.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orl {
class ListGrid;

// The register's two pickers share one shape: a search box that filters
// the list as it changes, the list with its count, and 关闭. A double-click
// hands the row to the register and closes the picker.
class VipPicker : public QDialog {
    Q_OBJECT
public:
    QLineEdit* text1() const { return m_text1; }
    ListGrid* grid1() const { return m_grid1; }
    QLabel* label1() const { return m_label1; }
    QPushButton* command1() const { return m_command1; }

    // Picks a row of the list, as a double-click does.
    void pickRow(int row);

protected:
    VipPicker(const QString& objectName, const QString& caption, QWidget* parent);
    // The list for a search text (none: the whole list).
    virtual BoundSql query(const std::optional<QString>& search) const = 0;
    // Writes the row into the register.
    virtual void hand(int row) = 0;
    // Loads the whole list; called by the subclass once it is built.
    void loadAll();

private:
    void load_grid(const BoundSql& q);

    QLineEdit* m_text1 = nullptr;
    ListGrid* m_grid1 = nullptr;
    QLabel* m_label1 = nullptr;
    QPushButton* m_command1 = nullptr;
};

// Member picker over 客户: 姓名 and 编号 go to the register's boxes 0 and 1.
class KeHuList : public VipPicker {
    Q_OBJECT
public:
    explicit KeHuList(QWidget* parent = nullptr);

protected:
    BoundSql query(const std::optional<QString>& search) const override;
    void hand(int row) override;
};

// Item picker over 消费项目表: the item's name is added to the register's
// items box, after "，" when the box holds text already.
class XiangMuList : public VipPicker {
    Q_OBJECT
public:
    explicit XiangMuList(QWidget* parent = nullptr);

protected:
    BoundSql query(const std::optional<QString>& search) const override;
    void hand(int row) override;
};

} // namespace orl
