/*
 * Drives the customer price window and its add/edit dialog against a seeded database, then checks
 * both what is displayed and what the price table holds. The tests seed products and customers,
 * write starting prices straight into the table, and then work either through the window's buttons
 * or on a dialog opened directly. Because a modal dialog blocks the click that opens it, its
 * handler is armed beforehand and the returned flag is checked afterwards. Messages are collected
 * by the environment's prompt, which is cleared between steps so that exact message lists can be
 * compared.
 */
#include "TestEnv.h"
#include "masterdata/ChanPin.h"
#include "masterdata/DanJiaByKeHuAdd.h"
#include "masterdata/DanJiaSheZhi.h"
#include "masterdata/KeHu.h"
#include "masterdata/MasterDataWindows.h"
#include "platform/grid/ListGrid.h"
#include "services/WindowRegistry.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace orl;

namespace {

// Compared as the whole message when adding and when editing, so the dialog must use exactly this
// wording in both cases.
const QString kDuplicate = QStringLiteral("对于此产品，该客户的单价已经设置，不能重复设置。");

// Customers 甲 (C1), 乙 (C2), 丙 (C3), 丁 (no code); products P1..P3.
void seed(Database& db)
{
    // A null code is bound as an empty QVariant, so 丁 is stored with a database NULL rather than
    // an empty string.
    const char* customers[][2] = {{"甲商行", "C1"}, {"乙商行", "C2"}, {"丙商行", "C3"}, {"丁商行", nullptr}};
    for (const auto& c : customers)
        db.exec(QStringLiteral("INSERT INTO DT_客户档案 (客户名称, 拼音码, 客户编码) VALUES (?, '', ?)"),
                {QString::fromUtf8(c[0]), c[1] ? QVariant(QString::fromUtf8(c[1])) : QVariant()});
    // Prices rise by 10 and costs by 5: P2 gets 20 and 10, P3 gets 30 and 15. Later checks on the
    // window's labels rely on these figures.
    for (int i = 1; i <= 3; ++i)
        db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 产品名称, 拼音码, 规格, 单价, 成本价, 状态) "
                               "VALUES (?, ?, '', ?, ?, ?, '有效')"),
                {QStringLiteral("P%1").arg(i), QStringLiteral("产品%1").arg(i), QStringLiteral("规格%1").arg(i),
                 i * 10.0, i * 5.0});
}

// Inserts directly, past the dialog's checks, and binds the price as text. That lets a test store
// rows the dialog would not produce, such as a price for an unknown customer or one that is no
// number.
void price(Database& db, const QString& product, const QString& customer, const QString& danJia)
{
    db.exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价, 备注) VALUES (?, ?, ?, '')"),
            {product, customer, danJia});
}

// "客户编码=单价" of a product's prices, by code.
QStringList prices(Database& db, const QString& product)
{
    // Reads the table, not the window, so a check on it proves what was saved. The order by code
    // makes whole-list comparison dependable: P1 after seedTwoPrices gives "C1=10", "C2=20".
    QStringList out;
    for (const QSqlRecord& r : db.rows(
             QStringLiteral("SELECT 客户编码, 单价 FROM DT_客户单价 WHERE 产品编号 = ? ORDER BY 客户编码"), {product}))
        out << valueText(r.value(0)) + QLatin1Char('=') + valueText(r.value(1));
    return out;
}

// seed, with P1 priced at 10 for 甲 (C1) and at 20 for 乙 (C2).
void seedTwoPrices(Database& db)
{
    seed(db);
    price(db, "P1", "C1", "10");
    price(db, "P1", "C2", "20");
}

// The price window of the product list's first product (P1).
struct PriceWindow {
    // Member order matters: list is declared before w, so it exists when w receives its address
    // and is destroyed after w. The current product is dereferenced at once, so products must be
    // seeded before this is built.
    explicit PriceWindow(Database& db) : list(db), w(db, &list, *list.currentProduct()) {}
    ChanPin list;
    DanJiaSheZhi w;
};

// The customers the price window lists.
QStringList listedNames(DanJiaSheZhi& w)
{
    // Reads the grid as displayed, in row order, to show whether the window has reloaded after a
    // change.
    return test::columnTexts(*w.grid1(), QStringLiteral("客户名称"));
}

// The price dialog opened on 甲's price of P1 (10).
void openOnFirstPrice(DanJiaByKeHuAdd& d)
{
    // The values are handed over by hand rather than read from the database, so the caller must
    // have seeded a matching row first.
    d.openForEdit({QStringLiteral("P1"), QStringLiteral("C1"), QStringLiteral("甲商行"), QStringLiteral("10"), {}});
}

// Double-clicks the customer named `name` in the next customer picker.
std::shared_ptr<bool> pickCustomer(const QString& name)
{
    // Must be called before the click that opens the picker; the flag it returns is then checked
    // to prove the picker appeared. The name is captured by value because the handler runs after
    // this function has returned.
    return test::onModal<KeHu>([name](KeHu& k) {
        QCOMPARE(k.windowTitle(), QStringLiteral("双击，选择并返回"));
        for (int r = 0; r < k.grid()->rowCount(); ++r)
            if (k.grid()->text(r, QStringLiteral("客户名称")) == name)
                k.grid()->setCurrentRow(r);
        QTest::mouseDClick(k.grid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    });
}

} // namespace

// QtTest runs each private slot as a test, apart from the _data ones. Every test builds its own
// TestEnv and seeds it, so none depends on rows left by another.
class TstDanJia : public QObject {
    Q_OBJECT
private slots:
    void listsPricesOfTheProduct();
    void longPriceShownWhole();
    void addAndDuplicate();
    void editAfterCustomerChange();
    // QtTest pairs a _data slot with the test of the same name and runs that test once per row, so
    // the two names must change together.
    void remarkOnlyEditKeepsStoredPrice_data();
    void remarkOnlyEditKeepsStoredPrice();
    void priceStoredOnlyAsTyped_data();
    void priceStoredOnlyAsTyped();
    void editRefusedOntoExistingPrice();
    void editOfVanishedPriceIsAFailure();
    void deleteAsksFirst();
    void steppingThroughProducts();
    void productWindowOpensThePriceWindow();
};

void TstDanJia::listsPricesOfTheProduct()
{
    test::TestEnv env;
    seed(env.db());
    price(env.db(), "P1", "C1", "9.5");
    price(env.db(), "P1", "C9", "1");   // no customer has C9: not listed
    price(env.db(), "P2", "C2", "20");
    // A second customer sharing C1 lists the same price again.
    env.db().exec(QStringLiteral("INSERT INTO DT_客户档案 (客户名称, 客户编码) VALUES ('甲分店', 'C1')"));
    PriceWindow f(env.db());
    DanJiaSheZhi& w = f.w;
    QCOMPARE(w.label1(pricelabel::Code)->text(), QStringLiteral("P1"));
    // This is the product's own price from the seed, not the 9.5 agreed with the customer, which
    // appears in the grid.
    QCOMPARE(w.label1(pricelabel::Price)->text(), QStringLiteral("10"));
    // P1 has two price rows, yet the list differs from the table: C1 matches two customers and
    // appears twice, C9 matches none and drops out. C2 is absent because its price belongs to P2.
    QCOMPARE(listedNames(w), (QStringList{"甲商行", "甲分店"}));
    QVERIFY(w.grid1()->isColumnHidden(0));
    QVERIFY(w.grid1()->isColumnHidden(1));
    QCOMPARE(w.grid1()->text(0, QStringLiteral("单价")), QStringLiteral("9.5"));
}

// Prices kept as text are figures to the list: the price column widens to
// the longest one, and a price that is no number widens nothing.
void TstDanJia::longPriceShownWhole()
{
    test::TestEnv env;
    seed(env.db());
    price(env.db(), "P1", "C1", "1234567.891");
    price(env.db(), "P1", "C2", "9.5");
    price(env.db(), "P1", "C3", "面议面议面议面议面议面议面议面议");
    PriceWindow f(env.db());
    f.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.w));
    ListGrid& g = *f.w.grid1();
    QCOMPARE(g.text(0, QStringLiteral("单价")), QStringLiteral("1234567.891"));
    // The columns are fitted some time after the window is shown, so this waits for it; measuring
    // straight away could read the old width.
    QTRY_VERIFY(g.figuresFitted());
    const int c = g.gridModel()->columnOf(QStringLiteral("单价"));
    QVERIFY(g.fontMetrics().horizontalAdvance(QStringLiteral("1234567.891")) <= g.columnWidth(c));
    // An empty result means no price is cut off in rows 0 to 1. Row 2 holds the long text, and it
    // must be cut, which proves that it did not widen the column.
    QCOMPARE(test::cutCell(g, {c}, 0, 1), QString());
    QVERIFY(!test::cutCell(g, {c}, 2, 2).isEmpty());
    // Figures stay right-aligned even though one row in the column is plain text.
    QCOMPARE(g.gridModel()->data(g.gridModel()->index(0, c), Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
}

void TstDanJia::addAndDuplicate()
{
    test::TestEnv env;
    seed(env.db());
    price(env.db(), "P1", "C1", "9");
    PriceWindow f(env.db());
    DanJiaSheZhi& w = f.w;

    // 新增 for a customer that has a price already: refused, the dialog stays.
    auto ran = test::onModal<DanJiaByKeHuAdd>([&env](DanJiaByKeHuAdd& d) {
        QVERIFY(d.pushButton1(custpricecmd::SaveNew)->isVisible());
        QVERIFY(!d.pushButton1(custpricecmd::SaveChanges)->isVisible());
        QCOMPARE(d.text2()->text(), QStringLiteral("P1"));
        auto picked = pickCustomer(QStringLiteral("甲商行"));
        d.pushButton1(custpricecmd::PickCustomer)->click();
        QVERIFY(*picked);
        QCOMPARE(d.text1(custpricebox::CustomerCode)->text(), QStringLiteral("C1"));
        d.text1(custpricebox::Price)->setText(QStringLiteral("8"));
        // Called directly rather than through the button so that the result can be checked: false
        // for a refusal, true for a save.
        QVERIFY(!d.saveNew());
        QVERIFY(d.isVisible());
        QCOMPARE(env.prompt.texts(), QStringList{kDuplicate});
        QCOMPARE(env.prompt.shown[0].icon, Prompt::Exclamation);
        // Another customer: saved, trimmed, the dialog closes.
        env.prompt.clear();
        // The same dialog carries on after the refusal, showing that a rejected save leaves it
        // usable with another customer.
        auto second = pickCustomer(QStringLiteral("乙商行"));
        d.pushButton1(custpricecmd::PickCustomer)->click();
        QVERIFY(*second);
        d.text1(custpricebox::Price)->setText(QStringLiteral("  7.25 "));
        d.remark()->setPlainText(QStringLiteral(" 老客户 "));
        QVERIFY(d.saveNew());
        QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("操作成功")});
    });
    w.pushButton1(pricecmd::Add)->click();
    QVERIFY(*ran);
    // C1 is still 9, so the refused 8 never reached the table, and "  7.25 " was stored without
    // its blanks.
    QCOMPARE(prices(env.db(), "P1"), (QStringList{"C1=9", "C2=7.25"}));
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT 备注 FROM DT_客户单价 WHERE 客户编码 = 'C2'")).toString(),
             QStringLiteral("老客户"));
    // The test asks for no reload; the window must refresh its own list once the dialog closes.
    QCOMPARE(listedNames(w), (QStringList{"甲商行", "乙商行"}));
}

void TstDanJia::editAfterCustomerChange()
{
    test::TestEnv env;
    seedTwoPrices(env.db());
    PriceWindow f(env.db());
    DanJiaSheZhi& w = f.w;
    auto ran = test::onModal<DanJiaByKeHuAdd>([&env](DanJiaByKeHuAdd& d) {
        QVERIFY(d.pushButton1(custpricecmd::SaveChanges)->isVisible());
        QVERIFY(!d.pushButton1(custpricecmd::SaveNew)->isVisible());
        QCOMPARE(d.text1(custpricebox::CustomerName)->text(), QStringLiteral("甲商行"));
        QCOMPARE(d.text1(custpricebox::Price)->text(), QStringLiteral("10"));
        auto picked = pickCustomer(QStringLiteral("丙商行"));
        d.pushButton1(custpricecmd::PickCustomer)->click();
        QVERIFY(*picked);
        d.text1(custpricebox::Price)->setText(QStringLiteral("11"));
        QVERIFY(d.saveChanges());
        QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("操作成功")});
    });
    // No row is selected first, so the edit applies to the window's initial row, 甲 at 10.
    w.pushButton1(pricecmd::Edit)->click();
    QVERIFY(*ran);
    // The row opened moved to the new customer; the other is untouched.
    QCOMPARE(prices(env.db(), "P1"), (QStringList{"C2=20", "C3=11"}));
    QCOMPARE(listedNames(w), (QStringList{"乙商行", "丙商行"}));
}

void TstDanJia::remarkOnlyEditKeepsStoredPrice_data()
{
    // A QVariant column lets some rows bind a double and others text, so both kinds of stored
    // price are covered.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("3.333") << QVariant(3.333) << "3.333";
    QTest::newRow("0.335") << QVariant(QStringLiteral("0.335")) << "0.335";
    QTest::newRow("12.5") << QVariant(12.5) << "12.5";
    QTest::newRow("1234567.891") << QVariant(1234567.891) << "1234567.891";
    // A price kept with blanks is not rewritten by a save that left it alone.
    QTest::newRow("blanks kept") << QVariant(QStringLiteral(" 12.50 ")) << " 12.50 ";
    QTest::newRow("leading blanks kept") << QVariant(QStringLiteral("  5")) << "  5";
    // Prices stored before prices were checked stay as they are when not
    // edited, although typed again they would be refused.
    QTest::newRow("more digits than a double keeps")
        << QVariant(QStringLiteral("0.1000000000000000055511151231257827")) << "0.1000000000000000055511151231257827";
    QTest::newRow("past what a note takes") << QVariant(QStringLiteral("1234567890123")) << "1234567890123";
}

// The dialog shows the price as stored and writes it back only when it was
// edited: a save of the remark leaves the price as it was.
void TstDanJia::remarkOnlyEditKeepsStoredPrice()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    test::TestEnv env;
    seed(env.db());
    env.db().exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价, 备注) VALUES ('P1', 'C1', ?, '')"),
                  {stored});
    // Read back instead of reusing the bound value, because the database may hold it in another
    // form. The final comparison is then between two reads of the same column.
    const QVariant before = env.db().scalar(QStringLiteral("SELECT 单价 FROM DT_客户单价"));
    PriceWindow f(env.db());
    auto ran = test::onModal<DanJiaByKeHuAdd>([&](DanJiaByKeHuAdd& d) {
        QCOMPARE(d.text1(custpricebox::Price)->text(), shown);
        d.remark()->setPlainText(QStringLiteral("月结"));
        QVERIFY(d.saveChanges());
    });
    f.w.pushButton1(pricecmd::Edit)->click();
    QVERIFY(*ran);
    const auto r = env.db().rows(QStringLiteral("SELECT 单价, 备注 FROM DT_客户单价")).first();
    QCOMPARE(r.value(1).toString(), QStringLiteral("月结"));
    QCOMPARE(r.value(0), before);
}

void TstDanJia::priceStoredOnlyAsTyped_data()
{
    // Each row gives the text entered, the refusal expected and the price expected in the table;
    // the last is blank when the entry is refused.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("stored");
    // The rule's cases are the stores' (tst_chanpinstore's priceRule); here
    // the dialog shows its refusal and keeps what it takes.
    QTest::newRow("13 integer digits") << "1234567890123.5"
                                       << "单价“1234567890123.5”太大：单价的整数部分不能超过12位，请重新输入" << "";
    // The entry has 16 significant digits. Kept to 15 it becomes 1234.56789012346, a different
    // number, so it is refused rather than silently rounded.
    QTest::newRow("more digits than a line's price keeps")
        << "1234.567890123456"
        << "单价“1234.567890123456”的有效数字太多，保存后会变成1234.56789012346，请减少位数后重新输入" << "";
    // Full-width digits and point are turned into plain ones and the wide blanks are dropped, so
    // the table receives 12.5.
    QTest::newRow("full-width point, ideographic blanks") << "\u3000１２．５\u3000" << "" << "12.5";
}

// A customer price is a number a note can use: refused with the reason,
// nothing stored, in an edit and an add.
void TstDanJia::priceStoredOnlyAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    test::TestEnv env;
    seedTwoPrices(env.db());
    const QStringList before = prices(env.db(), "P1");

    DanJiaByKeHuAdd d(env.db());
    openOnFirstPrice(d);
    d.text1(custpricebox::Price)->setText(typed);
    // An empty expected message doubles as the expected result: the save must succeed exactly when
    // there is nothing to complain about.
    QCOMPARE(d.saveChanges(), message.isEmpty());
    if (message.isEmpty()) {
        QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("操作成功")});
        QCOMPARE(prices(env.db(), "P1"), (QStringList{"C1=" + stored, "C2=20"}));
    } else {
        QCOMPARE(env.prompt.texts(), QStringList{message});
        QCOMPARE(env.prompt.last()->title, QStringLiteral("提示"));
        QCOMPARE(env.prompt.last()->icon, Prompt::Exclamation);
        QCOMPARE(prices(env.db(), "P1"), before);
    }

    env.prompt.clear();
    DanJiaByKeHuAdd a(env.db());
    // P2 starts without prices, so after a refusal an empty list is enough to prove that nothing
    // was written.
    a.openForAdd(QStringLiteral("P2"));
    // The dialog is really shown here, since a refusal must leave it visible with the focus in the
    // price box.
    a.show();
    QVERIFY(QTest::qWaitForWindowExposed(&a));
    a.activateWindow();
    a.text1(custpricebox::CustomerCode)->setText(QStringLiteral("C2"));
    a.text1(custpricebox::Price)->setText(typed);
    QCOMPARE(a.saveNew(), message.isEmpty());
    if (message.isEmpty()) {
        QCOMPARE(prices(env.db(), "P2"), QStringList{"C2=" + stored});
    } else {
        QCOMPARE(env.prompt.texts(), QStringList{message});
        QCOMPARE(a.focusWidget(), static_cast<QWidget*>(a.text1(custpricebox::Price)));
        QVERIFY(a.isVisible());
        QCOMPARE(prices(env.db(), "P2"), QStringList{});
        // The store itself writes no such price, whoever asks.
        QVERIFY_THROWS_EXCEPTION(DbError, KeHuDanJiaStore(env.db()).add(QStringLiteral("P3"), QStringLiteral("C3"),
                                                                        typed, QString()));
        QCOMPARE(prices(env.db(), "P3"), QStringList{});
    }
}

void TstDanJia::editRefusedOntoExistingPrice()
{
    test::TestEnv env;
    seedTwoPrices(env.db());
    DanJiaByKeHuAdd d(env.db());
    openOnFirstPrice(d);
    // C2 already has its own price for P1, so moving the C1 row there would give one customer two
    // prices.
    d.text1(custpricebox::CustomerCode)->setText(QStringLiteral("C2"));
    d.text1(custpricebox::Price)->setText(QStringLiteral("99"));
    QVERIFY(!d.saveChanges());
    QCOMPARE(env.prompt.texts(), QStringList{kDuplicate});
    QCOMPARE(prices(env.db(), "P1"), (QStringList{"C1=10", "C2=20"}));
    // The same customer with a new price is a plain change.
    env.prompt.clear();
    // After the refusal the dialog still edits the C1 row and the price box still holds 99. The
    // code matches once its blanks are trimmed, and a row does not count as a duplicate of itself.
    d.text1(custpricebox::CustomerCode)->setText(QStringLiteral(" C1 "));
    QVERIFY(d.saveChanges());
    QCOMPARE(prices(env.db(), "P1"), (QStringList{"C1=99", "C2=20"}));
}

void TstDanJia::editOfVanishedPriceIsAFailure()
{
    test::TestEnv env;
    seed(env.db());
    price(env.db(), "P1", "C1", "10");
    DanJiaByKeHuAdd d(env.db());
    openOnFirstPrice(d);
    // Removes the row behind the open dialog, so the save finds nothing to change. That must be
    // reported as an error, not as success, and the price must not be inserted anew.
    env.db().exec(QStringLiteral("DELETE FROM DT_客户单价"));
    d.text1(custpricebox::Price)->setText(QStringLiteral("12"));
    QVERIFY(!d.saveChanges());
    QCOMPARE(env.prompt.shown.size(), 1);
    // Only the start of the message is fixed by this test; the rest may vary.
    QVERIFY(env.prompt.shown[0].text.startsWith(QStringLiteral("出错:DanJiaByKeHuAdd.frm，过程：up_kdj,")));
    QCOMPARE(prices(env.db(), "P1"), QStringList{});
}

void TstDanJia::deleteAsksFirst()
{
    test::TestEnv env;
    seedTwoPrices(env.db());
    PriceWindow f(env.db());
    DanJiaSheZhi& w = f.w;
    w.grid1()->setCurrentRow(1);
    // The answer has to be set before the click, because the question is asked while the click is
    // being handled.
    env.prompt.answer(Prompt::AnswerNo);
    w.pushButton1(pricecmd::Delete)->click();
    QCOMPARE(prices(env.db(), "P1").size(), 2);
    QCOMPARE(env.prompt.shown[0].title, QStringLiteral("询问"));
    env.prompt.clear();
    env.prompt.answer(Prompt::AnswerYes);
    w.pushButton1(pricecmd::Delete)->click();
    // The full exchange in order: the question, then the success message. Row 1 was 乙, so only
    // C1=10 remains.
    QCOMPARE(env.prompt.texts(), (QStringList{"确定要删除吗？", "删除成功！"}));
    QCOMPARE(prices(env.db(), "P1"), QStringList{"C1=10"});
    QCOMPARE(listedNames(w), QStringList{"甲商行"});
    // An empty list: nothing to delete, nothing asked.
    env.prompt.clear();
    env.db().exec(QStringLiteral("DELETE FROM DT_客户单价"));
    // The table was emptied outside the window, so the window must be told to reload before its
    // list is empty too.
    w.load_kdj();
    w.pushButton1(pricecmd::Delete)->click();
    w.pushButton1(pricecmd::Edit)->click();
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstDanJia::steppingThroughProducts()
{
    test::TestEnv env;
    seed(env.db());
    price(env.db(), "P2", "C2", "22");
    PriceWindow f(env.db());
    DanJiaSheZhi& w = f.w;
    w.pushButton2(productstepcmd::Previous)->click(); // at the first product: nothing moves
    QCOMPARE(w.label1(pricelabel::Code)->text(), QStringLiteral("P1"));
    // Window and product list share one position: stepping in the window also moves the list's
    // current product, and at either end both stay put.
    QCOMPARE(f.list.currentProduct()->chanPinBianHao, QStringLiteral("P1"));
    w.pushButton2(productstepcmd::Next)->click();
    QCOMPARE(w.label1(pricelabel::Code)->text(), QStringLiteral("P2"));
    QCOMPARE(w.label1(pricelabel::Name)->text(), QStringLiteral("产品2"));
    QCOMPARE(w.label1(pricelabel::Spec)->text(), QStringLiteral("规格2"));
    QCOMPARE(w.label1(pricelabel::Cost)->text(), QStringLiteral("10"));
    QCOMPARE(listedNames(w), QStringList{"乙商行"});
    QCOMPARE(f.list.currentProduct()->chanPinBianHao, QStringLiteral("P2"));
    w.pushButton2(productstepcmd::Next)->click();
    w.pushButton2(productstepcmd::Next)->click(); // past the last product: stays
    QCOMPARE(w.label1(pricelabel::Code)->text(), QStringLiteral("P3"));
    QCOMPARE(listedNames(w), QStringList{});
    // One step back from P3 reaches P2, so the extra Next at the end was not counted.
    w.pushButton2(productstepcmd::Previous)->click();
    QCOMPARE(w.label1(pricelabel::Code)->text(), QStringLiteral("P2"));
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstDanJia::productWindowOpensThePriceWindow()
{
    test::TestEnv env;
    seed(env.db());
    // Here the product list opens the price window itself, so the window kinds are registered
    // before its button is clicked.
    registerMasterDataWindows(windows());
    ChanPin list(env.db());
    // Rows count from zero, so this selects the third product, P3, priced at 30.
    list.grid1()->setCurrentRow(2);
    const auto ran = test::onModal<DanJiaSheZhi>([](DanJiaSheZhi& w) {
        QCOMPARE(w.windowTitle(), QStringLiteral("设置单价"));
        QCOMPARE(w.label1(pricelabel::Code)->text(), QStringLiteral("P3"));
        QCOMPARE(w.label1(pricelabel::Price)->text(), QStringLiteral("30"));
        w.pushButton2(productstepcmd::Previous)->click();
        QCOMPARE(w.label1(pricelabel::Code)->text(), QStringLiteral("P2"));
    });
    list.command1(masterlistcmd::CustomerPrices)->click();
    QVERIFY(*ran);
    // The step made inside the modal window outlasts it: the list was left on P3 and is now on P2.
    QCOMPARE(list.currentProduct()->chanPinBianHao, QStringLiteral("P2"));
}

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TstDanJia)
#include "tst_danjia.moc"
