// Product file without windows: the list statements (search, category,
// customer, show all), the dialog's input check and what a save stores.
#include "TestEnv.h"

#include "masterdata/ChanPinStore.h"
#include "services/Settings.h"

#include <QtTest>

using namespace orl;

namespace {

struct Seed {
    const char* code;
    const char* name;
    const char* spec;
    const char* category;
    const char* state;
};

// Five products in 序号 order; 拼音码 = pinyin initials of the name.
//   1 螺丝 LS  LS-06  M6     五金
//   2 螺母 LM  LM-06  M6x1   五金
//   3 钢管 GG  GG-20  DN20   管材
//   4 水泥 SN  SN-425 P.O42.5 建材
//   5 铁丝 TS  TS-1   1mm    五金 (无效)
// Customer K01 has prices for LS-06 and GG-20; K02 has none.
void seed(Database& db)
{
    const Seed rows[] = {{"LS-06", "螺丝", "M6", "五金", "有效"},
                         {"LM-06", "螺母", "M6x1", "五金", "有效"},
                         {"GG-20", "钢管", "DN20", "管材", "有效"},
                         {"SN-425", "水泥", "P.O42.5", "建材", "有效"},
                         {"TS-1", "铁丝", "1mm", "五金", "无效"}};
    const char* initials[] = {"LS", "LM", "GG", "SN", "TS"};
    int i = 0;
    for (const Seed& s : rows) {
        db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 拼音码, 产品名称, 规格, 单位, 单价, 成本价, "
                               "产品类别, 备注, 状态) VALUES (?, ?, ?, ?, '个', 1.5, 1, ?, '', ?)"),
                {QString::fromUtf8(s.code), QString::fromUtf8(initials[i++]), QString::fromUtf8(s.name),
                 QString::fromUtf8(s.spec), QString::fromUtf8(s.category), QString::fromUtf8(s.state)});
    }
    db.exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES ('GG-20', 'K01', '30')"));
    db.exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES ('LS-06', 'K01', '0.2')"));
}

QStringList names(Database& db, const BoundSql& q)
{
    QStringList out;
    for (const QSqlRecord& r : db.rows(q.sql, q.params))
        out << r.value(QStringLiteral("产品名称")).toString();
    return out;
}

QStringList split(const char* s)
{
    const QString t = QString::fromUtf8(s);
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char(','));
}

void setPriceFormat(Database& db, const QString& format)
{
    db.exec(QStringLiteral("UPDATE DT_单据参数 SET 参数值 = ? WHERE 参数名称 = '单价格式'"), {format});
}

ProductInput product(const QString& name, const QString& price, const QString& cost)
{
    ProductInput in;
    in.chanPinMingCheng = name;
    in.danJia = price;
    in.chengBenJia = cost;
    in.zhuangTai = QStringLiteral("有效");
    return in;
}

} // namespace

class TstChanPinStore : public QObject {
    Q_OBJECT
private slots:
    void listQueries_data();
    void listQueries();
    void listColumnsInOrder();
    void inputCheck_data();
    void inputCheck();
    void storedPrice_data();
    void storedPrice();
    void storeRefusesAPriceItCannotHold();
    void quotesAndLineBreaksSave();
    void updateWritesAllColumnsByKey();
    void deleteKeepsCustomerPrices();
    void pickListsTrimmedInTableOrder();
};

void TstChanPinStore::listQueries_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("arg");   // category / customer code; "*" = 显示全部产品
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("reload, empty text: all in 序号 order")
        << "jiazai" << "" << "" << split("螺丝,螺母,钢管,水泥,铁丝");
    QTest::newRow("reload matches initials, any case") << "jiazai" << "l" << "" << split("螺丝,螺母");
    QTest::newRow("reload does not look at 规格") << "jiazai" << "M6" << "" << QStringList();
    QTest::newRow("reload matches the name") << "jiazai" << "钢" << "" << split("钢管");
    QTest::newRow("search finds 规格") << "search" << "M6" << "" << split("螺丝,螺母");
    QTest::newRow("search finds 产品编号") << "search" << "425" << "" << split("水泥");
    QTest::newRow("search % matches everything") << "search" << "%" << "" << split("螺丝,螺母,钢管,水泥,铁丝");
    QTest::newRow("search with a quote is a plain text") << "search" << "'" << "" << QStringList();
    QTest::newRow("inactive products are listed") << "search" << "铁" << "" << split("铁丝");
    QTest::newRow("category alone") << "category" << "" << "五金" << split("螺丝,螺母,铁丝");
    QTest::newRow("category and text") << "category" << "LM" << "五金" << split("螺母");
    QTest::newRow("category ignores 规格") << "category" << "M6" << "五金" << QStringList();
    QTest::newRow("category show all, with text") << "category" << "s" << "*" << split("螺丝,水泥,铁丝");
    QTest::newRow("category without products") << "category" << "" << "电器" << QStringList();
    QTest::newRow("customer alone") << "customer" << "" << "K01" << split("螺丝,钢管");
    QTest::newRow("customer and text") << "customer" << "g" << "K01" << split("钢管");
    QTest::newRow("customer without prices") << "customer" << "" << "K02" << QStringList();
    QTest::newRow("customer code with a quote") << "customer" << "" << "K'1" << QStringList();
    QTest::newRow("customer show all") << "customer" << "" << "*" << split("螺丝,螺母,钢管,水泥,铁丝");
}

void TstChanPinStore::listQueries()
{
    QFETCH(QString, mode);
    QFETCH(QString, text);
    QFETCH(QString, arg);
    QFETCH(QStringList, expected);
    test::TestEnv env;
    seed(env.db());
    const std::optional<QString> a = arg == QLatin1String("*") ? std::nullopt : std::optional<QString>(arg);
    BoundSql q;
    if (mode == QLatin1String("jiazai"))
        q = ChanPinQueries::jiazai(text);
    else if (mode == QLatin1String("search"))
        q = ChanPinQueries::search(text);
    else if (mode == QLatin1String("category"))
        q = ChanPinQueries::byCategory(text, a);
    else
        q = ChanPinQueries::byCustomer(text, a);
    QCOMPARE(names(env.db(), q), expected);
    QCOMPARE(env.db().scalar(masterdata::countQuery(q).sql, q.params).toInt(), int(expected.size()));
}

void TstChanPinStore::listColumnsInOrder()
{
    test::TestEnv env;
    seed(env.db());
    const auto q = ChanPinQueries::search(QString());
    const QSqlRecord r = env.db().run(q.sql, q.params).record();
    QStringList columns;
    for (int i = 0; i < r.count(); ++i)
        columns << r.fieldName(i);
    QCOMPARE(columns, split("序号,产品编号,拼音码,产品名称,规格,单位,单价,成本价,产品类别,备注,状态"));
}

void TstChanPinStore::inputCheck_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("message");   // empty = valid
    QTest::addColumn<int>("box");

    QTest::newRow("everything empty") << "" << "" << "" << "产品名称不能为空" << 1;
    QTest::newRow("blank name") << "   " << "1" << "1" << "产品名称不能为空" << 1;
    QTest::newRow("empty price before bad cost") << "a" << "" << "x" << "产品单价不能为空" << 4;
    QTest::newRow("empty cost") << "a" << "1" << " " << "产品成本价不能为空" << 5;
    QTest::newRow("bad price before bad cost") << "a" << "abc" << "x" << "单价必须为数字" << 4;
    QTest::newRow("minus at the end") << "a" << "5-" << "1" << "单价必须为数字" << 4;
    QTest::newRow("thousands comma") << "a" << "1,000" << "1" << "单价必须为数字" << 4;
    QTest::newRow("bad cost") << "a" << "1" << "1元" << "成本价必须为数字" << 5;
    QTest::newRow("negative price passes") << "a" << "-5" << "0" << "" << -1;
    QTest::newRow("decimals and blanks pass") << "a" << " 3.14159 " << ".5" << "" << -1;
    // A number is then held to what the program stores as typed and a note
    // takes, 单价 before 成本价, after both are found numbers.
    QTest::newRow("price past the limit, bad cost") << "a" << "1234567890123" << "x" << "成本价必须为数字" << 5;
    QTest::newRow("price past the limit") << "a" << "1234567890123" << "1" << "单价的整数部分不能超过12位，请重新输入"
                                          << 4;
    QTest::newRow("negative price past the limit") << "a" << "-1e12" << "1" << "单价的整数部分不能超过12位，请重新输入"
                                                   << 4;
    QTest::newRow("cost with binary noise")
        << "a" << "1" << "0.30000000000000004"
        << "成本价“0.30000000000000004”的有效数字太多，保存后会变成0.3，请减少位数后重新输入" << 5;
    QTest::newRow("leading and trailing zeros do not count") << "a" << "000123456789012.3400000" << "0e5" << "" << -1;
    QTest::newRow("fifteen digits") << "a" << "0.00123456789012345" << "1.5E3" << "" << -1;
    // Typed through a full-width input method: the plain figures.
    QTest::newRow("full-width figures pass") << "a" << "１２．５" << "\u3000３\u3000" << "" << -1;
    QTest::newRow("full-width past the limit")
        << "a" << "１２３４５６７８９０１２３" << "1" << "单价的整数部分不能超过12位，请重新输入" << 4;
    QTest::newRow("ideographic blanks only") << "a" << "\u3000\u3000" << "1" << "产品单价不能为空" << 4;
    QTest::newRow("full-width letters are no figures") << "a" << "１２ｋｇ" << "1" << "单价必须为数字" << 4;
}

void TstChanPinStore::inputCheck()
{
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QString, cost);
    QFETCH(QString, message);
    QFETCH(int, box);
    const auto problem = checkProductInput(name, price, cost);
    if (message.isEmpty()) {
        QVERIFY(!problem);
        return;
    }
    QVERIFY(problem);
    QCOMPARE(problem->message, message);
    QCOMPARE(problem->box, box);
}

void TstChanPinStore::storedPrice_data()
{
    QTest::addColumn<QString>("format");   // "-" = no 单价格式 row
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");

    // A price is stored as typed, as the entry grid and the import store
    // it: the format only shows it.
    QTest::newRow("#0.00") << "#0.00" << "3.14159" << 3.14159;
    QTest::newRow("#0 keeps the half") << "#0" << "2.5" << 2.5;
    QTest::newRow("negative") << "#0.00" << "-5" << -5.0;
    QTest::newRow("three decimals under #0.00") << "#0.00" << "0.335" << 0.335;
    QTest::newRow("no format row") << "-" << "3.333" << 3.333;
    QTest::newRow("blanks around") << "#0.00" << " 12.5 " << 12.5;
    QTest::newRow("grouping format") << "#,##0.00" << "1234567.891" << 1234567.891;
    QTest::newRow("full-width, no-break blanks") << "#0.00" << "\u00A0－１２．５\u3000" << -12.5;
}

void TstChanPinStore::storedPrice()
{
    QFETCH(QString, format);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    test::TestEnv env;
    if (format == QLatin1String("-"))
        env.db().exec(QStringLiteral("DELETE FROM DT_单据参数 WHERE 参数名称 = '单价格式'"));
    else
        setPriceFormat(env.db(), format);
    ChanPinStore store(env.db());
    const qint64 key = store.add(product(QStringLiteral("螺丝"), typed, typed));
    const auto rows = env.db().rows(QStringLiteral("SELECT 单价, 成本价 FROM DT_产品档案 WHERE 序号 = ?"), {key});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(0).toDouble(), stored);
    QCOMPARE(rows.first().value(1).toDouble(), stored);
}

// The store writes no price it cannot hold as typed, whoever asks; a price
// not edited is not written, so a stored one is never refused.
void TstChanPinStore::storeRefusesAPriceItCannotHold()
{
    test::TestEnv env;
    ChanPinStore store(env.db());
    QVERIFY_THROWS_EXCEPTION(DbError, store.add(product(QStringLiteral("螺丝"), QStringLiteral("1"),
                                                        QStringLiteral("123456789012345678901234567890"))));
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM DT_产品档案")).toInt(), 0);

    const qint64 key = store.add(product(QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("1")));
    ProductInput in = product(QStringLiteral("螺母"), QStringLiteral("0.1000000000000000055511151231257827"),
                              QStringLiteral("1"));
    QString why;
    try {
        store.update(key, in);
    } catch (const DbError& e) {
        why = e.text();
    }
    QCOMPARE(why, QStringLiteral("单价“0.1000000000000000055511151231257827”的有效数字太多，保存后会变成0.1，"
                                 "请减少位数后重新输入"));
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT 产品名称 FROM DT_产品档案")).toString(), QStringLiteral("螺丝"));
    in.danJiaEdited = false;
    store.update(key, in);
    const auto r = env.db().rows(QStringLiteral("SELECT 产品名称, 单价 FROM DT_产品档案")).first();
    QCOMPARE(r.value(0).toString(), QStringLiteral("螺母"));
    QCOMPARE(r.value(1).toDouble(), 1.0);
}

void TstChanPinStore::quotesAndLineBreaksSave()
{
    test::TestEnv env;
    ChanPinStore store(env.db());
    ProductInput in = product(QStringLiteral("O'Brien's 螺丝\r\n"), QStringLiteral("1"), QStringLiteral("0.5"));
    in.chanPinBianHao = QStringLiteral(" A'1 ");
    in.guiGe = QStringLiteral("M\r\n6");
    in.beiZhu = QStringLiteral("  第一行\n第'二行  ");
    in.danWei = QStringLiteral("个'");
    const qint64 key = store.add(in);
    const auto r = env.db().rows(QStringLiteral("SELECT 产品编号, 产品名称, 规格, 备注, 单位, 状态 FROM DT_产品档案 "
                                                "WHERE 序号 = ?"),
                                 {key}).first();
    QCOMPARE(r.value(0).toString(), QStringLiteral("A'1"));
    QCOMPARE(r.value(1).toString(), QStringLiteral("O'Brien's 螺丝"));
    QCOMPARE(r.value(2).toString(), QStringLiteral("M6"));
    QCOMPARE(r.value(3).toString(), QStringLiteral("第一行\n第'二行"));
    QCOMPARE(r.value(4).toString(), QStringLiteral("个'"));
    QCOMPARE(r.value(5).toString(), QStringLiteral("有效"));
    // A search for the quoted name finds it.
    const auto q = ChanPinQueries::search(QStringLiteral("O'Brien"));
    QCOMPARE(names(env.db(), q), QStringList{QStringLiteral("O'Brien's 螺丝")});
}

void TstChanPinStore::updateWritesAllColumnsByKey()
{
    test::TestEnv env;
    seed(env.db());
    ChanPinStore store(env.db());
    ProductInput in = product(QStringLiteral("新名"), QStringLiteral("9.999"), QStringLiteral("1"));
    in.chanPinBianHao = QStringLiteral("N-1");
    in.pinYinMa = QStringLiteral("XM");
    in.guiGe = QStringLiteral("大");
    in.danWei = QStringLiteral("箱");
    in.chanPinLeiBie = QStringLiteral("新类");
    in.beiZhu = QStringLiteral("备");
    in.zhuangTai = QStringLiteral("无效");
    store.update(2, in);
    const auto r = env.db().rows(QStringLiteral("SELECT * FROM DT_产品档案 WHERE 序号 = 2")).first();
    QCOMPARE(r.value(QStringLiteral("产品编号")).toString(), QStringLiteral("N-1"));
    QCOMPARE(r.value(QStringLiteral("拼音码")).toString(), QStringLiteral("XM"));
    QCOMPARE(r.value(QStringLiteral("产品名称")).toString(), QStringLiteral("新名"));
    QCOMPARE(r.value(QStringLiteral("规格")).toString(), QStringLiteral("大"));
    QCOMPARE(r.value(QStringLiteral("单位")).toString(), QStringLiteral("箱"));
    QCOMPARE(r.value(QStringLiteral("单价")).toDouble(), 9.999);
    QCOMPARE(r.value(QStringLiteral("成本价")).toDouble(), 1.0);
    QCOMPARE(r.value(QStringLiteral("产品类别")).toString(), QStringLiteral("新类"));
    QCOMPARE(r.value(QStringLiteral("备注")).toString(), QStringLiteral("备"));
    QCOMPARE(r.value(QStringLiteral("状态")).toString(), QStringLiteral("无效"));
    // The other rows are untouched.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM DT_产品档案 WHERE 产品名称 = '新名'")).toInt(), 1);
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT 产品名称 FROM DT_产品档案 WHERE 序号 = 1")).toString(),
             QStringLiteral("螺丝"));
}

void TstChanPinStore::deleteKeepsCustomerPrices()
{
    test::TestEnv env;
    seed(env.db());
    ChanPinStore(env.db()).remove(3);
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM DT_产品档案")).toInt(), 4);
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM DT_客户单价 WHERE 产品编号 = 'GG-20'")).toInt(), 1);
}

void TstChanPinStore::pickListsTrimmedInTableOrder()
{
    test::TestEnv env;
    for (const char* n : {" 箱 ", "个", "件"})
        env.db().exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES (?, '计量单位')"), {QString::fromUtf8(n)});
    env.db().exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES ('红', '颜色')"));
    env.db().exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES ('五金', '产品类别')"));
    ChanPinStore store(env.db());
    QCOMPARE(store.pickList(QStringLiteral("计量单位")), split("箱,个,件"));
    QCOMPARE(store.categories(), split("五金"));
}

QTEST_GUILESS_MAIN(TstChanPinStore)
#include "tst_chanpinstore.moc"
