/*
 * Maps a compound file into memory, checks its header, and loads the sector allocation table, the
 * directory and the small-stream area, so that streams can be copied out by name. open must
 * succeed before readStream or findEntry has anything to work with. A lookup gives a directory
 * entry, and the entry's size decides which table is followed: m_fat for sectors of the file,
 * m_miniFat for 64-byte pieces of m_miniStream. Both walks go through chain, which turns a start
 * id and a count into a list of ids.
 */
#include "platform/sheet/CompoundFile.h"

#include <QtEndian>
#include <cstring>

namespace orl {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kMiniShift = 6;

quint16 u16(const uchar* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const uchar* p) { return qFromLittleEndian<quint32>(p); }

QString damaged()
{
    return QStringLiteral("不是有效的EXCEL文件（复合文件已损坏）");
}

} // namespace

const uchar* CompoundFile::sector(quint32 id) const
{
    // Sector 0 begins one sector into the file, after the header: with shift 9, id 0 is at byte
    // 512 and id 2 at 1536. Widening before the addition keeps id 0xFFFFFFFF from wrapping round
    // to 0.
    const qint64 at = (qint64(id) + 1) << m_shift;
    if (id >= m_sectorCount || at + (qint64(1) << m_shift) > m_size)
        return nullptr;
    return m_data + at;
}

// The sectors of a chain, at most `count` of them; false on a loop, a
// sector outside the file or a chain shorter than count.
bool CompoundFile::chain(quint32 start, const std::vector<quint32>& table, quint64 count,
                         std::vector<quint32>* out) const
{
    out->clear();
    // Bounds both the walk and the memory for out by the table's size, whatever count a damaged
    // entry asks for.
    if (count > table.size())
        return false;
    quint32 id = start;
    while (out->size() < count) {
        // The end marker also fails here, since it is far above the table's indexes; that is how a
        // chain shorter than count is noticed.
        if (id >= table.size())
            return false;
        out->push_back(id);
        id = table[id];
    }
    return true;
}

bool CompoundFile::readChain(quint32 start, quint64 size, QByteArray* out) const
{
    const quint64 sectorSize = quint64(1) << m_shift;
    std::vector<quint32> ids;
    // The size test comes first so that rounding up cannot overflow and resize stays within the
    // file's size. With 512-byte sectors, 1000 bytes need (1000 + 511) / 512 = 2 sectors, and the
    // last copy takes 488 bytes. Size 0 needs no sector, so start is not looked at.
    if (size > quint64(m_size) || !chain(start, m_fat, (size + sectorSize - 1) / sectorSize, &ids))
        return false;
    out->resize(qsizetype(size));
    quint64 at = 0;
    for (quint32 id : ids) {
        const uchar* s = sector(id);
        if (!s)
            return false;
        const quint64 n = std::min(sectorSize, size - at);
        std::memcpy(out->data() + at, s, size_t(n));
        at += n;
    }
    return true;
}

bool CompoundFile::open(const QString& file, QString* error)
{
    m_file.setFileName(file);
    if (!m_file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件：") + m_file.errorString();
        return false;
    }
    m_size = m_file.size();
    // The header fields read below end at byte 76 + 4 * 109 = 512, so a shorter file is refused
    // before it is touched.
    m_data = m_size >= 512 ? m_file.map(0, m_size) : nullptr;
    if (!m_data || std::memcmp(m_data, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0 || u16(m_data + 28) != 0xFFFE) {
        *error = damaged();
        return false;
    }
    m_shift = u16(m_data + 30);
    if (m_shift != 9 && m_shift != 12) {
        *error = damaged();
        return false;
    }
    const quint32 sectorSize = 1u << m_shift;
    // The header's place is not a sector. A 2048-byte file with shift 12 would give 0 - 1 = -1,
    // which the cast would turn into a huge count without the clamp.
    m_sectorCount = quint32(std::max<qint64>(0, (m_size >> m_shift) - 1));
    const quint32 fatSectors = u32(m_data + 44);
    const quint32 firstDir = u32(m_data + 48);
    m_miniCutoff = u32(m_data + 56);
    const quint32 firstMiniFat = u32(m_data + 60);
    const quint32 miniFatSectors = u32(m_data + 64);
    quint32 difat = u32(m_data + 68);
    const quint32 difatSectors = u32(m_data + 72);
    if (fatSectors > m_sectorCount || miniFatSectors > m_sectorCount || difatSectors > m_sectorCount) {
        *error = damaged();
        return false;
    }

    // The sectors of the allocation table: 109 in the header, the rest in
    // a chain of their own.
    std::vector<quint32> fatIds;
    for (int i = 0; i < 109 && fatIds.size() < fatSectors; ++i)
        fatIds.push_back(u32(m_data + 76 + 4 * i));
    for (quint32 k = 0; k < difatSectors && fatIds.size() < fatSectors; ++k) {
        const uchar* s = sector(difat);
        if (!s) {
            *error = damaged();
            return false;
        }
        // The last four bytes of such a sector link to the next one, so a 512-byte sector holds
        // 127 ids, not 128.
        for (quint32 i = 0; i + 1 < sectorSize / 4 && fatIds.size() < fatSectors; ++i)
            fatIds.push_back(u32(s + 4 * i));
        difat = u32(s + sectorSize - 4);
    }
    if (fatIds.size() < fatSectors) {
        *error = damaged();
        return false;
    }
    m_fat.clear();
    for (quint32 id : fatIds) {
        const uchar* s = sector(id);
        if (!s) {
            *error = damaged();
            return false;
        }
        // Entries past the last sector of the file are dropped, so an id below m_fat.size() is
        // also below m_sectorCount.
        for (quint32 i = 0; i < sectorSize / 4 && m_fat.size() < m_sectorCount; ++i)
            m_fat.push_back(u32(s + 4 * i));
    }

    // The directory: a chain as long as the file allows.
    QByteArray dir;
    {
        std::vector<quint32> ids;
        quint32 id = firstDir;
        // The directory's length is not known beforehand, so the chain is followed to its end.
        // Collecting more ids than the table has entries means one was repeated, which stops a
        // loop and is refused below.
        while (id < m_fat.size() && ids.size() <= m_fat.size()) {
            ids.push_back(id);
            id = m_fat[id];
        }
        if (ids.empty() || ids.size() > m_fat.size() || (id != kEndOfChain && id != kNoStream)) {
            *error = damaged();
            return false;
        }
        for (quint32 s : ids) {
            const uchar* p = sector(s);
            if (!p) {
                *error = damaged();
                return false;
            }
            dir.append(reinterpret_cast<const char*>(p), sectorSize);
        }
    }
    m_entries.clear();
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
        const uchar* e = reinterpret_cast<const uchar*>(dir.constData()) + at;
        Entry entry;
        // The stored length is in bytes and includes the closing NUL: "Workbook" has 18, giving 18
        // / 2 - 1 = 8 characters. An unused entry with length 0 would give -1, which fromUtf16
        // takes as "read up to a NUL", hence the lower limit of 0.
        const int nameBytes = std::min<int>(u16(e + 64), 64);
        entry.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(e), std::max(0, nameBytes / 2 - 1));
        entry.type = e[66];
        entry.left = u32(e + 68);
        entry.right = u32(e + 72);
        entry.child = u32(e + 76);
        entry.start = u32(e + 116);
        // With 512-byte sectors only the low 32 bits of the size are used.
        entry.size = m_shift == 9 ? u32(e + 120) : qFromLittleEndian<quint64>(e + 120);
        m_entries.push_back(entry);
    }
    if (m_entries.empty() || m_entries[0].type != 5) {
        *error = damaged();
        return false;
    }

    // The mini stream holds the small streams, in 64-byte sectors.
    const Entry& root = m_entries[0];
    // The root entry's start and size describe the mini stream itself, which lies in ordinary
    // sectors and is therefore read through m_fat.
    if (root.size > 0 && !readChain(root.start, root.size, &m_miniStream)) {
        *error = damaged();
        return false;
    }
    m_miniFat.clear();
    if (miniFatSectors > 0) {
        QByteArray table;
        if (!readChain(firstMiniFat, quint64(miniFatSectors) << m_shift, &table)) {
            *error = damaged();
            return false;
        }
        for (qsizetype i = 0; i + 4 <= table.size(); i += 4)
            m_miniFat.push_back(u32(reinterpret_cast<const uchar*>(table.constData()) + i));
    }
    return true;
}

// Walks the root's children (a tree through left, right and child).
int CompoundFile::findEntry(const QString& name) const
{
    if (m_entries.empty())
        return -1;
    // Only the root's child is entered, then left and right from there, so a stream inside a
    // nested storage is not found. The whole tree is searched without relying on its sort order.
    std::vector<quint32> todo{m_entries[0].child};
    std::vector<bool> seen(m_entries.size(), false);
    while (!todo.empty()) {
        const quint32 i = todo.back();
        todo.pop_back();
        // Drops the "no sibling" marker, which is beyond the entries, and entries already visited,
        // so links that form a circle still end.
        if (i >= m_entries.size() || seen[i])
            continue;
        seen[i] = true;
        const Entry& e = m_entries[i];
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
        todo.push_back(e.left);
        todo.push_back(e.right);
    }
    return -1;
}

bool CompoundFile::readStream(const QString& name, QByteArray* out, QString* error) const
{
    const int i = findEntry(name);
    if (i < 0) {
        *error = QStringLiteral("不是有效的EXCEL文件（没有%1数据流）").arg(name);
        return false;
    }
    const Entry& e = m_entries[size_t(i)];
    // With a cutoff of 4096, a stream of 4096 bytes is read from ordinary sectors, while one of
    // 4095 takes (4095 + 63) / 64 = 64 mini sectors.
    if (e.size >= m_miniCutoff) {
        if (!readChain(e.start, e.size, out)) {
            *error = damaged();
            return false;
        }
        return true;
    }
    std::vector<quint32> ids;
    const quint64 mini = quint64(1) << kMiniShift;
    if (!chain(e.start, m_miniFat, (e.size + mini - 1) / mini, &ids)) {
        *error = damaged();
        return false;
    }
    out->resize(qsizetype(e.size));
    quint64 at = 0;
    for (quint32 id : ids) {
        const quint64 from = quint64(id) << kMiniShift;
        const quint64 n = std::min(mini, e.size - at);
        // The mini table may list more sectors than the mini stream holds, so each id is checked
        // against the stream's real size. Only the n bytes needed must exist, as the last piece
        // may be partial.
        if (from + n > quint64(m_miniStream.size())) {
            *error = damaged();
            return false;
        }
        std::memcpy(out->data() + at, m_miniStream.constData() + from, size_t(n));
        at += n;
    }
    return true;
}

} // namespace orl
