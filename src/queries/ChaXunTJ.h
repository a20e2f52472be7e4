#pragma once
#include "queries/QueryConditions.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orl {

class KeHuStore;
class ListGrid;

// Indices of the query window's Combo lists (its text boxes: querybox).
namespace querylist {
enum : int {
    DeliveredPreset = 0, // period preset (本月, 上月, ...) filling 送货日期
    CreatedPreset = 1,   // period preset filling 制单日期
    State = 2,           // 单据状态
    Payment = 3,         // 付款方式
    Salesman = 4,        // 业务员
    Vehicle = 5,         // 送货车号
    Count = 6
};
} // namespace querylist

// Indices of its state tick boxes SSCheck (kept hidden; 未打印 and 已签回
// start ticked). Their captions are the states where_by_checks and
// where_stats_by_checks select.
namespace querystate {
enum : int {
    Unprinted = 0,  // 未打印
    Printed = 1,    // 已打印
    SignedBack = 2, // 已签回
    Paid = 3,       // 已收款
    Count = 4
};
} // namespace querystate

// Indices of its Command buttons.
namespace querycmd {
enum : int {
    ClearAll = 0,     // 全部清空
    Statement = 1,    // 生成对账单！
    Cancel = 2,       // 取消 (beside 生成对账单！)
    PickCustomer = 3, // 选择客户
    PickProduct = 4,  // 选择产品
    StatsCancel = 5,  // 取消 (under the statistics)
    Filter = 6,       // 筛选送货单
    Count = 7
};
} // namespace querycmd

// Indices of its statistics buttons SSCommand2, as statistics::query numbers
// them; the last two are kept hidden.
namespace querystat {
enum : int {
    ByCustomerMonth = 0, // 统计(按客户及月份)
    ByCustomer = 1,      // 统计(按客户)
    ByVehicleMonth = 2,  // 统计(按送货车号及月份)
    ByVehicle = 3,       // 统计(按送货车号)
    BySalesmanMonth = 4, // 统计(按业务员及月份)
    BySalesman = 5,      // 统计(按业务员)
    ProductProfit = 6,   // 统计(按产品利润)
    ByProductMonth = 7,  // 统计(按产品及月份)
    ByCategory = 8,      // 统计(按产品类别)
    ByCategoryMonth = 9, // 统计(按产品类别及月份)
    ByState = 10,        // 统计(按单据状态), hidden
    ByStateSpare = 11,   // 统计(按单据状态), hidden
    Count = 12
};
} // namespace querystat

// The query conditions ("第一步：设置查询条件"): the one window in which the
// operator states conditions on delivery notes. The opener chooses its mode
// with setMode: filter the note list that opened it (筛选送货单), build an
// account statement (生成对账单！) or run a statistic (the ten buttons of the
// right-hand column). Boxes text(querybox::...) and lists
// combo(querylist::...) keep the system's numbering.
class ChaXunTJ : public QDialog {
    Q_OBJECT
public:
    explicit ChaXunTJ(QWidget* parent = nullptr, Database* db = nullptr);
    ~ChaXunTJ() override;

    // The day the date presets count from (today unless set).
    void setToday(const QDate& today) { m_today = today; }
    QDate today() const;

    // Statement: 送货日期 preset 本月, narrow, 生成对账单！. Statistics:
    // preset 本年, wide with the statistics buttons. Filter: no preset,
    // narrow, 筛选送货单 in place of 生成对账单！.
    void setMode(QueryMode mode);
    QueryMode mode() const { return m_mode; }
    static std::optional<QueryMode> modeNamed(const QString& name); // "filter", "statement", "statistics"

    // What the boxes hold now.
    QueryConditions conditions() const;

    // The actions, callable like a press.
    void clearAll();                 // 全部清空
    void statementAction();          // 生成对账单！
    void filterAction();             // 筛选送货单
    void statisticsAction(int index); // ssCommand2(index), querystat::
    void pickCustomer();             // 选择客户, double-click on 客户名称
    void pickProduct();              // 选择产品, double-click on 产品名称

    // The lookup grid Grid1 floats over the conditions under the box it was
    // opened for. It and its drop buttons Command1(querybox::CustomerId ..
    // ProductName) ("▼", one beside each of those boxes) are hidden, and
    // nothing shows them.
    // ▼ beside box index: lists every customer (客户编号, 客户名称) or
    // product (产品编号, 产品名称) under that box, or hides the list when it
    // was showing; shown, it remembers the box and selects its text.
    void Command1_Click(int index);
    // Empty Grid1, then list the customers / products found for s (every
    // one for an empty s); a list that cannot be read is said and stays empty.
    void lookup_customers(const QString& s);
    void lookup_products(const QString& s);
    // Double-click on Grid1: the current row's 客户编号, 客户名称, 产品编号
    // or 产品名称 goes into the box the grid was opened for; then it hides.
    void Grid1_DblClick();
    ListGrid* grid1() const { return m_grid1; }
    QPushButton* command1(int index) const; // querybox::CustomerId .. ProductName, else nullptr
    // The box the lookup grid was last opened for (-1 before).
    int lookupIndex() const { return m_lookupIndex; }

    QLineEdit* text(int index) const;
    QComboBox* combo(int index) const;
    QCheckBox* ssCheck(int index) const;
    QPushButton* command(int index) const;      // querycmd::
    QPushButton* ssCommand2(int index) const;   // querystat::
    QFrame* frame2() const { return m_frame2; } // the statistics column
    QFrame* frame3() const { return m_frame3; } // 生成对账单！ and 取消

    static constexpr int kTextCount = querybox::Count;
    static constexpr int kStatisticsCount = 10;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clear_conditions();
    void load_condition_lists();
    void fillList(QComboBox* box, QStringList (KeHuStore::*read)());
    void applyPreset(int combo);
    bool refused(const std::optional<ConditionProblem>& problem);
    bool stateTicked() const;
    void setWidthTwips(int twips);
    void lookup(const BoundSql& query, const QString& procedure);

    Database& m_db;
    QueryMode m_mode = QueryMode::Filter;
    QDate m_today;
    QLineEdit* m_text[kTextCount] = {};
    QComboBox* m_combo[querylist::Count] = {};
    QCheckBox* m_check[querystate::Count] = {};
    QPushButton* m_command[querycmd::Count] = {};
    QPushButton* m_stats[querystat::Count] = {};
    QFrame* m_frame2 = nullptr;
    QFrame* m_frame3 = nullptr;
    QPushButton* m_drop[querybox::ProductName + 1] = {}; // Command1(CustomerId .. ProductName)
    ListGrid* m_grid1 = nullptr;
    int m_lookupIndex = -1;
    QLabel* m_customerIdCaption = nullptr; // hidden with its box
    QLabel* m_productIdCaption = nullptr;
};

} // namespace orl
