// Product file without windows: the list statements (search, category,
// customer, show all), the dialog's input check, the price rule and what a
// save stores.
#include "TestEnv.h"

#include "masterdata/ChanPinStore.h"
#include "masterdata/KeHuDanJiaStore.h"
#include "services/Settings.h"

#include <QtTest>

using namespace orl;

namespace {

// One product as UTF-8 literals, filled by position in the table below; the initials are kept in a
// separate array.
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
    // The order of these rows decides the 序号. The tests address products by it: update uses 2 for
    // 螺母 and remove uses 3 for 钢管.
    const Seed rows[] = {{"LS-06", "螺丝", "M6", "五金", "有效"},
                         {"LM-06", "螺母", "M6x1", "五金", "有效"},
                         {"GG-20", "钢管", "DN20", "管材", "有效"},
                         {"SN-425", "水泥", "P.O42.5", "建材", "有效"},
                         {"TS-1", "铁丝", "1mm", "五金", "无效"}};
    // Runs parallel to rows, one entry for each product at the same position. A new product needs
    // an entry here too, or the index would run past the end.
    const char* initials[] = {"LS", "LM", "GG", "SN", "TS"};
    int i = 0;
    for (const Seed& s : rows) {
        // The index advances once per product, inside the list of bound values. Unit, price and
        // cost are the same for all five products, since the list tests do not look at them.
        db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 拼音码, 产品名称, 规格, 单位, 单价, 成本价, "
                               "产品类别, 备注, 状态) VALUES (?, ?, ?, ?, '个', 1.5, 1, ?, '', ?)"),
                {QString::fromUtf8(s.code), QString::fromUtf8(initials[i++]), QString::fromUtf8(s.name),
                 QString::fromUtf8(s.spec), QString::fromUtf8(s.category), QString::fromUtf8(s.state)});
    }
    // GG-20 goes in before LS-06, so that a list in the order of the price rows would differ from
    // the expected 螺丝, 钢管.
    db.exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES ('GG-20', 'K01', '30')"));
    db.exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES ('LS-06', 'K01', '0.2')"));
}

// Runs a list statement with its own parameters and keeps the order of the rows, so a comparison
// covers the sorting of the statement too.
QStringList names(Database& db, const BoundSql& q)
{
    QStringList out;
    for (const QSqlRecord& r : db.rows(q.sql, q.params))
        out << r.value(QStringLiteral("产品名称")).toString();
    return out;
}

// An empty text gives an empty list and not one empty name, so it can stand for a search without
// hits.
QStringList split(const char* s)
{
    const QString t = QString::fromUtf8(s);
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char(','));
}

// This only changes an existing row; without a 单价格式 row the statement would have no effect.
void setPriceFormat(Database& db, const QString& format)
{
    db.exec(QStringLiteral("UPDATE DT_单据参数 SET 参数值 = ? WHERE 参数名称 = '单价格式'"), {format});
}

// A small input that can be saved: name, both prices and the active state. The prices stay text,
// as typed, since turning them into numbers is part of what is tested. The other fields keep the
// defaults of ProductInput.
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

// The tests work on the statements, the checks and the store directly, without a window. Each test
// that touches the database builds its own TestEnv, so a count of rows starts from what that test
// wrote.
class TstChanPinStore : public QObject {
    Q_OBJECT
private slots:
    void listQueries_data();
    void listQueries();
    void listColumnsInOrder();
    void inputCheck_data();
    void inputCheck();
    void priceRule_data();
    void priceRule();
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
    // Selects the builder in listQueries: jiazai, search or category, with anything else taken as
    // customer.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("arg");   // category / customer code; "*" = 显示全部产品
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("reload, empty text: all in 序号 order")
        << "jiazai" << "" << "" << split("螺丝,螺母,钢管,水泥,铁丝");
    // A lower-case l is found in LS and LM, but not in GG, SN or TS.
    QTest::newRow("reload matches initials, any case") << "jiazai" << "l" << "" << split("螺丝,螺母");
    // Two products have M6 in their 规格. The empty result shows that a reload compares only the
    // initials and the name.
    QTest::newRow("reload does not look at 规格") << "jiazai" << "M6" << "" << QStringList();
    QTest::newRow("reload matches the name") << "jiazai" << "钢" << "" << split("钢管");
    // The same text as in the reload above now finds both products, since the search includes 规格.
    QTest::newRow("search finds 规格") << "search" << "M6" << "" << split("螺丝,螺母");
    // 425 is part of the code SN-425. The 规格 P.O42.5 of the same product does not contain it,
    // because of the point.
    QTest::newRow("search finds 产品编号") << "search" << "425" << "" << split("水泥");
    // The percent sign keeps its meaning as a LIKE wildcard, so it matches each product instead of
    // looking for a literal %.
    QTest::newRow("search % matches everything") << "search" << "%" << "" << split("螺丝,螺母,钢管,水泥,铁丝");
    QTest::newRow("search with a quote is a plain text") << "search" << "'" << "" << QStringList();
    QTest::newRow("inactive products are listed") << "search" << "铁" << "" << split("铁丝");
    // 铁丝 is included although its state is 无效, since the category filter does not look at the
    // state.
    QTest::newRow("category alone") << "category" << "" << "五金" << split("螺丝,螺母,铁丝");
    QTest::newRow("category and text") << "category" << "LM" << "五金" << split("螺母");
    // Both M6 products belong to 五金, so an empty list can only mean that 规格 is left out of this
    // comparison.
    QTest::newRow("category ignores 规格") << "category" << "M6" << "五金" << QStringList();
    // The category is lifted while the text still applies: s occurs in LS, SN and TS.
    QTest::newRow("category show all, with text") << "category" << "s" << "*" << split("螺丝,水泥,铁丝");
    QTest::newRow("category without products") << "category" << "" << "电器" << QStringList();
    QTest::newRow("customer alone") << "customer" << "" << "K01" << split("螺丝,钢管");
    // Both filters apply together: K01 has prices for 螺丝 and 钢管, and g leaves the one with the
    // initials GG.
    QTest::newRow("customer and text") << "customer" << "g" << "K01" << split("钢管");
    QTest::newRow("customer without prices") << "customer" << "" << "K02" << QStringList();
    // The code is passed as a bound value, so the quote leads to an unknown customer and not to a
    // broken statement.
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
    // Show all is passed as no value at all. An empty string would be a different thing, a filter
    // on an empty category or code.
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
    // The counting statement is made from q and is run with the parameters of q, so countQuery has
    // to keep the placeholders and their order. The count must agree with the rows listed.
    QCOMPARE(env.db().scalar(masterdata::countQuery(q).sql, q.params).toInt(), int(expected.size()));
}

void TstChanPinStore::listColumnsInOrder()
{
    test::TestEnv env;
    seed(env.db());
    const auto q = ChanPinQueries::search(QString());
    // The column names are taken from the result itself, in the order in which the statement
    // selects them.
    const QSqlRecord r = env.db().run(q.sql, q.params).record();
    QStringList columns;
    for (int i = 0; i < r.count(); ++i)
        columns << r.fieldName(i);
    // The window's headings are compared with the same eleven names in the same order, so both
    // tests change together.
    QCOMPARE(columns, split("序号,产品编号,拼音码,产品名称,规格,单位,单价,成本价,产品类别,备注,状态"));
}

void TstChanPinStore::inputCheck_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("message");   // empty = valid
    QTest::addColumn<int>("box");

    // All three are missing, and only the first problem is answered: the name, box 1.
    QTest::newRow("everything empty") << "" << "" << "" << "产品名称不能为空" << 1;
    QTest::newRow("blank name") << "   " << "1" << "1" << "产品名称不能为空" << 1;
    // An empty price is reported although the cost "x" is no number, as the checks for empty
    // values come before those for numbers.
    QTest::newRow("empty price before bad cost") << "a" << "" << "x" << "产品单价不能为空" << 4;
    QTest::newRow("empty cost") << "a" << "1" << " " << "产品成本价不能为空" << 5;
    QTest::newRow("ideographic blanks only") << "a" << "\u3000\u3000" << "1" << "产品单价不能为空" << 4;
    // Neither is a number, and the price is the one named.
    QTest::newRow("bad price before bad cost") << "a" << "abc" << "x" << "单价必须为数字" << 4;
    QTest::newRow("bad cost") << "a" << "1" << "1元" << "成本价必须为数字" << 5;
    // A negative price and a cost of zero are both accepted. The -1 is not compared, because the
    // test stops once it finds no problem.
    QTest::newRow("valid") << "a" << "-5" << "0" << "" << -1;
    // A number is then held to the price rule (priceRule), 单价 before
    // 成本价, after both are found numbers.
    QTest::newRow("price past the limit, bad cost") << "a" << "1234567890123" << "x" << "成本价必须为数字" << 5;
    // 1234567890123 has 13 integer digits, one more than allowed. With a proper cost beside it,
    // this message now appears.
    QTest::newRow("price past the limit") << "a" << "1234567890123" << "1" << "单价的整数部分不能超过12位，请重新输入"
                                          << 4;
    // The cost has 17 significant digits. Rounded to 15 it becomes 0.3, and the message names that
    // number so the user sees what would be stored.
    QTest::newRow("cost with binary noise")
        << "a" << "1" << "0.30000000000000004"
        << "成本价“0.30000000000000004”的有效数字太多，保存后会变成0.3，请减少位数后重新输入" << 5;
}

void TstChanPinStore::inputCheck()
{
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QString, cost);
    QFETCH(QString, message);
    QFETCH(int, box);
    const auto problem = checkProductInput(name, price, cost);
    // No message in the row means that the check has to return nothing.
    if (message.isEmpty()) {
        QVERIFY(!problem);
        return;
    }
    // Has to come before the two comparisons, which read from the returned problem.
    QVERIFY(problem);
    QCOMPARE(problem->message, message);
    QCOMPARE(problem->box, box);
}

void TstChanPinStore::priceRule_data()
{
    QTest::addColumn<QString>("field");      // 单价 or 成本价 of a product
    QTest::addColumn<QString>("text");       // as typed or read from a sheet's text cell
    QTest::addColumn<int>("fault");          // PriceFault
    QTest::addColumn<QString>("refusal");    // of a product's price; empty: none
    QTest::addColumn<double>("stored");      // a product's price, when no fault
    QTest::addColumn<QString>("customer");   // refusal of a customer price; empty: kept
    QTest::addColumn<QString>("kept");       // a customer price as kept

    // The codes are held as int because the fault column is an int; the test converts the result
    // of priceFault in the same way.
    const int none = int(PriceFault::None);
    const int noNumber = int(PriceFault::NotANumber);
    const int tooLarge = int(PriceFault::TooLarge);
    const int tooMany = int(PriceFault::TooManyDigits);
    // These helpers build the expected wording. A product's messages name the field, 单价 or 成本价,
    // while a customer's speak of 单价 throughout.
    const auto pastTheLimit = [](const char* field) {
        return QStringLiteral("%1的整数部分不能超过12位，请重新输入").arg(QString::fromUtf8(field));
    };
    // The three texts are the field, the value as the message quotes it and the number it would
    // become. They go in with one arg() call, so nothing inside a typed value is taken for a
    // placeholder.
    const auto becomes = [](const char* field, const char* typed, const char* stored) {
        return QStringLiteral("%1“%2”的有效数字太多，保存后会变成%3，请减少位数后重新输入")
            .arg(QString::fromUtf8(field), QString::fromUtf8(typed), QString::fromUtf8(stored));
    };
    const auto customerTooLarge = [](const char* v) {
        return QStringLiteral("单价“%1”太大：单价的整数部分不能超过12位，请重新输入").arg(QString::fromUtf8(v));
    };
    const auto customerNoNumber = [](const char* v) {
        return QStringLiteral("单价“%1”不是数字，请输入数字（如12.5）").arg(QString::fromUtf8(v));
    };
    // An empty price has no value to quote, so the customer message for it has a wording of its
    // own.
    const QString customerEmpty = QStringLiteral("单价不能为空，请输入数字");

    // Numbers both take: a product stores the number, a customer price keeps
    // the plain figures typed.
    QTest::newRow("plain") << "单价" << "3.50" << none << "" << 3.5 << "" << "3.50";
    // A sign is allowed, and the rule sets no lower limit at zero.
    QTest::newRow("negative") << "单价" << "-5" << none << "" << -5.0 << "" << "-5";
    QTest::newRow("zero") << "成本价" << "0" << none << "" << 0.0 << "" << "0";
    QTest::newRow("blanks around") << "单价" << " 3.14159 " << none << "" << 3.14159 << "" << "3.14159";
    QTest::newRow("blanks around a cost") << "成本价" << " 0.335 " << none << "" << 0.335 << "" << "0.335";
    QTest::newRow("blanks around, two decimals") << "单价" << " 7.25 " << none << "" << 7.25 << "" << "7.25";
    // The number is 0.5, while the customer price keeps .5 as typed, without a zero in front.
    QTest::newRow("no figure before the point") << "成本价" << ".5" << none << "" << 0.5 << "" << ".5";
    // An exponent counts as a number. The product stores 100, the customer price keeps the text
    // 1e2.
    QTest::newRow("an exponent") << "单价" << "1e2" << none << "" << 100.0 << "" << "1e2";
    QTest::newRow("a capital exponent") << "成本价" << "1.5E3" << none << "" << 1500.0 << "" << "1.5E3";
    QTest::newRow("zero with an exponent") << "成本价" << "0e5" << none << "" << 0.0 << "" << "0e5";
    // Twelve digits before the point are the most allowed. With two decimals this makes 14
    // significant digits, still within the 15 that are kept.
    QTest::newRow("12 integer digits") << "单价" << "123456789012.34" << none << "" << 123456789012.34 << ""
                                       << "123456789012.34";
    QTest::newRow("12 integer digits and a half") << "单价" << "123456789012.5" << none << "" << 123456789012.5 << ""
                                                  << "123456789012.5";
    QTest::newRow("12 integer digits of a cost") << "成本价" << "999999999999" << none << "" << 999999999999.0 << ""
                                                 << "999999999999";
    // Without the three zeros in front the integer part has 12 digits, and without those at the
    // end 14 digits are significant. The customer price keeps all the zeros even so.
    QTest::newRow("leading and trailing zeros do not count")
        << "单价" << "000123456789012.3400000" << none << "" << 123456789012.34 << "" << "000123456789012.3400000";
    // The zeros after the point only place the figure; the digits from 1 to the final 5 are 15 in
    // number, which is just allowed.
    QTest::newRow("fifteen digits after zeros") << "单价" << "0.00123456789012345" << none << "" << 0.00123456789012345
                                                << "" << "0.00123456789012345";
    // Four digits before the point and eleven after it, again 15; one more is refused in the row
    // named "16 digits".
    QTest::newRow("fifteen digits") << "单价" << "1234.56789012345" << none << "" << 1234.56789012345 << ""
                                    << "1234.56789012345";
    // Typed through a full-width input method: the plain figures.
    QTest::newRow("full-width figures") << "单价" << "１２．５" << none << "" << 12.5 << "" << "12.5";
    // Full-width digits are turned into ordinary ones before the text is kept, so the customer
    // price holds 123 and not what was typed.
    QTest::newRow("full-width digits") << "单价" << "１２３" << none << "" << 123.0 << "" << "123";
    // The outer blanks are removed and the digit converted, which leaves a plain 3.
    QTest::newRow("full-width between ideographic blanks") << "成本价" << "\u3000３\u3000" << none << "" << 3.0 << ""
                                                           << "3";
    QTest::newRow("full-width point, ideographic blanks") << "单价" << "\u3000１２．５\u3000" << none << "" << 12.5
                                                          << "" << "12.5";
    QTest::newRow("an ideographic blank before") << "单价" << "\u3000１２．５" << none << "" << 12.5 << "" << "12.5";

    // More significant digits than the stored number keeps: refused by both
    // in the same words (a customer price becomes a line's price, a number),
    // naming the number it would become.
    QTest::newRow("more digits than a double keeps")
        << "单价" << "0.1000000000000000055511151231257827" << tooMany
        << becomes("单价", "0.1000000000000000055511151231257827", "0.1") << 0.0
        << becomes("单价", "0.1000000000000000055511151231257827", "0.1") << "";
    // 17 significant digits, as left behind by a sum like 0.1 + 0.2 in binary arithmetic. It is
    // refused instead of being rounded to 0.3 without notice.
    QTest::newRow("binary noise") << "成本价" << "0.30000000000000004" << tooMany
                                  << becomes("成本价", "0.30000000000000004", "0.3") << 0.0
                                  << becomes("单价", "0.30000000000000004", "0.3") << "";
    // Four digits before the point and twelve after it make 16. Rounded to 15, the ending 3456
    // becomes 346, as the message shows.
    QTest::newRow("16 digits") << "单价" << "1234.567890123456" << tooMany
                               << becomes("单价", "1234.567890123456", "1234.56789012346") << 0.0
                               << becomes("单价", "1234.567890123456", "1234.56789012346") << "";
    // The 1 stands in the 17th decimal place, beyond what a double can tell apart from 2, so it
    // would vanish when stored.
    QTest::newRow("a one past the 17th digit") << "成本价" << "2.00000000000000001" << tooMany
                                               << becomes("成本价", "2.00000000000000001", "2") << 0.0
                                               << becomes("单价", "2.00000000000000001", "2") << "";
    // The message quotes the value in ordinary digits, as they are after the conversion, and not
    // in the full-width form typed.
    QTest::newRow("16 full-width digits") << "单价" << "１２３４．５６７８９０１２３４５６" << tooMany
                                          << becomes("单价", "1234.567890123456", "1234.56789012346") << 0.0
                                          << becomes("单价", "1234.567890123456", "1234.56789012346") << "";

    // An integer part longer than a delivery note takes: refused by both.
    QTest::newRow("30 digits") << "单价" << "123456789012345678901234567890" << tooLarge << pastTheLimit("单价") << 0.0
                               << customerTooLarge("123456789012345678901234567890") << "";
    // One digit more than the 12 allowed. It has only 13 significant digits, so its size is the
    // sole reason for the refusal.
    QTest::newRow("13 integer digits") << "单价" << "1234567890123" << tooLarge << pastTheLimit("单价") << 0.0
                                       << customerTooLarge("1234567890123") << "";
    QTest::newRow("13 integer digits and a half") << "单价" << "1234567890123.5" << tooLarge << pastTheLimit("单价")
                                                  << 0.0 << customerTooLarge("1234567890123.5") << "";
    // The integer part as typed has 12 digits, but rounded to two decimals the price is
    // 1000000000000.00, which has 13. The limit therefore applies to the rounded amount.
    QTest::newRow("13 integer digits at the fen") << "单价" << "999999999999.995" << tooLarge << pastTheLimit("单价")
                                                  << 0.0 << customerTooLarge("999999999999.995") << "";
    // The exponent is worked out before counting: -1e12 is -1000000000000 with 13 digits. The sign
    // does not count, and the customer message quotes the text as typed.
    QTest::newRow("negative, with an exponent") << "单价" << "-1e12" << tooLarge << pastTheLimit("单价") << 0.0
                                                << customerTooLarge("-1e12") << "";
    QTest::newRow("negative 13 integer digits of a cost") << "成本价" << "-1234567890123" << tooLarge
                                                          << pastTheLimit("成本价") << 0.0
                                                          << customerTooLarge("-1234567890123") << "";
    // Converted first and then measured, so full-width digits meet the same limit, and the message
    // shows them in ordinary form.
    QTest::newRow("full-width 13 digits") << "单价" << "１２３４５６７８９０１２３" << tooLarge << pastTheLimit("单价")
                                          << 0.0 << customerTooLarge("1234567890123") << "";

    // No number: the product's callers say so in their own words; a
    // customer price names the value.
    QTest::newRow("words") << "单价" << "abc" << noNumber << "" << 0.0 << customerNoNumber("abc") << "";
    // The product's refusal column is empty because priceProblem stays silent about texts that are
    // no number; the store still refuses them, as the test checks.
    QTest::newRow("a letter") << "成本价" << "x" << noNumber << "" << 0.0 << customerNoNumber("x") << "";
    QTest::newRow("minus at the end") << "单价" << "5-" << noNumber << "" << 0.0 << customerNoNumber("5-") << "";
    // The comma is not read as a thousands separator, so 1,000 becomes neither 1000 nor 1.
    QTest::newRow("thousands comma") << "成本价" << "1,000" << noNumber << "" << 0.0 << customerNoNumber("1,000")
                                     << "";
    QTest::newRow("grouping is not read") << "单价" << "1,234.5" << noNumber << "" << 0.0
                                          << customerNoNumber("1,234.5") << "";
    QTest::newRow("a unit") << "成本价" << "1元" << noNumber << "" << 0.0 << customerNoNumber("1元") << "";
    QTest::newRow("a unit in letters") << "单价" << "12kg" << noNumber << "" << 0.0 << customerNoNumber("12kg")
                                       << "";
    // Only the digits are converted: the message quotes 12 in ordinary form followed by the
    // full-width letters as typed.
    QTest::newRow("full-width letters") << "单价" << "１２ｋｇ" << noNumber << "" << 0.0 << customerNoNumber("12ｋｇ")
                                        << "";
    QTest::newRow("a word for the price") << "单价" << "面议" << noNumber << "" << 0.0 << customerNoNumber("面议")
                                          << "";
    QTest::newRow("hexadecimal") << "单价" << "&H10" << noNumber << "" << 0.0 << customerNoNumber("&H10") << "";
    // Blanks are removed at the ends only. One in the middle stays, so the two digits are not
    // joined to 12.
    QTest::newRow("a blank inside") << "单价" << "1 2" << noNumber << "" << 0.0 << customerNoNumber("1 2") << "";
    // The full-width blank between the digits is turned into an ordinary one, which is how it
    // appears in the quoted value.
    QTest::newRow("full-width blank inside") << "单价" << "１\u3000２" << noNumber << "" << 0.0
                                             << customerNoNumber("1 2") << "";
    // An empty text has the fault NotANumber like a word does, but the customer price answers it
    // with the message for an empty value.
    QTest::newRow("empty") << "单价" << "" << noNumber << "" << 0.0 << customerEmpty << "";
    QTest::newRow("blanks") << "单价" << "  " << noNumber << "" << 0.0 << customerEmpty << "";
    QTest::newRow("ideographic blanks") << "成本价" << "\u3000\u3000" << noNumber << "" << 0.0 << customerEmpty
                                        << "";
}

// The one rule of a price, wherever it is typed or read: the shared check
// and what each store makes of the text, a product's price (a number) and
// a customer's (the plain figures as text).
void TstChanPinStore::priceRule()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, fault);
    QFETCH(QString, refusal);
    QFETCH(double, stored);
    QFETCH(QString, customer);
    QFETCH(QString, kept);

    QCOMPARE(int(priceFault(text)), fault);
    // No problem is reported for a text that is no number either, so an empty answer here does not
    // mean that the text can be stored; priceFault has to be asked as well.
    QCOMPARE(priceProblem(field, text).value_or(QString()), refusal);
    // Both prices start as a valid 1 and one of them is replaced below, so a refusal can only come
    // from the text being tested.
    ProductInput in = product(QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("1"));
    const bool danJia = field == QStringLiteral("单价");
    (danJia ? in.danJia : in.chengBenJia) = text;
    QString why;
    try {
        // Turns the input into the values to be stored without needing a database. It throws a
        // DbError for a price it cannot take.
        const ChanPinStore::Values v = ChanPinStore::valuesFor(in);
        // Reaching this line means that nothing was thrown, so the row must be one without a
        // fault.
        QCOMPARE(fault, int(PriceFault::None));
        QCOMPARE(*(danJia ? v.danJia : v.chengBenJia), stored);
    } catch (const DbError& e) {
        why = e.text();
    }
    // The store has to throw exactly when there is a fault. This covers the texts that are no
    // number too, for which the wording is not compared.
    QCOMPARE(why.isEmpty(), fault == int(PriceFault::None));
    if (!refusal.isEmpty())
        QCOMPARE(why, refusal);

    // The same text is now judged as a customer price, whose messages differ and which also
    // reports empty texts and words.
    QCOMPARE(customerPriceProblem(text).value_or(QString()), customer);
    test::TestEnv env;
    KeHuDanJiaStore prices(env.db());
    if (customer.isEmpty()) {
        QVERIFY(prices.add(QStringLiteral("P1"), QStringLiteral("C1"), text, QString()) == KeHuDanJiaStore::Save::Done);
        // The stored value is compared as text, since a customer price keeps its form: 3.50 must
        // not turn into 3.5.
        QCOMPARE(valueText(env.db().scalar(QStringLiteral("SELECT 单价 FROM DT_客户单价"))), kept);
    } else {
        // The store repeats the check itself, so a caller that skips customerPriceProblem is
        // refused all the same, and no row is left behind.
        QVERIFY_THROWS_EXCEPTION(DbError, prices.add(QStringLiteral("P1"), QStringLiteral("C1"), text, QString()));
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM DT_客户单价")).toInt(), 0);
    }
}

void TstChanPinStore::storedPrice_data()
{
    QTest::addColumn<QString>("format");   // "-" = no 单价格式 row
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");

    // A price is stored as typed, as the entry grid and the import store
    // it: the format only shows it.
    QTest::newRow("#0.00") << "#0.00" << "3.14159" << 3.14159;
    // The format shows no decimals, yet 2.5 must be stored as it is and not rounded to a whole
    // number.
    QTest::newRow("#0 keeps the half") << "#0" << "2.5" << 2.5;
    QTest::newRow("negative") << "#0.00" << "-5" << -5.0;
    QTest::newRow("three decimals under #0.00") << "#0.00" << "0.335" << 0.335;
    // Storing must not depend on the setting being there.
    QTest::newRow("no format row") << "-" << "3.333" << 3.333;
    QTest::newRow("blanks around") << "#0.00" << " 12.5 " << 12.5;
    QTest::newRow("grouping format") << "#,##0.00" << "1234567.891" << 1234567.891;
    // A no-break blank in front, a full-width minus, digits and point, and an ideographic blank at
    // the end: after the conversion this is -12.5.
    QTest::newRow("full-width, no-break blanks") << "#0.00" << "\u00A0－１２．５\u3000" << -12.5;
}

void TstChanPinStore::storedPrice()
{
    QFETCH(QString, format);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    test::TestEnv env;
    // The dash stands for a database without the setting, which is different from a setting with
    // an empty text.
    if (format == QLatin1String("-"))
        env.db().exec(QStringLiteral("DELETE FROM DT_单据参数 WHERE 参数名称 = '单价格式'"));
    else
        setPriceFormat(env.db(), format);
    ChanPinStore store(env.db());
    // The same text goes into both prices, so one row tests both columns. The returned key is the
    // 序号 used to read the product back.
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
    // The price is valid and only the cost has too many digits, so one bad figure has to stop the
    // whole insert.
    QVERIFY_THROWS_EXCEPTION(DbError, store.add(product(QStringLiteral("螺丝"), QStringLiteral("1"),
                                                        QStringLiteral("123456789012345678901234567890"))));
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM DT_产品档案")).toInt(), 0);

    // A valid product for the update to work on, with the name 螺丝 and both prices at 1.
    const qint64 key = store.add(product(QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("1")));
    ProductInput in = product(QStringLiteral("螺母"), QStringLiteral("0.1000000000000000055511151231257827"),
                              QStringLiteral("1"));
    // Caught by hand because the wording is compared as well. If nothing were thrown, the text
    // would stay empty and the comparison would fail.
    QString why;
    try {
        store.update(key, in);
    } catch (const DbError& e) {
        why = e.text();
    }
    QCOMPARE(why, QStringLiteral("单价“0.1000000000000000055511151231257827”的有效数字太多，保存后会变成0.1，"
                                 "请减少位数后重新输入"));
    // The name in the refused update was valid, but it must not be written either: an update is
    // stored as a whole or not at all.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT 产品名称 FROM DT_产品档案")).toString(), QStringLiteral("螺丝"));
    // The input still holds the refused text. Marked as not edited, it is neither checked nor
    // written, so the new name is saved and the price stays at 1.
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
    // The quotes have to survive, while the line break at the end of the name is removed.
    ProductInput in = product(QStringLiteral("O'Brien's 螺丝\r\n"), QStringLiteral("1"), QStringLiteral("0.5"));
    in.chanPinBianHao = QStringLiteral(" A'1 ");
    // In 规格 a line break is taken out even from the middle, so M and 6 are joined to M6.
    in.guiGe = QStringLiteral("M\r\n6");
    // The remark is treated differently: the blanks at both ends go, but the line break between
    // its two lines stays.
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
    // The quote works in the search as well, and the hit returns the name without its former line
    // break.
    QCOMPARE(names(env.db(), q), QStringList{QStringLiteral("O'Brien's 螺丝")});
}

void TstChanPinStore::updateWritesAllColumnsByKey()
{
    test::TestEnv env;
    seed(env.db());
    ChanPinStore store(env.db());
    // Apart from the cost, the values differ from those seeded for 螺母, so a column left out of the
    // update would show its old content.
    ProductInput in = product(QStringLiteral("新名"), QStringLiteral("9.999"), QStringLiteral("1"));
    in.chanPinBianHao = QStringLiteral("N-1");
    in.pinYinMa = QStringLiteral("XM");
    in.guiGe = QStringLiteral("大");
    in.danWei = QStringLiteral("箱");
    in.chanPinLeiBie = QStringLiteral("新类");
    in.beiZhu = QStringLiteral("备");
    in.zhuangTai = QStringLiteral("无效");
    // Key 2 is 螺母, a row in the middle, so a write that missed its key would show in a neighbour.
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
    // The product before the updated one still has its seeded name.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT 产品名称 FROM DT_产品档案 WHERE 序号 = 1")).toString(),
             QStringLiteral("螺丝"));
}

void TstChanPinStore::deleteKeepsCustomerPrices()
{
    test::TestEnv env;
    seed(env.db());
    // Key 3 is 钢管, chosen because K01 has a price for its code GG-20.
    ChanPinStore(env.db()).remove(3);
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM DT_产品档案")).toInt(), 4);
    // Customer prices refer to the product by code and not by 序号, and remove leaves them in place.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM DT_客户单价 WHERE 产品编号 = 'GG-20'")).toInt(), 1);
}

void TstChanPinStore::pickListsTrimmedInTableOrder()
{
    test::TestEnv env;
    // The blanks around 箱 are to be cut off by the store. It is inserted first and must also come
    // first in the result, so the list is not sorted by name.
    for (const char* n : {" 箱 ", "个", "件"})
        env.db().exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES (?, '计量单位')"), {QString::fromUtf8(n)});
    // An entry of another 类别, which must appear in neither list.
    env.db().exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES ('红', '颜色')"));
    env.db().exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES ('五金', '产品类别')"));
    ChanPinStore store(env.db());
    QCOMPARE(store.pickList(QStringLiteral("计量单位")), split("箱,个,件"));
    // categories() answers the names stored under 产品类别; the units and the colour are left out.
    QCOMPARE(store.categories(), split("五金"));
}

// Creates a QCoreApplication and no windows system connection, which is enough since no widget is
// used in these tests.
QTEST_GUILESS_MAIN(TstChanPinStore)
#include "tst_chanpinstore.moc"
