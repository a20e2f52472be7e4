/*
 * Mounts a tmpfs of a given size over a temporary folder and drives it into the states tests need:
 * full, read-only or out of file entries. The first object moves the process into a mount
 * namespace of its own, and the outcome holds for the objects after it. A failed step leaves its
 * reason in m_reason and the object unmounted. The size is kept in m_bytes because the remounts
 * state it again.
 */
#include "SmallFileSystem.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace orl::test {

namespace {

// Once per process: a mount namespace of its own whose mounts do not reach
// the parent's (systemd makes / shared, which would carry them back).
QString privateMountNamespace()
{
    static const QString reason = [] {
        if (geteuid() != 0)
            return QStringLiteral("mounting a file system needs root");
        if (unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        // MS_REC takes in the mounts below / as well. It has to follow unshare, as before it the
        // change would fall on the parent's own mounts.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("mounts cannot be made private: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return QString();
    }();
    return reason;
}

// Shared by the mount and the remounts so that the size limit stays the same through all of them.
QString tmpfsOptions(qint64 bytes)
{
    return QStringLiteral("size=%1,mode=0755").arg(bytes);
}

} // namespace

SmallFileSystem::SmallFileSystem(qint64 bytes)
    : m_bytes(bytes)
{
    m_reason = privateMountNamespace();
    if (!m_reason.isEmpty())
        return;
    const QByteArray where = QFile::encodeName(m_dir.path());
    const QByteArray options = tmpfsOptions(bytes).toLatin1();
    if (mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) != 0) {
        m_reason = QStringLiteral("tmpfs cannot be mounted: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallFileSystem::~SmallFileSystem()
{
    // MNT_DETACH takes the mount out of the tree even while a file on it is open. This body runs
    // before m_dir is destroyed, so the temporary folder is bare again when it is removed.
    if (m_mounted)
        umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

QString SmallFileSystem::path(const QString& relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

bool SmallFileSystem::setReadOnly(bool readOnly)
{
    if (!m_mounted)
        return false;
    const QByteArray where = QFile::encodeName(m_dir.path());
    const QByteArray options = tmpfsOptions(m_bytes).toLatin1();
    // A remount without MS_RDONLY makes the file system writable again. Going read-only is refused
    // while a file on it is open for writing, and the result is then false.
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return mount("tmpfs", where.constData(), "tmpfs", flags, options.constData()) == 0;
}

bool SmallFileSystem::fill(qint64 leaveBytes)
{
    QFile filler(path(QStringLiteral("filler")));
    // Append lets a later call go on with the same filler file.
    if (!filler.open(QIODevice::Append))
        return false;
    const QByteArray block(4096, 'x');
    // tmpfs counts whole pages; write page by page until the space left is
    // what was asked for or the disk says it is full.
    while (freeBytes() > leaveBytes) {
        // Without the flush the block could stay in QFile's buffer, where neither freeBytes nor a
        // full disk would show it. With 16384 bytes free, 8192 to leave and pages of 4096, two
        // blocks are written.
        if (filler.write(block) != block.size() || !filler.flush())
            break;
    }
    return freeBytes() <= leaveBytes;
}

bool SmallFileSystem::fillFileEntries(int leave)
{
    if (!m_mounted)
        return false;
    const QByteArray where = QFile::encodeName(m_dir.path());
    // The limit of 64 covers the entries already in use too, the root folder among them.
    const QByteArray options = (tmpfsOptions(m_bytes) + QStringLiteral(",nr_inodes=64")).toLatin1();
    if (mount("tmpfs", where.constData(), "tmpfs", MS_REMOUNT, options.constData()) != 0)
        return false;
    int made = 0;
    for (;; ++made) {
        QFile entry(path(QStringLiteral("entry-%1").arg(made)));
        if (!entry.open(QIODevice::WriteOnly))
            break;
    }
    // Gives back the last files made: with 63 made and leave 2, entry-62 and entry-61 are removed.
    for (int i = 0; i < leave && made > 0; ++i)
        QFile::remove(path(QStringLiteral("entry-%1").arg(--made)));
    struct statvfs st {};
    // True when exactly leave entries are free and more than half the bytes are, so that a file
    // that then cannot be made fails for want of an entry and not of space.
    return statvfs(where.constData(), &st) == 0 && st.f_favail == fsfilcnt_t(leave) && freeBytes() > (m_bytes / 2);
}

qint64 SmallFileSystem::freeBytes() const
{
    // QStorageInfo holds the figures it has read, so they are read afresh at each call; the loop
    // in fill depends on seeing them fall.
    QStorageInfo info(m_dir.path());
    info.refresh();
    return info.bytesAvailable();
}

} // namespace orl::test
