/*
 * Runs the SQL for operator accounts on 用户表. Ids arrive as text and pass through idValue before
 * they are bound, and names and passwords are trimmed on the way in, so lookups and comparisons
 * trim their input as well. DbError is not caught here and goes to the caller.
 */
#include "admin/OperatorStore.h"

#include "platform/db/Database.h"
#include "services/MainModule.h"

namespace orl {

namespace {
// Ids are bare numbers; a text that is not one matches no operator.
QVariant idValue(const QString& id)
{
    bool ok = false;
    const double v = id.trimmed().toDouble(&ok);
    // " 12 " is bound as the number 12, while an empty text is bound as "-", which equals no
    // numeric id, so the statement runs and touches no row.
    return ok ? QVariant(v) : QVariant(QStringLiteral("-"));
}
} // namespace

QString OperatorStore::listStatement()
{
    return QStringLiteral("SELECT YongHuID AS 编号, YongHuMing AS 姓名 FROM 用户表 ORDER BY YongHuID");
}

qint64 OperatorStore::add(const QString& name)
{
    m_db.exec(QStringLiteral("INSERT INTO 用户表 (YongHuMing, MiMa) VALUES (?, ?)"), {name.trimmed(), initialPassword()});
    return m_db.lastInsertId();
}

void OperatorStore::rename(const QString& id, const QString& name)
{
    m_db.exec(QStringLiteral("UPDATE 用户表 SET YongHuMing = ? WHERE YongHuID = ?"), {name.trimmed(), idValue(id)});
}

bool OperatorStore::remove(const QString& id)
{
    if (isAdministrator(id))
        return false;
    m_db.exec(QStringLiteral("DELETE FROM 用户表 WHERE YongHuID = ?"), {idValue(id)});
    // True says that the delete ran, not that a row with this id existed.
    return true;
}

std::optional<QString> OperatorStore::passwordOf(const QString& id)
{
    const QList<QSqlRecord> rows = m_db.rows(QStringLiteral("SELECT MiMa FROM 用户表 WHERE YongHuID = ?"), {idValue(id)});
    if (rows.isEmpty())
        return std::nullopt;
    return valueText(rows.first().value(0));
}

std::optional<QString> OperatorStore::passwordByName(const QString& name)
{
    const QList<QSqlRecord> rows = m_db.rows(
        QStringLiteral("SELECT MiMa FROM 用户表 WHERE YongHuMing = ? ORDER BY YongHuID LIMIT 1"), {name.trimmed()});
    if (rows.isEmpty())
        return std::nullopt;
    return valueText(rows.first().value(0));
}

bool OperatorStore::checkOld(const QString& id, const QString& oldPassword)
{
    const auto stored = passwordOf(id);
    return stored && *stored == oldPassword.trimmed();
}

bool OperatorStore::setPassword(const QString& id, const QString& password)
{
    // The affected row count separates a stored password from an id that matched nobody.
    return m_db.exec(QStringLiteral("UPDATE 用户表 SET MiMa = ? WHERE YongHuID = ?"), {password.trimmed(), idValue(id)}) > 0;
}

} // namespace orl
