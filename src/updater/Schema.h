#pragma once
#include <QString>

namespace orl {
class Database;

namespace schema {

// The operator row every database ships with: id 1 is the administrator,
// who starts with the initial password that every new operator gets.
QString administratorName();   // "系统管理员"
QString initialPassword();     // "736"

// Creates the base tables (the schema before version 2.0) with the rows a
// shipped database holds: the administrator, the function catalogue, the
// empty version row, the counter row and the company row 序号 = 1.
// One transaction; throws DbError when a statement fails (nothing stays).
void createBaseSchema(Database& db);

// Drops and recreates the views DV_送货单列表 (one row per note) and
// DV_统计基表 (one row per note line with its header, month, cost and
// profit), then creates the indexes (createIndexes).
// Needs the schema at version 2.4. One transaction; throws DbError.
void createViews(Database& db);

// Creates the indexes the program's queries seek by, where missing. The
// caller holds the transaction.
void createIndexes(Database& db);

// Writes a fresh database at the current schema version to path: the base
// tables with their shipped rows, every migration step, then the views.
// Never overwrites an existing file; on failure removes what it wrote.
bool createFreshDatabase(const QString& path, QString* error = nullptr);

} // namespace schema
} // namespace orl
