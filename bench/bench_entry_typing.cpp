// Prints the time per line of typing 200 lines into one note of the entry
// window on the five-year database through its own slots (product name,
// quantity and price typed key by key, the drop-down filtering 20,000
// products, each change staged as the window stages it, each keystroke and
// cell move followed by the repaint it causes): median and 99th percentile per
// line, with and without the repaints, and the longest single keystroke,
// beside the bare staging statements for the same lines (the staged-row check
// and the INSERT or UPDATE per keystroke that completes or changes a line),
// measured in the same run. The commits of both are counted: each is a write
// the disk may have to wait for.

#include "FiveYearData.h"
#include "entry/SongHuoDan2.h"
#include "entry/StagingStore.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlRecord>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orl;

namespace {

constexpr int kLines = 200;

// Time spent typing: in the window's own handling of keystrokes and cell
// moves, and in the repaints they cause.
struct Spent {
    double handling = 0;
    double painting = 0;
    double longestKey = 0; // handling and repaint of the slowest keystroke
};

// Types text into the editor one character at a time, each keystroke
// followed by its repaint, as when the operator types.
void typeInto(QLineEdit* editor, const QString& text, Spent* spent)
{
    for (int i = 1; i <= text.size(); ++i) {
        QElapsedTimer t;
        t.start();
        editor->setText(text.left(i));
        const double handled = bench::ms(t);
        QCoreApplication::processEvents();
        const double all = bench::ms(t);
        spent->handling += handled;
        spent->painting += all - handled;
        spent->longestKey = std::max(spent->longestKey, all);
    }
}

// Moves the cursor as the arrow keys do, followed by its repaint.
void moveTo(SongHuoDan2& w, int row, int column, Spent* spent)
{
    QElapsedTimer t;
    t.start();
    w.setCurrentCell(row, column);
    const double handled = bench::ms(t);
    QCoreApplication::processEvents();
    spent->handling += handled;
    spent->painting += bench::ms(t) - handled;
}

int commitCount = 0;
int countCommit(void*)
{
    ++commitCount;
    return 0; // go on with the commit
}

QString quantity(int i) { return QString::number(1 + i % 50); }
QString price(int i) { return QStringLiteral("%1.5").arg(2 + i % 9); }

} // namespace

int main(int argc, char** argv)
{
    bench::FiveYearProgram program(argc, argv, bench::FiveYearProgram::Login::Operator1);
    if (!program.isOpen())
        return 1;
    Database& db = program.db();
    const bench::FiveYearCounts& n = program.counts();
    QStringList names;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT 产品名称 FROM DT_产品档案 WHERE 序号 % 100 = 7 LIMIT ?"),
                                       {kLines}))
        names << r.value(0).toString();

    // Bare statements: per keystroke that completes or changes a line, the
    // staged-row check and its INSERT or UPDATE, under a number of their own.
    sqlite3_commit_hook(db.nativeHandle(), countCommit, nullptr);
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
            store.stage(row, i + 1, QStringLiteral("BENCH"));
            ++writes;
        }
        bareLine.push_back(bench::ms(t));
    }
    const int bareCommits = commitCount;

    SongHuoDan2 w;
    w.show();
    bench::waitExposed(w);
    commitCount = 0;
    std::vector<double> perLine, handlingPerLine;
    double longest = 0;
    for (int i = 0; i < kLines; ++i) {
        Spent spent;
        const int r = i + 1;
        if (r >= w.Rows()) {
            QElapsedTimer t;
            t.start();
            w.Command2_Click(0);
            spent.handling += bench::ms(t);
        }
        moveTo(w, r, col::ChanPinMingCheng, &spent);
        typeInto(w.Text3(), names[i], &spent);
        moveTo(w, r, col::ShuLiang, &spent);
        typeInto(w.Text3(), quantity(i), &spent);
        moveTo(w, r, col::DanJia, &spent);
        typeInto(w.Text3(), price(i), &spent);
        perLine.push_back(spent.handling + spent.painting);
        handlingPerLine.push_back(spent.handling);
        longest = std::max(longest, spent.longestKey);
    }
    const int typedCommits = commitCount;
    sqlite3_commit_hook(db.nativeHandle(), nullptr, nullptr);
    const int staged = db.scalar(QStringLiteral("select count(*) from T_开单_明细_temp where 送货单号 = ?"),
                                 {w.Text1(0)->text()})
                           .toInt();

    std::printf("five-year database: %lld notes, %lld lines, %lld products; journal_mode=%s\n", n.notes, n.lines,
                n.products, qPrintable(bench::journalMode(db)));
    std::printf("entry typing: %d lines, %d staged, %d commits; bare: %d staging writes, %d commits\n", kLines, staged,
                typedCommits, writes, bareCommits);
    // Both sides stage through the same store, so both commit a staging
    // write without a disk sync (synchronous=NORMAL for that write only).
    std::printf("staging writes on both sides: synchronous=NORMAL per write; every other commit: synchronous=FULL\n");
    bench::printTableHead("typing one line (product name, quantity, price; staged)");
    bench::printRow("median per line, each keystroke repainted", bench::median(perLine), bench::median(bareLine), 2);
    bench::printRow("p99 per line, each keystroke repainted", bench::percentile(perLine, 99),
                    bench::percentile(bareLine, 99), 10);
    bench::printRow("median per line, handling only", bench::median(handlingPerLine), bench::median(bareLine), 2);
    bench::printRow("p99 per line, handling only", bench::percentile(handlingPerLine, 99),
                    bench::percentile(bareLine, 99), 10);
    bench::printRow("longest keystroke with its repaint (stall limit)", longest, 0, 50);
    return staged == kLines ? 0 : 2;
}
