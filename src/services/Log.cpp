#include "services/Log.h"

#include "platform/paths/AppFolder.h"
#include "platform/text/Gbk.h"
#include "services/FolderServices.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <sys/file.h>

namespace orl {

namespace {

// Takes an exclusive lock on the open file; gives up after a short wait so a
// stuck holder never stops the caller (the line is then written unlocked).
bool lockFile(int fd)
{
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        QThread::msleep(5);
    }
    return false;
}

} // namespace

QString logFilePath(const QDateTime& when)
{
    const QString folder = QDir(appFolder()).filePath(QStringLiteral("Log"));
    return QDir(folder).filePath(when.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log"));
}

bool writeLogAt(const QDateTime& when, const QString& formName, const QString& procName,
                const QString& detail)
{
    const QString folder = QDir(appFolder()).filePath(QStringLiteral("Log"));
    create_Folder(folder); // a failure shows up as a failed open below

    QFile file(logFilePath(when));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return true;
    const int fd = file.handle();
    const bool locked = fd >= 0 && lockFile(fd);

    const QString line = QStringLiteral("Log:") + formName + QStringLiteral(", ") + procName
        + QStringLiteral(" [") + detail + QStringLiteral("] [")
        + when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral("]\r\n");
    file.write(toGbk(line));
    file.flush();

    if (locked)
        ::flock(fd, LOCK_UN);
    file.close();
    return true;
}

bool write_log(const QString& formName, const QString& procName, const QString& detail,
               const QString& /*unused1*/, const QString& /*unused2*/)
{
    return writeLogAt(QDateTime::currentDateTime(), formName, procName, detail);
}

} // namespace orl
