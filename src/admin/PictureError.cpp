/*
 * Builds the numbered exceptions of the picture classes and turns errno values into message texts.
 * The raise functions throw with a fixed number and text, and take the source name from
 * pictureSource.
 */
#include "admin/PictureError.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace orl {

// The base class keeps a UTF-8 copy of the description, which what() returns.
PictureError::PictureError(int number, const QString& source, const QString& description)
    : std::runtime_error(description.toStdString()), m_number(number), m_source(source),
      m_description(description)
{
}

QString PictureError::pictureSource()
{
    QString program = QStringLiteral("OrleskNote");
    // applicationFilePath needs an application object; without one the fixed name stands.
    // completeBaseName cuts only the last extension, so a.b.exe gives a.b.
    if (QCoreApplication::instance())
        program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return program + QStringLiteral(".cDIBSection");
}

void PictureError::raiseOverflow()
{
    throw PictureError(Overflow, pictureSource(), QStringLiteral("溢出"));
}

void PictureError::raiseOutOfRange()
{
    throw PictureError(OutOfRange, pictureSource(), QStringLiteral("下标越界"));
}

QString systemErrorText(int errnum)
{
    // Errno values that call for the same message share a case.
    switch (errnum) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("系统找不到指定的路径。");
    case EACCES:
    case EPERM:
    case EISDIR:
        return QStringLiteral("拒绝访问。");
    case EROFS:
        return QStringLiteral("介质受写入保护。");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足。");
    case ENAMETOOLONG:
        return QStringLiteral("文件名或扩展名太长。");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("系统无法打开文件。");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("另一个程序正在使用此文件，进程无法访问。");
    case EIO:
        return QStringLiteral("由于 I/O 设备错误，无法运行此项请求。");
    case 0:
        return QString();
    default:
        // The text is converted into a QString at once, as strerror may reuse its buffer.
        return QString::fromLocal8Bit(std::strerror(errnum));
    }
}

} // namespace orl
