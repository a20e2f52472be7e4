/*
 * Runs one bound statement through the SQLite C API: prepare, bind, read the column names, then
 * step, with perRow called on the live statement for each row. The callback can turn the current
 * row's columns into QVariants with columnValue.
 */
#include "platform/db/StepRows.h"

#include <memory>
#include <sqlite3.h>

namespace orl {

namespace {

int bindValue(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    // Tested before the type, or a null int would be bound as 0.
    if (v.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return sqlite3_bind_int64(stmt, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, as b is gone before the statement is
        // stepped.
        return sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    }
}

} // namespace

QStringList stepRows(Database& db, const BoundSql& q, const std::function<void(sqlite3_stmt*)>& perRow)
{
    sqlite3* h = db.nativeHandle();
    if (!h)
        throw DbError(QStringLiteral("数据库未打开"));
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = q.sql.toUtf8();
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
    // Finalizes on every way out, also when perRow throws.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalize(stmt, sqlite3_finalize);
    // SQLite counts parameters from 1, so params[0] goes to index 1; a value too many fails the
    // bind and throws.
    for (int i = 0; i < q.params.size(); ++i)
        if (bindValue(stmt, i + 1, q.params[i]) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
    QStringList columns;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        columns << QString::fromUtf8(sqlite3_column_name(stmt, c));
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        perRow(stmt);
    // An error can come after some rows, so perRow may already have run when this throws.
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
    return columns;
}

QVariant columnValue(sqlite3_stmt* stmt, int column)
{
    // The type belongs to this row's value, not to the declared column, so it can change between
    // rows.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                          sqlite3_column_bytes(stmt, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    }
}

} // namespace orl
