#pragma once
#include <QString>

class QFile;

namespace orl {

// A file the user picked in a file dialog is opened only when it is a
// regular file: opening a named pipe without a writer, or reading a device
// such as /dev/zero, waits or reads forever. A folder, a pipe, a device, a
// socket, a link that leads nowhere or a link loop is refused from what the
// file system says of the name (stat), before anything opens it; a missing
// file stays "找不到文件". The reason is one sentence that names the file.

// True when file is a regular file this process may read. Opens it once to
// learn the read permission (without waiting, should it have been swapped
// for a pipe since), and closes it again.
[[nodiscard]] bool checkPickedFile(const QString& file, QString* reason = nullptr);

// Opens a picked file for reading after the same checks; the open never
// waits, and what it opened is checked again (a name swapped between the
// check and the open). False with the reason; f stays closed.
[[nodiscard]] bool openPickedFile(const QString& file, QFile& f, QString* reason = nullptr);

// The sentence for a read of file that failed with the system's error
// number err: no read permission is said as such.
QString fileReadFailure(const QString& file, int err);

} // namespace orl
