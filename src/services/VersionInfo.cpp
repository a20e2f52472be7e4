#include "services/VersionInfo.h"

#include "platform/db/Database.h"
#include "platform/paths/AppFolder.h"
#include "platform/text/IniFile.h"

#include <QStringList>

namespace orl {

QString programVersion()
{
    return QStringLiteral(ORL_PROGRAM_VERSION);
}

QString knownDatabaseVersion()
{
    return QStringLiteral("2.4");
}

std::optional<QString> databaseVersion(Database& db)
{
    try {
        const QVariant v = db.scalar(QStringLiteral("select BanBenHao from 版本号"));
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        return v.toString();
    } catch (const DbError&) {
        return std::nullopt;
    }
}

bool write_update_ini(const QString& programVersion, const std::optional<QString>& databaseVersion,
                      const QString& iniPath)
{
    const QString path = iniPath.isEmpty() ? appPath(QStringLiteral("update.ini")) : iniPath;
    const QString section = QStringLiteral("Version");
    IniFile ini;
    if (!ini.load(path))
        return false;
    ini.setValue(section, QStringLiteral("程序版本号"), programVersion);
    if (databaseVersion)
        ini.setValue(section, QStringLiteral("数据库版本"), *databaseVersion);
    else
        ini.removeKey(section, QStringLiteral("数据库版本"));
    return ini.save(path);
}

void save_version_info(Database& db)
{
    write_update_ini(programVersion(), databaseVersion(db));
}

int compareVersions(const QString& a, const QString& b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    const auto number = [](const QStringList& parts, int i) -> qlonglong {
        if (i >= parts.size())
            return 0;
        // Leading digits of the component; anything else counts as 0.
        const QString p = parts[i].trimmed();
        int n = 0;
        while (n < p.size() && p[n].isDigit())
            ++n;
        return p.left(n).toLongLong();
    };
    const int count = std::max(pa.size(), pb.size());
    for (int i = 0; i < count; ++i) {
        const qlonglong x = number(pa, i), y = number(pb, i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace orl
