// The query-condition window: its three modes, lists and presets, checks
// with their messages and focus, rights, and what it hands to the statement,
// the note list and the statistics; its hidden lookup grid and tick boxes.
#include "TestEnv.h"

#include "masterdata/ChanPin.h"
#include "masterdata/KeHu.h"
#include "masterdata/MasterDataWindows.h"
#include "queries/ChaXunTJ.h"
#include "queries/DuiZhangDan.h"
#include "queries/QueriesWindows.h"
#include "services/MainModule.h"
#include "platform/grid/ListGrid.h"
#include "services/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace orl;

namespace {

// rightsRefused compares the message as a whole, so the line breaks count as much as the words.
const QString kNoRight = QStringLiteral("对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。");

// Stands in for the note list that opens the window in filter mode.
class FakeList : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    // Keeps every query in the order of arrival, so a test can tell both that none came and that
    // exactly one did.
    QList<BoundSql> received;
    // What loadData returns. False plays a list that could not run the filter, and the window must
    // then stay open.
    bool answer = true;
    // Q_INVOKABLE makes the method callable by name through the meta-object, so the window can
    // reach it without knowing this class. The parameter type is written with its namespace
    // because moc works with the type name as text.
    Q_INVOKABLE bool loadData(const orl::BoundSql& q)
    {
        received << q;
        return answer;
    }
};

QStringList items(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Adds one note with one detail line, tied by the note number. Its delivery date lies in February
// 2024, inside the month that the tests get by setting today to 2024-02-10.
void addNote(Database& db)
{
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称, 送货日期, 制单时间, 单据状态) "
                           "VALUES ('N1', '甲公司', '2024-02-05', '2024-02-05 09:00:00', '未打印')"));
    db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品名称, 数量, 单价, 金额) VALUES ('N1', '螺丝', 2, 3, 6)"));
}

// Two customers and two products whose names share a text, one of each
// without 拼音码, and a name with a quote.
void addMasterData(Database& db)
{
    // A null pointer becomes an empty QVariant and is stored as NULL, not as an empty text, which
    // matters for the searches. The rows go in one after another, and the lookup tests expect them
    // numbered 1 to 4 in this order.
    for (const auto& [name, py] : {std::pair{"张记五金", "ZJWJ"}, {"李氏建材", "LSJC"}, {"100%纯", nullptr},
                                   {"O'Brien 五金", "OBWJ"}})
        db.exec(QStringLiteral("INSERT INTO DT_客户档案 (客户名称, 拼音码) VALUES (?, ?)"),
                {QString::fromUtf8(name), py ? QVariant(QString::fromUtf8(py)) : QVariant()});
    // 螺丝 also ends 膨胀螺丝, and LS also ends PZLS, so one search has to find both products. An empty
    // 规格 is stored as an empty text and shows as an empty cell.
    for (const auto& [name, spec, code, py] :
         {std::tuple{"螺丝", "M6", "P1", "LS"}, {"垫片", "", "P2", "DP"}, {"膨胀螺丝", "M8", "P3", "PZLS"},
          {"100%铜", "", "P4", nullptr}})
        db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品名称, 规格, 产品编号, 拼音码) VALUES (?, ?, ?, ?)"),
                {QString::fromUtf8(name), QString::fromUtf8(spec), QString::fromUtf8(code),
                 py ? QVariant(QString::fromUtf8(py)) : QVariant()});
}

// Every row of the lookup grid, its cells joined by "|".
QStringList gridRows(ListGrid* g)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->columnCount(); ++c)
            cells << g->text(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// Each test creates its TestEnv before the window, so the window is destroyed first and never
// outlives the database or the prompt recorder. The registry from windows() and the state from
// mainState() are global and outlast a test; tests that change the registry have to put it back.
class TstChaXunTJ : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Runs once before all tests, because the registry is asked for windows by name, such as
        // ChaXunTJ in modes.
        registerMasterDataWindows(windows());
        registerQueriesWindows(windows());
    }
    // Runs before every test and every data row, so each one starts with the same user.
    void init() { mainState().strYongHuID = QStringLiteral("1"); }
    void modes_data();
    void modes();
    void presetsFollowTheLists();
    void conditionLists();
    void clearAll();
    void refusedConditions_data();
    void refusedConditions();
    void rightsRefused_data();
    void rightsRefused();
    void statementHandOver();
    void filterHandOver();
    void statisticsHandOver();
    void pickers();
    void looks();
    void lookups_data();
    void lookups();
    void lookupFailureIsSaid();
    void lookupDoubleClick_data();
    void lookupDoubleClick();
    void lookupToggles();
};

void TstChaXunTJ::modes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("filterButton");
    QTest::addColumn<bool>("statementButton");
    QTest::addColumn<QString>("preset");
    // Opening in statement mode presets the current month and in statistics mode the current year.
    // Filter mode sets no dates, so its preset text is empty.
    QTest::newRow("statement") << "statement" << false << false << true << "本月";
    QTest::newRow("statistics") << "statistics" << true << false << false << "本年";
    QTest::newRow("filter") << "filter" << false << true << false << "";
}

void TstChaXunTJ::modes()
{
    QFETCH(QString, mode);
    QFETCH(bool, wide);
    QFETCH(bool, filterButton);
    QFETCH(bool, statementButton);
    QFETCH(QString, preset);
    test::TestEnv env;
    // The mode travels in the argument map here, whereas the other tests call setMode. This covers
    // the way a caller opens the window through the registry.
    auto* w = windows().get<ChaXunTJ>(QStringLiteral("ChaXunTJ"), nullptr, {{QStringLiteral("Mode"), mode}});
    QVERIFY(w);
    w->show();
    QCOMPARE(w->windowTitle(), QStringLiteral("第一步：设置查询条件"));
    QCOMPARE(w->frame2()->isVisible(), wide);
    QCOMPARE(w->ssCommand2(querystat::ByCustomerMonth)->isVisible(), wide);
    QCOMPARE(w->command(querycmd::StatsCancel)->isVisible(), wide);
    // This button stays hidden in all three modes, even in statistics mode where its neighbours
    // show.
    QVERIFY(!w->ssCommand2(querystat::ByState)->isVisible());
    QCOMPARE(w->frame3()->isVisible(), !wide);
    QCOMPARE(w->command(querycmd::Filter)->isVisible(), filterButton);
    QCOMPARE(w->command(querycmd::Statement)->isVisible(), statementButton);
    // The widths come to 772 pixels for the wide layout and 544 for the narrow one.
    QCOMPARE(w->width(), wide ? 11580 / 15 : 8160 / 15);
    // setToday is not called, so the window goes by the real date. The expected range is worked
    // out from the same date and cannot be written down as fixed text.
    const DateRange r = datePreset(preset, QDate::currentDate());
    QCOMPARE(w->combo(querylist::DeliveredPreset)->currentText(), preset);
    QCOMPARE(w->text(querybox::DeliveredFrom)->text(), r.from);
    QCOMPARE(w->text(querybox::DeliveredTo)->text(), r.to);
    QCOMPARE(w->focusWidget(), w->command(querycmd::ClearAll)); // 全部清空 holds the focus
    QVERIFY(env.prompt.shown.isEmpty());
    // The window came from the registry and not from the stack, so it is unloaded there. This has
    // to happen while env still exists and before the next row asks for the same name.
    windows().unload(QStringLiteral("ChaXunTJ"));
}

void TstChaXunTJ::presetsFollowTheLists()
{
    test::TestEnv env;
    ChaXunTJ w;
    // Today must be set before the mode, because setMode fills the date boxes from it at once.
    // 2024-02-10 gives 2024-02-01 to 2024-02-29, a leap year, so a fixed month length of 28 would
    // fail.
    w.setToday(QDate(2024, 2, 10));
    w.setMode(QueryMode::Statement);
    QCOMPARE(w.text(querybox::DeliveredFrom)->text(), QStringLiteral("2024-02-01"));
    QCOMPARE(w.text(querybox::DeliveredTo)->text(), QStringLiteral("2024-02-29"));
    w.combo(querylist::CreatedPreset)
        ->setCurrentIndex(w.combo(querylist::CreatedPreset)->findText(QStringLiteral("上月")));
    QCOMPARE(w.text(querybox::CreatedFrom)->text(), QStringLiteral("2024-01-01"));
    QCOMPARE(w.text(querybox::CreatedTo)->text(), QStringLiteral("2024-01-31"));
    // Index 0 is the empty entry, which is not the same as -1, where no entry is chosen. Picking
    // it clears its own two boxes and leaves those of the other preset alone.
    w.combo(querylist::DeliveredPreset)->setCurrentIndex(0); // the empty entry empties its boxes
    QCOMPARE(w.text(querybox::DeliveredFrom)->text(), QString());
    QCOMPARE(w.text(querybox::DeliveredTo)->text(), QString());
    QCOMPARE(w.text(querybox::CreatedFrom)->text(), QStringLiteral("2024-01-01"));
}

void TstChaXunTJ::conditionLists()
{
    test::TestEnv env;
    Database& db = env.db();
    // The table is emptied first so that the lists hold just the rows added below, whatever the
    // environment put there.
    db.exec(QStringLiteral("DELETE FROM DT_基础资料"));
    // The blanks around 粤A must be gone in the list, and 吨 belongs to a category that neither of
    // the checked lists may show.
    db.exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES (' 粤A ', '送货车号'), ('现金', '付款方式'), "
                           "('粤B', '送货车号'), ('吨', '计量单位')"));
    ChaXunTJ w;
    QCOMPARE(items(w.combo(querylist::Vehicle)), (QStringList{"", "粤A", "粤B"}));
    QCOMPARE(items(w.combo(querylist::Payment)), (QStringList{"", "现金"}));
    QCOMPARE(w.combo(querylist::Vehicle)->currentIndex(), 0);
    // No salespeople: only the empty entry, nothing chosen.
    QCOMPARE(items(w.combo(querylist::Salesman)), QStringList{""});
    QCOMPARE(w.combo(querylist::Salesman)->currentText(), QString());
    QCOMPARE(items(w.combo(querylist::State)), (QStringList{"", "未打印", "已打印", "已签回", "已收款", "已作废"}));
    // Before any mode is set no preset is chosen, not even the empty entry.
    QCOMPARE(w.combo(querylist::DeliveredPreset)->currentIndex(), -1);
    // Payment accepts typed text, while a state has to be one of the listed ones.
    QVERIFY(w.combo(querylist::Payment)->isEditable());
    QVERIFY(!w.combo(querylist::State)->isEditable());
    QVERIFY(w.ssCheck(querystate::Unprinted)->isChecked() && !w.ssCheck(querystate::Printed)->isChecked()
            && w.ssCheck(querystate::SignedBack)->isChecked() && !w.ssCheck(querystate::Paid)->isChecked());
}

void TstChaXunTJ::clearAll()
{
    test::TestEnv env;
    // The salesman is added before the window is built, because the constructor fills the lists.
    env.db().exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES ('王强')"));
    ChaXunTJ w;
    w.setToday(QDate(2024, 2, 10));
    w.setMode(QueryMode::Statement);
    // Every box gets a text first, including those that setMode left empty, so a box that the
    // button misses shows up below.
    for (int i = 0; i < ChaXunTJ::kTextCount; ++i)
        w.text(i)->setText(QStringLiteral("x"));
    w.combo(querylist::State)->setCurrentIndex(3);
    // A typed text that is not in the list. Clearing must remove it without adding it as an entry.
    w.combo(querylist::Salesman)->setEditText(QStringLiteral("手写"));
    w.ssCheck(querystate::Printed)->setChecked(true);
    QTest::mouseClick(w.command(querycmd::ClearAll), Qt::LeftButton);
    for (int i = 0; i < ChaXunTJ::kTextCount; ++i)
        QCOMPARE(w.text(i)->text(), QString());
    // The presets return to -1, including the one setMode had chosen, while the state list returns
    // to its empty entry at 0.
    QCOMPARE(w.combo(querylist::DeliveredPreset)->currentIndex(), -1);
    QCOMPARE(w.combo(querylist::CreatedPreset)->currentIndex(), -1);
    QCOMPARE(w.combo(querylist::State)->currentIndex(), 0);
    QCOMPARE(w.combo(querylist::Salesman)->currentText(), QString());
    QCOMPARE(items(w.combo(querylist::Salesman)), (QStringList{"", "王强"}));
    QVERIFY(w.ssCheck(querystate::Printed)->isChecked()); // the tick boxes are not touched
}

void TstChaXunTJ::refusedConditions_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("box");      // box given the bad text (-1: dates cleared)
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    QTest::newRow("statement, no start") << "statement" << int(querybox::DeliveredFrom) << ""
                                         << "请填写送货日期！" << int(querybox::DeliveredFrom);
    // A single blank counts as missing, not as a badly written date, so the message asks for the
    // date to be filled in.
    QTest::newRow("statement, no end") << "statement" << int(querybox::DeliveredTo) << " "
                                       << "请填写送货日期！" << int(querybox::DeliveredTo);
    // The text has the right shape but names a day that does not exist, so checking the pattern
    // alone is not enough.
    QTest::newRow("statement, bad end") << "statement" << int(querybox::DeliveredTo) << "2024-02-30"
                                        << "日期格式不正确！" << int(querybox::DeliveredTo);
    QTest::newRow("statement, bad 制单日期") << "statement" << int(querybox::CreatedTo) << "abc"
                                             << "日期格式不正确！" << int(querybox::CreatedTo);
    QTest::newRow("filter, bad 制单日期") << "filter" << int(querybox::CreatedFrom) << "2024.2.1"
                                          << "日期格式不正确！" << int(querybox::CreatedFrom);
    // The day is missing. This row also shows that statistics mode checks the dates before it
    // opens anything.
    QTest::newRow("statistics, bad date") << "statistics" << int(querybox::DeliveredFrom) << "2024-2"
                                          << "日期格式不正确！" << int(querybox::DeliveredFrom);
}

void TstChaXunTJ::refusedConditions()
{
    QFETCH(QString, mode);
    QFETCH(int, box);
    QFETCH(QString, bad);
    QFETCH(QString, message);
    QFETCH(int, focus);
    test::TestEnv env;
    FakeList list;
    // The list is the parent and is declared first. The window is therefore destroyed before it
    // and leaves the parent's children, so it is not deleted twice.
    ChaXunTJ w(&list);
    w.setToday(QDate(2024, 2, 10));
    w.setMode(*ChaXunTJ::modeNamed(mode));
    // Both delivery dates are made valid first and one box is then overwritten. That leaves a
    // single wrong condition, so the one expected message has a single cause. In filter mode no
    // preset would have filled them.
    w.text(querybox::DeliveredFrom)->setText(QStringLiteral("2024-02-01"));
    w.text(querybox::DeliveredTo)->setText(QStringLiteral("2024-02-29"));
    w.text(box)->setText(bad);
    // The checks on focus and visibility below need a window that has been shown.
    w.show();
    if (mode == "statement")
        w.statementAction();
    else if (mode == "filter")
        w.filterAction();
    else
        w.statisticsAction(querystat::ByCustomerMonth);
    // The whole list of messages is compared, so the action must stop at the first failed check
    // and not report a second one.
    QCOMPARE(env.prompt.texts(), QStringList{message});
    QCOMPARE(env.prompt.shown.first().title, QStringLiteral("提示"));
    QCOMPARE(env.prompt.shown.first().icon, Prompt::Exclamation);
    QCOMPARE(w.focusWidget(), w.text(focus));
    QVERIFY(list.received.isEmpty());
    QVERIFY(w.isVisible()); // nothing opened, the conditions stay
    QCOMPARE(w.text(box)->text(), bad);
}

void TstChaXunTJ::rightsRefused_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<bool>("statement");
    QTest::newRow("对账单 浏览") << "对账单" << true;
    QTest::newRow("汇总统计 浏览") << "汇总统计" << false;
}

void TstChaXunTJ::rightsRefused()
{
    QFETCH(QString, area);
    QFETCH(bool, statement);
    test::TestEnv env;
    test::denyRight(env.db(), area, QStringLiteral("浏览"));
    ChaXunTJ w;
    w.setToday(QDate(2024, 2, 10));
    w.setMode(statement ? QueryMode::Statement : QueryMode::Statistics);
    // A wrong date would bring its own message if the dates were checked first. Seeing just the
    // message about the missing right proves the order.
    w.text(querybox::DeliveredFrom)->setText(QStringLiteral("bad")); // the right is checked first
    if (statement)
        w.statementAction();
    else
        w.statisticsAction(querystat::ByCustomer);
    QCOMPARE(env.prompt.texts(), QStringList{kNoRight});
    // No instance may be registered, so the refusal came before the statement window was opened.
    QVERIFY(!windows().instance(QStringLiteral("DuiZhangDan")));
}

void TstChaXunTJ::statementHandOver()
{
    test::TestEnv env;
    addNote(env.db());
    ChaXunTJ w;
    w.setToday(QDate(2024, 2, 10));
    w.setMode(QueryMode::Statement);
    // The blanks test trimming. The note is still found, so they do not reach the query, while the
    // box itself keeps what was typed.
    w.text(querybox::CustomerName)->setText(QStringLiteral(" 甲公司 "));
    w.show();
    // -1 can never be a row count, so a handler that did not run cannot pass for an empty
    // statement.
    int rows = -1;
    QDate ks, js;
    // The handler has to be set up before the click, because the click does not return until the
    // modal window closes. Values are copied out inside it, as the window is gone by the time they
    // are checked.
    const auto ran = test::onModal<DuiZhangDan>([&](DuiZhangDan& d) {
        rows = d.model()->rowCount();
        ks = d.ks();
        js = d.js();
    });
    QTest::mouseClick(w.command(querycmd::Statement), Qt::LeftButton);
    QVERIFY(*ran);
    QCOMPARE(rows, 1);
    // The range comes from the month that setMode preset for 2024-02-10. No test code touched the
    // date boxes.
    QCOMPARE(ks, QDate(2024, 2, 1));
    QCOMPARE(js, QDate(2024, 2, 29));
    // Once closed, the statement window must no longer be registered, or a later run could meet
    // the old one.
    QVERIFY(!windows().instance(QStringLiteral("DuiZhangDan")));
    // The conditions stay for another run.
    QVERIFY(w.isVisible());
    QCOMPARE(w.text(querybox::CustomerName)->text(), QStringLiteral(" 甲公司 "));
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstChaXunTJ::filterHandOver()
{
    test::TestEnv env;
    addNote(env.db());
    FakeList list;
    // Created on the heap so it can be deleted in the middle of the test, before a second window
    // is opened for the same list.
    ChaXunTJ* w = new ChaXunTJ(&list);
    w->setMode(QueryMode::Filter);
    w->text(querybox::CustomerName)->setText(QStringLiteral("甲"));
    w->combo(querylist::State)->setCurrentIndex(w->combo(querylist::State)->findText(QStringLiteral("未打印")));
    w->show();
    QTest::mouseClick(w->command(querycmd::Filter), Qt::LeftButton);
    QCOMPARE(list.received.size(), 1);
    // The expected query is built from just the two conditions that were set, so a stray condition
    // from another box would change the text or the values. Both are compared, as equal SQL could
    // still carry wrong values.
    QueryConditions c;
    c.keHuMingCheng = QStringLiteral("甲");
    c.danJuZhuangTai = QStringLiteral("未打印");
    QCOMPARE(list.received.first().sql, filter_sql(c).sql);
    QCOMPARE(list.received.first().params, filter_sql(c).params);
    // When the list accepts the query, the window closes as accepted. A caller waiting on the
    // dialog relies on that result.
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QVERIFY(!w->isVisible());
    delete w;

    // A list that could not run the filter keeps the window and its conditions.
    list.answer = false;
    ChaXunTJ kept(&list);
    kept.setMode(QueryMode::Filter);
    kept.show();
    kept.filterAction();
    QVERIFY(kept.isVisible());
}

void TstChaXunTJ::statisticsHandOver()
{
    test::TestEnv env;
    QVariantMap seen;
    // Registers a creator that records the arguments and makes no window. The action must cope
    // with the null result, and the test can look at what was handed over without a real list.
    windows().add(QStringLiteral("TongJiList"), [&](QWidget*, const QVariantMap& a) {
        seen = a;
        return nullptr;
    });
    ChaXunTJ w;
    w.setToday(QDate(2024, 2, 10));
    w.setMode(QueryMode::Statistics);
    w.text(querybox::CustomerName)->setText(QStringLiteral("甲公司"));
    w.statisticsAction(querystat::ByProductMonth);
    // The creator holds references to local variables, so it must leave the registry before they
    // go out of scope. The last check also needs the name to be unregistered.
    windows().remove(QStringLiteral("TongJiList"));
    // The chosen statistic travels as a plain number, and ByProductMonth has to arrive as 7.
    QCOMPARE(seen.value(QStringLiteral("Statistic")).toInt(), 7);
    const BoundSql where = seen.value(QStringLiteral("Where")).value<BoundSql>();
    QCOMPARE(where.sql, where_stats(w.conditions()).sql);
    // The year 2024 is bound as 2024-01-01 and 2025-01-01, so the end value is the day after the
    // last one. 已作废 is bound as well, although no state was chosen.
    QCOMPARE(where.params, (QVariantList{"甲公司", "2024-01-01", "2025-01-01", "已作废"}));

    // With no list window registered, a press says so.
    w.statisticsAction(querystat::ByCustomerMonth);
    // One message in all, so the first press, which found a registered name, added none.
    QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("此功能尚未提供。")});
}

void TstChaXunTJ::pickers()
{
    test::TestEnv env;
    ChaXunTJ w;
    QString caption, tag;
    // Each handler is set up before the mouse event that opens its window, because that event
    // blocks until the window closes.
    test::onModal<KeHu>([&](KeHu& k) {
        caption = k.windowTitle();
        tag = k.lY;
        KeHuRecord r;
        r.id = 42;
        r.name = QStringLiteral("乙公司");
        // Sending the signal by hand takes the place of a double-click in the customer list. The
        // record must arrive before accept closes the window.
        emit k.customerPicked(r);
        k.accept();
    });
    // The customer list opens by a double-click on the box and the product list further down by
    // its button, so both ways in are covered.
    QTest::mouseDClick(w.text(querybox::CustomerName), Qt::LeftButton);
    QCOMPARE(caption, QStringLiteral("双击，选择并返回"));
    // The list is told who opened it, which lets the same window serve as a picker here.
    QCOMPARE(tag, QStringLiteral("ChaXunTJ"));
    QCOMPARE(w.text(querybox::CustomerId)->text(), QStringLiteral("42"));
    QCOMPARE(w.text(querybox::CustomerName)->text(), QStringLiteral("乙公司"));

    test::onModal<ChanPin>([&](ChanPin& p) {
        tag = p.lY;
        ProductRecord r;
        r.chanPinBianHao = QStringLiteral("P9");
        r.chanPinMingCheng = QStringLiteral("膨胀螺丝");
        r.guiGe = QStringLiteral("M8");
        emit p.picked(r);
        p.accept();
    });
    QTest::mouseClick(w.command(querycmd::PickProduct), Qt::LeftButton);
    QCOMPARE(tag, QStringLiteral("ChaXunTJ"));
    QCOMPARE(w.text(querybox::ProductId)->text(), QStringLiteral("P9"));
    QCOMPARE(w.text(querybox::ProductName)->text(), QStringLiteral("膨胀螺丝"));
    QCOMPARE(w.text(querybox::Spec)->text(), QStringLiteral("M8"));

    // Closed without a pick: nothing is written.
    test::rejectNextModal();
    QTest::mouseClick(w.command(querycmd::PickCustomer), Qt::LeftButton);
    QCOMPARE(w.text(querybox::CustomerName)->text(), QStringLiteral("乙公司"));
}

void TstChaXunTJ::looks()
{
    test::TestEnv env;
    ChaXunTJ w;
    w.setMode(QueryMode::Statistics);
    w.show();
    // Focus events reach only an active window. Without this wait the colour check below could run
    // before the box has received its focus.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.text(querybox::Contract)->setFocus();
    QCOMPARE(w.text(querybox::Contract)->palette().color(QPalette::Base), QColor(0, 255, 0));
    // Moving the focus to another box must give the first one its white background back.
    w.text(querybox::Creator)->setFocus();
    QCOMPARE(w.text(querybox::Contract)->palette().color(QPalette::Base), QColor(255, 255, 255));
    // The event is sent straight to the button and handled before sendEvent returns, so the real
    // position of the pointer plays no part.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(w.ssCommand2(querystat::ByVehicleMonth), &enter);
    QVERIFY(w.ssCommand2(querystat::ByVehicleMonth)->font().bold());
    QCOMPARE(w.ssCommand2(querystat::ByVehicleMonth)->palette().color(QPalette::ButtonText), QColor(0, 0, 255));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.ssCommand2(querystat::ByVehicleMonth), &leave);
    QVERIFY(!w.ssCommand2(querystat::ByVehicleMonth)->font().bold());
}

void TstChaXunTJ::lookups_data()
{
    QTest::addColumn<bool>("products");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("rows");

    const QStringList customers{"客户名称", "客户编号"};
    const QStringList products{"产品名称", "规格", "产品编号"};
    // The number after the bar is the customer number, counted in the order in which addMasterData
    // adds the rows.
    const QStringList allCustomers{"张记五金|1", "李氏建材|2", "100%纯|3", "O'Brien 五金|4"};
    // The empty text adds no condition: a row without 拼音码 and name too.
    QTest::newRow("every customer, table order") << false << "" << customers << allCustomers + QStringList{"|5"};
    // Blanks still set a condition. After trimming, the search matches any name that is not NULL,
    // so the nameless fifth row drops out while the empty text above keeps it.
    QTest::newRow("blanks search every named one") << false << "   " << customers << allCustomers;
    QTest::newRow("by 拼音码, any case") << false << "zj" << customers << QStringList{"张记五金|1"};
    QTest::newRow("by name, trimmed") << false << " 五金 " << customers << QStringList{"张记五金|1", "O'Brien 五金|4"};
    // The quote has to arrive as part of a bound value. Pasted into the statement it would end the
    // text literal early.
    QTest::newRow("a quote is a character") << false << "O'B" << customers << QStringList{"O'Brien 五金|4"};
    // This row has NULL as 拼音码, which no LIKE matches, so the name must be an alternative
    // condition and not an additional one.
    QTest::newRow("no 拼音码, found by name") << false << "纯" << customers << QStringList{"100%纯|3"};
    // Even with no hits the grid must carry the customer headings, so the columns do not depend on
    // finding a row.
    QTest::newRow("nothing found") << false << "无此客户" << customers << QStringList{};
    QTest::newRow("every product") << true << "" << products
                                   << QStringList{"螺丝|M6|P1", "垫片||P2", "膨胀螺丝|M8|P3", "100%铜||P4", "||"};
    QTest::newRow("blanks search every named product")
        << true << " " << products << QStringList{"螺丝|M6|P1", "垫片||P2", "膨胀螺丝|M8|P3", "100%铜||P4"};
    // The letters are found inside the code as well as at its start: LS matches, and so does PZLS.
    QTest::newRow("by 拼音码 inside") << true << "ls" << products << QStringList{"螺丝|M6|P1", "膨胀螺丝|M8|P3"};
    QTest::newRow("by name") << true << "螺丝" << products << QStringList{"螺丝|M6|P1", "膨胀螺丝|M8|P3"};
    // A bound LIKE value keeps % and _ as wildcards, as the list searches do.
    QTest::newRow("% stays a wildcard") << true << "100%" << products << QStringList{"100%铜||P4"};
    // The underscore stands for exactly one character, here 胀, and the rest of the name follows
    // freely.
    QTest::newRow("_ stays a wildcard") << true << "膨_" << products << QStringList{"膨胀螺丝|M8|P3"};
}

void TstChaXunTJ::lookups()
{
    QFETCH(bool, products);
    QFETCH(QString, search);
    QFETCH(QStringList, header);
    QFETCH(QStringList, rows);
    test::TestEnv env;
    addMasterData(env.db());
    // A customer and a product without any searched value.
    env.db().exec(QStringLiteral("INSERT INTO DT_客户档案 (地址) VALUES ('无名路')"));
    // Inserted after the master data, so it comes last in table order. All of its shown columns
    // are NULL and print as empty cells, joined to "||".
    env.db().exec(QStringLiteral("INSERT INTO DT_产品档案 (单位) VALUES ('个')"));
    ChaXunTJ w;
    // The other list first: each lookup starts from an empty grid.
    if (products) {
        // The two lists differ in columns as well as rows, three against two, so headings or cells
        // left over from the first lookup would show in the comparison.
        w.lookup_customers(QString());
        w.lookup_products(search);
    } else {
        w.lookup_products(QString());
        w.lookup_customers(search);
    }
    QCOMPARE(w.grid1()->gridModel()->headerTexts(), header);
    QCOMPARE(gridRows(w.grid1()), rows);
    QVERIFY(!w.grid1()->isVisible());
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstChaXunTJ::lookupFailureIsSaid()
{
    test::TestEnv env;
    addMasterData(env.db());
    ChaXunTJ w;
    w.lookup_customers(QString());
    QCOMPARE(w.grid1()->rowCount(), 4);
    // Dropping the table makes the next query fail while the grid still holds four rows from the
    // lookup before.
    env.db().exec(QStringLiteral("DROP TABLE DT_客户档案"));
    w.lookup_customers(QStringLiteral("张"));
    QCOMPARE(env.prompt.shown.size(), 1);
    // Just the start is compared, the part that names the form and the procedure. What follows is
    // left open.
    QVERIFY2(env.prompt.shown.first().text.startsWith(QStringLiteral("出错:ChaXunTJ.frm，过程：lookup_customers,")),
             qPrintable(env.prompt.shown.first().text));
    QCOMPARE(w.grid1()->rowCount(), 0); // not the customers of the last lookup
}

void TstChaXunTJ::lookupDoubleClick_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("written");
    // Row 1 is the second row, as rows count from 0. The box decides which column is written: the
    // same customer gives 2 for the number box and 李氏建材 for the name box.
    QTest::newRow("客户编号") << int(querybox::CustomerId) << 1 << "2";
    QTest::newRow("客户名称") << int(querybox::CustomerName) << 1 << "李氏建材";
    QTest::newRow("产品编号") << int(querybox::ProductId) << 2 << "P3";
    QTest::newRow("产品名称") << int(querybox::ProductName) << 2 << "膨胀螺丝";
}

void TstChaXunTJ::lookupDoubleClick()
{
    QFETCH(int, box);
    QFETCH(int, row);
    QFETCH(QString, written);
    test::TestEnv env;
    addMasterData(env.db());
    ChaXunTJ w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Every box gets its own text, so a write into the wrong box would be noticed at the end.
    for (int i = 0; i < ChaXunTJ::kTextCount; ++i)
        w.text(i)->setText(QStringLiteral("原%1").arg(i));
    // The grid and its buttons are hidden, as nothing shows them.
    for (int i = querybox::CustomerId; i <= querybox::ProductName; ++i)
        QVERIFY(w.command1(i) && !w.command1(i)->isVisible());
    QVERIFY(!w.grid1()->isVisible());

    // Called directly because its button is hidden. The index names both the button and the box.
    // The box text matches no name or code, yet rows 1 and 2 are expected, so opening the grid
    // lists everything and does not search by the box.
    w.Command1_Click(box);
    ListGrid* g = w.grid1();
    QVERIFY(g->isVisible());
    QCOMPARE(w.lookupIndex(), box);
    // Under the box, at its left edge.
    QCOMPARE(g->pos(), QPoint(w.text(box)->x(), w.text(box)->y() + w.text(box)->height()));
    // A hidden box cannot take the focus, so these checks apply only where the current layout
    // shows the box.
    if (w.text(box)->isVisible()) {
        QCOMPARE(w.focusWidget(), w.text(box));
        QCOMPARE(w.text(box)->selectedText(), w.text(box)->text());
    }
    // visualRect gives viewport coordinates, which is why the mouse events go to the viewport and
    // not to the grid itself.
    const QPoint cell = g->visualRect(g->model()->index(row, 0)).center();
    // The single click makes the row current first, as it would for a user, and the double-click
    // then takes its value from that row.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(g->currentRow(), row);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell);
    QVERIFY(!g->isVisible());
    // Just the box that the grid was opened for may change. All the others must still hold their
    // own text.
    for (int i = 0; i < ChaXunTJ::kTextCount; ++i)
        QCOMPARE(w.text(i)->text(), i == box ? written : QStringLiteral("原%1").arg(i));
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstChaXunTJ::lookupToggles()
{
    test::TestEnv env;
    ChaXunTJ w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Never opened: a double-click writes nothing.
    w.Grid1_DblClick();
    // -1 means that the grid has not been opened for any box yet, so the double-click has no place
    // to write to.
    QCOMPARE(w.lookupIndex(), -1);
    // A second press hides the grid; the box it was opened for stays.
    w.Command1_Click(querybox::CustomerName);
    QVERIFY(w.grid1()->isVisible());
    // Another button is pressed on purpose. While the grid is open, any press closes it and does
    // not switch it to the other box, so the index still points at the customer name.
    w.Command1_Click(querybox::ProductName);
    QVERIFY(!w.grid1()->isVisible());
    QCOMPARE(w.lookupIndex(), int(querybox::CustomerName));
    // An empty list: a double-click writes nothing and hides the grid.
    w.Command1_Click(querybox::CustomerName);
    QCOMPARE(w.grid1()->rowCount(), 0);
    // The text is set after opening, so both a wrong write and an accidental clearing would be
    // seen. With no rows there is no current row to read from.
    w.text(querybox::CustomerName)->setText(QStringLiteral("甲"));
    w.Grid1_DblClick();
    QCOMPARE(w.text(querybox::CustomerName)->text(), QStringLiteral("甲"));
    QVERIFY(!w.grid1()->isVisible());
}

QTEST_MAIN(TstChaXunTJ)
#include "tst_chaxuntj.moc"
