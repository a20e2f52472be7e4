#include "platform/net/MakerHost.h"

#include "platform/paths/AppFolder.h"
#include "platform/text/IniFile.h"

namespace orl {

QString makerHost()
{
    static const QString kDefault = QStringLiteral("http://www.orlesknote.cn");
    IniFile ini;
    if (!ini.load(appPath(QStringLiteral("net.ini"))))
        return kDefault;
    QString host = ini.value(QStringLiteral("Net"), QStringLiteral("host"), QString()).trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (host.isEmpty())
        return kDefault;
    if (!host.contains(QLatin1String("://")))
        host.prepend(QStringLiteral("http://"));
    return host;
}

QUrl makerUrl(const QString& path)
{
    return QUrl(makerHost() + path);
}

} // namespace orl
