/*
 * Builds an .xls workbook in memory and saves it. Each cell call appends a finished record to the
 * sheet added last, while shared strings, formats and XFs collect in lists until workbook() writes
 * them into the globals ahead of the sheets. write() then wraps that stream in a compound file of
 * 512-byte sectors. The code page has to be set before sheets and cell texts are added, since a
 * sheet's BOF record and a cell's text are encoded at the moment of the call.
 */
#include "XlsWriter.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace orl::test {

namespace {

void u8(QByteArray& b, quint8 v) { b.append(char(v)); }
// Low byte first, whatever the byte order of the machine: 0x0809 becomes 09 08.
void u16(QByteArray& b, quint16 v) { b.append(char(v & 0xFF)); b.append(char(v >> 8)); }
void u32(QByteArray& b, quint32 v) { u16(b, quint16(v & 0xFFFF)); u16(b, quint16(v >> 16)); }
// Copies the bit pattern with memcpy, as reading a double through an integer pointer is undefined
// in C++.
void f64(QByteArray& b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    u32(b, quint32(bits & 0xFFFFFFFF));
    u32(b, quint32(bits >> 32));
}
// A character outside the basic plane goes out as two units, which agrees with the length fields,
// since QString::size() counts units too.
QByteArray utf16(const QString& s)
{
    QByteArray b;
    for (QChar c : s)
        u16(b, c.unicode());
    return b;
}
// The size field counts the body only, not the four bytes of type and size. Nothing is split here:
// a caller whose body may exceed kMaxRecord cuts it into CONTINUE records itself.
void record(QByteArray& out, quint16 type, const QByteArray& body)
{
    u16(out, type);
    u16(out, quint16(body.size()));
    out.append(body);
}
QByteArray cellHead(int row, int col, quint16 xf = 0)
{
    QByteArray b;
    u16(b, quint16(row));
    u16(b, quint16(col));
    u16(b, xf);
    return b;
}
// XLUnicodeString: 16-bit length, flags (wide characters), characters.
QByteArray text16(const QString& s)
{
    QByteArray b;
    u16(b, quint16(s.size()));
    u8(b, 1);
    b.append(utf16(s));
    return b;
}
QByteArray bof(quint16 kind, bool biff5 = false)
{
    QByteArray b;
    u16(b, biff5 ? 0x0500 : 0x0600);
    u16(b, kind);
    u16(b, 0x0DBB);
    u16(b, 0x07CC);
    u32(b, 0);
    u32(b, 0x06);
    return b;
}
// The integer sits in the upper 30 bits, bit 1 marks it as an integer and bit 0 asks the reader to
// divide by 100. 1234 with div100 gives 4936 | 3 = 4939, read as 12.34. The top two bits of v are
// shifted out, so it must fit in 30 signed bits.
quint32 rkInt(qint32 v, bool div100)
{
    return (quint32(v) << 2) | 2u | (div100 ? 1u : 0u);
}

constexpr qsizetype kMaxRecord = 8224;

} // namespace

// A text as a cell record holds it: BIFF8 characters after a flags byte,
// or BIFF5 bytes (here the Latin-1 characters of the string).
QByteArray XlsWriter::cellText(const QString& s) const
{
    if (!m_biff5CodePage)
        return text16(s);
    QByteArray b;
    u16(b, quint16(s.size()));
    b.append(s.toLatin1());
    return b;
}

// The count XFs take the next free numbers in call order, shared with those of addXf. With count 0
// the format is written but no XF shows it.
void XlsWriter::addFormat(quint16 index, const QString& code, int count)
{
    m_formats << Format{index, code};
    for (int i = 0; i < count; ++i)
        m_xfFormats << index;
}

quint16 XlsWriter::addXf(quint16 formatIndex)
{
    m_xfFormats << formatIndex;
    // workbook() writes two XFs of its own first, so the first one added gets 2 + 1 - 1 = 2. After
    // an addFormat with count 3, the next addXf answers 2 + 4 - 1 = 5.
    return quint16(2 + m_xfFormats.size() - 1);
}

// Equal texts are not merged: each call makes a new entry and answers its zero-based index, the
// one labelSst takes. m_strings and m_rich must grow together, as workbook() reads both by the
// same index.
int XlsWriter::sharedString(const QString& text, bool rich)
{
    m_strings << text;
    m_rich << rich;
    return int(m_strings.size() - 1);
}

// Only the opening BOF record is stored; workbook() adds the closing record, so cells can be
// appended until then.
void XlsWriter::addSheet(const QString& name)
{
    Sheet s;
    s.name = name;
    record(s.records, 0x0809, bof(0x0010, m_biff5CodePage != 0));
    m_sheets << s;
}

// A cell written before any addSheet creates "Sheet1". The reference points into m_sheets, so use
// it at once and do not keep it across an addSheet.
QByteArray& XlsWriter::cells()
{
    if (m_sheets.isEmpty())
        addSheet(QStringLiteral("Sheet1"));
    return m_sheets.last().records;
}

void XlsWriter::number(int row, int col, double v, quint16 xf)
{
    QByteArray b = cellHead(row, col, xf);
    f64(b, v);
    record(cells(), 0x0203, b);
}

void XlsWriter::rk(int row, int col, qint32 integerTimes100)
{
    QByteArray b = cellHead(row, col);
    u32(b, rkInt(integerTimes100, true));
    record(cells(), 0x027E, b);
}

void XlsWriter::mulRk(int row, int col, const QList<qint32>& integers)
{
    QByteArray b;
    u16(b, quint16(row));
    u16(b, quint16(col));
    for (qint32 v : integers) {
        u16(b, 0);
        u32(b, rkInt(v, false));
    }
    // The record ends with its last column, from which a reader derives the number of values:
    // three integers from column 2 give 2 + 3 - 1 = 4.
    u16(b, quint16(col + integers.size() - 1));
    record(cells(), 0x00BD, b);
}

void XlsWriter::labelSst(int row, int col, int index)
{
    QByteArray b = cellHead(row, col);
    u32(b, quint32(index));
    record(cells(), 0x00FD, b);
}

void XlsWriter::label(int row, int col, const QString& text)
{
    record(cells(), 0x0204, cellHead(row, col) + cellText(text));
}

void XlsWriter::rstring(int row, int col, const QString& text)
{
    QByteArray b = cellHead(row, col) + cellText(text);
    u16(b, 2);   // two formatting runs: character, font
    u16(b, 0);
    u16(b, 0);
    // The second run starts at the middle character and switches from font 0 to font 5: "abcd"
    // changes at character 2.
    u16(b, quint16(text.size() / 2));
    u16(b, 5);
    record(cells(), 0x00D6, b);
}

void XlsWriter::boolErr(int row, int col, quint8 value, bool isError)
{
    QByteArray b = cellHead(row, col);
    u8(b, value);
    u8(b, isError ? 1 : 0);
    record(cells(), 0x0205, b);
}

namespace {
// FORMULA with its 8 result bytes and a formula of one token (=1).
QByteArray formula(int row, int col, const QByteArray& result)
{
    QByteArray b = cellHead(row, col);
    b.append(result);
    u16(b, 0);       // flags
    u32(b, 0);       // chain
    u16(b, 2);       // formula size
    u8(b, 0x1E);     // tInt
    u8(b, 1);
    return b;
}
// The final 0xFFFF tells a reader that these 8 bytes are no double. The kind is then 0 for a text
// held in a STRING record, 1 for a boolean or 2 for an error code.
QByteArray special(quint8 kind, quint8 value)
{
    QByteArray r;
    u8(r, kind);
    u8(r, 0);
    u8(r, value);
    u8(r, 0);
    u8(r, 0);
    u8(r, 0);
    u16(r, 0xFFFF);
    return r;
}
} // namespace

void XlsWriter::formulaNumber(int row, int col, double v)
{
    QByteArray r;
    f64(r, v);
    record(cells(), 0x0006, formula(row, col, r));
}

void XlsWriter::formulaText(int row, int col, const QString& text, bool withString)
{
    // The FORMULA record only announces a text, so the STRING record has to come directly after
    // it.
    record(cells(), 0x0006, formula(row, col, special(0, 0)));
    if (withString)
        record(cells(), 0x0207, cellText(text));
}

void XlsWriter::formulaTextInPieces(int row, int col, const QString& text, int pieceBytes)
{
    record(cells(), 0x0006, formula(row, col, special(0, 0)));
    const QByteArray body = text16(text);
    // The cuts count the 3 bytes of length and flags too. "abcd" has a body of 11 bytes, so pieces
    // of 8 give 8 + 3 and split the "c". pieceBytes must be above 0, or the loop would not
    // advance.
    for (qsizetype at = 0; at < body.size(); at += pieceBytes)
        record(cells(), at == 0 ? 0x0207 : 0x003C, body.mid(at, pieceBytes));
}

void XlsWriter::formulaBool(int row, int col, bool v)
{
    record(cells(), 0x0006, formula(row, col, special(1, v ? 1 : 0)));
}

void XlsWriter::formulaError(int row, int col, quint8 code)
{
    record(cells(), 0x0006, formula(row, col, special(2, code)));
}

void XlsWriter::raw(quint16 type, const QByteArray& body)
{
    record(cells(), type, body);
}

QByteArray XlsWriter::workbook() const
{
    // Runs twice: first with zero offsets to measure the globals, then with the real ones. An
    // offset takes four bytes whatever its value, so both runs have the same length and the
    // measured positions hold.
    auto globals = [&](const QList<quint32>& offsets) {
        QByteArray g;
        const bool biff5 = m_biff5CodePage != 0;
        auto formatRecord = [&](quint16 index, const QString& code) {
            QByteArray b;
            u16(b, index);
            if (biff5) {
                u8(b, quint8(code.size()));
                b.append(code.toLatin1());
                record(g, 0x041E, b);
                return;
            }
            // A record holds at most 8,224 bytes: a longer code goes on in
            // CONTINUE records, each starting with the flags byte of its
            // characters, cut between two characters.
            const QByteArray chars = utf16(code);
            u16(b, quint16(code.size()));
            u8(b, 1);
            // b already holds 5 bytes, so 8,219 remain; clearing the lowest bit gives 8,218 bytes,
            // or 4,109 whole characters. A CONTINUE record has room for 4,111.
            qsizetype at = std::min<qsizetype>(chars.size(), (kMaxRecord - b.size()) & ~qsizetype(1));
            b.append(chars.left(at));
            record(g, 0x041E, b);
            while (at < chars.size()) {
                QByteArray rest;
                u8(rest, 1);
                const qsizetype take = std::min<qsizetype>(chars.size() - at, (kMaxRecord - 1) & ~qsizetype(1));
                rest.append(chars.mid(at, take));
                record(g, 0x003C, rest);
                at += take;
            }
        };
        auto xf = [&](quint16 fmt) {
            QByteArray b; u16(b, 0); u16(b, fmt); b.append(QByteArray(16, '\0')); record(g, 0x00E0, b);
        };
        record(g, 0x0809, bof(0x0005, biff5));
        { QByteArray b; u16(b, biff5 ? m_biff5CodePage : 0x04B0); record(g, 0x0042, b); }
        if (m_date1904) {
            QByteArray b;
            u16(b, 1);
            record(g, 0x0022, b);
        }
        formatRecord(164, QStringLiteral("yyyy\\-mm\\-dd"));
        for (const Format& f : m_formats)
            formatRecord(f.index, f.code);
        // The order sets the XF numbers that cells refer to: 0 and 1 here, then the added ones
        // from 2.
        xf(0);
        xf(164);
        for (quint16 f : m_xfFormats)
            xf(f);
        for (int i = 0; i < m_sheets.size(); ++i) {
            QByteArray b;
            u32(b, offsets.value(i));
            u8(b, 0);
            u8(b, 0);
            u8(b, quint8(m_sheets[i].name.size()));
            if (biff5) {
                b.append(m_sheets[i].name.toLatin1());
            } else {
                u8(b, 1);
                b.append(utf16(m_sheets[i].name));
            }
            record(g, 0x0085, b);
        }
        // Breaks fall only between strings, so no CONTINUE record here starts with a flags byte.
        // Five strings at two per record give records of 2, 2 and 1. This mode takes precedence
        // over m_sstSplit and writes the strings without formatting runs.
        if (!m_strings.isEmpty() && m_sstPerRecord > 0) {
            QByteArray b;
            u32(b, quint32(m_strings.size()));
            u32(b, quint32(m_strings.size()));
            quint16 type = 0x00FC;
            for (int i = 0; i < m_strings.size(); ++i) {
                u16(b, quint16(m_strings[i].size()));
                u8(b, 0x01);
                b.append(utf16(m_strings[i]));
                if ((i + 1) % m_sstPerRecord == 0 || i + 1 == m_strings.size()) {
                    record(g, type, b);
                    b.clear();
                    type = 0x003C;
                }
            }
        } else if (!m_strings.isEmpty()) {
            QByteArray b;
            u32(b, quint32(m_strings.size()));
            u32(b, quint32(m_strings.size()));
            for (int i = 0; i < m_strings.size(); ++i) {
                u16(b, quint16(m_strings[i].size()));
                // Flag 0x08 announces formatting runs: their number stands before the characters
                // and the runs themselves after them.
                u8(b, m_rich[i] ? 0x09 : 0x01);
                if (m_rich[i])
                    u16(b, 1);
                b.append(utf16(m_strings[i]));
                if (m_rich[i]) {
                    u16(b, 0);
                    u16(b, 5);
                }
            }
            // The split position counts from the start of the body, including 8 bytes of totals.
            // The characters of a plain first string start at 11, so 13 cuts after its first
            // character.
            if (m_sstSplit > 0 && m_sstSplit < b.size()) {
                // The rest goes on in a CONTINUE record, its characters after
                // a flags byte of their own (cut between two characters).
                record(g, 0x00FC, b.left(m_sstSplit));
                QByteArray rest;
                u8(rest, 1);
                rest.append(b.mid(m_sstSplit));
                record(g, 0x003C, rest);
            } else {
                record(g, 0x00FC, b);
            }
        }
        record(g, 0x000A, QByteArray());
        return g;
    };
    QList<quint32> offsets;
    quint32 at = quint32(globals(QList<quint32>(m_sheets.size(), 0)).size());
    for (const Sheet& s : m_sheets) {
        offsets << at;
        // The extra 4 bytes are the empty closing record that the loop below appends to each
        // sheet.
        at += quint32(s.records.size() + 4);
    }
    QByteArray stream = globals(offsets);
    for (const Sheet& s : m_sheets) {
        stream.append(s.records);
        record(stream, 0x000A, QByteArray());
    }
    return stream;
}

QByteArray XlsWriter::compoundFile(const QByteArray& workbookStream, const QString& streamName)
{
    return compoundFile({{streamName, workbookStream}});
}

QByteArray XlsWriter::compoundFile(const QList<QPair<QString, QByteArray>>& streams)
{
    Q_ASSERT(!streams.isEmpty() && streams.size() <= 3);   // the directory is one sector of four entries
    QByteArray data;
    QList<quint32> sizes, starts, lengths;   // bytes, first sector (counted from the data), sectors
    for (const auto& s : streams) {
        QByteArray stream = s.second;
        // Streams under 4,096 bytes would belong in the mini stream, so short ones are filled up
        // with zeros, and the directory gives the padded size. A stream of 5,000 bytes keeps that
        // size but occupies 10 sectors.
        stream.append(QByteArray(qMax(0, 4096 - int(stream.size())), '\0'));   // no mini stream
        sizes << quint32(stream.size());
        stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
        starts << quint32(data.size() / 512);
        lengths << quint32(stream.size() / 512);
        data.append(stream);
    }
    const int streamSectors = int(data.size() / 512);
    int fatSectors = 1;
    // A table sector holds 128 entries, and the table needs one for each of its own sectors, the
    // directory and the data. With 127 data sectors, 1 + 1 + 127 = 129 does not fit, so a second
    // is added.
    while (fatSectors * 128 < fatSectors + 1 + streamSectors)
        ++fatSectors;

    QByteArray header;
    header.append(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    header.append(QByteArray(16, '\0'));
    u16(header, 0x003E);
    u16(header, 0x0003);
    u16(header, 0xFFFE);
    u16(header, 9);
    u16(header, 6);
    header.append(QByteArray(6, '\0'));
    u32(header, 0);
    u32(header, quint32(fatSectors));
    u32(header, quint32(fatSectors));   // the directory follows the table
    u32(header, 0);
    u32(header, 4096);
    u32(header, 0xFFFFFFFE);
    u32(header, 0);
    u32(header, 0xFFFFFFFE);
    u32(header, 0);
    for (int i = 0; i < 109; ++i)
        u32(header, i < fatSectors ? quint32(i) : 0xFFFFFFFF);

    QByteArray fat;
    for (int i = 0; i < fatSectors; ++i)
        u32(fat, 0xFFFFFFFD);
    u32(fat, 0xFFFFFFFE);   // the directory
    const quint32 first = quint32(fatSectors + 1);
    // Entry n describes sector n, so entries must follow the order of the sectors in the file.
    // Each names the next sector of its stream and the last one ends the chain: three sectors
    // starting at 2 give 3, 4, end.
    for (int s = 0; s < streams.size(); ++s)
        for (quint32 i = 0; i < lengths[s]; ++i)
            u32(fat, i == lengths[s] - 1 ? 0xFFFFFFFE : first + starts[s] + i + 1);
    while (fat.size() < fatSectors * 512)
        u32(fat, 0xFFFFFFFF);

    // An entry comes to exactly 128 bytes. The name field has 64, terminator included, so a name
    // can have at most 31 characters; its length counts the terminator, 18 for "Workbook".
    auto entry = [&](const QString& name, quint8 type, quint32 right, quint32 child, quint32 start, quint32 size) {
        QByteArray e = utf16(name);
        u16(e, 0);
        e.append(QByteArray(64 - e.size(), '\0'));
        u16(e, quint16((name.size() + 1) * 2));
        u8(e, type);
        u8(e, 1);
        u32(e, 0xFFFFFFFF);
        u32(e, right);
        u32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        u32(e, start);
        u32(e, size);
        u32(e, 0);
        return e;
    };
    // The streams side by side: each the right sibling of the one before.
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 0xFFFFFFFF, 1, 0xFFFFFFFE, 0);
    // The root is entry 0 and stream s is entry s + 1, so its right sibling is s + 2; the last
    // stream has none.
    for (int s = 0; s < streams.size(); ++s)
        dir += entry(streams[s].first, 2, s + 1 < streams.size() ? quint32(s + 2) : 0xFFFFFFFF, 0xFFFFFFFF,
                     first + starts[s], sizes[s]);
    QByteArray emptyEntry(128, '\0');
    // Bytes 68 to 79 are the two sibling links and the child link, where zero would point to the
    // root entry.
    emptyEntry.replace(68, 12, QByteArray(12, '\xFF'));
    while (dir.size() < 512)
        dir.append(emptyEntry);
    // The sector numbers above rely on this order: table, directory, data.
    return header + fat + dir + data;
}

bool XlsWriter::write(const QString& file) const
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data =
        compoundFile(workbook(), m_biff5CodePage ? QStringLiteral("Book") : QStringLiteral("Workbook"));
    // True only if write() accepted the whole file; a file already at that path is replaced.
    return f.write(data) == data.size();
}

} // namespace orl::test
