#include "services/DataBackup.h"

#include "platform/db/Backup.h"
#include "platform/db/Database.h"
#include "platform/paths/AppFolder.h"
#include "platform/prompt/Prompt.h"

#include <QDir>
#include <QFileInfo>

namespace orl {

QString backupFileName(const QDateTime& when)
{
    return QStringLiteral("数据备份_") + when.toString(QStringLiteral("yyyy-MM-dd_HH点mm分ss秒")) + QStringLiteral(".dat");
}

QString backupFolder()
{
    return appPath(QStringLiteral("db_back"));
}

QString proposedBackupPath(const QDateTime& when)
{
    return QDir(backupFolder()).filePath(backupFileName(when));
}

QString chooseBackupFile(const QString& title, QWidget* parent)
{
    // The dialog opens where the backups are kept, on a fresh install too:
    // a dialog cannot open in a folder that is not there, so it is made.
    // Only where it cannot be made (a read-only program folder) does the
    // dialog open in the program folder, for the user to go elsewhere.
    const QString folder = backupFolder();
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return prompt().saveFile(title, proposedBackupPath(), QString(), parent);
    return prompt().saveFile(title, QDir(appFolder()).filePath(backupFileName()), QString(), parent);
}

bool confirmCopyTarget(const QString& target, QWidget* parent, QString* error)
{
    const QFileInfo fi(target);
    const QString folder = fi.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        if (prompt().message(QStringLiteral("文件夹“%1”不存在，是否创建？").arg(QDir::toNativeSeparators(folder)),
                             QStringLiteral("确认创建文件夹"), Prompt::Question, Prompt::YesNo, parent)
            != Prompt::AnswerYes)
            return false;
        if (!QDir().mkpath(folder)) {
            if (error)
                *error = QStringLiteral("无法创建文件夹“%1”。").arg(QDir::toNativeSeparators(folder));
            return false;
        }
        return true;
    }
    if (fi.exists()) {
        return prompt().message(QStringLiteral("文件“%1”已存在，是否替换？").arg(QDir::toNativeSeparators(target)),
                                QStringLiteral("确认替换文件"), Prompt::Question, Prompt::YesNo, parent)
               == Prompt::AnswerYes;
    }
    return true;
}

void reportCopyFailure(const QString& failureText, bool declined, const QString& reason, QWidget* parent)
{
    if (declined)
        prompt().message(QStringLiteral("Operation Failed"), QString(), Prompt::NoIcon, Prompt::Ok, parent);
    prompt().message(failureText + QStringLiteral(",") + reason, QStringLiteral("提示"), Prompt::Critical, Prompt::Ok,
                     parent);
}

bool backupLiveDatabase(const QString& target, const QString& failureText, QWidget* parent)
{
    const QString file = appPath(QStringLiteral("db.mdb"));
    QString error;
    // The database itself is refused by the backup without asking to replace it.
    if (!isDatabaseOrJournal(file, target) && !confirmCopyTarget(target, parent, &error)) {
        reportCopyFailure(failureText, error.isEmpty(), error, parent);
        return false;
    }
    // What an interrupted backup into this folder left goes first.
    removeUnfinishedBackups(QFileInfo(target).absolutePath());
    const bool ok = conn().isOpen() ? backupDatabase(conn(), target, &error)
                                    : backupDatabaseFile(file, target, &error);
    if (!ok)
        reportCopyFailure(failureText, false, error, parent);
    return ok;
}

} // namespace orl
