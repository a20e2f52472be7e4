#pragma once
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orl {

// Indices of the login window's SSCommand1 buttons.
namespace logincmd {
enum : int {
    Login = 0, // 登录
    Close = 3  // 关闭 (ends the program)
};
} // namespace logincmd

// The login window "系统登录": the operator list of 用户表, the password box
// (pre-filled while the chosen account still has the initial password), log
// in and close. A successful login sets the current operator, shows the main
// window and closes this one; the close button ends the program.
class DengLu : public QWidget {
    Q_OBJECT
public:
    // The initial password every new operator account gets.
    static const QString InitialPassword;

    explicit DengLu(QWidget* parent = nullptr);

    // Fills the operator list from 用户表 in table order, selects the first.
    void load_user_list();
    // Puts the initial password into the password box when the chosen
    // account still has it, empties the box for any other password.
    void fill_init_mima();
    // logincmd::Login logs in, logincmd::Close closes (ends the program).
    void SSCommand1_Click(int index);

    QComboBox* combo() const { return m_combo; }
    QLineEdit* passwordBox() const { return m_password; }
    QPushButton* loginButton() const { return m_login; }
    QPushButton* closeButton() const { return m_close; }

private:
    void logIn();
    void closeProgram();
    // Reports an error of log in or close; false when the user chose to end
    // the program.
    bool reportClickError(const QString& description);

    QComboBox* m_combo = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_login = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_version = nullptr;
};

} // namespace orl
