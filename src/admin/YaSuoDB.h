#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

namespace orl {

// Indices of the compaction window's (YaSuoDB) SSPanel size panels and
// PushButton buttons.
namespace compactpanel {
enum : int {
    Before = 0, // 优化前数据库文件大小
    After = 1,  // 优化后数据库文件大小
    Busy = 2,   // 正在优化，请稍后.....
    Count = 3
};
} // namespace compactpanel
namespace compactcmd {
enum : int {
    Start = 0, // 开始优化！
    Close = 1, // 关闭
    Count = 2
};
} // namespace compactcmd

// "优化数据库": compacts db.mdb through yasuo and shows its size before and
// after. Every operator may open it.
class YaSuoDB : public QDialog {
    Q_OBJECT
public:
    explicit YaSuoDB(QWidget* parent = nullptr);

    QLabel* panel(int index) const { return m_panel[index]; } // compactpanel::
    QPushButton* pushButton(int index) const;                 // compactcmd::
    void PushButton_Click(int index);

private:
    QString m_path;
    QLabel* m_panel[compactpanel::Count] = {};
    QPushButton* m_push[compactcmd::Count] = {};
};

} // namespace orl
