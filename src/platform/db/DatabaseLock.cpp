#include "platform/db/DatabaseLock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QSet>

namespace orl {

namespace {
QMutex g_heldMutex;
// Never destroyed: a lock held in a static object is released at exit.
QSet<QString>& heldHere()
{
    static auto* set = new QSet<QString>;
    return *set;
}

QString lockPathOf(const QString& databaseFile)
{
    const QFileInfo fi(databaseFile);
    const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return QDir(dir.isEmpty() ? fi.absolutePath() : dir).filePath(fi.fileName() + QStringLiteral(".lock"));
}
} // namespace

DatabaseLock::DatabaseLock(const QString& databaseFile)
    : m_file(QFileInfo(databaseFile).absoluteFilePath())
    , m_lockPath(lockPathOf(databaseFile))
{
}

DatabaseLock::~DatabaseLock()
{
    unlock();
}

QString DatabaseLock::lockFileFor(const QString& databaseFile)
{
    return lockPathOf(databaseFile);
}

QString DatabaseLock::heldByOtherText(const QString& holder)
{
    if (holder == updaterName())
        return QStringLiteral("升级程序 update 正在使用这个数据库，请等升级结束后再打开。");
    return (holder.isEmpty() ? QStringLiteral("OrleskNote") : holder)
           + QStringLiteral(" 程序已在运行，同一个数据库不能同时打开两份。");
}

bool DatabaseLock::heldByThisProcess(const QString& databaseFile)
{
    QMutexLocker lock(&g_heldMutex);
    return heldHere().contains(lockPathOf(databaseFile));
}

bool DatabaseLock::isLocked() const
{
    return m_lock && m_lock->isLocked();
}

DatabaseLock::Result DatabaseLock::tryLock(QString* error)
{
    if (isLocked())
        return Locked;
    m_holder.clear();
    auto lock = std::make_unique<QLockFile>(m_lockPath);
    // Age alone never makes a lock stale: only a dead owner does.
    lock->setStaleLockTime(0);
    bool ok = lock->tryLock(0);
    if (!ok && lock->error() == QLockFile::LockFailedError) {
        // A lock file that names no owner (a crash while it was written)
        // is taken over once it is clearly not being written any more.
        qint64 pid = 0;
        QString host, app;
        const QDateTime changed = QFileInfo(m_lockPath).lastModified();
        if (!lock->getLockInfo(&pid, &host, &app) && changed.isValid()
            && changed.secsTo(QDateTime::currentDateTime()) > 5 && lock->removeStaleLockFile())
            ok = lock->tryLock(0);
    }
    if (!ok) {
        const bool held = lock->error() == QLockFile::LockFailedError;
        if (held) {
            // The lock file names the holder's executable.
            qint64 pid = 0;
            QString host;
            if (!lock->getLockInfo(&pid, &host, &m_holder))
                m_holder.clear();
        }
        if (error)
            *error = held ? heldByOtherText(m_holder)
                          : QStringLiteral("无法创建锁文件“%1”。").arg(QDir::toNativeSeparators(m_lockPath));
        return held ? HeldByOther : Failed;
    }
    m_lock = std::move(lock);
    QMutexLocker guard(&g_heldMutex);
    heldHere().insert(m_lockPath);
    return Locked;
}

void DatabaseLock::unlock()
{
    if (!m_lock)
        return;
    const bool was = m_lock->isLocked();
    m_lock->unlock();
    m_lock.reset();
    if (was) {
        QMutexLocker guard(&g_heldMutex);
        heldHere().remove(m_lockPath);
    }
}

} // namespace orl
