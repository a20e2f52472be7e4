#pragma once
#include <QMainWindow>
#include <QVariantMap>

class QAbstractButton;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;

namespace orl {

// Shows the main navigation window after a successful login: creates it on
// first use (which records the versions in update.ini), sets its caption to
// the program name and the logged-in operator, and shows it.
void showMainForm();

// The main window's caption for an operator name.
QString mainFormCaption(const QString& operatorName);

// Indices of the main window's (MainForm) left buttons SSCommand1, its
// panels and its navigation buttons SSCommand2.
namespace mainleft {
enum : int {
    Delivery = 0,   // 送货管理
    Statistics = 1, // 送货统计
    Statement = 2,  // 对 账 单
    MasterData = 3, // 基础资料
    System = 4,     // 系统设置
    Count = 5
};
} // namespace mainleft
namespace mainpanel {
enum : int {
    Delivery = 0,   // 送货管理
    Statistics = 1, // 送货统计
    MasterData = 2, // 基础资料
    System = 3,     // 系统设置
    Count = 4
};
} // namespace mainpanel
namespace mainnav {
enum : int {
    Products = 0,         // 产品档案
    Customers = 1,        // 客户档案
    Salespeople = 2,      // 业务员档案
    Tutorial = 3,         // 视频教程 (hidden)
    NewNote = 4,          // 送货开单
    NoteList = 5,         // 送货单列表
    SignBack = 6,         // 批量签回
    BatchPrint = 7,       // 批量打印
    Payments = 8,         // 收款入账 (not provided)
    Statistics = 9,       // 汇总统计
    NoteLines = 10,       // 送货单明细 (not provided)
    Vehicles = 11,        // 送货车号
    PaymentMethods = 12,  // 付款方式
    Statement = 13,       // 对账单
    Units = 14,           // 计量单位
    InvoiceKinds = 15,    // 开票方式
    DeliveryMethods = 16, // 送货方式
    CustomerKinds = 17,   // 客户类别
    Regions = 18,         // 地区资料
    Colours = 19,         // 颜色
    ProductKinds = 20,    // 产品类别
    Operators = 21,       // 操作员设置
    Password = 22,        // 修改密码
    Compact = 23,         // 优化数据库
    NoButton = 24,        // not made: no button has this index
    Formats = 25,         // 打印格式管理
    Restore = 26,         // 数据恢复
    Backup = 27,          // 数据备份
    Settings = 28,        // 系统参数设置
    Company = 29,         // 公司资料
    Count = 30
};
} // namespace mainnav

// The hub after login: five left buttons switch between four panels of
// navigation buttons (or open the statement conditions), a fixed top row
// opens the master files; each navigation button opens its window modally
// through the window registry by the window's name. Closing the window
// always goes through the exit options.
class MainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

    // The single instance (nullptr before showMainForm()).
    static MainForm* instance();

    // Handlers, callable like the user's clicks.
    void SSCommand1_Click(int index); // mainleft::
    void SSCommand2_Click(int index); // mainnav::
    void chuShiHua_Click();           // menu 系统初始化
    void guanYu_Click();              // menu 关于本软件

    QAbstractButton* leftButton(int index) const;
    QAbstractButton* navButton(int index) const; // nullptr for NoButton and out of range
    QGroupBox* panel(int index) const;           // mainpanel::
    // Index of the visible panel, -1 when none is shown.
    int visiblePanel() const;
    QAction* initAction() const { return m_actInit; }
    QString versionText() const;

    // The window each navigation button opens (empty: the button offers no
    // function and is greyed), and whether it is reserved for the system
    // administrator.
    static QString windowNameFor(int index);
    static bool administratorOnly(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void showPanel(int index);
    // Shows a registered window modally; for a name not registered yet,
    // the notice "此功能尚未提供。".
    void openWindow(const QString& name, const QVariantMap& args = {});
    void openStatementConditions();
    bool adminGuard();
    void setHover(QAbstractButton* b, bool on);
    void placeBannerRight();

    QAbstractButton* m_left[mainleft::Count] = {};
    QToolButton* m_nav[mainnav::Count] = {};
    QGroupBox* m_panels[mainpanel::Count] = {};
    QLabel* m_label4 = nullptr;
    QLabel* m_label5 = nullptr;
    QLineEdit* m_text = nullptr;
    QPushButton* m_command2 = nullptr;
    QPushButton* m_command3 = nullptr;
    QWidget* m_banner = nullptr;
    QAction* m_actInit = nullptr;
};

} // namespace orl
