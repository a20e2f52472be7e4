/*
 * Runs the settings readers, the permission check, the print and export queries, the price
 * lookups, the backup file name and the system reset, nearly always against a database taken from
 * a TestEnv built inside the test. The table-driven tests pair a _data slot, which lists inputs
 * and expected results, with a slot that fetches one row, fills the tables and compares. Messages
 * are watched through env.prompt, so a test can demand silence or exactly one message. The
 * operator id lives in mainState(), which outlasts a single test and is therefore reset before
 * each one. The reset tests at the end compare whole-database snapshots taken before and after the
 * call.
 */
#include "TestEnv.h"

#include "services/DataBackup.h"
#include "services/MainModule.h"
#include "services/Permission.h"
#include "services/PriceLookup.h"
#include "services/PrintQueries.h"
#include "services/Settings.h"
#include "services/SysInit.h"

#include <QSqlField>
#include <QtTest>

using namespace orl;

namespace {

// "name=value" rows; the value "<null>" stores Null.
void fillSettings(Database& db, const QString& table, const QStringList& rows)
{
    // The table is emptied first, so the rows passed in are the only settings a reader can find.
    // Table names cannot be bound as parameters and are joined into the text; names and values are
    // bound.
    db.exec(QStringLiteral("DELETE FROM ") + table);
    for (const QString& r : rows) {
        // Only the first '=' splits, so a value may hold further ones: "单价格式=#0.000" gives the
        // name 单价格式 and the value #0.000.
        const qsizetype eq = r.indexOf(QLatin1Char('='));
        const QString value = r.mid(eq + 1);
        db.exec(QStringLiteral("INSERT INTO %1 (参数名称, 参数值) VALUES (?, ?)").arg(table),
                {r.left(eq), value == QStringLiteral("<null>") ? QVariant() : QVariant(value)});
    }
}

QStringList fieldNames(const QSqlRecord& r)
{
    // Keeps the order of the record and repeated names, since the print query test compares the
    // complete column sequence.
    QStringList out;
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    return out;
}

// Every row of every table, for before/after comparisons.
QMap<QString, QStringList> snapshot(Database& db)
{
    QMap<QString, QStringList> out;
    // SQLite's own tables, such as its autoincrement counters, are left out because they may
    // change without any change to the program's data.
    const auto tables = db.rows(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    for (const QSqlRecord& t : tables) {
        const QString name = t.value(0).toString();
        QStringList rows;
        // No sort order is given, so comparing two snapshots also compares the order in which the
        // rows come back.
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT * FROM \"%1\"").arg(name))) {
            QStringList cells;
            // Null is written as <null>, so that a Null turned into an empty string shows up as a
            // difference.
            for (int i = 0; i < r.count(); ++i)
                cells << (r.isNull(i) ? QStringLiteral("<null>") : r.value(i).toString());
            rows << cells.join(QLatin1Char('|'));
        }
        out.insert(name, rows);
    }
    return out;
}

// Used both as an expected text in the data rows and in panDuanQX() to choose which title and icon
// to expect.
const QString kNoModule = QStringLiteral("没有找到此功能模块编号");

} // namespace

class TstServices : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before every test function and every data row. Without it the operator
    // id "5" set in refusalMessageForTheCurrentOperator() would carry over into later tests.
    void init() { mainState() = MainState{}; }

    // ---- settings readers -------------------------------------------------

    void readers_data()
    {
        // The reader column holds a short key that readers() turns into a function call; rows is
        // the complete content of the settings table for that case.
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QStringList none;
        // The same name is stored twice with different values around another setting, so the
        // answer tells which row won: #0.000 is the first, #0.0 the last.
        const QStringList dup{QStringLiteral("单价格式=#0.000"), QStringLiteral("数量格式=#0"),
                              QStringLiteral("单价格式=#0.0")};
        QTest::newRow("GeShi missing gives #0.00") << "GeShi" << none << "单价格式" << "#0.00";
        QTest::newRow("DanJu missing gives empty") << "DanJu" << none << "单价格式" << "";
        QTest::newRow("DaYin missing gives empty") << "DaYin" << none << "显示单价" << "";
        QTest::newRow("GeShi duplicate: first row") << "GeShi" << dup << "单价格式" << "#0.000";
        QTest::newRow("DanJu duplicate: first row") << "DanJu" << dup << "单价格式" << "#0.000";
        QTest::newRow("DaYin duplicate: first row") << "DaYin" << dup << "单价格式" << "#0.000";
        QTest::newRow("CanShu duplicate: last row") << "CanShu" << dup << "单价格式" << "#0.0";
        QTest::newRow("CanShu missing gives empty") << "CanShu" << dup << "前缀" << "";
        QTest::newRow("CanShu compares case") << "CanShu" << QStringList{"Ab=1"} << "AB" << "";
        // The fallback #0.00 belongs to a missing row only. A row that exists with a Null value
        // gives an empty text.
        QTest::newRow("GeShi Null value gives empty") << "GeShi" << QStringList{"金额格式=<null>"} << "金额格式" << "";
        QTest::newRow("quote in name") << "DanJu" << QStringList{"a'b=x"} << "a'b" << "x";
    }
    void readers()
    {
        QFETCH(QString, reader);
        QFETCH(QStringList, rows);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        test::TestEnv env;
        Database& db = env.db();
        // Only the DaYin reader takes its values from DT_打印参数; the other three use DT_单据参数.
        const bool print = reader == QStringLiteral("DaYin");
        fillSettings(db, print ? QStringLiteral("DT_打印参数") : QStringLiteral("DT_单据参数"), rows);
        QString got;
        if (reader == QStringLiteral("GeShi"))
            got = getGeShi(db, name);
        else if (reader == QStringLiteral("DanJu"))
            got = getDanJuCanShu(db, name);
        else if (reader == QStringLiteral("DaYin"))
            got = getDaYinCanShu(db, name);
        else
            got = getCanShu(name, db.rows(QStringLiteral("select * from DT_单据参数")));
        QCOMPARE(got, expected);
        QVERIFY(env.prompt.shown.isEmpty());
    }

    void readersOnBrokenTableGiveEmptySilently()
    {
        test::TestEnv env;
        Database& db = env.db();
        db.exec(QStringLiteral("DROP TABLE DT_单据参数"));
        db.exec(QStringLiteral("DROP TABLE DT_打印参数"));
        // With the table gone even getGeShi answers with an empty text, not with the #0.00 it
        // gives for a missing row.
        QCOMPARE(getGeShi(db, QStringLiteral("单价格式")), QString());
        QCOMPARE(getDanJuCanShu(db, QStringLiteral("产品单价")), QString());
        QCOMPARE(getDaYinCanShu(db, QStringLiteral("显示单价")), QString());
        QVERIFY(env.prompt.shown.isEmpty());
    }

    void canShuNullMatchIsLeftToTheCaller()
    {
        test::TestEnv env;
        Database& db = env.db();
        // A Null value throws only when its own name is asked for. Asking the same rows for 后缀
        // passes over the Null row and gives an empty text.
        fillSettings(db, QStringLiteral("DT_单据参数"), {QStringLiteral("前缀=<null>")});
        const auto rows = db.rows(QStringLiteral("select * from DT_单据参数"));
        QVERIFY_THROWS_EXCEPTION(DbError, getCanShu(QStringLiteral("前缀"), rows));
        QCOMPARE(getCanShu(QStringLiteral("后缀"), rows), QString());
    }

    // ---- permission check -------------------------------------------------

    void panDuanQX_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("breakTable");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("message"); // start of the one message shown, or empty

        // The fixture holds a denying row for operator 1 and module 102, so these cases pass only
        // if the administrator is let through despite it. The id is compared as a number: "1", "
        // 1" and "1.0" are all the administrator.
        QTest::newRow("admin 1, denied pair") << "1" << "客户档案" << "删除" << "" << true << "";
        QTest::newRow("admin ' 1'") << " 1" << "客户档案" << "删除" << "" << true << "";
        QTest::newRow("admin 1.0") << "1.0" << "客户档案" << "删除" << "" << true << "";
        QTest::newRow("admin, pair missing") << "1" << "没有" << "这个" << "" << true << "";
        // The administrator passes even when the catalogue table is dropped, and no message
        // appears.
        QTest::newRow("admin, broken catalogue") << "1" << "客户档案" << "增加" << "软件功能表" << true << "";
        QTest::newRow("allowed pair") << "2" << "客户档案" << "增加" << "" << true << "";
        QTest::newRow("denied pair") << "2" << "客户档案" << "删除" << "" << false << "";
        // A row in 权限表 denies by being there: operator 3 has one for module 101 with 允许 = '0' and
        // is still refused.
        QTest::newRow("denied whatever 允许 holds") << "3" << "客户档案" << "增加" << "" << false << "";
        QTest::newRow("id 2.0 is operator 2") << "2.0" << "客户档案" << "删除" << "" << false << "";
        QTest::newRow("pair missing") << "2" << "没有" << "这个" << "" << false << kNoModule;
        QTest::newRow("quote in pair") << "2" << "客'户" << "增'加" << "" << false << kNoModule;
        // 对账单|浏览 stands in the catalogue twice, as 201 and then 202. Operator 2 is denied 201 and
        // refused; operator 3 is denied only 202 and allowed, so the second entry has no effect.
        QTest::newRow("first catalogue row decides (denied)") << "2" << "对账单" << "浏览" << "" << false << "";
        QTest::newRow("first catalogue row decides (allowed)") << "3" << "对账单" << "浏览" << "" << true << "";
        // The two broken tables differ in what the user sees: without 权限表 the check refuses
        // silently, without 软件功能表 it refuses with the same message as for an unknown pair.
        QTest::newRow("broken rights table denies") << "2" << "客户档案" << "增加" << "权限表" << false << "";
        QTest::newRow("broken catalogue refuses") << "2" << "客户档案" << "增加" << "软件功能表" << false << kNoModule;
        // An id that is not a number refuses with an error message. Only its beginning is listed,
        // because the test compares with startsWith().
        QTest::newRow("empty id") << "" << "客户档案" << "增加" << "" << false
                                  << "出错:my_mod.frm，过程：PanDuanQX,";
        QTest::newRow("id not a number") << "abc" << "客户档案" << "增加" << "" << false
                                         << "出错:my_mod.frm，过程：PanDuanQX,";
    }
    void panDuanQX()
    {
        QFETCH(QString, id);
        QFETCH(QString, area);
        QFETCH(QString, right);
        QFETCH(QString, breakTable);
        QFETCH(bool, allowed);
        QFETCH(QString, message);
        test::TestEnv env;
        Database& db = env.db();
        // Both tables are cleared so that the module numbers and denials below are the only ones
        // the check can meet.
        db.exec(QStringLiteral("DELETE FROM 软件功能表"));
        db.exec(QStringLiteral("DELETE FROM 权限表"));
        const QStringList catalogue{"101|客户档案|增加", "102|客户档案|删除", "201|对账单|浏览", "202|对账单|浏览"};
        for (const QString& c : catalogue) {
            const QStringList f = c.split(QLatin1Char('|'));
            db.exec(QStringLiteral("INSERT INTO 软件功能表 (模块编号, 功能模块, 权限名称) VALUES (?, ?, ?)"),
                    {f[0].toInt(), f[1], f[2]});
        }
        // Each entry is operator, module number, 允许. For example {2, 102, "1"} makes operator 2
        // fail on 客户档案|删除, while 客户档案|增加, module 101, stays open to that operator.
        const QList<QVariantList> denied{{2, 102, "1"}, {3, 101, "0"}, {2, 201, "1"}, {3, 202, "1"}, {1, 102, "1"}};
        for (const QVariantList& d : denied)
            db.exec(QStringLiteral("INSERT INTO 权限表 (YongHuID, 模块编号, 允许) VALUES (?, ?, ?)"), d);
        // The table is dropped last because the inserts above still need it.
        if (!breakTable.isEmpty())
            db.exec(QStringLiteral("DROP TABLE ") + breakTable);

        QCOMPARE(PanDuanQX(db, id, area, right), allowed);
        // An empty message column means that nothing may be shown, even when the answer is a
        // refusal; the caller is then the one to tell the user.
        if (message.isEmpty()) {
            QVERIFY2(env.prompt.shown.isEmpty(), qPrintable(env.prompt.texts().join(QLatin1Char('\n'))));
        } else {
            QCOMPARE(env.prompt.shown.size(), 1);
            const auto& m = env.prompt.shown.first();
            QVERIFY2(m.text.startsWith(message), qPrintable(m.text));
            // An unknown module is a warning titled 错误提示, while a bad id is reported as a critical
            // error titled 提示.
            if (message == kNoModule) {
                QCOMPARE(m.title, QStringLiteral("错误提示"));
                QCOMPARE(m.icon, Prompt::Exclamation);
            } else {
                QCOMPARE(m.title, QStringLiteral("提示"));
                QCOMPARE(m.icon, Prompt::Critical);
            }
        }
    }

    void refusalMessageForTheCurrentOperator()
    {
        test::TestEnv env;
        Database& db = env.db();
        // The module number is looked up in the catalogue the environment provides, not written
        // down here. A missing pair would turn into 0 and stop the test at the next line.
        const int module = getMoKuaiBianHao(db, QStringLiteral("送货开单"), QStringLiteral("填制单据")).toInt();
        QVERIFY(module > 0);
        db.exec(QStringLiteral("INSERT INTO 权限表 (YongHuID, 模块编号, 允许) VALUES (5, ?, '1')"), {module});
        // checkRightOrRefuse() has no operator parameter; it goes by the id in mainState().
        mainState().strYongHuID = QStringLiteral("5");
        QVERIFY(!checkRightOrRefuse(QStringLiteral("送货开单"), QStringLiteral("填制单据")));
        QCOMPARE(env.prompt.shown.size(), 1);
        QCOMPARE(env.prompt.shown.first().text, QStringLiteral("对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。"));
        QCOMPARE(env.prompt.shown.first().title, QStringLiteral("提示"));
        QCOMPARE(env.prompt.shown.first().icon, Prompt::Exclamation);
        // Cleared so that the check below sees only messages from the second call. Operator 5 was
        // given no denial for that pair, so it must pass in silence.
        env.prompt.clear();
        QVERIFY(checkRightOrRefuse(QStringLiteral("送货单列表"), QStringLiteral("删除单据")));
        QVERIFY(env.prompt.shown.isEmpty());
    }

    void shippedCatalogueHoldsEveryCheckedPair()
    {
        test::TestEnv env;
        const QStringList pairs{"客户档案|增加", "客户档案|修改", "客户档案|删除", "产品档案|增加", "产品档案|修改",
                                "产品档案|删除", "送货单列表|修改单据", "送货单列表|删除单据", "送货单列表|导出EXCEL",
                                "送货开单|填制单据", "对账单|浏览", "对账单|打印", "对账单|导出EXCEL",
                                "汇总统计|浏览", "汇总统计|导出EXCEL"};
        // Asked as operator 2, because the administrator passes even for a pair the catalogue
        // lacks and would prove nothing. A pair renamed here or in the catalogue makes the check
        // fail and names the pair.
        for (const QString& p : pairs) {
            const QStringList f = p.split(QLatin1Char('|'));
            QVERIFY2(PanDuanQX(env.db(), QStringLiteral("2"), f[0], f[1]), qPrintable(p));
        }
        QVERIFY(env.prompt.shown.isEmpty());
    }

    // ---- print and export queries -----------------------------------------

    void printQueryColumnsAndLineOrder_data()
    {
        QTest::addColumn<bool>("excel");
        QTest::addColumn<bool>("withPrices");
        QTest::newRow("print with prices") << false << true;
        QTest::newRow("print without prices") << false << false;
        QTest::newRow("export with prices") << true << true;
        QTest::newRow("export without prices") << true << false;
    }
    void printQueryColumnsAndLineOrder()
    {
        QFETCH(bool, excel);
        QFETCH(bool, withPrices);
        test::TestEnv env;
        Database& db = env.db();
        // The quote in the number would break a statement that pasted it into the text; as a bound
        // value it is ordinary data.
        const QString number = QStringLiteral("SH'001");
        db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称, 备注, 预备字段1, 送货方式, 单据状态) "
                               "VALUES (?, '客户甲', '头备注', '备一', '自提', '未打印')"),
                {number});
        // A second note with one line of its own. Its key 4 lies between the keys 3 and 5 of the
        // first note, so a query that ignored the number would return four rows instead of three.
        db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称) VALUES ('SH002', '客户乙')"));
        // Lines stored out of key order: the query must give them by 序号.
        for (const auto& [key, product] : {std::pair{7, "P7"}, std::pair{3, "P3"}, std::pair{5, "P5"}})
            db.exec(QStringLiteral("INSERT INTO T_开单_明细 (序号, 送货单号, 产品编号, 数量, 单价, 金额, 备注) "
                                   "VALUES (?, ?, ?, 2, 1.5, 3, '行备注')"),
                    {key, number, QString::fromUtf8(product)});
        db.exec(QStringLiteral("INSERT INTO T_开单_明细 (序号, 送货单号, 产品编号) VALUES (4, 'SH002', 'X')"));

        // The expected columns are the note's fields followed by the line's fields, in exactly
        // this order; a column added or moved in the query has to be changed here too.
        QStringList header{"制单人", "送货日期", "送货车号", "联系人", "联系电话", "客户名称", "客户地址",
                           "业务员", "付款方式", "合同号码", "单据备注"};
        // The seven spare note fields keep their names 预备字段1 to 预备字段7 in the export but are called
        // 单据预备1 to 单据预备7 in print.
        for (int i = 1; i <= 7; ++i)
            header << (excel ? QStringLiteral("预备字段%1") : QStringLiteral("单据预备%1")).arg(i);
        QStringList lines;
        // With prices the query gives every column of T_开单_明细, so the list is read from the table
        // and follows its layout. Without prices the columns are named one by one, and 单价 and 金额
        // are not among them.
        if (withPrices) {
            header << QStringLiteral("送货方式");
            lines = db.columns(QStringLiteral("T_开单_明细"));
        } else {
            lines = QStringList{"序号", "送货单号", "产品编号", "产品名称", "规格", "单位", "数量", "备注",
                                "成本价", "产品类别", "折扣", "颜色"};
            for (int i = 1; i <= 7; ++i)
                lines << QStringLiteral("备用字段%1").arg(i);
        }

        const QString sql = excel ? getEXCEL_SQLForNote(withPrices) : getDaYinSQLForNote(withPrices);
        const auto rows = db.rows(sql, {number});
        QCOMPARE(rows.size(), 3);
        QCOMPARE(fieldNames(rows.first()), header + lines);
        QStringList keys;
        for (const QSqlRecord& r : rows)
            keys << r.value(QStringLiteral("产品编号")).toString();
        // Stored as 7, 3, 5 and expected as 3, 5, 7, so insertion order cannot pass for sorting.
        QCOMPARE(keys, (QStringList{"P3", "P5", "P7"}));
        const QSqlRecord& r = rows.first();
        // Note and line both have a 备注. The note's is renamed 单据备注, so that looking up 备注 by name
        // reaches the line's remark.
        QCOMPARE(r.value(QStringLiteral("单据备注")).toString(), QStringLiteral("头备注"));
        QCOMPARE(r.value(QStringLiteral("备注")).toString(), QStringLiteral("行备注"));
        QCOMPARE(r.value(excel ? QStringLiteral("预备字段1") : QStringLiteral("单据预备1")).toString(),
                 QStringLiteral("备一"));
        if (withPrices) {
            QCOMPARE(r.value(QStringLiteral("送货方式")).toString(), QStringLiteral("自提"));
            QCOMPARE(r.value(QStringLiteral("单价")).toDouble(), 1.5);
        }
    }

    void printQueryTakesACallersCondition()
    {
        test::TestEnv env;
        Database& db = env.db();
        for (bool prices : {true, false}) {
            // The text must end right after the join column with blanks and hold no WHERE, since
            // callers append their own condition directly to it.
            QVERIFY(getDaYinSQL(prices).endsWith(QStringLiteral("送货单号  ")));
            QVERIFY(getEXCEL_SQL(prices).endsWith(QStringLiteral("送货单号  ")));
            QVERIFY(!getDaYinSQL(prices).contains(QStringLiteral("where"), Qt::CaseInsensitive));
            // The statement print appends conditions of its own.
            db.rows(getDaYinSQL(prices) + QStringLiteral(" where T_开单_主信息.客户名称 = ? ORDER BY T_开单_明细.序号 ASC"),
                    {QStringLiteral("x")});
        }
    }

    // ---- price lookups -----------------------------------------------------

    void customerPrice()
    {
        test::TestEnv env;
        Database& db = env.db();
        db.exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES ('P1', 'K1', 12.5)"));
        // The doubled quotes are SQL escapes; the stored values are P'2 and K'1, which the lookup
        // below has to find.
        db.exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES ('P''2', 'K''1', 8)"));
        db.exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES ('P3', 'K1', NULL)"));
        QCOMPARE(getKeHuDanJia(db, QStringLiteral("K1"), QStringLiteral("P1")), QStringLiteral("12.5"));
        QCOMPARE(getKeHuDanJia(db, QStringLiteral("K'1"), QStringLiteral("P'2")), QStringLiteral("8"));
        // No price for this customer and product gives the text "0", whether the customer or the
        // product is the unknown part.
        QCOMPARE(getKeHuDanJia(db, QStringLiteral("K2"), QStringLiteral("P1")), QStringLiteral("0"));
        QCOMPARE(getKeHuDanJia(db, QStringLiteral("K1"), QStringLiteral("P9")), QStringLiteral("0"));
        QVERIFY(env.prompt.shown.isEmpty());

        // A Null price and a failing query are the caller's to show.
        const auto failure = [&](const QString& customer, const QString& product) {
            // Turns both outcomes into text. If no exception comes, the comparison fails and shows
            // the price that was answered instead.
            try {
                return QStringLiteral("answered %1").arg(getKeHuDanJia(db, customer, product));
            } catch (const DbError& e) {
                return e.text();
            }
        };
        QCOMPARE(failure(QStringLiteral("K1"), QStringLiteral("P3")), QStringLiteral("无效使用 Null"));
        db.exec(QStringLiteral("DROP TABLE DT_客户单价"));
        // The error text has to name the missing table, so that the message a caller shows tells
        // what failed.
        QVERIFY2(failure(QStringLiteral("K1"), QStringLiteral("P1")).contains(QStringLiteral("DT_客户单价")),
                 qPrintable(failure(QStringLiteral("K1"), QStringLiteral("P1"))));
        QVERIFY(env.prompt.shown.isEmpty());
    }

    void lastPrice_data()
    {
        QTest::addColumn<QStringList>("notes"); // number|customer|state|product|price
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no sale") << QStringList{"A1|甲|未打印|P2|5"} << "甲" << "P1" << "0";
        QTest::newRow("only sale voided") << QStringList{"A1|甲|已作废|P1|5"} << "甲" << "P1" << "0";
        // A voided note, 已作废, is skipped even though its number is greater: A2 at 7 is passed over
        // and A1 at 5 is the answer.
        QTest::newRow("later voided note ignored")
            << QStringList{"A1|甲|已打印|P1|5", "A2|甲|已作废|P1|7"} << "甲" << "P1" << "5";
        // A2 is stored before A1, so the result 6 shows that the note number decides and not the
        // order of entry.
        QTest::newRow("greatest number wins")
            << QStringList{"A2|甲|已收款|P1|6", "A1|甲|未打印|P1|5"} << "甲" << "P1" << "6";
        // As text "9" sorts after "10", so the price from note 9 is taken as the last one.
        QTest::newRow("numbers compare as text")
            << QStringList{"9|甲|未打印|P1|9", "10|甲|未打印|P1|10"} << "甲" << "P1" << "9";
        QTest::newRow("other customer's sale not used")
            << QStringList{"A1|乙|未打印|P1|5"} << "甲" << "P1" << "0";
        QTest::newRow("quote in customer name")
            << QStringList{"A1|O'Neil|未打印|P1|4.25"} << "O'Neil" << "P1" << "4.25";
        // Here a Null price gives an empty text, unlike getKeHuDanJia(), which throws for one.
        QTest::newRow("Null price") << QStringList{"A1|甲|未打印|P1|<null>"} << "甲" << "P1" << "";
    }
    void lastPrice()
    {
        QFETCH(QStringList, notes);
        QFETCH(QString, customer);
        QFETCH(QString, product);
        QFETCH(QString, expected);
        test::TestEnv env;
        Database& db = env.db();
        // Each entry becomes one note with a single line, joined by the note number in f[0].
        for (const QString& n : notes) {
            const QStringList f = n.split(QLatin1Char('|'));
            db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称, 单据状态) VALUES (?, ?, ?)"),
                    {f[0], f[1], f[2]});
            db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品编号, 单价) VALUES (?, ?, ?)"),
                    {f[0], f[3], f[4] == QStringLiteral("<null>") ? QVariant() : QVariant(f[4].toDouble())});
        }
        QCOMPARE(getLastDanJia(db, customer, product), expected);
        QVERIFY(env.prompt.shown.isEmpty());
    }

    // A price that cannot be read is an error for the caller to show, never
    // a price of 0.
    void unreadablePriceThrows()
    {
        test::TestEnv env;
        // getLastDanJia() depends on this view and getChanPinDanJia() on the product table, so
        // each is removed just before the lookup that needs it.
        env.db().exec(QStringLiteral("DROP VIEW DV_统计基表"));
        QVERIFY_THROWS_EXCEPTION(DbError, getLastDanJia(env.db(), QStringLiteral("甲"), QStringLiteral("P1")));
        env.db().exec(QStringLiteral("DROP TABLE DT_产品档案"));
        QVERIFY_THROWS_EXCEPTION(DbError, getChanPinDanJia(env.db(), QStringLiteral("P1")));
        QVERIFY(env.prompt.shown.isEmpty());
    }

    // ---- backup ------------------------------------------------------------

    void proposedBackupName()
    {
        QCOMPARE(backupFileName(QDateTime(QDate(2015, 9, 26), QTime(14, 5, 33))),
                 QStringLiteral("数据备份_2015-09-26_14点05分33秒.dat"));
        // Single-digit months, days, hours, minutes and seconds are padded to two digits, which
        // keeps the names in time order when sorted as text.
        QCOMPARE(backupFileName(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))),
                 QStringLiteral("数据备份_2024-01-02_03点04分05秒.dat"));
    }

    // ---- system initialisation --------------------------------------------

    void sysInitKeepsSettingsAndAdministrator()
    {
        test::TestEnv env;
        Database& db = env.db();
        // A populated installation: one more row in every table that takes one.
        const auto tables = db.rows(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"));
        // Tables whose columns demand a value refuse an empty row; the exception is swallowed and
        // they keep the rows they already had.
        for (const QSqlRecord& t : tables) {
            try {
                db.exec(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(t.value(0).toString()));
            } catch (const DbError&) {
            }
        }
        db.exec(QStringLiteral("INSERT INTO 用户表 (YongHuMing, MiMa) VALUES ('张三', '736'), ('李''四', 'x')"));
        db.exec(QStringLiteral("INSERT INTO 权限表 (YongHuID, 模块编号, 允许) VALUES (2, 1, '1')"));

        const QStringList emptied{"DT_产品档案", "DT_客户档案", "DT_业务员", "T_开单_明细", "T_开单_明细_temp",
                                  "T_开单_主信息", "权限表"};
        const auto before = snapshot(db);
        // Each of these tables must hold something beforehand, or finding it empty afterwards
        // would prove nothing.
        for (const QString& t : emptied)
            QVERIFY2(!before.value(t).isEmpty(), qPrintable(t));

        QVERIFY(sys_init(db));
        QVERIFY(env.prompt.shown.isEmpty());
        QVERIFY(!db.inTransaction());
        const auto after = snapshot(db);
        // Three outcomes are checked: the listed tables are empty, 用户表 keeps exactly the user with
        // id 1, and the other tables are unchanged cell by cell. A table added to the schema later
        // falls into the last group unless it is listed in emptied.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (emptied.contains(it.key()))
                QVERIFY2(after.value(it.key()).isEmpty(), qPrintable(it.key()));
            else if (it.key() == QStringLiteral("用户表"))
                QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(YongHuID) FROM 用户表")).toString(),
                         QStringLiteral("1"));
            else if (it.key() != QStringLiteral("sqlite_sequence"))
                QCOMPARE(after.value(it.key()), it.value());
        }
    }

    void sysInitFailureChangesNothing()
    {
        test::TestEnv env;
        Database& db = env.db();
        db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号) VALUES ('P1')"));
        db.exec(QStringLiteral("INSERT INTO DT_客户档案 (客户名称) VALUES ('甲')"));
        db.exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES ('王')"));
        // The trigger below fires once per deleted row, so this note must exist for the deletion
        // to fail. The rows in the other tables give the earlier deletions something that has to
        // come back.
        db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号) VALUES ('A1')"));
        db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号) VALUES ('A1')"));
        db.exec(QStringLiteral("INSERT INTO 用户表 (YongHuMing, MiMa) VALUES ('张三', '736')"));
        // The sixth deletion fails.
        db.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON T_开单_主信息 "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        // Taken after the trigger is created and before the call, so the comparison covers only
        // what sys_init() did.
        const auto before = snapshot(db);
        QString error;
        QVERIFY(!sys_init(db, &error));
        // A failed reset must also close its transaction; one left open would draw later
        // statements into it.
        QVERIFY(!db.inTransaction());
        QCOMPARE(snapshot(db), before);
        // The cause comes back through the optional second argument, here the text raised by the
        // trigger.
        QVERIFY2(error.contains(QStringLiteral("refused")), qPrintable(error));
        QVERIFY(env.prompt.shown.isEmpty());   // the main window shows it
    }
};

// Starts without a GUI application, so the tests run with no display and must not create widgets.
QTEST_GUILESS_MAIN(TstServices)
#include "tst_services.moc"
