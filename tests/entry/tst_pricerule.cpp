// The price rule of a picked product, the cells a pick writes, and the lists
// behind the entry window's drop-downs, without a window.
#include "TestEnv.h"

#include "entry/PriceRule.h"
#include "entry/StagingStore.h"

#include <QTest>

using namespace orl;

namespace {

// The old row is deleted first, so a setting ends up with one value whatever the database held
// before. Passing nullopt only deletes, which is how the "missing" cases are made.
void setSetting(Database& db, const QString& name, const std::optional<QString>& value)
{
    db.exec(QStringLiteral("DELETE FROM DT_单据参数 WHERE 参数名称 = ?"), {name});
    if (value)
        db.exec(QStringLiteral("INSERT INTO DT_单据参数 (参数名称, 参数值) VALUES (?, ?)"), {name, *value});
}

// Unit, cost and category are the same for all products, so only the columns a filter searches,
// the price, the remark and the state vary between tests.
void addProduct(Database& db, const QString& code, const QString& name, const QString& spec, const QString& py,
                double price, const QString& remark = QString(), const QString& state = QStringLiteral("有效"))
{
    // 序号 is not given here; the database numbers the product itself. The tests that check order
    // therefore depend on the order of their addProduct calls, or set 序号 afterwards.
    db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 拼音码, 产品名称, 规格, 单位, 单价, 成本价, 产品类别, "
                           "备注, 状态) VALUES (?, ?, ?, ?, '个', ?, 1.25, '五金', ?, ?)"),
            {code, py, name, spec, price, remark, state});
}

// Products whose texts try the in-memory LIKE: ASCII case, wildcards in the
// data, quotes, a character beyond ASCII, and one product all NULL.
void addFilterProducts(Database& db)
{
    // The upper-case "M6" here and the lower-case "m6x20" of C3 must both answer the filters "m"
    // and "M6".
    addProduct(db, "A1", "螺丝", "M6", "LS", 0.5);
    // The underscore belongs to the code itself. The filter "b_" still reads it as a wildcard and
    // matches because some character follows the b.
    addProduct(db, "b_2", "扳手", "8寸", "BS", 20);
    addProduct(db, "C3", "螺母 5' 水", "m6x20", "LM", 0.3);
    // "Ä" tells ASCII case folding from full Unicode folding: with only ASCII case ignored, the
    // filter "ä" must not find it. The percent sign in the name is plain data.
    addProduct(db, "D4", "Ärger 100%", "Ä", "AG", 1);
    db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号) VALUES ('N5')")); // other columns NULL
}

// Writes a note with a single line. The header and the line are joined by the note number, so each
// call needs a number of its own.
void addNote(Database& db, const QString& no, const QString& customer, const QString& state,
             const QString& product, double price)
{
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称, 单据状态) VALUES (?, ?, ?)"),
            {no, customer, state});
    db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品编号, 单价) VALUES (?, ?, ?)"),
            {no, product, price});
}

// The record lives in memory only and is not a row of DT_产品档案. Its price "12.5" is what rule 1
// must give back, formatted, as "12.50".
ProductRecord product(const QString& code = QStringLiteral("P1"), const QString& price = QStringLiteral("12.5"))
{
    ProductRecord p;
    p.chanPinBianHao = code;
    p.chanPinMingCheng = QStringLiteral("螺丝");
    p.guiGe = QStringLiteral("M6");
    p.danWei = QStringLiteral("个");
    p.danJia = price;
    p.chengBenJia = QStringLiteral("1.25");
    p.chanPinLeiBie = QStringLiteral("五金");
    // A remark that is not empty, so that a copied remark can be told from one left out.
    p.beiZhu = QStringLiteral("镀锌");
    return p;
}

// Keeps the order of the list, so a comparison checks which products are listed and also their
// order. A product without a code appears as an empty text.
QStringList codes(const QList<ProductRecord>& list)
{
    QStringList out;
    for (const ProductRecord& p : list)
        out << p.chanPinBianHao;
    return out;
}

} // namespace

// Qt runs each function ending in _data first and then calls the slot of the same name once per
// row. Every call builds its own TestEnv, so no row sees the data or the settings of another.
class TestPriceRule : public QObject {
    Q_OBJECT
private slots:
    void unitPrice_data();
    void unitPrice();
    void unreadablePrice_data();
    void unreadablePrice();
    void storedCustomerPrice_data();
    void storedCustomerPrice();
    void pickCellsFollowTheRemarkSetting_data();
    void pickCellsFollowTheRemarkSetting();
    void productListFilterAndOrder();
    void singleCustomerScope();
    void keptListAgreesWithTheTable();
    void keptListFollowsTyping_data();
    void keptListFollowsTyping();
    void pickListOfAKind();
};

// The possible sources hold different figures: 12.5 in the product, 9.8 for the customer, 11 on
// the last valid note and 15 on voided ones. The expected text thus shows which source answered.
void TestPriceRule::unitPrice_data()
{
    // QFETCH needs exactly the type declared here. The optional cells are therefore wrapped in O
    // below, while plain literals are enough for the QString columns.
    QTest::addColumn<std::optional<QString>>("rule");
    QTest::addColumn<std::optional<QString>>("format");
    QTest::addColumn<QString>("customerCode");
    QTest::addColumn<QString>("customerName");
    QTest::addColumn<QString>("expected");
    using O = std::optional<QString>;
    const QString k1 = QStringLiteral("K1"), jia = QStringLiteral("甲");
    QTest::newRow("0: zero") << O("0") << O("#0.00") << k1 << jia << "0.00";
    // The zero goes through the format as well; a fixed "0.00" would pass the row above and fail
    // here.
    QTest::newRow("0: zero in three places") << O("0") << O("#0.000") << k1 << jia << "0.000";
    QTest::newRow("1: product price") << O("1") << O("#0.00") << k1 << jia << "12.50";
    QTest::newRow("2: customer price") << O("2") << O("#0.00") << k1 << jia << "9.80";
    // K2 has no row in DT_客户单价. That counts as a price of zero and not as an error, unlike a row
    // whose price is NULL.
    QTest::newRow("2: customer without a price") << O("2") << O("#0.00") << "K2" << jia << "0.00";
    QTest::newRow("2: no customer code") << O("2") << O("#0.00") << "" << jia << "0.00";
    // 甲 bought at 11 on note A1 and at 15 on A2, which is voided. Taking simply the latest note
    // would give 15.00.
    QTest::newRow("3: last price, later voided note ignored") << O("3") << O("#0.00") << k1 << jia << "11.00";
    QTest::newRow("3: only a voided sale") << O("3") << O("#0.00") << k1 << "乙" << "0.00";
    QTest::newRow("3: never sold") << O("3") << O("#0.00") << k1 << "丙" << "0.00";
    QTest::newRow("missing rule: product price") << O() << O("#0.0") << k1 << jia << "12.5";
    QTest::newRow("unknown rule: product price") << O("9") << O("#0.00") << k1 << jia << "12.50";
    // The setting is compared as it stands. If it were trimmed, " 0" would become rule 0 and the
    // price 0.00 instead of 12.50.
    QTest::newRow("rule with a blank is not a rule") << O(" 0") << O("#0.00") << k1 << jia << "12.50";
    QTest::newRow("missing format: #0.00") << O("1") << O() << k1 << jia << "12.50";
}

void TestPriceRule::unitPrice()
{
    QFETCH(std::optional<QString>, rule);
    QFETCH(std::optional<QString>, format);
    QFETCH(QString, customerCode);
    QFETCH(QString, customerName);
    QFETCH(QString, expected);
    test::TestEnv env;
    Database& db = env.db();
    // Both settings are written before the PriceRule is built, so the test holds whether they are
    // read on construction or on the call.
    setSetting(db, QStringLiteral("产品单价"), rule);
    setSetting(db, QStringLiteral("单价格式"), format);
    // These rows are the same for every case; only the settings and the customer passed in differ.
    db.exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES ('P1', 'K1', '9.8')"));
    addNote(db, QStringLiteral("A1"), QStringLiteral("甲"), QStringLiteral("已打印"), QStringLiteral("P1"), 11);
    addNote(db, QStringLiteral("A2"), QStringLiteral("甲"), QStringLiteral("已作废"), QStringLiteral("P1"), 15);
    addNote(db, QStringLiteral("A3"), QStringLiteral("乙"), QStringLiteral("已作废"), QStringLiteral("P1"), 15);

    std::optional<PriceError> priceError;
    QCOMPARE(PriceRule(db).unitPrice(product(), customerCode, customerName, &priceError), expected);
    // Finding no price is a normal answer, so even the cases that expect 0.00 must leave the error
    // unset.
    QVERIFY(!priceError);
    QVERIFY(env.prompt.shown.isEmpty());
}

// The sql column damages the source a rule reads. The error column is only a part of the message,
// since for a missing table or view the rest of the wording is left open.
void TestPriceRule::unreadablePrice_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("error");
    // Here the row exists but its price is NULL, which must be reported rather than turned into
    // 0.00.
    QTest::newRow("Null customer price") << "2"
                                         << "INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES ('P1', 'K1', NULL)"
                                         << "getKeHuDanJia" << "无效使用 Null";
    QTest::newRow("no customer price table") << "2" << "DROP TABLE DT_客户单价" << "getKeHuDanJia" << "DT_客户单价";
    QTest::newRow("no statistics view") << "3" << "DROP VIEW DV_统计基表" << "getLastDanJia" << "DV_统计基表";
}

void TestPriceRule::unreadablePrice()
{
    // The pick still fills the line, its price left empty; the lookup that
    // failed and its error are answered for the window to show, never shown
    // here.
    QFETCH(QString, rule);
    QFETCH(QString, sql);
    QFETCH(QString, procedure);
    QFETCH(QString, error);
    test::TestEnv env;
    Database& db = env.db();
    setSetting(db, QStringLiteral("产品单价"), rule);
    setSetting(db, QStringLiteral("单价格式"), QStringLiteral("#0.00"));
    // Runs after the settings are stored, so that nothing but the price lookup meets the damage.
    db.exec(sql);
    std::optional<PriceError> priceError;
    const PriceRule::Cells cells = PriceRule(db).pickCells(product(), "K1", "甲", PriceRule::From::Picker, &priceError);
    // QVERIFY leaves the function when it fails, so the lines below never dereference an empty
    // optional.
    QVERIFY(priceError);
    QCOMPARE(priceError->procedure, procedure);
    QVERIFY2(priceError->text.contains(error), qPrintable(priceError->text));
    // Five product cells up to the price, then cost and category. The picker adds no remark, so
    // the count is 7 and the price stands at index 4.
    QCOMPARE(cells.size(), 7);
    // The price cell must be present with an empty text, not dropped from the list. The outer
    // parentheses keep the comma inside the pair from splitting the macro's arguments.
    QCOMPARE(cells.at(4), (std::pair<int, QString>{col::DanJia, QString()}));
    QCOMPARE(cells.at(0).second, QStringLiteral("P1"));
    QVERIFY(env.prompt.shown.isEmpty());
}

void TestPriceRule::storedCustomerPrice_data()
{
    // A QVariant column lets one row bind a text and another a number to the same SQL parameter.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected"); // empty: refused, with an error naming the value
    QTest::newRow("plain") << QVariant(QStringLiteral("9.8")) << "9.80";
    QTest::newRow("stored as a number") << QVariant(12.5) << "12.50";
    QTest::newRow("blanks around") << QVariant(QStringLiteral(" 7 ")) << "7.00";
    QTest::newRow("exponent") << QVariant(QStringLiteral("1e2")) << "100.00";
    // The decimals of "#0.00" are a minimum: 0.335 keeps its third decimal, while 9.8 above is
    // padded to 9.80.
    QTest::newRow("more decimals than the format") << QVariant(QStringLiteral("0.335")) << "0.335";
    // This is what 0.1 + 0.2 gives in binary floating point. Keeping every decimal would show all
    // seventeen of them, so such noise has to be dropped before the decimals are counted.
    QTest::newRow("binary noise") << QVariant(QStringLiteral("0.30000000000000004")) << "0.30";
    // Typed through a full-width input method before prices were checked.
    QTest::newRow("full-width digits") << QVariant(QStringLiteral("１２３")) << "123.00";
    QTest::newRow("full-width point and sign, ideographic blanks")
        << QVariant(QStringLiteral("\u3000－１２．５\u3000")) << "-12.50";
    // No number: never 0.00, nor the leading digits, 16 or 12.
    QTest::newRow("words") << QVariant(QStringLiteral("面议")) << "";
    // A comma is not skipped as a thousands separator: the value is refused, and neither 1 nor
    // 1234.5 is filled in.
    QTest::newRow("grouping") << QVariant(QStringLiteral("1,234.5")) << "";
    QTest::newRow("hexadecimal") << QVariant(QStringLiteral("&H10")) << "";
    // Blanks are removed only at the ends, as in " 7 " above. Removing inner ones too would turn
    // "1 2" into 12.
    QTest::newRow("a blank inside") << QVariant(QStringLiteral("1 2")) << "";
    QTest::newRow("a full-width blank inside") << QVariant(QStringLiteral("１\u3000２")) << "";
    QTest::newRow("with a unit") << QVariant(QStringLiteral("12kg")) << "";
    QTest::newRow("empty") << QVariant(QStringLiteral("")) << "";
}

// A customer price kept as text is read as the figure it stands for; one
// that is no number leaves the price empty and says why.
void TestPriceRule::storedCustomerPrice()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    test::TestEnv env;
    Database& db = env.db();
    setSetting(db, QStringLiteral("产品单价"), QStringLiteral("2"));
    setSetting(db, QStringLiteral("单价格式"), QStringLiteral("#0.00"));
    db.exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES ('P1', 'K1', ?)"), {stored});
    std::optional<PriceError> priceError;
    QCOMPARE(PriceRule(db).unitPrice(product(), "K1", "甲", &priceError), expected);
    if (expected.isEmpty()) {
        QVERIFY(priceError);
        QCOMPARE(priceError->procedure, QStringLiteral("getKeHuDanJia"));
        // The message quotes the value exactly as stored, with any blanks or full-width
        // characters, so the user can recognise it in the price table.
        QCOMPARE(priceError->text, QStringLiteral("产品P1的客户单价“%1”不是数字，单价未填入，请在“设置单价”中改正")
                                       .arg(stored.toString()));
    } else {
        // The description may be evaluated even when the check holds, so the conditional keeps an
        // empty optional from being dereferenced.
        QVERIFY2(!priceError, qPrintable(priceError ? priceError->text : QString()));
    }
    QVERIFY(env.prompt.shown.isEmpty());
}

void TestPriceRule::pickCellsFollowTheRemarkSetting_data()
{
    QTest::addColumn<std::optional<QString>>("remarks");
    // The enum travels through the table as an int and is cast back to PriceRule::From at the
    // call.
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("copied");
    const int drop = int(PriceRule::From::DropDown), picker = int(PriceRule::From::Picker);
    QTest::newRow("drop-down, 设为空白") << std::optional<QString>("设为空白") << drop << false;
    QTest::newRow("drop-down, 从产品档案中提取") << std::optional<QString>("从产品档案中提取") << drop << true;
    // Without the setting a drop-down pick copies the remark, the same as with 从产品档案中提取.
    QTest::newRow("drop-down, setting missing") << std::optional<QString>() << drop << true;
    // The setting says to copy, yet the picker leaves the remark out: the way of picking outweighs
    // the setting.
    QTest::newRow("picker never copies") << std::optional<QString>("从产品档案中提取") << picker << false;
}

void TestPriceRule::pickCellsFollowTheRemarkSetting()
{
    QFETCH(std::optional<QString>, remarks);
    QFETCH(int, from);
    QFETCH(bool, copied);
    test::TestEnv env;
    Database& db = env.db();
    setSetting(db, QStringLiteral("备注显示方式"), remarks);
    // Rule 0 needs neither a customer price nor an earlier note, so the price cell is known
    // without further data.
    setSetting(db, QStringLiteral("产品单价"), QStringLiteral("0"));
    setSetting(db, QStringLiteral("单价格式"), QStringLiteral("#0.000"));

    // The order of the cells is part of the check. A copied remark comes between price and cost,
    // giving eight cells instead of seven.
    PriceRule::Cells expected{{col::ChanPinBianHao, "P1"}, {col::ChanPinMingCheng, "螺丝"}, {col::GuiGe, "M6"},
                              {col::DanWei, "个"},        {col::DanJia, "0.000"}};
    if (copied)
        expected.append({col::BeiZhu, QStringLiteral("镀锌")});
    // The cost follows 单价格式 too: 1.25 under "#0.000" becomes 1.250.
    expected.append({col::ChengBenJia, QStringLiteral("1.250")});
    expected.append({col::ChanPinLeiBie, QStringLiteral("五金")});
    QCOMPARE(PriceRule(db).pickCells(product(), "K1", "甲", PriceRule::From(from)), expected);
}

void TestPriceRule::productListFilterAndOrder()
{
    test::TestEnv env;
    Database& db = env.db();
    setSetting(db, QStringLiteral("产品选择范围"), QStringLiteral("所有产品"));
    addProduct(db, "B2", "扳手", "8寸", "BS", 20);
    addProduct(db, "A1", "螺丝", "M6", "LS", 0.5, QString(), QStringLiteral("无效"));
    addProduct(db, "C3", "5' 水管", "DN20", "SG", 7);
    // B2 was entered first and would lead the list. With 序号 100 it must come last, behind the
    // product without a code at 50.
    db.exec(QStringLiteral("UPDATE DT_产品档案 SET 序号 = 100 WHERE 产品编号 = 'B2'"));
    // No code, name, 规格 or 拼音码.
    db.exec(QStringLiteral("INSERT INTO DT_产品档案 (序号, 单位, 单价) VALUES (50, '个', 4)"));

    // Unfiltered: every product in 序号 order, void ones and the one without
    // any searched value included.
    QCOMPARE(codes(entrylists::products(db, QString(), "")), (QStringList{"A1", "C3", "", "B2"}));
    // A filter matches anywhere in 拼音码, 产品名称, 产品编号 or 规格.
    QCOMPARE(codes(entrylists::products(db, "bs", "")), QStringList{"B2"});
    // A1 is void and still found, so a filter does not drop void products either.
    QCOMPARE(codes(entrylists::products(db, "螺", "")), QStringList{"A1"});
    QCOMPARE(codes(entrylists::products(db, "c3", "")), QStringList{"C3"});
    QCOMPARE(codes(entrylists::products(db, "寸", "")), QStringList{"B2"});
    // Blanks around the filter are cut off; taken literally, "  m6  " would match nothing.
    QCOMPARE(codes(entrylists::products(db, "  m6  ", "")), QStringList{"A1"});
    // A quote is taken literally.
    QCOMPARE(codes(entrylists::products(db, "5' 水", "")), QStringList{"C3"});
    // The filter reaches the query as plain text. If it were read as SQL, its always-true
    // condition would list every product.
    QCOMPARE(codes(entrylists::products(db, "' or '1'='1", "")), QStringList{});
    // Blanks only: every product with a searched value.
    QCOMPARE(codes(entrylists::products(db, "   ", "")), (QStringList{"A1", "C3", "B2"}));

    const QList<ProductRecord> one = entrylists::products(db, "扳手", "");
    // The count is checked first because a failing QCOMPARE returns, and one[0] on an empty list
    // would be out of range.
    QCOMPARE(one.size(), 1);
    // The list carries the figure as stored, "20" and not "20.00"; the price format is applied
    // only when a product is picked.
    QCOMPARE(one[0].danJia, QStringLiteral("20"));
    QCOMPARE(one[0].chengBenJia, QStringLiteral("1.25"));
    QVERIFY(one[0].xuHao > 0);

    // The drop-down's keys list the same products in the same order, and a
    // product read by its key is the listed one.
    for (const QString& filter : {QString(), QStringLiteral("M"), QStringLiteral("5'"), QStringLiteral("  ")}) {
        // Collected anew for each filter from the full records, to be compared with what the key
        // query returns.
        QList<qint64> keys;
        for (const ProductRecord& p : entrylists::products(db, filter, ""))
            keys << p.xuHao;
        QCOMPARE(entrylists::productKeys(db, filter, ""), keys);
    }
    const auto read = entrylists::product(db, one[0].xuHao);
    QVERIFY(read);
    QCOMPARE(read->chanPinMingCheng, QStringLiteral("扳手"));
    QCOMPARE(read->danJia, QStringLiteral("20"));
    // An unknown key gives an empty result and not a blank product.
    QVERIFY(!entrylists::product(db, 999999));
}

void TestPriceRule::singleCustomerScope()
{
    test::TestEnv env;
    Database& db = env.db();
    setSetting(db, QStringLiteral("产品选择范围"), QStringLiteral("单一客户产品"));
    addProduct(db, "A1", "螺丝", "M6", "LS", 0.5);
    addProduct(db, "B2", "扳手", "8寸", "BS", 20);
    addProduct(db, "C3", "螺母", "M6", "LM", 0.3);
    // K1 has prices for A1 and B2 and K2 has one for C3, so each customer's list must leave
    // something out.
    db.exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES ('A1', 'K1', '1'), ('B2', 'K1', '2'),"
                           " ('C3', 'K2', '3')"));

    // In entry order, though products are indexed by code.
    db.exec(QStringLiteral("UPDATE DT_产品档案 SET 产品编号 = 'Z9' WHERE 产品编号 = 'A1'"));
    // The price row refers to the product by its code, so both tables are renamed together;
    // otherwise the product would drop out of K1's list. As Z9 sorts behind B2, reading in code
    // order would give B2, Z9.
    db.exec(QStringLiteral("UPDATE DT_客户单价 SET 产品编号 = 'Z9' WHERE 产品编号 = 'A1'"));
    QCOMPARE(codes(entrylists::products(db, QString(), "K1")), (QStringList{"Z9", "B2"}));
    db.exec(QStringLiteral("UPDATE DT_产品档案 SET 产品编号 = 'A1' WHERE 产品编号 = 'Z9'"));
    db.exec(QStringLiteral("UPDATE DT_客户单价 SET 产品编号 = 'A1' WHERE 产品编号 = 'Z9'"));
    QCOMPARE(codes(entrylists::products(db, QString(), "K1")), (QStringList{"A1", "B2"}));
    // C3 is named 螺母 and matches the filter as well, but only K2 has a price for it.
    QCOMPARE(codes(entrylists::products(db, "螺", "K1")), QStringList{"A1"});
    QCOMPARE(codes(entrylists::products(db, QString(), "K9")), QStringList{});
    QCOMPARE(codes(entrylists::products(db, QString(), "")), QStringList{});
    // The customer code is compared as plain text too; read as SQL it would list the products of
    // every customer.
    QCOMPARE(codes(entrylists::products(db, QString(), "x' or '1'='1")), QStringList{});
}

void TestPriceRule::keptListAgreesWithTheTable()
{
    // The drop-down matches typed filters in memory; it must list what the
    // table's LIKE lists: ASCII case ignored, % and _ as wildcards, NULL
    // columns never matching, other characters taken as they are.
    test::TestEnv env;
    Database& db = env.db();
    addFilterProducts(db);
    // One object serves all the filters below, while productKeys asks the table anew each time and
    // so provides the expected answer.
    entrylists::ProductKeyFilter kept;
    QCOMPARE(kept.keys(db, QString(), ""), entrylists::productKeys(db, QString(), ""));
    for (const char* f : {"m", "M6", "螺", "螺母", "b_", "b%2", "_", "%", "5'", "' or '1'='1", "ä", "Ä", "100%",
                          "  m6  ", "   ", "n", "x", "6x2", "m_x"}) {
        const QString filter = QString::fromUtf8(f);
        QCOMPARE(kept.keys(db, filter, ""), entrylists::productKeys(db, filter, ""));
    }
    // A product added later shows once the list is read again.
    addProduct(db, "E5", "新螺丝", "M8", "XLS", 2);
    // The kept list does not notice the insert by itself; it has to be cleared before E5 can
    // appear.
    kept.clear();
    QCOMPARE(kept.keys(db, QStringLiteral("螺丝"), ""), entrylists::productKeys(db, QStringLiteral("螺丝"), ""));
    // Agreement alone would also hold if both sides were empty. The two matches are 螺丝 and 新螺丝; 螺母
    // does not contain the filter.
    QCOMPARE(kept.keys(db, QStringLiteral("螺丝"), "").size(), 2);
}

void TestPriceRule::keptListFollowsTyping_data()
{
    // Filters given one after another to the same kept list: it reuses what
    // earlier filters matched, and must still list what the table lists.
    QTest::addColumn<QStringList>("filters");
    // Each filter extends the one before, so its matches can only shrink: "m6" finds A1, C3 and
    // E5, and "m6x" only C3 and E5.
    QTest::newRow("typing on") << QStringList{"m", "m6", "m6x", "m6x20"};
    // The list must grow again: A1 with "M6" is missing from the matches of "m6x" and has to
    // return for "m6".
    QTest::newRow("backspace") << QStringList{"m6x", "m6", "m"};
    QTest::newRow("case changes") << QStringList{"M", "m6", "M6X"};
    // 扳 shares nothing with the words before it, so searching only within the matches of 螺母 would
    // find nothing.
    QTest::newRow("a word typed again") << QStringList{"螺", "螺母", "扳", "螺", "螺丝"};
    QTest::newRow("wildcard after text") << QStringList{"b", "b_", "b_2", "b%2"};
    // "b" is contained in "b_" but matches more, since it asks for no further character. The
    // earlier matches may not simply be reused as the full answer.
    QTest::newRow("text after wildcard") << QStringList{"_", "b_", "b"};
    // "螺母_5" needs the underscore to stand for the blank in C3's name, and "Ä_" finds D4 by its
    // name, because the 规格 "Ä" has nothing after it.
    QTest::newRow("one character for _") << QStringList{"螺", "螺_", "_丝", "螺母_5", "Ä_"};
    QTest::newRow("blanks, then text") << QStringList{"  ", "m", "  m6 "};
    // "l" and "ls" match in 拼音码 while "m6x" matches in 规格, so what was learned about one column
    // may not settle another.
    QTest::newRow("a text in another column") << QStringList{"l", "ls", "lm", "m6x"};
}

void TestPriceRule::keptListFollowsTyping()
{
    QFETCH(QStringList, filters);
    test::TestEnv env;
    Database& db = env.db();
    addFilterProducts(db);
    // E5 shares 螺丝 with A1 and "m6x20" with C3, so several of the typed filters have more than one
    // match to keep.
    addProduct(db, "E5", "螺丝刀", "M6X200", "LSD", 3);
    // Created once per row of filters and never cleared, so each filter meets what the earlier
    // ones left behind.
    entrylists::ProductKeyFilter kept;
    for (const QString& filter : filters)
        QCOMPARE(kept.keys(db, filter, ""), entrylists::productKeys(db, filter, ""));
}

void TestPriceRule::pickListOfAKind()
{
    test::TestEnv env;
    Database& db = env.db();
    // Removes any entries the database starts with, so the lists below hold only the three rows
    // inserted here.
    db.exec(QStringLiteral("DELETE FROM DT_基础资料"));
    db.exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES ('箱', '计量单位'), ('红', '颜色'), ('个', '计量单位')"));
    // A null kind falls back to 计量单位. The result keeps the order of entry, with 颜色 left out in
    // between.
    QCOMPARE(entrylists::pickList(db, QString()), (QStringList{"箱", "个"}));
    QCOMPARE(entrylists::pickList(db, QStringLiteral("颜色")), QStringList{"红"});
    // A lone quote would break a statement put together from text; here it is just a kind without
    // entries.
    QCOMPARE(entrylists::pickList(db, QStringLiteral("'")), QStringList{});
}

QTEST_MAIN(TestPriceRule)
#include "tst_pricerule.moc"
