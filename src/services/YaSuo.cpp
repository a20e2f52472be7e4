/*
 * Compacts a database file by way of a copy beside it and turns the outcome into messages for the
 * user. yasuo is the outer step: it closes the shared connection, runs compact_db silently, then
 * reconnects through conn_access. compact_db hands back the result it got, so the caller can still
 * decide by its status.
 */
#include "services/YaSuo.h"

#include "platform/db/Database.h"
#include "platform/prompt/Prompt.h"
#include "services/MainModule.h"

#include <QDir>
#include <QFileInfo>

namespace orl {

// Units change at powers of 1024: 1023 gives "1023 bytes" and 1536 gives "1.50 Kb".
QString size_text(qint64 n)
{
    const auto two = [](double v) { return QString::number(v, 'f', 2); };
    if (n < 1024)
        return QString::number(n) + QStringLiteral(" bytes");
    if (n < 1048576)
        return two(n / 1024.0) + QStringLiteral(" Kb");
    if (n < 1073741824)
        return two(n / 1048576.0) + QStringLiteral(" Mb");
    return two(n / 1073741824.0) + QStringLiteral(" Gb");
}

QString size_text(const QString& path)
{
    return size_text(QFileInfo(path).size());
}

QString compactionCopyPath(const QString& path)
{
    return QFileInfo(path).absoluteDir().filePath(QStringLiteral("Temporal.mdb"));
}

CompactResult compact_db(const QString& path, bool showMessages, const QString& password)
{
    Q_UNUSED(password);
    const CompactResult r = compactDatabaseFile(path, compactionCopyPath(path));
    switch (r.status) {
    case CompactResult::Compacted:
        if (showMessages) {
            const QString before = size_text(r.sizeBefore);
            const QString after = size_text(r.sizeAfter);
            // The texts are compared, not the byte counts, so a gain lost in rounding counts as
            // none: 5242880 and 5242000 bytes both read "5.00 Mb".
            if (before == after)
                prompt().message(QStringLiteral("DataBase already Compresed"), QStringLiteral("Not Optimization Posible"),
                                 Prompt::Information);
            else
                prompt().message(QStringLiteral("Original Size:   ") + before + QStringLiteral("\r\nFinal Size:       ")
                                     + after,
                                 QStringLiteral("Optimization OK"), Prompt::Information);
        }
        break;
    case CompactResult::Larger:
        prompt().message(QStringLiteral("The Final File if Bigger than the Original"), QString(), Prompt::NoIcon);
        break;
    case CompactResult::Failed:
        prompt().message(r.error, QString(), Prompt::Exclamation);
        break;
    }
    return r;
}

bool yasuo(const QString& path, const QString& password, CompactResult* result)
{
    if (!conn().isOpen()) {
        prompt().message(QStringLiteral("出错:压缩ACCESS数据库，公共函数：yasuo,数据库连接未打开"), QStringLiteral("提示"),
                         Prompt::Critical);
        return false;
    }
    conn().close();
    const CompactResult r = compact_db(path, false, password);
    // Handed out before reconnecting, so the caller has the compaction's outcome even when
    // conn_access fails.
    if (result)
        *result = r;
    // Runs after a failed compaction too, because the connection was closed above.
    if (!conn_access()) {
        prompt().message(QStringLiteral("数据库连接失败"), QStringLiteral("错误提示"), Prompt::Exclamation);
        return false;
    }
    return r.status != CompactResult::Failed;
}

} // namespace orl
