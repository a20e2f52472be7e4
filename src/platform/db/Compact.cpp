#include "platform/db/Compact.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

namespace orl {

namespace {
bool removeCopy(const QString& copy)
{
    QFile::remove(copy + QStringLiteral("-journal"));
    if (QFileInfo::exists(copy) || QFileInfo(copy).isSymLink())
        QFile::remove(copy);
    return !QFileInfo::exists(copy) && !QFileInfo(copy).isSymLink();
}
} // namespace

CompactResult compactDatabaseFile(const QString& path, const QString& copyPath,
                                  const std::function<void(const QString&)>& beforeCheck)
{
    CompactResult r;
    const QFileInfo src(path);
    if (!src.isFile()) {
        r.error = QStringLiteral("找不到数据库文件“%1”。").arg(QDir::toNativeSeparators(path));
        return r;
    }
    r.sizeBefore = src.size();
    if (!removeCopy(copyPath)) {
        r.error = QStringLiteral("无法删除临时文件“%1”。").arg(QDir::toNativeSeparators(copyPath));
        return r;
    }

    try {
        {
            Database db;
            QString err;
            if (!db.open(path, &err))
                throw DbError(err);
            db.run(QStringLiteral("VACUUM INTO ?"), {QFileInfo(copyPath).absoluteFilePath()});
        }
        if (beforeCheck)
            beforeCheck(copyPath);
        {
            Database copy;
            QString err;
            if (!copy.open(copyPath, &err))
                throw DbError(err);
            const auto rows = copy.rows(QStringLiteral("PRAGMA quick_check"));
            if (rows.size() != 1 || rows.first().value(0).toString() != QLatin1String("ok")) {
                QStringList problems;
                for (const auto& row : rows)
                    problems << row.value(0).toString();
                throw DbError(QStringLiteral("压缩后的数据库检查未通过：") + problems.join(QLatin1Char(';')));
            }
        }
    } catch (const DbError& e) {
        removeCopy(copyPath);
        r.error = e.text();
        return r;
    }

    r.sizeAfter = QFileInfo(copyPath).size();
    if (r.sizeAfter > r.sizeBefore) {
        removeCopy(copyPath);
        r.status = CompactResult::Larger;
        return r;
    }
    // A journal beside the database belongs to the old file: renaming the
    // copy over it would let SQLite roll that journal into the new file.
    if (QFileInfo::exists(path + QStringLiteral("-journal"))) {
        removeCopy(copyPath);
        r.error = QStringLiteral("数据库正在被使用，无法压缩。");
        return r;
    }
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(copyPath).toStdString()),
                            std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
    if (ec) {
        removeCopy(copyPath);
        r.error = QString::fromLocal8Bit(ec.message().c_str());
        return r;
    }
    r.status = CompactResult::Compacted;
    return r;
}

} // namespace orl
