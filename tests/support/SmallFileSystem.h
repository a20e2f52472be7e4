#pragma once
#include <QString>
#include <QTemporaryDir>

namespace orl::test {

// A file system of a few kilobytes or megabytes for tests of a full disk or a
// read-only folder: a tmpfs mounted in a mount namespace private to this
// process, so the mount goes with the process however it ends. Mounting
// needs root (CI runs as root); otherwise ok() is false and skipReason()
// says why, for QSKIP.
class SmallFileSystem {
public:
    explicit SmallFileSystem(qint64 bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool ok() const { return m_mounted; }
    QString skipReason() const { return m_reason; }
    QString path() const { return m_dir.path(); }
    QString path(const QString& relative) const;

    // Remounts read-only (true) or writable (false); what is stored stays.
    bool setReadOnly(bool readOnly);
    // Writes a filler file until at most leaveBytes stay free.
    bool fill(qint64 leaveBytes = 0);
    // Uses up every file entry (inode) but leave while blocks stay free:
    // the file system is limited to a few entries and empty files take them.
    bool fillFileEntries(int leave = 0);
    qint64 freeBytes() const;

private:
    QTemporaryDir m_dir;
    qint64 m_bytes;
    bool m_mounted = false;
    QString m_reason;
};

} // namespace orl::test
