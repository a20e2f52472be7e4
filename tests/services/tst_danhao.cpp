// The note numbering rule, with an injected date: a table of the rule's cases,
// the two ways a serial-first rule used to hand out a number twice, which
// settings row it reads, a serial too long to follow (no number rather than a
// repeated one), the dropping of an earlier version's indexes, and a seeded
// property test against a brute-force reading of the rule written apart from
// the code. Then the older numbering (yyyyMMdd + "KD" + serial). How the entry
// window shows a refused number is tested with the window (tests/entry).
#include "TestEnv.h"

#include "services/DanHaoRule.h"
#include "updater/Schema.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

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
    void narrowerStartAfterWiderSerials();
    void ruleChangeFromDatedSerial();
    void startThatIsNotAllDigits_data();
    void startThatIsNotAllDigits();
    void blankBesideAnEmptyCustomerCode_data();
    void blankBesideAnEmptyCustomerCode();
    void settingsLastRowWinsAndUnreadableGivesEmpty();
    void serialTooLargeGivesNoNumber();
    void oldIndexesAreDropped();
    void randomRulesAgreeWithBruteForce();
    void olderNumbering_data();
    void olderNumbering();
    void olderNumberingIssuesEachNumberOnce();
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
    // The number column ignores ASCII case: "kd050" holds the place of KD050.
    QTest::newRow("head compares as the column") << "[PRE][NUM]" << one << kd << "" << QStringList{"kd050"}
                                                 << "KD051";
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
    QTest::newRow("Chinese head") << "送[PRE][NUM]" << one << kd << "" << QStringList{"送KD009", "送kd099", "宋KD500"}
                                  << "送KD100";
    QTest::newRow("wider serial counts") << "[PRE][NUM]" << one << kd << "" << QStringList{"KD1000", "KD999"}
                                         << "KD1001";
    QTest::newRow("wider serial with a leading zero ignored")
        << "[PRE][NUM]" << one << kd << "" << QStringList{"KD0150", "KD007"} << "KD008";
    QTest::newRow("wider serial with a letter ignored") << "[PRE][NUM]" << one << kd << "" << QStringList{"KD12A4"}
                                                        << "KD001";
    // Val() would read "1e2" as 100 and hand out KD1e2 for ever.
    QTest::newRow("start read by its leading digits") << "[PRE][NUM]" << "1e2" << kd << ""
                                                      << QStringList{"KD1e2"} << "KD002";
    QTest::newRow("non-BMP head") << "😀[NUM]" << one << kd << "" << QStringList{"😀041", "😀😀41"} << "😀042";
    // The number is issued as a save stores it, without blanks at its ends.
    QTest::newRow("blank before NUM, no code") << "[CN] [NUM]" << one << kd << "" << QStringList{"001"} << "002";
    QTest::newRow("blank after NUM, no code") << "[NUM] [CN]" << one << kd << "" << QStringList{"001"} << "002";
    QTest::newRow("blank beside a code stays") << "[CN] [NUM]" << one << kd << "K1" << QStringList{"K1 001", "001"}
                                               << "K1 002";
    QTest::newRow("blank prefix") << "[PRE][NUM]" << one << " KD " << "" << QStringList{"KD 001"} << "KD 002";
    QTest::newRow("rule without NUM trimmed") << " [PRE] " << one << kd << "" << QStringList{} << "KD";
    // Widths count characters: a start holding a character outside the
    // basic plane is as wide as it looks.
    QTest::newRow("non-BMP start, first") << def << "𠀀01" << kd << "" << QStringList{} << "202410-𠀀01";
    QTest::newRow("non-BMP start, after it") << def << "𠀀01" << kd << "" << QStringList{"202410-𠀀01"}
                                              << "202410-001";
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
    QCOMPARE(r.getDanHao2(QString()), QStringLiteral("202410-1003"));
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
    // Settings that cannot be read give no number, but an error to show.
    db.exec(QStringLiteral("DROP TABLE DT_单据参数"));
    QVERIFY_THROWS_EXCEPTION(DbError, r.getDanHao2(QString()));
}

namespace {

// Issues count numbers in a row, storing each one; fails the test when a
// number handed out is already stored (the column ignores ASCII case, as the
// save's existence check does).
QStringList issue(Database& db, DanHaoRule& r, int count, const QString& customer = QString())
{
    QStringList out;
    for (int i = 0; i < count; ++i) {
        const QString n = r.getDanHao2(customer);
        if (db.scalar(QStringLiteral("SELECT 1 FROM T_开单_主信息 WHERE 送货单号 = ?"), {n}).isValid())
            return out << QStringLiteral("taken: ") + n;
        storeNotes(db, {n});
        out << n;
    }
    return out;
}

} // namespace

void TestDanHao::narrowerStartAfterWiderSerials()
{
    // 0001SS … 0150SS stored under 起始编号 "0001", then "001": the wider
    // serials begin with "0", so they did not outgrow "001"; they are ignored
    // as numbers of another length.
    test::TestEnv env;
    Database& db = env.db();
    setSetting(db, QStringLiteral("组合规则"), QStringLiteral("[NUM][POST]"));
    QStringList old;
    for (int i = 1; i <= 150; ++i)
        old << QString::number(i).rightJustified(4, QLatin1Char('0')) + QStringLiteral("SS");
    storeNotes(db, old);
    setSetting(db, QStringLiteral("起始编号"), QStringLiteral("001"));
    DanHaoRule r(db, [] { return kDay; });
    QCOMPARE(issue(db, r, 6), (QStringList{"001SS", "002SS", "003SS", "004SS", "005SS", "006SS"}));
    // Back to "0001": the series goes on after 0150SS.
    setSetting(db, QStringLiteral("起始编号"), QStringLiteral("0001"));
    QCOMPARE(issue(db, r, 2), (QStringList{"0151SS", "0152SS"}));
}

void TestDanHao::ruleChangeFromDatedSerial()
{
    // Numbers of "[MM][DD][NUM]" from January to September begin with "0":
    // under "[NUM]" they are ignored and the series starts at 起始编号.
    test::TestEnv env;
    Database& db = env.db();
    setSetting(db, QStringLiteral("组合规则"), QStringLiteral("[MM][DD][NUM]"));
    storeNotes(db, {QStringLiteral("0105001"), QStringLiteral("0930050"), QStringLiteral("0930051")});
    DanHaoRule r(db, [] { return QDate(2024, 9, 30); });
    QCOMPARE(r.getDanHao2(QString()), QStringLiteral("0930052"));
    setSetting(db, QStringLiteral("组合规则"), QStringLiteral("[NUM]"));
    QCOMPARE(issue(db, r, 3), (QStringList{"001", "002", "003"}));
    // One from October to December reads as a serial that outgrew three
    // digits: the series goes on after it rather than ever repeating it.
    storeNotes(db, {QStringLiteral("1231007")});
    QCOMPARE(r.getDanHao2(QString()), QStringLiteral("1231008"));
}

void TestDanHao::startThatIsNotAllDigits_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("letter") << "[PRE][NUM]" << "A01" << QStringList{"KDA01", "KD001", "KD002"};
    QTest::newRow("Chinese") << "[PRE][NUM]" << "送01" << QStringList{"KD送01", "KD001", "KD002"};
    QTest::newRow("outside the basic plane") << "[PRE][NUM]" << "𠀀01" << QStringList{"KD𠀀01", "KD001", "KD002"};
    QTest::newRow("outside the basic plane, no head") << "[NUM]" << "𠀀01" << QStringList{"𠀀01", "001", "002"};
}

void TestDanHao::startThatIsNotAllDigits()
{
    QFETCH(QString, rule);
    QFETCH(QString, start);
    QFETCH(QStringList, expected);
    test::TestEnv env;
    Database& db = env.db();
    setSetting(db, QStringLiteral("组合规则"), rule);
    setSetting(db, QStringLiteral("起始编号"), start);
    DanHaoRule r(db, [] { return kDay; });
    QCOMPARE(issue(db, r, 3), expected);
}

void TestDanHao::blankBesideAnEmptyCustomerCode_data()
{
    QTest::addColumn<QString>("rule");
    QTest::newRow("[CN] [NUM]") << "[CN] [NUM]";
    QTest::newRow("[NUM] [CN]") << "[NUM] [CN]";
    QTest::newRow("blanks around") << " [CN]　[NUM] ";
}

// Each number issued is stored as a save stores it (trimmed): the next one
// must follow it, never repeat it.
void TestDanHao::blankBesideAnEmptyCustomerCode()
{
    QFETCH(QString, rule);
    test::TestEnv env;
    Database& db = env.db();
    setSetting(db, QStringLiteral("组合规则"), rule);
    DanHaoRule r(db, [] { return kDay; });
    QStringList out;
    for (int i = 0; i < 3; ++i) {
        const QString n = r.getDanHao2(QString());
        out << n;
        storeNotes(db, {n.trimmed()});
    }
    QCOMPARE(out, (QStringList{"001", "002", "003"}));
}

void TestDanHao::serialTooLargeGivesNoNumber()
{
    // A serial past 18 digits has no next one that fits: no number rather
    // than a repeated one.
    test::TestEnv env;
    Database& db = env.db();
    setSetting(db, QStringLiteral("组合规则"), QStringLiteral("[PRE][NUM]"));
    storeNotes(db, {QStringLiteral("KD1234567890123456789")});
    DanHaoRule r(db, [] { return kDay; });
    try {
        r.getDanHao2(QString());
        QFAIL("a number after a serial of 19 digits");
    } catch (const DbError& e) {
        QVERIFY2(e.text().contains(QStringLiteral("流水号超过18位")), qPrintable(e.text()));
    }
    storeNotes(db, {QStringLiteral("KD0000000000000000000123")}); // leading zeros: ignored
    db.exec(QStringLiteral("DELETE FROM T_开单_主信息 WHERE 送货单号 = 'KD1234567890123456789'"));
    QCOMPARE(r.getDanHao2(QString()), QStringLiteral("KD001"));
}

void TestDanHao::oldIndexesAreDropped()
{
    test::TestEnv env;
    Database& db = env.db();
    db.exec(QStringLiteral("CREATE INDEX IX_开单_主信息_单号长度 ON T_开单_主信息 (length(送货单号), 送货单号)"));
    db.exec(QStringLiteral("CREATE INDEX IX_开单_主信息_单号尾 ON T_开单_主信息 "
                           "(ltrim(送货单号, '0123456789'), length(送货单号), 送货单号)"));
    schema::createIndexes(db);
    QVERIFY(!db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name LIKE 'IX_开单_主信息_单号%'")).isValid());
    QVERIFY(db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'IX_开单_主信息_送货单号'")).isValid());
}

namespace {

// ---- the rule read the plain way, for the property test ----

struct Case {
    QString rule, pre, post, link, start, customer;
    QDate date;
};

bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
char32_t fold(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

bool sameFolded(const QList<uint>& a, qsizetype from, const QList<uint>& b)
{
    for (qsizetype i = 0; i < b.size(); ++i)
        if (fold(a[from + i]) != fold(b[i]))
            return false;
    return true;
}

// The value of the leading digits; -1 past 18 significant digits (no
// serial after it fits: the rule then gives no number but an error).
qint64 leading(const QList<uint>& s)
{
    qint64 v = 0;
    int significant = 0;
    for (uint c : s) {
        if (!isAsciiDigit(c))
            break;
        if ((significant > 0 || c != U'0') && ++significant > 18)
            return -1;
        v = v * 10 + (c - U'0');
    }
    return v;
}

const QString kTooLarge = QStringLiteral("error: 送货单号的流水号超过18位，无法再往后编号");

// Tokens replaced one after the other; the serial stands where the first
// [NUM] is after the others; a stored number belongs to the series when it
// begins with head and ends with tail (ASCII case aside) and its serial
// place is as wide as 起始编号 (read by its leading digits) or wider, all
// digits, without a leading zero. Widths count characters (code points).
QString expanded(const Case& c)
{
    QString s = c.rule;
    s.replace(QStringLiteral("[CN]"), c.customer.trimmed());
    s.replace(QStringLiteral("[YYYY]"), QString::number(c.date.year()));
    s.replace(QStringLiteral("[YY]"), QString::number(c.date.year() % 100).rightJustified(2, QLatin1Char('0')));
    s.replace(QStringLiteral("[MM]"), QString::number(c.date.month()).rightJustified(2, QLatin1Char('0')));
    s.replace(QStringLiteral("[DD]"), QString::number(c.date.day()).rightJustified(2, QLatin1Char('0')));
    s.replace(QStringLiteral("[LINK]"), c.link);
    s.replace(QStringLiteral("[PRE]"), c.pre);
    s.replace(QStringLiteral("[POST]"), c.post);
    return s;
}

QString bruteForce(const Case& c, const QStringList& stored)
{
    const QString s = expanded(c);
    const qsizetype p = s.indexOf(QStringLiteral("[NUM]"));
    if (p < 0)
        return s.trimmed();
    // The number is trimmed as a save stores it, so are the fixed parts.
    QString headText = s.left(p);
    while (!headText.isEmpty() && headText.front().isSpace())
        headText.remove(0, 1);
    QString tailText = s.mid(p + 5).replace(QStringLiteral("[NUM]"), c.start);
    while (!tailText.isEmpty() && tailText.back().isSpace())
        tailText.chop(1);
    if (c.start.isEmpty()) {
        // No serial on the first number: the blanks beside its place are
        // at the number's edge.
        while (headText.isEmpty() && !tailText.isEmpty() && tailText.front().isSpace())
            tailText.remove(0, 1);
        while (tailText.isEmpty() && !headText.isEmpty() && headText.back().isSpace())
            headText.chop(1);
    }
    const QList<uint> head = headText.toUcs4();
    const QList<uint> tail = tailText.toUcs4();
    const qsizetype width = c.start.toUcs4().size();
    qint64 next = 0;
    for (const QString& n : stored) {
        const QList<uint> x = n.toUcs4();
        if (x.size() < head.size() + tail.size() || !sameFolded(x, 0, head)
            || !sameFolded(x, x.size() - tail.size(), tail))
            continue;
        const QList<uint> place = x.mid(head.size(), x.size() - head.size() - tail.size());
        if (place.size() < width)
            continue;
        if (place.size() > width
            && (place.first() == U'0' || !std::all_of(place.begin(), place.end(), isAsciiDigit)))
            continue;
        const qint64 serial = leading(place);
        if (serial < 0)
            return kTooLarge;
        next = std::max(next, serial + 1);
    }
    if (leading(c.start.toUcs4()) >= next)
        return (headText + c.start + tailText).trimmed();
    return (headText + QString::number(next).rightJustified(width, QLatin1Char('0')) + tailText).trimmed();
}

} // namespace

void TestDanHao::randomRulesAgreeWithBruteForce()
{
    test::TestEnv env;
    Database& db = env.db();
    // Thousands of small writes: no wait for the disk after each one.
    db.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    QRandomGenerator rng(20241001);
    const auto pick = [&rng](const QStringList& from) { return from.at(int(rng.bounded(int(from.size())))); };
    const QStringList pieces{"[NUM]", "[NUM]", "[NUM]", "[YYYY]", "[YY]", "[MM]", "[DD]", "[CN]", "[PRE]", "[POST]",
                             "[LINK]", "A", "-", "送", "😀", "9", "0", "x", " ", " "};
    const QStringList values{"", "KD", "SS", "-", "9", "07", "送", "😀", "kd", "ss", "[POST]", "[NUM]", " ", " KD "};
    const QStringList customers{"", "", "K1", "ABC", "12", " k1 ", "送1"};
    const auto randomStart = [&]() {
        const int width = int(rng.bounded(6));
        QString s;
        for (int i = 0; i < width; ++i)
            s += QChar(u'0' + (rng.bounded(3) ? 0 : rng.bounded(10)));
        if (width > 0 && rng.bounded(8) == 0) {
            // A start that is not all digits, now and then with a character
            // outside the basic plane (two UTF-16 units, one character).
            const int at = int(rng.bounded(width));
            const QString other = pick({"A", "送", "𠀀"});
            s = s.left(at) + other + s.mid(at + 1);
        }
        return s;
    };
    const auto randomDate = [&]() { return QDate(2024, 1, 1).addDays(rng.bounded(400)); };

    int cases = 0;
    for (; cases < 2500; ++cases) {
        Case c;
        const int n = 1 + int(rng.bounded(5));
        for (int i = 0; i < n; ++i)
            c.rule += pick(pieces);
        c.pre = pick(values);
        c.post = pick(values);
        c.link = pick(values);
        c.start = randomStart();
        c.customer = pick(customers);
        c.date = randomDate();
        db.exec(QStringLiteral("DELETE FROM T_开单_主信息"));
        for (const auto& [name, value] : {std::pair{"组合规则", c.rule}, {"前缀", c.pre}, {"后缀", c.post},
                                          {"连接符", c.link}, {"起始编号", c.start}})
            setSetting(db, QString::fromUtf8(name), value);

        // Stored numbers near the series: other widths with and without
        // leading zeros, other rules, months and customers, case and cut copies.
        QStringList stored;
        const int count = int(rng.bounded(25));
        for (int i = 0; i < count; ++i) {
            Case other = c;
            if (rng.bounded(3) == 0)
                other.date = randomDate();
            if (rng.bounded(4) == 0)
                other.customer = pick(customers);
            if (rng.bounded(5) == 0)
                other.rule = pick(pieces) + pick(pieces);
            QString serial;
            const int w = int(rng.bounded(7));
            for (int k = 0; k < w; ++k)
                serial += rng.bounded(6) ? QChar(u'0' + rng.bounded(10)) : QChar(pick({"a", "S", "-", "9"}).at(0));
            other.start = serial;
            QString number = bruteForce(other, {}); // the rule with this serial as written
            switch (rng.bounded(5)) {
            case 0: number = number.toLower(); break;
            case 1:
                number.chop(int(rng.bounded(qMax<qsizetype>(1, number.size()))));
                // The database refuses half of a surrogate pair: a cut copy
                // keeps whole characters.
                if (!number.isEmpty() && number.back().isHighSurrogate())
                    number.chop(1);
                break;
            default: break;
            }
            if (!number.isEmpty())
                stored << number;
        }
        storeNotes(db, stored);

        DanHaoRule r(db, [&c] { return c.date; });
        for (int k = 0; k < 6; ++k) {
            if (rng.bounded(6) == 0) {
                // 起始编号 made wider or narrower between two notes.
                const int first = !c.start.isEmpty() && c.start.front().isHighSurrogate() ? 2 : 1;
                c.start = rng.bounded(2) ? c.start + QLatin1Char('0') : c.start.mid(first);
                setSetting(db, QStringLiteral("起始编号"), c.start);
            }
            QString got;
            try {
                got = r.getDanHao2(c.customer);
            } catch (const DbError& e) {
                got = QStringLiteral("error: ") + e.text();
            }
            const QString want = bruteForce(c, stored);
            const QString what = QStringLiteral("case %1 note %2: rule %3 pre %4 post %5 link %6 start %7 cn %8 "
                                                "date %9 stored %10")
                                     .arg(cases)
                                     .arg(k)
                                     .arg(c.rule, c.pre, c.post, c.link, c.start, c.customer,
                                          c.date.toString(Qt::ISODate), stored.join(QLatin1Char(' ')));
            QVERIFY2(got == want, qPrintable(QStringLiteral("%1 / %2 — %3").arg(got, want, what)));
            if (got == kTooLarge)
                break; // nothing more to issue in this series
            // A rule without [NUM] gives the same text every time, by design.
            const bool repeats = !expanded(c).contains(QStringLiteral("[NUM]"));
            const bool taken =
                db.scalar(QStringLiteral("SELECT 1 FROM T_开单_主信息 WHERE 送货单号 = ?"), {got}).isValid();
            QVERIFY2(repeats || !taken, qPrintable(QStringLiteral("issued again: %1 — %2").arg(got, what)));
            if (repeats && taken)
                break;
            storeNotes(db, {got});
            stored << got;
        }
    }
    QCOMPARE(cases, 2500);
}

void TestDanHao::olderNumbering_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QStringList>("stored"); // in creation order
    QTest::addColumn<QString>("expected");

    QTest::newRow("first of the day") << kDay << QStringList{} << "20241001KD101";
    QTest::newRow("yesterday's do not count") << kDay << QStringList{"20240930KD150"} << "20241001KD101";
    QTest::newRow("month and day with two digits") << QDate(2024, 1, 5) << QStringList{"20240105KD101"}
                                                   << "20240105KD102";
    QTest::newRow("after the last") << kDay << QStringList{"20241001KD101", "20241001KD102"} << "20241001KD103";
    // The note created last was numbered by hand below the others: reading
    // only that one would give KD104, which is stored.
    QTest::newRow("highest of the day, not the last created")
        << kDay << QStringList{"20241001KD104", "20241001KD103"} << "20241001KD105";
    QTest::newRow("past three digits") << kDay << QStringList{"20241001KD999"} << "20241001KD1000";
    // Characters 11 to 13 of KD1000 read 100: the serial is read whole.
    QTest::newRow("four digits keep counting") << kDay << QStringList{"20241001KD999", "20241001KD1000"}
                                               << "20241001KD1001";
    // The number column ignores ASCII case.
    QTest::newRow("kd counts as KD") << kDay << QStringList{"20241001kd120"} << "20241001KD121";
    QTest::newRow("numbers of the current rule ignored")
        << kDay << QStringList{"202410-005", "20241001-007", "X20241001KD500", "20241001KD"} << "20241001KD101";
    QTest::newRow("serial place beginning with a letter counts 0") << kDay << QStringList{"20241001KDA12"}
                                                                   << "20241001KD101";
    QTest::newRow("leading digits count") << kDay << QStringList{"20241001KD12A", "20241001KD1234"}
                                          << "20241001KD1235";
    // Never below 101: a hand-typed KD7 or KD050 does not restart the day.
    QTest::newRow("narrow serials typed by hand") << kDay << QStringList{"20241001KD7", "20241001KD050"}
                                                  << "20241001KD101";
    QTest::newRow("a wider serial with a leading zero ignored") << kDay << QStringList{"20241001KD0150"}
                                                                << "20241001KD101";
    QTest::newRow("other letters ignored") << kDay << QStringList{"20241001SS300", "20241001KD-200"}
                                           << "20241001KD101";
}

void TestDanHao::olderNumbering()
{
    QFETCH(QDate, day);
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);
    test::TestEnv env;
    Database& db = env.db();
    // The settings of the current rule play no part.
    setSetting(db, QStringLiteral("组合规则"), QStringLiteral("[PRE][NUM]"));
    setSetting(db, QStringLiteral("前缀"), QStringLiteral("20241001KD"));
    storeNotes(db, stored);
    DanHaoRule r(db, [day] { return day; });
    QCOMPARE(r.getDanHao(), expected);
}

void TestDanHao::olderNumberingIssuesEachNumberOnce()
{
    test::TestEnv env;
    Database& db = env.db();
    schema::createIndexes(db);
    storeNotes(db, {QStringLiteral("20241001KD997")});
    DanHaoRule r(db, [] { return kDay; });
    QStringList out;
    for (int i = 0; i < 4; ++i) {
        const QString n = r.getDanHao();
        QVERIFY2(!db.scalar(QStringLiteral("SELECT 1 FROM T_开单_主信息 WHERE 送货单号 = ?"), {n}).isValid(),
                 qPrintable(QStringLiteral("issued again: ") + n));
        storeNotes(db, {n});
        out << n;
    }
    QCOMPARE(out, (QStringList{"20241001KD998", "20241001KD999", "20241001KD1000", "20241001KD1001"}));
}

QTEST_GUILESS_MAIN(TestDanHao)
#include "tst_danhao.moc"
