#pragma once
#include <QString>
#include <memory>

class QLockFile;

namespace orl {

// One copy of the program (or of the updater) per database file: a lock
// file beside it ("db.mdb.lock"), held for the life of the process. The lock
// of a copy that crashed (its process is gone) is taken over. A second lock
// on the same file is refused also inside one process.
class DatabaseLock {
public:
    enum Result {
        Locked,     // this object holds the lock
        HeldByOther, // another copy (or another object here) holds it
        Failed      // the lock file cannot be written; see error
    };

    explicit DatabaseLock(const QString& databaseFile);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    Result tryLock(QString* error = nullptr);
    void unlock();
    bool isLocked() const;
    QString databaseFile() const { return m_file; }

    static QString lockFileFor(const QString& databaseFile);
    // True while some DatabaseLock of this process holds the file's lock.
    static bool heldByThisProcess(const QString& databaseFile);
    // The text shown when another copy holds the lock.
    static QString heldByOtherText();

private:
    QString m_file;
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace orl
