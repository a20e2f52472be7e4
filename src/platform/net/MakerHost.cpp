/*
 * Turns one ini setting into the base address that paths are appended to; the ini file is loaded
 * anew on each call.
 */
#include "platform/net/MakerHost.h"

#include "platform/paths/AppFolder.h"
#include "platform/text/IniFile.h"

namespace orl {

std::optional<QString> configuredMakerHost()
{
    IniFile ini;
    if (!ini.load(appPath(QStringLiteral("net.ini"))))
        return std::nullopt;
    QString host = ini.value(QStringLiteral("Net"), QStringLiteral("host"), QString()).trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (host.isEmpty())
        return std::nullopt;
    if (!host.contains(QLatin1String("://")))
        host.prepend(QStringLiteral("http://"));
    return host;
}

QString makerHost()
{
    return configuredMakerHost().value_or(QStringLiteral("http://www.orlesknote.cn"));
}

QUrl makerUrl(const QString& path)
{
    return QUrl(makerHost() + path);
}

} // namespace orl
