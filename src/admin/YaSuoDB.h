#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

namespace orl {

// "优化数据库": compacts db.mdb through yasuo and shows its size before and
// after. Every operator may open it.
class YaSuoDB : public QDialog {
    Q_OBJECT
public:
    explicit YaSuoDB(QWidget* parent = nullptr);

    QLabel* panel(int index) const { return m_panel[index]; } // 0 before, 1 after, 2 busy
    QPushButton* pushButton(int index) const;                // 0 开始优化！, 1 关闭
    void PushButton_Click(int index);

private:
    QString m_path;
    QLabel* m_panel[3] = {};
    QPushButton* m_push[2] = {};
};

} // namespace orl
