// Prints the peak memory and time of the product importer (file loaded into
// its window, every row imported) for two sheets: one that expands from a
// small file to about 450 MB of XML (a value per row among styled empty
// cells) and one of 1,000,000 rows. Each case runs in a child process of
// its own, which reports its memory high-water mark and its time (wall
// clock and CPU); the bare case is the same child without a file (program,
// database and window only).
//
//   bench_import_memory [--compare OTHER_BUILD_OF_THIS_BENCH]
// runs the children of another build as well (e.g. one built from an
// older tree) and prints its figures beside these.

#include "BenchSupport.h"
#include "FiveYearData.h"
#include "masterdata/DaoRuExcel.h"
#include "ScriptedPrompt.h"
#include "platform/sheet/SheetExport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <cstdio>
#include <minizip/zip.h>
#include <sys/resource.h>

using namespace orl;

namespace {

constexpr int kMillionRows = 1000000;

// The high-water mark of this process's own memory (VmHWM): unlike
// getrusage's maxrss it does not carry the parent's peak across exec.
qint64 peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

qint64 cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return qint64(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

// ~450 MB of sheet XML in a file of about 2 MB.
bool writeExpanding(const QString& path)
{
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!z)
        return false;
    zip_fileinfo info = {};
    const QByteArray wb = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                          "<sheets><sheet name=\"S\" sheetId=\"1\"/></sheets></workbook>";
    zipOpenNewFileInZip64(z, "xl/workbook.xml", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1);
    zipWriteInFileInZip(z, wb.constData(), unsigned(wb.size()));
    zipCloseFileInZip(z);
    zipOpenNewFileInZip64(z, "xl/worksheets/sheet1.xml", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1);
    QByteArray buf = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    QByteArray tail;
    for (int c = 0; c < 63; ++c)
        tail += "<c s=\"0\"/>";
    tail += "</row>";
    qint64 total = 0;
    for (int r = 1; total < 450LL * 1024 * 1024; ++r) {
        const QByteArray row = "<row><c t=\"inlineStr\"><is><t>P" + QByteArray::number(r % 1000) + "</t></is></c>" +
                               "<c t=\"inlineStr\"><is><t>N</t></is></c>" + tail;
        buf += row;
        total += row.size();
        if (buf.size() > (1 << 20)) {
            zipWriteInFileInZip(z, buf.constData(), unsigned(buf.size()));
            buf.clear();
        }
    }
    buf += "</sheetData></worksheet>";
    zipWriteInFileInZip(z, buf.constData(), unsigned(buf.size()));
    zipCloseFileInZip(z);
    return zipClose(z, nullptr) == ZIP_OK;
}

bool writeMillion(const QString& path)
{
    SheetTable t;
    t.header = {QStringLiteral("产品编号"), QStringLiteral("产品名称"), QStringLiteral("单位"), QStringLiteral("单价")};
    t.rows.reserve(kMillionRows);
    for (int i = 0; i < kMillionRows; ++i)
        t.rows.append({QStringLiteral("CP%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("螺栓%1").arg(i % 5000),
                       QStringLiteral("个"), 1.25 + i % 100});
    QString error;
    if (!writeSheet(path, t, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    return true;
}

// The child: the importer on one file (or none), then its peak and time.
int child(const QString& file)
{
    QTemporaryDir dir;
    if (!bench::openFreshProgramDatabase(dir))
        return 1;
    ScriptedPrompt prompt;
    DaoRuExcel w(conn());
    QElapsedTimer t;
    t.start();
    const qint64 cpuBefore = cpuMs();
    bool ok = true;
    if (!file.isEmpty()) {
        ok = w.loadFile(file);
        if (ok) {
            w.combo1(0)->setCurrentText(QStringLiteral("1"));
            w.combo1(1)->setCurrentText(QStringLiteral("2"));
            w.text1()->setText(QStringLiteral("2"));
            ok = w.start();
        }
    }
    const qint64 rows = conn().scalar(QStringLiteral("SELECT COUNT(*) FROM DT_产品档案")).toLongLong();
    std::printf("%lld %lld %lld %d %lld\n", peakMb(), qint64(t.elapsed()), rows, ok ? 1 : 0, cpuMs() - cpuBefore);
    return 0;
}

struct Figures {
    qint64 peakMb = -1, ms = -1, rows = -1, cpu = -1;
    bool ok = false;
};

Figures runChild(const QString& program, const QString& file)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, {QStringLiteral("--child"), file});
    p.waitForFinished(-1);
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    Figures out;
    if (f.size() == 5) {
        out.cpu = f[4].toLongLong();
        out.peakMb = f[0].toLongLong();
        out.ms = f[1].toLongLong();
        out.rows = f[2].toLongLong();
        out.ok = f[3] == "1";
    }
    return out;
}

void print(const char* label, const Figures& f)
{
    if (f.peakMb < 0)
        std::printf("  %-34s (the child failed)\n", label);
    else
        std::printf("  %-34s peak %6lld MB  %8lld ms (cpu %8lld ms)  %8lld rows  %s\n", label, f.peakMb, f.ms, f.cpu,
                    f.rows, f.ok ? "imported" : "refused");
}

} // namespace

int main(int argc, char** argv)
{
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--child"))
        return child(args.at(2));
    if (args.size() == 2 && args.at(1) == QLatin1String("--child"))
        return child(QString());
    const QString other = args.size() >= 3 && args.at(1) == QLatin1String("--compare") ? args.at(2) : QString();

    QTemporaryDir dir;
    const QString expanding = dir.filePath(QStringLiteral("expanding.xlsx"));
    const QString million = dir.filePath(QStringLiteral("million.xlsx"));
    if (!writeExpanding(expanding) || !writeMillion(million))
        return 2;
    std::printf("expanding sheet: %lld bytes (about 450 MB of sheet XML, a value in columns 1-2 of each row)\n",
                QFileInfo(expanding).size());
    std::printf("1M-row sheet: %lld bytes (%d rows of 4 columns)\n", QFileInfo(million).size(), kMillionRows);

    struct Build {
        const char* name;
        QString program;
    };
    QList<Build> builds{{"this build", app.applicationFilePath()}};
    if (!other.isEmpty())
        builds.append({"compared build", other});
    for (const Build& b : builds) {
        std::printf("%s (%s):\n", b.name, qPrintable(b.program));
        print("bare (program, database, window)", runChild(b.program, QString()));
        print("expanding sheet", runChild(b.program, expanding));
        print("1M-row sheet", runChild(b.program, million));
    }
    std::printf("figures the report gave for the old reader: expanding sheets 2-2.9 GB, the 1M-row sheet 805 MB\n");
    return 0;
}
