/*
 * Reads an .xlsx workbook, a zip package of XML parts, and serves its worksheets as cells. Opening
 * follows the relationship files to the workbook part, lists the worksheets, then reads the shared
 * strings and the styles; loading a sheet afterwards streams its XML and stores cell values as
 * text or numbers with the help of both. Parts come from minizip through a device that inflates on
 * demand and stops at size limits. The one zip handle has a single current entry, so a part must
 * be located, read and closed before the next one is located.
 */
#include "platform/sheet/SheetBook.h"
#include "platform/sheet/SheetDates.h"
#include "platform/sheet/SheetEscapes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>
#include <minizip/unzip.h>
#include <cmath>

namespace orl {

namespace {

// Parts other than the sheets and the shared strings are small; a larger
// one is not a workbook part but a trap.
constexpr qint64 kMaxSmallPart = 64LL * 1024 * 1024;
// No single element (one text) of a part may take more than this before it
// ends: a cell holds at most 32,767 characters.
constexpr qint64 kMaxElementBytes = 16LL * 1024 * 1024;

// XML a sheet may expand to: enough for any sheet a spreadsheet program
// writes from a file of that size, and parsed within a minute.
qint64 maxPartSize(qint64 fileSize)
{
    // The fixed floor decides for files up to about 10.7 MB: a 10 MB file gets 512 MB, since 48
    // times its size is only 480 MB, while a 20 MB file gets 960 MB.
    return std::max(512LL * 1024 * 1024, fileSize * 48);
}

// One part of the package, inflated as the XML reader asks for it.
class PartDevice : public QIODevice {
public:
    // The zip handle is borrowed and must outlive the device. The caller has to make the wanted
    // part the current entry with locate() before start().
    PartDevice(unzFile zip, qint64 limit) : m_zip(zip), m_limit(limit) {}
    ~PartDevice() override { close(); }

    bool start()
    {
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        m_inflating = true;
        // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, so m_read
        // follows what the consumer has really asked for.
        return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // May run twice, once from the caller and once from the destructor: m_inflating makes sure the
    // zip entry is closed only once.
    void close() override
    {
        // minizip compares the checksum when an entry that was read to its end is closed. Damage
        // of this kind is therefore known only after close(), and callers have to ask damaged()
        // after it, not just after the last read. A part abandoned early or stopped by a limit
        // does not count as damaged here.
        if (m_inflating && unzCloseCurrentFile(m_zip) != UNZ_OK)
            m_damaged = m_read >= 0 && !m_tooLarge && !m_tooLong && m_ended;
        m_inflating = false;
        QIODevice::close();
    }
    // An inflating stream can neither seek nor tell its size, so readers must go on until a read
    // yields nothing.
    bool isSequential() const override { return true; }
    // The reader has reached the start of a new token.
    void mark() { m_mark = m_read; }

    bool tooLarge() const { return m_tooLarge; }
    bool tooLong() const { return m_tooLong; }
    bool damaged() const { return m_damaged; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        // Once a read has failed, the later ones fail too, so a consumer that tries again cannot
        // get past a limit.
        if (m_tooLarge || m_tooLong || m_damaged)
            return -1;
        // The cap of 1 MB per call keeps the request within minizip's unsigned length, however
        // much is asked for.
        const int got = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(max, 1 << 20)));
        if (got < 0) {
            m_damaged = true;
            return -1;
        }
        if (got == 0)
            m_ended = true;
        m_read += got;
        // A part of exactly the limit still passes; one byte more fails. The check runs on
        // inflated bytes as they arrive, so it does not depend on the size the zip directory
        // claims.
        if (m_read > m_limit)
            m_tooLarge = true;
        else if (m_read - m_mark > kMaxElementBytes)
            m_tooLong = true;
        // The block that crosses a limit is withheld as a whole. The XML reader merely sees its
        // input stop, which is why partFailure() asks the device for the true cause.
        return m_tooLarge || m_tooLong ? -1 : got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    unzFile m_zip;
    qint64 m_limit;
    qint64 m_read = 0;
    qint64 m_mark = 0;
    bool m_inflating = false;
    bool m_ended = false;
    bool m_tooLarge = false;
    bool m_tooLong = false;
    bool m_damaged = false;
};

// A reader of one part that keeps the device informed of its progress.
struct PartReader {
    PartDevice& device;
    QXmlStreamReader x;
    explicit PartReader(PartDevice& d) : device(d), x(&d) {}
    bool next()
    {
        // The mark is set before the token is read, so everything inflated for that token counts
        // against kMaxElementBytes. Calls such as readElementText() bypass next() and set no mark,
        // which puts a whole text under one limit.
        device.mark();
        x.readNext();
        return !x.atEnd();
    }
};

// One entry of a .rels part. The target is already resolved by readRels() to a name inside the
// package, without a leading slash.
struct Rel {
    QString id, type, target;
};

// Parses a cell reference ("B7"): letters then digits, in the sheet's range.
bool parseRef(QStringView ref, int* row, int* column)
{
    qsizetype i = 0;
    qint64 c = 0, r = 0;
    // Letters form a number in base 26 with A as 1: "AB12" gives 1 * 26 + 2 = 28, hence column 27
    // counted from zero, and row 11. The caps of four letters and eight digits rule out overflow;
    // a longer run leaves i short of the end and is refused below.
    for (; i < ref.size() && i < 4; ++i) {
        const char16_t u = ref.at(i).unicode();
        if (u >= 'A' && u <= 'Z')
            c = c * 26 + (u - 'A' + 1);
        else if (u >= 'a' && u <= 'z')
            c = c * 26 + (u - 'a' + 1);
        else
            break;
    }
    const qsizetype digitsFrom = i;
    for (; i < ref.size() && i - digitsFrom < 8; ++i) {
        const char16_t u = ref.at(i).unicode();
        if (u < '0' || u > '9')
            break;
        r = r * 10 + (u - '0');
    }
    // Refuses a reference without letters, without digits, or with something after the digits,
    // such as "7", "B" or "B7x". The outputs are written only on success, so a caller's defaults
    // survive a refusal.
    if (digitsFrom == 0 || i == digitsFrom || i != ref.size())
        return false;
    if (c < 1 || c > kSheetMaxColumns || r < 1 || r > kSheetMaxRows)
        return false;
    *row = int(r - 1);
    *column = int(c - 1);
    return true;
}

// open() must succeed before load() is called, because cells refer to the shared strings and
// styles by position. After that, sheets can be loaded in any order; each load streams its part
// anew.
class XlsxBook : public SheetBook {
public:
    XlsxBook(qint64 budget, qint64 fileSize) : m_budget(budget), m_partLimit(maxPartSize(fileSize)) {}
    ~XlsxBook() override
    {
        if (m_zip)
            unzClose(m_zip);
    }

    [[nodiscard]] bool open(const QString& file, QString* error)
    {
        m_zip = unzOpen64(QFile::encodeName(file).constData());
        if (!m_zip) {
            *error = QStringLiteral("不是有效的EXCEL文件（无法打开压缩包）");
            return false;
        }
        QByteArray data;
        // The usual place serves as the fallback when the package has no readable root
        // relationships or they name no office document.
        QString workbook = QStringLiteral("xl/workbook.xml");
        if (readSmallPart(QStringLiteral("_rels/.rels"), data, nullptr)) {
            for (const Rel& r : readRels(data, QString())) {
                if (r.type.endsWith(QLatin1String("/officeDocument"))) {
                    workbook = r.target;
                    break;
                }
            }
        }
        if (!readSmallPart(workbook, data, error)) {
            // An empty *error here means the part is missing, since readSmallPart() writes a
            // message only for a part it found but could not read. This relies on the caller
            // passing in an empty string.
            if (error->isEmpty())
                *error = QStringLiteral("不是有效的EXCEL文件（缺少工作簿）");
            return false;
        }
        // For "xl/workbook.xml" the base is "xl" and the relationships are in
        // "xl/_rels/workbook.xml.rels". A workbook at the package root gives ".", which must not
        // become part of that name.
        const QString base = QFileInfo(workbook).path();
        QByteArray relData;
        QList<Rel> rels;
        const QString relPath = (base == QLatin1String(".") ? QString() : base + QLatin1Char('/')) +
                                QStringLiteral("_rels/") + QFileInfo(workbook).fileName() + QStringLiteral(".rels");
        if (readSmallPart(relPath, relData, nullptr))
            rels = readRels(relData, base);

        // Sheets refer to their parts by relationship id, while the shared strings and the styles
        // are found by the type of the relationship.
        QHash<QString, Rel> byId;
        QString sharedStrings, styles;
        for (const Rel& r : rels) {
            byId.insert(r.id, r);
            if (r.type.endsWith(QLatin1String("/sharedStrings")))
                sharedStrings = r.target;
            else if (r.type.endsWith(QLatin1String("/styles")))
                styles = r.target;
        }

        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("workbookPr")) {
                const QString v = x.attributes().value(QLatin1String("date1904")).toString();
                // Workbooks in the 1904 date system count days from 1904 instead of 1900, so the
                // same serial number means a date about four years later. The flag is kept for
                // readCell().
                m_date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (x.name() == QLatin1String("sheet")) {
                QString name, rid;
                // The relationship id is a namespaced attribute (usually r:id). Comparing local
                // names finds it under whatever prefix the file uses, and does not confuse it with
                // sheetId.
                for (const QXmlStreamAttribute& a : x.attributes()) {
                    if (a.name() == QLatin1String("name"))
                        name = a.value().toString();
                    else if (a.name() == QLatin1String("id"))
                        rid = a.value().toString();
                }
                const Rel r = byId.value(rid);
                if (!r.type.isEmpty() && !r.type.endsWith(QLatin1String("/worksheet")))
                    continue;   // chart sheets and the like hold no cells
                // Without a usable relationship the conventional name is tried, numbered by the
                // worksheets kept so far: with two in the list, the next is sheet3.xml. Whether
                // that part exists is seen only in load().
                const QString target = r.target.isEmpty()
                    ? base + QStringLiteral("/worksheets/sheet%1.xml").arg(m_sheets.size() + 1)
                    : r.target;
                m_sheets.append({name, target});
            }
        }
        if (x.hasError()) {
            *error = QStringLiteral("不是有效的EXCEL文件（工作簿无法读取：%1）").arg(x.errorString());
            return false;
        }
        if (m_sheets.isEmpty()) {
            *error = QStringLiteral("EXCEL文件中没有工作表");
            return false;
        }
        if (sharedStrings.isEmpty())
            sharedStrings = base + QStringLiteral("/sharedStrings.xml");
        // Without its styles a date reads as a serial number: a styles part
        // that the workbook names but that is not in the package is refused
        // like one that cannot be read. A workbook that names none has none.
        if (!styles.isEmpty() && !locate(styles)) {
            *error = QStringLiteral("EXCEL文件已损坏（缺少样式表%1）").arg(styles);
            return false;
        }
        if (styles.isEmpty())
            styles = base + QStringLiteral("/styles.xml");
        // The pool has to exist before the shared strings are read, and load() hands the same pool
        // to the builder of each sheet.
        m_strings = std::make_shared<TextPool>();
        if (!readSharedStrings(sharedStrings, error))
            return false;
        return readStyles(styles, error);
    }

    QStringList sheetNames() const override
    {
        QStringList out;
        for (const auto& s : m_sheets)
            out << s.name;
        return out;
    }

    // The index is a position in sheetNames() and must be in range. *cells is set only on success,
    // so a sheet that fails halfway never reaches the caller.
    [[nodiscard]] bool load(int index, std::shared_ptr<const SheetCells>* cells, QString* error) override
    {
        const QString sheet = m_sheets.at(index).name;
        if (!locate(m_sheets.at(index).target)) {
            *error = QStringLiteral("工作表%1无法读取").arg(sheet);
            return false;
        }
        PartDevice device(m_zip, m_partLimit);
        if (!device.start()) {
            *error = QStringLiteral("工作表%1无法读取").arg(sheet);
            return false;
        }
        // The shared strings count against the budget as well: the text in the pool plus 8 bytes
        // for each handle. The sheet may use only what remains.
        const qint64 shared = qint64(m_sharedHandles.size()) * 8 + m_strings->bytes();
        SheetCells::Builder builder(m_budget - shared, m_strings);
        PartReader p(device);
        QXmlStreamReader& x = p.x;
        // Both positions start before the first cell, so that a row or cell without a reference
        // can simply take the next place.
        int row = -1;
        int col = -1;
        QString failure;
        while (failure.isEmpty() && p.next()) {
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("row")) {
                const QStringView r = x.attributes().value(QLatin1String("r"));
                if (r.isEmpty()) {
                    // The row number is optional: a row without one follows the last position
                    // seen, whether that came from a row or from a cell's own reference.
                    ++row;
                } else {
                    bool ok = false;
                    const qint64 n = r.toLongLong(&ok);
                    if (!ok || n < 1 || n > kSheetMaxRows) {
                        failure = QStringLiteral("工作表%1的行号“%2”超出EXCEL的行列范围").arg(sheet, r.toString());
                        break;
                    }
                    row = int(n - 1);
                }
                col = -1;
                if (row >= kSheetMaxRows)
                    failure = QStringLiteral("工作表%1超出EXCEL的行列范围").arg(sheet);
            } else if (x.name() == QLatin1String("c")) {
                const QXmlStreamAttributes a = x.attributes();
                // The default place is the one right of the previous cell: after "C5", a cell
                // without a reference becomes D5. A reference, when given, overrides the row as
                // well as the column.
                int r = std::max(row, 0), c = col + 1;
                const QStringView ref = a.value(QLatin1String("r"));
                if (!ref.isEmpty() && !parseRef(ref, &r, &c)) {
                    failure = QStringLiteral("工作表%1中的单元格位置“%2”无效或超出EXCEL的行列范围")
                                  .arg(sheet, ref.left(20).toString());
                    break;
                }
                // parseRef() has checked explicit references; this catches a cell without one that
                // would follow the last column.
                if (c >= kSheetMaxColumns) {
                    failure = QStringLiteral("工作表%1超出EXCEL的行列范围").arg(sheet);
                    break;
                }
                row = r;
                col = c;
                const QStringView type = a.value(QLatin1String("t"));
                const int style = a.value(QLatin1String("s")).toInt();
                if (!readCell(p, type, style, r, c, builder, &failure) && failure.isEmpty())
                    failure = QStringLiteral("EXCEL文件的数据过多（超过%1MB），无法读取").arg(m_budget >> 20);
            }
        }
        // An XML error ends the loop like the normal end of the document does, so it has to be
        // asked for here, or a sheet cut short would pass as complete.
        if (failure.isEmpty() && x.hasError())
            failure = partFailure(device, x, QStringLiteral("工作表%1").arg(sheet));
        // Closing comes before the last check because only then is the checksum compared: the XML
        // may be well formed although the data is corrupt.
        device.close();
        if (failure.isEmpty() && device.damaged())
            failure = QStringLiteral("EXCEL文件已损坏（工作表%1）").arg(sheet);
        if (!failure.isEmpty()) {
            *error = failure;
            return false;
        }
        *cells = builder.finish();
        return true;
    }

private:
    struct Sheet {
        QString name, target;
    };

    bool locate(const QString& name)
    {
        const QByteArray n = name.toUtf8();
        // The 2 makes minizip ignore case, so "xl/SharedStrings.xml" is found as
        // "xl/sharedStrings.xml". A hit also becomes the current entry, the one the next
        // PartDevice opens.
        return unzLocateFile(m_zip, n.constData(), 2) == UNZ_OK;
    }

    QString partFailure(const PartDevice& d, const QXmlStreamReader& x, const QString& what) const
    {
        // The device's reasons come first, because the reader would report the same stop only as a
        // general XML error.
        if (d.tooLarge())
            return QStringLiteral("EXCEL文件过大（%1展开后超过%2MB）").arg(what).arg(m_partLimit >> 20);
        if (d.tooLong())
            return QStringLiteral("EXCEL文件中%1的一个单元格内容过长，无法读取").arg(what);
        if (d.damaged())
            return QStringLiteral("EXCEL文件已损坏（%1）").arg(what);
        return QStringLiteral("%1无法读取：%2").arg(what, x.errorString());
    }

    // Reads a part whole, up to kMaxSmallPart: false when it is missing
    // (error untouched) or cannot be read whole (*error names it as what).
    [[nodiscard]] bool readSmallPart(const QString& name, QByteArray& out, QString* error, const QString& what = QString())
    {
        out.clear();
        if (!locate(name))
            return false;
        PartDevice d(m_zip, kMaxSmallPart);
        const bool started = d.start();
        // Read whole, the part's size is its bound: the limit of one
        // element is for the parts that are streamed.
        while (started) {
            d.mark();
            const QByteArray chunk = d.read(1 << 20);
            if (chunk.isEmpty())
                break;
            out += chunk;
        }
        d.close();
        if (!started || d.tooLarge() || d.tooLong() || d.damaged()) {
            const QString label = what.isEmpty() ? name : what;
            if (error)
                *error = d.tooLarge() ? QStringLiteral("EXCEL文件过大（%1展开后超过%2MB）").arg(label).arg(kMaxSmallPart >> 20)
                                      : QStringLiteral("EXCEL文件已损坏（%1）").arg(label);
            out.clear();
            return false;
        }
        return true;
    }

    // Relationship targets are relative to the folder of the part that
    // owns them, or absolute from the package root.
    static QList<Rel> readRels(const QByteArray& data, const QString& base)
    {
        QList<Rel> out;
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")) {
                const auto a = x.attributes();
                // External targets are addresses outside the package and cannot name a part.
                if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
                    continue;
                QString t = a.value(QLatin1String("Target")).toString();
                if (t.startsWith(QLatin1Char('/')))
                    t = t.mid(1);
                else if (!base.isEmpty() && base != QLatin1String("."))
                    t = base + QLatin1Char('/') + t;
                // Cleaning resolves steps upwards: with base "xl", "../custom/a.xml" becomes
                // "custom/a.xml", the form in which zip entries are named.
                out.append({a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                            QDir::cleanPath(t)});
            }
        }
        return out;
    }

    // Text of an <si> or <is> element: its <t> runs, without phonetic runs.
    static QString readRichText(PartReader& p)
    {
        QXmlStreamReader& x = p.x;
        // The name is copied because the reader's view of it does not last beyond the next token.
        // It lets one loop end at either </si> or </is>.
        const QString end = x.name().toString();
        QString text;
        // Phonetic runs hold reading aids in <t> elements of their own; the text inside them would
        // otherwise be appended to the visible text.
        int phonetic = 0;
        while (p.next()) {
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("rPh"))
                    ++phonetic;
                else if (x.name() == QLatin1String("t") && phonetic == 0)
                    text += x.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (x.isEndElement()) {
                if (x.name() == QLatin1String("rPh"))
                    --phonetic;
                else if (x.name() == end)
                    break;
            }
        }
        // The escapes are decoded here, once the runs are joined, so callers must not decode the
        // result again.
        return decodeSheetEscapes(text);
    }

    [[nodiscard]] bool readSharedStrings(const QString& part, QString* error)
    {
        if (!locate(part))
            return true;   // a workbook without shared strings
        PartDevice device(m_zip, m_partLimit);
        if (!device.start()) {
            *error = QStringLiteral("EXCEL文件已损坏（共享字符串）");
            return false;
        }
        PartReader p(device);
        QXmlStreamReader& x = p.x;
        bool full = false;
        while (p.next()) {
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                const QString s = readRichText(p);
                if (m_strings->bytes() + qint64(m_sharedHandles.size()) * 8 > m_budget) {
                    full = true;
                    break;
                }
                // Cells name a shared string by its position, so every <si> adds a handle, even an
                // empty one; skipping one would shift all that follow.
                m_sharedHandles.push_back(m_strings->add(s));
            }
        }
        QString failure;
        if (full)
            failure = QStringLiteral("EXCEL文件的数据过多（超过%1MB），无法读取").arg(m_budget >> 20);
        else if (x.hasError())
            failure = partFailure(device, x, QStringLiteral("共享字符串"));
        device.close();
        if (failure.isEmpty() && device.damaged())
            failure = QStringLiteral("EXCEL文件已损坏（共享字符串）");
        if (!failure.isEmpty()) {
            *error = failure;
            return false;
        }
        return true;
    }

    // The number formats of the cell styles: which style shows a date or a
    // time. A workbook without a styles part has none.
    bool readStyles(const QString& part, QString* error)
    {
        const QString what = QStringLiteral("样式表");
        QByteArray data;
        // A missing part leaves *error empty and counts as success with no styles, so numbers then
        // stay numbers; a part that cannot be read has left its message.
        if (!readSmallPart(part, data, error, what))
            return error->isEmpty();
        QHash<int, QString> custom;
        QHash<int, SheetFormatKind> kinds;   // many styles share a few formats: each is tested once
        QXmlStreamReader x(data);
        bool inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("numFmt")) {
                    custom.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                                  x.attributes().value(QLatin1String("formatCode")).toString());
                } else if (x.name() == QLatin1String("cellXfs")) {
                    // A cell's style number counts the <xf> entries of cellXfs only. The <xf>
                    // entries of other lists, such as cellStyleXfs, must not be counted, or the
                    // styles would shift.
                    inCellXfs = true;
                } else if (inCellXfs && x.name() == QLatin1String("xf")) {
                    const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                    auto known = kinds.constFind(id);
                    if (known == kinds.constEnd()) {
                        const auto code = custom.constFind(id);
                        // A format code defined in the file takes precedence over the built-in
                        // meaning of the same id. This works in one pass because the number
                        // formats come before cellXfs in a styles part.
                        known = kinds.insert(id, code != custom.constEnd() ? formatCodeKind(*code)
                                                                           : builtInFormatKind(id));
                    }
                    m_styleKinds.append(*known);
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
        if (x.hasError()) {
            *error = QStringLiteral("%1无法读取：%2").arg(what, x.errorString());
            return false;
        }
        return true;
    }

    // Reads the <c> element the reader stands on into the builder. False
    // when the cell cannot be kept: *failure says why, or stays empty when
    // the budget is spent.
    [[nodiscard]] bool readCell(PartReader& p, QStringView type, int style, int row, int col, SheetCells::Builder& out,
                                QString* failure)
    {
        QXmlStreamReader& x = p.x;
        QString v;
        QString inlineText;
        bool haveInline = false;
        while (p.next()) {
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("v")) {
                    v = x.readElementText(QXmlStreamReader::IncludeChildElements);
                } else if (x.name() == QLatin1String("is")) {
                    inlineText = readRichText(p);
                    haveInline = true;
                } else {
                    // Other children, such as the formula in <f>, are skipped whole; only the
                    // stored result of a formula is used.
                    x.skipCurrentElement();
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                break;
            }
        }
        if (x.hasError())
            return true;   // reported by the caller
        // Text from <is> was decoded by readRichText(); text found in <v> instead still has to be
        // decoded.
        if (type == QLatin1String("inlineStr"))
            return out.addText(row, col, haveInline ? inlineText : decodeSheetEscapes(v));
        if (type == QLatin1String("s")) {
            // A cell without a value is no error: it is simply not stored, and the sheet goes on.
            if (v.isEmpty())
                return true;
            bool ok = false;
            const qint64 i = v.trimmed().toLongLong(&ok);
            // The index comes from the file and must be checked before it is used. In a workbook
            // without shared strings, every such cell fails here.
            if (!ok || i < 0 || i >= qint64(m_sharedHandles.size())) {
                *failure = QStringLiteral("%1的单元格无法读取（共享字符串%2不存在）")
                               .arg(sheetCellPlace(row, col), v.left(20));
                return false;
            }
            return out.addShared(row, col, m_sharedHandles[size_t(i)]);
        }
        if (type == QLatin1String("str"))
            return out.addText(row, col, decodeSheetEscapes(v));
        // An error value such as #N/A is kept as the text it shows.
        if (type == QLatin1String("e"))
            return out.addText(row, col, v);
        if (type == QLatin1String("d")) {
            if (v.trimmed().isEmpty())
                return true;
            const QString date = sheetIsoDateText(v);
            if (date.isEmpty()) {
                *failure = QStringLiteral("%1的单元格无法读取（“%2”不是日期）").arg(sheetCellPlace(row, col), v.left(40));
                return false;
            }
            return out.addText(row, col, date);
        }
        if (type == QLatin1String("b")) {
            if (v.isEmpty())
                return true;
            return out.addText(row, col, v.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE")
                                                                           : QStringLiteral("FALSE"));
        }
        if (v.isEmpty())
            return haveInline ? out.addText(row, col, inlineText) : true;
        bool ok = false;
        const double d = v.trimmed().toDouble(&ok);
        // Qt also parses "inf" and "nan" as numbers; these, like anything that is not a number,
        // are kept as written.
        if (!ok || !std::isfinite(d))
            return out.addText(row, col, v);
        // A cell without a style attribute arrives as style 0, the first entry. A style beyond the
        // list counts as a plain number.
        if (style >= 0 && style < m_styleKinds.size() && m_styleKinds.at(style) != SheetFormatKind::Number) {
            const QVariant date = sheetDateValue(d, m_date1904, m_styleKinds.at(style));
            // Only a result in the form of text replaces the number; with any other result the
            // cell keeps its serial number.
            if (date.typeId() == QMetaType::QString)
                return out.addText(row, col, date.toString());
        }
        return out.addNumber(row, col, d);
    }

    unzFile m_zip = nullptr;
    qint64 m_budget;
    qint64 m_partLimit;
    QList<Sheet> m_sheets;
    std::shared_ptr<TextPool> m_strings;
    std::vector<quint64> m_sharedHandles;
    // Indexed by a cell's style number, in the order of the <xf> entries in cellXfs.
    QList<SheetFormatKind> m_styleKinds;
    bool m_date1904 = false;
};

} // namespace

// *error has to be empty on entry, since a missing part is told from an unreadable one by whether
// a message was written. On failure the book is destroyed, which closes the zip.
std::unique_ptr<SheetBook> openXlsxBook(const QString& file, qint64 budget, QString* error)
{
    auto book = std::make_unique<XlsxBook>(budget, QFileInfo(file).size());
    if (!book->open(file, error))
        return nullptr;
    return book;
}

QString sheetCellName(int row, int column)
{
    QString letters;
    // Column letters have no zero, hence the c - 1 in both steps. Column 27 starts as c = 28: 27 %
    // 26 = 1 gives B, then c = 1 gives A, so the name is AB. Column 25 gives Z and stops.
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(char16_t('A' + (c - 1) % 26)));
    return letters + QString::number(row + 1);
}

// Row and column count from zero, the text from one: (6, 1) gives 第7行第2列（B7）.
QString sheetCellPlace(int row, int column)
{
    return QStringLiteral("第%1行第%2列（%3）").arg(row + 1).arg(column + 1).arg(sheetCellName(row, column));
}

} // namespace orl
