#include "platform/paths/PickedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orl {

namespace {

QString shown(const QString& file)
{
    return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
}

[[nodiscard]] bool fail(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

// What a name that is not a regular file is, in words; empty for a
// regular file.
QString kindText(const QString& file, mode_t mode)
{
    const QString name = shown(file);
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("“%1”是一个文件夹，不是文件。").arg(name);
    if (S_ISFIFO(mode))
        return QStringLiteral("“%1”是一个命名管道，不是文件。").arg(name);
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("“%1”是一个设备，不是文件。").arg(name);
    if (S_ISSOCK(mode))
        return QStringLiteral("“%1”是一个套接字，不是文件。").arg(name);
    return QStringLiteral("“%1”不是文件。").arg(name);
}

// stat's answer on the name, said in words: a link that leads nowhere
// is told from a name that is not there.
QString statFailure(const QString& file, const QByteArray& path, int err)
{
    const QString name = shown(file);
    struct stat link {};
    if (err == ENOENT && ::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode))
        return QStringLiteral("“%1”是一个链接，它指向的文件不存在。").arg(name);
    if (err == ELOOP)
        return QStringLiteral("“%1”是一个循环的链接，不指向任何文件。").arg(name);
    if (err == ENOENT || err == ENOTDIR)
        return QStringLiteral("找不到文件“%1”。").arg(name);
    return fileReadFailure(file, err);
}

// The checked open: -1 with the reason when file is not a regular file
// that can be read.
int openChecked(const QString& file, QString* reason)
{
    if (file.isEmpty()) {
        (void)fail(reason, QStringLiteral("没有选择文件。"));
        return -1;
    }
    const QByteArray path = QFile::encodeName(file);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        (void)fail(reason, statFailure(file, path, errno));
        return -1;
    }
    if (const QString kind = kindText(file, st.st_mode); !kind.isEmpty()) {
        (void)fail(reason, kind);
        return -1;
    }
    // O_NONBLOCK: should a pipe have taken the name since stat, the open
    // returns at once instead of waiting for a writer.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        (void)fail(reason, fileReadFailure(file, errno));
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        const QString kind = kindText(file, st.st_mode);
        (void)fail(reason, kind.isEmpty() ? QStringLiteral("“%1”不是文件。").arg(shown(file)) : kind);
        return -1;
    }
    return fd;
}

} // namespace

QString fileReadFailure(const QString& file, int err)
{
    if (err == EACCES || err == EPERM)
        return QStringLiteral("没有读取文件“%1”的权限。").arg(shown(file));
    return QStringLiteral("无法读取文件“%1”（%2）。").arg(shown(file), QString::fromLocal8Bit(strerror(err)));
}

bool checkPickedFile(const QString& file, QString* reason)
{
    const int fd = openChecked(file, reason);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool openPickedFile(const QString& file, QFile& f, QString* reason)
{
    const int fd = openChecked(file, reason);
    if (fd < 0)
        return false;
    f.setFileName(file);
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(reason, QStringLiteral("无法读取文件“%1”（%2）。").arg(shown(file), f.errorString()));
    }
    return true;
}

} // namespace orl
