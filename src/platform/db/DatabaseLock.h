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
    // The program holding the lock after tryLock returned HeldByOther, as
    // the lock file names it ("OrleskNote", "update"); empty when unknown.
    QString holder() const { return m_holder; }
    // The text shown when another program holds the lock: the updater, or
    // a copy of holder (OrleskNote when unknown).
    static QString heldByOtherText(const QString& holder = QString());
    static QString updaterName() { return QStringLiteral("update"); }

private:
    QString m_file;
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
    QString m_holder;
};

} // namespace orl
