/*
 * Reads the two version texts from the exchange file, each through the same length and NUL limits.
 */
#include "updater/UpdateIni.h"

#include "platform/paths/AppFolder.h"
#include "platform/text/Gbk.h"
#include "platform/text/IniFile.h"
#include "services/TextServices.h"

namespace orl {

namespace {
QString profileValue(const IniFile& ini, const QString& key)
{
    constexpr qsizetype kBuffer = 255;
    const QString value = ini.value(QStringLiteral("Version"), key, QString());
    const QByteArray bytes = toGbk(value);
    // The limit counts GBK bytes, not characters: 200 Chinese characters make 400 bytes and are
    // cut. Shorter values skip the conversion back.
    return cut_null(bytes.size() > kBuffer ? fromGbk(bytes.left(kBuffer)) : value);
}
} // namespace

void read_update_ini(QString& programVersion, QString& databaseVersion, const QString& iniPath)
{
    IniFile ini;
    ini.load(iniPath.isEmpty() ? appPath(QStringLiteral("update.ini")) : iniPath);
    programVersion = profileValue(ini, QStringLiteral("程序版本号"));
    databaseVersion = profileValue(ini, QStringLiteral("数据库版本"));
}

} // namespace orl
