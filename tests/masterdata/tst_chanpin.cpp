// The product list window and the product dialog, driven offscreen.
#include "TestEnv.h"

#include "masterdata/ChanPin.h"
#include "masterdata/ChanPinAdd.h"
#include "platform/grid/ListGrid.h"
#include "services/MainModule.h"
#include "services/Permission.h"
#include "services/SheetExportDialog.h"
#include "services/WindowRegistry.h"
#include "masterdata/MasterDataWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <memory>

using namespace orl;
using orl::test::onModal;

namespace {

// Compared with the whole prompt text, so the two \r\n pairs between the sentences are part of the
// expected message.
const QString kNoRight = QStringLiteral("对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。");

// Inserts one active product. The unit 个, cost 1, an empty remark and the state 有效 are fixed in
// the statement, so a test that needs other values there has to write its own INSERT, as
// renameKeepsStoredPrices does.
void addProduct(Database& db, const QString& code, const QString& initials, const QString& name,
                const QString& spec, const QString& category, double price = 1.5)
{
    // The bound values follow the order of the question marks: price comes before category here,
    // although the function takes them the other way round.
    db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 拼音码, 产品名称, 规格, 单位, 单价, 成本价, 产品类别, "
                           "备注, 状态) VALUES (?, ?, ?, ?, '个', ?, 1, ?, '', '有效')"),
            {code, initials, name, spec, price, category});
}

// Products, categories and customers of the list tests.
void seed(Database& db)
{
    // No 序号 is given, so the insert order decides it. Tests count on it: 螺丝 is 序号 1 in grid row 0,
    // and 钢管 is 序号 3 in grid row 2.
    addProduct(db, QStringLiteral("LS-06"), QStringLiteral("LS"), QStringLiteral("螺丝"), QStringLiteral("M6"),
               QStringLiteral("五金"));
    addProduct(db, QStringLiteral("LM-06"), QStringLiteral("LM"), QStringLiteral("螺母"), QStringLiteral("M6x1"),
               QStringLiteral("五金"));
    addProduct(db, QStringLiteral("GG-20"), QStringLiteral("GG"), QStringLiteral("钢管"), QStringLiteral("DN20"),
               QStringLiteral("管材"));
    addProduct(db, QStringLiteral("SN-425"), QStringLiteral("SN"), QStringLiteral("水泥"), QStringLiteral("P.O42.5"),
               QStringLiteral("建材"));
    // Three categories, which together with the show-all row make the four rows expected in grid2.
    // 五金 covers two products, the other two categories one each.
    for (const char* c : {"五金", "管材", "建材"})
        db.exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES (?, '产品类别')"), {QString::fromUtf8(c)});
    // K01 gets two prices below and K02 none, so that a click on a customer can be tried with a
    // filled and with an empty result.
    db.exec(QStringLiteral("INSERT INTO DT_客户档案 (客户编码, 客户名称) VALUES ('K01', '甲公司')"));
    db.exec(QStringLiteral("INSERT INTO DT_客户档案 (客户编码, 客户名称) VALUES ('K02', '乙公司')"));
    // The price for GG-20 goes in before the one for LS-06 on purpose for the order test: the list
    // must still show 螺丝 before 钢管, in product order and not in the order of the price rows.
    db.exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES ('GG-20', 'K01', '30')"));
    db.exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES ('LS-06', 'K01', '0.2')"));
}

// Collects the product names in list order, so that comparing the result checks the sorting as
// well as the filter.
QStringList listed(const ChanPin& w)
{
    QStringList out;
    ListGridModel* m = w.grid1()->gridModel();
    // The model reads its rows in blocks, so the rest is fetched before rowCount() is used as the
    // loop limit. If the read fails, the error text takes the place of the names and shows up in
    // the failed comparison.
    if (!m->fetchAll())
        return {QStringLiteral("(the list could not be read whole: %1)").arg(m->lastError())};
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->text(r, QStringLiteral("产品名称"));
    return out;
}

// Turns "a,b" into two entries. An empty text needs its own case, because QString::split would
// return a list with one empty string, which is not equal to the empty list of a search without
// hits.
QStringList split(const char* s)
{
    const QString t = QString::fromUtf8(s);
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char(','));
}

// Answers the first row whose cell equals the text exactly, or -1 if there is none. Callers use it
// so that a click on a category or customer does not depend on its position in the side list.
int rowOf(ListGrid* g, int column, const QString& text)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->text(r, column) == text)
            return r;
    return -1;
}

// Runs f on the modal dialog of type T once it is on screen, then closes it
// if f left it open. Answers a flag that tells whether it ran.
// Operator 2, refused the named rights of 产品档案.
void denyRights(Database& db, const QStringList& rights)
{
    // mainState() is shared by the whole program run, so this choice outlives the test's own
    // objects; init() puts operator 1 back before the next test or data row.
    mainState().strYongHuID = QStringLiteral("2");
    for (const QString& right : rights) {
        // A right is stored by number, which is looked up from the pair of window name and right
        // name, for example 产品档案 and 修改.
        const QString number = getMoKuaiBianHao(db, QStringLiteral("产品档案"), right);
        // toInt() below would turn an empty number into 0 and the refusal would be stored for that
        // number, so a misspelt right has to fail here.
        QVERIFY(!number.isEmpty());
        // The literal 2 is the operator set above and must change together with it. An 允许 of '0'
        // is what refuses the right.
        db.exec(QStringLiteral("INSERT INTO 权限表 (YongHuID, 模块编号, 允许) VALUES (2, ?, '0')"), {number.toInt()});
    }
}

// Counts in the table and not in the list, so a test can tell a real insert or delete from a list
// that merely looks different.
int productCount(Database& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM DT_产品档案")).toInt();
}

// Counts the moments a product list window becomes visible on screen.

} // namespace

// Each test builds its own TestEnv and takes both the database and the recorded prompts from it.
// What is shared between tests is the window registry and mainState(), which the first two slots
// set up. A slot ending in _data supplies the rows for the slot of the same name.
class TstChanPin : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, so the windows are registered a single time
    // for the whole run.
    void initTestCase() { registerMasterDataWindows(windows()); }
    // Called before each test and before each data row, which undoes the switch to operator 2 made
    // by denyRights.
    void init() { mainState().strYongHuID = QStringLiteral("1"); }
    void emptyTable();
    void loadShowsAllWithSideLists();
    void searchesAndSideLists();
    void failedRightsRefuse_data();
    void failedRightsRefuse();
    void deleteAsksThenDeletes();
    void dialogChecksInOrder_data();
    void dialogChecksInOrder();
    void saveAndNewKeepsWhatItShould();
    void saveAndExitWithQuotes();
    void editShowsEveryDecimalAndKeepsInitials();
    void renameKeepsStoredPrices_data();
    void renameKeepsStoredPrices();
    void pricesStoredOnlyAsTyped_data();
    void pricesStoredOnlyAsTyped();
    void editWithoutRightSavesNothing();
    void pickerAndManagementDoubleClick();
    void stepsThroughTheList();
};

void TstChanPin::emptyTable()
{
    test::TestEnv env;
    ChanPin w(env.db());
    // The window is not shown and no button was pressed: the constructor alone has to fill the
    // label, the title and the grids.
    QCOMPARE(w.label1()->text(), QStringLiteral("0条记录"));
    QCOMPARE(w.windowTitle(), QStringLiteral("产品档案列表"));
    QCOMPARE(w.grid1()->rowCount(), 0);
    // No categories and no customers: no "显示全部产品" row either.
    QCOMPARE(w.grid2()->rowCount(), 0);
    QCOMPARE(w.grid3()->rowCount(), 0);
    // 修改, 删除, 客户单价 and a double-click do nothing on an empty list.
    for (int i : {1, 2, 9})
        w.command1Click(i);
    w.grid1DblClick();
    // A button could react by a message or by a dialog, so both are ruled out.
    QVERIFY(env.prompt.shown.isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
    // The export still runs: a sheet with the header row only.
    const QString file = env.path(QStringLiteral("out.xlsx"));
    // The file name is supplied before the click, because the export asks for it within the call
    // to command1Click.
    env.prompt.answerFile(file);
    w.command1Click(masterlistcmd::Export);
    QVERIFY(QFile::exists(file));
    QCOMPARE(env.prompt.last()->text, exportDoneText(file));
}

void TstChanPin::loadShowsAllWithSideLists()
{
    test::TestEnv env;
    seed(env.db());
    ChanPin w(env.db());
    // Nothing is refreshed between the constructor and this line, so the first load is what is
    // being compared.
    QCOMPARE(listed(w), split("螺丝,螺母,钢管,水泥"));
    QCOMPARE(w.label1()->text(), QStringLiteral("4条记录"));
    // Compares texts and order together. The store's own test, listColumnsInOrder, expects the
    // same eleven names from the SQL statement, so a new column has to be added in both places.
    QCOMPARE(w.grid1()->gridModel()->headerTexts(),
             split("序号,产品编号,拼音码,产品名称,规格,单位,单价,成本价,产品类别,备注,状态"));
    // The side lists start with a blue "显示全部产品".
    QCOMPARE(w.grid2()->rowCount(), 4);
    // The show-all row takes row 0 and pushes the first category to row 1, which is why four rows
    // stand for three categories.
    QCOMPARE(w.grid2()->text(0, 0), QStringLiteral("显示全部产品"));
    QCOMPARE(w.grid2()->text(1, 0), QStringLiteral("五金"));
    QCOMPARE(w.grid2()->gridModel()->rowTextColor(0), QColor(Qt::blue));
    // One show-all row and two customers. The names sit in column 2, the one visible column, so
    // tests must pass 2 as the column for grid3, where grid2 takes 0.
    QCOMPARE(w.grid3()->rowCount(), 3);
    QCOMPARE(w.grid3()->text(0, 2), QStringLiteral("显示全部产品"));
    QCOMPARE(w.grid3()->text(1, 2), QStringLiteral("甲公司"));
    QCOMPARE(w.grid3()->visibleColumns(), QList<int>{2});
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstChanPin::searchesAndSideLists()
{
    test::TestEnv env;
    seed(env.db());
    ChanPin w(env.db());
    // Typing searches four columns.
    w.text1()->setText(QStringLiteral(" M6 "));
    // Setting the text already runs the search. The blanks around it are dropped and M6 may be any
    // part of the field: it finds the 规格 M6 of 螺丝 and M6x1 of 螺母.
    QCOMPARE(listed(w), split("螺丝,螺母"));
    QCOMPARE(w.label1()->text(), QStringLiteral("2条记录"));
    // A quote is searched for, not an error that keeps the old list.
    w.text1()->setText(QStringLiteral("'"));
    // No seeded product contains a quote, so an empty list shows that the statement ran and the
    // quote was compared as an ordinary character.
    QCOMPARE(listed(w), QStringList());
    QCOMPARE(w.label1()->text(), QStringLiteral("0条记录"));

    // Category: with an empty search text only the category narrows.
    w.text1()->clear();
    // The row is looked up by name. Both products of 五金 must appear, and 钢管 and 水泥 must go.
    w.grid2Click(rowOf(w.grid2(), 0, QStringLiteral("五金")), 0);
    QCOMPARE(listed(w), split("螺丝,螺母"));
    // Category and search text (initials or name only).
    w.text1()->blockSignals(true);
    // With the signals blocked the new text does not start a search of its own, so the list below
    // can only come from the click on the category, which has to read the box itself.
    w.text1()->setText(QStringLiteral("lm"));
    w.text1()->blockSignals(false);
    w.grid2Click(rowOf(w.grid2(), 0, QStringLiteral("五金")), 0);
    // Of the two 五金 products only 螺母 has the initials LM; the lower-case "lm" matches them too.
    QCOMPARE(listed(w), split("螺母"));
    w.grid2Click(0, 0);   // 显示全部产品
    // The show-all row lifts the category but not the search: "lm" is still in the box, so the
    // list stays at 螺母 and does not return to four products.
    QCOMPARE(listed(w), split("螺母"));
    // Typing after a category searches every category again.
    w.text1()->setText(QStringLiteral("G"));
    // G is found in the initials GG and in the code GG-20 of 钢管, and in no field searched of the
    // other three products.
    QCOMPARE(listed(w), split("钢管"));

    // Customer: the products with a price for its code.
    w.text1()->clear();
    // The box is emptied first, so that the customer is the only thing narrowing the list.
    w.grid3Click(rowOf(w.grid3(), 2, QStringLiteral("甲公司")), 2);
    // K01 has prices for LS-06 and GG-20, and the list shows them by 序号 although the price rows
    // were inserted the other way round.
    QCOMPARE(listed(w), split("螺丝,钢管"));
    QCOMPARE(w.label1()->text(), QStringLiteral("2条记录"));
    w.grid3Click(rowOf(w.grid3(), 2, QStringLiteral("乙公司")), 2);
    // K02 exists but has no price, which must give an empty list and not fall back to all
    // products.
    QCOMPARE(listed(w), QStringList());
    QCOMPARE(w.label1()->text(), QStringLiteral("0条记录"));
    // Row 0 is the show-all row of the customers, so this lifts the customer filter.
    w.grid3Click(0, 2);
    QCOMPARE(listed(w), split("螺丝,螺母,钢管,水泥"));
    // 刷新列表 lists by the search text in 序号 order.
    w.text1()->setText(QStringLiteral("s"));
    w.command1Click(masterlistcmd::Refresh);
    // "s" occurs in the initials LS and SN, so 螺丝 and 水泥 remain. LM and GG do not contain it.
    QCOMPARE(listed(w), split("螺丝,水泥"));
    QCOMPARE(w.windowTitle(), QStringLiteral("产品档案列表"));
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstChanPin::failedRightsRefuse_data()
{
    // The number is the index handed to command1Click, and the right is the name denyRights looks
    // up.
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("emptyList");
    // The row is named 新增, but the right that is refused carries the name 增加.
    QTest::newRow("新增") << 0 << "增加" << false;
    QTest::newRow("修改") << 1 << "修改" << false;
    QTest::newRow("删除") << 2 << "删除" << false;
    // With the right granted, this button does nothing on an empty list, as emptyTable checks. A
    // refusal here therefore shows that the right is tested before the window looks for a current
    // product.
    QTest::newRow("修改, empty list") << 1 << "修改" << true;
    QTest::newRow("删除, empty list") << 2 << "删除" << true;
}

void TstChanPin::failedRightsRefuse()
{
    QFETCH(int, button);
    QFETCH(QString, right);
    QFETCH(bool, emptyList);
    test::TestEnv env;
    if (!emptyList)
        seed(env.db());
    // The refusal is stored before the window is built, so the test holds no matter when the
    // window reads the rights.
    denyRights(env.db(), {right});
    ChanPin w(env.db());
    const int before = productCount(env.db());
    w.command1Click(button);
    // Exactly one message is expected: a refused delete must not go on to ask its question, nor a
    // refused edit to report something about the empty list.
    QCOMPARE(env.prompt.shown.size(), 1);
    QCOMPARE(env.prompt.last()->text, kNoRight);
    QCOMPARE(env.prompt.last()->title, QStringLiteral("提示"));
    QCOMPARE(env.prompt.last()->icon, Prompt::Exclamation);
    QVERIFY(!QApplication::activeModalWidget());
    // On the empty list this compares 0 with 0; in the other rows the four seeded products must
    // still be there.
    QCOMPARE(productCount(env.db()), before);
}

void TstChanPin::deleteAsksThenDeletes()
{
    test::TestEnv env;
    seed(env.db());
    ChanPin w(env.db());
    w.grid1()->setCurrentRow(2);   // 钢管, which has a customer price
    // Answers are prepared before the click, since the question is asked while command1Click is
    // running. No comes first, because the product is still needed for the second round.
    env.prompt.answer(Prompt::AnswerNo);
    w.command1Click(masterlistcmd::Delete);
    QCOMPARE(env.prompt.last()->text, QStringLiteral("确实要删除此产品吗？"));
    QCOMPARE(env.prompt.last()->buttons, Prompt::YesNo);
    // After No nothing may be deleted, so all four products are counted.
    QCOMPARE(productCount(env.db()), 4);

    // Drops the question of the first round, so that texts() below lists the second round alone.
    env.prompt.clear();
    env.prompt.answer(Prompt::AnswerYes);
    w.command1Click(masterlistcmd::Delete);
    // The order counts: the question comes first and the success message after it.
    QCOMPARE(env.prompt.texts(), (QStringList{QStringLiteral("确实要删除此产品吗？"), QStringLiteral("删除成功")}));
    QCOMPARE(listed(w), split("螺丝,螺母,水泥"));
    QCOMPARE(w.label1()->text(), QStringLiteral("3条记录"));
    // Deleting the product leaves its customer price in place, so the row for GG-20 is still found
    // by its code.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM DT_客户单价 WHERE 产品编号 = 'GG-20'")).toInt(), 1);
}

void TstChanPin::dialogChecksInOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("message");
    // Index of the text1 box that must receive the focus: 1 is the name, 4 the price and 5 the
    // cost.
    QTest::addColumn<int>("focus");
    // Price and cost are wrong as well, so the message shows that the name is checked first.
    QTest::newRow("name") << "" << "x" << "x" << "产品名称不能为空" << 1;
    QTest::newRow("price empty, cost bad") << "a" << "" << "x" << "产品单价不能为空" << 4;
    // The price "x" is no number, yet the empty cost is reported. Both boxes are thus tested for
    // being empty before either is tested for being a number.
    QTest::newRow("cost empty") << "a" << "x" << "" << "产品成本价不能为空" << 5;
    // Both values are filled and neither is a number, so the price is reported before the cost.
    QTest::newRow("price 5-") << "a" << "5-" << "x" << "单价必须为数字" << 4;
    QTest::newRow("cost 1,000") << "a" << "1" << "1,000" << "成本价必须为数字" << 5;
}

void TstChanPin::dialogChecksInOrder()
{
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QString, cost);
    QFETCH(QString, message);
    QFETCH(int, focus);
    test::TestEnv env;
    ChanPinAdd d(env.db());
    // The dialog is driven on its own here, without a list window behind it.
    d.openForAdd();
    d.show();
    // The dialog has to be on screen before the save, because isVisible() further down tells
    // whether the refused save left it open.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.activateWindow();
    d.setBoxText(productbox::Name, name);
    d.setBoxText(productbox::Price, price);
    d.setBoxText(productbox::Cost, cost);
    // The command that closes the dialog after a successful save is used on purpose: only then
    // does a dialog that is still open prove the refusal.
    d.command1Click(productdlgcmd::SaveAndClose);
    QCOMPARE(env.prompt.shown.size(), 1);
    QCOMPARE(env.prompt.last()->text, message);
    QCOMPARE(env.prompt.last()->title, QStringLiteral("提示"));
    QCOMPARE(env.prompt.last()->icon, Prompt::Exclamation);
    // The cast gives both sides the same pointer type, which QCOMPARE requires.
    QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.text1(focus)));
    QVERIFY(d.isVisible());
    QCOMPARE(d.boxText(productbox::Name), name);   // everything stays as typed
    QCOMPARE(productCount(env.db()), 0);
}

void TstChanPin::saveAndNewKeepsWhatItShould()
{
    test::TestEnv env;
    // One unit in the pick list, which with the empty entry makes the count of 2 below.
    env.db().exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES ('个', '计量单位')"));
    ChanPin w(env.db());
    // The function is handed over before the click on Add at the end, since that click opens the
    // modal dialog. The checks inside run while it is open, and the flag read afterwards shows
    // that they ran at all.
    const auto ran = onModal<ChanPinAdd>([&](ChanPinAdd& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("增加产品资料"));
        QCOMPARE(d.text2()->text(), QStringLiteral("自动生成"));
        QVERIFY(d.command1(productdlgcmd::SaveAndNew)->isVisible() && d.command1(productdlgcmd::SaveAndClose)->isVisible() && !d.command1(productdlgcmd::SaveChanges)->isVisible());
        QCOMPARE(d.combo2()->count(), 2);   // the empty entry and 个
        // Three saves in the same dialog: each pass starts from what the previous save left
        // behind, so a box or button that was not reset would show in the second pass.
        for (int i = 0; i < 3; ++i) {
            d.setBoxText(productbox::Code, QStringLiteral("C%1").arg(i));
            d.setBoxText(productbox::Name, QStringLiteral("螺丝%1").arg(i));
            // Setting the name fills the initials. 螺丝0 gives LS0: the characters become their
            // initials and the digit is carried over.
            QCOMPARE(d.boxText(productbox::Pinyin), QStringLiteral("LS%1").arg(i));
            d.setBoxText(productbox::Spec, QStringLiteral("M6"));
            d.setBoxText(productbox::Price, QStringLiteral("3.14159"));
            d.setBoxText(productbox::Cost, QStringLiteral("2"));
            d.setBoxText(productbox::Remark, QStringLiteral("备注"));
            // Picks 无效 instead of the preset 有效, so that the stored state and the later return to
            // the preset can both be seen.
            d.combo1()->setCurrentIndex(1);
            d.combo2()->setEditText(QStringLiteral("个"));
            d.combo3()->setEditText(QStringLiteral("五金"));
            // A unit added meanwhile shows after the save.
            env.db().exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES (?, '计量单位')"),
                          {QStringLiteral("箱%1").arg(i)});
            // Each pass starts with no recorded prompts; otherwise the second one would find two
            // success messages.
            env.prompt.clear();
            d.command1Click(productdlgcmd::SaveAndNew);
            QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("成功！")});
            QCOMPARE(env.prompt.last()->title, QStringLiteral("提示"));
            QVERIFY(d.isVisible());
            // The boxes must be empty after the save, including the initials that the name had
            // filled.
            for (int box : {0, 1, 2, 4, 5, 7, 8})
                QCOMPARE(d.boxText(box), QString());
            QCOMPARE(d.combo1()->count(), 2);
            // The state goes back to 有效 although 无效 was just saved, and the two entries are not
            // doubled by the reset.
            QCOMPARE(d.combo1()->currentText(), QStringLiteral("有效"));
            QCOMPARE(d.combo2()->currentText(), QString());
            // The empty entry, 个 and one new unit per pass: 3 after the first save and 5 after the
            // third. The dialog therefore reads the units again at each save, without repeating
            // the old ones.
            QCOMPARE(d.combo2()->count(), 3 + i);
            QCOMPARE(d.combo3()->currentText(), QString());
            QCOMPARE(d.text2()->text(), QStringLiteral("自动生成"));
            QCOMPARE(d.windowTitle(), QStringLiteral("增加产品资料"));
            QVERIFY(d.command1(productdlgcmd::SaveAndNew)->isVisible() && !d.command1(productdlgcmd::SaveChanges)->isVisible());
            // The list window behind the dialog has to follow each save while the dialog is still
            // open, so it counts 1, 2 and 3.
            QCOMPARE(w.label1()->text(), QStringLiteral("%1条记录").arg(i + 1));
        }
    });
    // The dialog runs inside this call, and the checks on the database below come after it has
    // been closed.
    w.command1Click(masterlistcmd::Add);
    QVERIFY(*ran);
    // The first row by 序号 is the product of pass 0, hence the initials LS0 further down.
    const auto r = env.db().rows(QStringLiteral("SELECT * FROM DT_产品档案 ORDER BY 序号")).first();
    QCOMPARE(r.value(QStringLiteral("单价")).toDouble(), 3.14159);   // as typed
    QCOMPARE(r.value(QStringLiteral("状态")).toString(), QStringLiteral("无效"));
    QCOMPARE(r.value(QStringLiteral("单位")).toString(), QStringLiteral("个"));
    QCOMPARE(r.value(QStringLiteral("产品类别")).toString(), QStringLiteral("五金"));
    QCOMPARE(r.value(QStringLiteral("拼音码")).toString(), QStringLiteral("LS0"));
    // A typed category is not added to the pick list.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM DT_基础资料 WHERE 类别 = '产品类别'")).toInt(), 0);
}

void TstChanPin::saveAndExitWithQuotes()
{
    test::TestEnv env;
    ChanPin w(env.db());
    const auto ran = onModal<ChanPinAdd>([&](ChanPinAdd& d) {
        // A quote in both the code and the name would break a statement put together from text, so
        // both have to arrive in the table as they were typed.
        d.setBoxText(productbox::Code, QStringLiteral("A'1"));
        d.setBoxText(productbox::Name, QStringLiteral("O'Neil 扳手"));
        d.setBoxText(productbox::Price, QStringLiteral("12"));
        d.setBoxText(productbox::Cost, QStringLiteral("8"));
        d.command1Click(productdlgcmd::SaveAndClose);
        // The dialog has to close by itself; this is checked before onModal would close one left
        // open.
        QVERIFY(!d.isVisible());
    });
    w.command1Click(masterlistcmd::Add);
    QVERIFY(*ran);
    QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("成功！")});
    QCOMPARE(listed(w), QStringList{QStringLiteral("O'Neil 扳手")});
    QCOMPARE(w.grid1()->text(0, QStringLiteral("产品编号")), QStringLiteral("A'1"));
    // The grid shows 12 without added decimals, unlike the edit dialog, which shows a stored 1 as
    // 1.00.
    QCOMPARE(w.grid1()->text(0, QStringLiteral("单价")), QStringLiteral("12"));
}

void TstChanPin::editShowsEveryDecimalAndKeepsInitials()
{
    test::TestEnv env;
    // The initials OLD deliberately differ from the LS that the name would give, so any
    // recalculation becomes visible.
    addProduct(env.db(), QStringLiteral("P1"), QStringLiteral("OLD"), QStringLiteral("螺丝"), QStringLiteral("M6"),
               QStringLiteral("五金"), 3.14159);
    ChanPin w(env.db());
    const auto ran = onModal<ChanPinAdd>([&](ChanPinAdd& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("修改产品资料"));
        QVERIFY(!d.command1(productdlgcmd::SaveAndNew)->isVisible() && !d.command1(productdlgcmd::SaveAndClose)->isVisible());
        QVERIFY(d.command1(productdlgcmd::SaveChanges)->isVisible() && d.command1(productdlgcmd::Cancel)->isVisible());
        // All five decimals are shown, because a shortened text could be saved back as a different
        // price.
        QCOMPARE(d.boxText(productbox::Price), QStringLiteral("3.14159"));
        // A short figure is padded instead: the stored cost 1 appears with two decimals.
        QCOMPARE(d.boxText(productbox::Cost), QStringLiteral("1.00"));
        QCOMPARE(d.boxText(productbox::Pinyin), QStringLiteral("OLD"));   // the stored code, not the name's
        QCOMPARE(d.combo2()->currentText(), QStringLiteral("个"));
        QCOMPARE(d.combo3()->currentText(), QStringLiteral("五金"));
        QCOMPARE(d.combo1()->currentText(), QStringLiteral("有效"));
        // An existing product shows its 序号 here, where a new one shows 自动生成.
        QCOMPARE(d.text2()->text(), QStringLiteral("1"));
        // Only 规格 is changed. The name is not touched, so the stored initials must survive the
        // save.
        d.setBoxText(productbox::Spec, QStringLiteral("M8"));
        d.command1Click(productdlgcmd::SaveChanges);
        QVERIFY(!d.isVisible());
    });
    w.command1Click(masterlistcmd::Edit);
    QVERIFY(*ran);
    QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("成功！")});
    const auto r = env.db().rows(QStringLiteral("SELECT * FROM DT_产品档案")).first();
    QCOMPARE(r.value(QStringLiteral("规格")).toString(), QStringLiteral("M8"));
    QCOMPARE(r.value(QStringLiteral("拼音码")).toString(), QStringLiteral("OLD"));
    QCOMPARE(r.value(QStringLiteral("单价")).toDouble(), 3.14159);
    // The list was read again after the save and shows the new 规格 without a refresh by hand.
    QCOMPARE(w.grid1()->text(0, QStringLiteral("规格")), QStringLiteral("M8"));

    // Changing the name replaces the initials.
    const auto ran2 = onModal<ChanPinAdd>([&](ChanPinAdd& d) {
        // Now the name does change, and 钢管 must turn OLD into GG.
        d.setBoxText(productbox::Name, QStringLiteral("钢管"));
        d.command1Click(productdlgcmd::SaveChanges);
    });
    // Opens the same edit dialog by a double-click instead of the button, so that both ways are
    // covered.
    w.grid1DblClick();
    QVERIFY(*ran2);
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT 拼音码 FROM DT_产品档案")).toString(), QStringLiteral("GG"));
}

void TstChanPin::renameKeepsStoredPrices_data()
{
    // QVariant columns let one row bind a number and another a text to the same price column.
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<QVariant>("cost");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shownPrice");
    QTest::addColumn<QString>("shownCost");
    // The format asks for two decimals but does not cut the third: 3.333 and 0.335 are shown in
    // full.
    QTest::newRow("three decimals") << QVariant(3.333) << QVariant(0.335) << "#0.00" << "3.333" << "0.335";
    // Here the format adds a decimal, and 12.5 becomes 12.50.
    QTest::newRow("one decimal") << QVariant(12.5) << QVariant(12.5) << "#0.00" << "12.50" << "12.50";
    QTest::newRow("large") << QVariant(1234567.891) << QVariant(1234567.891) << "#0.00" << "1234567.891"
                           << "1234567.891";
    // The box leaves out the commas of the grouping format, since a text such as 1,000 is refused
    // as a number when it is saved.
    QTest::newRow("grouping format") << QVariant(1234567.891) << QVariant(0.335) << "#,##0.00" << "1234567.891"
                                     << "0.335";
    // Past the decimals a box shows: the stored figure stays all the same.
    QTest::newRow("more than six decimals") << QVariant(1.23456789) << QVariant(0.1) << "#0" << "1.234568" << "0.1";
    // Figures whose shown text would store something else: below the
    // decimals shown, a text the column keeps as text, and a figure stored
    // before prices were checked, larger than a note takes (written back, it
    // would be refused).
    QTest::newRow("below the decimals shown") << QVariant(0.0000001) << QVariant(2.0000004) << "#0.00" << "0.00"
                                              << "2.00";
    // The box shows the number at the start of the text, padded to two decimals: 5元 becomes 5.00.
    // Writing that back would lose the unit, so an unedited price must not be written.
    QTest::newRow("text in the column") << QVariant(QStringLiteral("5元")) << QVariant(QStringLiteral("3.5kg"))
                                        << "#0.00" << "5.00" << "3.50";
    // The first figure has 30 integer digits and the second 13, while a price takes at most 12.
    QTest::newRow("stored past the limit") << QVariant(1.23456789012346e+29) << QVariant(1234567890123.0) << "#0"
                                           << "123456789012346000000000000000" << "1234567890123";
}

// A rename-only save writes back no price: what is stored stays, to the
// last bit (and as text where the column holds text); what the box shows
// holds every decimal shown in the list.
void TstChanPin::renameKeepsStoredPrices()
{
    QFETCH(QVariant, price);
    QFETCH(QVariant, cost);
    QFETCH(QString, format);
    QFETCH(QString, shownPrice);
    QFETCH(QString, shownCost);
    test::TestEnv env;
    // The format is set before the window is created, so the dialog opened from it works with this
    // format.
    test::setSetting(env.db(), QStringLiteral("单价格式"), format);
    // A statement of its own, because addProduct takes the price as a double and fixes the cost at
    // 1, while some rows need a text in these columns.
    env.db().exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 产品名称, 单位, 单价, 成本价, 状态) "
                                 "VALUES ('P1', '螺丝', '个', ?, ?, '有效')"),
                  {price, cost});
    // The comparison uses what the table returns and not what was bound, so a conversion made by
    // the column on insert cannot disturb it.
    const QSqlRecord before = env.db().rows(QStringLiteral("SELECT 单价, 成本价 FROM DT_产品档案")).first();
    ChanPin w(env.db());
    const auto ran = onModal<ChanPinAdd>([&](ChanPinAdd& d) {
        QCOMPARE(d.boxText(productbox::Price), shownPrice);
        QCOMPARE(d.boxText(productbox::Cost), shownCost);
        d.setBoxText(productbox::Name, QStringLiteral("新螺丝"));
        d.command1Click(productdlgcmd::SaveChanges);
    });
    w.command1Click(masterlistcmd::Edit);
    QVERIFY(*ran);
    QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("成功！")});
    const auto r = env.db().rows(QStringLiteral("SELECT 产品名称, 单价, 成本价 FROM DT_产品档案")).first();
    QCOMPARE(r.value(0).toString(), QStringLiteral("新螺丝"));
    QCOMPARE(r.value(1), before.value(0));
    QCOMPARE(r.value(2), before.value(1));

    // A price typed in the box is stored as typed.
    const auto typed = onModal<ChanPinAdd>([&](ChanPinAdd& d) {
        // Only the cost is typed this time, so the dialog has to keep track of edits for each
        // price box separately.
        d.setBoxText(productbox::Cost, QStringLiteral("0.335"));
        d.command1Click(productdlgcmd::SaveChanges);
    });
    w.command1Click(masterlistcmd::Edit);
    QVERIFY(*typed);
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT 成本价 FROM DT_产品档案")).toDouble(), 0.335);
    // The price must still be the stored one, for example 5元, although the box showed 5.00 during
    // both saves.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT 单价 FROM DT_产品档案")), before.value(0));
}

void TstChanPin::pricesStoredOnlyAsTyped_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: saved
    // Used only by rows without a message; a refused row leaves it at 0.
    QTest::addColumn<double>("stored");
    // The rule's cases are the store's (priceRule); here the dialog shows
    // its refusal and stores what it takes, in the box typed into.
    QTest::newRow("单价 with too many decimals")
        << int(productbox::Price) << "0.1000000000000000055511151231257827"
        << "单价“0.1000000000000000055511151231257827”的有效数字太多，保存后会变成0.1，请减少位数后重新输入" << 0.0;
    // The blanks around the figure are dropped and its three decimals stay.
    QTest::newRow("成本价 plain") << int(productbox::Cost) << " 0.335 " << QString() << 0.335;
}

// A price the program cannot hold as typed, or that no note could take, is
// refused with the reason, naming the box, in an edit and in an add alike;
// nothing is stored then.
void TstChanPin::pricesStoredOnlyAsTyped()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(double, stored);
    // The column name is put into the statement as text further down, since SQL binds values but
    // not names. It comes from these two constants.
    const QString column = box == productbox::Price ? QStringLiteral("单价") : QStringLiteral("成本价");
    test::TestEnv env;
    addProduct(env.db(), QStringLiteral("P1"), QStringLiteral("LS"), QStringLiteral("螺丝"), QStringLiteral("M6"),
               QStringLiteral("五金"));
    // Reads every column of every product, so the comparison after a refusal would reveal a change
    // in any field and not only in the price.
    const auto rows = [&env] {
        QList<QVariantList> out;
        for (const QSqlRecord& r : env.db().rows(QStringLiteral("SELECT * FROM DT_产品档案 ORDER BY 序号"))) {
            QVariantList values;
            for (int i = 0; i < r.count(); ++i)
                values << r.value(i);
            out << values;
        }
        return out;
    };
    const QList<QVariantList> before = rows();

    ChanPin w(env.db());
    const auto ran = onModal<ChanPinAdd>([&](ChanPinAdd& d) {
        d.setBoxText(box, typed);
        d.command1Click(productdlgcmd::SaveChanges);
        // An accepted price has already been saved at this point, so the checks for the refusal do
        // not apply.
        if (message.isEmpty())
            return;
        QCOMPARE(env.prompt.texts(), QStringList{message});
        QCOMPARE(env.prompt.last()->title, QStringLiteral("提示"));
        QCOMPARE(env.prompt.last()->icon, Prompt::Exclamation);
        QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.text1(box)));
        QVERIFY(d.isVisible());
        // The refused text stays in the box to be corrected, and is not replaced by the number it
        // would have become.
        QCOMPARE(d.boxText(box), typed);
    });
    w.command1Click(masterlistcmd::Edit);
    QVERIFY(*ran);
    if (message.isEmpty()) {
        QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("成功！")});
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT %1 FROM DT_产品档案").arg(column)).toDouble(), stored);
    } else {
        QCOMPARE(rows(), before);
    }

    // From here the same text is tried in an add, with the prompts of the edit removed.
    env.prompt.clear();
    ChanPinAdd d(env.db());
    d.openForAdd();
    d.setBoxText(productbox::Name, QStringLiteral("螺母"));
    d.setBoxText(productbox::Price, QStringLiteral("2"));
    d.setBoxText(productbox::Cost, QStringLiteral("1"));
    // Set last, over the valid 2 or 1 from above, so that exactly one box holds the text being
    // tested.
    d.setBoxText(box, typed);
    d.command1Click(productdlgcmd::SaveAndNew);
    if (message.isEmpty()) {
        QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("成功！")});
        // The table now holds two products, so the new one is picked by its name.
        QCOMPARE(env.db()
                     .scalar(QStringLiteral("SELECT %1 FROM DT_产品档案 WHERE 产品名称 = '螺母'").arg(column))
                     .toDouble(),
                 stored);
    } else {
        QCOMPARE(env.prompt.texts(), QStringList{message});
        // A successful save would have emptied the box for the next product; after a refusal the
        // text has to remain.
        QCOMPARE(d.boxText(box), typed);
        QCOMPARE(productCount(env.db()), 1);
    }
}

void TstChanPin::editWithoutRightSavesNothing()
{
    test::TestEnv env;
    seed(env.db());
    denyRights(env.db(), {QStringLiteral("修改")});
    ChanPin w(env.db());
    // The double-click opens the dialog without a right check; its 保存修改
    // tests the right before the input.
    const auto ran = onModal<ChanPinAdd>([&](ChanPinAdd& d) {
        // The empty name would give 产品名称不能为空 if the input were checked first. The single message
        // about the right, compared below, therefore proves the order.
        d.setBoxText(productbox::Name, QString());
        d.command1Click(productdlgcmd::SaveChanges);
        QVERIFY(d.isVisible());
    });
    w.grid1DblClick();
    QVERIFY(*ran);
    QCOMPARE(env.prompt.texts(), QStringList{kNoRight});
    // The product is picked by its key; its old name shows that the empty one was not written.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT 产品名称 FROM DT_产品档案 WHERE 序号 = 1")).toString(),
             QStringLiteral("螺丝"));
}

void TstChanPin::pickerAndManagementDoubleClick()
{
    test::TestEnv env;
    seed(env.db());
    {
        ChanPin w(env.db());
        // This title sets the window up for picking. The window in the second block keeps its own
        // title, and there the same double-click opens the edit dialog.
        w.setWindowTitle(QStringLiteral("双击，选择并返回"));
        w.lY = QStringLiteral("SongHuoDan");
        w.HH = 3;
        w.strKeHuBM = QStringLiteral("K01");
        // The spy has to be connected before the double-click, since it records only signals sent
        // after its creation.
        QSignalSpy spy(&w, &ChanPin::picked);
        w.show();
        w.grid1()->setCurrentRow(2);
        w.grid1DblClick();
        QCOMPARE(spy.size(), 1);
        // The first argument of the first signal carries the picked product.
        const auto p = spy.first().first().value<ProductRecord>();
        QCOMPARE(p.chanPinMingCheng, QStringLiteral("钢管"));
        QCOMPARE(p.chanPinBianHao, QStringLiteral("GG-20"));
        // Grid rows count from 0 and 序号 from 1, so row 2 is product 3.
        QCOMPARE(p.xuHao, 3);
        QVERIFY(!w.isVisible());
        // A pick closes the window with the accepted result, so a caller can tell it from a window
        // that was merely closed.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.lY, QString());
        QCOMPARE(w.HH, 0);
    }
    {
        // Management mode: the double-click edits, whatever else lY holds.
        ChanPin w(env.db());
        w.lY = QStringLiteral("KeHu");
        QSignalSpy spy(&w, &ChanPin::picked);
        // The function only reads and leaves the dialog open, so nothing is saved in this block.
        const auto ran = onModal<ChanPinAdd>([](ChanPinAdd& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("修改产品资料"));
            // No row was selected beforehand, so the double-click acts on the first product.
            QCOMPARE(d.boxText(productbox::Name), QStringLiteral("螺丝"));
        });
        w.grid1DblClick();
        QVERIFY(*ran);
        // Editing must not be reported as a pick.
        QCOMPARE(spy.size(), 0);
    }
}

void TstChanPin::stepsThroughTheList()
{
    test::TestEnv env;
    seed(env.db());
    ChanPin w(env.db());
    // With blocks of two, the four products need two reads, and stepping from 螺母 to 钢管 crosses the
    // border. The refresh that follows loads the list again with this size.
    w.grid1()->gridModel()->setBlockSize(2);
    w.command1Click(masterlistcmd::Refresh);
    // The count covers the whole list, even though a block holds only two rows.
    QCOMPARE(w.recordCount(), 4);
    QCOMPARE(w.currentProduct()->chanPinMingCheng, QStringLiteral("螺丝"));
    // At the first row the step back answers false and has to leave the current product where it
    // is.
    QVERIFY(!w.movePrevious());
    QCOMPARE(w.currentProduct()->chanPinMingCheng, QStringLiteral("螺丝"));
    QStringList seen;
    // moveNext answers false at the end, which stops the loop. The starting product is not
    // collected, so three names are expected.
    while (w.moveNext())
        seen << w.currentProduct()->chanPinMingCheng;
    QCOMPARE(seen, split("螺母,钢管,水泥"));   // across the read blocks
    // The last, failed step must not move past the end: 水泥 remains current.
    QCOMPARE(w.currentProduct()->chanPinMingCheng, QStringLiteral("水泥"));
    QVERIFY(w.movePrevious());
    QCOMPARE(w.currentProduct()->chanPinMingCheng, QStringLiteral("钢管"));
    // The steps also move the selection in the grid, so both agree on row 2.
    QCOMPARE(w.grid1()->currentRow(), 2);
}

// Creates a QApplication, which the windows in these tests need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TstChanPin)
#include "tst_chanpin.moc"
