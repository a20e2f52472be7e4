// Prints how the spreadsheet reader's time grows with the size of the two
// shapes a hostile file can take, at 1, 4 and 16 times a base size:
//   - an .xls shared-string table cut into one CONTINUE record per string
//     (16,000 strings at 1x: 0.3 MB);
//   - one long custom number format used by many styles, in an .xls
//     (FORMAT + XF records) and in an .xlsx (styles.xml): a format of
//     1,000 characters and 12,500 styles at 1x, both growing with the size.
//   - a number format of the bracket shape "[" + "h"×n + "]"×n, whose
//     stray closing brackets once cost a rescan each: in an .xlsx one code
//     of 65,536 characters at 1x (1,048,576 at 16x, a file of a few KB);
//     in an .xls one FORMAT record of 65,535 characters per 1x (16 at 16x).
// The reader's time is SheetReader::open (workbook and first sheet). The
// bare reads the same file by the barest means: for .xls the Workbook
// stream through libgsf and a walk over its record headers; for .xlsx every
// part inflated by minizip and tokenized by QXmlStreamReader. Both grow
// linearly; the reader should keep a steady ratio to its bare, that is grow
// by about 4 and 16 times.
//
//   bench_import_hostile [runs]   (default 5; median and first run printed)

#include "XlsWriter.h"
#include "ZipWriter.h"
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/XlsContainer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <minizip/unzip.h>

using namespace orl;

namespace {

using test::writeZip;

QString longFormat(int k)
{
    return QStringLiteral("yyyy-mm-dd ") + QStringLiteral("\"x\"").repeated(333 * k);
}

bool writeSstShape(const QString& file, int k)
{
    test::XlsWriter w;
    for (int i = 0; i < 16000 * k; ++i)
        w.sharedString(QStringLiteral("品%1").arg(i));
    w.setSstStringsPerRecord(1);
    w.addSheet(QStringLiteral("S"));
    w.labelSst(0, 0, 0);
    w.labelSst(1, 0, 16000 * k - 1);
    return w.write(file);
}

bool writeXlsFormatShape(const QString& file, int k)
{
    test::XlsWriter w;
    w.addFormat(200, longFormat(k), 12500 * k);
    w.addSheet(QStringLiteral("S"));
    w.number(0, 0, 45000, 2);
    return w.write(file);
}

// A package of one sheet whose A1 holds `value` in style 1, beside the
// styles part given.
bool writeXlsxStyled(const QString& file, const QByteArray& styles, const QByteArray& value)
{
    const QByteArray workbook = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                "<sheets><sheet name=\"S\" sheetId=\"1\"/></sheets></workbook>";
    const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                             "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>" + value + "</v></c></row></sheetData></worksheet>";
    return writeZip(file, {{QStringLiteral("xl/workbook.xml"), workbook},
                           {QStringLiteral("xl/styles.xml"), styles},
                           {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}});
}

bool writeXlsxFormatShape(const QString& file, int k)
{
    QByteArray styles = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"" +
                        longFormat(k).toHtmlEscaped().toUtf8() + "\"/></numFmts><cellXfs>";
    for (int i = 0; i < 12500 * k; ++i)
        styles += "<xf numFmtId=\"164\"/>";
    styles += "</cellXfs></styleSheet>";
    return writeXlsxStyled(file, styles, "45000");
}

// "[" + "h"×n + "]"×n, or with one closing bracket fewer to make `length`.
QString bracketShape(int length)
{
    const int hours = length / 2;
    return QLatin1Char('[') + QString(hours, QLatin1Char('h')) + QString(length - 1 - hours, QLatin1Char(']'));
}

bool writeXlsxBracketShape(const QString& file, int k)
{
    return writeXlsxStyled(file,
                           "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                           "<numFmts><numFmt numFmtId=\"164\" formatCode=\"" +
                               bracketShape(65536 * k).toUtf8() +
                               "\"/></numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>",
                           "1.5");
}

bool writeXlsBracketShape(const QString& file, int k)
{
    test::XlsWriter w;
    for (int i = 0; i < k; ++i)
        w.addFormat(quint16(200 + i), bracketShape(65535), 1);   // the longest code a FORMAT record holds
    w.addSheet(QStringLiteral("S"));
    w.number(0, 0, 1.5, quint16(2 + k - 1));
    return w.write(file);
}

bool readerOpens(const QString& file)
{
    SheetReader r;
    QString error;
    if (!r.open(file, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(error));
        return false;
    }
    return r.rowCount() > 0;
}

bool bareXls(const QString& file)
{
    QByteArray stream;
    QString error;
    if (!readXlsWorkbookStream(file, &stream, &error))
        return false;
    qsizetype at = 0, records = 0;
    while (at + 4 <= stream.size()) {
        at += 4 + qFromLittleEndian<quint16>(stream.constData() + at + 2);
        ++records;
    }
    return records > 0;
}

bool bareXlsx(const QString& file)
{
    unzFile z = unzOpen64(QFile::encodeName(file).constData());
    if (!z)
        return false;
    qint64 tokens = 0;
    for (int e = unzGoToFirstFile(z); e == UNZ_OK; e = unzGoToNextFile(z)) {
        if (unzOpenCurrentFile(z) != UNZ_OK)
            break;
        QByteArray data;
        char buf[1 << 16];
        int got;
        while ((got = unzReadCurrentFile(z, buf, sizeof buf)) > 0)
            data.append(buf, got);
        unzCloseCurrentFile(z);
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            ++tokens;
        }
    }
    unzClose(z);
    return tokens > 0;
}

struct Timing {
    double median = 0, first = 0;
};

Timing timeRuns(int runs, const std::function<bool()>& work)
{
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!work())
            return {-1, -1};
        ms << t.nsecsElapsed() / 1e6;
    }
    Timing out;
    out.first = ms.first();
    std::sort(ms.begin(), ms.end());
    out.median = ms.at(ms.size() / 2);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    struct Shape {
        const char* name;
        const char* suffix;
        bool (*write)(const QString&, int);
        bool (*bare)(const QString&);
    };
    const Shape shapes[] = {
        {"xls shared strings, a CONTINUE per string", "xls", writeSstShape, bareXls},
        {"xls one long format, many XF records", "xls", writeXlsFormatShape, bareXls},
        {"xlsx one long format, many <xf>", "xlsx", writeXlsxFormatShape, bareXlsx},
        {"xlsx format [hhh...]]], 65,536 chars per 1x", "xlsx", writeXlsxBracketShape, bareXlsx},
        {"xls 65,535-char [hhh...]]] FORMATs, 1 per 1x", "xls", writeXlsBracketShape, bareXls},
    };
    std::printf("Hostile spreadsheet shapes: reader (SheetReader::open) against a bare read of the same file; "
                "median of %d runs\n\n", runs);
    std::printf("%-44s %5s %9s %11s %10s %9s %7s %12s\n", "shape", "size", "file KB", "reader ms", "(first)",
                "bare ms", "ratio", "growth vs 1x");
    int failures = 0;
    for (const Shape& s : shapes) {
        double base = 0;
        for (int k : {1, 4, 16}) {
            const QString file = dir.filePath(QStringLiteral("shape%1.%2").arg(k).arg(QLatin1String(s.suffix)));
            if (!s.write(file, k)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
            const Timing reader = timeRuns(runs, [&] { return readerOpens(file); });
            const Timing bare = timeRuns(runs, [&] { return s.bare(file); });
            if (reader.median < 0 || bare.median < 0) {
                ++failures;
                continue;
            }
            if (k == 1)
                base = reader.median;
            std::printf("%-44s %4dx %9lld %11.1f %10.1f %9.1f %7.2f %11.1fx\n", s.name, k,
                        QFileInfo(file).size() / 1024, reader.median, reader.first, bare.median,
                        reader.median / std::max(bare.median, 0.001), reader.median / std::max(base, 0.001));
        }
    }
    std::printf("\nLinear: growth near 4x and 16x, ratio to the bare steady.\n");
    return failures ? 1 : 0;
}
