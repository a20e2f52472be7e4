// The consumption register and its two pickers, driven as an operator
// would: the amount rule, numbering, stored texts, the record list, the
// clear question, and the pickers' search and hand-over.
#include "TestEnv.h"

#include "platform/grid/ListGrid.h"
#include "services/MainModule.h"
#include "services/WindowRegistry.h"
#include "vip/ConsumptionStore.h"
#include "vip/VipPickers.h"
#include "vip/VipWindows.h"
#include "vip/xiaofei.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

using namespace orl;

namespace {

// The logged-in operator is global state that outlives a test. init() sets it back to operator 1
// before each test and each data row, so a test that logs in as someone else does not affect the
// next.
void logIn(const QString& id, const QString& name)
{
    mainState().strYongHuID = id;
    mainState().strYongHuMing = name;
}

// Max over an empty table gives NULL, which toInt() turns into 0, so this also works when the
// counter row has been deleted.
int counter(Database& db)
{
    return db.scalar(QStringLiteral("select Max(id) from 自动编号")).toInt();
}

// Ordering by rowid returns the records in the order they were saved, so rows[0] is the first save
// of a test.
QList<QSqlRecord> records(Database& db)
{
    return db.rows(QStringLiteral("select * from 消费概表 order by rowid"));
}

// The arguments are QVariants so that a default-constructed one is stored as NULL. Binding them as
// parameters lets names and phones contain quotes.
void addMember(Database& db, const QVariant& kid, const QVariant& name, const QVariant& phone)
{
    db.exec(QStringLiteral("insert into 客户 (Kid, XingMing, XingBie, DianHua, Yid, JiFen) values (?, ?, '男', ?, 3, 120)"),
            {kid, name, phone});
}

void addItem(Database& db, const QString& id, const QString& name, const QString& pym)
{
    db.exec(QStringLiteral("insert into 消费项目表 (XiangMuId, XiangMuMC, PYM) values (?, ?, ?)"), {id, name, pym});
}

// The head office's lists, one member and one item: the register is open
// for records.
void addLists(Database& db)
{
    addMember(db, QStringLiteral("V900"), QStringLiteral("会员"), QStringLiteral("137"));
    addItem(db, QStringLiteral("X900"), QStringLiteral("修面"), QStringLiteral("XM"));
}

} // namespace

// QtTest runs the private slots in the order declared here, and feeds each row of a slot ending in
// _data to the test of the same name.
class TstXiaofei : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { logIn(QStringLiteral("1"), QStringLiteral("系统管理员")); }
    void amountRule_data();
    void amountRule();
    void storesTextsAsTypedWithDistinctNumbers_data();
    void storesTextsAsTypedWithDistinctNumbers();
    void failedInsertIsReported();
    void listShowsOnlyTheOperatorsRecordsNewestFirst();
    void clearAsksFirst();
    void memberPicker();
    void itemPickerJoinsNamesAndKeepsOtherListsReading();
    void missingListsCloseTheRegister_data();
    void missingListsCloseTheRegister();
};

// Runs once, before all tests. Both settings are process-wide: the locale decides how typed
// amounts such as "1,000" are read, and the registration lets the picker tests fetch the register
// by name.
void TstXiaofei::initTestCase()
{
    // The program reads numbers as its Chinese locale does.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    registerVipWindows(windows());
}

// For refused inputs the stored column is only a filler, since amountRule returns before comparing
// it.
void TstXiaofei::amountRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("stored");
    QTest::newRow("blanks around") << " 12.5 " << true << 12.5;
    QTest::newRow("digit grouping") << "1,000" << true << 1000.0;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("negative") << "-3.25" << true << -3.25;
    // The tie goes up: 2.00005 must become 2.0001. Rounding half to even would give 2.0000 and
    // fail this row.
    QTest::newRow("four decimals kept, fifth rounded") << "2.00005" << true << 2.0001;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blanks only") << "   " << false << 0.0;
    QTest::newRow("number then letters") << "12元" << false << 0.0;
    // This parses as a number, just as "1e3" does, but is refused with the same message as
    // letters.
    QTest::newRow("beyond a currency amount") << "1e20" << false << 0.0;
}

// Each row gets a fresh environment, types one amount and clicks save once. A refused amount must
// leave no trace in the table or the counter; an accepted one must add exactly one record and use
// exactly one number.
void TstXiaofei::amountRule()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(double, stored);
    test::TestEnv env;
    addLists(env.db());
    xiaofei w;
    w.show();
    w.setText1(vipbox::Amount, typed);
    const int before = counter(env.db());
    QTest::mouseClick(w.button(QStringLiteral("SSCommand1")), Qt::LeftButton);
    // Either outcome shows exactly one message. Checking the size first also keeps first() from
    // being called on an empty list.
    QCOMPARE(env.prompt.shown.size(), 1);
    const auto& shown = env.prompt.shown.first();
    const QList<QSqlRecord> rows = records(env.db());
    if (!accepted) {
        QCOMPARE(shown.text, QStringLiteral("消费金额必须为数字"));
        QCOMPARE(shown.title, QStringLiteral("错误提示"));
        QCOMPARE(shown.icon, Prompt::Exclamation);
        QCOMPARE(counter(env.db()), before); // the counter does not move
        QVERIFY(rows.isEmpty());
        QCOMPARE(w.text1(vipbox::Amount), typed);
        return;
    }
    QCOMPARE(shown.text, QStringLiteral("成功！"));
    QCOMPARE(shown.title, QStringLiteral("提示"));
    QCOMPARE(shown.icon, Prompt::NoIcon);
    QCOMPARE(rows.size(), 1);
    // QCOMPARE compares doubles with a relative tolerance of about 1e-12, so 2.0001 need not match
    // bit for bit, while an unrounded 2.00005 would still fail.
    QCOMPARE(rows[0].value(QStringLiteral("JinE")).toDouble(), stored);
    QCOMPARE(counter(env.db()), before + 1);
}

void TstXiaofei::storesTextsAsTypedWithDistinctNumbers_data()
{
    QTest::addColumn<bool>("counterRow");
    QTest::newRow("counter row shipped") << true;
    QTest::newRow("counter row missing") << false;
}

// Quotes and Chinese punctuation reach the table as typed; the same input
// saved twice is two records with their own numbers, even when the counter
// row was lost.
void TstXiaofei::storesTextsAsTypedWithDistinctNumbers()
{
    QFETCH(bool, counterRow);
    test::TestEnv env;
    addLists(env.db());
    // Both data rows go on to expect the numbers 1 and 2, so with the counter table emptied the
    // first save has to start again from 1.
    if (!counterRow)
        env.db().exec(QStringLiteral("delete from 自动编号"));
    logIn(QStringLiteral("7"), QStringLiteral("O'Neil 小王"));
    xiaofei w;
    w.show();
    w.setText1(vipbox::MemberName, QStringLiteral("张'三"));
    w.setText1(vipbox::MemberId, QStringLiteral("K-0'1"));
    w.setText1(vipbox::Items, QStringLiteral("洗头，O'Brien's \"特价\" 50%"));
    w.setText1(vipbox::Amount, QStringLiteral("88.8"));
    // Stored times carry whole seconds only, so a save can read as earlier than it was: one made
    // at 10:00:00.700 comes back as 10:00:00. The extra second on the lower bound absorbs that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // The two saves have nothing changed between them, so the records may differ only in number
    // and time.
    w.SSCommand1_Click();
    w.SSCommand1_Click();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QCOMPARE(env.prompt.texts(), (QStringList{QStringLiteral("成功！"), QStringLiteral("成功！")}));

    const QList<QSqlRecord> rows = records(env.db());
    QCOMPARE(rows.size(), 2);
    // A set drops duplicates, so a size of 2 at the end proves the two numbers differ.
    QSet<QString> ids;
    for (const QSqlRecord& r : rows) {
        QCOMPARE(r.value(QStringLiteral("XingMing")).toString(), QStringLiteral("张'三"));
        QCOMPARE(r.value(QStringLiteral("Kid")).toString(), QStringLiteral("K-0'1"));
        QCOMPARE(r.value(QStringLiteral("MingCheng")).toString(), QStringLiteral("洗头，O'Brien's \"特价\" 50%"));
        QCOMPARE(r.value(QStringLiteral("YongHuMing")).toString(), QStringLiteral("O'Neil 小王"));
        QCOMPARE(r.value(QStringLiteral("YongHuID")).toString(), QStringLiteral("7"));
        QCOMPARE(r.value(QStringLiteral("ZhuangTai")).toInt(), 0);
        const QDateTime at = QDateTime::fromString(r.value(QStringLiteral("ShiJian")).toString(),
                                                   QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(at.isValid() && at >= before && at <= after);
        ids.insert(r.value(QStringLiteral("id")).toString());
    }
    QCOMPARE(ids.size(), 2);
    // A record number is the operator's id, the date and the counter written one after another.
    // Operator 7 saving first on 26 September 2015 would get 7201509261.
    const QString day = QStringLiteral("7") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QCOMPARE(rows[0].value(QStringLiteral("id")).toString(), day + QStringLiteral("1"));
    QCOMPARE(rows[1].value(QStringLiteral("id")).toString(), day + QStringLiteral("2"));
    // The boxes keep their contents; the list was reloaded after each save.
    QCOMPARE(w.text1(vipbox::Items), QStringLiteral("洗头，O'Brien's \"特价\" 50%"));
    QCOMPARE(w.label3()->text(), QStringLiteral("2条记录"));
    QCOMPARE(test::columnTexts(*w.grid1(), QStringLiteral("流水编号")),
             (QStringList{day + QStringLiteral("2"), day + QStringLiteral("1")}));
}

// Makes the database refuse the record and follows the error up to the operator. The amount is
// valid, so the failure can only come from the insert and not from the amount rule.
void TstXiaofei::failedInsertIsReported()
{
    test::TestEnv env;
    addLists(env.db());
    xiaofei w;
    // In SQLite, raise(abort) undoes only the statement that fired the trigger. The counter lives
    // in another table and is not touched by the trigger, so its increase can survive the refused
    // insert.
    env.db().exec(QStringLiteral("create trigger refuse before insert on 消费概表 begin select raise(abort, 'disk is full'); end"));
    w.setText1(vipbox::Amount, QStringLiteral("5"));
    const int before = counter(env.db());
    w.SSCommand1_Click();
    // Two messages in a fixed order: first the database's own error under the program title, then
    // the register's short notice.
    QCOMPARE(env.prompt.shown.size(), 2);
    QVERIFY(env.prompt.shown[0].text.startsWith(QStringLiteral("出现异常错误")));
    QVERIFY(env.prompt.shown[0].text.contains(QStringLiteral("disk is full")));
    QCOMPARE(env.prompt.shown[0].icon, Prompt::NoIcon);
    QCOMPARE(env.prompt.shown[0].title, programTitle());
    QCOMPARE(env.prompt.shown[1].text, QStringLiteral("添加出错！"));
    QCOMPARE(env.prompt.shown[1].icon, Prompt::Exclamation);
    QVERIFY(records(env.db()).isEmpty());
    QCOMPARE(counter(env.db()), before + 1); // the number is spent, never reused
    QCOMPARE(w.text1(vipbox::Amount), QStringLiteral("5"));
}

void TstXiaofei::listShowsOnlyTheOperatorsRecordsNewestFirst()
{
    test::TestEnv env;
    vip::ConsumptionStore store(env.db());
    // A fixed time makes the record numbers predictable, so they can be written out below.
    const QDateTime t(QDate(2015, 9, 26), QTime(10, 0));
    vip::Consumption c;
    c.amount = 1;
    // The counter is shared by all operators, so these four saves take 1 to 4 in this order.
    // Operator 1 gets 1 and 3, giving 1201509261 on the 26th and 1201509273 on the 27th.
    store.add(c, QStringLiteral("1"), QStringLiteral("a"), t);
    store.add(c, QStringLiteral("2"), QStringLiteral("b"), t);
    store.add(c, QStringLiteral("1"), QStringLiteral("a"), t.addDays(1));
    // Operator 12 begins with the same digit as operator 1, so a filter that matched ids by prefix
    // would wrongly list this record.
    store.add(c, QStringLiteral("12"), QStringLiteral("c"), t);
    // The window is built after the records are added and is never shown, so the list must already
    // be loaded by the constructor.
    xiaofei w;
    QCOMPARE(test::columnTexts(*w.grid1(), QStringLiteral("流水编号")),
             (QStringList{QStringLiteral("1201509273"), QStringLiteral("1201509261")}));
    QCOMPARE(w.label3()->text(), QStringLiteral("2条记录"));
    QCOMPARE(w.grid1()->headerText(3), QStringLiteral("消费时间"));
    QCOMPARE(w.grid1()->text(0, QStringLiteral("消费时间")), QStringLiteral("2015-09-27 10:00:00"));
}

void TstXiaofei::clearAsksFirst()
{
    test::TestEnv env;
    addLists(env.db());
    xiaofei w;
    for (int i = 0; i < 4; ++i)
        w.setText1(i, QStringLiteral("x%1").arg(i));
    // The answer is set before the click because the question is asked and answered inside
    // SSCommand2_Click.
    env.prompt.answer(Prompt::AnswerNo);
    w.SSCommand2_Click();
    // Box i was filled with "x" and its index, and Items is box 2, so "x2" shows that answering no
    // left the text alone.
    QCOMPARE(w.text1(vipbox::Items), QStringLiteral("x2"));
    env.prompt.answer(Prompt::AnswerYes);
    w.SSCommand2_Click();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(w.text1(i), QString());
    QCOMPARE(env.prompt.shown.size(), 2);
    QCOMPARE(env.prompt.shown[0].text, QStringLiteral("你真的要清空所有数据吗?"));
    QCOMPARE(env.prompt.shown[0].buttons, Prompt::YesNo);
    QCOMPARE(env.prompt.shown[0].icon, Prompt::Question);
}

// The four members cover a quote in the name, a quote in the phone, a member with only a number,
// and a row with none of the three. The first half drives a picker directly, the second goes
// through the register's button.
void TstXiaofei::memberPicker()
{
    test::TestEnv env;
    addMember(env.db(), QStringLiteral("V001"), QStringLiteral("O'Brien"), QStringLiteral("138"));
    addMember(env.db(), QStringLiteral("V002"), QStringLiteral("李四"), QStringLiteral("139'5"));
    addMember(env.db(), QStringLiteral("V003"), QVariant(), QVariant());
    addMember(env.db(), QVariant(), QVariant(), QVariant());
    addItem(env.db(), QStringLiteral("X1"), QStringLiteral("洗头"), QStringLiteral("XT"));
    // The picker below is never handed this register, yet its choice arrives here, so the test
    // needs the registry's instance and not a local window.
    auto* reg = windows().get<xiaofei>(QStringLiteral("xiaofei"));
    QVERIFY(reg);

    KeHuList p;
    QCOMPARE(p.windowTitle(), QStringLiteral("输入VIP会员的卡号，或姓名，或电话号码，然后双击选择"));
    // The picker opens unfiltered and counts the row of nulls too. Searching for the empty text
    // later drops that row and leaves three.
    QCOMPARE(p.grid1()->rowCount(), 4);
    QCOMPARE(p.label1()->text(), QStringLiteral("4条记录"));
    QCOMPARE(p.grid1()->headerText(5), QStringLiteral("目前积分"));
    struct Case {
        const char* search;
        QStringList ids;
    };
    const Case cases[] = {
        {"O'B", {QStringLiteral("V001")}},       // a quote is an ordinary character
        {" 139'5 ", {QStringLiteral("V002")}},   // the phone, blanks trimmed
        {"李", {QStringLiteral("V002")}},
        {"", {QStringLiteral("V001"), QStringLiteral("V002"), QStringLiteral("V003")}}, // every row with a value
        {"nobody", {}},
    };
    // The empty search must follow a non-empty one: QLineEdit signals a change only when the text
    // differs, and a new picker's box would already be empty.
    for (const Case& c : cases) {
        p.text1()->setText(QString::fromUtf8(c.search));
        QCOMPARE(test::columnTexts(*p.grid1(), QStringLiteral("编号")), c.ids);
    }
    // A member without a name hands over the empty text.
    p.text1()->setText(QStringLiteral("V003"));
    // The old name is put in first so that the empty text afterwards proves it was overwritten and
    // not merely never set.
    reg->setText1(vipbox::MemberName, QStringLiteral("old"));
    p.pickRow(0);
    QCOMPARE(reg->text1(vipbox::MemberName), QString());
    QCOMPARE(reg->text1(vipbox::MemberId), QStringLiteral("V003"));

    // Through the register's button, with a double-click on the row.
    const auto ran = test::onModal<KeHuList>([](KeHuList& k) {
        k.text1()->setText(QStringLiteral("O'B"));
        // The grid needs its on-screen layout before visualRect gives a usable cell position for
        // the mouse events.
        QVERIFY(QTest::qWaitForWindowExposed(&k));
        const QPoint cell = k.grid1()->visualRect(k.grid1()->model()->index(0, 1)).center();
        // A real double-click reaches a widget as a click followed by the double-click event, so
        // both are sent to the same cell.
        QTest::mouseClick(k.grid1()->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(k.grid1()->viewport(), Qt::LeftButton, {}, cell);
    });
    // The picker is modal, so this call returns only after it closes. The handler therefore has to
    // be installed beforehand, and *ran confirms it really ran.
    reg->Command1_Click();
    QVERIFY(*ran);
    QCOMPARE(reg->text1(vipbox::MemberName), QStringLiteral("O'Brien"));
    QCOMPARE(reg->text1(vipbox::MemberId), QStringLiteral("V001"));
    QVERIFY(!windows().instance(QStringLiteral("KeHuList")));
    // The registry outlives this test, so the register is unloaded while env still exists.
    // Otherwise the next test would get this one back with its boxes filled.
    windows().unload(QStringLiteral("xiaofei"));
    QVERIFY(env.prompt.shown.isEmpty());
}

// The item picker joins picked names with "，", searches by pinyin, and
// leaves the shared connection alone: a list still reading its rows on it
// reads them to the end while the picker searches.
void TstXiaofei::itemPickerJoinsNamesAndKeepsOtherListsReading()
{
    test::TestEnv env;
    addItem(env.db(), QStringLiteral("X1"), QStringLiteral("洗头"), QStringLiteral("XT"));
    addItem(env.db(), QStringLiteral("X2"), QStringLiteral("按摩'加钟"), QStringLiteral("AMJZ"));
    // With 300 members and blocks of 50, binding the other list cannot read everything, so its
    // query stays open while the picker works.
    for (int i = 0; i < 300; ++i)
        addMember(env.db(), QStringLiteral("M%1").arg(i), QStringLiteral("会员%1").arg(i), QString());
    ListGrid other;
    other.gridModel()->setBlockSize(50);
    QVERIFY(other.bind(env.db(), vip::ConsumptionStore::memberList().sql));
    QVERIFY(!other.gridModel()->isComplete());

    auto* reg = windows().get<xiaofei>(QStringLiteral("xiaofei"));
    // One full round through the register's button: open the picker, search, check that a single
    // row is left so that row 0 is unambiguous, and pick it.
    const auto pick = [&](const QString& search) {
        const auto ran = test::onModal<XiangMuList>([&](XiangMuList& p) {
            QVERIFY(p.command1()->isHidden());
            QCOMPARE(p.windowTitle(), QStringLiteral("输入消费项目名称，或拼音码，然后双击选择"));
            QCOMPARE(p.grid1()->visibleColumns(), QList<int>{1}); // 编号 hidden
            p.text1()->setText(search);
            QCOMPARE(p.grid1()->rowCount(), 1);
            p.pickRow(0);
        });
        reg->Command2_Click();
        QVERIFY(*ran);
    };
    // The code is stored as "XT", so this also checks that the search ignores case.
    pick(QStringLiteral("xt"));
    QCOMPARE(reg->text1(vipbox::Items), QStringLiteral("洗头"));
    // This text sits in the middle of the name and starts with a quote. The second pick must
    // append to the first: 洗头 becomes 洗头，按摩'加钟.
    pick(QStringLiteral("'加"));
    QCOMPARE(reg->text1(vipbox::Items), QStringLiteral("洗头，按摩'加钟"));

    // Reads the rows left over from before the two picks. If a search had disturbed the open
    // query, this would fail or come up short of 300.
    QVERIFY(other.gridModel()->fetchAll());
    QCOMPARE(other.rowCount(), 300);
    QVERIFY(other.gridModel()->lastError().isEmpty());
    windows().unload(QStringLiteral("xiaofei"));
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstXiaofei::missingListsCloseTheRegister_data()
{
    QTest::addColumn<bool>("members");
    QTest::addColumn<bool>("items");
    QTest::addColumn<QString>("missing"); // empty: the register is open
    QTest::newRow("neither") << false << false << QStringLiteral("VIP会员和消费项目");
    QTest::newRow("no members") << false << true << QStringLiteral("VIP会员");
    QTest::newRow("no items") << true << false << QStringLiteral("消费项目");
    QTest::newRow("both") << true << true << QString();
}

// Members and items come only with the head office's data: without them
// the register says so once it is open and lets nothing be typed or saved;
// the earlier records stay listed.
void TstXiaofei::missingListsCloseTheRegister()
{
    QFETCH(bool, members);
    QFETCH(bool, items);
    QFETCH(QString, missing);
    test::TestEnv env;
    if (members)
        addMember(env.db(), QStringLiteral("V1"), QStringLiteral("赵六"), QStringLiteral("139"));
    if (items)
        addItem(env.db(), QStringLiteral("X1"), QStringLiteral("洗头"), QStringLiteral("XT"));
    vip::Consumption c;
    c.amount = 3;
    // The record belongs to operator 1, whom init() logs in, so the register lists it in every
    // data row.
    vip::ConsumptionStore(env.db()).add(c, QStringLiteral("1"), QStringLiteral("系统管理员"));
    xiaofei w;
    QVERIFY(env.prompt.shown.isEmpty()); // said over the open window, not before
    w.show();
    // Lets pending events run, because the notice comes only after the window is open.
    QVERIFY(test::settle());
    const bool open = missing.isEmpty();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(w.text1Box(i)->isEnabled(), open);
    for (const char* b : {"Command1", "Command2", "SSCommand1", "SSCommand2"})
        QCOMPARE(w.button(QString::fromLatin1(b))->isEnabled(), open);
    // Command3 stays usable whether or not the lists are there, unlike the four buttons above.
    QVERIFY(w.button(QStringLiteral("Command3"))->isEnabled());
    QCOMPARE(w.label3()->text(), QStringLiteral("1条记录"));
    if (open) {
        QVERIFY(env.prompt.shown.isEmpty());
        return;
    }
    QCOMPARE(env.prompt.shown.size(), 1);
    QCOMPARE(env.prompt.shown[0].text, QStringLiteral("本数据库中还没有%1。\r\n"
                                                      "VIP会员和消费项目随总部的数据一起提供，收到总部的数据后才能登记消费。")
                                           .arg(missing));
    QCOMPARE(env.prompt.shown[0].title, QStringLiteral("提示"));
    QCOMPARE(env.prompt.shown[0].icon, Prompt::Information);
    QCOMPARE(w.button(QStringLiteral("SSCommand1"))->toolTip(), QStringLiteral("本数据库中还没有%1。").arg(missing));
    // Shown again, it says nothing more.
    w.hide();
    w.show();
    // Gives a second notice time to appear, so the unchanged count below means that none was
    // shown.
    QVERIFY(test::settle());
    QCOMPARE(env.prompt.shown.size(), 1);
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstXiaofei)
#include "tst_xiaofei.moc"
