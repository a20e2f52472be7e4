/*
 * Checks the customer store against a real table. Test functions build their own TestEnv and put a
 * KeHuStore on its database, so rows left by one test cannot reach another. Rows go in through
 * insert or by plain SQL and come back through search, count, find, the pick lists or plain SQL
 * again, which lets the store be compared with the table and not merely with itself.
 */
#include "TestEnv.h"
#include "masterdata/KeHuStore.h"
#include "services/Pinyin.h"

#include <QtTest>

using namespace orl;

namespace {

// The initials are worked out here because the store keeps those the record brings:
// everyColumnRoundTrips stores MC and gets MC back. Left empty, they would make the searches by
// initials find nothing.
KeHuRecord customer(const QString& name, const QString& code = QString())
{
    KeHuRecord c;
    c.name = name;
    c.initials = getPY(name);
    c.code = code;
    return c;
}

// Keeps the order of the rows, so a comparison with an expected list checks the order as well as
// the set.
QStringList names(const QList<KeHuRecord>& rows)
{
    QStringList out;
    for (const KeHuRecord& r : rows)
        out << r.name;
    return out;
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data is no test
// of its own: it fills the table from which the slot of the same name runs once per row.
class TestKeHuStore : public QObject {
    Q_OBJECT
private slots:
    void searchMatchesNameOrInitials_data();
    void searchMatchesNameOrInitials();
    void everyColumnRoundTrips();
    void updateAndRemoveByKey();
    void pickListsTrimmedInTableOrder();
};

void TestKeHuStore::searchMatchesNameOrInitials_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");

    // The expected lists below name these customers in the order in which
    // searchMatchesNameOrInitials inserts them. A new name has to be added in both places, at the
    // same position.
    const QString a = QStringLiteral("张三五金"), b = QStringLiteral("李四建材"), c = QStringLiteral("张力(上海)");
    const QString pct = QStringLiteral("100%纯棉"), under = QStringLiteral("A_B商行"), quote = QStringLiteral("O'Neil");
    const QString slash = QStringLiteral("甲\\乙");
    QTest::newRow("empty lists all with name") << "" << QStringList{a, b, c, pct, under, quote, slash};
    QTest::newRow("blanks only = empty") << "   " << QStringList{a, b, c, pct, under, quote, slash};
    QTest::newRow("name part") << QStringLiteral("张") << QStringList{a, c};
    QTest::newRow("name middle") << QStringLiteral("建材") << QStringList{b};
    // 张三五金 has the initials ZSWJ, so ZS matches at their start and WJ, two rows down, inside them.
    // 张力 begins with ZL, which zl finds although it is typed in small letters.
    QTest::newRow("initials upper") << QStringLiteral("ZS") << QStringList{a};
    QTest::newRow("initials lower") << QStringLiteral("zl") << QStringList{c};
    QTest::newRow("initials inside") << QStringLiteral("WJ") << QStringList{a};
    QTest::newRow("trimmed") << QStringLiteral("  李四 ") << QStringList{b};
    QTest::newRow("percent is any run") << QStringLiteral("%") << QStringList{a, b, c, pct, under, quote, slash};
    QTest::newRow("underscore is one character") << QStringLiteral("A_B") << QStringList{under};
    // 行 ends the name A_B商行, so nothing is left for the underscore to stand for and the row drops
    // out.
    QTest::newRow("underscore needs a character") << QStringLiteral("行_") << QStringList{};
    QTest::newRow("quote literal") << QStringLiteral("'") << QStringList{quote};
    QTest::newRow("backslash literal") << QStringLiteral("\\") << QStringList{slash};
    QTest::newRow("no match") << QStringLiteral("不存在") << QStringList{};
}

void TestKeHuStore::searchMatchesNameOrInitials()
{
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    test::TestEnv env;
    KeHuStore store(env.db());
    for (const QString& n : {QStringLiteral("张三五金"), QStringLiteral("李四建材"), QStringLiteral("张力(上海)"),
                             QStringLiteral("100%纯棉"), QStringLiteral("A_B商行"), QStringLiteral("O'Neil"),
                             QStringLiteral("甲\\乙")})
        store.insert(customer(n));
    // A row without name and initials is not listed, not even by the empty search.
    env.db().exec(QStringLiteral("INSERT INTO DT_客户档案 (地址) VALUES ('无名')"));

    QCOMPARE(names(store.search(search)), expected);
    // The count has to follow the same rule as the list, including the row without a name that
    // both must leave out.
    QCOMPARE(store.count(search), int(expected.size()));
}

void TestKeHuStore::everyColumnRoundTrips()
{
    test::TestEnv env;
    KeHuStore store(env.db());
    KeHuRecord c;
    c.code = "K001";
    c.name = "名称";
    c.address = "地址值";
    c.contact = "联系人值";
    c.phone = "010-1";
    c.vehicle = "车A";
    c.salesperson = "业务甲";
    c.payment = "月结";
    c.fax = "010-2";
    c.email = "a@b.c";
    c.mobile = "139";
    // The line break has to come back as the same two characters, so the remark is compared with
    // CR and LF in it.
    c.remark = "行一\r\n行二";
    c.initials = "MC";
    c.shortName = "简";
    // The new key is written into the record first, because the record found by that key is then
    // compared with this one.
    c.id = store.insert(c);
    QVERIFY(c.id > 0);
    // 客户类型 is written by no customer window: it stays Null.
    QVERIFY(env.db().scalar(QStringLiteral("SELECT 客户类型 IS NULL FROM DT_客户档案 WHERE 编号 = ?"), {c.id}).toBool());
    const auto back = store.find(c.id);
    QVERIFY(back);
    // This comparison alone would miss two columns swapped both when writing and when reading,
    // since the two swaps cancel out. The query by column name below closes that gap.
    QCOMPARE(*back, c);
    // The columns by name, so a swapped pair (传真/email/手机) shows.
    const auto row = env.db().rows(QStringLiteral("SELECT 传真, email, 手机, 联系电话, 客户编码, 简称 FROM DT_客户档案"));
    QCOMPARE(row.first().value(0).toString(), QStringLiteral("010-2"));
    QCOMPARE(row.first().value(1).toString(), QStringLiteral("a@b.c"));
    QCOMPARE(row.first().value(2).toString(), QStringLiteral("139"));
    QCOMPARE(row.first().value(3).toString(), QStringLiteral("010-1"));
    QCOMPARE(row.first().value(4).toString(), QStringLiteral("K001"));
    QCOMPARE(row.first().value(5).toString(), QStringLiteral("简"));
}

void TestKeHuStore::updateAndRemoveByKey()
{
    test::TestEnv env;
    KeHuStore store(env.db());
    KeHuRecord a = customer("甲", "A1");
    KeHuRecord b = customer("乙", "A1"); // same code: both stored
    a.id = store.insert(a);
    b.id = store.insert(b);
    // The quote goes through update here, as it goes through search in the first test. It has to
    // be stored as part of the name.
    a.name = "甲'改";
    a.fax = "F";
    QCOMPARE(store.update(a), 1);
    QCOMPARE(store.find(a.id)->name, QStringLiteral("甲'改"));
    QCOMPARE(store.find(b.id)->name, QStringLiteral("乙"));

    // Carries a key that no row has. The update must report 0 changed rows and must not add the
    // record.
    KeHuRecord gone = a;
    gone.id = 9999;
    QCOMPARE(store.update(gone), 0);

    QCOMPARE(store.remove(a.id), 1);
    QVERIFY(!store.find(a.id));
    QVERIFY(store.find(b.id));
    // A deleted key is not handed out again.
    const qint64 next = store.insert(customer("丙"));
    QVERIFY(next > b.id);
}

void TestKeHuStore::pickListsTrimmedInTableOrder()
{
    test::TestEnv env;
    Database& db = env.db();
    // 车2 stands before 车1, so a list sorted by name would differ from the expected table order.
    // The other two categories share the table and must stay out of the vehicles; 红 belongs to
    // neither list.
    db.exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES (' 车2 ', '送货车号'), ('车1', '送货车号'), "
                           "('现金', '付款方式'), ('红', '颜色')"));
    db.exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES ('王五 '), ('赵六')"));
    KeHuStore store(db);
    QCOMPARE(store.vehicles(), (QStringList{"车2", "车1"}));
    QCOMPARE(store.paymentMethods(), QStringList{"现金"});
    QCOMPARE(store.salespeople(), (QStringList{"王五", "赵六"}));
}

// The store needs no widgets, so a main without a GUI application is enough here.
QTEST_GUILESS_MAIN(TestKeHuStore)
#include "tst_kehustore.moc"
