// Prints how long the product importer takes for 100,000 rows of an .xlsx
// (the file loaded into its grid, the mapping checked, every row inserted
// with the progress bar running), beside the bare means of the same work in
// the same run: the file's cells read with minizip and QXmlStreamReader alone
// (the shared strings, then the sheet's cells by their references, every
// cell as text), and the same rows (with their pinyin initials) inserted
// through one prepared SQLite statement in one transaction into a database
// of their own. The sheet reader alone is printed too, not judged (the two
// reads take turns, median of 5 and the first run; the import runs once,
// after them).

#include "BenchSupport.h"
#include "FiveYearData.h"
#include "masterdata/DaoRuExcel.h"
#include "platform/db/Database.h"
#include "ScriptedPrompt.h"
#include "platform/sheet/SheetExport.h"
#include "platform/sheet/SheetReader.h"
#include "services/Pinyin.h"
#include "updater/Schema.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QXmlStreamReader>
#include <minizip/unzip.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

using namespace orl;

namespace {

constexpr int kRows = 100000;

bool writeFixture(const QString& file)
{
    SheetTable t;
    t.header = {QStringLiteral("产品编号"), QStringLiteral("产品名称"), QStringLiteral("规格"), QStringLiteral("单位"),
                QStringLiteral("单价"), QStringLiteral("成本价"), QStringLiteral("产品类别"), QStringLiteral("备注")};
    const QStringList names{QStringLiteral("六角螺栓"), QStringLiteral("不锈钢垫片"), QStringLiteral("膨胀螺丝"),
                            QStringLiteral("铜合页"), QStringLiteral("门锁把手")};
    t.rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        t.rows.append({QStringLiteral("CP%1").arg(i, 6, 10, QLatin1Char('0')),
                       names.at(i % names.size()) + QString::number(i), QStringLiteral("M%1").arg(i % 30),
                       QStringLiteral("个"), 1.25 + i % 100, 0.5 + i % 50, QStringLiteral("紧固件"),
                       i % 7 ? QVariant() : QVariant(QStringLiteral("常用"))});
    QString error;
    if (!writeSheet(file, t, &error)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// The reader alone: every cell of the sheet as text.
double readAlone(const QString& file, QList<QStringList>* cells)
{
    QElapsedTimer t;
    t.start();
    SheetReader r;
    if (!r.open(file))
        return -1;
    cells->clear();
    cells->reserve(r.rowCount());
    for (int row = 0; row < r.rowCount(); ++row) {
        QStringList line;
        line.reserve(r.columnCount());
        for (int c = 0; c < r.columnCount(); ++c)
            line << r.text(row, c);
        cells->append(line);
    }
    return bench::ms(t);
}

// One member of the zip package, inflated whole; empty when missing.
QByteArray member(unzFile z, const char* name)
{
    QByteArray out;
    if (unzLocateFile(z, name, 0) != UNZ_OK || unzOpenCurrentFile(z) != UNZ_OK)
        return out;
    char buf[65536];
    int n;
    while ((n = unzReadCurrentFile(z, buf, sizeof buf)) > 0)
        out.append(buf, n);
    unzCloseCurrentFile(z);
    return out;
}

// Column of a cell reference ("AB12" -> 27), 0-based.
int columnOf(QStringView ref)
{
    int c = 0;
    for (const QChar ch : ref) {
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z'))
            break;
        c = c * 26 + (ch.unicode() - 'A' + 1);
    }
    return c - 1;
}

// The bare reader: minizip and QXmlStreamReader alone, every cell as text.
double readBare(const QString& file, QList<QStringList>* cells)
{
    QElapsedTimer t;
    t.start();
    unzFile z = unzOpen64(QFile::encodeName(file).constData());
    if (!z)
        return -1;
    QStringList shared;
    {
        QXmlStreamReader x(member(z, "xl/sharedStrings.xml"));
        QString text;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                text.clear();
            else if (x.isStartElement() && x.name() == QLatin1String("t"))
                text += x.readElementText();
            else if (x.isEndElement() && x.name() == QLatin1String("si"))
                shared << text;
        }
    }
    QXmlStreamReader x(member(z, "xl/worksheets/sheet1.xml"));
    unzClose(z);
    cells->clear();
    QStringList* row = nullptr;
    int column = 0;
    bool sharedCell = false;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("row")) {
            cells->append(QStringList());
            row = &cells->last();
        } else if (x.name() == QLatin1String("c") && row) {
            column = columnOf(x.attributes().value(QLatin1String("r")));
            sharedCell = x.attributes().value(QLatin1String("t")) == QLatin1String("s");
        } else if ((x.name() == QLatin1String("v") || x.name() == QLatin1String("t")) && row && column >= 0) {
            const QString v = x.readElementText();
            while (row->size() <= column)
                row->append(QString());
            (*row)[column] = sharedCell ? shared.value(v.toInt()) : v;
        }
    }
    return x.hasError() ? -1 : bench::ms(t);
}

// The rows after the header, inserted bare in one transaction.
double insertBare(Database& db, const QList<QStringList>& cells)
{
    QElapsedTimer t;
    t.start();
    sqlite3* h = db.nativeHandle();
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 产品名称, 规格, 单位, 单价, 成本价, 产品类别, "
                                          "备注, 拼音码, 状态) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                               .toUtf8();
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr);
    const QByteArray state = QStringLiteral("有效").toUtf8();
    for (int r = 1; r < cells.size(); ++r) {
        const QStringList& c = cells.at(r);
        QByteArray text[8];
        for (int i : {0, 1, 2, 3, 6, 7}) {
            text[i] = c.value(i).toUtf8();
            sqlite3_bind_text(st, i + 1, text[i].constData(), int(text[i].size()), SQLITE_STATIC);
        }
        sqlite3_bind_double(st, 5, c.value(4).toDouble());
        sqlite3_bind_double(st, 6, c.value(5).toDouble());
        const QByteArray py = getPY(c.value(1)).toUtf8();
        sqlite3_bind_text(st, 9, py.constData(), int(py.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 10, state.constData(), int(state.size()), SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE)
            return -1;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return bench::ms(t);
}

} // namespace

int main(int argc, char** argv)
{
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::openFreshProgramDatabase(dir))
        return 1;
    const QString file = dir.filePath(QStringLiteral("产品.xlsx"));
    if (!writeFixture(file))
        return 1;

    // Bare: the reader alone, then the inserts into a database of their own.
    // The reads take turns, 5 each: one read each would leave the ratio to
    // whichever the machine's load happened to hit.
    QList<QStringList> cells, readerCells;
    bench::Sample reads;
    for (int round = 0; round < 5; ++round) {
        reads.bare.push_back(readBare(file, &cells));
        reads.figure.push_back(readAlone(file, &readerCells));
    }
    const double read = *std::min_element(reads.bare.begin(), reads.bare.end()) < 0 ? -1 : bench::median(reads.bare);
    if (cells.size() != readerCells.size() || cells.value(1) != readerCells.value(1).mid(0, cells.value(1).size()))
        std::fprintf(stderr, "the bare read and the sheet reader disagree: %lld / %lld rows\n",
                     qint64(cells.size()), qint64(readerCells.size()));
    const QString bareFile = dir.filePath(QStringLiteral("bare.mdb"));
    QString error;
    Database bareDb(QStringLiteral("bare"));
    if (read < 0 || !schema::createFreshDatabase(bareFile, &error) || !bareDb.open(bareFile, &error))
        return 2;
    // The whole import against the bare read and insert, 3 rounds taking
    // turns, each into an empty product table.
    ScriptedPrompt prompt;
    bench::Sample whole;
    std::vector<double> inserts;
    int barUpdates = 0;
    for (int round = 0; round < 3; ++round) {
        bareDb.exec(QStringLiteral("DELETE FROM DT_产品档案"));
        const double insert = insertBare(bareDb, cells);
        if (insert < 0 || bareDb.scalar(QStringLiteral("SELECT COUNT(*) FROM DT_产品档案")).toInt() != kRows)
            return 3;
        inserts.push_back(insert);
        whole.bare.push_back(read + insert);

        // The importer: load, map, start; the progress bar counts its repaints.
        conn().exec(QStringLiteral("DELETE FROM DT_产品档案"));
        DaoRuExcel w(conn());
        w.show();
        bench::waitExposed(w);
        barUpdates = 0;
        QObject::connect(w.progressBar1(), &QProgressBar::valueChanged, [&barUpdates] { ++barUpdates; });
        QElapsedTimer t;
        t.start();
        if (!w.loadFile(file))
            return 4;
        for (int i = 0; i < 8; ++i)
            w.combo1(i)->setCurrentText(QString::number(i + 1));
        w.text1()->setText(QStringLiteral("2"));
        if (!w.start())
            return 5;
        whole.figure.push_back(bench::ms(t));
        if (conn().scalar(QStringLiteral("SELECT COUNT(*) FROM DT_产品档案")).toInt() != kRows)
            return 6;
    }
    const double insert = bench::median(inserts);

    std::printf("%d product rows of 8 columns in an .xlsx of %lld bytes; journal_mode=%s\n", kRows,
                QFileInfo(file).size(), qPrintable(bench::journalMode(conn())));
    std::printf("progress bar moved %d times during the run\n", barUpdates);
    bench::printTableHead("product import from an .xlsx");
    reads.print("read the file: SheetReader vs minizip + QXmlStreamReader", 0);
    bench::printRow("insert the rows bare, one transaction", insert, insert, 0);
    whole.print("DaoRuExcel: load, check, import (vs read + insert)", 1.5 * bench::median(whole.bare));
    return 0;
}
