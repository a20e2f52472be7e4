// Prints the time to save a 50-line note on the five-year database (input
// check, the one transaction of header, lines and staging cleanup, and
// remembering: the note's customer and its 50 products are not on file, so
// each is looked up by name among 2,000 customers and 20,000 products and
// inserted) beside the bare SQL of the same work in one transaction,
// measured in the same run.

#include "FiveYearData.h"
#include "services/Settings.h"
#include "entry/NoteStore.h"
#include "entry/StagingStore.h"
#include "platform/db/Database.h"
#include "services/MainModule.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orl;

namespace {

constexpr int kLines = 50;
constexpr int kRounds = 15;

QList<GridRow> noteLines(int round)
{
    QList<GridRow> rows;
    for (int i = 0; i < kLines; ++i) {
        GridRow r(col::Count);
        r[col::ChanPinBianHao] = QStringLiteral("NEW%1-%2").arg(round).arg(i);
        r[col::ChanPinMingCheng] = QStringLiteral("新到货品%1-%2号").arg(round).arg(i); // not on file: remembered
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
    if (!bench::openFiveYearProgramDatabase(dir))
        return 1;
    Database& db = conn();
    // The settings that switch remembering on; the shipped database has no
    // rows for them, so they are put in, then read back as the save reads them.
    for (const QString& name : {QStringLiteral("记忆客户"), QStringLiteral("记忆产品")}) {
        db.exec(QStringLiteral("delete from DT_单据参数 where 参数名称 = ?"), {name});
        db.exec(QStringLiteral("insert into DT_单据参数 (参数名称, 参数值) values (?, '-1')"), {name});
    }
    const QString rememberCustomer = getDanJuCanShu(db, QStringLiteral("记忆客户"));
    const QString rememberProducts = getDanJuCanShu(db, QStringLiteral("记忆产品"));
    const bench::FiveYearCounts before = bench::countRows(db);

    std::vector<double> save, bare;
    NoteStore store(db);
    StagingStore staging(db);
    // The bare statements of the same work.
    bench::Bare exists(db, QStringLiteral("select 送货单号 from T_开单_主信息 where 送货单号 = ? limit 1"));
    bench::Bare header(db, QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 送货日期, 制单时间, 制单人, 数量, 金额, "
                                          "单据状态) values (?, ?, ?, ?, ?, ?, ?, '未打印')"));
    bench::Bare staged(db, QStringLiteral("select * from T_开单_明细_temp where 送货单号 = ? order by rowid"));
    bench::Bare line(db, QStringLiteral("insert into T_开单_明细 (送货单号, 产品编号, 产品名称, 规格, 单位, 数量, 单价, 金额, "
                                        "成本价, 折扣) values (?, ?, ?, ?, ?, ?, ?, ?, '0', '1')"));
    bench::Bare unstage(db, QStringLiteral("delete from T_开单_明细_temp where 送货单号 = ?"));
    bench::Bare customerKnown(db, QStringLiteral("select 编号 from DT_客户档案 where 客户名称 = ?"));
    bench::Bare customerAdd(db, QStringLiteral("insert into DT_客户档案 (客户名称, 拼音码) values (?, ?)"));
    bench::Bare productKnown(db, QStringLiteral("select 序号 from DT_产品档案 where 产品名称 = ?"));
    bench::Bare productAdd(db, QStringLiteral("insert into DT_产品档案 (产品编号, 拼音码, 产品名称, 规格, 单位, 单价, 成本价, "
                                              "状态) values (?, ?, ?, ?, ?, ?, '0', '有效')"));
    for (int round = 0; round < kRounds; ++round) {
        const QString number = QStringLiteral("S%1").arg(round, 4, 10, QLatin1Char('0'));
        const QList<GridRow> rows = noteLines(round);
        for (int i = 0; i < rows.size(); ++i)
            staging.stage(rows[i], i + 1, number);
        const NoteHeader h = noteHeader(number, round);

        QElapsedTimer t;
        t.start();
        const bool ok = !store.check_input(h, rows) && store.saveDanJu(h, rows, false, QStringLiteral("1")).saved();
        save.push_back(bench::ms(t));
        if (!ok) {
            std::printf("save failed in round %d\n", round);
            return 1;
        }

        // The same work bare: under a number and names of its own, staged
        // the same way beforehand.
        const QString bareNo = QStringLiteral("B%1").arg(round, 4, 10, QLatin1Char('0'));
        const QList<GridRow> bareRows = noteLines(round + 1000);
        for (int i = 0; i < bareRows.size(); ++i)
            staging.stage(bareRows[i], i + 1, bareNo);
        const QString bareCustomer = QStringLiteral("新客户%1").arg(round + 1000);
        t.restart();
        {
            exists.run({bareNo});
            Transaction tx(db);
            header.run({bareNo, bareCustomer, h.deliveryDate, h.createdAt, h.creator, h.quantity, h.amount});
            staged.run({bareNo});
            for (const GridRow& r : bareRows)
                line.run({bareNo, r[col::ChanPinBianHao], r[col::ChanPinMingCheng], r[col::GuiGe], r[col::DanWei],
                          r[col::ShuLiang], r[col::DanJia], r[col::JinE]});
            unstage.run({bareNo});
            if (customerKnown.run({bareCustomer}) == 0)
                customerAdd.run({bareCustomer, QStringLiteral("XKH")});
            for (const GridRow& r : bareRows)
                if (productKnown.run({r[col::ChanPinMingCheng]}) == 0)
                    productAdd.run({r[col::ChanPinBianHao], QStringLiteral("XDHP"), r[col::ChanPinMingCheng],
                                    r[col::GuiGe], r[col::DanWei], r[col::DanJia]});
            tx.commit();
        }
        bare.push_back(bench::ms(t));
    }
    const bench::FiveYearCounts after = bench::countRows(db);
    const qint64 newProducts = after.products - before.products;
    const qint64 newCustomers = after.customers - before.customers;

    std::printf("five-year database: %lld notes, %lld lines, %lld customers, %lld products; journal_mode=%s\n",
                before.notes, before.lines, before.customers, before.products, qPrintable(bench::journalMode(db)));
    std::printf("remembering: 记忆客户=%s 记忆产品=%s; added %lld customers and %lld products over %d saves "
                "(and as many bare)\n",
                qPrintable(rememberCustomer), qPrintable(rememberProducts), newCustomers, newProducts, kRounds);
    bench::printTableHead("save of a 50-line note with remembering (median)");
    bench::printRow("saveDanJu: check, transaction, remembering", bench::median(save), bench::median(bare), 15);
    std::printf("  p99 save: %.3f ms\n", bench::percentile(save, 99));
    // Both paths remember one customer and 50 products per round.
    return newProducts == 2 * kLines * kRounds && newCustomers == 2 * kRounds ? 0 : 2;
}
