// Operators, passwords and rights: the administrator's refusals, bound
// names, ids never reused, and a rights save that is all or nothing.
#include "TestEnv.h"

#include "admin/CaoZuoYuan.h"
#include "admin/MiMa.h"
#include "admin/OperatorStore.h"
#include "admin/QuanXian.h"
#include "admin/RightsStore.h"
#include "platform/grid/ListGrid.h"
#include "services/Permission.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orl;

namespace {

// Drives the operator list, its add and rename dialog, the password window and the rights window
// through button clicks, then checks the messages shown and the rows left in the database. Each
// test declares its own TestEnv before any window, since the database and the recorded prompts
// come from it. Setup goes through the stores or plain SQL and results are mostly read back the
// same way, past the windows. Rights are kept as denials, so allowedCount gives 15 for an operator
// with none stored and 0 once everything is ticked. The rights window saves when it closes, so
// those tests end it before looking at the result.
struct Pair {
    const char* area;
    const char* right;
};
// The fifteen pairs the program's windows ask about.
const Pair kGuarded[] = {
    {"客户档案", "增加"},     {"客户档案", "修改"},     {"客户档案", "删除"},     {"产品档案", "增加"},
    {"产品档案", "修改"},     {"产品档案", "删除"},     {"送货单列表", "修改单据"}, {"送货单列表", "删除单据"},
    {"送货单列表", "导出EXCEL"}, {"送货开单", "填制单据"},   {"对账单", "浏览"},       {"对账单", "打印"},
    {"对账单", "导出EXCEL"},   {"汇总统计", "浏览"},     {"汇总统计", "导出EXCEL"},
};

// Asks PanDuanQX about each guarded pair in turn and counts the grants: one denial among these
// pairs would give 14. The literals are plain char strings, hence fromUtf8 before the lookup.
int allowedCount(Database& db, const QString& id)
{
    int n = 0;
    for (const Pair& p : kGuarded)
        n += PanDuanQX(db, id, QString::fromUtf8(p.area), QString::fromUtf8(p.right)) ? 1 : 0;
    return n;
}

// Returns the new id as text, the form in which the stores, PanDuanQX and the windows take it.
QString addOperator(Database& db, const QString& name)
{
    return QString::number(OperatorStore(db).add(name));
}

// First row whose name matches exactly, or -1. Two operators may share a name, so tests with a
// namesake address rows by number instead.
int rowOf(CaoZuoYuan& w, const QString& name)
{
    for (int r = 0; r < w.grid1()->rowCount(); ++r)
        if (w.grid1()->text(r, QStringLiteral("姓名")) == name)
            return r;
    return -1;
}

} // namespace

class TstOperators : public QObject {
    Q_OBJECT
private slots:
    void administratorCannotBeDeleted();
    void administratorNameRefusesRenameAndRights();
    void newOperatorGetsInitialPasswordAndFreshId();
    void quotesInNamesAndPasswords();
    void addAndRenameThroughDialog();
    void passwordChange_data();
    void passwordChange();
    void passwordPrefillRunsOnceWhenShown();
    void selectAllDeniesEveryGuardedPairForThatOperatorOnly();
    void rightsGridShowsStoredDenials();
    void failedRightsSaveKeepsOldRights();
    void gridThatFailedToLoadSavesNothing();
};

void TstOperators::administratorCannotBeDeleted()
{
    test::TestEnv env;
    addOperator(env.db(), QStringLiteral("张三"));
    CaoZuoYuan w;
    QCOMPARE(w.windowTitle(), QStringLiteral("操作员"));
    QCOMPARE(test::columnTexts(*w.grid1(), QStringLiteral("姓名")),
             (QStringList{QStringLiteral("系统管理员"), QStringLiteral("张三")}));
    QCOMPARE(w.grid1()->headerText(0), QStringLiteral("编号"));
    // The administrator is in row 0, as the name list compared above shows.
    w.grid1()->setCurrentRow(0);
    QTest::mouseClick(w.pushButton(operatorcmd::Delete), Qt::LeftButton);
    // The refusal comes after the confirmation, so both texts are expected, in this order. No
    // answer was queued, and the unscripted question counts as Yes.
    QCOMPARE(env.prompt.texts(), (QStringList{QStringLiteral("确实要删除吗？"), QStringLiteral("系统管理员不能删除！")}));
    QCOMPARE(env.prompt.shown[1].icon, Prompt::Critical);
    QCOMPARE(test::columnTexts(*w.grid1(), QStringLiteral("姓名")).size(), 2);

    env.prompt.clear();
    w.grid1()->setCurrentRow(rowOf(w, QStringLiteral("张三")));
    // The queued No serves one question: the first click leaves both rows, the second finds no
    // queued answer and deletes.
    env.prompt.answer(Prompt::AnswerNo);
    QTest::mouseClick(w.pushButton(operatorcmd::Delete), Qt::LeftButton);
    QCOMPARE(test::columnTexts(*w.grid1(), QStringLiteral("姓名")).size(), 2);
    QTest::mouseClick(w.pushButton(operatorcmd::Delete), Qt::LeftButton); // Yes
    QCOMPARE(test::columnTexts(*w.grid1(), QStringLiteral("姓名")), QStringList{QStringLiteral("系统管理员")});
}

// The list refuses by name: a second operator called 系统管理员 can be
// deleted but neither renamed nor given rights.
void TstOperators::administratorNameRefusesRenameAndRights()
{
    test::TestEnv env;
    const QString id = addOperator(env.db(), QStringLiteral("系统管理员"));
    CaoZuoYuan w;
    // Row 0 is the built-in administrator, row 1 the namesake added above; both must give the same
    // two refusals. Prompts are cleared on each pass so that exactly two texts are compared.
    for (int row : {0, 1}) {
        env.prompt.clear();
        w.grid1()->setCurrentRow(row);
        QTest::mouseClick(w.pushButton(operatorcmd::Rename), Qt::LeftButton);
        QTest::mouseClick(w.pushButton(operatorcmd::Rights), Qt::LeftButton);
        QCOMPARE(env.prompt.texts(), (QStringList{QStringLiteral("不允许修改[系统管理员]这个用户名！"),
                                                  QStringLiteral("[系统管理员]拥有所有权限，无需设置！")}));
    }
    // Neither refused click may have written a rights row on the way.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT count(*) FROM 权限表")).toInt(), 0);
    env.prompt.clear();
    w.grid1()->setCurrentRow(1);
    QTest::mouseClick(w.pushButton(operatorcmd::Delete), Qt::LeftButton);
    // Counted by id, because a count by name would also find the built-in administrator.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT count(*) FROM 用户表 WHERE YongHuID = ?"), {id}).toInt(), 0);
}

void TstOperators::newOperatorGetsInitialPasswordAndFreshId()
{
    test::TestEnv env;
    Database& db = env.db();
    const QString first = addOperator(db, QStringLiteral("  张三 "));
    // Joining name and password into one value checks two things at once: the blanks around the
    // name were trimmed, and the initial password was stored.
    QCOMPARE(db.scalar(QStringLiteral("SELECT YongHuMing || '/' || MiMa FROM 用户表 WHERE YongHuID = ?"), {first}).toString(),
             QStringLiteral("张三/736"));
    RightsStore(db).save(first, {1, 2, 3});
    QVERIFY(OperatorStore(db).remove(first));
    // Removing an operator leaves its three denials behind. That is why ids must not be reused: a
    // newcomer given this id would inherit them.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM 权限表 WHERE YongHuID = ?"), {first}).toInt(), 3);

    const QString second = addOperator(db, QStringLiteral("李四"));
    // Compared as numbers, since as text "10" would sort before "9".
    QVERIFY(second.toLongLong() > first.toLongLong());
    // All fifteen pairs allowed shows that none of the leftover denials reached the new operator.
    QCOMPARE(allowedCount(db, second), 15);
}

void TstOperators::quotesInNamesAndPasswords()
{
    test::TestEnv env;
    OperatorStore store(env.db());
    const QString id = addOperator(env.db(), QStringLiteral("O'Neil"));
    store.rename(id, QStringLiteral("O'Neil \"二\""));
    // Quotes and a trailing SQL comment mark must come back unchanged, which holds when the values
    // are bound rather than pasted into the statement.
    QVERIFY(store.setPassword(id, QStringLiteral("a'b\" --")));
    QCOMPARE(store.passwordByName(QStringLiteral("O'Neil \"二\"")), std::optional<QString>(QStringLiteral("a'b\" --")));
    // The entered old password is trimmed before it is compared, but its case counts, as the next
    // check shows.
    QVERIFY(store.checkOld(id, QStringLiteral(" a'b\" -- ")));
    QVERIFY(!store.checkOld(id, QStringLiteral("A'b\" --")));
    // Text that merely equals 1 as a number must not be reported as a removed operator.
    QVERIFY(!store.remove(QStringLiteral("1.0")));
}

void TstOperators::addAndRenameThroughDialog()
{
    test::TestEnv env;
    CaoZuoYuan list;
    CaoZuoYuanAdd add(env.db(), &list);
    add.openForAdd();
    QCOMPARE(add.windowTitle(), QStringLiteral("增加操作员"));
    // isHidden tells whether the button itself was hidden. isVisible would not do here, as it is
    // also false for a button whose window has not been shown.
    QVERIFY(add.command(operatordlgcmd::SaveChanges)->isHidden());
    add.text(operatorbox::Name)->setText(QStringLiteral(" 王五 "));
    QTest::mouseClick(add.command(operatordlgcmd::Save), Qt::LeftButton);
    // The list was not reloaded by the test, so the dialog must have refreshed it after saving.
    QCOMPARE(test::columnTexts(*list.grid1(), QStringLiteral("姓名")).last(), QStringLiteral("王五"));
    QVERIFY(env.prompt.shown.isEmpty());

    // selectedId and selectedName follow the current row, so it is set before the edit dialog is
    // filled from them.
    list.grid1()->setCurrentRow(rowOf(list, QStringLiteral("王五")));
    CaoZuoYuanAdd edit(env.db(), &list);
    edit.openForEdit(list.selectedId(), list.selectedName());
    QCOMPARE(edit.windowTitle(), QStringLiteral("修改操作员"));
    QVERIFY(edit.command(operatordlgcmd::Save)->isHidden());
    QCOMPARE(edit.text(operatorbox::Name)->text(), QStringLiteral("王五"));
    edit.text(operatorbox::Name)->setText(QStringLiteral("王五'六"));
    QTest::mouseClick(edit.command(operatordlgcmd::SaveChanges), Qt::LeftButton);
    QCOMPARE(test::columnTexts(*list.grid1(), QStringLiteral("姓名")).last(), QStringLiteral("王五'六"));

    // A name the database refuses keeps the dialog open with both messages.
    env.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON 用户表 BEGIN SELECT RAISE(ABORT, '名字太长'); END"));
    CaoZuoYuanAdd failing(env.db(), &list);
    failing.openForAdd();
    // Shown explicitly, because the last check needs a window that would be visible unless the
    // failed save had closed it.
    failing.show();
    QTest::mouseClick(failing.command(operatordlgcmd::Save), Qt::LeftButton);
    QCOMPARE(env.prompt.shown.size(), 2);
    // The database error comes first, with the place it arose, followed by the dialog's own
    // message.
    QVERIFY(env.prompt.shown[0].text.startsWith(QStringLiteral("出错:CaoZuoYuanAdd.frm，过程：insertCP,")));
    QCOMPARE(env.prompt.shown[1].text, QStringLiteral("添加出错！"));
    QVERIFY(failing.isVisible());
}

// Qt Test runs this before passwordChange and calls that once per row. Values are streamed in the
// order of the addColumn calls, and storedAfter repeats the old password where the change must be
// refused.
void TstOperators::passwordChange_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("oldEntry");
    QTest::addColumn<QString>("newEntry");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedAfter");
    QTest::newRow("changed, blanks trimmed") << "pw" << " pw " << " neu " << "neu" << "密码修改成功！" << "neu";
    QTest::newRow("old differs by case") << "pw" << "PW" << "neu" << "neu" << "旧密码不正确！请正确输入旧密码" << "pw";
    QTest::newRow("confirmation differs") << "pw" << "pw" << "neu" << "new" << "两次输入的新密码不一致，请重新输入" << "pw";
    // The blank in the confirmation is trimmed away, so both entries are empty and agree; an empty
    // password is accepted and stored.
    QTest::newRow("empty new password") << "pw" << "pw" << "" << " " << "密码修改成功！" << "";
}

void TstOperators::passwordChange()
{
    QFETCH(QString, stored);
    QFETCH(QString, oldEntry);
    QFETCH(QString, newEntry);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(QString, storedAfter);
    test::TestEnv env;
    const QString id = addOperator(env.db(), QStringLiteral("张三"));
    // Replaces the initial password before the window opens, so the old entry is judged against
    // this row's value.
    OperatorStore(env.db()).setPassword(id, stored);
    MiMa w(env.db(), QStringLiteral("张三"), id);
    w.show();
    w.text(passwordbox::Old)->setText(oldEntry);
    w.text(passwordbox::New)->setText(newEntry);
    w.text(passwordbox::Confirm)->setText(confirm);
    QTest::mouseClick(w.command(passwordcmd::Ok), Qt::LeftButton);
    QCOMPARE(env.prompt.texts(), QStringList{message});
    // Read through a fresh store, so it is the database that is checked and not what the window
    // remembers.
    QCOMPARE(*OperatorStore(env.db()).passwordOf(id), storedAfter);
    const bool changed = message == QStringLiteral("密码修改成功！");
    // Success closes the window; a refusal leaves it open for another try.
    QCOMPARE(w.isVisible(), !changed);
    if (!changed) // the boxes stay as typed
        QCOMPARE(w.text(passwordbox::New)->text(), newEntry);
}

void TstOperators::passwordPrefillRunsOnceWhenShown()
{
    test::TestEnv env;
    const QString id = addOperator(env.db(), QStringLiteral("张三"));
    MiMa w(env.db(), QStringLiteral(" 张三 "), id);
    // Still empty after construction: the pre-fill waits for the first show.
    QVERIFY(w.text(passwordbox::Old)->text().isEmpty());
    w.show();
    QCOMPARE(w.text(passwordbox::Old)->text(), QStringLiteral("736"));
    QCOMPARE(w.label4()->text(), QStringLiteral(" 张三 "));
    QCOMPARE(w.text(passwordbox::Id)->text(), id);
    QVERIFY(w.text(passwordbox::Id)->isHidden());
    QCOMPARE(w.text(passwordbox::Old)->echoMode(), QLineEdit::Password);

    // Typed text survives the window becoming active again (as after a message box).
    w.text(passwordbox::Old)->setText(QStringLiteral("我打的"));
    // Sent by hand so that the test does not depend on real window focus. Hiding and showing again
    // covers a second show event.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    w.hide();
    w.show();
    QCOMPARE(w.text(passwordbox::Old)->text(), QStringLiteral("我打的"));

    // An account with its own password is not pre-filled.
    OperatorStore(env.db()).setPassword(id, QStringLiteral("secret"));
    MiMa other(env.db(), QStringLiteral("张三"), id);
    other.show();
    QVERIFY(other.text(passwordbox::Old)->text().isEmpty());
}

void TstOperators::selectAllDeniesEveryGuardedPairForThatOperatorOnly()
{
    test::TestEnv env;
    Database& db = env.db();
    const QString zhang = addOperator(db, QStringLiteral("张三"));
    const QString li = addOperator(db, QStringLiteral("李四"));
    {
        QuanXian w(db, zhang, QStringLiteral("张三"));
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("权限设置"));
        QCOMPARE(w.text1()->text(), QStringLiteral("张三"));
        // A tick in this grid means not allowed, so ticking all takes every right away.
        QTest::mouseClick(w.button1(rightscmd::TickAll), Qt::LeftButton);
        w.close();
    }
    QCOMPARE(allowedCount(db, zhang), 0);
    QCOMPARE(allowedCount(db, li), 15);
    QCOMPARE(allowedCount(db, QStringLiteral("1")), 15);
    // In 权限表 the value '1' under 允许 marks a denial, the reverse of how the column reads. One such
    // row per feature is expected.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM 权限表 WHERE YongHuID = ? AND 允许 = '1'"), {zhang}).toInt(),
             db.scalar(QStringLiteral("SELECT count(*) FROM 软件功能表")).toInt());
    QVERIFY(env.prompt.shown.isEmpty()); // PanDuanQX found every pair

    {
        QuanXian w(db, zhang, QStringLiteral("张三"));
        w.show();
        QTest::mouseClick(w.button1(rightscmd::ClearAll), Qt::LeftButton);
        // Leaving through reject, the path Escape takes in a Qt dialog, must save just as close
        // does.
        w.reject();
    }
    QCOMPARE(allowedCount(db, zhang), 15);
}

void TstOperators::rightsGridShowsStoredDenials()
{
    test::TestEnv env;
    Database& db = env.db();
    const QString id = addOperator(db, QStringLiteral("张三"));
    const qint64 del = getMoKuaiBianHao(db, QStringLiteral("送货单列表"), QStringLiteral("删除单据")).toLongLong();
    // Stores a single denial, under the number that getMoKuaiBianHao finds for the area and right.
    RightsStore(db).save(id, {del});
    db.exec(QStringLiteral("INSERT INTO 权限表 (YongHuID, 模块编号, 允许) VALUES (?, 999, '1')"), {id});
    QuanXian w(db, id, QStringLiteral("张三"));
    w.show();
    ListGrid* g = w.grid1();
    // The stray number 999 adds no row, since the grid lists the known features.
    QCOMPARE(g->rowCount(), 15);
    QCOMPARE(g->visibleColumns().size(), 3);
    int ticked = 0;
    for (int r = 0; r < g->rowCount(); ++r) {
        const bool on = g->text(r, QStringLiteral("不允许")) == QLatin1String("1");
        ticked += on;
        if (on)
            QCOMPARE(g->text(r, QStringLiteral("权限名称")), QStringLiteral("删除单据"));
    }
    QCOMPARE(ticked, 1);
    // Equal areas are one merged cell.
    const int area = g->gridModel()->columnOf(QStringLiteral("功能模块"));
    // The first three rows share one area, so the cell at row 0 spans 3.
    QCOMPARE(g->rowSpan(0, area), 3);
    // Closing unchanged keeps the one denial and drops the unknown number.
    w.close();
    QCOMPARE(RightsStore(db).denied(id), QList<qint64>{del});
    QVERIFY(!PanDuanQX(db, id, QStringLiteral("送货单列表"), QStringLiteral("删除单据")));
}

void TstOperators::failedRightsSaveKeepsOldRights()
{
    test::TestEnv env;
    Database& db = env.db();
    const QString id = addOperator(db, QStringLiteral("张三"));
    RightsStore(db).save(id, {1, 2});
    // Fails on number 9 alone. ABORT undoes just that one insert, so whatever the save had already
    // deleted or written goes back only if the whole save is one transaction.
    db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON 权限表 WHEN NEW.模块编号 = 9 "
                           "BEGIN SELECT RAISE(ABORT, '写入失败'); END"));
    {
        QuanXian w(db, id, QStringLiteral("张三"));
        w.show();
        QTest::mouseClick(w.button1(rightscmd::TickAll), Qt::LeftButton);
        w.close();
    }
    QCOMPARE(env.prompt.shown.size(), 1);
    QVERIFY(env.prompt.shown[0].text.startsWith(QStringLiteral("出错:QuanXian.frm，过程：insert_QX,")));
    QVERIFY(env.prompt.shown[0].text.contains(QStringLiteral("写入失败")));
    // The old set is intact: neither emptied nor mixed with part of the new one.
    QCOMPARE(RightsStore(db).denied(id), (QList<qint64>{1, 2}));
}

void TstOperators::gridThatFailedToLoadSavesNothing()
{
    test::TestEnv env;
    Database& db = env.db();
    const QString id = addOperator(db, QStringLiteral("张三"));
    RightsStore(db).save(id, {1, 2});
    // Renamed before the window is built, so its query for the feature list fails.
    db.exec(QStringLiteral("ALTER TABLE 软件功能表 RENAME TO 软件功能表_old"));
    {
        QuanXian w(db, id, QStringLiteral("张三"));
        // An unloaded grid has no ticks, and saving it would wipe both denials; loaded() tells
        // that state from a grid with nothing ticked.
        QVERIFY(!w.loaded());
        w.show();
        w.close();
    }
    // One message, from loading; closing must neither save nor report again.
    QCOMPARE(env.prompt.shown.size(), 1);
    QVERIFY(env.prompt.shown[0].text.startsWith(QStringLiteral("出错:QuanXian.frm，过程：chaxun,")));
    QCOMPARE(RightsStore(db).denied(id), (QList<qint64>{1, 2}));
}

// Provides main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstOperators)
#include "tst_operators.moc"
