#pragma once
#include "masterdata/MasterButtons.h"
#include "masterdata/KeHuStore.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orl {

class KeHuAdd;
class ListGrid;

// The customer list ("客户档案"): the customers of DT_客户档案 with a live
// search by name or pinyin initials; add, edit, delete under the rights of
// 客户档案, export to a spreadsheet file.
//
// The same window is the customer picker. A caller sets the caption
// "双击，选择并返回" and lY to its tag ("SongHuoDan", "ChaXunTJ" or
// "DanJiaByKeHuAdd"), connects customerPicked (or reads pickedCustomer()
// after the modal show) and shows the window modally. A double-click on the
// list then hands the current customer over and closes the window; with any
// other lY a double-click opens the customer dialog on the current customer.
class KeHu : public QDialog {
    Q_OBJECT
public:
    explicit KeHu(QWidget* parent = nullptr);
    ~KeHu() override;

    // Caller tag of the picker mode; empty in management mode. Cleared when
    // the window closes.
    QString lY;

    // Sets the caption "客户档案列表" and reloads the list with the current
    // search text; the first customer becomes current.
    void jiazai();

    // Opens the customer list as a caller's picker: caption
    // "双击，选择并返回", lY = tag, shown modally; onPick gets the customer
    // double-clicked. Returns when the picker has closed.
    static void choose(const QString& tag, QWidget* parent,
                       const std::function<void(const KeHuRecord&)>& onPick);

    // The customer handed over by the last pick, if any.
    std::optional<KeHuRecord> pickedCustomer() const { return m_picked; }
    // True when lY names a caller that receives picks.
    bool isPicker() const;

    // The customer of the current list row (nullopt for an empty list).
    std::optional<KeHuRecord> currentCustomer() const;

    // The last list statement built by the window.
    QString strListSql;

    ListGrid* grid() const { return m_grid; }
    QLineEdit* searchBox() const { return m_text1; }
    QLabel* countLabel() const { return m_label1; }
    QPushButton* command1(int index) const;
    // The customer dialog while it is open (nullptr otherwise).
    KeHuAdd* dialog() const { return m_dialog; }

    // Buttons 打印预览 (preview) and 打印 (with the printer dialog): the
    // customer list report of the customers matching the search text.
    void DaYin(bool preview);

    static constexpr int kButtonCount = 9;

signals:
    // A pick in picker mode: the chosen customer, before the window closes.
    void customerPicked(const orl::KeHuRecord& customer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void bind_list(const QString& searchText);
    [[nodiscard]] bool del();
    void edit_customer();
    void add_customer();
    void delete_customer();
    void pick();
    void command1Click(int index);

    QPushButton* m_command1[kButtonCount] = {};
    QLineEdit* m_text1 = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    ListGrid* m_grid = nullptr;
    KeHuAdd* m_dialog = nullptr;
    std::optional<KeHuRecord> m_picked;
};

} // namespace orl
