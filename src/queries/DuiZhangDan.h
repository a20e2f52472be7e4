#pragma once
#include "platform/db/BoundSql.h"
#include "queries/StatementPrint.h"
#include "queries/StatementStore.h"

#include <memory>
#include <optional>

#include <QAbstractTableModel>
#include <QDate>
#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace orl {
class ButtonBar;

// The rows a statement view shows; a row may carry the red line under
// 数量 .. 金额 that closes a note in the subtotal layout.
class StatementModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // True on the cells that draw a red bottom border.
    static constexpr int BottomBorderRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;
    void setTable(StatementTable table, bool numbersRight);
    const StatementTable& table() const { return m_table; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    StatementTable m_table;
    bool m_numbersRight = true;
};

// Indices of the statement window's Command1 buttons.
namespace statementcmd {
enum : int {
    Preview = 0,       // 预览
    Print = 1,         // 打印
    Export = 2,        // 导出EXCEL
    ShowAllFields = 3, // 显示所有字段
    Close = 9          // 关闭
};
} // namespace statementcmd

// Indices of the statement window's Command buttons (the grouping bar).
namespace groupcmd {
enum : int {
    Merge = 0,    // 分组合并
    Unmerge = 1,  // 取消合并
    Subtotals = 2 // 分组带小合计
};
} // namespace groupcmd

// Indices of the statement window's Label totals.
namespace statementtotal {
enum : int {
    Quantity = 0, // 数量
    Amount = 2,   // 金额
    Count = 3
};
} // namespace statementtotal

// The account statement ("对账单"): one row per note line meeting the
// conditions, by delivery date, entry order and line order, with the total
// quantity and amount below. 分组合并 / 取消合并 merge the note columns,
// 分组带小合计 adds a subtotal row after each note, 显示所有字段 shows every
// header field and line column. The opener sets sql_where and the period,
// then calls load() and shows the window modally.
class DuiZhangDan : public QDialog {
    Q_OBJECT
public:
    explicit DuiZhangDan(QWidget* parent = nullptr, Database* db = nullptr);
    ~DuiZhangDan() override;

    BoundSql sql_where;
    void setShiJian(const QDate& ks, const QDate& js);
    QDate ks() const { return m_ks; }
    QDate js() const { return m_js; }

    // The window's load: the statement view and its totals, one query.
    void load();
    // The statement view (and its totals when asked). False (after the error
    // message) when its query failed; the grid then keeps what it showed.
    bool jiazai(StatementStore::Totals* totals = nullptr);

    // The buttons, callable like a press: Command(0..2) 分组合并, 取消合并,
    // 分组带小合计; Command1(0..3, 9) 预览, 打印, 导出EXCEL, 显示所有字段, 关闭.
    void Command_Click(int index);
    void Command1_Click(int index);

    QPushButton* command(int index) const;
    QPushButton* command1(int index) const;
    QTableView* grid() const { return m_grid; }
    StatementModel* model() const { return m_model; }
    QLabel* label(int index) const; // statementtotal::

    // The customer a printout is for: the 客户名称 of the current row of
    // the statement or all-fields view (the first row until the user picks
    // one). None for an empty statement or the subtotal layout, whose rows
    // are no longer the query's: the printout then covers every customer.
    std::optional<QString> currentCustomer() const;
    // The print job of 预览 / 打印 for the current customer.
    std::unique_ptr<StatementPrint> DaYin();
    // What 导出EXCEL writes: the view as shown and the totals row.
    SheetTable exportSheet() const;
    bool isMerged() const { return m_merged; }
    // The merged blocks the grid shows now.
    QList<CellSpan> shownSpans() const;

private:
    bool group_subtotals();
    void showAllFields();
    void showTable(StatementTable table, bool numbersRight);
    void applySpans();
    void fitFigureColumns();
    void setMerged(bool merged);
    void exportExcel();
    void printStatement(bool preview);

    enum class View { Statement, Subtotals, AllFields };
    View m_view = View::Statement;

    Database& m_db;
    QDate m_ks, m_js;
    StatementFormats m_formats;
    StatementModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    ButtonBar* m_bar = nullptr;
    QPushButton* m_command[3] = {};
    QPushButton* m_command1[10] = {};
    QLabel* m_label[statementtotal::Count] = {};
    bool m_merged = false;
    QList<CellSpan> m_spans;
};

} // namespace orl
