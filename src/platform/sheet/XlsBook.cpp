// The .xls reader: the BIFF8 (Excel 97 and later) and BIFF5 (Excel 95)
// Workbook stream, read record by record. Every cell record that holds a
// value is read, formula results and rich texts included; a cell record
// that cannot be read stops the load and names the cell.
#include "platform/sheet/SheetBook.h"
#include "platform/sheet/SheetDates.h"
#include "platform/sheet/XlsContainer.h"
#include "platform/text/Gbk.h"

#include <QFileInfo>
#include <QHash>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <iconv.h>

namespace orl {

namespace {

// Record type numbers of the BIFF stream. Types not listed here are passed over by both the
// workbook pass and the sheet pass.
enum : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kCodePage = 0x0042,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kArray = 0x0221,
    kTable = 0x0236,
    kRk = 0x027E,
    kFormat = 0x041E,
    kShrFmla = 0x04BC,
    kBof = 0x0809,
};

quint16 u16(const char* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char* p) { return qFromLittleEndian<quint32>(p); }

// Goes through an integer so that the byte order is right on any host and the unaligned address is
// not read as a double.
double f64(const char* p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Unpacks a number stored in 32 bits. Bit 1 set means a signed 30-bit integer, otherwise the upper
// 30 bits are the top of a double whose other bits are zero; bit 0 set means divide by 100. For
// example 0xC0E7 has both bits set: 49383 >> 2 is 12345, which gives 123.45.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 2) {
        // The shift is done on the signed type to keep the sign: 0xFFFFFFFE gives -1.
        v = double(qint32(rk) >> 2);
    } else {
        // The two flag bits are masked off before the rest becomes the high half: 0x3FF00000 gives
        // 1.0.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return rk & 1 ? v / 100 : v;
}

// Text of an error cell's code byte. A code not in the list is shown as #N/A, so an error cell
// does not end up looking empty.
QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#N/A");
    }
}

// The iconv name of a BIFF5 code page; 936 and 65001 are read without it.
QByteArray iconvName(quint16 codePage)
{
    // Numbers without a name of their own get the CP prefix, so 1251 becomes "CP1251". Whether
    // iconv knows that name shows only when openCodePage() opens it.
    switch (codePage) {
    case 367: return "ASCII";
    case 1200: return "UTF-16LE";
    case 10000:
    case 32768: return "MACINTOSH";
    case 32769: return "CP1252";
    default: return "CP" + QByteArray::number(codePage);
    }
}

// One record with the CONTINUE records after it: the bodies end to end, and
// where each continuation begins (a text split there starts its rest with
// a new flags byte).
struct Record {
    quint16 type = 0;
    // A view into the stream when the record has no continuation, otherwise its own copy. The view
    // is valid only as long as the stream's bytes are.
    QByteArray data;
    // Offsets in data, ascending. Bodies of 100, 50 and 20 bytes give 100 and 150.
    std::vector<qsizetype> breaks;
};

class Records {
public:
    Records(const QByteArray& stream, qsizetype from) : m_s(stream), m_pos(from) {}
    qsizetype pos() const { return m_pos; }
    // False at the end of the stream or on a record cut short.
    bool next(Record* r)
    {
        // A record starts with four bytes, its type and the length of its body, so fewer than four
        // left means the end.
        if (m_pos + 4 > m_s.size())
            return false;
        r->type = u16(m_s.constData() + m_pos);
        qsizetype len = u16(m_s.constData() + m_pos + 2);
        if (m_pos + 4 + len > m_s.size())
            return false;
        r->data = QByteArray::fromRawData(m_s.constData() + m_pos + 4, len);
        r->breaks.clear();
        m_pos += 4 + len;
        bool copied = false;
        while (m_pos + 4 <= m_s.size() && u16(m_s.constData() + m_pos) == kContinue) {
            len = u16(m_s.constData() + m_pos + 2);
            if (m_pos + 4 + len > m_s.size())
                return false;
            if (!copied) {
                // The joined bodies are no longer one stretch of the stream, so from here the
                // record owns its bytes.
                r->data = QByteArray(r->data.constData(), r->data.size());
                copied = true;
            }
            // Taken before the append, so it is the offset of the first continued byte.
            r->breaks.push_back(r->data.size());
            r->data.append(m_s.constData() + m_pos + 4, len);
            m_pos += 4 + len;
        }
        return true;
    }

private:
    // A reference, not a copy: the stream must outlive this reader and must not change while it is
    // in use.
    const QByteArray& m_s;
    qsizetype m_pos;
};

// One open .xls workbook. open() must succeed first: it fills the stream, then reads the
// workbook-wide records into the sheet list, the shared strings, the format kinds and the date
// system. load() then starts at the chosen sheet's offset and relies on all of these, so sheets
// can be loaded in any order and more than once.
class XlsBook : public SheetBook {
public:
    explicit XlsBook(qint64 budget) : m_budget(budget) {}
    ~XlsBook() override
    {
        // iconv_t(-1) stands for no converter, which is the case for BIFF8 and for the code pages
        // read without iconv.
        if (m_iconv != iconv_t(-1))
            iconv_close(m_iconv);
    }

    [[nodiscard]] bool open(const QString& file, QString* error)
    {
        return readXlsWorkbookStream(file, &m_stream, error) && readGlobals(error);
    }

    QStringList sheetNames() const override
    {
        QStringList out;
        for (const Sheet& s : m_sheets)
            out << s.name;
        return out;
    }

    [[nodiscard]] bool load(int index, std::shared_ptr<const SheetCells>* cells, QString* error) override;

private:
    struct Sheet {
        QString name;
        // Position in the stream of the sheet's BOF record, where load() starts.
        quint32 offset;
    };

    // A BIFF5 text in the workbook's code page; false (and m_undecodable)
    // when its bytes are no text of that code page.
    bool bytesText(const char* p, qsizetype n, QString* out) const
    {
        const QByteArray b(p, n);
        if (m_codePage == 936) {
            *out = fromGbk(b);
            return true;
        }
        if (m_codePage == 65001) {
            *out = QString::fromUtf8(b);
            return true;
        }
        // UTF-16 out: at most two units a byte, plus the shift state's end.
        QByteArray wide(n * 4 + 8, Qt::Uninitialized);
        // iconv's signature wants a non-const input pointer, though it only reads the input.
        char* in = const_cast<char*>(b.constData());
        char* to = wide.data();
        size_t inLeft = size_t(n), outLeft = size_t(wide.size());
        // Returns the converter to its initial state, so a text that failed halfway or ended in a
        // shifted state does not affect the next one.
        iconv(m_iconv, nullptr, nullptr, nullptr, nullptr);
        // The second call, without input, writes whatever the converter still holds back at the
        // end of the text. An empty text skips the first call.
        if ((n > 0 && iconv(m_iconv, &in, &inLeft, &to, &outLeft) == size_t(-1)) ||
            iconv(m_iconv, nullptr, nullptr, &to, &outLeft) == size_t(-1)) {
            // Lets callers tell wrong bytes from a record that is too short, since both come back
            // as false.
            m_undecodable = true;
            return false;
        }
        *out = QString::fromUtf16(reinterpret_cast<const char16_t*>(wide.constData()),
                                  qsizetype(wide.size() - qsizetype(outLeft)) / 2);
        return true;
    }

    // A text at *pos: its length (lengthBytes wide), then for BIFF8 the
    // flags and, after the characters, the rich-text runs and phonetic data
    // to skip. A text split over CONTINUE records goes on after the break
    // with a flags byte of its own. *cursor is the first break not yet
    // passed: it only moves forward, so the texts of one record are read in
    // one pass over its breaks.
    bool readText(const Record& r, qsizetype* pos, int lengthBytes, QString* out, std::size_t* cursor = nullptr) const
    {
        // Callers reading a single text pass no cursor and start from the record's first break.
        std::size_t first = 0;
        std::size_t& next = cursor ? *cursor : first;
        const QByteArray& d = r.data;
        qsizetype p = *pos;
        if (p + lengthBytes > d.size())
            return false;
        // Counts characters, not bytes: a wide BIFF8 text takes twice as many bytes.
        const quint32 count = lengthBytes == 1 ? quint8(d[p]) : u16(d.constData() + p);
        p += lengthBytes;
        if (m_biff5) {
            // BIFF5 has one byte per count and no flags, so the joined bodies can be read straight
            // across a break. *pos moves only on success, here and below.
            if (p + count > d.size() || !bytesText(d.constData() + p, count, out))
                return false;
            *pos = p + count;
            return true;
        }
        if (p + 1 > d.size())
            return false;
        // Bit 0 says two bytes per character, 0x08 that a count of rich-text runs follows, 0x04
        // that a phonetic data size follows. The two sizes stand before the characters, their
        // contents after them.
        quint8 flags = quint8(d[p++]);
        quint32 runs = 0, extra = 0;
        if (flags & 0x08) {
            if (p + 2 > d.size())
                return false;
            runs = u16(d.constData() + p);
            p += 2;
        }
        if (flags & 0x04) {
            if (p + 4 > d.size())
                return false;
            extra = u32(d.constData() + p);
            p += 4;
        }
        QString text;
        text.reserve(qsizetype(count));
        quint32 left = count;
        while (left > 0) {
            // Once the breaks at or before p are passed, the next one bounds the characters that
            // share the current flags.
            while (next < r.breaks.size() && r.breaks[next] <= p)
                ++next;
            const qsizetype end = next < r.breaks.size() ? r.breaks[next] : d.size();
            const bool wide = flags & 0x01;
            const qsizetype fits = (end - p) / (wide ? 2 : 1);
            // Takes what fits before the break. With 10 narrow characters and a break after 4, the
            // first round takes 4 and leaves 6; the flags byte after the break then says whether
            // those 6 are narrow or wide.
            const quint32 take = quint32(std::min<qsizetype>(fits, left));
            if (wide) {
                for (quint32 i = 0; i < take; ++i)
                    text.append(QChar(u16(d.constData() + p + 2 * i)));
                p += 2 * take;
            } else {
                // Narrow characters are the low bytes of UTF-16 units whose high byte is zero,
                // which is exactly Latin 1.
                text.append(QString::fromLatin1(d.constData() + p, take));
                p += take;
            }
            left -= take;
            if (left == 0)
                break;
            // Characters are still missing here. Either a wide character is cut in half by the
            // break (p is short of end), or the record has no more data; the text is refused in
            // both cases.
            if (p != end || end == d.size())
                return false;
            flags = quint8(d[p++]);   // the rest, after a break
        }
        // Each run takes 4 bytes, so 2 runs and 10 bytes of phonetic data skip 18. Without this
        // the next shared string would be read from the wrong place.
        p += qsizetype(runs) * 4 + extra;
        if (p > d.size())
            return false;
        *pos = p;
        *out = text;
        return true;
    }

    // The text of a formula's STRING record. Besides the usual form, some
    // writers cut one long text into CONTINUE records as plain bytes: no
    // flags byte after a cut, a UTF-16 character possibly split by it. The
    // record then holds exactly the bytes of its characters.
    bool readStringRecord(const Record& r, QString* out) const
    {
        qsizetype p = 0;
        QString text;
        const bool usual = readText(r, &p, 2, &text);
        // Success alone is not enough. Take 4 wide characters cut as plain bytes after the second:
        // 11 bytes with a break at 7. The usual reading takes byte 7 for flags; if its bit 0 is
        // clear, the last two characters are read as narrow and it ends at 10, one byte short of
        // the record.
        if (usual && p == r.data.size()) {
            *out = text;
            return true;
        }
        const QByteArray& d = r.data;
        // The plain form is tried only for a BIFF8 record that was really split and has neither
        // runs nor phonetic data, as these would spoil the size test.
        if (!m_biff5 && !r.breaks.empty() && d.size() >= 3 && (quint8(d[2]) & 0x0C) == 0) {
            const qsizetype count = u16(d.constData());
            const bool wide = quint8(d[2]) & 0x01;
            // Three bytes of count and flags, then the characters and nothing else: 4 wide ones
            // make 3 + 8 = 11.
            if (3 + count * (wide ? 2 : 1) == d.size()) {
                if (!wide) {
                    *out = QString::fromLatin1(d.constData() + 3, count);
                    return true;
                }
                // The bodies are already joined, so a character split by a cut has its two bytes
                // side by side again.
                out->resize(count);
                for (qsizetype i = 0; i < count; ++i)
                    (*out)[i] = QChar(u16(d.constData() + 3 + 2 * i));
                return true;
            }
        }
        // Neither form matched exactly. A usual reading that merely left bytes over is still
        // accepted.
        if (!usual)
            return false;
        *out = text;
        return true;
    }

    // Reads the workbook-wide records from the start of the stream up to their EOF. The format
    // kinds are worked out only after the loop, so the order of FORMAT and XF records does not
    // matter.
    [[nodiscard]] bool readGlobals(QString* error)
    {
        Records in(m_stream, 0);
        Record r;
        if (!in.next(&r) || r.type != kBof || r.data.size() < 4) {
            *error = QStringLiteral("不是有效的EXCEL文件（工作簿数据无法读取）");
            return false;
        }
        const quint16 version = u16(r.data.constData());
        if (version != 0x0600 && version != 0x0500) {
            *error = QStringLiteral("不支持的EXCEL文件版本，请在EXCEL中另存为.xlsx或Excel 97-2003格式后再导入");
            return false;
        }
        m_biff5 = version == 0x0500;
        // Sheet names and format codes are texts in the code page, so it must be known before the
        // main pass. The reader goes in by value: the search moves its own copy, and this pass
        // still starts right after the BOF.
        if (m_biff5 && !openCodePage(in, error))
            return false;
        QHash<int, QString> formats;
        // In record order, because a cell names its XF by position.
        std::vector<quint16> xfFormats;
        bool ended = false;
        while (in.next(&r)) {
            const char* d = r.data.constData();
            const qsizetype n = r.data.size();
            if (r.type == kEof) {
                ended = true;
                break;
            }
            switch (r.type) {
            // The records after this one are encrypted, so the load stops here with a message.
            case kFilePass:
                *error = encryptedWorkbookText();
                return false;
            case kCodePage:   // read before this pass
                break;
            case kDateMode:
                if (n >= 2)
                    m_date1904 = u16(d) == 1;
                break;
            case kFormat: {
                // The format's number takes the first two bytes, its code text follows. A text
                // that is merely cut short is passed over, and the number then falls back to its
                // built-in meaning.
                qsizetype p = 2;
                QString code;
                if (n >= 2 && readText(r, &p, m_biff5 ? 1 : 2, &code))
                    formats.insert(u16(d), code);
                else if (m_undecodable)
                    return undecodable(QStringLiteral("数字格式"), error);
                break;
            }
            case kXf:
                if (n >= 4)
                    xfFormats.push_back(u16(d + 2));
                break;
            case kBoundSheet: {
                // Bytes 0 to 3 are the offset and byte 5 the kind, with the name from byte 6. Byte
                // 4, the visibility, is not looked at, so hidden sheets are listed too.
                if (n < 7)
                    break;
                const quint8 kind = quint8(d[5]);
                qsizetype p = 6;
                QString name;
                if (!readText(r, &p, 1, &name)) {
                    if (m_undecodable)
                        return undecodable(QStringLiteral("工作表名称"), error);
                    // A damaged name does not lose the sheet: it is numbered after the worksheets
                    // kept so far, so the third one becomes "Sheet3".
                    name = QStringLiteral("Sheet%1").arg(m_sheets.size() + 1);
                }
                if (kind == 0)   // worksheets; charts and macros hold no cells
                    m_sheets.append({name, u32(d)});
                break;
            }
            case kSst:
                if (!readSst(r, error))
                    return false;
                break;
            default:
                break;
            }
        }
        // Running out of records before the EOF means a truncated stream, which may lack sheets or
        // strings.
        if (!ended) {
            *error = QStringLiteral("不是有效的EXCEL文件（工作簿数据不完整）");
            return false;
        }
        if (m_sheets.isEmpty()) {
            *error = QStringLiteral("EXCEL文件中没有工作表");
            return false;
        }
        // Many XF records share a few formats: each format is tested once.
        QHash<quint16, SheetFormatKind> kinds;
        for (quint16 f : xfFormats) {
            auto known = kinds.constFind(f);
            if (known == kinds.constEnd()) {
                const auto code = formats.constFind(f);
                // A FORMAT record in the file wins over the built-in meaning of the same number.
                known = kinds.insert(f, code != formats.constEnd() ? formatCodeKind(*code) : builtInFormatKind(f));
            }
            // One entry per XF, so the XF number in a cell record indexes this list directly.
            m_xfKinds.push_back(*known);
        }
        return true;
    }

    // The code page of a BIFF5 workbook's texts, from its CODEPAGE record
    // (Windows Latin 1 without one); a code page that cannot be converted
    // is refused rather than read as something else.
    [[nodiscard]] bool openCodePage(Records in, QString* error)
    {
        Record r;
        // Stops at the EOF of the workbook-wide part, so records of the sheets are not searched.
        while (in.next(&r) && r.type != kEof) {
            if (r.type == kCodePage && r.data.size() >= 2) {
                m_codePage = u16(r.data.constData());
                break;
            }
        }
        if (m_codePage == 936 || m_codePage == 65001)
            return true;
        // The byte order is named so that the output carries no byte order mark, which would turn
        // up as an extra character in each text.
        m_iconv = iconv_open("UTF-16LE", iconvName(m_codePage).constData());
        if (m_iconv == iconv_t(-1)) {
            *error = QStringLiteral("EXCEL文件的文字编码（代码页%1）无法转换，无法读取；请在EXCEL中另存为.xlsx后再导入")
                         .arg(m_codePage);
            return false;
        }
        return true;
    }

    // Always answers false, so a caller can set the message and return in one step.
    [[nodiscard]] bool undecodable(const QString& what, QString* error) const
    {
        *error = QStringLiteral("EXCEL文件中的%1不是代码页%2的文字，无法读取").arg(what).arg(m_codePage);
        return false;
    }

    // Loads the shared strings, which text cells refer to by index. Each text goes into the pool,
    // and m_sst keeps what the pool returned for it at the same index.
    [[nodiscard]] bool readSst(const Record& r, QString* error)
    {
        if (r.data.size() < 8)
            return true;
        // Bytes 4 to 7 count the distinct strings; the first four bytes count their uses and are
        // not needed.
        const quint32 unique = u32(r.data.constData() + 4);
        m_strings = std::make_shared<TextPool>();
        m_sst.clear();
        qsizetype p = 8;
        // Kept across all strings of the table, so a long table does not search its breaks from
        // the start for each text.
        std::size_t cursor = 0;
        // Fewer strings than announced is no error here. A cell that refers to a missing one is
        // refused in load().
        for (quint32 i = 0; i < unique && p < r.data.size(); ++i) {
            QString s;
            if (!readText(r, &p, 2, &s, &cursor)) {
                *error = QStringLiteral("EXCEL文件已损坏（共享字符串第%1项无法读取）").arg(i + 1);
                return false;
            }
            // Eight bytes for each m_sst entry are counted beside the texts. The test runs before
            // each add, so a huge table stops while it is being read.
            if (m_strings->bytes() + qint64(m_sst.size()) * 8 > m_budget) {
                *error = QStringLiteral("EXCEL文件的数据过多（超过%1MB），无法读取").arg(m_budget >> 20);
                return false;
            }
            m_sst.push_back(m_strings->add(s));
        }
        return true;
    }

    QString undecodableCell() const { return QStringLiteral("文字不是代码页%1的编码").arg(m_codePage); }

    // Dates are stored as plain numbers, and only the cell's format tells them apart. An XF number
    // out of range, or a value that sheetDateValue() does not turn into text, stays a number.
    QVariant number(double v, quint16 xf) const
    {
        if (xf < m_xfKinds.size() && m_xfKinds[xf] != SheetFormatKind::Number) {
            const QVariant date = sheetDateValue(v, m_date1904, m_xfKinds[xf]);
            if (date.typeId() == QMetaType::QString)
                return date;
        }
        return v;
    }

    // In bytes, for the shared strings and the cells of the loaded sheet together.
    qint64 m_budget;
    // Kept for the life of the book: load() reads from it, and records without a continuation
    // point into it.
    QByteArray m_stream;
    bool m_biff5 = false;
    quint16 m_codePage = 1252;
    iconv_t m_iconv = iconv_t(-1);
    mutable bool m_undecodable = false;
    bool m_date1904 = false;
    QList<Sheet> m_sheets;
    std::vector<SheetFormatKind> m_xfKinds;
    // Handed to each sheet's Builder too, so a cell can refer to a shared text without passing the
    // text itself.
    std::shared_ptr<TextPool> m_strings = std::make_shared<TextPool>();
    std::vector<quint64> m_sst;
};

// Reads one sheet from its BOF to the matching EOF into a Builder. Failures are gathered in one
// text that ends the loop, and *cells is set only when the whole sheet was read, so a caller does
// not get part of a sheet. The index must be a valid position in sheetNames().
bool XlsBook::load(int index, std::shared_ptr<const SheetCells>* cells, QString* error)
{
    const Sheet& sheet = m_sheets.at(index);
    Records in(m_stream, sheet.offset);
    Record r;
    if (!in.next(&r) || r.type != kBof) {
        *error = QStringLiteral("工作表%1无法读取").arg(sheet.name);
        return false;
    }
    // What the shared strings already use is taken off first: 1,000 strings cost 8,000 bytes plus
    // their texts, and the cells get the rest.
    const qint64 shared = qint64(m_sst.size()) * 8 + m_strings->bytes();
    SheetCells::Builder out(m_budget - shared, m_strings);
    QString failure;
    int depth = 1;            // charts inside the sheet bring their own BOF ... EOF
    // Place of a formula whose text is still to come; a row of -1 means none is awaited.
    int pendingRow = -1, pendingCol = -1;
    bool full = false;
    auto unreadable = [&](int row, int col, const QString& why) {
        failure = QStringLiteral("工作表%1%2的单元格无法读取（%3）").arg(sheet.name, sheetCellPlace(row, col), why);
    };
    // Stores a value. An invalid one leaves the cell empty, and an infinite or NaN number fails
    // the load with the cell named.
    auto put = [&](int row, int col, const QVariant& v) {
        if (!v.isValid())
            return;
        if (v.typeId() == QMetaType::Double && !std::isfinite(v.toDouble())) {
            unreadable(row, col, QStringLiteral("不是有效的数字"));
            return;
        }
        // False means that the Builder did not take the value, which is reported after the loop as
        // too much data.
        const bool kept = v.typeId() == QMetaType::Double ? out.addNumber(row, col, v.toDouble())
                                                          : out.addText(row, col, v.toString());
        full = full || !kept;
    };

    // A proper end is depth reaching 0 at the sheet's own EOF.
    while (failure.isEmpty() && !full && depth > 0) {
        if (!in.next(&r)) {
            failure = QStringLiteral("工作表%1的数据不完整，无法读取").arg(sheet.name);
            break;
        }
        const char* d = r.data.constData();
        const qsizetype n = r.data.size();
        if (r.type == kBof) {
            ++depth;
            continue;
        }
        if (r.type == kEof) {
            --depth;
            continue;
        }
        // Cells inside an embedded chart are the chart's own data and would overwrite the sheet's
        // cells at the same places.
        if (depth > 1)
            continue;
        if (pendingRow >= 0) {
            // A formula with a text result: its text follows, after its
            // array or shared-formula record if it has one.
            if (r.type == kArray || r.type == kShrFmla || r.type == kTable)
                continue;
            // Any other record here means the text is missing. Going on would leave the cell empty
            // without a word.
            if (r.type != kString) {
                unreadable(pendingRow, pendingCol, QStringLiteral("公式的文本结果缺失"));
                break;
            }
            QString text;
            if (!readStringRecord(r, &text)) {
                unreadable(pendingRow, pendingCol, m_undecodable ? undecodableCell() : QStringLiteral("公式的文本结果不完整"));
                break;
            }
            put(pendingRow, pendingCol, text);
            pendingRow = -1;
            continue;
        }
        const bool cell = r.type == kNumber || r.type == kRk || r.type == kMulRk || r.type == kLabelSst ||
                          r.type == kLabel || r.type == kRString || r.type == kBoolErr || r.type == kFormula;
        // Blank cells and layout records hold no value and are passed over.
        if (!cell)
            continue;
        // Row, column and XF take two bytes each and stand first in every cell record.
        if (n < 6) {
            failure = QStringLiteral("工作表%1中有一个单元格记录不完整，无法读取").arg(sheet.name);
            break;
        }
        const int row = u16(d);
        const int col = u16(d + 2);
        const quint16 xf = u16(d + 4);
        if (col >= kSheetMaxColumns) {
            failure = QStringLiteral("工作表%1超出EXCEL的行列范围").arg(sheet.name);
            break;
        }
        switch (r.type) {
        case kNumber:
            // The 6 leading bytes and an 8-byte double.
            if (n < 14)
                unreadable(row, col, QStringLiteral("数字记录不完整"));
            else
                put(row, col, number(f64(d + 6), xf));
            break;
        case kRk:
            // The 6 leading bytes and a 4-byte packed number.
            if (n < 10)
                unreadable(row, col, QStringLiteral("数字记录不完整"));
            else
                put(row, col, number(rkValue(u32(d + 6)), xf));
            break;
        case kMulRk: {
            // Row and first column take 4 bytes, each cell 6 (XF and packed number), the last
            // column 2. A record of 24 bytes thus holds 3 cells, and starting at column 5 it must
            // end with column 7; the test below checks this.
            const qsizetype count = (n - 6) / 6;
            if (n < 12 || (n - 6) % 6 != 0 || u16(d + n - 2) != col + count - 1) {
                unreadable(row, col, QStringLiteral("数字记录不完整"));
                break;
            }
            // The earlier range test covered only the first column of the run.
            if (col + count > kSheetMaxColumns) {
                failure = QStringLiteral("工作表%1超出EXCEL的行列范围").arg(sheet.name);
                break;
            }
            for (qsizetype k = 0; k < count; ++k) {
                // Skips row and first column, then k cells: the XF is at e, the number two bytes
                // after it.
                const char* e = d + 4 + 6 * k;
                put(row, int(col + k), number(rkValue(u32(e + 2)), u16(e)));
            }
            break;
        }
        case kLabelSst: {
            if (n < 10) {
                unreadable(row, col, QStringLiteral("文本记录不完整"));
                break;
            }
            const quint32 i = u32(d + 6);
            // Catches a damaged index as well as a string table that ended early.
            if (i >= m_sst.size()) {
                unreadable(row, col, QStringLiteral("共享字符串%1不存在").arg(i));
                break;
            }
            if (!out.addShared(row, col, m_sst[i]))
                full = true;
            break;
        }
        case kLabel:
        case kRString: {
            qsizetype p = 6;
            QString text;
            // The text starts after the 6 leading bytes. Anything behind it, such as the
            // formatting runs of a BIFF5 rich text, is not needed and stays unread.
            if (!readText(r, &p, 2, &text))
                unreadable(row, col, m_undecodable ? undecodableCell() : QStringLiteral("文本记录不完整"));
            else
                put(row, col, text);
            break;
        }
        case kBoolErr:
            if (n < 8)
                unreadable(row, col, QStringLiteral("记录不完整"));
            else if (d[7] == 0)
                put(row, col, d[6] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            else
                put(row, col, errorText(quint8(d[6])));
            break;
        case kFormula: {
            if (n < 20) {
                unreadable(row, col, QStringLiteral("公式记录不完整"));
                break;
            }
            // The result takes bytes 6 to 13. A double with its two top bytes 0xFF would be NaN,
            // so that pattern is free to mark a result that is not a number; byte 6 then gives its
            // kind and byte 8 its value.
            if (quint8(d[12]) != 0xFF || quint8(d[13]) != 0xFF) {
                put(row, col, number(f64(d + 6), xf));
                break;
            }
            switch (quint8(d[6])) {
            case 0:   // text, in the STRING record that follows
                pendingRow = row;
                pendingCol = col;
                break;
            case 1:
                put(row, col, d[8] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                break;
            case 2:
                put(row, col, errorText(quint8(d[8])));
                break;
            case 3:   // an empty text
                break;
            default:
                unreadable(row, col, QStringLiteral("公式结果的类型未知"));
                break;
            }
            break;
        }
        default:
            break;
        }
    }
    // The sheet ended right after a formula that still awaited its text.
    if (failure.isEmpty() && pendingRow >= 0)
        unreadable(pendingRow, pendingCol, QStringLiteral("公式的文本结果缺失"));
    // A more exact failure found earlier is kept. The shift turns bytes into megabytes: 268435456
    // gives 256.
    if (failure.isEmpty() && full)
        failure = QStringLiteral("EXCEL文件的数据过多（超过%1MB），无法读取").arg(m_budget >> 20);
    if (!failure.isEmpty()) {
        *error = failure;
        return false;
    }
    *cells = out.finish();
    return true;
}

} // namespace

// Gives a book only when its workbook-wide records were read; otherwise nullptr, with the reason
// in *error, which must not be null.
std::unique_ptr<SheetBook> openXlsBook(const QString& file, qint64 budget, QString* error)
{
    auto book = std::make_unique<XlsBook>(budget);
    if (!book->open(file, error))
        return nullptr;
    return book;
}

} // namespace orl
