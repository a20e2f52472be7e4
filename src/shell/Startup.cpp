#include "shell/Startup.h"

#include "platform/db/Database.h"
#include "platform/paths/AppFolder.h"
#include "platform/prompt/Prompt.h"
#include "services/MainModule.h"
#include "services/WindowRegistry.h"
#include "shell/JinDuTiao.h"
#include "shell/WindowCatalog.h"

#include <QDir>

namespace orl {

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
