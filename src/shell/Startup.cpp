#include "shell/Startup.h"

#include "admin/DatabaseRestore.h"
#include "platform/db/Backup.h"
#include "platform/db/Database.h"
#include "platform/paths/AppFolder.h"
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
#include <QTimer>
#include <cstdio>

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
    removeUnfinishedBackups(appPath(QStringLiteral("db_back")));
    // The hidden copy of a settings file whose save was cut short.
    removeUnfinishedBackups(appFolder());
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
    if (!lockDatabase(QString(), kLockWaitMs))
        return false;
    removeInterruptedReplacements();
    // An older database is left exactly as it is: only update migrates it.
    if (!checkDatabaseNotOlder(appPath(QStringLiteral("db.mdb")))) {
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
