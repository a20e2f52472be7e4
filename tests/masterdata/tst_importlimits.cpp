// Small files that expand into huge sheets, chosen in the importer: each is
// imported or refused within the memory limit (peak of the whole test
// process under 300 MB). How long it takes is bench_import_memory's to say.
// Kept apart from the other import tests so that the peak measured is this
// process's alone.
#include "TestEnv.h"
#include "masterdata/DaoRuExcel.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QtTest>
#include <functional>
#include <minizip/zip.h>
#include <sys/resource.h>

using namespace orl;

namespace {

constexpr qint64 kPeakLimit = 300LL * 1024 * 1024;

// The limit holds for the program as shipped; a sanitized build counts the
// sanitizer's own memory.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMeasureLimits = false;
#else
constexpr bool kMeasureLimits = true;
#endif

qint64 peakBytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return qint64(u.ru_maxrss) * 1024;
}

// An .xlsx of one sheet whose rows come from `rows`, written as they are
// made (never held whole), compressed as hard as deflate goes.
bool writeBook(const QString& path, const std::function<void(const std::function<void(const QByteArray&)>&)>& rows)
{
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!z)
        return false;
    auto part = [&](const char* name, const QByteArray& data) {
        zip_fileinfo info = {};
        zipOpenNewFileInZip64(z, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1);
        zipWriteInFileInZip(z, data.constData(), unsigned(data.size()));
        zipCloseFileInZip(z);
    };
    part("xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                            "<sheets><sheet name=\"S\" sheetId=\"1\"/></sheets></workbook>");
    zip_fileinfo info = {};
    zipOpenNewFileInZip64(z, "xl/worksheets/sheet1.xml", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1);
    const QByteArray head = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    zipWriteInFileInZip(z, head.constData(), unsigned(head.size()));
    QByteArray buffer;
    auto put = [&](const QByteArray& b) {
        buffer += b;
        if (buffer.size() > (1 << 20)) {
            zipWriteInFileInZip(z, buffer.constData(), unsigned(buffer.size()));
            buffer.clear();
        }
    };
    rows(put);
    buffer += "</sheetData></worksheet>";
    zipWriteInFileInZip(z, buffer.constData(), unsigned(buffer.size()));
    zipCloseFileInZip(z);
    return zipClose(z, nullptr) == ZIP_OK;
}

QByteArray text(const char* ref, const char* t)
{
    return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
}

} // namespace

class TstImportLimits : public QObject {
    Q_OBJECT
private slots:
    void hostileSheets_data();
    void hostileSheets();
};

void TstImportLimits::hostileSheets_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("imported");    // -1: the file is refused
    QTest::addColumn<QString>("names");   // the first names imported
    QTest::newRow("two corner cells") << 0 << 2 << "甲|";
    QTest::newRow("full-width rows") << 1 << 20000 << "r1|r2";
    QTest::newRow("sheet of empty cells expanding to 450 MB") << 2 << 1 << "甲";
    QTest::newRow("sheet of values expanding to 450 MB") << 3 << -1 << "";
}

void TstImportLimits::hostileSheets()
{
    QFETCH(int, kind);
    QFETCH(int, imported);
    QFETCH(QString, names);
    test::TestEnv env;
    const QString file = env.path(QStringLiteral("hostile.xlsx"));
    // The combo of the name: column 1, or XFD for the full-width rows.
    QString nameColumn = QStringLiteral("1");
    switch (kind) {
    case 0:
        QVERIFY(writeBook(file, [](const auto& put) {
            put("<row r=\"1\">" + text("A1", "甲") + "</row><row r=\"1048576\">" + text("XFD1048576", "乙") + "</row>");
        }));
        QVERIFY(QFileInfo(file).size() < 1024);
        break;
    case 1:
        nameColumn = QStringLiteral("16384");
        QVERIFY(writeBook(file, [](const auto& put) {
            for (int r = 1; r <= 20000; ++r) {
                const QByteArray n = QByteArray::number(r);
                put("<row r=\"" + n + "\">" + text("XFD" + n, "r" + n) + "</row>");
            }
        }));
        QVERIFY(QFileInfo(file).size() < 256 * 1024);
        break;
    case 2:
    case 3: {
        const QByteArray cell = kind == 2 ? QByteArray("<c s=\"0\"/>") : QByteArray("<c><v>1</v></c>");
        QByteArray row = "<row>";
        for (int c = 0; c < 64; ++c)
            row += cell;
        row += "</row>";
        QVERIFY(writeBook(file, [&](const auto& put) {
            put("<row>" + text("A1", "甲") + "</row>");
            for (qint64 written = 0; written < 450LL * 1024 * 1024; written += row.size())
                put(row);
        }));
        QVERIFY(QFileInfo(file).size() <= 10 * 1024 * 1024);
        break;
    }
    }

    QElapsedTimer t;
    t.start();
    DaoRuKeHuExcel w(env.db());
    const bool loaded = w.loadFile(file);
    if (loaded) {
        w.combo1(customerfield::Name)->setCurrentText(nameColumn);
        w.text1()->setText(QStringLiteral("1"));
        QVERIFY(w.start());
    }
    qInfo("%s: %lld bytes, %s in %lld ms, peak of the process %lld MB", QTest::currentDataTag(),
          QFileInfo(file).size(), loaded ? "imported" : "refused", qint64(t.elapsed()), peakBytes() >> 20);
    if (imported < 0) {
        QVERIFY(!loaded);
        const QString shown = env.prompt.texts().value(0);
        QVERIFY2(shown.contains(QStringLiteral("数据过多")), qPrintable(shown));
    } else {
        QVERIFY(loaded);
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM DT_客户档案")).toInt(), imported);
        QStringList first;
        for (const QSqlRecord& r : env.db().rows(QStringLiteral("SELECT 客户名称 FROM DT_客户档案 ORDER BY 编号 LIMIT 2")))
            first << r.value(0).toString();
        QCOMPARE(first.join(QLatin1Char('|')), names);
    }
    if (kMeasureLimits)
        QVERIFY2(peakBytes() < kPeakLimit, qPrintable(QStringLiteral("%1 MB").arg(peakBytes() >> 20)));
}

QTEST_MAIN(TstImportLimits)
#include "tst_importlimits.moc"
