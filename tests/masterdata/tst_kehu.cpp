/*
 * Tests the customer list window and its entry dialog against a real database. A test builds its
 * own TestEnv, usually seeds five customers, then drives the window with clicks, keys and
 * double-clicks. Since the dialog is modal, its checks are handed to onModal before the click that
 * opens it, and prompts are answered from a queue filled beforehand and read back afterwards.
 * Results are checked in the widgets and, where data is written, again in the table. The signed-in
 * user in mainState is shared by the tests, so it is reset before each one.
 */
#include "TestEnv.h"
#include "masterdata/KeHu.h"
#include "masterdata/KeHuAdd.h"
#include "platform/grid/ListGrid.h"
#include "platform/sheet/SheetReader.h"
#include "platform/text/StorableText.h"
#include "services/MainModule.h"
#include "services/Permission.h"
#include "services/SheetExportDialog.h"
#include "services/Pinyin.h"
#include "services/WindowRegistry.h"
#include "masterdata/MasterDataWindows.h"

#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <functional>

using namespace orl;

namespace {

// Compared as a whole with the prompt's text, so the line breaks count too. The list's buttons and
// the dialog's save both have to show this same wording.
const QString kNoRight = QStringLiteral("对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。");

// Five customers; 张三五金 and 张力 share the name part 张 and the initial Z.
void seed(Database& db)
{
    // Insertion order matters: in a fresh database 张三五金 gets 编号 1 and 张力贸易 gets 3, and later tests
    // look these numbers up directly. Adding or moving a name here changes the expected rows,
    // counts and numbers throughout.
    KeHuStore store(db);
    const QStringList names = {QStringLiteral("张三五金"), QStringLiteral("李四建材"), QStringLiteral("张力贸易"),
                               QStringLiteral("王五电器"), QStringLiteral("赵六百货")};
    for (const QString& n : names) {
        KeHuRecord c;
        c.name = n;
        // Gives ZSWJ for 张三五金 and ZLMY for 张力贸易. Code, fax, email and mobile are built from it, so
        // a value found in the wrong column or row can be told apart.
        c.initials = getPY(n);
        c.code = QStringLiteral("C-") + c.initials;
        c.address = n + QStringLiteral("路1号");
        c.fax = QStringLiteral("传真") + c.initials;
        c.email = c.initials.toLower() + QStringLiteral("@x.cn");
        c.mobile = QStringLiteral("手机") + c.initials;
        store.insert(c);
    }
}

// Sends one key press carrying text (what typing a character does).
void typeText(QWidget* w, const QString& text)
{
    // The key code is 0 because the box inserts the event's text, which also lets a Chinese
    // character be typed without an input method. sendEvent returns only after delivery, so the
    // caller can look at the result at once.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

// Needs the real key code, since a backspace has no text to insert.
void backspace(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Names in list order, as the model holds them. The model may have loaded only part of the rows,
// so the rest is fetched first. On a read error the returned list holds just the message, which
// matches no expected names and so appears in the failure output.
QStringList listedNames(const KeHu& w)
{
    QStringList out;
    ListGridModel* m = w.grid()->gridModel();
    if (!m->fetchAll())
        return {QStringLiteral("(the list could not be read whole: %1)").arg(m->lastError())};
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->text(r, QStringLiteral("客户名称"));
    return out;
}

// Signs in as user 2 and stores a refusal for one right of the 客户档案 module. Only that right gets a
// row, so the user's other rights stay as they are by default. Call it before the click under
// test; init() switches back to user 1 for the next test.
void denyRight(Database& db, const QString& right)
{
    mainState().strYongHuID = QStringLiteral("2");
    // The permission table is keyed by number, not by the right's name, so the name is translated
    // first. An empty result means the name is unknown, and the test would then deny nothing.
    const QString number = getMoKuaiBianHao(db, QStringLiteral("客户档案"), right);
    QVERIFY(!number.isEmpty());
    db.exec(QStringLiteral("INSERT INTO 权限表 (YongHuID, 模块编号, 允许) VALUES (2, ?, '0')"), {number.toInt()});
}

// Counts the table itself, so neither the search text nor a list that was not reloaded can affect
// the answer.
int customerCount(Database& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM DT_客户档案")).toInt();
}

} // namespace

// Every test declares its TestEnv before any window. Locals are destroyed in reverse order, so the
// window is gone before the database and prompts it uses.
class TestKeHu : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests. registeredAsSingleWindow depends on it; the other tests
    // construct KeHu directly.
    void initTestCase() { registerMasterDataWindows(windows()); }
    // Runs before every test and every data row, undoing the switch to user 2 that denyRight
    // leaves behind.
    void init() { mainState().strYongHuID = QStringLiteral("1"); }

    void loadShowsEveryColumnAndCount();
    void typingNarrowsPerKeystroke_data();
    void typingNarrowsPerKeystroke();
    void rightsGuardButtons_data();
    void rightsGuardButtons();
    void addSavesEveryFieldAndReloadsKeepingSearch();
    void blankNameRefused_data();
    void blankNameRefused();
    void wildcardAndQuoteNamesSaveAndAreFound();
    void editFillsEveryBoxAndSaves();
    void editWithoutRightKeepsDialogOpen();
    void cancelWritesNothing();
    void failedSavesReportTwice();
    void pastedHalfPairIsRefused();
    void deleteAsksRemovesAndReloadsKeepingSearch();
    void failedDeleteReports();
    void emptyListIgnoresEditDeleteAndDoubleClick();
    void exportReadsBackInListOrder();
    void exportCancelAndUnwritablePath();
    void pickerHandsOverCurrentCustomer();
    void managementDoubleClickOpensEdit();
    void registeredAsSingleWindow();
};

// The window is never shown here: the list, its count and its current row must be ready once the
// constructor returns.
void TestKeHu::loadShowsEveryColumnAndCount()
{
    test::TestEnv env;
    seed(env.db());
    KeHu w;
    QCOMPARE(w.windowTitle(), QStringLiteral("客户档案列表"));
    QCOMPARE(w.grid()->gridModel()->headerTexts(), KeHuStore::listColumns());
    QCOMPARE(w.grid()->rowCount(), 5);
    QCOMPARE(w.countLabel()->text(), QStringLiteral("5条记录"));
    QCOMPARE(w.grid()->currentRow(), 0);
    QCOMPARE(w.grid()->text(0, QStringLiteral("客户名称")), QStringLiteral("张三五金"));
}

// Entry i of "after" is the list expected once keys 0 to i have been typed, so both columns need
// the same length.
void TestKeHu::typingNarrowsPerKeystroke_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QList<QStringList>>("after");
    const QString zs = QStringLiteral("张三五金"), zl = QStringLiteral("张力贸易"), ww = QStringLiteral("王五电器");
    // 张 matches 张三五金 and 张力贸易; 张三 leaves only the first.
    QTest::newRow("by name") << QStringList{QStringLiteral("张"), QStringLiteral("三")}
                             << QList<QStringList>{{zs, zl}, {zs}};
    // Lower-case keys must match the upper-case initials. z finds ZSWJ, ZLMY and ZLBH, zl drops
    // ZSWJ, and zlm leaves only ZLMY.
    QTest::newRow("by initials") << QStringList{"z", "l", "m"} << QList<QStringList>{
        {zs, zl, QStringLiteral("赵六百货")}, {zl, QStringLiteral("赵六百货")}, {zl}};
    // The match may start anywhere in the initials: W is in ZSWJ and WWDQ, but WJ is only in ZSWJ.
    QTest::newRow("initials inside") << QStringList{"W", "J"} << QList<QStringList>{{zs, ww}, {zs}};
    // Every seeded email ends in @x.cn, so an empty result also shows that the email column is not
    // searched.
    QTest::newRow("no match") << QStringList{"x", "x"} << QList<QStringList>{{}, {}};
}

void TestKeHu::typingNarrowsPerKeystroke()
{
    QFETCH(QStringList, keys);
    QFETCH(QList<QStringList>, after);
    test::TestEnv env;
    seed(env.db());
    KeHu w;
    w.show();
    for (int i = 0; i < keys.size(); ++i) {
        // The list and count are compared right after each key, with no waiting, so the search has
        // to run within the key event itself.
        typeText(w.searchBox(), keys[i]);
        QCOMPARE(listedNames(w), after[i]);
        QCOMPARE(w.countLabel()->text(), QString::number(after[i].size()) + QStringLiteral("条记录"));
    }
    // Each key above was one character, so one backspace per key empties the box, and the full
    // list must come back by itself.
    for (int i = 0; i < keys.size(); ++i)
        backspace(w.searchBox());
    QCOMPARE(w.searchBox()->text(), QString());
    QCOMPARE(w.grid()->rowCount(), 5);
    QCOMPARE(w.countLabel()->text(), QStringLiteral("5条记录"));
    // The live search leaves the caption alone.
    w.setWindowTitle(QStringLiteral("双击，选择并返回"));
    // This caption is the one used when picking a customer. The x empties the list, so a search
    // that did rewrite the caption would be noticed.
    typeText(w.searchBox(), "x");
    QCOMPARE(w.windowTitle(), QStringLiteral("双击，选择并返回"));
}

// "button" is the index for command1 on the list, and "right" is the name looked up by denyRight.
// The two can differ in wording: the 新增 button is guarded by the right 增加.
void TestKeHu::rightsGuardButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("right");
    QTest::newRow("新增") << 0 << QStringLiteral("增加");
    QTest::newRow("修改") << 1 << QStringLiteral("修改");
    QTest::newRow("删除") << 2 << QStringLiteral("删除");
}

void TestKeHu::rightsGuardButtons()
{
    QFETCH(int, button);
    QFETCH(QString, right);
    test::TestEnv env;
    seed(env.db());
    denyRight(env.db(), right);
    KeHu w;
    w.show();
    bool dialogOpened = false;
    // A dialog opened by mistake would run its own event loop inside click() and block the test.
    // The timer still fires in that loop, notes the dialog and closes it, so the test fails
    // instead of hanging.
    QTimer probe;
    connect(&probe, &QTimer::timeout, [&] {
        if (KeHuAdd* d = w.dialog()) {
            dialogOpened = true;
            d->reject();
        }
    });
    probe.start(5);
    env.prompt.answer(Prompt::AnswerYes); // would confirm a delete
    w.command1(button)->click();
    probe.stop();
    QVERIFY(!dialogOpened);
    // Exactly one prompt: for the delete button this means the refusal comes before the
    // confirmation question is asked.
    QCOMPARE(env.prompt.shown.size(), 1);
    QCOMPARE(env.prompt.last()->text, kNoRight);
    QCOMPARE(env.prompt.last()->title, QStringLiteral("提示"));
    QCOMPARE(env.prompt.last()->icon, Prompt::Exclamation);
    QCOMPARE(customerCount(env.db()), 5);

    // The other two rights are still granted.
    env.prompt.clear();
    // Picks a button whose right was not denied: 修改 when 新增 is denied, otherwise 新增. Delete is
    // never chosen, so no customer is removed here.
    const int other = button == 0 ? 1 : 0;
    test::onModal<KeHuAdd>([](KeHuAdd&) {});
    w.command1(other)->click();
    QVERIFY(!env.prompt.texts().contains(kNoRight));
}

void TestKeHu::addSavesEveryFieldAndReloadsKeepingSearch()
{
    test::TestEnv env;
    seed(env.db());
    // Both kinds of entry live in one table and differ only by 类别, while salesmen have their own
    // table. They are inserted before the dialog opens so that its lists can offer them.
    env.db().exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES ('沪A123', '送货车号'), ('月结', '付款方式')"));
    env.db().exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES ('小王')"));
    KeHu w;
    w.show();
    w.searchBox()->setText(QStringLiteral("张"));
    QCOMPARE(w.grid()->rowCount(), 2);

    // Set as the last step of the handler. A failed check inside the lambda leaves only the
    // lambda, and a handler that never ran would fail nothing, so the flag is tested after the
    // click.
    bool checked = false;
    test::onModal<KeHuAdd>([&](KeHuAdd& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("增加客户资料"));
        QVERIFY(d.command1(entrydlgcmd::Save)->isVisible());
        QVERIFY(!d.command1(entrydlgcmd::SaveChanges)->isVisible());
        QCOMPARE(d.boxText(customerbox::Id), QStringLiteral("自动生成"));
        QVERIFY(!d.text1(customerbox::Id)->isEnabled());
        // Two entries are the blank first one plus 沪A123. A third would mean that 月结, of another
        // 类别, had slipped into the vehicle list.
        QCOMPARE(d.combo1(customerlist::Vehicle)->count(), 2);
        QCOMPARE(d.combo1(customerlist::Vehicle)->itemText(0), QString());
        QCOMPARE(d.combo1(customerlist::Salesman)->itemText(1), QStringLiteral("小王"));

        // The blanks around the code are deliberate: it must be stored as K-9.
        d.setBoxText(customerbox::Code, QStringLiteral(" K-9 "));
        // The name is set twice to show that the initials follow each change, including a text
        // with a line break in it. The second name is the one that gets saved.
        d.setBoxText(customerbox::Name, QStringLiteral("张家\r\n港"));
        QCOMPARE(d.boxText(customerbox::Pinyin), getPY(QStringLiteral("张家\r\n港")));
        d.setBoxText(customerbox::Name, QStringLiteral("张家港"));
        QCOMPARE(d.boxText(customerbox::Pinyin), QStringLiteral("ZJG"));
        d.setBoxText(customerbox::Address, QStringLiteral("港城路"));
        d.setBoxText(customerbox::Contact, QStringLiteral("老张"));
        d.setBoxText(customerbox::Phone, QStringLiteral("0512-1"));
        d.combo1(customerlist::Vehicle)->setCurrentText(QStringLiteral("沪A123"));
        // Not among the salesmen on purpose: the box must take free text and store it as typed.
        d.combo1(customerlist::Salesman)->setCurrentText(QStringLiteral("不在名单"));
        d.combo1(customerlist::Payment)->setCurrentText(QStringLiteral("月结"));
        d.setBoxText(customerbox::Email, QStringLiteral("z@g.cn"));
        d.setBoxText(customerbox::Fax, QStringLiteral("0512-2"));
        d.setBoxText(customerbox::Mobile, QStringLiteral("13900"));
        // Outer blanks are trimmed on saving, but the line break inside the remark has to survive.
        d.setBoxText(customerbox::Remark, QStringLiteral("  第一行\r\n第二行  "));
        d.setBoxText(customerbox::ShortName, QStringLiteral("张港"));
        d.command1(entrydlgcmd::Save)->click();

        QCOMPARE(env.prompt.last()->text, QStringLiteral("成功！"));
        QCOMPARE(env.prompt.last()->title, QStringLiteral("提示"));
        // Ready for the next customer: every box empty, the key box too.
        for (int i = 0; i < KeHuAdd::kBoxCount; ++i)
            QCOMPARE(d.boxText(i), QString());
        // After adding, the dialog stays open for another entry, whereas saving an edit closes it.
        QVERIFY(d.isVisible());
        // The list behind already shows the new customer, search kept.
        QCOMPARE(w.searchBox()->text(), QStringLiteral("张"));
        // The two earlier matches for 张 plus 张家港. This is checked while the dialog is still open,
        // so the reload has to come from the save and not from the dialog closing.
        QCOMPARE(w.grid()->rowCount(), 3);
        checked = true;
    });
    w.command1(masterlistcmd::Add)->click();
    QVERIFY(checked);

    // Reads the customer back through a new store, so the values come from the database and not
    // from anything the window still holds.
    const auto found = KeHuStore(env.db()).search(QStringLiteral("张家港"));
    QCOMPARE(found.size(), 1);
    const KeHuRecord& c = found.first();
    QCOMPARE(c.code, QStringLiteral("K-9"));
    QCOMPARE(c.name, QStringLiteral("张家港"));
    QCOMPARE(c.initials, QStringLiteral("ZJG"));
    QCOMPARE(c.address, QStringLiteral("港城路"));
    QCOMPARE(c.contact, QStringLiteral("老张"));
    QCOMPARE(c.phone, QStringLiteral("0512-1"));
    QCOMPARE(c.vehicle, QStringLiteral("沪A123"));
    QCOMPARE(c.salesperson, QStringLiteral("不在名单"));
    QCOMPARE(c.payment, QStringLiteral("月结"));
    QCOMPARE(c.email, QStringLiteral("z@g.cn"));
    QCOMPARE(c.fax, QStringLiteral("0512-2"));
    QCOMPARE(c.mobile, QStringLiteral("13900"));
    QCOMPARE(c.remark, QStringLiteral("第一行\r\n第二行"));
    QCOMPARE(c.shortName, QStringLiteral("张港"));

    // Only a name: the other columns are the empty text, 客户编码 included.
    test::onModal<KeHuAdd>([&](KeHuAdd& d) {
        d.setBoxText(customerbox::Name, QStringLiteral("独名"));
        d.command1(entrydlgcmd::Save)->click();
    });
    w.command1(masterlistcmd::Add)->click();
    const auto only = KeHuStore(env.db()).search(QStringLiteral("独名"));
    QCOMPARE(only.size(), 1);
    QCOMPARE(only.first().initials, getPY(QStringLiteral("独名")));
    // Compared in SQL because it tells empty text from NULL: NULL = '' yields NULL, which turns
    // into false here, while a record read back might show both as an empty string.
    QVERIFY(env.db()
                .scalar(QStringLiteral("SELECT 客户编码 = '' AND 简称 = '' AND 备注 = '' AND 手机 = '' FROM DT_客户档案 "
                                       "WHERE 客户名称 = '独名'"))
                .toBool());
}

// All three count as blank, so line breaks have to be stripped as well as spaces before the name
// is tested.
void TestKeHu::blankNameRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("line breaks") << "\r\n \r\n";
}

void TestKeHu::blankNameRefused()
{
    QFETCH(QString, name);
    test::TestEnv env;
    KeHu w;
    w.show();
    test::onModal<KeHuAdd>([&](KeHuAdd& d) {
        d.setBoxText(customerbox::Name, name);
        d.setBoxText(customerbox::Code, QStringLiteral("CODE"));
        d.command1(entrydlgcmd::Save)->click();
        // One prompt only, and the code typed beside the blank name must still be there, so the
        // user can add the name and save again.
        QCOMPARE(env.prompt.shown.size(), 1);
        QCOMPARE(env.prompt.last()->text, QStringLiteral("客户名称不能为空！"));
        QCOMPARE(env.prompt.last()->title, QStringLiteral("提示"));
        QCOMPARE(env.prompt.last()->icon, Prompt::Exclamation);
        QCOMPARE(d.boxText(customerbox::Code), QStringLiteral("CODE"));
    });
    w.command1(masterlistcmd::Add)->click();
    QCOMPARE(customerCount(env.db()), 0);
}

void TestKeHu::wildcardAndQuoteNamesSaveAndAreFound()
{
    test::TestEnv env;
    seed(env.db());
    KeHu w;
    w.show();
    // A quote would end a string literal in SQL put together from text, and % and _ are wildcards
    // of LIKE. Each name must be stored unchanged and found by typing it.
    const QStringList names = {QStringLiteral("O'Brien"), QStringLiteral("100%棉"), QStringLiteral("A_B")};
    // One dialog saves all three names in turn, which works only because it stays open after a
    // successful add.
    test::onModal<KeHuAdd>([&](KeHuAdd& d) {
        for (const QString& n : names) {
            d.setBoxText(customerbox::Name, n);
            d.command1(entrydlgcmd::Save)->click();
            QCOMPARE(env.prompt.last()->text, QStringLiteral("成功！"));
        }
    });
    w.command1(masterlistcmd::Add)->click();
    for (const QString& n : names) {
        w.searchBox()->setText(n);
        // A wildcard also matches itself: _ in A_B stands for any one character, the underscore
        // included. No other customer fits any of these patterns, so each search lists one name.
        QCOMPARE(listedNames(w), QStringList{n});
    }
    // % is LIKE's any run: it lists what the empty search lists.
    w.searchBox()->clear();
    // Taken with the search box cleared, so it holds the five seeded customers and the three just
    // added.
    const QStringList everyone = listedNames(w);
    w.searchBox()->setText(QStringLiteral("%"));
    QCOMPARE(listedNames(w), everyone);
}

void TestKeHu::editFillsEveryBoxAndSaves()
{
    test::TestEnv env;
    seed(env.db());
    KeHuStore store(env.db());
    KeHuRecord full = *store.find(1);
    // Each field gets a value of its own, so two boxes filled from each other's column would fail
    // the comparisons below.
    full.contact = QStringLiteral("联系甲");
    full.phone = QStringLiteral("电话甲");
    full.vehicle = QStringLiteral("车甲");
    full.salesperson = QStringLiteral("业务甲");
    full.payment = QStringLiteral("付款甲");
    full.remark = QStringLiteral("备注\r\n甲");
    full.shortName = QStringLiteral("简甲");
    full.initials = QStringLiteral("手输");  // stored initials differ from getPY(name)
    store.update(full);

    KeHu w;
    w.show();
    w.searchBox()->setText(QStringLiteral("张"));
    QCOMPARE(w.grid()->currentRow(), 0);
    bool checked = false;
    test::onModal<KeHuAdd>([&](KeHuAdd& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("修改客户资料"));
        QVERIFY(!d.command1(entrydlgcmd::Save)->isVisible());
        QVERIFY(d.command1(entrydlgcmd::SaveChanges)->isVisible());
        QCOMPARE(d.boxText(customerbox::Id), QStringLiteral("1"));
        QCOMPARE(d.boxText(customerbox::Name), full.name);
        // Filling the name box on opening must not regenerate the initials, or the hand-typed 手输
        // would turn into ZSWJ just by opening the dialog.
        QCOMPARE(d.boxText(customerbox::Pinyin), QStringLiteral("手输"));
        QCOMPARE(d.boxText(customerbox::Address), full.address);
        QCOMPARE(d.boxText(customerbox::Contact), full.contact);
        QCOMPARE(d.boxText(customerbox::Phone), full.phone);
        QCOMPARE(d.combo1(customerlist::Vehicle)->currentText(), full.vehicle);
        QCOMPARE(d.combo1(customerlist::Salesman)->currentText(), full.salesperson);
        QCOMPARE(d.combo1(customerlist::Payment)->currentText(), full.payment);
        QCOMPARE(d.boxText(customerbox::Email), full.email);
        QCOMPARE(d.boxText(customerbox::Fax), full.fax);
        QCOMPARE(d.boxText(customerbox::Mobile), full.mobile);
        QCOMPARE(d.boxText(customerbox::Remark), full.remark);
        QCOMPARE(d.boxText(customerbox::ShortName), full.shortName);
        QCOMPARE(d.boxText(customerbox::Code), full.code);

        d.setBoxText(customerbox::Name, QStringLiteral("张三五金厂"));
        // Once the name is really changed, the initials are generated anew and replace the
        // hand-typed ones.
        QCOMPARE(d.boxText(customerbox::Pinyin), QStringLiteral("ZSWJC"));
        d.setBoxText(customerbox::Fax, QStringLiteral("新传真"));
        d.command1(entrydlgcmd::SaveChanges)->click();
        QCOMPARE(env.prompt.last()->text, QStringLiteral("成功！"));
        QVERIFY(!d.isVisible());
        checked = true;
    });
    w.command1(masterlistcmd::Edit)->click();
    QVERIFY(checked);
    // Only name and fax were edited, with the initials following the name. The other fields
    // checked here must come through the save as they were, including the remark's line break.
    const KeHuRecord after = *store.find(1);
    QCOMPARE(after.name, QStringLiteral("张三五金厂"));
    QCOMPARE(after.initials, QStringLiteral("ZSWJC"));
    QCOMPARE(after.fax, QStringLiteral("新传真"));
    QCOMPARE(after.remark, full.remark);
    QCOMPARE(after.email, full.email);
    QCOMPARE(after.mobile, full.mobile);
    QCOMPARE(after.code, full.code);
    // Reloaded, the search kept.
    QCOMPARE(w.searchBox()->text(), QStringLiteral("张"));
    // The new name still begins with 张, so the row stays in the filtered list and both matches
    // remain.
    QCOMPARE(w.grid()->text(0, QStringLiteral("客户名称")), QStringLiteral("张三五金厂"));
    QCOMPARE(w.grid()->rowCount(), 2);
}

void TestKeHu::editWithoutRightKeepsDialogOpen()
{
    test::TestEnv env;
    seed(env.db());
    // For a double-click the right is checked only when saving, unlike the 修改 button, which is
    // refused before any dialog opens.
    denyRight(env.db(), QStringLiteral("修改"));
    KeHu w;
    w.show();
    bool checked = false;
    test::onModal<KeHuAdd>([&](KeHuAdd& d) {
        d.setBoxText(customerbox::Name, QStringLiteral("改名"));
        d.command1(entrydlgcmd::SaveChanges)->click();
        QCOMPARE(env.prompt.last()->text, kNoRight);
        QVERIFY(d.isVisible());
        checked = true;
    });
    // A double-click opens the dialog without a check.
    QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(checked);
    // The point double-clicked lies in the first row, which is 编号 1, so this is the customer whose
    // name must be unchanged.
    QCOMPARE(KeHuStore(env.db()).find(1)->name, QStringLiteral("张三五金"));
}

void TestKeHu::cancelWritesNothing()
{
    test::TestEnv env;
    seed(env.db());
    KeHu w;
    w.show();
    // Counts the dialog's saved signal, which must not be sent on cancel. The second dialog is
    // covered by the name check below.
    int reloads = 0;
    test::onModal<KeHuAdd>([&](KeHuAdd& d) {
        d.setBoxText(customerbox::Name, QStringLiteral("不保存"));
        connect(&d, &KeHuAdd::saved, [&] { ++reloads; });
        d.command1(entrydlgcmd::Cancel)->click();
    });
    w.command1(masterlistcmd::Add)->click();
    test::onModal<KeHuAdd>([&](KeHuAdd& d) {
        d.setBoxText(customerbox::Name, QStringLiteral("也不保存"));
        d.command1(entrydlgcmd::Cancel)->click();
    });
    w.command1(masterlistcmd::Edit)->click();
    QCOMPARE(customerCount(env.db()), 5);
    QCOMPARE(KeHuStore(env.db()).find(1)->name, QStringLiteral("张三五金"));
    QCOMPARE(reloads, 0);
    // Cancelling with changed text asks nothing and warns of nothing.
    QVERIFY(env.prompt.shown.isEmpty());
}

// A failed save gives two prompts in a fixed order: first the place of the error, with an empty
// title, then the plain message for the user. The dialog stays open with its text.
void TestKeHu::failedSavesReportTwice()
{
    test::TestEnv env;
    seed(env.db());
    KeHu w;
    w.show();
    // The customer is deleted behind the window's back: its edit finds no row.
    test::onModal<KeHuAdd>([&](KeHuAdd& d) {
        // Deleted while the dialog is already filled from this row. The update then matches no
        // row, which is no SQL error, yet it has to be reported as a failure.
        env.db().exec(QStringLiteral("DELETE FROM DT_客户档案 WHERE 编号 = 1"));
        d.setBoxText(customerbox::Name, QStringLiteral("改"));
        d.command1(entrydlgcmd::SaveChanges)->click();
        QCOMPARE(env.prompt.shown.size(), 2);
        QVERIFY(env.prompt.shown[0].text.startsWith(QStringLiteral("出错了，位置是KeHuAdd.frm")));
        QCOMPARE(env.prompt.shown[0].title, QString());
        QCOMPARE(env.prompt.shown[1].text, QStringLiteral("修改出错！"));
        QCOMPARE(env.prompt.shown[1].icon, Prompt::Exclamation);
        QVERIFY(d.isVisible());
    });
    w.command1(masterlistcmd::Edit)->click();

    // Emptied so that the count of two below covers only the failed add.
    env.prompt.clear();
    test::onModal<KeHuAdd>([&](KeHuAdd& d) {
        // With the table renamed, the insert itself fails, giving a real database error instead of
        // a missing row.
        env.db().exec(QStringLiteral("ALTER TABLE DT_客户档案 RENAME TO DT_客户档案_x"));
        d.setBoxText(customerbox::Name, QStringLiteral("新客户"));
        d.command1(entrydlgcmd::Save)->click();
        QCOMPARE(env.prompt.shown.size(), 2);
        QVERIFY(env.prompt.shown[0].text.startsWith(QStringLiteral("出错了，位置是KeHuAdd.frm")));
        // Longer than the fixed beginning, so some detail of the error must follow it.
        QVERIFY(env.prompt.shown[0].text.size() > QStringLiteral("出错了，位置是KeHuAdd.frm").size());
        QCOMPARE(env.prompt.shown[1].text, QStringLiteral("添加出错！"));
        QCOMPARE(env.prompt.shown[1].title, QStringLiteral("提示"));
        QCOMPARE(d.boxText(customerbox::Name), QStringLiteral("新客户"));
    });
    w.command1(masterlistcmd::Add)->click();
}

// A pasted text that the database would store changed (half of a surrogate
// pair) is refused with the field named; nothing is stored, the dialog keeps
// what was typed.
void TestKeHu::pastedHalfPairIsRefused()
{
    test::TestEnv env;
    seed(env.db());
    // All addresses joined into one text: a change to any customer's address shows up, even when
    // the number of rows stays the same.
    const QString allBefore = env.db().scalar(QStringLiteral("SELECT group_concat(地址, '|') FROM DT_客户档案")).toString();
    const int customers = env.db().scalar(QStringLiteral("SELECT count(*) FROM DT_客户档案")).toInt();
    // 0xD800 is the first half of a surrogate pair. Without its second half it is no valid
    // character and cannot be written as UTF-8 unchanged.
    const QString pasted = QStringLiteral("南海") + QChar(char16_t(0xD800)) + QStringLiteral("路");
    KeHu w;
    w.show();
    for (const int button : {0, 1}) { // 添加, then 修改 of the first row
        env.prompt.clear();
        bool ran = false;
        test::onModal<KeHuAdd>([&](KeHuAdd& d) {
            ran = true;
            // A new customer needs a name, or the blank-name check would refuse the save first
            // with another message. The edited row already has one.
            if (button == 0)
                d.setBoxText(customerbox::Name, QStringLiteral("新客户"));
            // paste() inserts at the cursor, so the box is emptied first to make its text exactly
            // the pasted one in the edit case too.
            d.text1(customerbox::Address)->clear();
            QApplication::clipboard()->setText(pasted);
            d.text1(customerbox::Address)->paste();
            // Shows that the box itself accepted the half pair, so the refusal below comes from
            // saving.
            QCOMPARE(d.boxText(customerbox::Address), pasted);
            // The dialog's numbering differs from the list's: its button 0 saves a new customer
            // and 2 saves changes, while the list's are 0 and 1.
            d.command1(button == 0 ? 0 : 2)->click();
            QVERIFY(!env.prompt.shown.isEmpty());
            // The message names the field by its label, 地址, so the user knows which box to
            // correct. The general failure message comes last.
            QVERIFY2(env.prompt.shown[0].text.contains(unstorableTextMessage(QStringLiteral("地址"))),
                     qPrintable(env.prompt.shown[0].text));
            QCOMPARE(env.prompt.shown.last().text, button == 0 ? QStringLiteral("添加出错！") : QStringLiteral("修改出错！"));
            QCOMPARE(d.boxText(customerbox::Address), pasted);
        });
        w.command1(button)->click();
        QVERIFY(ran);
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT count(*) FROM DT_客户档案")).toInt(), customers);
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT group_concat(地址, '|') FROM DT_客户档案")).toString(), allBefore);
    }
}

void TestKeHu::deleteAsksRemovesAndReloadsKeepingSearch()
{
    test::TestEnv env;
    seed(env.db());
    KeHu w;
    w.show();
    w.searchBox()->setText(QStringLiteral("张"));
    w.grid()->setCurrentRow(1);  // 张力贸易

    // No comes first: the question is shown, but the customer must still be there for the second
    // round.
    env.prompt.answer(Prompt::AnswerNo);
    w.command1(masterlistcmd::Delete)->click();
    QCOMPARE(env.prompt.last()->text, QStringLiteral("确实要删除此客户吗？"));
    QCOMPARE(env.prompt.last()->title, QStringLiteral("提示"));
    QCOMPARE(env.prompt.last()->buttons, Prompt::YesNo);
    QCOMPARE(env.prompt.last()->icon, Prompt::Information);
    QCOMPARE(customerCount(env.db()), 5);

    env.prompt.clear();
    env.prompt.answer(Prompt::AnswerYes);
    w.command1(masterlistcmd::Delete)->click();
    // The whole sequence is compared, so an extra prompt, or success reported before the question,
    // would fail.
    QCOMPARE(env.prompt.texts(), (QStringList{QStringLiteral("确实要删除此客户吗？"), QStringLiteral("删除成功")}));
    QCOMPARE(env.prompt.last()->title, QString());
    QCOMPARE(env.prompt.last()->icon, Prompt::NoIcon);
    QCOMPARE(customerCount(env.db()), 4);
    QVERIFY(KeHuStore(env.db()).search(QStringLiteral("张力")).isEmpty());
    QCOMPARE(w.searchBox()->text(), QStringLiteral("张"));
    QCOMPARE(listedNames(w), QStringList{QStringLiteral("张三五金")});
    QCOMPARE(w.countLabel()->text(), QStringLiteral("1条记录"));
}

void TestKeHu::failedDeleteReports()
{
    test::TestEnv env;
    seed(env.db());
    KeHu w;
    // Renamed only after the window has loaded, so there is a current row to delete and the
    // failure comes from the delete itself.
    env.db().exec(QStringLiteral("ALTER TABLE DT_客户档案 RENAME TO DT_客户档案_x"));
    env.prompt.answer(Prompt::AnswerYes);
    w.command1(masterlistcmd::Delete)->click();
    // Three prompts: the question, the place of the error, and the plain failure message.
    QCOMPARE(env.prompt.shown.size(), 3);
    QVERIFY(env.prompt.shown[1].text.startsWith(QStringLiteral("出错了，位置是KeHu.frm，过程是del")));
    QCOMPARE(env.prompt.shown[2].text, QStringLiteral("操作失败"));
    QCOMPARE(env.prompt.shown[2].icon, Prompt::Exclamation);
    QCOMPARE(env.prompt.shown[2].title, QString());
    // The list stays as it was.
    QCOMPARE(w.grid()->rowCount(), 5);
}

void TestKeHu::emptyListIgnoresEditDeleteAndDoubleClick()
{
    test::TestEnv env;
    KeHu w;
    w.show();
    QCOMPARE(w.countLabel()->text(), QStringLiteral("0条记录"));
    bool opened = false;
    QTimer probe;
    // Closes any dialog opened by mistake, which would otherwise keep click() from returning.
    connect(&probe, &QTimer::timeout, [&] {
        if (w.dialog()) {
            opened = true;
            w.dialog()->reject();
        }
    });
    probe.start(5);
    w.command1(masterlistcmd::Edit)->click();
    w.command1(masterlistcmd::Delete)->click();
    QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // The same double-click again, now in picking mode: without a current row nothing may be
    // handed over and the window must stay open.
    w.lY = QStringLiteral("SongHuoDan");
    QSignalSpy picked(&w, &KeHu::customerPicked);
    QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    probe.stop();
    QVERIFY(!opened);
    QVERIFY(env.prompt.shown.isEmpty());
    QCOMPARE(picked.count(), 0);
    QVERIFY(w.isVisible());
}

void TestKeHu::exportReadsBackInListOrder()
{
    test::TestEnv env;
    seed(env.db());
    KeHu w;
    // Narrows the list to the three customers whose initials contain Z, so the export can be seen
    // to write the filtered list and not the whole table.
    w.searchBox()->setText(QStringLiteral("z"));
    const QString file = env.path(QStringLiteral("out.xlsx"));
    // Queued before the click, because the save dialog asks for its file name during the export.
    env.prompt.answerFile(file);
    w.command1(masterlistcmd::Export)->click();
    QCOMPARE(env.prompt.last()->text, exportDoneText(file));
    QCOMPARE(env.prompt.last()->title, QStringLiteral("成功"));
    QCOMPARE(env.prompt.shown.first().kind, QStringLiteral("save"));

    SheetReader r;
    QString error;
    QVERIFY2(r.open(file, &error), qPrintable(error));
    QCOMPARE(r.sheetNames(), QStringList{QStringLiteral("sheet1")});
    QCOMPARE(r.columnCount(), 16);
    // Row 0 of the sheet holds the headings, so list row n is found at sheet row n + 1 below.
    for (int c = 0; c < 16; ++c)
        QCOMPARE(r.text(0, c), KeHuStore::listColumns().at(c));
    const QStringList expected = listedNames(w);
    QCOMPARE(expected.size(), 3);
    QCOMPARE(r.rowCount(), 1 + expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        QCOMPARE(r.text(row + 1, 2), expected[row]);
        for (int c = 0; c < 16; ++c)
            QCOMPARE(r.text(row + 1, c), w.grid()->text(row, c));
    }
    // Fixed values for fax, email and mobile. Comparing with the grid alone would miss columns
    // that are swapped in the grid and the file alike.
    QCOMPARE(r.text(1, 9), QStringLiteral("传真ZSWJ"));
    QCOMPARE(r.text(1, 10), QStringLiteral("zswj@x.cn"));
    QCOMPARE(r.text(1, 11), QStringLiteral("手机ZSWJ"));
}

void TestKeHu::exportCancelAndUnwritablePath()
{
    test::TestEnv env;
    seed(env.db());
    KeHu w;
    // An empty file name stands for a cancelled save dialog: no message follows and no file
    // appears beside the database.
    env.prompt.answerFile(QString());
    w.command1(masterlistcmd::Export)->click();
    QCOMPARE(env.prompt.shown.size(), 1);  // only the save dialog
    QCOMPARE(env.files(), QStringList{QStringLiteral("db.mdb")});

    env.prompt.clear();
    // The folder does not exist, so the file cannot be created and the error has to reach the
    // user.
    env.prompt.answerFile(env.path(QStringLiteral("no/such/folder/out.xlsx")));
    w.command1(masterlistcmd::Export)->click();
    QVERIFY(!env.prompt.texts().contains(QStringLiteral("操作成功！")));
    QVERIFY(env.prompt.last()->text.startsWith(QStringLiteral("出错:KeHu.frm，过程：exportEXCEL,")));
    QCOMPARE(env.prompt.last()->icon, Prompt::Critical);
}

void TestKeHu::pickerHandsOverCurrentCustomer()
{
    test::TestEnv env;
    seed(env.db());
    // Each of these tags in lY turns a double-click into picking. The window is built anew for
    // each one, because a pick closes it and clears the tag.
    for (const QString& tag : {QStringLiteral("SongHuoDan"), QStringLiteral("ChaXunTJ"), QStringLiteral("DanJiaByKeHuAdd")}) {
        KeHu w;
        w.setWindowTitle(QStringLiteral("双击，选择并返回"));
        w.lY = tag;
        w.show();
        // The header needs its real size on screen before a mouse event is aimed at its viewport.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.searchBox()->setText(QStringLiteral("张"));
        // Row 1 of the 张 matches is 张力贸易. Choosing a row other than the first shows that the
        // current row is handed over, not simply the top one.
        w.grid()->setCurrentRow(1);
        QSignalSpy picked(&w, &KeHu::customerPicked);
        // The header row counts as the list: the current row is picked.
        QTest::mouseDClick(w.grid()->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(picked.count(), 1);
        const auto c = picked.first().first().value<KeHuRecord>();
        QCOMPARE(c.name, QStringLiteral("张力贸易"));
        QCOMPARE(c.idText(), QStringLiteral("3"));
        QCOMPARE(c.code, QStringLiteral("C-ZLMY"));
        QCOMPARE(c.remark, QString());
        // The same customer stays readable after the window has closed, for a caller that uses the
        // result instead of the signal.
        QCOMPARE(w.pickedCustomer()->name, QStringLiteral("张力贸易"));
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // The tag is used up by the pick, so a caller has to set it again before the next one.
        QVERIFY(w.lY.isEmpty());
    }
}

void TestKeHu::managementDoubleClickOpensEdit()
{
    test::TestEnv env;
    seed(env.db());
    KeHu w;
    // A tag that is not one of the picking tags leaves the window in management mode, where a
    // double-click edits.
    w.lY = QStringLiteral("SomethingElse");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy picked(&w, &KeHu::customerPicked);
    // Copied out inside the handler, so the check after the double-click need not touch the
    // dialog.
    QString seenKey;
    test::onModal<KeHuAdd>([&](KeHuAdd& d) { seenKey = d.boxText(customerbox::Id); });
    // The empty area below the rows: the current (first) row is edited.
    QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {},
                       QPoint(5, w.grid()->viewport()->height() - 3));
    QCOMPARE(seenKey, QStringLiteral("1"));
    QCOMPARE(picked.count(), 0);
    QVERIFY(w.isVisible());
}

void TestKeHu::registeredAsSingleWindow()
{
    test::TestEnv env;
    WindowRegistry& r = windows();
    QVERIFY(r.has(QStringLiteral("KeHu")));
    KeHu* w = r.get<KeHu>(QStringLiteral("KeHu"));
    QVERIFY(w);
    // Asking twice must give the same window, not a second one.
    QCOMPARE(r.get<KeHu>(QStringLiteral("KeHu")), w);
    r.unload(QStringLiteral("KeHu"));
    // instance() is used because it reports what is currently loaded: after unload that has to be
    // nothing.
    QVERIFY(!r.instance(QStringLiteral("KeHu")));
}

// Supplies the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(TestKeHu)
#include "tst_kehu.moc"
