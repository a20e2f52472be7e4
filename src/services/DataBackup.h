#pragma once
#include <QDateTime>
#include <QString>

class QWidget;

namespace orl {

// The proposed backup name: "数据备份_" + time as yyyy-MM-dd_hh点mm分ss秒 +
// ".dat", e.g. 数据备份_2015-09-26_14点05分33秒.dat.
QString backupFileName(const QDateTime& when = QDateTime::currentDateTime());

// The folder the backups go to by default: db_back beside the program.
QString backupFolder();

// Where a backup is proposed: backupFolder() + "/" + backupFileName(when).
QString proposedBackupPath(const QDateTime& when = QDateTime::currentDateTime());

// The save dialog for a backup (数据备份's 另存为 and 备份并退出), proposing
// proposedBackupPath(): a missing backup folder is made first (in the
// program folder only when it cannot be). The chosen path, or the empty
// text when the dialog was cancelled.
QString chooseBackupFile(const QString& title, QWidget* parent = nullptr);

// Asks what the system's file copy asked before writing target: whether to
// create its missing folder ("文件夹“…”不存在，是否创建？") and whether to
// replace an existing file ("文件“…”已存在，是否替换？"). Creates the folder
// on Yes. False when the user declined or the folder cannot be made (*error
// then says why; it stays empty for a decline).
bool confirmCopyTarget(const QString& target, QWidget* parent = nullptr, QString* error = nullptr);

// Reports a failed copy as the system did: a decline first shows
// "Operation Failed", then failureText + "," + reason (提示, critical).
void reportCopyFailure(const QString& failureText, bool declined, const QString& reason,
                       QWidget* parent = nullptr);

// The one backup of the live database, shared by the backup window and the
// exit options: asks the questions of confirmCopyTarget, then copies db.mdb
// (backupDatabase: a consistent copy while the program keeps working). A
// failure or a decline is reported with failureText ("备份数据库失败！") and
// gives false; nothing is reported on success.
bool backupLiveDatabase(const QString& target, const QString& failureText, QWidget* parent = nullptr);

} // namespace orl
