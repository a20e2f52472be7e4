#include "admin/BeiFen.h"

#include "admin/MaintenanceLook.h"
#include "platform/paths/AppFolder.h"
#include "platform/prompt/Prompt.h"
#include "services/DataBackup.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace orl {

BeiFen::BeiFen(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BeiFen"));
    setWindowTitle(QStringLiteral("数据备份"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    MaintenanceLook look(this, QStringLiteral("备份路径："), QStringLiteral("另存为"),
                         {QStringLiteral("开始备份！"), QStringLiteral("退出")},
                         QStringLiteral("数据备份，是将数据生成另外一个文件存放并保存，在当前数据遭受意外损坏时，"
                                        "可以将备份的数据恢复，备份数据可以将您的损失减到最小。"),
                         QStringLiteral("\n建议每日备份数据一次，或者在系统参数设置中设置自动备份。"));
    m_txtFilePath = look.path;
    m_command = look.command;
    m_push[0] = look.push[0];
    m_push[1] = look.push[1];
    connect(m_command, &QPushButton::clicked, this, &BeiFen::Command_Click);
    for (int i = 0; i < 2; ++i)
        connect(m_push[i], &QPushButton::clicked, this, [this, i] { PushButton_Click(i); });
    m_txtFilePath->setText(QDir(appPath(QStringLiteral("db_back"))).filePath(backupFileName()));
}

QPushButton* BeiFen::pushButton(int index) const
{
    return index >= 0 && index < 2 ? m_push[index] : nullptr;
}

void BeiFen::Command_Click()
{
    const QString proposed = backupFileName();
    const QString chosen = prompt().saveFile(QStringLiteral("另存为"), proposed, QString(), this);
    if (!chosen.isEmpty() && chosen != proposed)
        m_txtFilePath->setText(chosen);
}

bool BeiFen::copy_db()
{
    return backupLiveDatabase(m_txtFilePath->text().trimmed(), QStringLiteral("备份数据库失败！"), this);
}

void BeiFen::PushButton_Click(int index)
{
    if (index == 1) {
        reject();
        return;
    }
    if (index != 0)
        return;
    if (m_txtFilePath->text().trimmed().isEmpty()) {
        prompt().message(QStringLiteral("备份路径，不能为空！"), QStringLiteral("系统信息"), Prompt::Exclamation,
                         Prompt::Ok, this);
        m_txtFilePath->setFocus();
        return;
    }
    if (copy_db())
        prompt().message(QStringLiteral("数据备份成功！\r\n请妥善保管！"), QStringLiteral("操作成功"),
                         Prompt::Information, Prompt::Ok, this);
}

} // namespace orl
