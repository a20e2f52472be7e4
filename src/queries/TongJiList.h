#pragma once
#include "platform/db/BoundSql.h"

#include <QDialog>

class QPushButton;

namespace orl {
class ButtonBar;
class ListGrid;

// Indices of the statistics list's Command1 buttons.
namespace tallycmd {
enum : int {
    Preview = 0, // 预览 (not provided)
    Print = 1,   // 打印 (not provided)
    Export = 2,  // 导出EXCEL
    Close = 9    // 关闭
};
} // namespace tallycmd

// The result of one summary statistic ("统计"): the groups of the lines that
// meet the conditions, their sums shown as the query gives them.
// 导出EXCEL writes what the list shows; 预览 and 打印 have no action. The
// opener sets sql and the caption, calls jiazai() and shows it modally.
class TongJiList : public QDialog {
    Q_OBJECT
public:
    explicit TongJiList(QWidget* parent = nullptr, Database* db = nullptr);
    ~TongJiList() override;

    BoundSql sql;
    // Runs sql and shows its groups; false (after the error message) when
    // the database refused it: the list then has no rows.
    bool jiazai();

    // Command1(0, 1, 2, 9): 预览, 打印, 导出EXCEL, 关闭.
    void Command1_Click(int index);
    QPushButton* command1(int index) const;
    ListGrid* grid() const { return m_grid; }

private:
    void exportExcel();

    Database& m_db;
    ButtonBar* m_bar = nullptr;
    QPushButton* m_command1[10] = {};
    ListGrid* m_grid = nullptr;
};

} // namespace orl
