// The price-reference dialog.
#include "TestEnv.h"

#include "masterdata/CanKaoJiaGe.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace orl;

namespace {

// Customer code and name are kept apart because the lookups differ: the agreed price is found by
// code, the last price by name.
const QString kCustomerCode = QStringLiteral("KH001");
const QString kCustomer = QStringLiteral("广州恒通建材贸易有限公司");
const QString kProduct = QStringLiteral("A-1001");

// Must run before the dialog loads its prices, since the format decides how many decimals the
// labels show.
void setPriceFormat(Database& db, const QString& format)
{
    db.exec(QStringLiteral("update DT_单据参数 set 参数值=? where 参数名称='单价格式'"), {format});
}

void addProduct(Database& db, const QString& code, const QString& name, const QVariant& price)
{
    db.exec(QStringLiteral("insert into DT_产品档案 (产品编号, 产品名称, 单价) values (?,?,?)"), {code, name, price});
}

// The price is passed as text, and the column can also hold text that is no number; a failure case
// below relies on that.
void addCustomerPrice(Database& db, const QString& customerCode, const QString& code, const QString& price)
{
    db.exec(QStringLiteral("insert into DT_客户单价 (产品编号, 客户编码, 单价) values (?,?,?)"),
            {code, customerCode, price});
}

// Writes a note header and its single line. The quantity is 1 so that price and amount agree. The
// product name is fixed, whatever code is passed.
void addSale(Database& db, const QString& number, const QString& customer, const QString& state,
             const QString& code, double price)
{
    db.exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 单据状态) values (?,?,?)"),
            {number, customer, state});
    db.exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品编号, 产品名称, 数量, 单价, 金额) "
                           "values (?,?,?,?,?,?)"),
            {number, code, QStringLiteral("不锈钢六角螺栓"), 1, price, price});
}

// A product with all three prices; the latest sale is voided, so the last
// price comes from the note before it.
void fixture(Database& db)
{
    // Each price in the fixture is different, so a wrong choice can be recognised by its value: 30
    // is another customer's agreed price, 31.2 an older sale, 99 the voided note and 88 a newer
    // sale to somebody else. The right answers are 35.5, 33 and 32.4.
    addProduct(db, kProduct, QStringLiteral("不锈钢六角螺栓"), 35.5);
    addCustomerPrice(db, kCustomerCode, kProduct, QStringLiteral("33"));
    addCustomerPrice(db, QStringLiteral("KH002"), kProduct, QStringLiteral("30"));
    addSale(db, QStringLiteral("KD202401-001"), kCustomer, QStringLiteral("已收款"), kProduct, 31.2);
    addSale(db, QStringLiteral("KD202402-001"), kCustomer, QStringLiteral("已签回"), kProduct, 32.4);
    addSale(db, QStringLiteral("KD202403-001"), kCustomer, QStringLiteral("已作废"), kProduct, 99);
    addSale(db, QStringLiteral("KD202404-001"), QStringLiteral("别的客户"), QStringLiteral("未打印"), kProduct, 88);
}

// Calls setForm directly, so the labels can be read without running the dialog modally. Customer,
// product and row have to be set before it, because setForm works from them.
void openFor(CanKaoJiaGe& dlg, const QString& customerCode, const QString& customer, const QString& code,
             const QString& name = QStringLiteral("不锈钢六角螺栓"))
{
    dlg.setCustomer(customerCode, customer);
    dlg.setProduct(code, name, QStringLiteral("M8×40"), QStringLiteral("盒"));
    dlg.setRow(QStringLiteral("3"));
    dlg.setForm();
}

// General, agreed and last price, in the same order as the options 0, 1 and 2.
QStringList shownPrices(CanKaoJiaGe& dlg)
{
    return {dlg.label2(refpricelabel::General)->text(), dlg.label2(refpricelabel::Agreed)->text(),
            dlg.label2(refpricelabel::Last)->text()};
}

} // namespace

// Two ways of opening are covered: openFor fills the form without showing it, while the tests of
// the buttons run exec and operate the dialog from inside its modal loop.
class TstCanKaoJiaGe : public QObject {
    Q_OBJECT
private slots:
    void showsTheThreePrices_data();
    void showsTheThreePrices();
    void emptyProductCodeFindsNoPrices();
    void confirmReturnsTheChosenPrice_data();
    void confirmReturnsTheChosenPrice();
    void cancelAndCloseWriteNothing();
    void secondOpeningKeepsNothingOfTheFirst();
    void failedLookupIsReported_data();
    void failedLookupIsReported();
};

void TstCanKaoJiaGe::showsTheThreePrices_data()
{
    QTest::addColumn<QString>("customerCode");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("prices");

    QTest::newRow("all three, voided note ignored")
        << kCustomerCode << kCustomer << kProduct << QStringLiteral("#0.00")
        << QStringList{QStringLiteral("35.50"), QStringLiteral("33.00"), QStringLiteral("32.40")};
    QTest::newRow("three decimals") << kCustomerCode << kCustomer << kProduct << QStringLiteral("#0.000")
                                    << QStringList{QStringLiteral("35.500"), QStringLiteral("33.000"),
                                                   QStringLiteral("32.400")};
    // A price that does not exist shows as a formatted zero. An empty label is kept for a lookup
    // that failed.
    QTest::newRow("customer without own price or sales")
        << QStringLiteral("KH009") << QStringLiteral("新客户") << kProduct << QStringLiteral("#0.00")
        << QStringList{QStringLiteral("35.50"), QStringLiteral("0.00"), QStringLiteral("0.00")};
    // The customer's price goes by code, the last price by name.
    QTest::newRow("note without customer code") << QString() << kCustomer << kProduct << QStringLiteral("#0.00")
                                                << QStringList{QStringLiteral("35.50"), QStringLiteral("0.00"),
                                                               QStringLiteral("32.40")};
    // A code unknown to the product table is no error: the three prices are zero and the name
    // typed on the line is still shown.
    QTest::newRow("code typed on the line only")
        << kCustomerCode << kCustomer << QStringLiteral("X-404") << QStringLiteral("#0.00")
        << QStringList{QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00")};
}

void TstCanKaoJiaGe::showsTheThreePrices()
{
    QFETCH(QString, customerCode);
    QFETCH(QString, customer);
    QFETCH(QString, code);
    QFETCH(QString, format);
    QFETCH(QStringList, prices);
    test::TestEnv env;
    fixture(env.db());
    setPriceFormat(env.db(), format);

    CanKaoJiaGe dlg(env.db());
    openFor(dlg, customerCode, customer, code);
    QCOMPARE(shownPrices(dlg), prices);
    QCOMPARE(dlg.label2(refpricelabel::Customer)->text(), customer);
    QCOMPARE(dlg.ssPanel1(refpricepanel::Name)->text(), QStringLiteral("不锈钢六角螺栓"));
    QCOMPARE(dlg.ssPanel1(refpricepanel::Spec)->text(), QStringLiteral("M8×40"));
    QCOMPARE(dlg.ssPanel1(refpricepanel::Unit)->text(), QStringLiteral("盒"));
    // No option is chosen beforehand. Confirming straight away therefore returns no price, a case
    // checked further down.
    for (int i = 0; i < 3; ++i)
        QVERIFY(!dlg.ssOption(i)->isChecked());
    // Prices that were not found must not raise a message.
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstCanKaoJiaGe::emptyProductCodeFindsNoPrices()
{
    test::TestEnv env;
    // Products, customer prices and sales stored without a code belong to
    // other products; a line without a code must not show their prices.
    addProduct(env.db(), QString(), QStringLiteral("散装螺母"), 7.5);
    addCustomerPrice(env.db(), kCustomerCode, QString(), QStringLiteral("6"));
    addSale(env.db(), QStringLiteral("KD202401-001"), kCustomer, QStringLiteral("已打印"), QString(), 5.5);

    CanKaoJiaGe dlg(env.db());
    // The code consists of blanks, so it has to be trimmed before it is judged empty. The prices
    // 7.5, 6 and 5.5 stored above would show up if the lookups ran with an empty code.
    openFor(dlg, kCustomerCode, kCustomer, QStringLiteral("  "), QStringLiteral("手写产品"));
    QCOMPARE(shownPrices(dlg), (QStringList{QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00")}));
}

void TstCanKaoJiaGe::confirmReturnsTheChosenPrice_data()
{
    QTest::addColumn<int>("option"); // -1: none chosen
    QTest::addColumn<QString>("price");
    QTest::newRow("general") << 0 << QStringLiteral("35.50");
    QTest::newRow("this customer's") << 1 << QStringLiteral("33.00");
    QTest::newRow("last") << 2 << QStringLiteral("32.40");
    // The expected text is empty, not "0.00", so the price box on the line is cleared.
    QTest::newRow("none chosen empties the price") << -1 << QString();
}

void TstCanKaoJiaGe::confirmReturnsTheChosenPrice()
{
    QFETCH(int, option);
    QFETCH(QString, price);
    test::TestEnv env;
    fixture(env.db());

    // Takes the place of the price box on the entry line. It starts with 12.00 so that both a
    // written price and a cleared box can be told from an untouched one.
    QLineEdit text3;
    text3.setText(QStringLiteral("12.00"));
    CanKaoJiaGe dlg(env.db());
    dlg.setCustomer(kCustomerCode, kCustomer);
    dlg.setProduct(kProduct, QStringLiteral("不锈钢六角螺栓"), QString(), QString());
    dlg.setTarget(&text3);
    // Has to be set up before exec, which does not return until the dialog closes; the handler
    // then operates the dialog while it is open. setForm is not called in this test, so opening
    // the dialog must load the prices by itself.
    test::onModal<CanKaoJiaGe>([option](CanKaoJiaGe& d) {
        // Another option first: only the one shown as chosen counts.
        if (option >= 0) {
            // Picks the next option round the circle: for option 2 that is (2 + 1) % 3 = 0. The
            // click on the wanted option must then replace this choice.
            d.ssOption((option + 1) % 3)->click();
            d.ssOption(option)->click();
        }
        d.pushButton(refpricecmd::Ok)->click();
    });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    // The chosen price is delivered twice, through chosenPrice and into the target box, and both
    // must hold the formatted text of the label.
    QCOMPARE(dlg.chosenPrice(), price);
    QCOMPARE(text3.text(), price);
}

void TstCanKaoJiaGe::cancelAndCloseWriteNothing()
{
    test::TestEnv env;
    fixture(env.db());
    QLineEdit text3;
    text3.setText(QStringLiteral("12.00"));
    CanKaoJiaGe dlg(env.db());
    dlg.setTarget(&text3);

    // The same dialog is left first by the Cancel button and then by closing the window. Customer
    // and product are set again in each round because the dialog does not keep them from one
    // opening to the next.
    for (bool closeBox : {false, true}) {
        dlg.setCustomer(kCustomerCode, kCustomer);
        dlg.setProduct(kProduct, QStringLiteral("不锈钢六角螺栓"), QString(), QString());
        test::onModal<CanKaoJiaGe>([closeBox](CanKaoJiaGe& d) {
            // An option is chosen first, so a price that slipped through would appear as 33.00 in
            // the box or in chosenPrice.
            d.ssOption(refpriceoption::Agreed)->click();
            if (closeBox)
                d.close();
            else
                d.pushButton(refpricecmd::Cancel)->click();
        });
        // Closing the window must give the same result as Cancel; the caller does not have to tell
        // them apart.
        QCOMPARE(dlg.exec(), int(QDialog::Rejected));
        QCOMPARE(text3.text(), QStringLiteral("12.00"));
        QCOMPARE(dlg.chosenPrice(), QString());
    }
}

void TstCanKaoJiaGe::secondOpeningKeepsNothingOfTheFirst()
{
    test::TestEnv env;
    fixture(env.db());
    addProduct(env.db(), QStringLiteral("B-2010"), QStringLiteral("尼龙扎带"), 12.25);

    QLineEdit text3;
    CanKaoJiaGe dlg(env.db());
    // Set once for both openings. The empty box at the end shows that the target is kept, while
    // customer, product texts and the choice are not.
    dlg.setTarget(&text3);
    dlg.setCustomer(kCustomerCode, kCustomer);
    dlg.setProduct(kProduct, QStringLiteral("不锈钢六角螺栓"), QStringLiteral("M8×40"), QStringLiteral("盒"));
    test::onModal<CanKaoJiaGe>([](CanKaoJiaGe& d) {
        d.ssOption(refpriceoption::Last)->click();
        d.pushButton(refpricecmd::Ok)->click();
    });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QCOMPARE(text3.text(), QStringLiteral("32.40"));

    // Second line: a product with only a general price, opened for a note
    // that has no customer yet (the caller set only the product).
    dlg.setProduct(QStringLiteral("B-2010"), QStringLiteral("尼龙扎带"), QString(), QString());
    QStringList seen;
    // Starts as true so that the check below fails if the handler never ran.
    bool anyChecked = true;
    // Capturing by reference works because the handler runs inside exec, while these local
    // variables still exist. The results are collected here and compared after the dialog has
    // closed.
    test::onModal<CanKaoJiaGe>([&](CanKaoJiaGe& d) {
        seen = shownPrices(d) << d.label2(refpricelabel::Customer)->text() << d.ssPanel1(refpricepanel::Spec)->text()
                              << d.ssPanel1(refpricepanel::Unit)->text();
        anyChecked = d.ssOption(refpriceoption::General)->isChecked() || d.ssOption(refpriceoption::Agreed)->isChecked()
                     || d.ssOption(refpriceoption::Last)->isChecked();
        d.pushButton(refpricecmd::Ok)->click();
    });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    // Three prices, then customer, specification and unit. M8×40 and 盒 from the first product must
    // be gone.
    QCOMPARE(seen, (QStringList{QStringLiteral("12.25"), QStringLiteral("0.00"), QStringLiteral("0.00"), QString(),
                                QString(), QString()}));
    QVERIFY(!anyChecked);
    // The 32.40 written by the first opening is replaced by an empty text, since this time nothing
    // was chosen.
    QCOMPARE(text3.text(), QString());
}

// Each statement breaks one lookup only. The expected list has an empty text at that place and the
// usual prices at the other two, so one failure must not stop the rest from loading.
void TstCanKaoJiaGe::failedLookupIsReported_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("customer price") << "drop table DT_客户单价" << "getKeHuDanJia"
                                    << QStringList{"35.50", "", "32.40"};
    // The row is found, but its text is not a plain number because of the comma. It has to be
    // reported just like a failed query, not read as 1 or as 0.
    QTest::newRow("customer price no number")
        << "update DT_客户单价 set 单价 = '1,234.5' where 客户编码 = 'KH001'" << "getKeHuDanJia"
        << QStringList{"35.50", "", "32.40"};
    // The last price is read through this view, so dropping it leaves the general and the agreed
    // price working.
    QTest::newRow("last price") << "drop view DV_统计基表" << "getLastDanJia" << QStringList{"35.50", "33.00", ""};
}

// A price that cannot be read is named to the operator and its box left
// empty, never a quiet 0.
void TstCanKaoJiaGe::failedLookupIsReported()
{
    QFETCH(QString, sql);
    QFETCH(QString, procedure);
    QFETCH(QStringList, shown);
    test::TestEnv env;
    fixture(env.db());
    // Runs after the fixture, which still needs the customer price table for its inserts.
    env.db().exec(sql);
    CanKaoJiaGe dlg(env.db());
    openFor(dlg, kCustomerCode, kCustomer, kProduct);
    QCOMPARE(shownPrices(dlg), shown);
    // One failed lookup gives exactly one message.
    QCOMPARE(env.prompt.shown.size(), 1);
    // Only the beginning is compared, up to the procedure that failed; the error text after it is
    // left open. The full message is printed if the check fails.
    QVERIFY2(env.prompt.shown.first().text.startsWith(QStringLiteral("出错:CanKaoJiaGe.frm，过程：%1,").arg(procedure)),
             qPrintable(env.prompt.shown.first().text));
    QCOMPARE(env.prompt.shown.first().icon, Prompt::Critical);
}

// The dialog consists of widgets, so this test needs a full application object, unlike the staging
// test.
QTEST_MAIN(TstCanKaoJiaGe)
#include "tst_cankaojiage.moc"
