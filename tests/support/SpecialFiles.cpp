/*
 * Sets up paths and rights that ordinary file code stumbles over. makeSpecialFile picks a system
 * call by the kind's name and tells whether it succeeded; a kind it does not know is false.
 * WithoutReadOverride reads the thread's capabilities, saves them, clears two and puts the saved
 * set back at its end, so it must be destroyed on the thread that made it.
 */
#include "SpecialFiles.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace orl::test {

bool makeSpecialFile(const QString& kind, const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    if (kind == QLatin1String("file")) {
        QFile f(path);
        // 10 is the length of "some bytes", so a short write counts as failure.
        return f.open(QIODevice::WriteOnly) && f.write("some bytes") == 10;
    }
    // mkpath also makes missing parents and is true for a folder already there, whereas the pipe,
    // the links and the socket fail when the name is taken.
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(p.constData(), 0644) == 0;
    if (kind == QLatin1String("device"))
        return ::symlink("/dev/zero", p.constData()) == 0;
    if (kind == QLatin1String("dangling"))
        return ::symlink((p + ".gone").constData(), p.constData()) == 0;
    if (kind == QLatin1String("loop"))
        return ::symlink(p.constData(), p.constData()) == 0;
    if (kind == QLatin1String("socket")) {
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        // The path must leave room for a closing zero, which the zeroed addr supplies: with
        // Linux's 108 bytes, 107 is the longest.
        if (size_t(p.size()) >= sizeof addr.sun_path)
            return false;
        std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // It is bind that makes the socket's file; nothing listens on it.
        const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
        if (fd >= 0)
            ::close(fd); // the socket's name stays in the folder
        return ok;
    }
    return false;
}

namespace {
// Pid 0 in the header means the calling thread. Version 3 spreads the capabilities over two
// structures, so data must point at two.
bool capabilities(bool set, __user_cap_data_struct* data)
{
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
} // namespace

WithoutReadOverride::WithoutReadOverride()
{
    if (::geteuid() != 0) {
        m_ok = true; // the file modes bind this process already
        return;
    }
    __user_cap_data_struct data[2] {};
    if (!capabilities(false, data))
        return;
    static_assert(sizeof data == sizeof m_saved);
    std::memcpy(m_saved, data, sizeof data);
    // Both capabilities are numbered below 32 (1 and 2), so their bits, 2 and 4, lie in the first
    // structure.
    const unsigned bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    // Just the effective set is cleared; the permitted set keeps the bits, which is what lets the
    // destructor raise them again.
    data[0].effective &= ~bits;
    m_ok = m_dropped = capabilities(true, data);
}

WithoutReadOverride::~WithoutReadOverride()
{
    if (!m_dropped)
        return;
    __user_cap_data_struct data[2] {};
    std::memcpy(data, m_saved, sizeof data);
    if (!capabilities(true, data))
        qWarning("the capabilities dropped for a test could not be raised again");
}

} // namespace orl::test
