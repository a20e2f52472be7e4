// The note numbering rule, with an injected date: the fast path (the database
// narrows the candidates) and the full scan must give the same number.
#include "TestEnv.h"

#include "services/DanHaoRule.h"
#include "updater/Schema.h"

#include <QRandomGenerator>
#include <QTest>

using namespace orl;

namespace {

void setSetting(Database& db, const QString& name, const QString& value)
{
    if (db.exec(QStringLiteral("UPDATE DT_单据参数 SET 参数值 = ? WHERE 参数名称 = ?"), {value, name}) == 0)
        db.exec(QStringLiteral("INSERT INTO DT_单据参数 (参数名称, 参数值) VALUES (?, ?)"), {name, value});
}

void storeNotes(Database& db, const QStringList& numbers)
{
    for (const QString& n : numbers)
        db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 单据状态) VALUES (?, '未打印')"), {n});
}

const QDate kDay(2024, 10, 1);

} // namespace

class TestDanHao : public QObject {
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void seriesFollowsTheDate();
    void serialKeepsCountingPastItsWidth();
    void settingsLastRowWinsAndUnreadableGivesEmpty();
    void randomNumbersAgreeWithScan();
    void serialFirstRuleAgreesWithScan();
};

void TestDanHao::rule_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("pre");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("expected");

    const QString def = QStringLiteral("[YYYY][MM][LINK][NUM]");
    const QString one = QStringLiteral("001");
    const QString kd = QStringLiteral("KD");
    QTest::newRow("no stored note") << def << one << kd << "" << QStringList{} << "202410-001";
    QTest::newRow("next after the first") << def << one << kd << "" << QStringList{"202410-001"} << "202410-002";
    QTest::newRow("width kept") << def << one << kd << "" << QStringList{"202410-006"} << "202410-007";
    QTest::newRow("three digits") << def << one << kd << "" << QStringList{"202410-122", "202410-004"} << "202410-123";
    QTest::newRow("other month restarts") << def << one << kd << "" << QStringList{"202409-050"} << "202410-001";
    QTest::newRow("other lengths and heads ignored")
        << def << one << kd << "" << QStringList{"202410-01", "202410-5A12", "X202410-999", "202410-"}
        << "202410-001";
    QTest::newRow("case of the head counts") << "[PRE][NUM]" << one << kd << "" << QStringList{"kd050"} << "KD001";
    QTest::newRow("start raised above stored") << def << "100" << kd << "" << QStringList{"202410-005"} << "202410-100";
    QTest::newRow("continues after raised start")
        << def << "100" << kd << "" << QStringList{"202410-005", "202410-100"} << "202410-101";
    QTest::newRow("start lowered changes nothing") << def << "010" << kd << "" << QStringList{"202410-050"}
                                                    << "202410-051";
    QTest::newRow("non-digit serial counts 0") << def << "000" << kd << "" << QStringList{"202410-A12"} << "202410-001";
    QTest::newRow("start 000 alone") << def << "000" << kd << "" << QStringList{} << "202410-000";
    QTest::newRow("leading digits count") << def << one << kd << "" << QStringList{"202410-12A"} << "202410-013";
    QTest::newRow("empty head") << "[NUM][POST]" << one << kd << "" << QStringList{"005SS", "XX9SS", "007SX"}
                                << "006SS";
    QTest::newRow("empty tail") << "[PRE][NUM]" << one << kd << "" << QStringList{"KD041", "KD0419SS"} << "KD042";
    QTest::newRow("CN with customer") << "[CN][LINK][NUM]" << one << kd << "ABC"
                                      << QStringList{"ABC-004", "XYZ-010", "-007"} << "ABC-005";
    QTest::newRow("CN cleaned") << "[CN][LINK][NUM]" << one << kd << "  ABC\r\n " << QStringList{"ABC-004"}
                                << "ABC-005";
    QTest::newRow("CN without customer") << "[CN][LINK][NUM]" << one << kd << "" << QStringList{"-003", "ABC-004"}
                                         << "-004";
    // A customer's series is not fed by another customer's numbers that
    // merely contain its code.
    QTest::newRow("CN series apart") << "[CN][NUM]" << one << kd << "12" << QStringList{"99123", "12012"} << "12013";
    QTest::newRow("tokens in order") << "[PRE][NUM]" << one << "[POST]" << "" << QStringList{} << "SS001";
    QTest::newRow("short tokens") << "[YY][MM][DD][PRE][NUM]" << one << kd << "" << QStringList{} << "241001KD001";
    // The serial stands where [NUM] is, even when its digits occur in the date.
    QTest::newRow("serial at NUM, date intact")
        << "[YYYY][MM][DD][NUM]" << one << kd << "" << QStringList{"20241001001"} << "20241001002";
    QTest::newRow("date digits first") << "[YYYY][MM][DD][NUM]" << one << kd << "" << QStringList{}
                                       << "20241001001";
    QTest::newRow("rule without NUM") << "[YYYY][MM]" << one << kd << "" << QStringList{"202410"} << "202410";
    QTest::newRow("second NUM stays the start") << "[NUM]-[NUM]" << one << kd << "" << QStringList{"004-001"}
                                                << "005-001";
    QTest::newRow("empty start") << def << "" << kd << "" << QStringList{"202410-", "202410-7"} << "202410-8";
    QTest::newRow("Chinese head") << "送[PRE][NUM]" << one << kd << "" << QStringList{"送KD009", "送kd099"}
                                  << "送KD010";
}

void TestDanHao::rule()
{
    QFETCH(QString, rule);
    QFETCH(QString, start);
    QFETCH(QString, pre);
    QFETCH(QString, customer);
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);

    test::TestEnv env;
    Database& db = env.db();
    setSetting(db, QStringLiteral("组合规则"), rule);
    setSetting(db, QStringLiteral("起始编号"), start);
    setSetting(db, QStringLiteral("前缀"), pre);
    storeNotes(db, stored);

    DanHaoRule r(db, [] { return kDay; });
    QCOMPARE(r.getDanHao2(customer), expected);
    int rows = 0;
    QCOMPARE(r.getDanHao2Scan(customer, [&rows] { ++rows; }), expected);
    QCOMPARE(rows, int(stored.size()));
    schema::createIndexes(db);
    QCOMPARE(r.getDanHao2(customer), expected);
}

void TestDanHao::seriesFollowsTheDate()
{
    // A month change moves the series: same stored data, other day.
    test::TestEnv env;
    storeNotes(env.db(), {QStringLiteral("202410-009"), QStringLiteral("202411-002")});
    QDate day(2024, 10, 31);
    DanHaoRule r(env.db(), [&day] { return day; });
    QCOMPARE(r.getDanHao2(QString()), QStringLiteral("202410-010"));
    day = QDate(2024, 11, 1);
    QCOMPARE(r.getDanHao2(QString()), QStringLiteral("202411-003"));
    day = QDate(2025, 1, 1);
    QCOMPARE(r.getDanHao2(QString()), QStringLiteral("202501-001"));
}

void TestDanHao::serialKeepsCountingPastItsWidth()
{
    test::TestEnv env;
    Database& db = env.db();
    schema::createIndexes(db);
    DanHaoRule r(db, [] { return kDay; });
    storeNotes(db, {QStringLiteral("202410-998")});
    QStringList handedOut;
    for (int i = 0; i < 4; ++i) {
        const QString n = r.getDanHao2(QString());
        QVERIFY2(!handedOut.contains(n), qPrintable(n));
        handedOut << n;
        storeNotes(db, {n});
    }
    QCOMPARE(handedOut, (QStringList{"202410-999", "202410-1000", "202410-1001", "202410-1002"}));
    QCOMPARE(r.getDanHao2Scan(QString()), QStringLiteral("202410-1003"));
}

void TestDanHao::settingsLastRowWinsAndUnreadableGivesEmpty()
{
    test::TestEnv env;
    Database& db = env.db();
    db.exec(QStringLiteral("INSERT INTO DT_单据参数 (参数名称, 参数值) VALUES ('组合规则', '[PRE][NUM]')"));
    DanHaoRule r(db, [] { return kDay; });
    QCOMPARE(r.getDanHao2(QString()), QStringLiteral("KD001"));
    // An unreadable value counts as empty.
    db.exec(QStringLiteral("INSERT INTO DT_单据参数 (参数名称, 参数值) VALUES ('前缀', NULL)"));
    QCOMPARE(r.getDanHao2(QString()), QStringLiteral("001"));
    db.exec(QStringLiteral("DROP TABLE DT_单据参数"));
    QCOMPARE(r.getDanHao2(QString()), QString());
    QCOMPARE(r.getDanHao2Scan(QString()), QString());
}

void TestDanHao::randomNumbersAgreeWithScan()
{
    // Stored numbers drawn near the series (case variants, wider and
    // narrower serials, stray letters) must give the same result on both paths.
    test::TestEnv env;
    Database& db = env.db();
    schema::createIndexes(db);
    QRandomGenerator rng(7);
    const QString alphabet = QStringLiteral("0123456789kKdD-sS送A");
    QStringList numbers;
    for (int i = 0; i < 3000; ++i) {
        QString n = rng.bounded(3) ? QStringLiteral("KD2024-") : QString();
        const int len = 1 + int(rng.bounded(6));
        for (int k = 0; k < len; ++k)
            n += rng.bounded(4) ? QChar(u'0' + rng.bounded(10)) : alphabet.at(int(rng.bounded(alphabet.size())));
        if (rng.bounded(3) == 0)
            n += QStringLiteral("SS");
        numbers << n;
    }
    storeNotes(db, numbers);
    DanHaoRule r(db, [] { return kDay; });
    for (const QString& rule : {QStringLiteral("[PRE][YYYY][LINK][NUM]"), QStringLiteral("[PRE][YYYY][LINK][NUM][POST]"),
                                QStringLiteral("[NUM][POST]"), QStringLiteral("[NUM]"), QStringLiteral("[CN][NUM]")}) {
        for (const QString& start : {QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("00001")}) {
            setSetting(db, QStringLiteral("组合规则"), rule);
            setSetting(db, QStringLiteral("起始编号"), start);
            for (const QString& cn : {QString(), QStringLiteral("KD2024-")}) {
                const QString fast = r.getDanHao2(cn);
                QVERIFY(!fast.isEmpty());
                QCOMPARE(fast, r.getDanHao2Scan(cn));
            }
        }
    }
}

void TestDanHao::serialFirstRuleAgreesWithScan()
{
    // Without a head the numbers are sought by length: serials of every
    // width, leading zeros, digits mixed with letters, tails in other case
    // and numbers of other series that begin with digits.
    test::TestEnv env;
    Database& db = env.db();
    schema::createIndexes(db);
    DanHaoRule r(db, [] { return kDay; });
    const auto check = [&](const char* what) {
        for (const QString& rule : {QStringLiteral("[NUM][POST]"), QStringLiteral("[NUM]")})
            for (const QString& start : {QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("00001"),
                                         QStringLiteral("000")}) {
                setSetting(db, QStringLiteral("组合规则"), rule);
                setSetting(db, QStringLiteral("起始编号"), start);
                QVERIFY2(r.getDanHao2(QString()) == r.getDanHao2Scan(QString()),
                         qPrintable(QStringLiteral("%1 %2 %3: %4 / %5")
                                        .arg(QString::fromLatin1(what), rule, start, r.getDanHao2(QString()),
                                             r.getDanHao2Scan(QString()))));
            }
    };
    check("empty");
    storeNotes(db, {QStringLiteral("202410-001"), QStringLiteral("12abSS"), QStringLiteral("0005SS")});
    check("few");
    QRandomGenerator rng(11);
    const QString letters = QStringLiteral("aSs-送");
    for (int round = 0; round < 4; ++round) {
        QStringList numbers;
        for (int i = 0; i < 500; ++i) {
            QString n;
            const int len = 1 + int(rng.bounded(7 + round * 3));
            for (int k = 0; k < len; ++k)
                n += rng.bounded(6) ? QChar(u'0' + rng.bounded(10)) : letters.at(int(rng.bounded(letters.size())));
            const int tail = int(rng.bounded(4));
            n += tail == 0 ? QStringLiteral("SS") : tail == 1 ? QStringLiteral("ss") : tail == 2 ? QStringLiteral("S") : QString();
            numbers << n;
        }
        storeNotes(db, numbers);
        check("random");
    }
    // After 后缀 changed: many serials of the old tail, then one of the new.
    QStringList old;
    for (int i = 1; i <= 1500; ++i)
        old << QString::number(i).rightJustified(3, QLatin1Char('0')) + QStringLiteral("SS");
    storeNotes(db, old);
    setSetting(db, QStringLiteral("后缀"), QStringLiteral("XX"));
    check("other tail");
    storeNotes(db, {QStringLiteral("004XX")});
    check("other tail and one of the new");
    // Tails that begin with a digit, that are not ASCII, and the lookup
    // without the index on what follows the leading digits.
    storeNotes(db, {QStringLiteral("0059S"), QStringLiteral("12349S"), QStringLiteral("1送"), QStringLiteral("0042送"),
                    QStringLiteral("99a送"), QStringLiteral("0000000000000000000123SS")});
    for (const QString& post : {QStringLiteral("SS"), QStringLiteral("9S"), QStringLiteral("送"), QStringLiteral("S"),
                                QStringLiteral("-")}) {
        setSetting(db, QStringLiteral("后缀"), post);
        check("tails");
    }
    db.exec(QStringLiteral("DROP INDEX IX_开单_主信息_单号尾"));
    setSetting(db, QStringLiteral("后缀"), QStringLiteral("SS"));
    check("without the index");
}

QTEST_GUILESS_MAIN(TestDanHao)
#include "tst_danhao.moc"
