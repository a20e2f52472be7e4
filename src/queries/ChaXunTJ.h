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

// The query conditions ("第一步：设置查询条件"): the one window in which the
// operator states conditions on delivery notes. The opener chooses its mode
// with setMode: filter the note list that opened it (筛选送货单), build an
// account statement (生成对账单！) or run a statistic (the ten buttons of the
// right-hand column). Boxes text(0..12) and lists Combo(0..5) keep the
// system's numbering (see QueryConditions for their meaning).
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
    void statisticsAction(int index); // SSCommand2(index)
    void pickCustomer();             // 选择客户, double-click on 客户名称
    void pickProduct();              // 选择产品, double-click on 产品名称

    QLineEdit* text(int index) const;
    QComboBox* combo(int index) const;
    QCheckBox* ssCheck(int index) const;
    QPushButton* command(int index) const;      // 0 全部清空, 1 生成对账单！, 2/5 取消, 3/4 pickers, 6 筛选送货单
    QPushButton* ssCommand2(int index) const;   // the statistics buttons 0..11
    QFrame* frame2() const { return m_frame2; } // the statistics column
    QFrame* frame3() const { return m_frame3; } // 生成对账单！ and 取消

    static constexpr int kTextCount = 13;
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

    Database& m_db;
    QueryMode m_mode = QueryMode::Filter;
    QDate m_today;
    QLineEdit* m_text[kTextCount] = {};
    QComboBox* m_combo[6] = {};
    QCheckBox* m_check[4] = {};
    QPushButton* m_command[7] = {};
    QPushButton* m_stats[12] = {};
    QFrame* m_frame2 = nullptr;
    QFrame* m_frame3 = nullptr;
    QLabel* m_hidden[2] = {};
};

} // namespace orl
