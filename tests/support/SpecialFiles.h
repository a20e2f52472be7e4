#pragma once
#include <QString>

namespace orl::test {

// Makes at path what a file dialog may hand over that is not a regular
// file: "folder", "fifo" (a named pipe nobody writes to), "socket",
// "device" (a link to /dev/zero), "dangling" (a link to a name that is not
// there), "loop" (a link to itself), "file" (a regular file with a few
// bytes). False when the system refuses.
bool makeSpecialFile(const QString& kind, const QString& path);

// Root reads every file whatever its mode; for the life of this object the
// calling thread lacks the capabilities that let it (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH), so a file of mode 000 cannot be read here, as for
// any user. ok() is false when they cannot be dropped (skip the test).
class WithoutReadOverride {
public:
    WithoutReadOverride();
    ~WithoutReadOverride();
    WithoutReadOverride(const WithoutReadOverride&) = delete;
    WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
    bool m_dropped = false;
    unsigned m_saved[6] = {};
};

} // namespace orl::test
