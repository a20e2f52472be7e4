#pragma once
#include <QDialog>
#include <QPointer>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace orl {

// Indices of the batch state window's (PiLiangCL) SSOption scopes and
// PushButton buttons.
namespace batchscope {
enum : int {
    AllRows = 0,     // 表格中的所有数据
    SelectedRows = 1 // 已选择的数据
};
} // namespace batchscope
namespace batchstatecmd {
enum : int {
    Ok = 0,    // 确定
    Cancel = 1 // 取消
};
} // namespace batchstatecmd

class SongHuoDanList;

// "批量处理": sets one state on the list's current note or on every listed
// note, after a question. It writes nothing itself: the list's up_zt and
// pl_up_zt do. Opens with 未打印 and the current-row scope.
class PiLiangCL : public QDialog {
    Q_OBJECT
public:
    explicit PiLiangCL(SongHuoDanList* list, QWidget* parent = nullptr);

    // batchstatecmd::.
    void PushButton_Click(int index);

    QRadioButton* ssOption(int index) const { return index == batchscope::AllRows ? m_all : m_selected; }
    QComboBox* combo1() const { return m_combo1; }
    QPushButton* pushButton(int index) const { return index == batchstatecmd::Ok ? m_ok : m_cancel; }

private:
    QPointer<SongHuoDanList> m_list;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_selected = nullptr;
    QComboBox* m_combo1 = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace orl
