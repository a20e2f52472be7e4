/*
 * Supplies the program's and the database's version, records them in an ini file and compares
 * version texts. A database version that cannot be read travels as nullopt from databaseVersion()
 * to write_update_ini(), where it removes the key instead of storing an empty value. The
 * comparison stands apart and needs neither database nor file.
 */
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

QString databaseVersionName(const QString& version)
{
    // A text of blanks only counts as no version.
    const QString v = version.trimmed();
    return v.isEmpty() ? QStringLiteral("2.0 以前的版本") : v;
}

std::optional<QString> databaseVersion(Database& db)
{
    try {
        const QVariant v = db.scalar(QStringLiteral("select BanBenHao from 版本号"));
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        return v.toString();
    } catch (const DbError&) {
        // No readable version row is "unknown", which every caller handles.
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
    // Without the removal, a version written by an earlier run would stay in the file and pass for
    // the current one.
    if (databaseVersion)
        ini.setValue(section, QStringLiteral("数据库版本"), *databaseVersion);
    else
        ini.removeKey(section, QStringLiteral("数据库版本"));
    return ini.save(path);
}

void save_version_info(Database& db)
{
    // The result is dropped, so a failed write does not stop the caller.
    write_update_ini(programVersion(), databaseVersion(db));
}

int compareVersions(const QString& first, const QString& second)
{
    const QString a = first.trimmed();
    const QString b = second.trimmed();
    // Two empty texts give 0 - 0 = 0; an empty first against "2.4" gives 0 - 1 = -1.
    if (a.isEmpty() || b.isEmpty())
        return (a.isEmpty() ? 0 : 1) - (b.isEmpty() ? 0 : 1);
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    const qsizetype n = std::max(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        // The shorter version is padded with "0", so "2.4" against "2.4.0" compares 0 with 0 in
        // the last round.
        const QString ca = i < pa.size() ? pa.at(i) : QStringLiteral("0");
        const QString cb = i < pb.size() ? pb.at(i) : QStringLiteral("0");
        bool okA = false, okB = false;
        const qulonglong na = ca.toULongLong(&okA);
        const qulonglong nb = cb.toULongLong(&okB);
        // Numbers compare by value: "2.10" against "2.2" ties on 2, then 10 > 2 returns 1. As
        // texts, "10" would sort before "2".
        if (okA && okB) {
            if (na != nb)
                return na < nb ? -1 : 1;
        } else if (okA != okB) {
            // A number ranks below a text, so "2.4" is older than "2.x". An empty component, as in
            // "2.", is not a number either.
            return okA ? -1 : 1;
        } else if (const int c = ca.compare(cb); c != 0) {
            return c < 0 ? -1 : 1;
        }
    }
    return 0;
}

} // namespace orl
