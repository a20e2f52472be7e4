/*
 * Writes the pairs in list order through minizip, with names in UTF-8. The archive is complete
 * only once zipClose has written its central directory, so that call decides the result.
 */
#include "ZipWriter.h"

#include <QFile>
#include <minizip/zip.h>

namespace orl::test {

bool writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts)
{
    // APPEND_STATUS_CREATE starts a new archive instead of adding to one already at path.
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!z)
        return false;
    for (const auto& p : parts) {
        zip_fileinfo info = {};
        if (zipOpenNewFileInZip64(z, p.first.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
            return false;
        zipWriteInFileInZip(z, p.second.constData(), unsigned(p.second.size()));
        zipCloseFileInZip(z);
    }
    return zipClose(z, nullptr) == ZIP_OK;
}

} // namespace orl::test
