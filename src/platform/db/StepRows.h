#pragma once
#include "platform/db/BoundSql.h"

#include <functional>

struct sqlite3_stmt;

namespace orl {

// Steps a statement through SQLite itself, handing each row to perRow: for
// long results (a drop-down run on every keystroke, a statistic of
// hundreds of thousands of groups). Values are bound by type as Qt SQL binds
// them. Answers the result's column names (also when it has no row). Throws
// DbError when the statement fails.
// Trade: a second row reader beside Qt SQL (a forward-only QSqlQuery, the
// simple form). bench_statistics, 按产品及月份 for one year (212k groups):
// 1.24 s against 1.80 s through QSqlQuery; over five years the gain is 6 %,
// inside the noise.
QStringList stepRows(Database& db, const BoundSql& q, const std::function<void(sqlite3_stmt*)>& perRow);

// A column of the current row as Qt SQL would give it: integers as
// qlonglong, reals as double, texts as QString, blobs as QByteArray, NULL as
// a null QString.
QVariant columnValue(sqlite3_stmt* stmt, int column);

} // namespace orl
