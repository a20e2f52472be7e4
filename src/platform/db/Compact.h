#pragma once
#include <QString>
#include <functional>

namespace orl {

struct CompactResult {
    enum Status {
        Compacted, // the compacted copy replaced the database file
        Larger,    // the copy came out larger; it was deleted, the file is unchanged
        Failed     // a step failed; the database file is unchanged
    };
    Status status = Failed;
    qint64 sizeBefore = 0;
    qint64 sizeAfter = 0; // size of the copy (Compacted, Larger)
    QString error;        // reason when Failed
};

// Compacts the SQLite file at path (which no connection of this program may
// hold open) into copyPath with VACUUM INTO, checks the copy with
// PRAGMA quick_check, and only then renames it over path in one step, so the
// database file is never missing and never replaced by a damaged copy. A
// leftover copyPath is deleted first. beforeCheck, when given, runs on the
// finished copy before it is checked (used by tests to damage it).
CompactResult compactDatabaseFile(const QString& path, const QString& copyPath,
                                  const std::function<void(const QString&)>& beforeCheck = {});

} // namespace orl
