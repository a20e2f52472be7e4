#include "admin/HuiFuDB.h"

#include "admin/DatabaseRestore.h"
#include "platform/db/Database.h"
#include "platform/paths/AppFolder.h"
#include "platform/prompt/Prompt.h"
#include "services/DataBackup.h"
#include "services/MainModule.h"
#include "services/VersionInfo.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>

namespace orl {

HuiFuDB::HuiFuDB(QWidget* parent)
    : CopyWindow({QStringLiteral("HuiFuDB"), QStringLiteral("恢复数据"), QStringLiteral("恢复文件："),
                  QStringLiteral("选择..."), QStringLiteral("开始恢复！"),
                  QStringLiteral("恢复数据，在当前数据遭受意外损坏时，可以将备份的数据恢复，"
                                 "备份数据可以将您的损失减到最小。"),
                  QStringLiteral("\n注意：数据恢复操作，会将当前软件中所有的数据恢复到备份时的状态！请慎重操作！"),
                  QStringLiteral("恢复文件，不能为空！"), QStringLiteral("恢复数据成功！")},
                 parent),
      m_reconnect([] { return conn_access(); })
{
}

void HuiFuDB::Command_Click()
{
    const QString chosen = prompt().openFile(QStringLiteral("数据恢复"), backupFolder(),
                                             QStringLiteral("备份文件(*.dat);;全部文件 (*)"), this);
    if (!chosen.isEmpty())
        txtFilePath()->setText(chosen);
}

bool HuiFuDB::copy_db()
{
    const QString source = txtFilePath()->text().trimmed();
    const QString file = appPath(QStringLiteral("db.mdb"));
    // Nothing is asked about a file that cannot be restored from: one that
    // is no regular file (refused by name before anything opens it),
    // incomplete, damaged or not ours; damage only the check of every page
    // finds too is named before the question.
    QString version;
    QString why;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool usable = checkBackupFile(source, &why, &version);
    QApplication::restoreOverrideCursor();
    if (!usable) {
        reportCopyFailure(QStringLiteral("恢复数据失败！"), false, why, this);
        return false;
    }
    // The system's copy asked before replacing db.mdb; so do we. A backup
    // of a newer program is named as such (an older one is brought up to
    // date on the way).
    QString question = QStringLiteral("当前的全部数据将被备份文件“%1”中的数据替换。\r\n确定要恢复吗？")
                           .arg(QDir::toNativeSeparators(source));
    if (compareVersions(version, knownDatabaseVersion()) > 0)
        question = QStringLiteral("备份文件的数据库版本是 %1，比本程序支持的版本 %2 新，"
                                  "恢复后本程序可能无法正常使用这些数据。\r\n")
                       .arg(version, knownDatabaseVersion())
                   + question;
    if (prompt().message(question, QStringLiteral("确认替换文件"), Prompt::Question, Prompt::YesNo, this)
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

} // namespace orl
