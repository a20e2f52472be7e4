// Prints the time to save a 50-line note (input check, the one transaction of
// header, lines and staging cleanup, remembering the customer and products)
// beside the bare INSERT of the same 51 rows in one transaction, measured in
// the same run on the same database.

#include "BenchSupport.h"
#include "entry/NoteStore.h"
#include "entry/StagingStore.h"
#include "platform/db/Database.h"
#include "services/MainModule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orl;

namespace {

constexpr int kLines = 50;
constexpr int kRounds = 15;

double ms(qint64 ns) { return double(ns) / 1e6; }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QList<GridRow> noteLines(int round)
{
    QList<GridRow> rows;
    for (int i = 0; i < kLines; ++i) {
        GridRow r(col::Count);
        r[col::ChanPinBianHao] = QStringLiteral("P%1-%2").arg(round).arg(i);
        r[col::ChanPinMingCheng] = QStringLiteral("产品%1-%2").arg(round).arg(i); // new: remembered
        r[col::GuiGe] = QStringLiteral("M%1").arg(i % 12);
        r[col::DanWei] = QStringLiteral("个");
        r[col::ShuLiang] = QString::number(1 + i % 9);
        r[col::DanJia] = QStringLiteral("2.5");
        r[col::JinE] = QString::number((1 + i % 9) * 2.5, 'f', 2);
        r[col::XuHao] = QString::number(-(i + 1));
        rows << r;
    }
    return rows;
}

NoteHeader noteHeader(const QString& number, int round)
{
    NoteHeader h;
    h.number = number;
    h.customerName = QStringLiteral("新客户%1").arg(round); // new: remembered
    h.deliveryDate = QStringLiteral("2024-10-01");
    h.createdAt = QStringLiteral("2024-10-01 09:00:00");
    h.creator = QStringLiteral("系统管理员");
    h.quantity = QStringLiteral("250");
    h.amount = QStringLiteral("625.00");
    return h;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::openFreshProgramDatabase(dir))
        return 1;
    Database& db = conn();
    db.exec(QStringLiteral("update DT_单据参数 set 参数值 = '-1' where 参数名称 in ('记忆客户', '记忆产品')"));

    std::vector<double> save, bare;
    NoteStore store(db);
    StagingStore staging(db);
    for (int round = 0; round < kRounds; ++round) {
        const QString number = QStringLiteral("S%1").arg(round, 4, 10, QLatin1Char('0'));
        const QList<GridRow> rows = noteLines(round);
        for (int i = 0; i < rows.size(); ++i)
            staging.stage(rows[i], i + 1, number);
        const NoteHeader h = noteHeader(number, round);

        QElapsedTimer t;
        t.start();
        const bool ok = !store.check_input(h, rows) && store.saveDanJu(h, rows, false, QStringLiteral("1"));
        save.push_back(ms(t.nsecsElapsed()));
        if (!ok) {
            std::printf("save failed in round %d\n", round);
            return 1;
        }

        // The same 51 rows written bare, in one transaction.
        const QString bareNo = QStringLiteral("B%1").arg(round, 4, 10, QLatin1Char('0'));
        t.restart();
        {
            Transaction tx(db);
            db.exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 送货日期, 数量, 金额, 单据状态) "
                                   "values (?, ?, ?, ?, ?, '未打印')"),
                    {bareNo, h.customerName, h.deliveryDate, 250.0, 625.0});
            for (const GridRow& r : rows)
                db.exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品编号, 产品名称, 规格, 单位, 数量, 单价, 金额) "
                                       "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {bareNo, r[col::ChanPinBianHao], r[col::ChanPinMingCheng], r[col::GuiGe], r[col::DanWei],
                         r[col::ShuLiang].toDouble(), r[col::DanJia].toDouble(), r[col::JinE].toDouble()});
            tx.commit();
        }
        bare.push_back(ms(t.nsecsElapsed()));
    }

    std::printf("save of a %d-line note, median of %d rounds (remembering on: 1 customer, %d products)\n", kLines,
                kRounds, kLines);
    std::printf("  saveDanJu (check, transaction, remembering)  %8.2f ms\n", median(save));
    std::printf("  bare INSERT of %d rows in one transaction     %8.2f ms\n", kLines + 1, median(bare));
    std::printf("  ratio save / bare                             %8.2f\n", median(save) / median(bare));
    std::printf("  target: save under 50 ms: %s\n", median(save) < 50.0 ? "met" : "NOT met");
    return 0;
}
