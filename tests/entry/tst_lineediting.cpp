// Working in the entry window's line grid: the in-cell editor following the
// cursor, typing and its checks, amounts and totals, the row check, Enter and
// the arrow keys, the row buttons, the drop-downs and the product picker.
#include "TestEnv.h"

#include "entry/LineCells.h"
#include "entry/SongHuoDan2.h"
#include "masterdata/ChanPinAdd.h"
#include "masterdata/CanKaoJiaGe.h"
#include "masterdata/ChanPin.h"
#include "platform/grid/ListGrid.h"
#include "services/DaXie.h"
#include "services/MainModule.h"
#include "services/WindowRegistry.h"
#include "masterdata/MasterDataWindows.h"
#include "entry/EntryWindows.h"

#include <QApplication>
#include <QFrame>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace orl;

namespace {

void addProduct(Database& db, const QString& code, const QString& name, double price,
                const QString& remark = QString())
{
    db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 拼音码, 产品名称, 规格, 单位, 单价, 成本价, 产品类别, "
                           "备注, 状态) VALUES (?, '', ?, 'M6', '个', ?, 1, '五金', ?, '有效')"),
            {code, name, price, remark});
}

QList<QSqlRecord> staged(Database& db, const QString& no)
{
    return db.rows(QStringLiteral("select * from T_开单_明细_temp where 送货单号 = ? order by 序号 desc"), {no});
}

// Where line 1 of the grid and its staged row differ in 数量, 单价 or 金额;
// empty when they agree.
QString gridAgainstStaged(SongHuoDan2* w, Database& db, const QString& no)
{
    const QList<QSqlRecord> rows = staged(db, no);
    if (rows.size() != 1)
        return QStringLiteral("%1 staged rows").arg(rows.size());
    QStringList differ;
    for (const int c : {int(col::ShuLiang), int(col::DanJia), int(col::JinE)}) {
        const QString name = linecell::columnName(c);
        const double kept = rows.first().value(name).toDouble();
        if (linecell::value(w->TextMatrix(1, c)) != kept)
            differ << QStringLiteral("%1: grid %2, staged %3").arg(name, w->TextMatrix(1, c)).arg(kept, 0, 'g', 17);
    }
    return differ.join(QStringLiteral("; "));
}

struct Fixture {
    test::TestEnv env;
    SongHuoDan2* w = nullptr;
    Fixture()
    {
        mainState().strYongHuMing = QStringLiteral("张三");
        test::setSetting(env.db(), QStringLiteral("金额格式"), QStringLiteral("#0.00"));
    }
    ~Fixture() { windows().unload(QStringLiteral("SongHuoDan2")); }
    SongHuoDan2* open()
    {
        w = windows().get<SongHuoDan2>(QStringLiteral("SongHuoDan2"));
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("the entry window was not exposed");
        return w;
    }
    QString no() const { return w->Text1(notebox::Number)->text(); }
    void type(const QString& ascii) { QTest::keyClicks(w->Text3(), ascii); }
    void key(Qt::Key k) { QTest::keyClick(w->Text3(), k); }
    // Fills a complete line through the editor.
    void line(int row, const QString& name, const QString& qty, const QString& price)
    {
        w->setCurrentCell(row, col::ChanPinMingCheng);
        w->Text3()->setText(name);
        w->setCurrentCell(row, col::ShuLiang);
        type(qty);
        w->setCurrentCell(row, col::DanJia);
        type(price);
    }
};

} // namespace

class TestLineEditing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerMasterDataWindows(windows()); registerEntryWindows(windows()); }
    void editorFollowsACodeMove();
    void typingFillsALine();
    void nonNumericIsRefused_data();
    void nonNumericIsRefused();
    void incompleteRowHoldsTheCursor_data();
    void incompleteRowHoldsTheCursor();
    void enterWalksTheLineAndAppendsARow();
    void arrowKeysAndTheKeyColumn();
    void blankLineIsWithdrawn();
    void totalsInDoublePrecisionAndAfterAmountEdits();
    void storedValueSurvivesItsFormat();
    void rowButtons();
    void deletingTheOnlyRowClearsIt();
    void wideLineKeys();
    void productDropDown();
    void productListShowsEditedProducts();
    void productAddedFromTheDropDownCanBePicked();
    void pickListDropDown();
    void productPickerFillsTheRow();
    void unreadableCustomerPriceIsShownAndTheRowFilled();
    void listsCloseWhenAnotherRowIsEntered();
    void clickShowsTheDropButton_data();
    void clickShowsTheDropButton();
    void clickThenTypeReplaces();
    void typedFigurePastTheLimitIsRefused_data();
    void typedFigurePastTheLimitIsRefused();
    void pickedAmountPastTheLimit();
    void typedFigureBeyondItsDigitsIsRefused_data();
    void typedFigureBeyondItsDigitsIsRefused();
    void figureColumnsWidenToTheirFigures();
    void cellShowsItsFigureWhenTheEditEnds_data();
    void cellShowsItsFigureWhenTheEditEnds();
};

void TestLineEditing::editorFollowsACodeMove()
{
    Fixture f;
    SongHuoDan2* w = f.open();
    w->setTextMatrix(3, col::DanJia, QStringLiteral("7.5"));
    w->setCurrentCell(3, col::DanJia);
    const QRect cell = w->MS1()->visualRect(w->MS1()->model()->index(2, col::DanJia));
    QVERIFY(w->Text3()->isVisible());
    QCOMPARE(w->Text3()->geometry(),
             QRect(w->MS1()->viewport()->mapTo(w, cell.topLeft()), cell.size()));
    QCOMPARE(w->Text3()->text(), QStringLiteral("7.5"));
    QCOMPARE(w->Text3()->selectedText(), QStringLiteral("7.5"));
    QVERIFY(w->Command3()->isVisible()); // 单价 has the drop button
    QCOMPARE(w->Command3()->geometry().right(), w->Text3()->geometry().right());

    // A click on a cell lands the editor where a code move to it does.
    const QRect target = w->MS1()->visualRect(w->MS1()->model()->index(3, col::GuiGe));
    QTest::mouseClick(w->MS1()->viewport(), Qt::LeftButton, {}, target.center());
    QCOMPARE(w->Row(), 4);
    QCOMPARE(w->Col(), int(col::GuiGe));
    const QRect clicked = w->Text3()->geometry();
    w->setCurrentCell(1, col::ChanPinBianHao);
    w->setCurrentCell(4, col::GuiGe);
    QCOMPARE(w->Text3()->geometry(), clicked);
    QVERIFY(w->Text3()->isVisible());

    // A column without a drop button hides it. Right finds no shown column
    // beyond 备注 and stays.
    w->setTextMatrix(3, col::BeiZhu, QStringLiteral("急"));
    w->setCurrentCell(3, col::BeiZhu);
    QVERIFY(!w->Command3()->isVisible());
    const QRect atRemark = w->Text3()->geometry();
    f.key(Qt::Key_Right);
    QCOMPARE(w->Col(), int(col::BeiZhu));
    // The key column, entered by code, takes no editor: it stays over 备注,
    // and whatever is typed is discarded.
    w->setCurrentCell(3, col::XuHao);
    QCOMPARE(w->Text3()->geometry(), atRemark);
    QCOMPARE(w->Text3()->text(), QStringLiteral("急"));
    f.type(QStringLiteral("x"));
    f.key(Qt::Key_Backspace);
    f.key(Qt::Key_Return);
    QCOMPARE(w->Col(), int(col::XuHao));
    QCOMPARE(w->TextMatrix(3, col::XuHao).toInt() < 0, true);
    QCOMPARE(w->TextMatrix(3, col::BeiZhu), QStringLiteral("急"));
    f.key(Qt::Key_Left);
    QCOMPARE(w->Col(), int(col::BeiZhu));
}

void TestLineEditing::typingFillsALine()
{
    Fixture f;
    Database& db = f.env.db();
    SongHuoDan2* w = f.open();
    w->setCurrentCell(1, col::ChanPinMingCheng);
    w->Text3()->setText(QStringLiteral("螺丝"));
    QCOMPARE(w->TextMatrix(1, col::ChanPinMingCheng), QStringLiteral("螺丝"));
    w->setCurrentCell(1, col::ShuLiang);
    f.type(QStringLiteral("1"));
    QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("0.00"));
    f.type(QStringLiteral("2"));
    QCOMPARE(w->TextMatrix(1, col::ShuLiang), QStringLiteral("12"));
    QVERIFY(staged(db, f.no()).isEmpty()); // no price yet
    f.key(Qt::Key_Tab);
    QCOMPARE(w->Col(), int(col::DanJia));
    f.type(QStringLiteral("3.5"));
    QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("42.00"));
    QCOMPARE(w->Label(notetotal::Quantity)->text(), QStringLiteral("12")); // like a line quantity under 数量格式 "#0"
    QCOMPARE(w->Label(notetotal::Amount)->text(), QStringLiteral("42.00"));
    QCOMPARE(w->Label(notetotal::Capitals)->text(), getDaXie(42.0));
    QVERIFY(w->Label(notetotal::Capitals)->text().startsWith(QStringLiteral("肆拾贰元")));

    const QList<QSqlRecord> s = staged(db, f.no());
    QCOMPARE(s.size(), 1);
    QCOMPARE(s[0].value(QStringLiteral("产品名称")).toString(), QStringLiteral("螺丝"));
    QCOMPARE(s[0].value(QStringLiteral("数量")).toDouble(), 12.0);
    QCOMPARE(s[0].value(QStringLiteral("金额")).toDouble(), 42.0);

    // A second line adds to the totals; clearing a quantity gives 金额 0.00.
    f.line(2, QStringLiteral("螺母"), QStringLiteral("2"), QStringLiteral("0.25"));
    QCOMPARE(w->Label(notetotal::Amount)->text(), QStringLiteral("42.50"));
    w->setCurrentCell(1, col::ShuLiang);
    f.key(Qt::Key_Backspace); // the whole value is selected
    QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("0.00"));
    QCOMPARE(w->Label(notetotal::Quantity)->text(), QStringLiteral("2"));
    QCOMPARE(w->Label(notetotal::Amount)->text(), QStringLiteral("0.50"));
    QVERIFY(f.env.prompt.shown.isEmpty());
}

void TestLineEditing::nonNumericIsRefused_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("amount"); // 金额 and the total after the typing
    QTest::addColumn<int>("staged");
    // The 1 is a valid quantity: the line is complete and staged before the comma.
    QTest::newRow("thousands comma in 数量") << int(col::ShuLiang) << "1,000" << "3.00" << 1;
    QTest::newRow("letter in 数量") << int(col::ShuLiang) << "x" << "" << 0;
    QTest::newRow("lone minus in 单价") << int(col::DanJia) << "-" << "" << 0;
    QTest::newRow("letters in 金额") << int(col::JinE) << "abc" << "" << 0;
}

void TestLineEditing::nonNumericIsRefused()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, amount);
    QFETCH(int, staged);
    Fixture f;
    Database& db = f.env.db();
    SongHuoDan2* w = f.open();
    w->setCurrentCell(1, col::ChanPinMingCheng);
    w->Text3()->setText(QStringLiteral("螺丝"));
    if (column != col::DanJia)
        w->setTextMatrix(1, col::DanJia, QStringLiteral("3"));
    w->setCurrentCell(1, column);
    f.type(typed);
    const auto* shown = f.env.prompt.last();
    QVERIFY(shown);
    QCOMPARE(shown->text, QStringLiteral("输入错误，只能输入数字，请重新输入"));
    QCOMPARE(shown->title, QStringLiteral("提示"));
    QCOMPARE(shown->icon, Prompt::Exclamation);
    QCOMPARE(w->TextMatrix(1, column), typed); // the cell keeps what was typed
    if (column != col::JinE)
        QCOMPARE(w->TextMatrix(1, col::JinE), amount);
    QCOMPARE(w->Label(notetotal::Amount)->text(), amount);
    QCOMPARE(::staged(db, f.no()).size(), staged);
    if (staged)
        QCOMPARE(::staged(db, f.no())[0].value(QStringLiteral("数量")).toDouble(), 1.0);
}

void TestLineEditing::incompleteRowHoldsTheCursor_data()
{
    QTest::addColumn<QStringList>("cells"); // 产品名称, 数量, 单价, 金额
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("column");
    QTest::newRow("no quantity") << QStringList{"螺丝", "", "2", "4"} << "数量不能为空" << int(col::ShuLiang);
    QTest::newRow("blank name counts") << QStringList{"  ", " ", "2", "4"} << "数量不能为空" << int(col::ShuLiang);
    QTest::newRow("no price") << QStringList{"螺丝", "2", "", "4"} << "单价不能为空" << int(col::DanJia);
    QTest::newRow("no amount") << QStringList{"螺丝", "2", "2", " "} << "金额不能为空" << int(col::JinE);
    QTest::newRow("no name") << QStringList{"", "2", "2", "4"} << "产品名称不能为空" << int(col::ChanPinMingCheng);
    QTest::newRow("only a quantity may be left") << QStringList{"", "2", "", ""} << "" << 0;
    QTest::newRow("complete") << QStringList{"螺丝", "2", "2", "4"} << "" << 0;
}

void TestLineEditing::incompleteRowHoldsTheCursor()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, message);
    QFETCH(int, column);
    Fixture f;
    SongHuoDan2* w = f.open();
    w->setCurrentCell(1, col::GuiGe);
    const int cols[4] = {col::ChanPinMingCheng, col::ShuLiang, col::DanJia, col::JinE};
    for (int i = 0; i < 4; ++i)
        w->setTextMatrix(1, cols[i], cells[i]);
    w->setCurrentCell(1, col::BeiZhu); // moves within the row are free
    QVERIFY(f.env.prompt.shown.isEmpty());

    w->setCurrentCell(2, col::ChanPinBianHao);
    if (message.isEmpty()) {
        QVERIFY(f.env.prompt.shown.isEmpty());
        QCOMPARE(w->Row(), 2);
        return;
    }
    QCOMPARE(f.env.prompt.shown.size(), 1);
    QCOMPARE(f.env.prompt.last()->text, message);
    QCOMPARE(f.env.prompt.last()->icon, Prompt::Critical);
    QCOMPARE(w->Row(), 1);
    QCOMPARE(w->Col(), column);
    QVERIFY(w->Text3()->isVisible());
    QCOMPARE(w->Text3()->text(), w->TextMatrix(1, column));

    // Every further try repeats it, by the keyboard as well.
    f.key(Qt::Key_Down);
    QCOMPARE(f.env.prompt.shown.size(), 2);
    QCOMPARE(w->Row(), 1);
    // Completing the row lets the cursor go.
    for (int i = 0; i < 4; ++i)
        if (cells[i].trimmed().isEmpty())
            w->setTextMatrix(1, cols[i], QStringLiteral("1"));
    f.key(Qt::Key_Down);
    QCOMPARE(f.env.prompt.shown.size(), 2);
    QCOMPARE(w->Row(), 2);
}

void TestLineEditing::enterWalksTheLineAndAppendsARow()
{
    Fixture f;
    SongHuoDan2* w = f.open();
    w->setCurrentCell(1, col::ChanPinBianHao);
    QList<int> walk{w->Col()};
    f.type(QStringLiteral("X1"));
    f.key(Qt::Key_Return);
    walk << w->Col();
    // An empty name opens the full product list instead of moving.
    f.key(Qt::Key_Return);
    QCOMPARE(w->Col(), int(col::ChanPinMingCheng));
    QVERIFY(!w->Grid1()->isHidden());
    QVERIFY(!w->Frame3()->isHidden());
    // A name that matches no product: Enter closes the empty list and moves on.
    w->Text3()->setText(QStringLiteral("无此产品"));
    QVERIFY(!w->Grid1()->isHidden());
    f.key(Qt::Key_Return);
    QVERIFY(w->Grid1()->isHidden());
    walk << w->Col();
    f.key(Qt::Key_Return);
    walk << w->Col();
    f.key(Qt::Key_Return);
    walk << w->Col();
    f.type(QStringLiteral("4"));
    f.key(Qt::Key_Return);
    walk << w->Col();
    f.type(QStringLiteral("2.5"));
    f.key(Qt::Key_Return);
    walk << w->Col();
    QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("10.00"));
    f.key(Qt::Key_Return);
    QCOMPARE(walk, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(w->Row(), 2);
    QCOMPARE(w->Col(), int(col::ChanPinBianHao));
    QVERIFY(f.env.prompt.shown.isEmpty());
    QCOMPARE(staged(f.env.db(), f.no()).size(), 1);

    // Enter in 金额 of the last row appends a row; the next Enter moves into it.
    const int rows = w->Rows();
    w->setCurrentCell(rows - 1, col::JinE);
    f.key(Qt::Key_Return);
    QCOMPARE(w->Rows(), rows + 1);
    QCOMPARE(w->Row(), rows - 1);
    QCOMPARE(w->TextMatrix(rows, col::RowNo), QString()); // numbered at the next set_row_no
    f.key(Qt::Key_Return);
    QCOMPARE(w->Row(), rows);
    QCOMPARE(w->Col(), int(col::ChanPinBianHao));
}

void TestLineEditing::arrowKeysAndTheKeyColumn()
{
    Fixture f;
    SongHuoDan2* w = f.open();
    w->setCurrentCell(1, col::ChanPinBianHao);
    f.key(Qt::Key_Left);
    f.key(Qt::Key_Up);
    QCOMPARE(w->Row(), 1);
    QCOMPARE(w->Col(), int(col::ChanPinBianHao));
    f.key(Qt::Key_Right);
    f.key(Qt::Key_Down);
    QCOMPARE(w->Row(), 2);
    QCOMPARE(w->Col(), int(col::ChanPinMingCheng));
    QVERIFY(w->Command3()->isVisible());
    f.key(Qt::Key_Left);
    QCOMPARE(w->Col(), int(col::ChanPinBianHao));
    QVERIFY(!w->Command3()->isVisible());
    // At the edges the move is refused.
    w->setCurrentCell(w->Rows() - 1, col::BeiYong7);
    f.key(Qt::Key_Right);
    f.key(Qt::Key_Down);
    QCOMPARE(w->Row(), w->Rows() - 1);
    QCOMPARE(w->Col(), int(col::BeiYong7));
}

void TestLineEditing::blankLineIsWithdrawn()
{
    Fixture f;
    Database& db = f.env.db();
    SongHuoDan2* w = f.open();
    f.line(1, QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("3"));
    QCOMPARE(staged(db, f.no()).size(), 1);
    QCOMPARE(w->Label(notetotal::Amount)->text(), QStringLiteral("6.00"));
    // Emptying the line cell by cell: the last blank cell drops it.
    for (int c : {int(col::ChanPinMingCheng), int(col::ShuLiang), int(col::DanJia), int(col::JinE)}) {
        w->setCurrentCell(1, c);
        w->Text3()->clear();
    }
    QVERIFY(staged(db, f.no()).isEmpty());
    QCOMPARE(w->Label(notetotal::Amount)->text(), QStringLiteral("0.00"));
    QCOMPARE(w->Rows(), 29); // the empty row stays
}

void TestLineEditing::totalsInDoublePrecisionAndAfterAmountEdits()
{
    Fixture f;
    SongHuoDan2* w = f.open();
    f.line(1, QStringLiteral("设备"), QStringLiteral("1"), QStringLiteral("1000000.01"));
    QCOMPARE(w->Label(notetotal::Amount)->text(), QStringLiteral("1000000.01"));
    f.line(2, QStringLiteral("设备"), QStringLiteral("1"), QStringLiteral("999999.99"));
    QCOMPARE(w->Label(notetotal::Amount)->text(), QStringLiteral("2000000.00"));
    QCOMPARE(w->Label(notetotal::Capitals)->text(), getDaXie(2000000.0));

    // Typing an amount directly refreshes the totals too.
    w->setCurrentCell(2, col::JinE);
    f.type(QStringLiteral("5"));
    QCOMPARE(w->Label(notetotal::Amount)->text(), QStringLiteral("1000005.01"));
    QCOMPARE(f.env.db().scalar(QStringLiteral("select 金额 from T_开单_明细_temp where 序号 = ?"),
                               {w->TextMatrix(2, col::XuHao)}).toDouble(),
             5.0);
}

void TestLineEditing::storedValueSurvivesItsFormat()
{
    Fixture f;
    Database& db = f.env.db();
    SongHuoDan2* w = f.open();
    // A line as loaded: 数量 2.5 shown in 数量格式 "#0".
    w->setTextMatrix(1, col::XuHao, QStringLiteral("5"));
    w->setTextMatrix(1, col::ChanPinMingCheng, QStringLiteral("螺丝"));
    w->setCellValue(1, col::ShuLiang, QStringLiteral("2.5"), QStringLiteral("3"));
    w->setTextMatrix(1, col::DanJia, QStringLiteral("2.00"));
    w->setTextMatrix(1, col::JinE, QStringLiteral("5.00"));
    w->setCurrentCell(1, col::ShuLiang);
    QCOMPARE(w->Text3()->text(), QStringLiteral("3"));
    f.key(Qt::Key_Return); // passes the shown text back: the value stays
    QCOMPARE(w->cellValue(1, col::ShuLiang), QStringLiteral("2.5"));

    f.type(QStringLiteral("4")); // a new price in 单价
    QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("10.00"));
    QCOMPARE(w->Label(notetotal::Quantity)->text(), QStringLiteral("2.5"));
    const QList<QSqlRecord> s = staged(db, f.no());
    QCOMPARE(s.size(), 1);
    QCOMPARE(s[0].value(QStringLiteral("数量")).toDouble(), 2.5);

    // Typing a quantity replaces the value.
    w->setCurrentCell(1, col::ShuLiang);
    f.type(QStringLiteral("6"));
    QCOMPARE(w->cellValue(1, col::ShuLiang), QStringLiteral("6"));
    QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("24.00"));
}

void TestLineEditing::rowButtons()
{
    Fixture f;
    Database& db = f.env.db();
    SongHuoDan2* w = f.open();
    w->Command2(linecmd::AddRows)->click();
    QCOMPARE(w->Rows(), 34);
    QCOMPARE(w->TextMatrix(33, col::RowNo), QStringLiteral("33"));

    f.line(1, QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("3"));
    f.line(2, QStringLiteral("螺母"), QStringLiteral("1"), QStringLiteral("1"));
    QCOMPARE(staged(db, f.no()).size(), 2);
    w->setCurrentCell(1, col::ShuLiang);

    f.env.prompt.answer(Prompt::AnswerNo);
    w->Command2(linecmd::DeleteRow)->click();
    QCOMPARE(f.env.prompt.last()->text, QStringLiteral("你真的要删除此行数据吗?"));
    QCOMPARE(f.env.prompt.last()->icon, Prompt::Question);
    QCOMPARE(f.env.prompt.last()->buttons, Prompt::YesNo);
    QCOMPARE(w->TextMatrix(1, col::ChanPinMingCheng), QStringLiteral("螺丝"));

    f.env.prompt.answer(Prompt::AnswerYes);
    w->Command2(linecmd::DeleteRow)->click();
    QCOMPARE(w->Rows(), 33);
    QCOMPARE(w->TextMatrix(1, col::ChanPinMingCheng), QStringLiteral("螺母"));
    QCOMPARE(w->TextMatrix(1, col::RowNo), QStringLiteral("1"));
    QCOMPARE(w->TextMatrix(32, col::RowNo), QStringLiteral("32"));
    QCOMPARE(staged(db, f.no()).size(), 1);
    QCOMPARE(w->Label(notetotal::Amount)->text(), QStringLiteral("1.00"));
    QVERIFY(w->Text3()->isHidden());

    // A row that never held the cursor goes without touching the staging table.
    w->MS1()->blockSignals(true);
    w->MS1()->setCurrentCell(19, col::ChanPinBianHao);
    w->MS1()->blockSignals(false);
    QCOMPARE(w->TextMatrix(20, col::XuHao), QString());
    f.env.prompt.answer(Prompt::AnswerYes);
    w->Command2(linecmd::DeleteRow)->click();
    QCOMPARE(w->Rows(), 32);
    QCOMPARE(staged(db, f.no()).size(), 1);

    // The right button opens 表格操作 without moving the cursor; its
    // 删除此行 deletes the current row.
    w->setCurrentCell(1, col::ShuLiang);
    const QRect other = w->MS1()->visualRect(w->MS1()->model()->index(4, col::ShuLiang));
    QTest::mousePress(w->MS1()->viewport(), Qt::RightButton, {}, other.center());
    QCOMPARE(w->Row(), 1);
    QVERIFY(w->menuBiaoGe()->isVisible());
    w->menuBiaoGe()->hide();
    QAction* del = w->menuBiaoGe()->findChild<QAction*>(QStringLiteral("删除此行"));
    QVERIFY(del);
    f.env.prompt.answer(Prompt::AnswerYes);
    del->trigger();
    QCOMPARE(w->Rows(), 31);
    QVERIFY(staged(db, f.no()).isEmpty());
    QCOMPARE(w->Label(notetotal::Amount)->text(), QStringLiteral("0.00"));
}

void TestLineEditing::deletingTheOnlyRowClearsIt()
{
    Fixture f;
    Database& db = f.env.db();
    SongHuoDan2* w = f.open();
    w->setRows(2);
    f.line(1, QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("3"));
    QCOMPARE(staged(db, f.no()).size(), 1);
    f.env.prompt.answer(Prompt::AnswerYes);
    w->Command2(linecmd::DeleteRow)->click();
    QCOMPARE(w->Rows(), 2);
    for (int c = 1; c <= col::BeiZhu; ++c)
        QCOMPARE(w->TextMatrix(1, c), QString());
    QVERIFY(staged(db, f.no()).isEmpty());
    QCOMPARE(w->Label(notetotal::Amount)->text(), QStringLiteral("0.00"));
    // The row takes a new line at once.
    f.line(1, QStringLiteral("螺母"), QStringLiteral("1"), QStringLiteral("4"));
    QCOMPARE(staged(db, f.no()).size(), 1);
}

void TestLineEditing::wideLineKeys()
{
    Fixture f;
    SongHuoDan2* w = f.open();
    // Stored lines with keys beyond 16 bits.
    w->setTextMatrix(1, col::XuHao, QStringLiteral("40000"));
    w->setTextMatrix(2, col::XuHao, QStringLiteral("40001"));
    w->setTextMatrix(1, col::ChanPinMingCheng, QStringLiteral("螺丝"));
    w->setCurrentCell(1, col::ShuLiang);
    QCOMPARE(w->curXuHao, qint64(40000));
    w->setCurrentCell(2, col::ShuLiang);
    QCOMPARE(f.env.prompt.last()->text, QStringLiteral("数量不能为空"));
    QCOMPARE(w->Row(), 1);
    QCOMPARE(w->preXuHao, qint64(40000));
}

void TestLineEditing::productDropDown()
{
    Fixture f;
    Database& db = f.env.db();
    test::setSetting(db, QStringLiteral("产品单价"), QStringLiteral("1"));
    test::setSetting(db, QStringLiteral("备注显示方式"), QStringLiteral("从产品档案中提取"));
    addProduct(db, QStringLiteral("A1"), QStringLiteral("螺丝"), 2.5, QStringLiteral("镀锌"));
    addProduct(db, QStringLiteral("A2"), QStringLiteral("螺母"), 0.5);
    addProduct(db, QStringLiteral("B1"), QStringLiteral("扳手"), 20);
    SongHuoDan2* w = f.open();

    // The drop button of 产品名称 opens and closes the list with its strip.
    w->setCurrentCell(1, col::ChanPinMingCheng);
    w->Command3()->click();
    QVERIFY(!w->Grid1()->isHidden());
    QVERIFY(!w->Frame3()->isHidden());
    QCOMPARE(w->Grid1()->model()->rowCount(), 3);
    w->Command3()->click();
    QVERIFY(w->Grid1()->isHidden());
    QVERIFY(w->Frame3()->isHidden());

    // Typing narrows the list; Down moves into it onto the second product.
    w->Text3()->setText(QStringLiteral("螺"));
    QVERIFY(!w->Grid1()->isHidden());
    QCOMPARE(w->Grid1()->model()->rowCount(), 2);
    f.key(Qt::Key_Down);
    QCOMPARE(w->Grid1()->currentIndex().row(), 1);
    QCOMPARE(w->Row(), 1);
    QTest::keyClick(w->Grid1(), Qt::Key_Return);
    QCOMPARE(w->TextMatrix(1, col::ChanPinBianHao), QStringLiteral("A2"));
    QCOMPARE(w->TextMatrix(1, col::ChanPinMingCheng), QStringLiteral("螺母"));
    QCOMPARE(w->TextMatrix(1, col::DanJia), QStringLiteral("0.50"));
    QCOMPARE(w->TextMatrix(1, col::ChengBenJia), QStringLiteral("1.00"));
    QCOMPARE(w->TextMatrix(1, col::ChanPinLeiBie), QStringLiteral("五金"));
    QCOMPARE(w->TextMatrix(1, col::JinE), QString()); // no quantity yet
    QCOMPARE(w->Col(), int(col::ShuLiang));
    QVERIFY(w->Grid1()->isHidden());
    QVERIFY(staged(db, f.no()).isEmpty());

    // A pick over a line with a quantity keeps it, reprices and stages it.
    f.type(QStringLiteral("4"));
    QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("2.00"));
    w->setCurrentCell(1, col::ChanPinMingCheng);
    w->Text3()->setText(QStringLiteral("螺丝"));
    f.key(Qt::Key_Return); // Enter with the list open picks its current product
    QCOMPARE(w->TextMatrix(1, col::ChanPinBianHao), QStringLiteral("A1"));
    QCOMPARE(w->TextMatrix(1, col::ShuLiang), QStringLiteral("4"));
    QCOMPARE(w->TextMatrix(1, col::BeiZhu), QStringLiteral("镀锌"));
    QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("10.00"));
    QCOMPARE(w->Label(notetotal::Amount)->text(), QStringLiteral("10.00"));
    QCOMPARE(staged(db, f.no()).size(), 1);

    // The strip's 置空 only closes the list.
    w->Command3()->click();
    w->SSCommand2(productstripcmd::Clear)->click();
    QVERIFY(w->Grid1()->isHidden());
    QVERIFY(w->Frame3()->isHidden());
    QVERIFY(f.env.prompt.shown.isEmpty());
}

void TestLineEditing::productListShowsEditedProducts()
{
    // The drop-down keeps what it read while the operator types; a product
    // changed in the product dialog must show changed, and the list must be
    // whole before it was ever shown.
    Fixture f;
    Database& db = f.env.db();
    addProduct(db, QStringLiteral("A1"), QStringLiteral("螺丝"), 2.5);
    addProduct(db, QStringLiteral("A2"), QStringLiteral("螺母"), 0.5);
    SongHuoDan2* w = f.open();
    QCOMPARE(w->rsCpCount(), 2);
    w->setCurrentCell(1, col::ChanPinMingCheng);
    w->Text3()->setText(QStringLiteral("螺"));
    QCOMPARE(w->Grid1()->model()->rowCount(), 2);
    w->Grid1()->setCurrentIndex(w->Grid1()->model()->index(1, 0));
    QCOMPARE(w->Grid1()->model()->index(1, 1).data().toString(), QStringLiteral("螺母"));

    // 编辑 opens the dialog on 螺母, which is renamed while it is open.
    const auto edited = test::onModal<ChanPinAdd>([&db](ChanPinAdd&) {
        db.exec(QStringLiteral("UPDATE DT_产品档案 SET 产品名称 = '垫片', 单价 = 9 WHERE 产品编号 = 'A2'"));
    });
    w->SSCommand2(productstripcmd::Edit)->click();
    QVERIFY(*edited);
    w->Text3()->setText(QStringLiteral("垫"));
    QCOMPARE(w->Grid1()->model()->rowCount(), 1);
    QCOMPARE(w->Grid1()->model()->index(0, 1).data().toString(), QStringLiteral("垫片"));
    w->Text3()->setText(QStringLiteral("螺"));
    QCOMPARE(w->Grid1()->model()->rowCount(), 1);
    f.key(Qt::Key_Return);
    QCOMPARE(w->TextMatrix(1, col::ChanPinBianHao), QStringLiteral("A1"));
}

// 添加 under the product drop-down opens the product dialog to add (no
// right asked for), and the product saved there is in the drop-down at once,
// filtered and whole, and can be picked into the line.
void TestLineEditing::productAddedFromTheDropDownCanBePicked()
{
    Fixture f;
    Database& db = f.env.db();
    test::setSetting(db, QStringLiteral("产品单价"), QStringLiteral("1"));
    addProduct(db, QStringLiteral("A1"), QStringLiteral("螺丝"), 2.5);
    const auto restoreOperator = qScopeGuard([id = mainState().strYongHuID] { mainState().strYongHuID = id; });
    test::denyRight(db, QStringLiteral("产品档案"), QStringLiteral("增加"));
    SongHuoDan2* w = f.open();
    w->setCurrentCell(1, col::ChanPinMingCheng);
    w->Text3()->setText(QStringLiteral("垫"));
    QCOMPARE(w->Grid1()->model()->rowCount(), 0);

    const auto added = test::onModal<ChanPinAdd>([](ChanPinAdd& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("增加产品资料"));
        QVERIFY(d.command1(productdlgcmd::SaveAndNew)->isVisible());
        QVERIFY(d.command1(productdlgcmd::SaveAndClose)->isVisible());
        QVERIFY(!d.command1(productdlgcmd::SaveChanges)->isVisible());
        QCOMPARE(d.text2()->text(), QStringLiteral("自动生成"));
        d.setBoxText(productbox::Code, QStringLiteral("B7"));
        d.setBoxText(productbox::Name, QStringLiteral("垫圈"));
        d.setBoxText(productbox::Price, QStringLiteral("0.35"));
        d.setBoxText(productbox::Cost, QStringLiteral("0.2"));
        d.command1(productdlgcmd::SaveAndClose)->click();
        QVERIFY(!d.isVisible());
    });
    w->SSCommand2(productstripcmd::Add)->click();
    QVERIFY(*added);
    QCOMPARE(f.env.prompt.texts(), QStringList{QStringLiteral("成功！")});
    QVERIFY(w->Grid1()->isHidden());
    QVERIFY(w->Frame3()->isHidden());

    // The drop button's list, filtered by what was typed, holds it; so does
    // the whole list once the name is cleared; typing finds it and Enter
    // picks it.
    w->Command3()->click();
    QCOMPARE(w->Grid1()->model()->rowCount(), 1);
    w->Command3()->click();
    w->Text3()->setText(QString());
    QCOMPARE(w->Grid1()->model()->rowCount(), 2);
    w->Text3()->setText(QStringLiteral("垫圈"));
    QCOMPARE(w->Grid1()->model()->rowCount(), 1);
    f.key(Qt::Key_Return);
    QCOMPARE(w->TextMatrix(1, col::ChanPinBianHao), QStringLiteral("B7"));
    QCOMPARE(w->TextMatrix(1, col::ChanPinMingCheng), QStringLiteral("垫圈"));
    QCOMPARE(w->TextMatrix(1, col::DanJia), QStringLiteral("0.35"));
    QCOMPARE(w->TextMatrix(1, col::ChengBenJia), QStringLiteral("0.20"));
    QCOMPARE(w->Col(), int(col::ShuLiang));
    f.type(QStringLiteral("4"));
    QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("1.40"));
    QCOMPARE(staged(db, f.no()).size(), 1);
    QCOMPARE(f.env.prompt.texts(), QStringList{QStringLiteral("成功！")});
}

void TestLineEditing::pickListDropDown()
{
    Fixture f;
    Database& db = f.env.db();
    db.exec(QStringLiteral("DELETE FROM DT_基础资料"));
    db.exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES ('箱', '计量单位'), ('红', '颜色')"));
    SongHuoDan2* w = f.open();
    w->setCurrentCell(1, col::DanWei);
    QVERIFY(w->Command3()->isVisible());
    w->Command3()->click();
    QVERIFY(!w->Grid2()->isHidden());
    QCOMPARE(w->rsZl(), QStringList{"箱"});
    QCOMPARE(w->Grid2()->x(), w->Text3()->x());
    QCOMPARE(w->Grid2()->y(), w->Text3()->geometry().bottom() + 1);
    w->Grid2_DblClick();
    QVERIFY(w->Grid2()->isHidden());
    QCOMPARE(w->TextMatrix(1, col::DanWei), QStringLiteral("箱"));
    // The price column's drop button opens the price reference, whose
    // choice goes through the editor into the line.
    w->setCurrentCell(1, col::ShuLiang);
    f.type(QStringLiteral("2"));
    w->setCurrentCell(1, col::DanJia);
    QVERIFY(w->Grid2()->isHidden());
    QVERIFY(w->Command3()->isVisible());
    db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 产品名称, 单价) VALUES ('A1', '螺丝', 4)"));
    w->setTextMatrix(1, col::ChanPinBianHao, QStringLiteral("A1"));
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CanKaoJiaGe*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        opened = true;
        dialog->ssOption(refpriceoption::General)->setChecked(true);
        dialog->pushButtonClick(refpricecmd::Ok);
    });
    w->Command3()->click();
    QVERIFY(opened);
    QCOMPARE(w->TextMatrix(1, col::DanJia), QStringLiteral("4.00"));
    QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("8.00"));
    QCOMPARE(w->Label(notetotal::Amount)->text(), QStringLiteral("8.00"));
}

void TestLineEditing::productPickerFillsTheRow()
{
    Fixture f;
    Database& db = f.env.db();
    test::setSetting(db, QStringLiteral("产品单价"), QStringLiteral("2"));
    test::setSetting(db, QStringLiteral("备注显示方式"), QStringLiteral("从产品档案中提取"));
    addProduct(db, QStringLiteral("A1"), QStringLiteral("螺丝"), 2.5, QStringLiteral("镀锌"));
    db.exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES ('A1', 'K1', '3')"));
    SongHuoDan2* w = f.open();
    w->Text1(notebox::CustomerCode)->setText(QStringLiteral("K1"));
    w->Text1(notebox::CustomerName)->setText(QStringLiteral("甲公司"));

    // Not in other columns.
    w->setCurrentCell(1, col::ShuLiang);
    f.type(QStringLiteral("2"));
    QTest::mouseDClick(w->Text3(), Qt::LeftButton);
    QVERIFY(!windows().instance(QStringLiteral("ChanPin")));

    w->setCurrentCell(1, col::BeiZhu);
    w->Text3()->setText(QStringLiteral("我的备注"));
    w->setCurrentCell(1, col::ChanPinBianHao);
    QString caption, tag, code, name;
    int hh = -1;
    QTimer::singleShot(0, [&] {
        auto* p = windows().instance<ChanPin>(QStringLiteral("ChanPin"));
        if (!p)
            return;
        caption = p->windowTitle();
        tag = p->lY;
        hh = p->HH;
        code = p->strKeHuBM;
        name = p->strKeHuMC;
        p->grid1DblClick();
    });
    QTest::mouseDClick(w->Text3(), Qt::LeftButton);
    QCOMPARE(caption, QStringLiteral("双击，选择并返回"));
    QCOMPARE(tag, QStringLiteral("SongHuoDan"));
    QCOMPARE(hh, 1);
    QCOMPARE(code, QStringLiteral("K1"));
    QCOMPARE(name, QStringLiteral("甲公司"));
    QCOMPARE(w->TextMatrix(1, col::ChanPinBianHao), QStringLiteral("A1"));
    QCOMPARE(w->TextMatrix(1, col::DanJia), QStringLiteral("3.00")); // the customer's price
    QCOMPARE(w->TextMatrix(1, col::BeiZhu), QStringLiteral("我的备注")); // the picker leaves remarks alone
    QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("6.00"));
    QCOMPARE(w->Label(notetotal::Amount)->text(), QStringLiteral("6.00"));
    QCOMPARE(w->Col(), int(col::ChanPinBianHao));
    QVERIFY(w->Text3()->isHidden());
    QCOMPARE(staged(db, f.no()).size(), 1);
}

void TestLineEditing::unreadableCustomerPriceIsShownAndTheRowFilled()
{
    Fixture f;
    Database& db = f.env.db();
    test::setSetting(db, QStringLiteral("产品单价"), QStringLiteral("2"));
    db.exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES ('A1', 'K1', NULL)"));
    SongHuoDan2* w = f.open();
    ProductRecord p;
    p.chanPinBianHao = QStringLiteral("A1");
    p.chanPinMingCheng = QStringLiteral("螺丝");
    p.danJia = QStringLiteral("2.5");
    f.env.prompt.clear();
    w->ChanPin_Pick(p, 1, QStringLiteral("K1"), QStringLiteral("甲公司"));
    QCOMPARE(f.env.prompt.texts(), QStringList{QStringLiteral("出错:SongHuoDan2.frm，过程：getKeHuDanJia,无效使用 Null")});
    QCOMPARE(f.env.prompt.shown.first().icon, Prompt::Critical);
    QCOMPARE(w->TextMatrix(1, col::ChanPinMingCheng), QStringLiteral("螺丝"));
    QCOMPARE(w->TextMatrix(1, col::DanJia), QString()); // not a 0.00 nobody agreed
}

void TestLineEditing::listsCloseWhenAnotherRowIsEntered()
{
    Fixture f;
    Database& db = f.env.db();
    addProduct(db, QStringLiteral("A1"), QStringLiteral("螺丝"), 2.5);
    db.exec(QStringLiteral("DELETE FROM DT_基础资料"));
    db.exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES ('箱', '计量单位')"));
    SongHuoDan2* w = f.open();
    f.line(1, QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("3"));

    // The product list opened by typing in row 1 ...
    w->setCurrentCell(1, col::ChanPinMingCheng);
    w->Text3()->setText(QStringLiteral("螺"));
    QVERIFY(!w->Grid1()->isHidden());
    // ... closes when the same column of another row is entered, so Enter
    // there does not pick from it.
    w->setCurrentCell(2, col::ChanPinMingCheng);
    QVERIFY(w->Grid1()->isHidden());
    QVERIFY(w->Frame3()->isHidden());
    f.key(Qt::Key_Return);
    QCOMPARE(w->TextMatrix(2, col::ChanPinBianHao), QString());
    QCOMPARE(w->TextMatrix(2, col::ChanPinMingCheng), QString());
    QVERIFY(staged(db, f.no()).size() == 1);

    // The same for the pick list of 单位.
    w->setCurrentCell(1, col::DanWei);
    w->Command3()->click();
    QVERIFY(!w->Grid2()->isHidden());
    w->setCurrentCell(2, col::DanWei);
    QVERIFY(w->Grid2()->isHidden());
    QVERIFY(w->Command3()->isVisible());
}

void TestLineEditing::clickShowsTheDropButton_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("button");
    QTest::newRow("产品名称") << int(col::ChanPinMingCheng) << true;
    QTest::newRow("单位") << int(col::DanWei) << true;
    QTest::newRow("单价") << int(col::DanJia) << true;
    QTest::newRow("数量") << int(col::ShuLiang) << false;
}

void TestLineEditing::clickShowsTheDropButton()
{
    QFETCH(int, column);
    QFETCH(bool, button);
    Fixture f;
    SongHuoDan2* w = f.open();
    w->setCurrentCell(1, col::ChanPinBianHao);
    QTableWidget* grid = w->MS1();
    const QRect cell = grid->visualRect(grid->model()->index(1, column));
    QVERIFY(!cell.isEmpty());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(w->Row(), 2);
    QCOMPARE(w->Col(), column);
    QVERIFY(w->Text3()->isVisible());
    QCOMPARE(w->Command3()->isVisible(), button);
    if (button) // in front of the editor, where the operator can press it
        QCOMPARE(w->childAt(w->Command3()->geometry().center()), static_cast<QWidget*>(w->Command3()));
}

void TestLineEditing::clickThenTypeReplaces()
{
    Fixture f;
    SongHuoDan2* w = f.open();
    f.line(1, QStringLiteral("螺丝"), QStringLiteral("3"), QStringLiteral("12.80"));
    QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("38.40"));
    QTableWidget* grid = w->MS1();
    const auto click = [&](int row, int column) {
        const QRect cell = grid->visualRect(grid->model()->index(row - 1, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };
    // From another cell, and on the current cell once the editor was hidden
    // by a scroll: typing replaces the value, as after a move by key.
    click(1, col::ShuLiang);
    click(1, col::DanJia);
    QCOMPARE(w->Col(), int(col::DanJia));
    f.type(QStringLiteral("13"));
    QCOMPARE(w->TextMatrix(1, col::DanJia), QStringLiteral("13"));
    QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("39.00"));
    w->Text3()->hide();
    click(1, col::DanJia);
    QVERIFY(w->Text3()->isVisible());
    f.type(QStringLiteral("2"));
    QCOMPARE(w->TextMatrix(1, col::DanJia), QStringLiteral("2"));
    QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("6.00"));
    QVERIFY(f.env.prompt.shown.isEmpty());
}

void TestLineEditing::typedFigurePastTheLimitIsRefused_data()
{
    QTest::addColumn<int>("first"); // filled first
    QTest::addColumn<QString>("firstText");
    QTest::addColumn<int>("second"); // typed key by key
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<QString>("kept"); // what the second cell holds after the refusal
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("amount"); // the line's 金额 and the note's total from what was kept
    QTest::newRow("quantity after the price")
        << int(col::DanJia) << "2000000" << int(col::ShuLiang) << "1000000" << "100000"
        << "数量过大，金额的整数部分不能超过12位，请重新输入" << "200000000000.00";
    QTest::newRow("price after the quantity")
        << int(col::ShuLiang) << "1000000" << int(col::DanJia) << "2000000" << "200000"
        << "单价过大，金额的整数部分不能超过12位，请重新输入" << "200000000000.00";
    QTest::newRow("the quantity itself")
        << int(col::DanJia) << "0.01" << int(col::ShuLiang) << "1000000000000" << "100000000000"
        << "数量的整数部分不能超过12位，请重新输入" << "1000000000.00";
}

// The keystroke that would take a line's quantity, price or amount past
// what a note holds is refused with one message naming the cell: the cell,
// the editor and the staged line keep what they held, and the next
// keystrokes edit from there.
void TestLineEditing::typedFigurePastTheLimitIsRefused()
{
    QFETCH(int, first);
    QFETCH(QString, firstText);
    QFETCH(int, second);
    QFETCH(QString, secondText);
    QFETCH(QString, kept);
    QFETCH(QString, message);
    QFETCH(QString, amount);
    Fixture f;
    Database& db = f.env.db();
    SongHuoDan2* w = f.open();
    w->setCurrentCell(1, col::ChanPinMingCheng);
    w->Text3()->setText(QStringLiteral("螺丝"));
    w->setCurrentCell(1, first);
    f.type(firstText);
    w->setCurrentCell(1, second);
    f.type(secondText);

    QCOMPARE(f.env.prompt.texts(), QStringList{message});
    QCOMPARE(f.env.prompt.shown.first().title, QStringLiteral("提示"));
    QCOMPARE(f.env.prompt.shown.first().icon, Prompt::Exclamation);
    QCOMPARE(w->TextMatrix(1, second), kept);
    QCOMPARE(w->Text3()->text(), kept);
    QCOMPARE(gridAgainstStaged(w, db, f.no()), QString());
    QCOMPARE(w->TextMatrix(1, col::JinE), amount);
    QCOMPARE(w->Label(notetotal::Amount)->text(), amount);

    // Typing goes on at the end of what the cell kept.
    f.type(QStringLiteral(".5"));
    QCOMPARE(w->TextMatrix(1, second), kept + QStringLiteral(".5"));
    QCOMPARE(w->Text3()->text(), kept + QStringLiteral(".5"));
    QCOMPARE(gridAgainstStaged(w, db, f.no()), QString());
    QCOMPARE(f.env.prompt.shown.size(), 1);
}

// A product picked onto a quantity can make an amount past what a note
// holds: said once in plain words, nothing staged, and the row holds the
// cursor until the amount fits.
void TestLineEditing::pickedAmountPastTheLimit()
{
    Fixture f;
    Database& db = f.env.db();
    SongHuoDan2* w = f.open();
    w->setCurrentCell(1, col::ShuLiang);
    f.type(QStringLiteral("1000000"));
    ProductRecord p;
    p.chanPinBianHao = QStringLiteral("A1");
    p.chanPinMingCheng = QStringLiteral("螺丝");
    p.danJia = QStringLiteral("2000000");
    p.chengBenJia = QStringLiteral("1");
    w->ChanPin_Pick(p, 1, QString(), QString());
    QCOMPARE(f.env.prompt.texts(), QStringList{QStringLiteral("金额的整数部分不能超过12位，请修改数量或单价")});
    QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("2000000000000.00"));
    QVERIFY(staged(db, f.no()).isEmpty());
    QVERIFY(w->Label(notetotal::Capitals)->text() != daXieTooLongText());

    f.env.prompt.clear();
    w->setCurrentCell(2, col::ChanPinBianHao);
    QCOMPARE(f.env.prompt.texts(), QStringList{QStringLiteral("金额的整数部分不能超过12位")});
    QCOMPARE(w->Row(), 1);
    QCOMPARE(w->Col(), int(col::JinE));

    // Typing on in the line's other cells does not say it again.
    f.env.prompt.clear();
    w->setCurrentCell(1, col::BeiZhu);
    f.type(QStringLiteral("ab"));
    QVERIFY(f.env.prompt.shown.isEmpty());
    QVERIFY(staged(db, f.no()).isEmpty());

    // A quantity that fits stages the line as the grid shows it.
    f.env.prompt.clear();
    w->setCurrentCell(1, col::ShuLiang);
    f.type(QStringLiteral("3"));
    QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("6000000.00"));
    QCOMPARE(gridAgainstStaged(w, db, f.no()), QString());
    QVERIFY(f.env.prompt.shown.isEmpty());
}

void TestLineEditing::typedFigureBeyondItsDigitsIsRefused_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("message");
    QTest::newRow("quantity") << int(col::ShuLiang) << "1234.567890123456" << "1234.56789012345"
                              << "第2行数量“1234.567890123456”的有效数字太多，保存后会变成1234.56789012346，"
                                 "请减少位数后重新输入";
    QTest::newRow("price") << int(col::DanJia) << "0.1234567890123456" << "0.123456789012345"
                           << "第2行单价“0.1234567890123456”的有效数字太多，保存后会变成0.123456789012346，"
                              "请减少位数后重新输入";
    QTest::newRow("amount") << int(col::JinE) << "1234.567890123456" << "1234.56789012345"
                            << "第2行金额“1234.567890123456”的有效数字太多，保存后会变成1234.56789012346，"
                               "请减少位数后重新输入";
    QTest::newRow("cost price") << int(col::ChengBenJia) << "0.1234567890123456" << "0.123456789012345"
                                << "第2行成本价“0.1234567890123456”的有效数字太多，保存后会变成0.123456789012346，"
                                   "请减少位数后重新输入";
    // Trailing zeros are no digits the number loses.
    QTest::newRow("trailing zeros") << int(col::ShuLiang) << "1.12345678901234000" << "1.12345678901234000"
                                    << QString();
}

// A figure with more significant digits than the stored number keeps (15)
// is refused at the keystroke that makes it so, naming the row, the column
// and the value: the line keeps and stages what it held, so what is stored
// is what the grid shows and the header's sum is the sum of its lines.
void TestLineEditing::typedFigureBeyondItsDigitsIsRefused()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, message);
    Fixture f;
    Database& db = f.env.db();
    SongHuoDan2* w = f.open();
    w->setColWidth(col::ChengBenJia, 1200); // shown, as a note format may show it
    w->setCurrentCell(2, col::ChanPinMingCheng);
    w->Text3()->setText(QStringLiteral("螺丝"));
    for (const int factor : {int(col::ShuLiang), int(col::DanJia)}) {
        if (factor == column)
            continue;
        w->setCurrentCell(2, factor);
        f.type(QStringLiteral("1"));
    }
    w->setCurrentCell(2, column);
    f.type(typed);
    QCOMPARE(f.env.prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(w->TextMatrix(2, column), kept);
    QCOMPARE(w->Text3()->text(), kept);
    const QList<QSqlRecord> rows = staged(db, f.no());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(linecell::columnName(column)).toDouble(), kept.toDouble());
}

void TestLineEditing::cellShowsItsFigureWhenTheEditEnds_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("ending"); // how the cursor leaves: move, enter, down
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("number");
    QTest::newRow("full-width quantity, cursor moved") << int(col::ShuLiang) << "１２３" << "move" << "123" << 123.0;
    QTest::newRow("ideographic blank before a price, Enter")
        << int(col::DanJia) << "　12" << "enter" << "12" << 12.0;
    QTest::newRow("full-width amount, arrow down") << int(col::JinE) << "１２．５" << "down" << "12.5" << 12.5;
    QTest::newRow("full-width minus and blank after a cost")
        << int(col::ChengBenJia) << "－１．２５　" << "move" << "-1.25" << -1.25;
    QTest::newRow("blanks around a quantity") << int(col::ShuLiang) << " 12 " << "enter" << "12" << 12.0;
    // A plain figure is shown as typed.
    QTest::newRow("trailing zeros stay") << int(col::ShuLiang) << "12.50" << "move" << "12.50" << 12.5;
    QTest::newRow("an exponent stays") << int(col::DanJia) << "1e1" << "down" << "1e1" << 10.0;
}

// Typed through a full-width input method, a figure shows as typed while it
// is edited and as the number the line holds once the cursor leaves it; the
// staged number is the one it was.
void TestLineEditing::cellShowsItsFigureWhenTheEditEnds()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, ending);
    QFETCH(QString, shown);
    QFETCH(double, number);
    Fixture f;
    Database& db = f.env.db();
    SongHuoDan2* w = f.open();
    w->setColWidth(col::ChengBenJia, 1200);
    f.line(1, QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("2"));
    w->setCurrentCell(1, column);
    w->Text3()->setText(typed);
    QCOMPARE(w->TextMatrix(1, column), typed);
    if (ending == QStringLiteral("enter"))
        f.key(Qt::Key_Return);
    else if (ending == QStringLiteral("down"))
        f.key(Qt::Key_Down);
    else
        w->setCurrentCell(1, col::BeiZhu);
    QVERIFY(w->Row() != 1 || w->Col() != column);
    QCOMPARE(w->TextMatrix(1, column), shown);
    QVERIFY(f.env.prompt.shown.isEmpty());
    const QList<QSqlRecord> rows = staged(db, f.no());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(linecell::columnName(column)).toDouble(), number);
    QCOMPARE(gridAgainstStaged(w, db, f.no()), QString());
    // Back in the cell, the editor shows what the cell shows.
    w->setCurrentCell(1, column);
    QCOMPARE(w->Text3()->text(), shown);
}

// The figure columns widen to their widest figure, as the lists' columns
// do, and a new note starts from the set widths again.
void TestLineEditing::figureColumnsWidenToTheirFigures()
{
    Fixture f;
    test::setSetting(f.env.db(), QStringLiteral("金额格式"), QStringLiteral("#0.000"));
    SongHuoDan2* w = f.open();
    const int set = w->MS1()->columnWidth(col::ShuLiang);
    w->setCurrentCell(1, col::ChanPinMingCheng);
    w->Text3()->setText(QStringLiteral("螺丝"));
    w->setCurrentCell(1, col::ShuLiang);
    f.type(QStringLiteral("1234568.191"));
    w->setCurrentCell(1, col::DanJia);
    f.type(QStringLiteral("2"));
    w->setCurrentCell(2, col::ChanPinMingCheng);
    w->Text3()->setText(QStringLiteral("螺母"));
    w->setCurrentCell(2, col::ShuLiang);
    f.type(QStringLiteral("-1234567.89"));
    w->setCurrentCell(2, col::DanJia);
    f.type(QStringLiteral("123456.789"));
    QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("2469136.382"));
    QCOMPARE(w->TextMatrix(2, col::JinE), QStringLiteral("-152415787501.905"));
    QCOMPARE(test::cutCell(*w->MS1(), {col::ShuLiang, col::DanJia, col::JinE}, 0, 1), QString());
    QVERIFY(w->MS1()->columnWidth(col::ShuLiang) > set);
    // The editor lies over the widened cell.
    const QRect cell = w->MS1()->visualRect(w->MS1()->model()->index(1, col::DanJia));
    QCOMPARE(w->Text3()->geometry(), QRect(w->MS1()->viewport()->mapTo(w, cell.topLeft()), cell.size()));
    // So does the total under the grid.
    QLabel* total = w->Label(notetotal::Amount);
    QCOMPARE(total->text(), QStringLiteral("-152413318365.52"));
    QTRY_VERIFY(total->contentsRect().width() >= total->fontMetrics().horizontalAdvance(total->text()));

    w->new_DanJu();
    w->init_grid();
    QCOMPARE(w->MS1()->columnWidth(col::ShuLiang), set);
}

QTEST_MAIN(TestLineEditing)
#include "tst_lineediting.moc"
