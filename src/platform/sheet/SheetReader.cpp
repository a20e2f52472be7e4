#include "platform/sheet/SheetReader.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>
#include <freexl.h>
#include <minizip/unzip.h>

namespace orl {

namespace {

// A member of a workbook larger than this is refused (a damaged or hostile
// file must not exhaust memory).
constexpr qint64 kMaxPartSize = 512LL * 1024 * 1024;
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

QString numberText(double d)
{
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

} // namespace

QString sheetCellText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return numberText(v.toDouble());
    return v.toString();
}

// Cells of one sheet, kept by row.
struct Cells {
    QHash<int, QVariantList> rows;
    int rowCount = 0;
    int columnCount = 0;

    void put(int row, int column, const QVariant& v)
    {
        if (!v.isValid() || row < 0 || column < 0)
            return;
        if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
            return;
        QVariantList& r = rows[row];
        if (r.size() <= column)
            r.resize(column + 1);
        r[column] = v;
        rowCount = qMax(rowCount, row + 1);
        columnCount = qMax(columnCount, column + 1);
    }
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual QStringList sheetNames() const = 0;
    virtual bool load(int index, Cells& out, QString* error) = 0;
};

// ---------------------------------------------------------------- .xlsx

class XlsxBackend : public Backend {
public:
    ~XlsxBackend() override
    {
        if (m_zip)
            unzClose(m_zip);
    }

    bool open(const QString& file, QString* error)
    {
        m_zip = unzOpen64(QFile::encodeName(file).constData());
        if (!m_zip) {
            *error = QStringLiteral("不是有效的EXCEL文件（无法打开压缩包）");
            return false;
        }
        QByteArray data;
        QString workbook = QStringLiteral("xl/workbook.xml");
        if (readPart(QStringLiteral("_rels/.rels"), data, nullptr)) {
            const auto rels = readRels(data, QString());
            for (const Rel& r : rels) {
                if (r.type.endsWith(QLatin1String("/officeDocument"))) {
                    workbook = r.target;
                    break;
                }
            }
        }
        if (!readPart(workbook, data, error)) {
            if (error->isEmpty())
                *error = QStringLiteral("不是有效的EXCEL文件（缺少工作簿）");
            return false;
        }
        const QString base = QFileInfo(workbook).path();
        QByteArray relData;
        QList<Rel> rels;
        const QString relPath = (base == QLatin1String(".") ? QString() : base + QLatin1Char('/')) +
                                QStringLiteral("_rels/") + QFileInfo(workbook).fileName() + QStringLiteral(".rels");
        if (readPart(relPath, relData, nullptr))
            rels = readRels(relData, base);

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
                m_date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (x.name() == QLatin1String("sheet")) {
                QString name, rid;
                for (const QXmlStreamAttribute& a : x.attributes()) {
                    if (a.name() == QLatin1String("name"))
                        name = a.value().toString();
                    else if (a.name() == QLatin1String("id"))
                        rid = a.value().toString();
                }
                const Rel r = byId.value(rid);
                if (!r.type.isEmpty() && !r.type.endsWith(QLatin1String("/worksheet")))
                    continue;   // chart sheets and the like hold no cells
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
        if (styles.isEmpty())
            styles = base + QStringLiteral("/styles.xml");
        if (readPart(sharedStrings, data, nullptr) && !readSharedStrings(data, error))
            return false;
        if (readPart(styles, data, nullptr))
            readStyles(data);
        return true;
    }

    QStringList sheetNames() const override
    {
        QStringList out;
        for (const auto& s : m_sheets)
            out << s.name;
        return out;
    }

    bool load(int index, Cells& out, QString* error) override
    {
        QByteArray data;
        if (!readPart(m_sheets.at(index).target, data, error)) {
            if (error->isEmpty())
                *error = QStringLiteral("工作表%1无法读取").arg(m_sheets.at(index).name);
            return false;
        }
        QXmlStreamReader x(data);
        int row = -1;
        int col = -1;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("row")) {
                bool ok = false;
                const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
                row = ok ? r - 1 : row + 1;
                col = -1;
            } else if (x.name() == QLatin1String("c")) {
                const QXmlStreamAttributes a = x.attributes();
                int r = row, c = col + 1;
                if (a.hasAttribute(QLatin1String("r")))
                    parseRef(a.value(QLatin1String("r")).toString(), r, c);
                if (r < 0)
                    r = 0;
                if (r >= kMaxRows || c >= kMaxColumns) {
                    *error = QStringLiteral("工作表超出EXCEL的行列范围");
                    return false;
                }
                row = r;
                col = c;
                const QString type = a.value(QLatin1String("t")).toString();
                const int style = a.value(QLatin1String("s")).toInt();
                out.put(r, c, readCell(x, type, style));
            }
        }
        if (x.hasError()) {
            *error = QStringLiteral("工作表%1无法读取：%2").arg(m_sheets.at(index).name, x.errorString());
            return false;
        }
        return true;
    }

private:
    struct Rel {
        QString id, type, target;
    };
    struct Sheet {
        QString name, target;
    };

    bool readPart(const QString& name, QByteArray& out, QString* error)
    {
        out.clear();
        const QByteArray n = name.toUtf8();
        if (unzLocateFile(m_zip, n.constData(), 2) != UNZ_OK)
            return false;
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        if (qint64(info.uncompressed_size) > kMaxPartSize) {
            if (error)
                *error = QStringLiteral("EXCEL文件过大（%1）").arg(name);
            return false;
        }
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        char buf[65536];
        int got;
        while ((got = unzReadCurrentFile(m_zip, buf, sizeof buf)) > 0) {
            out.append(buf, got);
            if (out.size() > kMaxPartSize) {
                got = -1;
                break;
            }
        }
        const int closed = unzCloseCurrentFile(m_zip);
        if (got < 0 || closed != UNZ_OK) {
            if (error)
                *error = QStringLiteral("EXCEL文件已损坏（%1）").arg(name);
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
                if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
                    continue;
                QString t = a.value(QLatin1String("Target")).toString();
                if (t.startsWith(QLatin1Char('/')))
                    t = t.mid(1);
                else if (!base.isEmpty() && base != QLatin1String("."))
                    t = base + QLatin1Char('/') + t;
                out.append({a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                            QDir::cleanPath(t)});
            }
        }
        return out;
    }

    // Text of an <si> or <is> element: its <t> runs, without phonetic runs.
    static QString readRichText(QXmlStreamReader& x)
    {
        const QString end = x.name().toString();
        QString text;
        int phonetic = 0;
        while (!x.atEnd()) {
            x.readNext();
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
        return text;
    }

    bool readSharedStrings(const QByteArray& data, QString* error)
    {
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                m_strings.append(readRichText(x));
        }
        if (x.hasError()) {
            *error = QStringLiteral("EXCEL文件的共享字符串无法读取：%1").arg(x.errorString());
            return false;
        }
        return true;
    }

    static bool isDateFormatCode(const QString& code)
    {
        QString plain;
        bool quoted = false;
        int bracket = 0;
        for (int i = 0; i < code.size(); ++i) {
            const QChar ch = code.at(i);
            if (quoted) {
                if (ch == QLatin1Char('"'))
                    quoted = false;
                continue;
            }
            if (ch == QLatin1Char('"')) {
                quoted = true;
            } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
                ++i;   // the next character is literal
            } else if (ch == QLatin1Char('[')) {
                ++bracket;
            } else if (ch == QLatin1Char(']')) {
                bracket = qMax(0, bracket - 1);
            } else if (bracket == 0) {
                plain += ch.toLower();
            }
        }
        if (plain.contains(QLatin1String("general")))
            return false;
        for (QChar ch : plain) {
            if (ch == QLatin1Char('y') || ch == QLatin1Char('m') || ch == QLatin1Char('d') ||
                ch == QLatin1Char('h') || ch == QLatin1Char('s'))
                return true;
        }
        return false;
    }

    static bool isBuiltInDate(int id)
    {
        return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
               (id >= 50 && id <= 58);
    }

    void readStyles(const QByteArray& data)
    {
        QHash<int, QString> custom;
        QXmlStreamReader x(data);
        bool inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("numFmt")) {
                    custom.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                                  x.attributes().value(QLatin1String("formatCode")).toString());
                } else if (x.name() == QLatin1String("cellXfs")) {
                    inCellXfs = true;
                } else if (inCellXfs && x.name() == QLatin1String("xf")) {
                    const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                    const bool date = custom.contains(id) ? isDateFormatCode(custom.value(id)) : isBuiltInDate(id);
                    m_dateStyles.append(date);
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
    }

    QVariant dateValue(double serial) const
    {
        if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
            return serial;
        double days = std::floor(serial);
        qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
        if (ms >= 86400000) {
            ms -= 86400000;
            days += 1;
        }
        QDate epoch = m_date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
        // The 1900 system counts a 29 February 1900 that never was.
        if (!m_date1904 && days < 60)
            days += 1;
        const QDate date = epoch.addDays(qint64(days));
        const QTime time = QTime(0, 0).addMSecs(int(ms));
        if (ms == 0)
            return date.toString(QStringLiteral("yyyy-MM-dd"));
        if (serial < 1)
            return time.toString(QStringLiteral("HH:mm:ss"));
        return QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }

    QVariant readCell(QXmlStreamReader& x, const QString& type, int style)
    {
        QString v;
        QString inlineText;
        bool haveInline = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("v")) {
                    v = x.readElementText(QXmlStreamReader::IncludeChildElements);
                } else if (x.name() == QLatin1String("is")) {
                    inlineText = readRichText(x);
                    haveInline = true;
                } else {
                    x.skipCurrentElement();
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                break;
            }
        }
        if (type == QLatin1String("inlineStr"))
            return haveInline ? QVariant(inlineText) : QVariant(v);
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = v.trimmed().toInt(&ok);
            return ok && i >= 0 && i < m_strings.size() ? QVariant(m_strings.at(i)) : QVariant();
        }
        if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("d"))
            return v.isEmpty() ? QVariant() : QVariant(v);
        if (type == QLatin1String("b"))
            return v.isEmpty() ? QVariant() : QVariant(v.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        if (v.isEmpty())
            return haveInline ? QVariant(inlineText) : QVariant();
        bool ok = false;
        const double d = v.trimmed().toDouble(&ok);
        if (!ok)
            return v;
        if (style >= 0 && style < m_dateStyles.size() && m_dateStyles.at(style))
            return dateValue(d);
        return d;
    }

    static void parseRef(const QString& ref, int& row, int& col)
    {
        int c = 0, r = 0, i = 0;
        bool letters = false, digits = false;
        for (; i < ref.size() && ref.at(i).isLetter(); ++i) {
            c = c * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
            letters = true;
            if (c > kMaxColumns)
                break;
        }
        for (; i < ref.size() && ref.at(i).isDigit(); ++i) {
            r = r * 10 + ref.at(i).digitValue();
            digits = true;
            if (r > kMaxRows)
                break;
        }
        if (letters)
            col = c - 1;
        if (digits)
            row = r - 1;
    }

    unzFile m_zip = nullptr;
    QList<Sheet> m_sheets;
    QStringList m_strings;
    QList<bool> m_dateStyles;
    bool m_date1904 = false;
};

// ---------------------------------------------------------------- .xls

class XlsBackend : public Backend {
public:
    ~XlsBackend() override
    {
        if (m_handle)
            freexl_close(m_handle);
    }

    bool open(const QString& file, QString* error)
    {
        const int rc = freexl_open(QFile::encodeName(file).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            m_handle = nullptr;
            *error = QStringLiteral("不是有效的EXCEL文件（错误代码%1）").arg(rc);
            return false;
        }
        unsigned int count = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0) {
            *error = QStringLiteral("EXCEL文件中没有工作表");
            return false;
        }
        for (unsigned int i = 0; i < count && i < 65535; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(m_handle, (unsigned short)i, &name) != FREEXL_OK)
                name = nullptr;
            m_names << (name ? QString::fromUtf8(name) : QStringLiteral("Sheet%1").arg(i + 1));
        }
        return true;
    }

    QStringList sheetNames() const override { return m_names; }

    bool load(int index, Cells& out, QString* error) override
    {
        if (freexl_select_active_worksheet(m_handle, (unsigned short)index) != FREEXL_OK) {
            *error = QStringLiteral("工作表%1无法读取").arg(m_names.value(index));
            return false;
        }
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(m_handle, &rows, &cols) != FREEXL_OK) {
            *error = QStringLiteral("工作表%1无法读取").arg(m_names.value(index));
            return false;
        }
        for (unsigned int r = 0; r < rows && r < unsigned(kMaxRows); ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(m_handle, r, c, &cell) != FREEXL_OK)
                    continue;
                QVariant v;
                switch (cell.type) {
                case FREEXL_CELL_INT:
                    v = double(cell.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    v = cell.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    if (cell.value.text_value)
                        v = QString::fromUtf8(cell.value.text_value);
                    break;
                default:
                    break;
                }
                out.put(int(r), int(c), v);
            }
        }
        return true;
    }

private:
    const void* m_handle = nullptr;
    QStringList m_names;
};

// ---------------------------------------------------------------- reader

struct SheetReader::Impl {
    std::unique_ptr<Backend> backend;
    QString file;
    QString error;
    int current = -1;
    Cells cells;
};

SheetReader::SheetReader() : d(std::make_unique<Impl>()) {}
SheetReader::~SheetReader() = default;

bool SheetReader::open(const QString& file, QString* error)
{
    close();
    d->file = file;
    auto fail = [&](const QString& why) {
        d->backend.reset();
        d->error = why;
        if (error)
            *error = why;
        return false;
    };
    QFile f(file);
    if (!f.exists())
        return fail(QStringLiteral("文件不存在：") + QDir::toNativeSeparators(file));
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开文件：") + QDir::toNativeSeparators(file) + QStringLiteral("，") +
                    f.errorString());
    const QByteArray magic = f.read(8);
    f.close();

    QString why;
    static const QByteArray zipMagic("PK\x03\x04", 4);
    static const QByteArray oleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (magic.startsWith(zipMagic)) {
        auto b = std::make_unique<XlsxBackend>();
        if (!b->open(file, &why))
            return fail(why);
        d->backend = std::move(b);
    } else if (magic == oleMagic) {
        auto b = std::make_unique<XlsBackend>();
        if (!b->open(file, &why))
            return fail(why);
        d->backend = std::move(b);
    } else {
        return fail(QStringLiteral("不是EXCEL文件：") + QDir::toNativeSeparators(file));
    }
    if (!selectSheet(0, &why))
        return fail(why);
    d->error.clear();
    return true;
}

void SheetReader::close()
{
    d->backend.reset();
    d->file.clear();
    d->error.clear();
    d->current = -1;
    d->cells = Cells();
}

bool SheetReader::isOpen() const { return d->backend != nullptr; }
QString SheetReader::fileName() const { return d->file; }
QString SheetReader::errorText() const { return d->error; }

QStringList SheetReader::sheetNames() const
{
    return d->backend ? d->backend->sheetNames() : QStringList();
}

int SheetReader::sheetCount() const
{
    return int(sheetNames().size());
}

bool SheetReader::selectSheet(int index, QString* error)
{
    QString why;
    if (!d->backend)
        why = QStringLiteral("没有打开EXCEL文件");
    else if (index < 0 || index >= sheetCount())
        why = QStringLiteral("没有第%1个工作表").arg(index + 1);
    Cells cells;
    if (why.isEmpty() && !d->backend->load(index, cells, &why) && why.isEmpty())
        why = QStringLiteral("工作表无法读取");
    if (!why.isEmpty()) {
        d->error = why;
        if (error)
            *error = why;
        return false;
    }
    d->cells = std::move(cells);
    d->current = index;
    return true;
}

bool SheetReader::selectSheet(const QString& name, QString* error)
{
    const int i = int(sheetNames().indexOf(name));
    if (i < 0) {
        d->error = QStringLiteral("没有名为%1的工作表").arg(name);
        if (error)
            *error = d->error;
        return false;
    }
    return selectSheet(i, error);
}

int SheetReader::currentSheet() const { return d->current; }
int SheetReader::rowCount() const { return d->cells.rowCount; }
int SheetReader::columnCount() const { return d->cells.columnCount; }

QVariant SheetReader::value(int row, int column) const
{
    auto it = d->cells.rows.constFind(row);
    if (it == d->cells.rows.constEnd() || column < 0 || column >= it->size())
        return QVariant();
    return it->at(column);
}

QString SheetReader::text(int row, int column) const
{
    return sheetCellText(value(row, column));
}

QList<QVariantList> SheetReader::rows() const
{
    QList<QVariantList> out;
    out.reserve(d->cells.rowCount);
    for (int r = 0; r < d->cells.rowCount; ++r) {
        QVariantList row = d->cells.rows.value(r);
        row.resize(d->cells.columnCount);
        out.append(row);
    }
    return out;
}

} // namespace orl
