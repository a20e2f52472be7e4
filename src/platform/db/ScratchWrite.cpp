/*
 * Reads the connection's synchronous level and lowers it to NORMAL; m_was carries the old level to
 * the destructor, which sets it again.
 */
#include "platform/db/ScratchWrite.h"

#include "platform/db/Database.h"

#include <QByteArray>
#include <sqlite3.h>

namespace orl {

ScratchWrite::ScratchWrite(Database& db) : m_h(db.nativeHandle())
{
    if (!m_h || !sqlite3_get_autocommit(m_h))
        return;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_h, "PRAGMA synchronous", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        m_was = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    // 0 and 1 are left alone; 2 or 3 is lowered, and a failure resets m_was so nothing is
    // restored.
    if (m_was > 1 && sqlite3_exec(m_h, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        m_was = -1;
}

ScratchWrite::~ScratchWrite()
{
    if (m_was > 1)
        sqlite3_exec(m_h, QByteArray("PRAGMA synchronous=" + QByteArray::number(m_was)).constData(), nullptr, nullptr,
                     nullptr);
}

} // namespace orl
