// Prints the time per line of typing 200 lines into one note of the entry
// window on the five-year database through its own slots (product name,
// quantity and price typed key by key, the drop-down filtering 20,000
// products, each change staged as the window stages it): median and 99th
// percentile per line and the longest single keystroke, beside the bare
// staging INSERT and UPDATE statements for the same lines, measured in the
// same run.

#include "FiveYearData.h"
#include "entry/SongHuoDan2.h"
#include "entry/StagingStore.h"
#include "platform/db/Database.h"
#include "services/MainModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orl;

namespace {

constexpr int kLines = 200;

// Types text into the editor one character at a time; the longest
// keystroke goes into *longest.
void typeInto(QLineEdit* editor, const QString& text, double* longest)
{
    for (int i = 1; i <= text.size(); ++i) {
        QElapsedTimer t;
        t.start();
        editor->setText(text.left(i));
        *longest = std::max(*longest, bench::ms(t));
    }
}

QString quantity(int i) { return QString::number(1 + i % 50); }
QString price(int i) { return QStringLiteral("%1.5").arg(2 + i % 9); }

} // namespace

int main(int argc, char** argv)
{
    bench::offscreenByDefault();
    QApplication app(argc, argv);

    QTemporaryDir dir;
    if (!bench::openFiveYearProgramDatabase(dir))
        return 1;
    Database& db = conn();
    mainState().strYongHuMing = QStringLiteral("bench");
    const bench::FiveYearCounts n = bench::countRows(db);
    QStringList names;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT 产品名称 FROM DT_产品档案 WHERE 序号 % 100 = 7 LIMIT ?"),
                                       {kLines}))
        names << r.value(0).toString();

    // Bare statements: per line one INSERT and the UPDATEs the further
    // keystrokes of a complete line cause, under a number of their own.
    StagingStore store(db);
    std::vector<double> bareLine;
    int writes = 0;
    for (int i = 0; i < kLines; ++i) {
        QElapsedTimer t;
        t.start();
        GridRow row(col::Count);
        row[col::ChanPinMingCheng] = names[i];
        row[col::ShuLiang] = quantity(i);
        row[col::XuHao] = QString::number(-1 - i);
        const QString p = price(i);
        for (int k = 1; k <= p.size(); ++k) {
            row[col::DanJia] = p.left(k);
            row[col::JinE] = QString::number(row[col::ShuLiang].toDouble() * row[col::DanJia].toDouble(), 'f', 2);
            if (k == 1)
                store.insertMX(row, i + 1, QStringLiteral("BENCH"));
            else
                store.updateMX(row, i + 1, QStringLiteral("BENCH"));
            ++writes;
        }
        bareLine.push_back(bench::ms(t));
    }

    SongHuoDan2 w;
    w.show();
    std::vector<double> perLine;
    double longest = 0;
    for (int i = 0; i < kLines; ++i) {
        QElapsedTimer t;
        t.start();
        const int r = i + 1;
        if (r >= w.Rows())
            w.Command2_Click(0);
        w.setCurrentCell(r, col::ChanPinMingCheng);
        typeInto(w.Text3(), names[i], &longest);
        w.setCurrentCell(r, col::ShuLiang);
        typeInto(w.Text3(), quantity(i), &longest);
        w.setCurrentCell(r, col::DanJia);
        typeInto(w.Text3(), price(i), &longest);
        QCoreApplication::processEvents();
        perLine.push_back(bench::ms(t));
    }
    const int staged = db.scalar(QStringLiteral("select count(*) from T_开单_明细_temp where 送货单号 = ?"),
                                 {w.Text1(0)->text()})
                           .toInt();

    std::printf("five-year database: %lld notes, %lld lines, %lld products; journal_mode=%s\n", n.notes, n.lines,
                n.products, qPrintable(bench::journalMode(db)));
    std::printf("entry typing: %d lines, %d staged; bare: %d staging statements\n", kLines, staged, writes);
    bench::printTableHead("typing one line (product name, quantity, price; staged)");
    bench::printRow("median per line", bench::median(perLine), bench::median(bareLine), 2);
    bench::printRow("p99 per line", bench::percentile(perLine, 99), bench::percentile(bareLine, 99), 10);
    bench::printRow("longest single keystroke (stall limit)", longest, 0, 50);
    return staged == kLines ? 0 : 2;
}
