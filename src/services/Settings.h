#pragma once
#include <QList>
#include <QSqlRecord>
#include <QString>

namespace orl {
class Database;

// Readers of the two name/value settings tables (DT_单据参数, DT_打印参数).
// Nothing is cached: every call reads the database again.

// Value of the last row among rows (fields 参数名称, 参数值) whose 参数名称
// equals name exactly (case counts); the empty text when none matches.
// A matching row whose 参数值 is Null throws DbError, as an unreadable value
// is the caller's to handle.
QString getCanShu(const QString& name, const QList<QSqlRecord>& rows);

// Every DT_单据参数 row, for reading several values with getCanShu. Throws
// DbError.
QList<QSqlRecord> danJuCanShuRows(Database& db);

// 参数值 of the first DT_单据参数 row with this name; "#0.00" when there is no
// such row. A failing query or a Null value gives the empty text, silently.
QString getGeShi(Database& db, const QString& name);
// As getGeShi, with the empty text as the default.
QString getDanJuCanShu(Database& db, const QString& name);
// 参数值 of the first DT_打印参数 row with this name; the empty text when none.
QString getDaYinCanShu(Database& db, const QString& name);

// Store a value: the rows of that name are updated, or one is added when
// there is none, so the value is stored afterwards. Inside the caller's
// transaction when one is open. Throw DbError.
void setDanJuCanShu(Database& db, const QString& name, const QString& value);
void setDaYinCanShu(Database& db, const QString& name, const QString& value);

// The same readers on the program's connection.
QString getGeShi(const QString& name);
QString getDanJuCanShu(const QString& name);
QString getDaYinCanShu(const QString& name);

} // namespace orl
