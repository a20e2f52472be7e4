/*
 * Tests the path step by step and starts the program detached, so that each kind of failure gets
 * its own sentence and an empty reason stands for success.
 */
#include "platform/paths/StartProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace orl {

bool startProgram(const QString& path, QString* error)
{
    // isFile() is false for a folder too, which is then reported as not found.
    const QFileInfo fi(path);
    QString reason;
    if (!fi.isFile())
        reason = QStringLiteral("找不到程序“%1”。").arg(QDir::toNativeSeparators(path));
    else if (!fi.isExecutable())
        reason = QStringLiteral("程序“%1”不能运行（没有执行权限）。").arg(QDir::toNativeSeparators(path));
    else if (!QProcess::startDetached(fi.absoluteFilePath(), {}, fi.absolutePath()))
        reason = QStringLiteral("无法启动程序“%1”。").arg(QDir::toNativeSeparators(path));
    if (reason.isEmpty())
        return true;
    if (error)
        *error = reason;
    return false;
}

} // namespace orl
