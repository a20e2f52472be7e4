// The document settings window, its tabs' saves and the numbering-rule
// editor with its preview.
#include "TestEnv.h"

#include "notes/DanHaoGuiZe.h"
#include "notes/DanJuSheZhi.h"
#include "services/DanHaoRule.h"
#include "services/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableWidget>
#include <QtTest>

using namespace orl;

namespace {

// The order is a contract: saveButton and kProcedure are indexed by these values, and
// eachTabStoresOnlyItsKeys loops from Numbering to Remember. It also matches the order of the
// window's pages. A new tab needs its entry at the same position in each of them.
enum Tab { Numbering, Lines, Formats, Header, Defaults, Remember };

// Every stored setting and field row, by a key naming where it lives.
QMap<QString, QString> snapshot(Database& db)
{
    // The prefixes 参数: and 字段: keep the two tables apart in one map. Two rows with the same 参数名称
    // would collapse into one entry, since insert replaces the earlier value; rowsNamed is there
    // to count such rows.
    QMap<QString, QString> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("select 编号, 参数名称, 参数值 from DT_单据参数")))
        out.insert(QStringLiteral("参数:") + r.value(1).toString(), r.value(2).toString());
    // The three columns are joined into one value, such as 栏0|1|900, so a change to any of them
    // shows up as one changed key.
    for (const QSqlRecord& r : db.rows(QStringLiteral("select 序号, 显示名, 显示, 列宽 from DT_表字段")))
        out.insert(QStringLiteral("字段:") + r.value(0).toString(),
                   r.value(1).toString() + QLatin1Char('|') + r.value(2).toString() + QLatin1Char('|')
                       + r.value(3).toString());
    return out;
}

// Lists the keys that were added or hold another value, then those that disappeared. The result is
// sorted so it can be compared directly with keysOf, whose lists are sorted the same way. Two
// equal snapshots give an empty list.
QStringList changedKeys(const QMap<QString, QString>& before, const QMap<QString, QString>& after)
{
    QStringList out;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()) || before.value(it.key()) != it.value())
            out << it.key();
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()))
            out << it.key();
    out.sort();
    return out;
}

// Builds the keys exactly as snapshot does, so 前缀 becomes 参数:前缀. The prefix must stay the same in
// both places.
QStringList settingKeys(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << QStringLiteral("参数:") + n;
    out.sort();
    return out;
}

// Reads the row numbers from the table instead of fixing them here, so the expected keys follow
// whatever fields the test database holds.
QStringList fieldKeys(Database& db, const QString& table)
{
    QStringList out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("select 序号 from DT_表字段 where 表名 = ?"), {table}))
        out << QStringLiteral("字段:") + r.value(0).toString();
    out.sort();
    return out;
}

// The keys each tab stores, and the save button of each tab.
QStringList keysOf(Database& db, Tab tab)
{
    switch (tab) {
    case Numbering:
        return settingKeys({"前缀", "起始编号", "后缀", "连接符", "组合规则", "可修改单号"});
    case Formats:
        return settingKeys({"数量格式", "单价格式", "金额格式", "单重格式", "重量格式", "负数颜色", "金额四舍五入",
                            "重量四舍五入"});
    case Defaults:
        return settingKeys({"备注显示方式", "产品选择范围", "产品单价"});
    case Remember:
        return settingKeys({"记忆客户", "记忆产品"});
    // A grid tab is expected to change each field row of its table, which holds because editTab
    // alters each grid row.
    case Lines:
        return fieldKeys(db, QStringLiteral("T_开单_明细"));
    case Header:
        return fieldKeys(db, QStringLiteral("T_开单_主信息"));
    }
    // Reached just for a value outside the enum.
    return {};
}

int saveButton(Tab tab)
{
    // Listed in the order of Tab: Header is 3 and picks HeaderOk, the fourth entry.
    const int buttons[] = {doccmd::NumberingOk, doccmd::LinesOk,    doccmd::FormatsOk,
                           doccmd::HeaderOk,    doccmd::DefaultsOk, doccmd::RememberOk};
    return buttons[tab];
}

// Changes every control of a tab to a value other than the stored one.
void editTab(DanJuSheZhi& w, Tab tab)
{
    // The values must differ from what a new test database stores, for example prefix KD to SH and
    // start 001 to 0001. A control left at its stored value would be missing from changedKeys and
    // fail the comparison with keysOf.
    switch (tab) {
    case Numbering:
        w.text(docbox::Prefix)->setText(QStringLiteral("SH"));
        w.text(docbox::Start)->setText(QStringLiteral("0001"));
        w.text(docbox::Suffix)->setText(QStringLiteral("Z"));
        w.text(docbox::Joiner)->setText(QStringLiteral("/"));
        // Keeps [NUM] and goes with a filled start, so the save is neither refused nor preceded by
        // a question. A click on the save button therefore leads straight to storing.
        w.text(docbox::Rule)->setText(QStringLiteral("[PRE][YY][LINK][NUM]"));
        w.ssCheck(doccheck::EditableNumber)->setChecked(false);
        break;
    case Formats:
        // Boxes 0 to 4 are the five number formats. They open on #0 or #0.00, so #0.000 is a
        // change for each of them.
        for (int i = 0; i < 5; ++i)
            w.combo1(i)->setEditText(QStringLiteral("#0.000"));
        w.colorPicker()->setCurrentIndex(1);
        w.ssCheck(doccheck::RoundAmount)->setChecked(false);
        w.ssCheck(doccheck::RoundWeight)->setChecked(false);
        break;
    case Defaults:
        w.combo1(doclist::RemarkDefault)->setCurrentIndex(1);
        w.combo1(doclist::ProductRange)->setCurrentIndex(1);
        w.combo1(doclist::PriceRule)->setCurrentIndex(3);
        break;
    case Remember:
        w.ssCheck(doccheck::RememberCustomer)->setChecked(true);
        w.ssCheck(doccheck::RememberProduct)->setChecked(true);
        break;
    case Lines:
    case Header: {
        // Both layout tabs share this code and differ just in the grid: grid1 holds the line
        // fields, grid2 the header fields.
        QTableWidget* g = tab == Lines ? w.grid1() : w.grid2();
        for (int r = 0; r < g->rowCount(); ++r) {
            // The row number makes each caption distinct: 栏0, 栏1 and so on.
            g->item(r, DanJuSheZhi::CaptionColumn)->setText(QStringLiteral("栏%1").arg(r));
            g->item(r, DanJuSheZhi::ShownColumn)->setCheckState(Qt::Checked);
            g->item(r, DanJuSheZhi::WidthColumn)->setText(QStringLiteral("900"));
        }
        break;
    }
    }
}

// The procedure name expected in the error text, indexed by Tab. Numbering and Formats report the
// same name, and so do Lines and Header.
const char* const kProcedure[] = {"XiuGaiCS", "up_ZiDuan", "XiuGaiCS", "up_ZiDuan", "up_qt_cs", "set_JiYi"};

// Data rows shared by the two tests that run once per tab. The tab travels as an int, and the
// tests cast it back to Tab.
void addTabData()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("【送货单号】规则") << int(Numbering);
    QTest::newRow("产品明细") << int(Lines);
    QTest::newRow("小数位数") << int(Formats);
    QTest::newRow("单据主信息") << int(Header);
    QTest::newRow("默认值") << int(Defaults);
    QTest::newRow("自动记忆") << int(Remember);
}

QString stored(Database& db, const QString& name)
{
    const QList<QSqlRecord> rows =
        db.rows(QStringLiteral("select 参数值 from DT_单据参数 where 参数名称 = ?"), {name});
    return rows.isEmpty() ? QStringLiteral("<none>") : rows.first().value(0).toString();
}

// Tells an update from a second insert: after repeated saves the count must still be 1.
int rowsNamed(Database& db, const QString& name)
{
    return db.scalar(QStringLiteral("select count(*) from DT_单据参数 where 参数名称 = ?"), {name}).toInt();
}

} // namespace

// Covers the settings window from the outside: a test opens it on a new TestEnv, edits controls,
// saves through a button or a save method, then compares the database and the recorded prompts
// with what it expects. Saving is checked per tab, both for success and for a failure halfway. The
// later tests turn to questions, previews, samples and the rule editor. The environment is
// declared before the window, so the window is destroyed first.
class TstDocSettings : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheStoredSettings()
    {
        test::TestEnv env;
        DanJuSheZhi w;
        QCOMPARE(w.windowTitle(), QStringLiteral("界面自定义"));
        QStringList tabs;
        // The page order read here is the order that Tab assumes.
        for (int i = 0; i < w.tabs()->count(); ++i)
            tabs << w.tabs()->tabText(i);
        QCOMPARE(tabs, (QStringList{"【送货单号】规则", "产品明细", "小数位数", "单据主信息", "默认值", "自动记忆"}));
        // These opening values are the baseline for the rest of the class: editTab has to differ
        // from them, and expected numbers such as KD001 are built from them.
        QCOMPARE(w.text(docbox::Prefix)->text(), QStringLiteral("KD"));
        QCOMPARE(w.text(docbox::Start)->text(), QStringLiteral("001"));
        QCOMPARE(w.text(docbox::Suffix)->text(), QStringLiteral("SS"));
        QCOMPARE(w.text(docbox::Joiner)->text(), QStringLiteral("-"));
        QCOMPARE(w.text(docbox::Rule)->text(), QStringLiteral("[YYYY][MM][LINK][NUM]"));
        QVERIFY(w.ssCheck(doccheck::EditableNumber)->isChecked());
        QStringList formats;
        for (int i = 0; i < 5; ++i)
            formats << w.combo1(i)->currentText();
        QCOMPARE(formats, (QStringList{"#0", "#0.00", "#0.00", "#0.00", "#0.00"}));
        QCOMPARE(w.colorPicker()->currentText(), QStringLiteral("红色"));
        QVERIFY(w.ssCheck(doccheck::RoundAmount)->isChecked());
        QVERIFY(w.ssCheck(doccheck::RoundWeight)->isChecked());
        QCOMPARE(w.combo1(doclist::RemarkDefault)->currentText(), QStringLiteral("设为空白"));
        QCOMPARE(w.combo1(doclist::ProductRange)->currentText(), QStringLiteral("所有产品"));
        QCOMPARE(w.combo1(doclist::PriceRule)->currentText(), QStringLiteral("从产品档案中提取"));
        // No remember rows yet: both off.
        QVERIFY(!w.ssCheck(doccheck::RememberCustomer)->isChecked());
        QVERIFY(!w.ssCheck(doccheck::RememberProduct)->isChecked());
        // The grids show one row per stored field. Other tests address rows by index, such as 11
        // and 12 in layoutWidthsAndShownBoxes, so a change to the field list moves those too.
        QCOMPARE(w.grid1()->rowCount(), 20);
        QCOMPARE(w.grid2()->rowCount(), 7);
        QCOMPARE(w.grid1()->item(1, DanJuSheZhi::FieldColumn)->text(), QStringLiteral("产品编号"));
        QVERIFY(env.prompt.shown.isEmpty());
    }

    void eachTabStoresOnlyItsKeys_data() { addTabData(); }
    void eachTabStoresOnlyItsKeys()
    {
        QFETCH(int, tab);
        test::TestEnv env;
        Database& db = env.db();
        DanJuSheZhi w;
        // Taken after the window has opened, so the comparison covers what the edits and the click
        // do.
        const auto before = snapshot(db);
        // Edits on every other tab stay pending in the window.
        for (int t = Numbering; t <= Remember; ++t)
            editTab(w, Tab(t));
        w.command(saveButton(Tab(tab)))->click();
        QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("设置成功")});
        QCOMPARE(env.prompt.shown[0].title, QStringLiteral("信息"));
        // An exact match works both ways: a key of this tab that was not stored fails, and so does
        // a pending edit of another tab that slipped in. For Remember the keys count as changed
        // because their rows are new.
        QCOMPARE(changedKeys(before, snapshot(db)), keysOf(db, Tab(tab)));
        // The save must have ended its transaction before it returns.
        QVERIFY(!db.inTransaction());
    }

    // The last value of the tab fails to store: none of the tab's values is
    // kept and no success is reported.
    void forcedErrorKeepsTheWholeTab_data() { addTabData(); }
    void forcedErrorKeepsTheWholeTab()
    {
        QFETCH(int, tab);
        test::TestEnv env;
        Database& db = env.db();
        if (tab == Lines || tab == Header) {
            // The table's rows are written in 序号 order: the last one fails.
            const int last = db.scalar(QStringLiteral("select max(序号) from DT_表字段 where 表名 = ?"),
                                       {tab == Lines ? QStringLiteral("T_开单_明细") : QStringLiteral("T_开单_主信息")})
                                 .toInt();
            // RAISE(ABORT) undoes just the failing statement in SQLite and leaves the transaction
            // open. The rows updated before it would stay unless the save rolls back, and that is
            // what the snapshot comparison checks.
            db.exec(QStringLiteral("CREATE TRIGGER forced BEFORE UPDATE ON DT_表字段 WHEN NEW.序号 = %1 "
                                   "BEGIN SELECT RAISE(ABORT, '磁盘已满'); END")
                        .arg(last));
        } else {
            // Every tab writes in the order shown on it; its last key fails.
            const QHash<int, QString> lastWritten = {{Numbering, QStringLiteral("可修改单号")},
                                                     {Formats, QStringLiteral("重量四舍五入")},
                                                     {Defaults, QStringLiteral("产品单价")},
                                                     {Remember, QStringLiteral("记忆产品")}};
            // Both statements are trapped because a key without a row is inserted instead of
            // updated, as with the two remember keys. This creates forced_UPDATE and
            // forced_INSERT.
            for (const char* when : {"UPDATE", "INSERT"})
                db.exec(QStringLiteral("CREATE TRIGGER forced_%1 BEFORE %1 ON DT_单据参数 WHEN NEW.参数名称 = '%2' "
                                       "BEGIN SELECT RAISE(ABORT, '磁盘已满'); END")
                            .arg(QString::fromLatin1(when), lastWritten.value(tab)));
        }
        DanJuSheZhi w;
        editTab(w, Tab(tab));
        const auto before = snapshot(db);
        w.command(saveButton(Tab(tab)))->click();
        // No key may differ, including those written before the failing one.
        QCOMPARE(changedKeys(before, snapshot(db)), QStringList());
        // One prompt in total: the error, with no success message after it.
        QCOMPARE(env.prompt.shown.size(), 1);
        const QString text = env.prompt.shown[0].text;
        // The message opens with the window's file name and the procedure of the tab, then carries
        // the database's own text, here the one raised by the trigger.
        QVERIFY2(text.startsWith(QStringLiteral("出错:DanJuSheZhi.frm，过程：%1,").arg(QString::fromLatin1(kProcedure[tab]))),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("磁盘已满")));
        QVERIFY(!env.prompt.texts().contains(QStringLiteral("设置成功")));
        // A transaction left open after the error would swallow the saves that follow it.
        QVERIFY(!db.inTransaction());
    }

    void rememberInsertsThenUpdatesOneRow()
    {
        test::TestEnv env;
        Database& db = env.db();
        // The starting point matters: with no row present, the first save has to insert.
        QCOMPARE(rowsNamed(db, QStringLiteral("记忆客户")), 0);
        {
            DanJuSheZhi w;
            w.ssCheck(doccheck::RememberCustomer)->setChecked(true);
            // Saving writes both keys although one box was ticked: the unticked one gets a row
            // holding 0.
            w.command(doccmd::RememberOk)->click();
        }
        QCOMPARE(rowsNamed(db, QStringLiteral("记忆客户")), 1);
        QCOMPARE(rowsNamed(db, QStringLiteral("记忆产品")), 1);
        // A ticked box is stored as -1 and an unticked one as 0.
        QCOMPARE(getDanJuCanShu(db, QStringLiteral("记忆客户")), QStringLiteral("-1"));
        QCOMPARE(getDanJuCanShu(db, QStringLiteral("记忆产品")), QStringLiteral("0"));
        {
            // A second window reads the rows back, so the ticked box below proves the round trip
            // through the database.
            DanJuSheZhi w;
            QVERIFY(w.ssCheck(doccheck::RememberCustomer)->isChecked());
            // Both boxes are flipped, so each existing row has to take a new value: -1 to 0 and 0
            // to -1.
            w.ssCheck(doccheck::RememberCustomer)->setChecked(false);
            w.ssCheck(doccheck::RememberProduct)->setChecked(true);
            w.command(doccmd::RememberOk)->click();
        }
        // Still one row per name: the second save updated what the first had inserted.
        QCOMPARE(rowsNamed(db, QStringLiteral("记忆客户")), 1);
        QCOMPARE(rowsNamed(db, QStringLiteral("记忆产品")), 1);
        QCOMPARE(getDanJuCanShu(db, QStringLiteral("记忆客户")), QStringLiteral("0"));
        QCOMPARE(getDanJuCanShu(db, QStringLiteral("记忆产品")), QStringLiteral("-1"));
        QCOMPARE(env.prompt.texts(), (QStringList{"设置成功", "设置成功"}));
    }

    // A key whose row is gone is added inside the tab's transaction; a value
    // or caption holding a quote is stored as typed.
    void missingRowsAndQuotesAreStored()
    {
        test::TestEnv env;
        Database& db = env.db();
        // Removed before the window opens, so the save finds no row to update for this format.
        db.exec(QStringLiteral("delete from DT_单据参数 where 参数名称 = ?"), {QStringLiteral("单重格式")});
        DanJuSheZhi w;
        // The blanks around the format are dropped on saving: #0.0 is what the table must hold.
        w.combo1(doclist::QuantityFormat)->setEditText(QStringLiteral(" #0.0 "));
        w.combo1(doclist::UnitWeightFormat)->setEditText(QStringLiteral("#0.000"));
        w.command(doccmd::FormatsOk)->click();
        QCOMPARE(stored(db, QStringLiteral("数量格式")), QStringLiteral("#0.0"));
        QCOMPARE(stored(db, QStringLiteral("单重格式")), QStringLiteral("#0.000"));
        QCOMPARE(rowsNamed(db, QStringLiteral("单重格式")), 1);

        // A quote would end the text early in a statement put together by hand, so it has to
        // arrive in the table unchanged.
        w.text(docbox::Prefix)->setText(QStringLiteral("O'Neil"));
        w.command(doccmd::NumberingOk)->click();
        QCOMPARE(stored(db, QStringLiteral("前缀")), QStringLiteral("O'Neil"));
        // Row 2 is the field 产品名称, which the query below looks up by name.
        w.grid1()->item(2, DanJuSheZhi::CaptionColumn)->setText(QStringLiteral("品名（含'引号'）"));
        w.command(doccmd::LinesOk)->click();
        QCOMPARE(db.scalar(QStringLiteral("select 显示名 from DT_表字段 where 字段名 = ?"), {QStringLiteral("产品名称")})
                     .toString(),
                 QStringLiteral("品名（含'引号'）"));
        QCOMPARE(env.prompt.texts(), (QStringList{"设置成功", "设置成功", "设置成功"}));
    }

    void layoutWidthsAndShownBoxes()
    {
        test::TestEnv env;
        Database& db = env.db();
        DanJuSheZhi w;
        // Row 12 of the line grid is 颜色, row 0 of the header grid 预备字段1.
        QCOMPARE(w.grid1()->item(12, DanJuSheZhi::FieldColumn)->text(), QStringLiteral("颜色"));
        w.grid1()->item(12, DanJuSheZhi::ShownColumn)->setCheckState(Qt::Checked);
        // The line grid stores a width that is not a number as 0. The empty width in row 11, the
        // field 折扣, ends up as 0 as well.
        w.grid1()->item(12, DanJuSheZhi::WidthColumn)->setText(QStringLiteral("九百"));
        w.grid1()->item(11, DanJuSheZhi::WidthColumn)->setText(QString());
        w.command(doccmd::LinesOk)->click();
        w.grid2()->item(0, DanJuSheZhi::ShownColumn)->setCheckState(Qt::Checked);
        // The header grid behaves differently: its width is stored as typed, so 宽 is expected back
        // instead of 0.
        w.grid2()->item(0, DanJuSheZhi::WidthColumn)->setText(QStringLiteral("宽"));
        w.command(doccmd::HeaderOk)->click();
        // Returns the ticked state and the width as one text: 1|0 for a ticked field of width 0,
        // |0 for an unticked one. Table and field must both exist, because first() needs a row.
        const auto row = [&db](const char* table, const char* field) {
            const QSqlRecord r = db.rows(QStringLiteral("select 显示, 列宽 from DT_表字段 where 表名 = ? and 字段名 = ?"),
                                         {QString::fromUtf8(table), QString::fromUtf8(field)})
                                     .first();
            return r.value(0).toString() + QLatin1Char('|') + r.value(1).toString();
        };
        QCOMPARE(row("T_开单_明细", "颜色"), QStringLiteral("1|0"));
        QCOMPARE(row("T_开单_明细", "折扣"), QStringLiteral("|0"));
        QCOMPARE(row("T_开单_主信息", "预备字段1"), QStringLiteral("1|宽"));

        // Unticking every box stores the empty text in every row.
        for (int r = 0; r < w.grid1()->rowCount(); ++r)
            w.grid1()->item(r, DanJuSheZhi::ShownColumn)->setCheckState(Qt::Unchecked);
        w.command(doccmd::LinesOk)->click();
        // 颜色 was stored as 1 by the first save, so a count of zero shows that unticking really
        // overwrites an earlier tick.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from DT_表字段 where 表名 = ? and 显示 <> ''"),
                           {QStringLiteral("T_开单_明细")})
                     .toInt(),
                 0);
    }

    // An empty start under a rule with [NUM] is refused with the fix;
    // nothing of the tab is stored.
    void refusesStartsThatCannotCount_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("says");
        QTest::newRow("empty start") << "" << "[YYYY][NUM]" << "起始编号不能为空";
        // A start made up of blanks counts as empty.
        QTest::newRow("blank start") << "   " << "[NUM]" << "起始编号不能为空";
    }
    void refusesStartsThatCannotCount()
    {
        QFETCH(QString, start);
        QFETCH(QString, rule);
        QFETCH(QString, says);
        test::TestEnv env;
        DanJuSheZhi w;
        const auto before = snapshot(env.db());
        // A valid change on the same tab: had anything been written before the refusal, this
        // prefix would show in the snapshot.
        w.text(docbox::Prefix)->setText(QStringLiteral("NEW"));
        w.text(docbox::Start)->setText(start);
        w.text(docbox::Rule)->setText(rule);
        // Calls the save directly, because its result tells a refusal (false) from a completed
        // save (true), which a button click cannot.
        QVERIFY(!w.saveNumbering());
        QCOMPARE(env.prompt.shown.size(), 1);
        QVERIFY2(env.prompt.shown[0].text.contains(says), qPrintable(env.prompt.shown[0].text));
        QCOMPARE(changedKeys(before, snapshot(env.db())), QStringList());
    }

    // A start that is not all digits is stored as typed; the numbering
    // hands it out once, then counts in its width.
    void startWithALetterIsStored()
    {
        test::TestEnv env;
        Database& db = env.db();
        DanJuSheZhi w;
        w.text(docbox::Prefix)->setText(QStringLiteral("KD"));
        // The blanks are dropped, so A01 is stored.
        w.text(docbox::Start)->setText(QStringLiteral(" A01 "));
        w.text(docbox::Rule)->setText(QStringLiteral("[PRE][NUM]"));
        QVERIFY(w.saveNumbering());
        QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("设置成功")});
        QCOMPARE(getDanJuCanShu(db, QStringLiteral("起始编号")), QStringLiteral("A01"));
        QStringList issued;
        for (int i = 0; i < 3; ++i) {
            issued << DanHaoRule(db).getDanHao2(QString());
            // The issued number has to be stored as a note before the next call, since the serial
            // moves on from the notes already there.
            db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 单据状态) VALUES (?, '未打印')"), {issued.last()});
        }
        // A01 is three characters wide, so the count that follows is padded to three digits: 001,
        // then 002. The letter is not carried along.
        QCOMPARE(issued, (QStringList{"KDA01", "KD001", "KD002"}));
    }

    // A rule without [NUM] gives every note one number: stored as typed once
    // the user has read what follows, and the numbering then hands out that
    // number.
    void fixedRuleIsStoredAfterAQuestion_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("number");
        // GD from the prefix box, the stored joiner - for [LINK], then the literal A: GD-A.
        QTest::newRow("fixed rule") << "[PRE][LINK]A" << true << true << "GD-A";
        // Tokens are matched by case, so [num] stays in the number as plain text and the rule
        // counts as having no serial.
        QTest::newRow("lower-case token is no serial") << "[PRE][num]" << true << true << "GD[num]";
        QTest::newRow("number box locked: the question says so") << "[PRE]" << false << true << "GD";
        // The expected number is still given for this row, because the question quotes it before
        // the answer is known.
        QTest::newRow("no stores nothing") << "[PRE]" << true << false << "GD";
    }
    void fixedRuleIsStoredAfterAQuestion()
    {
        QFETCH(QString, rule);
        QFETCH(bool, editable);
        QFETCH(bool, yes);
        QFETCH(QString, number);
        test::TestEnv env;
        Database& db = env.db();
        DanJuSheZhi w;
        const auto before = snapshot(db);
        w.text(docbox::Prefix)->setText(QStringLiteral("GD"));
        w.text(docbox::Start)->setText(QString()); // unused without [NUM]
        w.text(docbox::Rule)->setText(rule);
        w.ssCheck(doccheck::EditableNumber)->setChecked(editable);
        // Set before the save, which asks its question while it runs.
        env.prompt.answer(yes ? Prompt::AnswerYes : Prompt::AnswerNo);
        // The result follows the answer: yes stores and returns true, no returns false.
        QCOMPARE(w.saveNumbering(), yes);
        // The question comes first in the list; on yes the success message follows it. The
        // reference points into that list, so it must not be used after the clear() further down.
        const auto& q = env.prompt.shown.first();
        QCOMPARE(q.title, QStringLiteral("询问"));
        QCOMPARE(q.icon, Prompt::Question);
        QCOMPARE(q.buttons, Prompt::YesNo);
        // The quoted number is built from the boxes as they stand: it begins with GD although KD
        // is still the stored prefix at this point.
        QVERIFY2(q.text.contains(QStringLiteral("每张新单据都会得到同一个送货单号“%1”").arg(number)), qPrintable(q.text));
        QVERIFY(q.text.contains(QStringLiteral("除非开单时在单号框里改成别的单号")));
        // The extra sentence about the locked number box must appear exactly when the box is
        // unticked.
        QCOMPARE(q.text.contains(QStringLiteral("开单时不能修改单号")), !editable);
        if (!yes) {
            QCOMPARE(env.prompt.shown.size(), 1);
            QCOMPARE(changedKeys(before, snapshot(db)), QStringList());
            return;
        }
        QCOMPARE(env.prompt.texts().last(), QStringLiteral("设置成功"));
        QCOMPARE(getDanJuCanShu(db, QStringLiteral("组合规则")), rule);
        // Without [NUM] an empty start is accepted and stored, where refusesStartsThatCannotCount
        // sees it turned down.
        QCOMPARE(getDanJuCanShu(db, QStringLiteral("起始编号")), QString());
        QCOMPARE(DanHaoRule(db).getDanHao2(QString()), number);
        // A rule with a serial asks nothing.
        env.prompt.clear();
        // The start has to be filled again, since an empty one is refused once the rule has [NUM].
        w.text(docbox::Start)->setText(QStringLiteral("001"));
        w.text(docbox::Rule)->setText(QStringLiteral("[PRE][NUM]"));
        QVERIFY(w.saveNumbering());
        QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("设置成功")});
    }

    // Empty format texts are stored as typed (values then show as stored)
    // after a question naming the boxes.
    void emptyFormatsAreStoredAfterAQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void emptyFormatsAreStoredAfterAQuestion()
    {
        QFETCH(bool, yes);
        test::TestEnv env;
        Database& db = env.db();
        DanJuSheZhi w;
        const auto before = snapshot(db);
        // A filled format next to the two empty ones: on no it must be dropped with them, on yes
        // it must be stored.
        w.combo1(doclist::QuantityFormat)->setEditText(QStringLiteral("#0.0"));
        // Blanks alone count as empty, so this box is named in the question like the cleared one.
        w.combo1(doclist::AmountFormat)->setEditText(QStringLiteral("  "));
        w.combo1(doclist::WeightFormat)->setEditText(QString());
        env.prompt.answer(yes ? Prompt::AnswerYes : Prompt::AnswerNo);
        QCOMPARE(w.saveFormats(), yes);
        const auto& q = env.prompt.shown.first();
        QCOMPARE(q.title, QStringLiteral("询问"));
        QCOMPARE(q.buttons, Prompt::YesNo);
        // Just the two empty boxes are named, in the order of the tab and joined by 、; the
        // quantity format is left out.
        QVERIFY2(q.text.startsWith(QStringLiteral("金额、重量的格式为空：这些数值将按保存的原值显示和打印")),
                 qPrintable(q.text));
        QVERIFY(q.text.contains(QStringLiteral("1234.5678")));
        if (!yes) {
            QCOMPARE(env.prompt.shown.size(), 1);
            QCOMPARE(changedKeys(before, snapshot(db)), QStringList());
            return;
        }
        QCOMPARE(env.prompt.texts().last(), QStringLiteral("设置成功"));
        QCOMPARE(getDanJuCanShu(db, QStringLiteral("数量格式")), QStringLiteral("#0.0"));
        QCOMPARE(getDanJuCanShu(db, QStringLiteral("金额格式")), QString());
        QCOMPARE(getDanJuCanShu(db, QStringLiteral("重量格式")), QString());
        // An empty format is what is stored, not the readers' "#0.00" default.
        QCOMPARE(getGeShi(db, QStringLiteral("金额格式")), QString());
    }

    // The preview is the numbering's own expansion: on a database without
    // notes, the number handed out for customer ABC1 is the preview.
    void previewIsTheNumberHandedOut_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("expected"); // <Y4>, <Y2>, <M>, <D>: today
        // The parts in angle brackets are filled in when the test runs. In March this gives the
        // four-digit year, then 03, the stored joiner and the start: 03-001 at the end.
        QTest::newRow("default") << "[YYYY][MM][LINK][NUM]" << "<Y4><M>-001";
        // [CN] stands for the customer, which is ABC1 in the preview.
        QTest::newRow("customer") << "[CN][LINK][NUM]" << "ABC1-001";
        // No [LINK] in the rule, so the joiner does not appear between the parts; KD and SS are
        // the stored prefix and suffix.
        QTest::newRow("prefix, day, suffix") << "[PRE][YY][DD][NUM][POST]" << "KD<Y2><D>001SS";
        QTest::newRow("lower case is literal") << "[yyyy][cn][NUM]" << "[yyyy][cn]001";
        // A token that is not recognised is kept as it was typed.
        QTest::newRow("misspelt token") << "[YYY][NUM]" << "[YYY]001";
    }
    void previewIsTheNumberHandedOut()
    {
        QFETCH(QString, rule);
        QFETCH(QString, expected);
        test::TestEnv env;
        const QDate today = QDate::currentDate();
        expected.replace(QStringLiteral("<Y4>"), today.toString(QStringLiteral("yyyy")))
            .replace(QStringLiteral("<M>"), today.toString(QStringLiteral("MM")))
            .replace(QStringLiteral("<Y2>"), today.toString(QStringLiteral("yy")))
            .replace(QStringLiteral("<D>"), today.toString(QStringLiteral("dd")));
        DanJuSheZhi w;
        // Setting the text is enough: the preview has to follow the box without a save.
        w.text(docbox::Rule)->setText(rule);
        QCOMPARE(w.previewLabel()->text(), expected);
        // The editor is given the same rule and must show the same expansion as the settings
        // window.
        DanHaoGuiZe editor(env.db(), rule);
        QCOMPARE(editor.label2()->text(), expected);

        // The numbering reads the stored rule, so the rule must be saved before a number is asked
        // for.
        QVERIFY(w.saveNumbering());
        // Uses the sample customer of the preview. With any other one the [CN] row could not
        // match.
        QCOMPARE(DanHaoRule(env.db()).getDanHao2(DanHaoRule::kSampleCustomer), expected);
    }

    // The preview shows the stored values: an unsaved prefix does not show.
    void previewReadsStoredValues()
    {
        test::TestEnv env;
        DanJuSheZhi w;
        w.text(docbox::Prefix)->setText(QStringLiteral("XY"));
        w.text(docbox::Rule)->setText(QStringLiteral("[PRE][NUM]"));
        // The rule is taken from its box and the prefix from the table: [PRE][NUM] gives KD001,
        // not XY001.
        QCOMPARE(w.previewLabel()->text(), QStringLiteral("KD001"));
        w.command(doccmd::NumberingOk)->click();
        // Saving changes the stored values: the preview follows at once.
        QCOMPARE(w.previewLabel()->text(), QStringLiteral("XY001"));
        // The number as it will be stored: without blanks at its ends.
        w.text(docbox::Rule)->setText(QStringLiteral("[PRE][NUM] "));
        QCOMPARE(w.previewLabel()->text(), QStringLiteral("XY001"));
    }

    // The sample beside a format box shows 1234.5678 as that format shows it.
    void formatSamplesFollowTheBoxes_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("sample");
        // Rounded, not cut off: 1234.5678 becomes 1235.
        QTest::newRow("no decimals rounds") << "#0" << "范例：1235";
        QTest::newRow("one decimal") << "#0.0" << "范例：1234.6";
        QTest::newRow("four decimals") << "#0.0000" << "范例：1234.5678";
        // Grouping and rounding together: 1234.5678 becomes 1,234.57.
        QTest::newRow("grouping") << "#,##0.00" << "范例：1,234.57";
        QTest::newRow("blanks around") << " #0.000 " << "范例：1234.568";
        // An empty format leaves the value as it is, in line with the question that
        // emptyFormatsAreStoredAfterAQuestion expects.
        QTest::newRow("empty shows as stored") << "" << "范例：1234.5678";
        // A format that cannot be read falls back to two decimals, unlike the empty one above.
        QTest::newRow("unreadable shows as #0.00") << "#0.0元" << "范例：1234.57";
    }
    void formatSamplesFollowTheBoxes()
    {
        QFETCH(QString, format);
        QFETCH(QString, sample);
        test::TestEnv env;
        DanJuSheZhi w;
        // Opened on the stored formats: 数量 "#0", the others "#0.00".
        QCOMPARE(w.sample(doclist::QuantityFormat)->text(), QStringLiteral("范例：1235"));
        QCOMPARE(w.sample(doclist::WeightFormat)->text(), QStringLiteral("范例：1234.57"));
        w.combo1(doclist::PriceFormat)->setEditText(format);
        QCOMPARE(w.sample(doclist::PriceFormat)->text(), sample);
        // The amount sample keeps its value while the price format changes: each sample follows
        // its own box.
        QCOMPARE(w.sample(doclist::AmountFormat)->text(), QStringLiteral("范例：1234.57"));
    }

    void helpButtonsExplainTheirTab()
    {
        test::TestEnv env;
        DanJuSheZhi w;
        w.command(doccmd::NumberingHelp)->click();
        w.command(doccmd::FormatsHelp)->click();
        QCOMPARE(env.prompt.shown.size(), 2);
        // The prompts are recorded in click order: index 0 is the numbering help, index 1 the
        // formats help.
        QCOMPARE(env.prompt.shown[0].title, QStringLiteral("帮助"));
        QVERIFY(env.prompt.shown[0].text.contains(QStringLiteral("[NUM] 流水号")));
        QVERIFY(env.prompt.shown[1].text.contains(QStringLiteral("#0.0 一位小数")));
    }

    void editorAppendsTokensAndReturnsOnConfirm()
    {
        test::TestEnv env;
        DanJuSheZhi w;
        w.text(docbox::Rule)->setText(QStringLiteral("[YYYY]"));
        // The nine buttons append at the end whatever the caret; confirming
        // hands the rule back.
        auto confirmed = test::onModal<DanHaoGuiZe>([](DanHaoGuiZe& e) {
            QCOMPARE(e.text1()->text(), QStringLiteral("[YYYY]"));
            // With the caret at the start, a button that inserted at the caret would put its token
            // before [YYYY] and fail the comparison below.
            e.text1()->setCursorPosition(0);
            for (int i = 0; i < rulecmd::Count; ++i)
                e.command(i)->click();
            e.pushButton()->click();
        });
        w.command(doccmd::EditRule)->click();
        QVERIFY(*confirmed);
        // The buttons are pressed from index 0 upwards, so their order must be that of tokens():
        // the old text first, then each token once.
        QCOMPARE(w.text(docbox::Rule)->text(), QStringLiteral("[YYYY]") + DanHaoGuiZe::tokens().join(QString()));

        // Closed any other way: the rule box keeps its text.
        auto closed = test::onModal<DanHaoGuiZe>([](DanHaoGuiZe& e) {
            // Adds a token before closing, so that there is a change to be thrown away.
            e.command(rulecmd::Number)->click();
            e.close();
        });
        // Read before the second dialog opens; it holds the long rule confirmed above.
        const QString kept = w.text(docbox::Rule)->text();
        w.command(doccmd::EditRule)->click();
        QVERIFY(*closed);
        QCOMPARE(w.text(docbox::Rule)->text(), kept);
        QVERIFY(env.prompt.shown.isEmpty());
    }
};

// Supplies main() for this test program. The generated moc file is included after it because the
// Q_OBJECT class is defined in a source file instead of a header.
QTEST_MAIN(TstDocSettings)
#include "tst_docsettings.moc"
