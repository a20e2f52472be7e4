#pragma once
#include <QString>

namespace orl {
class Database;

namespace schema {

// Writes a fresh database at the current schema version to path: the base
// tables with their shipped rows, every migration step, then the views.
// Never overwrites an existing file; on failure removes what it wrote.
bool createFreshDatabase(const QString& path, QString* error = nullptr);

} // namespace schema
} // namespace orl
