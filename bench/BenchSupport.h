#pragma once
// Shared set-up of the benchmark programs.
#include "platform/db/Database.h"
#include "updater/Schema.h"

#include <QTemporaryDir>
#include <cstdio>

namespace orl::bench {

// Makes dir the program folder and opens a fresh db.mdb in it as the
// program's connection; false (after saying why) when that fails.
inline bool openFreshProgramDatabase(const QTemporaryDir& dir)
{
    qputenv("ORLESKNOTE_HOME", dir.path().toLocal8Bit());
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    QString error;
    if (!schema::createFreshDatabase(file, &error) || !conn().open(file, &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

} // namespace orl::bench
