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
    void SSCommand1_Click(int index); // left column 0..4
    void SSCommand2_Click(int index); // navigation buttons 0..29 (no 24)
    void chuShiHua_Click();           // menu 系统初始化
    void guanYu_Click();              // menu 关于本软件

    QAbstractButton* leftButton(int index) const;
    QAbstractButton* navButton(int index) const; // nullptr for 24 and out of range
    QGroupBox* panel(int index) const;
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

    QAbstractButton* m_left[5] = {};
    QToolButton* m_nav[30] = {};
    QGroupBox* m_panels[4] = {};
    QLabel* m_label4 = nullptr;
    QLabel* m_label5 = nullptr;
    QLineEdit* m_text = nullptr;
    QPushButton* m_command2 = nullptr;
    QPushButton* m_command3 = nullptr;
    QWidget* m_banner = nullptr;
    QAction* m_actInit = nullptr;
};

} // namespace orl
