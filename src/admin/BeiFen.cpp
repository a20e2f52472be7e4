/*
 * Supplies the captions and the two actions of the backup window on top of CopyWindow. The path
 * field links them: the constructor fills in a proposal, Command_Click replaces it and copy_db
 * reads it.
 */
#include "admin/BeiFen.h"

#include "services/DataBackup.h"

#include <QLineEdit>

namespace orl {

BeiFen::BeiFen(QWidget* parent)
    : CopyWindow({QStringLiteral("BeiFen"), QStringLiteral("数据备份"), QStringLiteral("备份路径："),
                  QStringLiteral("另存为"), QStringLiteral("开始备份！"),
                  QStringLiteral("数据备份，是将数据生成另外一个文件存放并保存，在当前数据遭受意外损坏时，"
                                 "可以将备份的数据恢复，备份数据可以将您的损失减到最小。"),
                  QStringLiteral("\n建议每日备份数据一次，或者在系统参数设置中设置自动备份。"),
                  QStringLiteral("备份路径，不能为空！"), QStringLiteral("数据备份成功！\r\n请妥善保管！")},
                 parent)
{
    txtFilePath()->setText(proposedBackupPath());
}

void BeiFen::Command_Click()
{
    const QString chosen = chooseBackupFile(QStringLiteral("另存为"), this);
    // An empty choice keeps the path already in the field.
    if (!chosen.isEmpty())
        txtFilePath()->setText(chosen);
}

bool BeiFen::copy_db()
{
    return backupLiveDatabase(txtFilePath()->text().trimmed(), QStringLiteral("备份数据库失败！"), this);
}

} // namespace orl
