#include "admin/HuiFuDB.h"

#include "admin/DatabaseRestore.h"
#include "admin/MaintenanceLook.h"
#include "platform/db/Database.h"
#include "platform/paths/AppFolder.h"
#include "platform/prompt/Prompt.h"
#include "services/DataBackup.h"
#include "services/MainModule.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace orl {

HuiFuDB::HuiFuDB(QWidget* parent)
    : QDialog(parent), m_reconnect([] { return conn_access(); })
{
    setObjectName(QStringLiteral("HuiFuDB"));
    setWindowTitle(QStringLiteral("恢复数据"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    MaintenanceLook look(this, QStringLiteral("恢复文件："), QStringLiteral("选择..."),
                         {QStringLiteral("开始恢复！"), QStringLiteral("退出")},
                         QStringLiteral("恢复数据，在当前数据遭受意外损坏时，可以将备份的数据恢复，"
                                        "备份数据可以将您的损失减到最小。"),
                         QStringLiteral("\n注意：数据恢复操作，会将当前软件中所有的数据恢复到备份时的状态！请慎重操作！"));
    m_txtFilePath = look.path;
    m_command = look.command;
    m_push[0] = look.push[0];
    m_push[1] = look.push[1];
    connect(m_command, &QPushButton::clicked, this, &HuiFuDB::Command_Click);
    for (int i = 0; i < 2; ++i)
        connect(m_push[i], &QPushButton::clicked, this, [this, i] { PushButton_Click(i); });
}

QPushButton* HuiFuDB::pushButton(int index) const
{
    return index >= 0 && index < 2 ? m_push[index] : nullptr;
}

void HuiFuDB::Command_Click()
{
    const QString chosen = prompt().openFile(QStringLiteral("数据恢复"), appPath(QStringLiteral("db_back")),
                                             QStringLiteral("备份文件(*.dat);;全部文件 (*)"), this);
    if (!chosen.isEmpty())
        m_txtFilePath->setText(chosen);
}

bool HuiFuDB::copy_db()
{
    const QString source = m_txtFilePath->text().trimmed();
    const QString file = appPath(QStringLiteral("db.mdb"));
    // The system's copy asked before replacing db.mdb; so do we.
    if (prompt().message(QStringLiteral("当前的全部数据将被备份文件“%1”中的数据替换。\r\n确定要恢复吗？")
                             .arg(QDir::toNativeSeparators(source)),
                         QStringLiteral("确认替换文件"), Prompt::Question, Prompt::YesNo, this)
        != Prompt::AnswerYes) {
        reportCopyFailure(QStringLiteral("恢复数据失败！"), true, QString(), this);
        return false;
    }
    QString error;
    bool reconnected = false;
    if (restoreDatabase(source, file, m_reconnect, &error, &reconnected))
        return true;
    reportCopyFailure(QStringLiteral("恢复数据失败！"), false, error, this);
    if (!reconnected && !conn().isOpen())
        prompt().message(QStringLiteral("数据库连接失败"), QStringLiteral("错误提示"), Prompt::Exclamation, Prompt::Ok,
                         this);
    return false;
}

void HuiFuDB::PushButton_Click(int index)
{
    if (index == 1) {
        reject();
        return;
    }
    if (index != 0)
        return;
    if (m_txtFilePath->text().trimmed().isEmpty()) {
        prompt().message(QStringLiteral("恢复文件，不能为空！"), QStringLiteral("系统信息"), Prompt::Exclamation,
                         Prompt::Ok, this);
        m_txtFilePath->setFocus();
        return;
    }
    if (copy_db())
        prompt().message(QStringLiteral("恢复数据成功！"), QStringLiteral("操作成功"), Prompt::Information, Prompt::Ok,
                         this);
}

} // namespace orl
