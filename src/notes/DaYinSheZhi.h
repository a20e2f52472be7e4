#pragma once
#include <QDialog>
#include <QHash>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orl {
class Database;

// Indices of the print settings window's Command1 buttons.
namespace printsetcmd {
enum : int {
    Cancel = 0, // 取消
    Confirm = 1 // 确定
};
} // namespace printsetcmd

// Indices of its text1 boxes (shown empty, never saved).
namespace printsetbox {
enum : int {
    Creator = 0,  // 制单人
    Footnote = 1, // 附  注 (multi-line)
    Copies = 2    // 几联以及颜色说明
};
} // namespace printsetbox

// "打印设置": the print setting 显示单价 ("-1" = notes print without unit
// prices and amounts by default). The three text boxes are shown empty and
// never saved.
class DaYinSheZhi : public QDialog {
    Q_OBJECT
public:
    explicit DaYinSheZhi(QWidget* parent = nullptr);
    DaYinSheZhi(Database& db, QWidget* parent = nullptr);
    ~DaYinSheZhi() override;

    // printsetcmd::Confirm saves, printsetcmd::Cancel closes.
    void command1Click(int index);
    // Saves the check box in one transaction; "设置成功" only after commit.
    bool save();

    QCheckBox* ssCheck1(int index = 0) const { return index == 0 ? m_check : nullptr; }
    QWidget* text1(int index) const; // printsetbox::
    QPushButton* command1(int index) const { return m_command1.value(index); }

private:
    // Writes one setting; false with the driver's description in *error.
    bool up_DanJuSheZhi(const QString& name, const QString& value, QString* error);
    void load();

    Database& m_db;
    QCheckBox* m_check = nullptr;
    QLineEdit* m_text0 = nullptr;
    QPlainTextEdit* m_text1 = nullptr;
    QLineEdit* m_text2 = nullptr;
    QHash<int, QPushButton*> m_command1;
};

} // namespace orl
