/*
 * Asks for a scope and a target state, then has the note list apply that state to its notes. The
 * dialog changes no data itself: after a confirmation it calls pl_up_zt for the whole table or
 * up_zt for the selection, and shows a database error if one is thrown.
 */
#include "notes/PiLiangCL.h"

#include "notes/SongHuoDanList.h"
#include "platform/prompt/Prompt.h"
#include "services/StateStamps.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orl {

PiLiangCL::PiLiangCL(SongHuoDanList* list, QWidget* parent) : QDialog(parent), m_list(list)
{
    setObjectName(QStringLiteral("PiLiangCL"));
    setWindowTitle(QStringLiteral("批量处理"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* frame = new QGroupBox(QStringLiteral("影响范围"), this);
    frame->setObjectName(QStringLiteral("Frame"));
    // Both radio buttons have the frame as parent, which is what makes Qt treat them as mutually
    // exclusive.
    m_all = new QRadioButton(QStringLiteral("表格中的所有数据"), frame);
    m_all->setObjectName(QStringLiteral("SSOption_0"));
    m_selected = new QRadioButton(QStringLiteral("已选择的数据"), frame);
    m_selected->setObjectName(QStringLiteral("SSOption_1"));
    // Starts on the narrower scope, so changing the whole table takes a deliberate click.
    m_selected->setChecked(true);
    auto* scope = new QVBoxLayout(frame);
    scope->addWidget(m_all);
    scope->addWidget(m_selected);

    auto* stateRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("更改状态为："), this);
    label->setObjectName(QStringLiteral("Label"));
    m_combo1 = new QComboBox(this);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setEditable(false);
    // The entries are the state texts themselves, and the current text is passed on as the new
    // state. Rewording an entry for display would therefore change the value handed to the list.
    m_combo1->addItems({zhuangtai::WeiDaYin, zhuangtai::YiDaYin, zhuangtai::YiQianHui, zhuangtai::YiShouKuan,
                        zhuangtai::YiZuoFei});
    m_combo1->setCurrentIndex(0);
    stateRow->addWidget(label);
    stateRow->addWidget(m_combo1, 1);

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("PushButton_0"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("PushButton_1"));
    // With auto-default off on both buttons, Enter does not press either of them by default.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { PushButton_Click(batchstatecmd::Ok); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { PushButton_Click(batchstatecmd::Cancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(frame);
    outer->addLayout(stateRow);
    outer->addLayout(buttons);
}

// Any index other than Ok counts as a cancel.
void PiLiangCL::PushButton_Click(int index)
{
    if (index != batchstatecmd::Ok) {
        reject();
        return;
    }
    // State and scope are read once, before the question, so the change uses exactly what the user
    // was asked about.
    const QString s = m_combo1->currentText();
    const bool all = m_all->isChecked();
    const QString question = all ? QStringLiteral("确定要把表格中所有单据，改成[%1]状态吗？").arg(s)
                                 : QStringLiteral("确定要把表格中所选的单据，改成[%1]状态吗？").arg(s);
    // Any answer but Yes returns to the open dialog with the choices kept.
    if (prompt().message(question, QStringLiteral("询问"), Prompt::Question, Prompt::YesNo, this)
        != Prompt::AnswerYes)
        return;
    if (m_list) {
        try {
            if (all)
                m_list->pl_up_zt(s);
            else
                m_list->up_zt(s);
        } catch (const DbError& e) {
            showError(QStringLiteral("PiLiangCL"), QStringLiteral("PushButton_Click"), e.text(), this);
        }
    }
    // Reached after a reported database error as well, so an accepted dialog means the user
    // answered Yes, not that notes were changed.
    accept();
}

} // namespace orl
