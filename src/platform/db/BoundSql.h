#pragma once
#include "platform/db/Database.h"

#include <QMetaType>

namespace orl {

// A query handed between windows: SQL text with "?" placeholders and its
// values in the same order. User-typed text travels only in params.
struct BoundSql {
    QString sql;
    Params params;
    bool isEmpty() const { return sql.trimmed().isEmpty(); }
};

// "?,?,?": n placeholders for an IN list or a VALUES row.
inline QString placeholders(qsizetype n)
{
    return QStringList(n, QStringLiteral("?")).join(QLatin1Char(','));
}

inline QSqlQuery run(Database& db, const BoundSql& q) { return db.run(q.sql, q.params); }
inline QList<QSqlRecord> rows(Database& db, const BoundSql& q) { return db.rows(q.sql, q.params); }

} // namespace orl

// Lets a window that cannot include the receiver hand a BoundSql over
// through QMetaObject::invokeMethod.
Q_DECLARE_METATYPE(orl::BoundSql)
