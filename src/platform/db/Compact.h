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

// Compacts the SQLite file at path into copyPath (a temporary file in the
// same folder) with VACUUM INTO and puts the copy in its place through
// replaceDatabaseFile (quick_check, same permissions, one rename), so the
// database file is never missing and never replaced by a damaged copy.
// Every connection of this process on path is closed first, and the file's
// lock is held from the copy to the rename. A read-only file is refused and
// stays as it was. A leftover copyPath is deleted first. beforeCheck, when
// given, runs on the finished copy before it is checked (used by tests to
// damage it).
CompactResult compactDatabaseFile(const QString& path, const QString& copyPath,
                                  const std::function<void(const QString&)>& beforeCheck = {});

// Removes a compacted copy (with its side files) that an interrupted
// compaction left; true when none is left.
bool removeCompactionCopy(const QString& copyPath);

} // namespace orl
