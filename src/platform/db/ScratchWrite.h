#pragma once

struct sqlite3;

namespace orl {
class Database;

// For the lifetime of the object, a write made on its own (outside a
// transaction) does not wait for the disk: in WAL mode a commit under
// synchronous=NORMAL is written, not synced, the file stays consistent, and
// the next full commit syncs it along. Only for scratch rows whose loss in a
// crash costs nothing. Inside a transaction the enclosing commit decides, and
// nothing changes.
class ScratchWrite {
public:
    explicit ScratchWrite(Database& db);
    ~ScratchWrite();
    ScratchWrite(const ScratchWrite&) = delete;
    ScratchWrite& operator=(const ScratchWrite&) = delete;

private:
    sqlite3* m_h;
    int m_was = -1;
};

} // namespace orl
