#include "shell/Startup.h"

#include "admin/DatabaseRestore.h"
#include "platform/db/Backup.h"
#include "platform/db/Database.h"
#include "platform/db/FileRules.h"
#include "platform/paths/AppFolder.h"
#include "services/DataBackup.h"
#include "platform/prompt/Prompt.h"
#include "services/MainModule.h"
#include "services/YaSuo.h"
#include "services/WindowRegistry.h"
#include "shell/DengLu.h"
#include "shell/JinDuTiao.h"
#include "shell/WindowCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace orl {

namespace {

class LoginPaintProbe : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!m_seen && e->type() == QEvent::Paint && qobject_cast<DengLu*>(o)) {
            m_seen = true;
            // After the whole frame (the children paint in the same pass).
            QTimer::singleShot(0, qApp, [] {
                std::fputs("login painted\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

// A restore, compaction or backup that a crash or a kill ended leaves its
// temporary copy behind (up to the size of the database); the live file
// never depends on one.
void removeInterruptedReplacements()
{
    const QString file = appPath(QStringLiteral("db.mdb"));
    removeRestoreLeftovers(file);
    removeCompactionCopy(compactionCopyPath(file));
    removeUnfinishedBackups(backupFolder());
    // The hidden copy of a settings file whose save was cut short.
    removeUnfinishedBackups(appFolder());
}

// A database the program could not save to ends the start, as a locked one
// does: otherwise the first save would fail with the database's own words.
// Told before the lock, whose file could not be written there either.
bool refuseReadOnlyDatabase(const QString& file)
{
    const QFileInfo fi(file);
    if (!fi.isFile())
        return false; // missing or a folder: opening it says so
    const QString folder = fi.absolutePath();
    QString text;
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        text = QStringLiteral("数据库文件“%1”是只读的：它所在的文件夹“%2”不能写入（%3）。\r\n"
                              "请把程序和数据库放到可以写入的文件夹，再启动本程序。")
                   .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(folder),
                        QString::fromLocal8Bit(strerror(errno)));
    else if (isReadOnlyFile(file))
        text = QStringLiteral("数据库文件“%1”是只读的，本程序不能在其中保存数据。\r\n"
                              "请去掉它的只读属性，再启动本程序。")
                   .arg(QDir::toNativeSeparators(file));
    if (text.isEmpty())
        return false;
    prompt().message(text, QStringLiteral("错误提示"), Prompt::Exclamation);
    return true;
}
} // namespace

void endAtLoginPaintWhenAsked()
{
    if (qEnvironmentVariableIsSet("ORLESKNOTE_EXIT_AT_LOGIN_PAINT"))
        qApp->installEventFilter(new LoginPaintProbe);
}

bool Main()
{
    constexpr int kLockWaitMs = 3000;
    static const bool registered = (registerKnownWindows(windows()), true);
    Q_UNUSED(registered);
    mainState().strTemplatePath = QDir(appFolder()).filePath(QStringLiteral("template888")) + QLatin1Char('/');
    // One copy per database file; a second one ends here, before it opens
    // the file. The lock is held until the program ends (main releases it).
    // A program that started this one may still be letting go of it.
    const QString file = appPath(QStringLiteral("db.mdb"));
    if (refuseReadOnlyDatabase(file))
        return false;
    if (!lockDatabase(QString(), kLockWaitMs))
        return false;
    removeInterruptedReplacements();
    // The old database a restore kept goes once db.mdb is sound; beside one
    // that is not, it stays and the user is told where.
    if (const QString kept = settleKeptDatabase(file); !kept.isEmpty())
        prompt().message(kept, QStringLiteral("错误提示"), Prompt::Exclamation);
    // An older database is left exactly as it is: only update migrates it.
    if (!checkDatabaseNotOlder(file)) {
        releaseDatabaseLock();
        return false;
    }
    try {
        if (!conn_access()) {
            prompt().message(QStringLiteral("数据库连接失败"), QStringLiteral("错误提示"), Prompt::Exclamation);
            releaseDatabaseLock();
            return false;
        }
        warnIfDatabaseNewer(conn());
        auto* loading = new JinDuTiao;
        loading->show();
        return true;
    } catch (const std::exception& e) {
        prompt().message(QStringLiteral("系统数据库连接异常！未知错误"), QStringLiteral("错误提示"), Prompt::Exclamation);
        prompt().message(QString::fromUtf8(e.what()), QString(), Prompt::NoIcon);
        releaseDatabaseLock();
        return false;
    }
}

} // namespace orl
