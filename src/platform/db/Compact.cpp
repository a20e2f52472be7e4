#include "platform/db/Compact.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseLock.h"
#include "platform/db/FileRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orl {

bool removeCompactionCopy(const QString& copy)
{
    for (const QString& side : databaseSideFiles(copy))
        QFile::remove(side);
    if (QFileInfo::exists(copy) || QFileInfo(copy).isSymLink())
        QFile::remove(copy);
    return !QFileInfo::exists(copy) && !QFileInfo(copy).isSymLink();
}

CompactResult compactDatabaseFile(const QString& path, const QString& copyPath,
                                  const std::function<void(const QString&)>& beforeCheck)
{
    CompactResult r;
    const QFileInfo src(path);
    if (!src.isFile()) {
        r.error = QStringLiteral("找不到数据库文件“%1”。").arg(QDir::toNativeSeparators(path));
        return r;
    }
    if (isReadOnlyFile(path)) {
        r.error = QStringLiteral("数据库文件“%1”是只读的，不能压缩。").arg(QDir::toNativeSeparators(path));
        return r;
    }
    // No other copy of the program may open the file between the copy and
    // the rename: hold its lock (this process usually holds it already).
    DatabaseLock lock(path);
    if (!DatabaseLock::heldByThisProcess(path) && lock.tryLock(&r.error) != DatabaseLock::Locked)
        return r;
    // Every connection here is closed too, so no write lands in the old
    // file after the copy and no log of it outlives the rename.
    if (!releaseDatabaseFile(path, &r.error))
        return r;
    r.sizeBefore = QFileInfo(path).size();
    if (!removeCompactionCopy(copyPath)) {
        r.error = QStringLiteral("无法删除临时文件“%1”。").arg(QDir::toNativeSeparators(copyPath));
        return r;
    }

    try {
        Database db;
        QString err;
        if (!db.open(path, &err))
            throw DbError(err);
        db.run(QStringLiteral("VACUUM INTO ?"), {QFileInfo(copyPath).absoluteFilePath()});
    } catch (const DbError& e) {
        removeCompactionCopy(copyPath);
        const QString folder = QFileInfo(copyPath).absolutePath();
        r.error = isDiskFull(e.text(), folder) ? diskFullMessage(folder) : e.text();
        return r;
    }
    if (beforeCheck)
        beforeCheck(copyPath);

    r.sizeAfter = QFileInfo(copyPath).size();
    if (r.sizeAfter > r.sizeBefore) {
        removeCompactionCopy(copyPath);
        r.status = CompactResult::Larger;
        return r;
    }
    if (!replaceDatabaseFile(path, copyPath, &r.error)) {
        removeCompactionCopy(copyPath);
        return r;
    }
    r.status = CompactResult::Compacted;
    return r;
}

} // namespace orl
