#pragma once
#include <QString>

namespace orl {

// The program folder: where db.mdb, template888/, Log/, update.ini, db_back/,
// report/ and Temporal.mdb live. ORLESKNOTE_HOME overrides the folder of the
// running executable (tests, read-only installs).
QString appFolder();

// A file or folder beside the program, joined with QDir rules.
QString appPath(const QString& relative);

// A per-process temporary folder for "pictemp", "filetemp" and the like.
QString tempFolder();
QString tempPath(const QString& name);

} // namespace orl
