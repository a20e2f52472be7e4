// The salesperson list and dialog.
#include "TestEnv.h"

#include "masterdata/YeWuYuan.h"
#include "masterdata/YeWuYuanAdd.h"
#include "platform/grid/ListGrid.h"
#include "services/MainModule.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>

using namespace orl;
using orl::test::onModal;

namespace {

// Returns key, name and phone as text so a whole table can be compared with string literals. The
// order by key lets tests index rows by insertion order, and a NULL phone reads back as an empty
// string.
QList<QStringList> rows(Database& db)
{
    QList<QStringList> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT 编号, 姓名, 电话 FROM DT_业务员 ORDER BY 编号")))
        out << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString()};
    return out;
}

// Leaves 编号 out so the database assigns it. The tests rely on the first person added getting 1 and
// the second getting 2.
void addPerson(Database& db, const QString& name, const QString& phone)
{
    db.exec(QStringLiteral("INSERT INTO DT_业务员 (姓名, 电话) VALUES (?, ?)"), {name, phone});
}

} // namespace

// Each test slot builds its own TestEnv before the list window, so records do not carry over
// between tests. Dialog checks go in a handler given to onModal before the action that opens the
// dialog. A failed check inside the handler only leaves the handler, and the flag tested
// afterwards proves that it ran at all.
class TstYeWuYuan : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row. The user id is shared state outside
    // TestEnv, and noRightsNeeded changes it to 2, so it has to be set back here.
    void init() { mainState().strYongHuID = QStringLiteral("1"); }
    void emptyListDoesNothing();
    void addTrimsAndSavesAnything_data();
    void addTrimsAndSavesAnything();
    void editKeepsKey();
    void deleteAsks();
    void noRightsNeeded();
};

void TstYeWuYuan::emptyListDoesNothing()
{
    test::TestEnv env;
    YeWuYuan w(env.db());
    QCOMPARE(w.windowTitle(), QStringLiteral("业务员档案列表"));
    QCOMPARE(w.label1()->text(), QStringLiteral("0条记录"));
    QCOMPARE(w.grid1()->gridModel()->headerTexts(), (QStringList{"编号", "姓名", "电话"}));
    w.command1Click(masterlistcmd::Edit);
    w.command1Click(masterlistcmd::Delete);
    // Emitted by hand because an empty grid has no cell to click; row 0 does not exist here.
    emit w.grid1()->cellDoubleClicked(0, 0);
    QVERIFY(env.prompt.shown.isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
}

// QtTest runs the slot of the same name once per row. Only outer blanks go: " 138 0000 " is stored
// as "138 0000", with the inner blank kept.
void TstYeWuYuan::addTrimsAndSavesAnything_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedPhone");
    QTest::newRow("blanks trimmed") << "  张三 " << " 138 0000 " << "张三" << "138 0000";
    QTest::newRow("both empty") << "" << "" << "" << "";
    // A quote would end an SQL string literal early if the text were pasted into the statement, so
    // it must come back unchanged.
    QTest::newRow("quote in the name") << "O'Hara" << "'1'" << "O'Hara" << "'1'";
}

void TstYeWuYuan::addTrimsAndSavesAnything()
{
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, storedName);
    QFETCH(QString, storedPhone);
    test::TestEnv env;
    addPerson(env.db(), storedName, QStringLiteral("old"));   // the same name twice is allowed
    YeWuYuan w(env.db());
    const auto ran = onModal<YeWuYuanAdd>([&](YeWuYuanAdd& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("新增业务员"));
        QCOMPARE(d.label2()->text(), QStringLiteral("新增业务员"));
        QCOMPARE(d.text1(salespersonbox::Id)->text(), QStringLiteral("自动生成"));
        QVERIFY(!d.text1(salespersonbox::Id)->isEnabled());
        // isVisible is true only while the dialog itself is shown, so the button set has to be
        // checked inside the handler.
        QVERIFY(d.command1(entrydlgcmd::Save)->isVisible() && d.command1(entrydlgcmd::Cancel)->isVisible() && !d.command1(entrydlgcmd::SaveChanges)->isVisible());
        d.text1(salespersonbox::Name)->setText(name);
        d.text1(salespersonbox::Phone)->setText(phone);
        d.command1Click(entrydlgcmd::Save);
        QVERIFY(!d.isVisible());
    });
    w.command1Click(masterlistcmd::Add);
    QVERIFY(*ran);
    QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("成功！")});
    QCOMPARE(env.prompt.last()->title, QStringLiteral("提示"));
    const auto r = rows(env.db());
    QCOMPARE(r.size(), 2);
    // The seeded person has the lower key, so index 1 is the new record; mid(1) drops the key and
    // leaves name and phone.
    QCOMPARE(r.at(1).mid(1), (QStringList{storedName, storedPhone}));
    QCOMPARE(w.label1()->text(), QStringLiteral("2条记录"));
}

void TstYeWuYuan::editKeepsKey()
{
    test::TestEnv env;
    addPerson(env.db(), QStringLiteral("张三"), QStringLiteral("1"));
    addPerson(env.db(), QStringLiteral("李四"), QString());
    YeWuYuan w(env.db());
    // Grid rows count from 0, so row 1 is 李四 with key 2. Emitting the signal by hand does not go
    // through mouse handling, so the current row is set explicitly.
    w.grid1()->setCurrentRow(1);
    const auto ran = onModal<YeWuYuanAdd>([&](YeWuYuanAdd& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("修改业务员"));
        QCOMPARE(d.label2()->text(), QStringLiteral("修改业务员"));
        QVERIFY(!d.command1(entrydlgcmd::Save)->isVisible() && d.command1(entrydlgcmd::Cancel)->isVisible() && d.command1(entrydlgcmd::SaveChanges)->isVisible());
        QCOMPARE(d.text1(salespersonbox::Id)->text(), QStringLiteral("2"));
        QCOMPARE(d.text1(salespersonbox::Name)->text(), QStringLiteral("李四"));
        QCOMPARE(d.text1(salespersonbox::Phone)->text(), QString());
        d.text1(salespersonbox::Name)->setText(QStringLiteral(" 李四' "));
        d.text1(salespersonbox::Phone)->setText(QStringLiteral("139"));
        d.command1Click(entrydlgcmd::SaveChanges);
    });
    emit w.grid1()->cellDoubleClicked(1, 1);   // the double-click edits too
    QVERIFY(*ran);
    QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("成功！")});
    // Key 2 stays and the count is still two, so the save updated the record instead of inserting
    // one.
    QCOMPARE(rows(env.db()), (QList<QStringList>{{"1", "张三", "1"}, {"2", "李四'", "139"}}));
    QCOMPARE(w.grid1()->text(1, QStringLiteral("姓名")), QStringLiteral("李四'"));
}

void TstYeWuYuan::deleteAsks()
{
    test::TestEnv env;
    addPerson(env.db(), QStringLiteral("张三"), QStringLiteral("1"));
    addPerson(env.db(), QStringLiteral("李四"), QStringLiteral("2"));
    // The customer refers to the salesperson by name, not by key.
    env.db().exec(QStringLiteral("INSERT INTO DT_客户档案 (客户名称, 业务员) VALUES ('甲', '张三')"));
    YeWuYuan w(env.db());
    env.prompt.answer(Prompt::AnswerNo);
    w.command1Click(masterlistcmd::Delete);
    QCOMPARE(env.prompt.last()->text, QStringLiteral("确实要删除此业务员吗？"));
    QCOMPARE(env.prompt.last()->buttons, Prompt::YesNo);
    QCOMPARE(rows(env.db()).size(), 2);
    env.prompt.clear();
    env.prompt.answer(Prompt::AnswerYes);
    // No row is selected in this test and none is reselected after the refusal, yet 张三 is the one
    // deleted: the list starts on its first row and stays there.
    w.command1Click(masterlistcmd::Delete);
    QCOMPARE(env.prompt.texts(), (QStringList{"确实要删除此业务员吗？", "删除成功"}));
    QCOMPARE(rows(env.db()), (QList<QStringList>{{"2", "李四", "2"}}));
    QCOMPARE(w.label1()->text(), QStringLiteral("1条记录"));
    // The customer keeps the name.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT 业务员 FROM DT_客户档案")).toString(), QStringLiteral("张三"));
}

void TstYeWuYuan::noRightsNeeded()
{
    test::TestEnv env;
    addPerson(env.db(), QStringLiteral("张三"), QStringLiteral("1"));
    mainState().strYongHuID = QStringLiteral("2");
    // Gives user 2 a row with 允许 set to '0' for each module in 软件功能表; adding and deleting must
    // still work.
    env.db().exec(QStringLiteral("INSERT INTO 权限表 (YongHuID, 模块编号, 允许) SELECT 2, 模块编号, '0' FROM 软件功能表"));
    YeWuYuan w(env.db());
    const auto ran = onModal<YeWuYuanAdd>([](YeWuYuanAdd& d) {
        d.text1(salespersonbox::Name)->setText(QStringLiteral("王五"));
        d.command1Click(entrydlgcmd::Save);
    });
    w.command1Click(masterlistcmd::Add);
    QVERIFY(*ran);
    env.prompt.answer(Prompt::AnswerYes);
    w.command1Click(masterlistcmd::Delete);
    QCOMPARE(env.prompt.texts(), (QStringList{"成功！", "确实要删除此业务员吗？", "删除成功"}));
    // The delete after the add removes 张三, not the new record. 王五 keeps key 2, and the untouched
    // phone box reads back empty.
    QCOMPARE(rows(env.db()), (QList<QStringList>{{"2", "王五", ""}}));
}

QTEST_MAIN(TstYeWuYuan)
#include "tst_yewuyuan.moc"
