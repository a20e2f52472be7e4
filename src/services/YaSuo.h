#pragma once
#include "platform/db/Compact.h"
#include <QString>

namespace orl {

// Size of a file as the compaction reports it: "n bytes", "x.xx Kb",
// "x.xx Mb" or "x.xx Gb".
QString size_text(const QString& path);
QString size_text(qint64 bytes);

// "Temporal.mdb" beside the database file: the compacted copy while a
// compaction runs (one that a crash or kill ended is removed at start-up).
QString compactionCopyPath(const QString& path);

// Compacts the database file at path into "Temporal.mdb" beside it, which
// replaces the file only after it passed PRAGMA quick_check (see
// compactDatabaseFile: every connection on the file is closed first, its
// permissions are kept, a read-only file is refused and stays as it was). With
// showMessages it reports the sizes on success; it always reports a copy
// that came out larger ("The Final File if Bigger than the Original") and a
// failed step (the reason, exclamation icon). The connection must be closed.
// password is accepted for the callers' sake; the database file has none.
CompactResult compact_db(const QString& path, bool showMessages, const QString& password = QString());

// Closes the program's connection, compacts path, and reopens the connection
// through conn_access. True when the connection is open again and no step of
// the compaction failed (a copy that came out larger keeps the original file
// and still counts as done). On a failed compaction the original file is
// reopened and false returned. A connection that is not open is an error:
// "出错:压缩ACCESS数据库，公共函数：yasuo,<reason>" and false.
bool yasuo(const QString& path, const QString& password = QString(), CompactResult* result = nullptr);

} // namespace orl
