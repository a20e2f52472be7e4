// Prints the time per line of typing 200 lines into one note of the entry
// window through its own slots (product name, quantity and price typed key by
// key, each change staged as the window stages it), beside the bare time of
// the staging table's INSERT and UPDATE statements for the same lines,
// measured in the same run.

#include "BenchSupport.h"
#include "entry/SongHuoDan2.h"
#include "entry/StagingStore.h"
#include "platform/db/Database.h"
#include "services/MainModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

using namespace orl;

namespace {

constexpr int kLines = 200;

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void fillProducts(Database& db, int count)
{
    Transaction tx(db);
    for (int i = 0; i < count; ++i)
        db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 拼音码, 产品名称, 规格, 单位, 单价, 成本价, 产品类别, "
                               "备注, 状态) VALUES (?, ?, ?, ?, '个', ?, ?, '五金', '', '有效')"),
                {QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("CP%1").arg(i),
                 QStringLiteral("产品%1号").arg(i), QStringLiteral("规格%1").arg(i % 97), 1.0 + i % 100, 0.5});
    tx.commit();
}

// Types text into the editor one character at a time.
void typeInto(QLineEdit* editor, const QString& text)
{
    for (int i = 1; i <= text.size(); ++i)
        editor->setText(text.left(i));
}

QString quantity(int i) { return QString::number(1 + i % 50); }
QString price(int i) { return QStringLiteral("%1.5").arg(2 + i % 9); }

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    if (!bench::openFreshProgramDatabase(dir))
        return 1;
    Database& db = conn();
    fillProducts(db, 2000);
    mainState().strYongHuMing = QStringLiteral("bench");

    // Bare statements: per line one INSERT and the UPDATEs the further
    // keystrokes of a complete line cause, under a number of their own.
    StagingStore store(db);
    QElapsedTimer bare;
    bare.start();
    int writes = 0;
    for (int i = 0; i < kLines; ++i) {
        GridRow row(col::Count);
        row[col::ChanPinMingCheng] = QStringLiteral("产品%1号").arg(i);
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
    }
    const double bareMs = ms(bare);

    SongHuoDan2 w;
    w.show();
    QElapsedTimer typing;
    typing.start();
    for (int i = 0; i < kLines; ++i) {
        const int r = i + 1;
        if (r >= w.Rows())
            w.Command2_Click(0);
        w.setCurrentCell(r, col::ChanPinMingCheng);
        typeInto(w.Text3(), QStringLiteral("产品%1号").arg(i));
        w.setCurrentCell(r, col::ShuLiang);
        typeInto(w.Text3(), quantity(i));
        w.setCurrentCell(r, col::DanJia);
        typeInto(w.Text3(), price(i));
    }
    const double typingMs = ms(typing);
    const int staged = db.scalar(QStringLiteral("select count(*) from T_开单_明细_temp where 送货单号 = ?"),
                                 {w.Text1(0)->text()})
                           .toInt();

    std::printf("entry typing: %d lines, %d staged, total %.1f ms\n", kLines, staged, typingMs);
    std::printf("  per line (keys, amounts, totals, product filter, staging): %.3f ms\n", typingMs / kLines);
    std::printf("  bare staging INSERT/UPDATE: %d statements, %.1f ms, %.3f ms per line\n", writes, bareMs,
                bareMs / kLines);
    std::printf("  window's own work per line (total less bare staging): %.3f ms\n", (typingMs - bareMs) / kLines);
    return staged == kLines ? 0 : 2;
}
