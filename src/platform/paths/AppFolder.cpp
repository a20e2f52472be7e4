/*
 * Finds the program folder and one temporary folder per process, and joins names onto either; the
 * program folder is looked up again at each call, the temporary one is kept.
 */
#include "platform/paths/AppFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace orl {

QString appFolder()
{
    const QByteArray env = qgetenv("ORLESKNOTE_HOME");
    if (!env.isEmpty())
        return QDir(QString::fromLocal8Bit(env)).absolutePath();
    // applicationDirPath() needs an application object, so earlier calls get the current folder.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString appPath(const QString& relative)
{
    return QDir(appFolder()).filePath(relative);
}

QString tempFolder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    // A failed creation is tried again at the next call; the static removes the folder at exit.
    if (!dir || !dir->isValid())
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/orlesknote-XXXXXX");
    return dir->path();
}

QString tempPath(const QString& name)
{
    return QDir(tempFolder()).filePath(name);
}

} // namespace orl
