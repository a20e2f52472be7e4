#include "shell/Startup.h"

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
    static const bool registered = (registerKnownWindows(windows()), true);
    Q_UNUSED(registered);
    mainState().strTemplatePath = QDir(appFolder()).filePath(QStringLiteral("template888")) + QLatin1Char('/');
    try {
        if (!conn_access()) {
            prompt().message(QStringLiteral("数据库连接失败"), QStringLiteral("错误提示"), Prompt::Exclamation);
            return false;
        }
        auto* loading = new JinDuTiao;
        loading->show();
        return true;
    } catch (const std::exception& e) {
        prompt().message(QStringLiteral("系统数据库连接异常！未知错误"), QStringLiteral("错误提示"), Prompt::Exclamation);
        prompt().message(QString::fromUtf8(e.what()), QString(), Prompt::NoIcon);
        return false;
    }
}

} // namespace orl
