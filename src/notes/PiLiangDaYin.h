#pragma once
#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace orl {
class BatchPrintTarget;
class Database;
class ListGrid;

// Indices of the batch print window's (PiLiangDaYin) state tick boxes
// SSCheck and its Button1 buttons.
namespace batchstate {
enum : int {
    Unprinted = 0,  // 未打印
    Printed = 1,    // 已打印
    SignedBack = 2, // 已签回
    Paid = 3,       // 已收款
    Count = 4
};
} // namespace batchstate
namespace batchcmd {
enum : int {
    Query = 0,      // 查询
    PrintNow = 1,   // 立即打印
    TickAll = 2,    // 全选中
    ClearAll = 3,   // 全取消
    SetPrinter = 4, // 设置默认打印机
    Count = 5
};
} // namespace batchcmd

// "批量打印": lists the notes in the ticked states (未打印 at first) with a tick
// column, and prints the ticked ones one after the other, in list order,
// through the note print job on the default printer without a dialog.
// Printed 未打印 notes become 已打印 and their rows turn red. While a batch
// prints, the window yields once per note and shows how far it has got.
class PiLiangDaYin : public QDialog {
    Q_OBJECT
public:
    explicit PiLiangDaYin(QWidget* parent = nullptr, Database* db = nullptr);
    ~PiLiangDaYin() override;

    // batchcmd::.
    void Button1_Click(int index);
    // A click on a state box (after its tick changed).
    void SSCheck_Click();

    // Where batches go; null = defaultBatchTarget(). Not owned.
    void setPrintTarget(BatchPrintTarget* target) { m_target = target; }
    bool isPrinting() const { return m_printing; }

    QCheckBox* ssCheck(int index) const { return index >= 0 && index < batchstate::Count ? m_check[index] : nullptr; }
    QPushButton* button1(int index) const { return index >= 0 && index < batchcmd::Count ? m_button[index] : nullptr; }
    QLabel* label1() const { return m_label1; }
    ListGrid* grid1() const { return m_grid; }

    // Grid columns (0-based): the tick, 送货单号 and 单据状态.
    static constexpr int kTickColumn = 0;
    static constexpr int kNumberColumn = 2;
    static constexpr int kStateColumn = 8;

protected:
    void closeEvent(QCloseEvent* event) override;

public slots:
    void reject() override;

private:
    void jiazai();
    bool has_state() const;
    void set_all_check(bool ticked);
    // The numbers of the ticked rows, top to bottom.
    QStringList tickedNumbers() const;
    void pl_print(BatchPrintTarget& target, const QString& geShi, const QString& xsDanJia);
    void markPrinted(const QString& danHao, const QString& state);
    void showCount();
    void setBusy(bool busy);

    Database& m_db;
    QFrame* m_frame = nullptr;
    QCheckBox* m_check[batchstate::Count] = {};
    QPushButton* m_button[batchcmd::Count] = {};
    QLabel* m_label1 = nullptr;
    ListGrid* m_grid = nullptr;
    BatchPrintTarget* m_target = nullptr;
    bool m_printing = false;
};

} // namespace orl
