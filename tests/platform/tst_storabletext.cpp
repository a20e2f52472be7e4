// Texts the database cannot store as they are (half of a surrogate pair) are
// refused where every value is bound, naming the column, and never stored
// changed.
#include "TestEnv.h"

#include "platform/text/StorableText.h"

#include <QTest>

using namespace orl;

namespace {
// These are the first code units of the high (D800 to DBFF) and low (DC00 to DFFF) surrogate
// ranges. A high directly followed by a low makes one character; either one in any other position
// is a lone half.
const QChar kHigh(char16_t(0xD800));
const QChar kLow(char16_t(0xDC00));
} // namespace

class TstStorableText : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name plus _data, and runs the test once for
    // each row that one adds.
    void loneHalvesAreFound_data();
    void loneHalvesAreFound();
    void placeholderColumns_data();
    void placeholderColumns();
    void storingRefusesAndNamesTheColumn();
};

void TstStorableText::loneHalvesAreFound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("lone");
    QTest::newRow("plain") << QStringLiteral("螺丝 M6") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("pair") << QStringLiteral("x𐁹y") << false;
    // The low half is the last unit here, so a check that looks one unit ahead must still accept
    // it.
    QTest::newRow("pair at the end") << QStringLiteral("x😀") << false;
    QTest::newRow("high between") << (QStringLiteral("x") + kHigh + QStringLiteral("y")) << true;
    QTest::newRow("high at the end") << (QStringLiteral("x") + kHigh) << true;
    QTest::newRow("low alone") << (QStringLiteral("x") + kLow + QStringLiteral("y")) << true;
    // Both halves are present but in the wrong order, so counting halves is not enough.
    QTest::newRow("low before high") << (QString(kLow) + kHigh) << true;
    // The second high pairs with the low, which leaves the first one alone.
    QTest::newRow("two highs then low") << (QString(kHigh) + kHigh + kLow) << true;
}

void TstStorableText::loneHalvesAreFound()
{
    QFETCH(QString, text);
    QFETCH(bool, lone);
    QCOMPARE(hasLoneSurrogate(text), lone);
}

void TstStorableText::placeholderColumns_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("column");
    // The ? inside 'a?b' is text, not a placeholder. Index 1 is therefore the third value and maps
    // to the third column, whose quoted name contains a space. The placeholders are 0 to 2, so
    // index 3 yields an empty name.
    const QString insert = QStringLiteral("insert into DT_客户档案 (客户名称,地址, \"联系 人\") values(?, 'a?b', ?, ?)");
    QTest::newRow("insert first") << insert << 0 << QStringLiteral("客户名称");
    QTest::newRow("insert past a quoted ?") << insert << 1 << QStringLiteral("联系 人");
    QTest::newRow("insert no such") << insert << 3 << QString();
    QTest::newRow("insert expression")
        << QStringLiteral("INSERT INTO t (a, b) VALUES (coalesce(?, 'x'), ?)") << 0 << QStringLiteral("a");
    const QString update = QStringLiteral("UPDATE DT_客户档案 SET 客户名称 = ?, [简称]=? WHERE 编号 = ?");
    QTest::newRow("update first") << update << 0 << QStringLiteral("客户名称");
    QTest::newRow("update bracketed") << update << 1 << QStringLiteral("简称");
    // A placeholder compared in WHERE gets a column name too, not just an assigned one.
    QTest::newRow("update where") << update << 2 << QStringLiteral("编号");
    QTest::newRow("update expression") << QStringLiteral("UPDATE t SET a = ? || b") << 0 << QStringLiteral("a");
    // Unlike the coalesce row of the INSERT, a placeholder within a call in SET yields no name.
    QTest::newRow("update in a call") << QStringLiteral("UPDATE t SET a = trim(?)") << 0 << QString();
}

void TstStorableText::placeholderColumns()
{
    QFETCH(QString, sql);
    QFETCH(int, index);
    QFETCH(QString, column);
    QCOMPARE(placeholderColumn(sql, index), column);
}

void TstStorableText::storingRefusesAndNamesTheColumn()
{
    test::TestEnv env;
    Database& db = env.db();
    db.exec(QStringLiteral("CREATE TABLE t (名称 TEXT, 备注 TEXT)"));
    const QString bad = QStringLiteral("x") + kHigh + QStringLiteral("y");
    // Returns the error text, or an empty string when the statement goes through, so a wrongly
    // accepted text fails the comparison.
    const auto refusal = [&db](const QString& sql, const Params& params) {
        try {
            db.exec(sql, params);
        } catch (const DbError& e) {
            return e.text();
        }
        return QString();
    };
    // The bad text is the second parameter, so the message must name the second column.
    QCOMPARE(refusal(QStringLiteral("INSERT INTO t (名称, 备注) VALUES (?, ?)"), {QStringLiteral("甲"), bad}),
             unstorableTextMessage(QStringLiteral("备注")));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
    // This gives the refused UPDATE below a row it could have changed.
    db.exec(QStringLiteral("INSERT INTO t (名称, 备注) VALUES (?, ?)"), {QStringLiteral("甲"), QStringLiteral("x😀y")});
    QCOMPARE(refusal(QStringLiteral("UPDATE t SET 名称 = ?"), {bad}), unstorableTextMessage(QStringLiteral("名称")));
    // Without a column list there is no name to report, so the message for an empty column is
    // expected.
    QCOMPARE(refusal(QStringLiteral("REPLACE INTO t SELECT ?, ?"), {bad, QString()}), unstorableTextMessage(QString()));
    // The comparisons above build their expected text with the same function; this one proves that
    // the name really appears in it.
    QVERIFY(unstorableTextMessage(QStringLiteral("名称")).contains(QStringLiteral("“名称”")));
    // A pair is stored as it is; the refused texts changed nothing.
    const QList<QSqlRecord> rows = db.rows(QStringLiteral("SELECT 名称, 备注 FROM t"));
    // QCOMPARE leaves the test on failure, so rows[0] is read only when the row exists.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value(0).toString(), QStringLiteral("甲"));
    QCOMPARE(rows[0].value(1).toString(), QStringLiteral("x😀y"));
    // Reading with such a text refuses nothing.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t WHERE 名称 = ?"), {bad}).toInt(), 0);
}

QTEST_GUILESS_MAIN(TstStorableText)
#include "tst_storabletext.moc"
