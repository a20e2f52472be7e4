// The entry window: a new note opened from the main window, its header
// lists, spare fields, grid columns, calendar, customer picker and the
// staging that follows the note's number.
#include "TestEnv.h"

#include "services/DanHaoRule.h"
#include "entry/SongHuoDan2.h"
#include "masterdata/KeHu.h"
#include "platform/grid/ListGrid.h"
#include "services/Log.h"
#include "services/MainModule.h"
#include "platform/text/Gbk.h"
#include "services/WindowRegistry.h"
#include "masterdata/MasterDataWindows.h"
#include "entry/EntryWindows.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace orl;

namespace {

// Drives the note entry window from outside, by its buttons, boxes and grid calls, and compares
// the screen, the prompts and the staging table after a step. Fixture fixes the clock and the
// operator, so numbers such as 202410-005 come out the same on any day, and open() fetches the
// window from the registry. Notes, settings and field rows are mostly written before the window
// opens, because it reads them while it sets up a new note. Where a call blocks in a modal window,
// the checks are queued on a zero timer beforehand and copy what they see into locals.
const QDateTime kNow(QDate(2024, 10, 1), QTime(9, 30, 5));

// An UPDATE with no insert: a name missing from DT_单据参数 changes nothing and raises no error, so
// the test would then run on the setting as it stood. The bound values follow the SQL, value first
// and name second, the reverse of the parameters.
void setSetting(Database& db, const QString& name, const QString& value)
{
    db.exec(QStringLiteral("UPDATE DT_单据参数 SET 参数值 = ? WHERE 参数名称 = ?"), {value, name});
}

// Writes caption, show flag and width together, so a test that cares about one of them still has
// to pass the other two. The width is text, which lets a test store something like "abc". A field
// without a row is left without one.
void setField(Database& db, const QString& field, const QString& caption, const QString& show, const QString& width)
{
    db.exec(QStringLiteral("UPDATE DT_表字段 SET 显示名 = ?, 显示 = ?, 列宽 = ? WHERE 字段名 = ?"),
            {caption, show, width, field});
}

// Goes through StagingStore instead of plain SQL, so the row lands in the table just as the store
// writes it. The key tells lines of one number apart: two lines under the same number need
// different keys, such as -1 and -2.
void stageLine(Database& db, const QString& no, int key)
{
    StagingStore s(db);
    GridRow r(col::Count);
    r[col::ChanPinMingCheng] = QStringLiteral("螺丝");
    r[col::ShuLiang] = QStringLiteral("1");
    r[col::DanJia] = QStringLiteral("2");
    r[col::JinE] = QStringLiteral("2");
    r[col::XuHao] = QString::number(key);
    s.stage(r, 1, no);
}

// Compares the number exactly as given, with no trimming here, so callers pass the trimmed form.
// count(*) yields a row even when nothing matches, which makes the answer 0 and not a null.
int staged(Database& db, const QString& no)
{
    return db.scalar(QStringLiteral("select count(*) from T_开单_明细_temp where 送货单号 = ?"), {no}).toInt();
}

QStringList items(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Owns the test environment and puts the shared clock, operator and window registry into a known
// state. It must be built before the window is opened, since a new note takes its number, date and
// maker from them.
struct Fixture {
    test::TestEnv env;
    Fixture()
    {
        SongHuoDan2::setClock([] { return kNow; });
        mainState().strYongHuMing = QStringLiteral("张三");
        mainState().strYongHuID = QStringLiteral("1");
    }
    // The body runs before the member env is destroyed, so the window is unloaded while its
    // database still exists. The clock goes back to an empty function last, and the next test does
    // not inherit the fixed time.
    ~Fixture()
    {
        windows().unload(QStringLiteral("SongHuoDan2"));
        SongHuoDan2::setClock({});
    }
    // The registry owns the window: tests must not delete it, and the pointer is dead once the
    // window is unloaded. It is not shown here, so a test that checks isVisible() has to call
    // show() itself.
    SongHuoDan2* open() { return windows().get<SongHuoDan2>(QStringLiteral("SongHuoDan2")); }
};

} // namespace

class TestSongHuoDan2 : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. The registry can create a window by name only after it is
    // registered, and the master data windows are needed too because the customer buttons open
    // KeHu.
    void initTestCase() { registerMasterDataWindows(windows()); registerEntryWindows(windows()); }
    void opensFromMainWindowOnANewNote();
    void headerListsHoldTheirEntries();
    void spareFieldsFollowFieldTable();
    void gridColumnsFollowFieldTable();
    void numberBoxEditableBySetting_data();
    void numberBoxEditableBySetting();
    void calendarWritesTheDate();
    void customerPickFillsHeaderInOrder();
    void typedNumberCarriesTheStagedLines();
    void storedNoteKeepsItsNumber();
    void numberingFailureIsShownAndLogged();
    void gridStagingThroughTheWindow();
    void findOfAMissingNumberChangesNothing();
    void loadOfAMissingNumberChangesNothing();
    void olderNumberingFailureInTheWindow();
};

// The highest stored number for the month is 202410-004, so the new note must show 202410-005.
// Rows are staged under both numbers beforehand, to tell clearing the new number's leftovers apart
// from clearing the whole table.
void TestSongHuoDan2::opensFromMainWindowOnANewNote()
{
    Fixture f;
    Database& db = f.env.db();
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号) VALUES ('202410-004')"));
    stageLine(db, QStringLiteral("202410-005"), -1); // leftovers of the number it will show
    stageLine(db, QStringLiteral("202410-004"), 7);  // another number's rows stay

    QString number, date, made, maker, title;
    bool numberEnabled = false, stampHidden = false, stateButtonsHidden = true;
    // Starts at -1, so the later comparison with 0 passes only if the timer code really ran and
    // counted.
    int leftovers = -1;
    // Queued before showModal, which blocks until the window closes; the checks run inside its
    // event loop. Values are copied out because the window is gone by the time they are compared.
    QTimer::singleShot(0, [&] {
        SongHuoDan2* w = SongHuoDan2::current();
        if (!w)
            return;
        number = w->Text1(notebox::Number)->text();
        numberEnabled = w->Text1(notebox::Number)->isEnabled();
        date = w->Text4()->text();
        made = w->Text1(notebox::CreatedAt)->text();
        maker = w->Text1(notebox::Creator)->text();
        title = w->windowTitle();
        stampHidden = w->Frame4()->isHidden() && w->frmeqh()->isHidden() && w->frmesk()->isHidden()
                      && w->frmezf()->isHidden();
        // The flag starts true and is narrowed with each button, so a single visible one among 22
        // to 27 turns it false for good.
        for (int i = 22; i <= 27; ++i)
            stateButtonsHidden = stateButtonsHidden && w->Command1(i)->isHidden();
        // Counted while the window is still open, so the 0 shows that opening the note cleared the
        // rows and not that closing it did.
        leftovers = staged(w->db(), number);
        w->Command1(notecmd::Close)->click(); // 关闭
    });
    windows().showModal(QStringLiteral("SongHuoDan2"));

    QCOMPARE(title, QStringLiteral("送货开单"));
    QCOMPARE(number, QStringLiteral("202410-005"));
    QVERIFY(numberEnabled);
    QCOMPARE(date, QStringLiteral("2024-10-01"));
    QCOMPARE(made, QStringLiteral("2024-10-01 09:30:05"));
    QCOMPARE(maker, QStringLiteral("张三"));
    QVERIFY(stampHidden);
    QVERIFY(stateButtonsHidden);
    QCOMPARE(leftovers, 0);
    QCOMPARE(staged(db, QStringLiteral("202410-004")), 1);
    QVERIFY(!SongHuoDan2::current()); // unloaded on close
}

// Each list takes one kind of entry from the shared table, trims it (" 粤A123 " becomes "粤A123")
// and puts an empty entry first, so a new note starts with nothing chosen. The 颜色 row belongs to
// none of the four lists and must not turn up in them.
void TestSongHuoDan2::headerListsHoldTheirEntries()
{
    Fixture f;
    Database& db = f.env.db();
    for (const auto& [name, kind] : std::initializer_list<std::pair<const char*, const char*>>{
             {" 粤A123 ", "送货车号"}, {"粤B456", "送货车号"}, {"现金", "付款方式"}, {"月结", "付款方式"},
             {"自提", "送货方式"}, {"红", "颜色"}})
        db.exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES (?, ?)"),
                {QString::fromUtf8(name), QString::fromUtf8(kind)});
    db.exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES ('李四'), ('王五')"));
    SongHuoDan2* w = f.open();
    QCOMPARE(items(w->Combo1(notelist::Vehicle)), (QStringList{"", "粤A123", "粤B456"}));
    QCOMPARE(items(w->Combo1(notelist::Salesman)), (QStringList{"", "李四", "王五"}));
    QCOMPARE(items(w->Combo1(notelist::Payment)), (QStringList{"", "现金", "月结"}));
    QCOMPARE(items(w->Combo1(notelist::DeliveryMethod)), (QStringList{"", "自提"}));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(w->Combo1(i)->currentText(), QString());
        QVERIFY(w->Combo1(i)->isEditable());
    }
    // An empty list holds the empty entry only, and a value can be typed.
    db.exec(QStringLiteral("DELETE FROM DT_业务员"));
    // The lists are filled from the database only when asked, so the deletion shows after this
    // call. It also has to replace the old entries, otherwise 李四 and 王五 would still be listed.
    w->load_combo();
    QCOMPARE(items(w->Combo1(notelist::Salesman)), QStringList{""});
    w->Combo1(notelist::Salesman)->setEditText(QStringLiteral("新人"));
    QCOMPARE(w->Combo1(notelist::Salesman)->currentText(), QStringLiteral("新人"));
}

// Covers three cases: a row with 显示 "1" shows the box under the row's caption, a row with it empty
// hides box and label, and a missing row falls back to the design. The width "0" of the shown
// fields plays no part, unlike in the grid.
void TestSongHuoDan2::spareFieldsFollowFieldTable()
{
    Fixture f;
    Database& db = f.env.db();
    setField(db, QStringLiteral("预备字段1"), QStringLiteral("车牌"), QStringLiteral("1"), QStringLiteral("0"));
    setField(db, QStringLiteral("预备字段6"), QStringLiteral("仓库"), QStringLiteral("1"), QStringLiteral("0"));
    db.exec(QStringLiteral("DELETE FROM DT_表字段 WHERE 字段名 = '预备字段3'"));
    SongHuoDan2* w = f.open();
    QVERIFY(!w->Text1(notebox::Spare1)->isHidden());
    QCOMPARE(w->Label8(notebox::Spare1)->text(), QStringLiteral("车牌"));
    QVERIFY(!w->Text1(notebox::Spare6)->isHidden());
    QCOMPARE(w->Label8(notebox::Spare6)->text(), QStringLiteral("仓库"));
    // Default rows (显示 empty) hide label and box.
    for (int i : {17, 19, 21, 23}) {
        QVERIFY2(w->Text1(i)->isHidden(), qPrintable(QString::number(i)));
        QVERIFY(w->Label8(i)->isHidden());
    }
    // No row: the design caption, visible.
    QVERIFY(!w->Text1(notebox::Spare3)->isHidden());
    QCOMPARE(w->Label8(notebox::Spare3)->text(), QStringLiteral("预备字段3："));
    // Changed settings apply at the next new note.
    setField(db, QStringLiteral("预备字段1"), QStringLiteral("车牌"), QString(), QStringLiteral("0"));
    // The field table is read again for a new note, so the box hides without the window being
    // reopened.
    w->new_DanJu();
    QVERIFY(w->Text1(notebox::Spare1)->isHidden());
}

// Each setField row is one case of the width rule. An empty 显示 still keeps the stored width (产品编号
// 1500, 成本价 900), while 备用字段2 with "0" gets 0 in spite of its 700. 序号 stays at 0 although it asks
// for 500 and is marked shown, as it carries the row key. An unreadable width ("abc" for 单位) and a
// missing row (规格) both end at 1200.
void TestSongHuoDan2::gridColumnsFollowFieldTable()
{
    Fixture f;
    Database& db = f.env.db();
    setField(db, QStringLiteral("折扣"), QStringLiteral("折扣率"), QStringLiteral("1"), QStringLiteral("800"));
    setField(db, QStringLiteral("颜色"), QStringLiteral("色号"), QStringLiteral("1"), QStringLiteral("0"));
    setField(db, QStringLiteral("产品编号"), QStringLiteral("编码"), QString(), QStringLiteral("1500"));
    setField(db, QStringLiteral("成本价"), QStringLiteral("进价"), QString(), QStringLiteral("900"));
    setField(db, QStringLiteral("序号"), QStringLiteral("行键"), QStringLiteral("1"), QStringLiteral("500"));
    setField(db, QStringLiteral("备用字段2"), QStringLiteral("批号"), QStringLiteral("0"), QStringLiteral("700"));
    setField(db, QStringLiteral("单位"), QStringLiteral("计量"), QString(), QStringLiteral("abc"));
    db.exec(QStringLiteral("DELETE FROM DT_表字段 WHERE 字段名 = '规格'"));
    SongHuoDan2* w = f.open();

    const QList<std::tuple<int, QString, int>> expected{
        {1, "编码", 1500}, {2, "产品名称", 2700}, {3, "规格", 1200}, {4, "单位", 1200}, {5, "数量", 1200},
        {6, "单价", 1200}, {7, "金额", 1200},    {8, "备注", 2400},    {9, "序号", 0},    {10, "进价", 900},
        {11, "产品类别", 0}, {12, "折扣率", 800}, {13, "色号", 0},      {14, "备用字段1", 0}, {15, "备用字段2", 0},
        {20, "备用字段7", 0}};
    // The caption is checked for zero-width columns as well, since it is applied even where the
    // column is hidden. Width and hidden state must agree: 0 means hidden, anything else visible.
    for (const auto& [c, caption, width] : expected) {
        QCOMPARE(w->caption(c), caption);
        QCOMPARE(w->ColWidth(c), width);
        QCOMPARE(w->MS1()->isColumnHidden(c), width == 0);
        QCOMPARE(w->MS1()->horizontalHeaderItem(c)->text(), caption);
    }
    QCOMPARE(w->Cols(), 21);
    QCOMPARE(w->ColWidth(0), 360);

    // init_grid brings any grid back to 29 empty, numbered rows.
    w->setRows(45);
    // Starts at row 1 because row 0 is the header. Rows 1 to 44 are filled, so both the surplus
    // rows and the old text in the kept ones have to go.
    for (int r = 1; r < 45; ++r)
        w->setTextMatrix(r, col::ChanPinMingCheng, QStringLiteral("x"));
    w->init_grid();
    QCOMPARE(w->Rows(), 29);
    QCOMPARE(w->TextMatrix(1, 0), QStringLiteral("1"));
    // The row count of 29 includes the header, so the last line is numbered 28.
    QCOMPARE(w->TextMatrix(28, 0), QStringLiteral("28"));
    QCOMPARE(w->TextMatrix(3, col::ChanPinMingCheng), QString());
}

// Only "-1" enables the box. The "1" case is there because a plain non-zero test would wrongly
// accept it.
void TestSongHuoDan2::numberBoxEditableBySetting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("-1") << "-1" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("1") << "1" << false;
}

void TestSongHuoDan2::numberBoxEditableBySetting()
{
    QFETCH(QString, value);
    QFETCH(bool, enabled);
    Fixture f;
    // Written before open(), because the new note decides on the box while it is being set up.
    setSetting(f.env.db(), QStringLiteral("可修改单号"), value);
    SongHuoDan2* w = f.open();
    QCOMPARE(w->Text1(notebox::Number)->isEnabled(), enabled);
}

void TestSongHuoDan2::calendarWritesTheDate()
{
    Fixture f;
    SongHuoDan2* w = f.open();
    // isVisible() is true only when the parents are shown too, so without this the calendar would
    // count as invisible even after the button opened it.
    w->show();
    QVERIFY(w->rq1()->isHidden());
    QCOMPARE(w->rq1()->selectedDate(), kNow.date());
    w->Command5()->click();
    QVERIFY(w->rq1()->isVisible());
    // The calendar's position is in window coordinates, so the bottom edge of the date box is
    // mapped to the window before the two are compared.
    QCOMPARE(w->rq1()->geometry().top(), w->Text4()->mapTo(w, QPoint(0, w->Text4()->height())).y());
    w->Command5()->click();
    QVERIFY(w->rq1()->isHidden());
    w->Command5()->click();
    // The signal is emitted directly, which picks a day without depending on where the calendar
    // draws it. 29 February also checks that a leap day is written out in full.
    emit w->rq1()->clicked(QDate(2024, 2, 29));
    QCOMPARE(w->Text4()->text(), QStringLiteral("2024-02-29"));
    QVERIFY(w->rq1()->isHidden());
    w->hide();
}

// With the rule [CN][LINK][NUM] and no customer code yet, the number begins with the link: "-001".
// Picking customer C01, who already has C01-007, must turn it into C01-008 and take the line
// staged under "-001" along.
void TestSongHuoDan2::customerPickFillsHeaderInOrder()
{
    Fixture f;
    Database& db = f.env.db();
    setSetting(db, QStringLiteral("组合规则"), QStringLiteral("[CN][LINK][NUM]"));
    db.exec(QStringLiteral("INSERT INTO DT_客户档案 (客户名称, 地址, 联系人, 联系电话, 送货车号, 业务员, 付款方式, 备注, "
                           "客户编码) VALUES ('甲公司', '长街1号', '陈', '123', '粤A1', '李四', '月结', '老客户', 'C01')"));
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号) VALUES ('C01-007')"));
    SongHuoDan2* w = f.open();
    QCOMPARE(w->Text1(notebox::Number)->text(), QStringLiteral("-001"));
    stageLine(db, QStringLiteral("-001"), -1);
    w->Text1(notebox::Contract)->setText(QStringLiteral("HT-9"));

    QStringList order;
    // textChanged fires only when the text really changes, so the seeded customer has a value for
    // each watched box; an empty one would be missing from the recorded order.
    for (int i : {1, 2, 3, 4, 6, 9, 20})
        QObject::connect(w->Text1(i), &QLineEdit::textChanged, [&order, i] { order << QStringLiteral("Text1(%1)").arg(i); });
    for (int i : {0, 1, 2})
        QObject::connect(w->Combo1(i), &QComboBox::editTextChanged,
                         [&order, i] { order << QStringLiteral("Combo1(%1)").arg(i); });

    QString caption, tag;
    // Queued first because the click on Command6 blocks while the picker is open. The double-click
    // near the top left of the grid lands on its first row, the one customer seeded.
    QTimer::singleShot(0, [&] {
        KeHu* k = windows().instance<KeHu>(QStringLiteral("KeHu"));
        if (!k)
            return;
        caption = k->windowTitle();
        tag = k->lY;
        QTest::mouseDClick(k->grid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    });
    w->Command6()->click();

    QCOMPARE(caption, QStringLiteral("双击，选择并返回"));
    QCOMPARE(tag, QStringLiteral("SongHuoDan"));
    // The order is compared before new_DanJu() below, which clears boxes and would add further
    // entries. Text1(20) has to come last, after the other header values are in place.
    QCOMPARE(order, (QStringList{"Text1(1)", "Text1(2)", "Text1(3)", "Text1(4)", "Text1(6)", "Text1(9)", "Combo1(0)",
                                 "Combo1(1)", "Combo1(2)", "Text1(20)"}));
    QCOMPARE(w->Text1(notebox::CustomerName)->text(), QStringLiteral("甲公司"));
    QCOMPARE(w->Text1(notebox::Address)->text(), QStringLiteral("长街1号"));
    QCOMPARE(w->Text1(notebox::Remark)->text(), QStringLiteral("老客户"));
    // The id is given by the database, so only its being a positive number is checked.
    QVERIFY(w->Text1(notebox::CustomerId)->text().toLongLong() > 0);
    QCOMPARE(w->Combo1(notelist::Salesman)->currentText(), QStringLiteral("李四"));
    QCOMPARE(w->Text1(notebox::CustomerCode)->text(), QStringLiteral("C01"));
    QCOMPARE(w->Text1(notebox::Contract)->text(), QStringLiteral("HT-9")); // untouched
    // The [CN] rule renumbers the note and its staged line moves along.
    QCOMPARE(w->Text1(notebox::Number)->text(), QStringLiteral("C01-008"));
    QCOMPARE(staged(db, QStringLiteral("-001")), 0);
    QCOMPARE(staged(db, QStringLiteral("C01-008")), 1);
    QVERIFY(w->Text3()->isHidden());

    // A new note clears the customer code and numbers without it.
    w->new_DanJu();
    QCOMPARE(w->Text1(notebox::CustomerCode)->text(), QString());
    QCOMPARE(w->Text1(notebox::Number)->text(), QStringLiteral("-001"));

    // Closing the picker without a choice writes nothing.
    QTimer::singleShot(0, [] {
        // reject() closes the picker as a cancel would; without it the click on Command4 below
        // would not return.
        if (KeHu* k = windows().instance<KeHu>(QStringLiteral("KeHu")))
            k->reject();
    });
    w->Command4()->click();
    QCOMPARE(w->Text1(notebox::CustomerName)->text(), QString());
}

void TestSongHuoDan2::typedNumberCarriesTheStagedLines()
{
    Fixture f;
    Database& db = f.env.db();
    // The number changes twice, as it does during typing, and the lines must follow at each step:
    // from the first number to "MY-", then to "MY-1". Staging uses the trimmed number while the
    // box keeps its blanks. The leftover already under "MY-1" is replaced, so 2 lines remain and
    // not 3.
    SongHuoDan2* w = f.open();
    const QString first = w->Text1(notebox::Number)->text();
    stageLine(db, first, -1);
    stageLine(db, first, -2);
    stageLine(db, QStringLiteral("MY-1"), -1); // a leftover under the typed number
    w->Text1(notebox::Number)->setText(QStringLiteral("MY-"));
    w->Text1(notebox::Number)->setText(QStringLiteral(" MY-1 "));
    QCOMPARE(staged(db, first), 0);
    QCOMPARE(staged(db, QStringLiteral("MY-1")), 2);
    // Passes the box text with its blanks, so the check has to trim the number itself to find the
    // lines.
    QVERIFY(w->check_temp_db(w->Text1(notebox::Number)->text()));
    QCOMPARE(w->stagedNumber(), QStringLiteral("MY-1"));
    // A rule without [CN] leaves the number alone when a customer is picked.
    w->Text1(notebox::CustomerCode)->setText(QStringLiteral("C9"));
    QCOMPARE(w->Text1(notebox::Number)->text(), QStringLiteral(" MY-1 "));
}

// A number the rule cannot give is said and logged, never a silently
// empty box.
void TestSongHuoDan2::numberingFailureIsShownAndLogged()
{
    Fixture f;
    Database& db = f.env.db();
    // A serial of 19 digits has no next number that fits.
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号) VALUES ('202410-1234567890123456789')"));
    const QDateTime before = QDateTime::currentDateTime();
    // Opening still succeeds: the window comes up with an empty number and one prompt, and the
    // test can go on to inspect both.
    SongHuoDan2* w = f.open();
    QCOMPARE(w->Text1(notebox::Number)->text(), QString());
    QCOMPARE(f.env.prompt.shown.size(), 1);
    const QString text = f.env.prompt.shown.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("出错:SongHuoDan2.frm，过程：getDanHao2,")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("流水号超过18位")), qPrintable(text));
    QString logged;
    // The log file depends on the time, so the paths for before and after the opening are both
    // read in case the run crosses from one file to the next. If they are the same file its text
    // is joined twice, which does not matter to a contains() check. The bytes are GBK and must be
    // decoded before the comparison.
    for (const QDateTime& t : {before, QDateTime::currentDateTime()}) {
        QFile log(logFilePath(t));
        if (log.open(QIODevice::ReadOnly))
            logged += fromGbk(log.readAll());
    }
    QVERIFY2(logged.contains(QStringLiteral("getDanHao2")) && logged.contains(QStringLiteral("流水号超过18位")),
             qPrintable(logged));
}

void TestSongHuoDan2::storedNoteKeepsItsNumber()
{
    Fixture f;
    Database& db = f.env.db();
    // The rule contains [CN] on purpose: with it a new note would be renumbered when the customer
    // code changes, so the unchanged OLD-5 is due to the stored state alone.
    setSetting(db, QStringLiteral("组合规则"), QStringLiteral("[CN][NUM]"));
    SongHuoDan2* w = f.open();
    w->showNumber(QStringLiteral("OLD-5"));
    w->setStoredNote(true);
    stageLine(db, QStringLiteral("OLD-5"), 12);
    QVERIFY(!w->Text1(notebox::Number)->isEnabled());
    w->Text1(notebox::CustomerCode)->setText(QStringLiteral("C01"));
    QCOMPARE(w->Text1(notebox::Number)->text(), QStringLiteral("OLD-5"));
    QCOMPARE(staged(db, QStringLiteral("OLD-5")), 1);
    // A new note leaves the stored state, which gives the number box back to the operator.
    w->new_DanJu();
    QVERIFY(w->Text1(notebox::Number)->isEnabled());
    QVERIFY(!w->storedNote());
}

void TestSongHuoDan2::gridStagingThroughTheWindow()
{
    Fixture f;
    Database& db = f.env.db();
    // Follows one line through staging: entering a cell gives the row its key, czDB_Temp writes
    // the line under that key, and del_line removes it by key and number.
    SongHuoDan2* w = f.open();
    const QString no = w->Text1(notebox::Number)->text();
    // Entering a cell gives the row a key: -1, then -2; a keyed row keeps its key.
    w->setCurrentCell(1, col::ChanPinMingCheng);
    QCOMPARE(w->TextMatrix(1, col::XuHao), QStringLiteral("-1"));
    w->setCurrentCell(2, col::ShuLiang);
    QCOMPARE(w->TextMatrix(2, col::XuHao), QStringLiteral("-2"));
    w->setCurrentCell(1, col::DanJia);
    QCOMPARE(w->TextMatrix(1, col::XuHao), QStringLiteral("-1"));

    w->setTextMatrix(1, col::ChanPinMingCheng, QStringLiteral("螺丝"));
    w->setTextMatrix(1, col::ShuLiang, QStringLiteral("2"));
    w->setTextMatrix(1, col::DanJia, QStringLiteral("1.5"));
    w->czDB_Temp();
    QCOMPARE(staged(db, no), 0); // no 金额 yet
    w->setTextMatrix(1, col::JinE, QStringLiteral("3.00"));
    w->czDB_Temp();
    // The second call finds the line by its key and rewrites it; the count of 1 below shows that
    // it was not inserted again.
    w->czDB_Temp();
    QCOMPARE(staged(db, no), 1);
    QVERIFY(w->check_temp_db(no));

    // A write that fails reports the error and the format message.
    w->setTextMatrix(1, col::ShuLiang, QStringLiteral("两"));
    w->czDB_Temp();
    // One failed write gives two prompts in a fixed order: first the database error with the
    // procedure's name, then the plain message for the operator.
    QCOMPARE(f.env.prompt.shown.size(), 2);
    QVERIFY(f.env.prompt.shown.at(0).text.startsWith(QStringLiteral("出错:SongHuoDan2.frm的updateMX-参数:,")));
    QCOMPARE(f.env.prompt.shown.at(1).text, QStringLiteral("输入的数据格式不对。"));
    QCOMPARE(f.env.prompt.shown.at(1).title, QStringLiteral("出错信息"));

    QVERIFY(w->del_line(w->TextMatrix(1, col::XuHao), no));
    QVERIFY(!w->check_temp_db(no));
    // A row without a key has nothing staged, so deleting it counts as success.
    QVERIFY(w->del_line(QString(), no));
}

// What the window shows of the note being written, and what it staged.
static QStringList noteShown(SongHuoDan2* w, Database& db)
{
    // Takes a snapshot to compare before and after an action that must change nothing. The staged
    // count is taken for the number on screen, so lines left under another number show up as a
    // difference.
    const QString no = w->Text1(notebox::Number)->text();
    // The order matters to the callers: they read the number with first() and the staged count
    // with at(5). A new entry belongs after these six.
    QStringList out{no, w->Text1(notebox::CustomerName)->text(), w->Text4()->text(),
                    w->Label(notetotal::Amount)->text(), QString::number(w->storedNote()),
                    QString::number(staged(db, no))};
    // Row 0 is the header and is skipped. Cells are recorded as row,column=text and empty ones
    // left out, so a failed comparison names just the cells that hold something.
    for (int r = 1; r < w->Rows(); ++r)
        for (int c = col::ChanPinBianHao; c <= col::XuHao; ++c)
            if (!w->TextMatrix(r, c).isEmpty())
                out << QStringLiteral("%1,%2=%3").arg(r).arg(c).arg(w->TextMatrix(r, c));
    return out;
}

// A note being written: a customer and one staged line.
static void writeOneLine(SongHuoDan2* w)
{
    w->Text1(notebox::CustomerName)->setText(QStringLiteral("乙公司"));
    // Comes before the texts because entering the cell gives the row the key it is staged under.
    w->setCurrentCell(1, col::ChanPinMingCheng);
    w->setTextMatrix(1, col::ChanPinMingCheng, QStringLiteral("螺丝"));
    w->setTextMatrix(1, col::ShuLiang, QStringLiteral("2"));
    w->setTextMatrix(1, col::DanJia, QStringLiteral("1.5"));
    w->setTextMatrix(1, col::JinE, QStringLiteral("3.00"));
    // Called after 金额 is set, since a line without an amount is not staged. The total is computed
    // next, so that the snapshot holds the real amount label.
    w->czDB_Temp();
    w->TongJiJinE();
}

// 查找 with a number no note has: one message, and the note being written
// stays as it was, its staged line included (no question about saving it).
void TestSongHuoDan2::findOfAMissingNumberChangesNothing()
{
    Fixture f;
    Database& db = f.env.db();
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称) VALUES ('202409-001', '甲公司')"));
    SongHuoDan2* w = f.open();
    writeOneLine(w);
    // Taken after the line is staged and totalled, so a find that drops the line, moves it or
    // recomputes the label would be noticed.
    const QStringList before = noteShown(w, db);
    QCOMPARE(before.at(5), QStringLiteral("1")); // the line is staged

    // The number as no note has it, and a stored one typed with a leading
    // blank: the find takes the answer as typed.
    for (const QString& typed : {QStringLiteral("202409-999"), QStringLiteral(" 202409-001")}) {
        // Empties the prompt record so that the messages below belong to this find alone. The
        // answer is queued before the click because the click asks for it at once.
        f.env.prompt.clear();
        f.env.prompt.answerInput(typed);
        w->Button1(notetoolcmd::Find)->click();
        // The filter leaves out the input prompt itself. The list must hold exactly this one text,
        // so a question about saving would fail here too.
        QCOMPARE(f.env.prompt.texts(QStringLiteral("message")), QStringList{QStringLiteral("此单号不存在，请重新输入")});
        QCOMPARE(f.env.prompt.last()->title, QStringLiteral("提示"));
        QCOMPARE(f.env.prompt.last()->icon, Prompt::Exclamation);
        QCOMPARE(noteShown(w, db), before);
    }

    // The stored number itself is found: the staged line is asked about
    // (dropped here) and the note shown.
    f.env.prompt.clear();
    f.env.prompt.answerInput(QStringLiteral("202409-001"));
    // No to the save question drops the staged line, which is why the count under the old number
    // is 0 at the end.
    f.env.prompt.answer(Prompt::AnswerNo);
    w->Button1(notetoolcmd::Find)->click();
    QCOMPARE(f.env.prompt.texts(QStringLiteral("message")), QStringList{QStringLiteral("是否保存数据？")});
    QCOMPARE(w->Text1(notebox::Number)->text(), QStringLiteral("202409-001"));
    QCOMPARE(w->Text1(notebox::CustomerName)->text(), QStringLiteral("甲公司"));
    QCOMPARE(staged(db, before.first()), 0);
}

// A note opened by number (the list opens one another operator deleted
// meanwhile, a state change refreshes a typed number): a number no note has
// is said once, and the window keeps the note it shows, its number, lines
// and staged line: the lines never stand under a number they do not belong
// to, and the staged line is not dropped.
void TestSongHuoDan2::loadOfAMissingNumberChangesNothing()
{
    Fixture f;
    Database& db = f.env.db();
    SongHuoDan2* w = f.open();
    writeOneLine(w);
    const QStringList before = noteShown(w, db);
    QCOMPARE(before.at(5), QStringLiteral("1"));

    f.env.prompt.clear();
    w->load_data(QStringLiteral("202409-404"));
    // Unfiltered, unlike in the find test: the number is passed as an argument, so no input prompt
    // is expected and this message must be the only one.
    QCOMPARE(f.env.prompt.texts(), QStringList{QStringLiteral("不存在此送货单号！请重新输入")});
    QCOMPARE(f.env.prompt.last()->title, QStringLiteral("错误"));
    QCOMPARE(noteShown(w, db), before);
    // The snapshot counts only lines under the shown number, so this checks separately that none
    // were staged under the missing one.
    QCOMPARE(staged(db, QStringLiteral("202409-404")), 0);
}

// The window's older numbering says why it has no number, in the form of
// the window's write procedures, and answers "".
void TestSongHuoDan2::olderNumberingFailureInTheWindow()
{
    // Builds the window directly on the stack with the test database instead of through the
    // registry, so Fixture is not used and the clock has to be set and reset here.
    test::TestEnv env;
    Database& db = env.db();
    const QDate day(2024, 10, 1);
    SongHuoDan2::setClock([day] { return QDateTime(day, QTime(9, 0)); });
    // Declared before the window, so it runs after the window is destroyed, and it also runs when
    // a failed check returns early.
    const auto restore = qScopeGuard([] { SongHuoDan2::setClock({}); });
    SongHuoDan2 w(nullptr, &db);
    // With no note stored for the day, the number is the date, KD and a serial that starts at 101.
    QCOMPARE(w.getDanHao(), QStringLiteral("20241001KD101"));
    // Shares the day's prefix and carries a serial of 19 digits, one more than the 18 the message
    // allows, so the next call has no number to give.
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号) VALUES ('20241001KD1234567890123456789')"));
    QCOMPARE(w.getDanHao(), QString());
    QCOMPARE(env.prompt.shown.size(), 1);
    const auto& shown = env.prompt.shown.first();
    QVERIFY2(shown.text.startsWith(QStringLiteral("出错:SongHuoDan2.frm的getDanHao-参数:,")), qPrintable(shown.text));
    QVERIFY2(shown.text.contains(QStringLiteral("流水号超过18位")), qPrintable(shown.text));
    QCOMPARE(shown.title, QStringLiteral("提示"));
    QCOMPARE(shown.icon, Prompt::Critical);
}

QTEST_MAIN(TestSongHuoDan2)
#include "tst_songhuodan2.moc"
