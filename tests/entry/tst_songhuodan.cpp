// The older entry window "送货单": its sheet, the line amount, the rows the
// keys and buttons add or remove, its layout rules and the product picker.
#include "TestEnv.h"

#include "entry/SongHuoDan.h"
#include "masterdata/ChanPin.h"
#include "platform/grid/ListGrid.h"
#include "services/WindowRegistry.h"
#include "masterdata/MasterDataWindows.h"
#include "entry/EntryWindows.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace orl;
using namespace orl::songhuodan;

namespace {

void addKind(Database& db, const QString& kind, const QString& name)
{
    db.exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES (?, ?)"), {name, kind});
}

void press(QWidget* w, Qt::Key key)
{
    QTest::keyClick(w, key);
}

} // namespace

class TstSongHuoDan : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerMasterDataWindows(windows()); registerEntryWindows(windows()); }
    void sheetSetUp();
    void unitListFailureIsReported();
    void lineAmount_data();
    void lineAmount();
    void amountFollowsQuantityAndPrice();
    void rowsFromButtonsAndKeys();
    void layoutRules();
    void windowFollowsItsSize();
    void pickerFillsTheClickedRow();
};

void TstSongHuoDan::sheetSetUp()
{
    test::TestEnv env;
    addKind(env.db(), QStringLiteral("计量单位"), QStringLiteral("  个 "));
    addKind(env.db(), QStringLiteral("送货车号"), QStringLiteral("粤A"));
    addKind(env.db(), QStringLiteral("计量单位"), QStringLiteral("箱"));
    addKind(env.db(), QStringLiteral("计量单位"), QStringLiteral("O'Ring"));
    SongHuoDan w;

    QCOMPARE(w.windowTitle(), QStringLiteral("送货单"));
    QCOMPARE(w.Text1(oldnotebox::Number)->text(), QStringLiteral("系统自动生成"));
    QVERIFY(!w.Text1(oldnotebox::Number)->isEnabled());
    QCOMPARE(w.Label1(oldnotelabel::CustomerName)->text(), QStringLiteral("客户名称"));
    QCOMPARE(w.Label1(oldnotelabel::DeliveryDate)->text(), QStringLiteral("送货日期"));
    QCOMPARE(w.Label1(oldnotelabel::Creator)->text(), QStringLiteral("制单人"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(w.Combo1(i)->count(), 0);
    QCOMPARE(w.Command2(linecmd::AddRows)->text(), QStringLiteral("+ 添加行"));
    QCOMPARE(w.Command2(linecmd::DeleteRow)->text(), QStringLiteral("- 删除行"));
    QVERIFY(w.Frame2()->isAncestorOf(w.Text1(oldnotebox::CreatedAt)));
    QVERIFY(w.Frame2()->isAncestorOf(w.Text1(oldnotebox::Creator)));
    // The toolbar shows its navigation and state buttons, hides the rest.
    QStringList shown;
    for (int i = 0; i <= 15; ++i)
        if (!w.Command1(i)->isHidden())
            shown << w.Command1(i)->text();
    QCOMPARE(shown, (QStringList{"首单", "前一单", "后一单", "末单", "签回", "作废", "收款", "预览", "打印"}));

    LineSheet* s = w.fpSpread1();
    QCOMPARE(s->MaxCols(), kSheetCols);
    QCOMPARE(s->MaxRows(), kSheetRows);
    const QStringList headers{"产品编号", "拼音码", "产品名称", "规格", "单位", "数量", "单价", "金额", "备注"};
    const QList<int> widths{10, 10, 25, 15, 10, 10, 10, 15, 10};
    for (int c = 1; c <= 9; ++c) {
        QCOMPARE(s->header(c), headers[c - 1]);
        QVERIFY2(qAbs(s->ColWidth(c) - widths[c - 1]) < 0.5, qPrintable(QString::number(s->ColWidth(c))));
    }
    QVERIFY(s->columnWidth(2) > s->columnWidth(3));
    QVERIFY(s->columnWidth(3) > s->columnWidth(0));

    // Only 单位 is a list column: trimmed units in table order, a quote kept.
    for (int c = 1; c <= 9; ++c)
        QCOMPARE(s->isComboColumn(c), c == DanWei);
    QCOMPARE(s->comboItems(DanWei), (QStringList{"个", "箱", "O'Ring"}));
    QCOMPARE(unitList(env.db()), QStringLiteral("个\t箱\tO'Ring"));

    // The list cell offers exactly those units and writes the one chosen.
    w.show();
    s->setActiveCell(DanWei, 2);
    s->SetText(DanWei, 2, QString());
    s->editItem(s->item(1, DanWei - 1));
    auto* box = s->viewport()->findChild<QComboBox*>();
    QVERIFY(box);
    QVERIFY(!box->isEditable());
    QCOMPARE(box->count(), 3);
    box->setCurrentIndex(1);
    press(box, Qt::Key_Return);
    QCOMPARE(s->GetText(DanWei, 2), QStringLiteral("箱"));
    QCOMPARE(s->ActiveCol(), int(ShuLiang));
}

void TstSongHuoDan::unitListFailureIsReported()
{
    test::TestEnv env;
    addKind(env.db(), QStringLiteral("计量单位"), QStringLiteral("个"));
    env.db().exec(QStringLiteral("DROP TABLE DT_基础资料"));
    SongHuoDan w;
    QCOMPARE(env.prompt.texts().size(), 1);
    QVERIFY(env.prompt.texts().first().startsWith(QStringLiteral("出错:SongHuoDan.frm，过程：SpreadSetUp,")));
    // The sheet is set up all the same, its list column empty.
    QCOMPARE(w.fpSpread1()->MaxRows(), kSheetRows);
    QCOMPARE(w.fpSpread1()->header(JinE), QStringLiteral("金额"));
    QVERIFY(w.fpSpread1()->isComboColumn(DanWei));
    QVERIFY(w.fpSpread1()->comboItems(DanWei).isEmpty());
}

void TstSongHuoDan::lineAmount_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount");
    QTest::newRow("whole") << "2" << "3.5" << "7";
    QTest::newRow("binary noise hidden") << "3" << "1.1" << "3.3";
    QTest::newRow("no rounding to a format") << "1.5" << "0.333" << "0.4995";
    QTest::newRow("empty quantity") << "" << "5" << "0";
    QTest::newRow("empty both") << "" << "" << "0";
    QTest::newRow("text reads zero") << "abc" << "9" << "0";
    QTest::newRow("leading number") << "12kg" << " 2 " << "24";
    QTest::newRow("grouping stops reading") << "1,000" << "2" << "2";
    QTest::newRow("negative") << "-2" << "2.5" << "-5";
    QTest::newRow("no minus zero") << "-3" << "0" << "0";
    QTest::newRow("large") << "1234567890123456" << "1" << "1.23456789012346E+15";
    QTest::newRow("product overflows") << "1e200" << "1e200" << "";
    QTest::newRow("value overflows") << "1e400" << "1" << "";
}

void TstSongHuoDan::lineAmount()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    QCOMPARE(songhuodan::lineAmount(quantity, price), amount);
}

void TstSongHuoDan::amountFollowsQuantityAndPrice()
{
    test::TestEnv env;
    SongHuoDan w;
    w.show();
    LineSheet* s = w.fpSpread1();

    s->SetText(ShuLiang, 3, QStringLiteral("4"));
    QCOMPARE(s->GetText(JinE, 3), QStringLiteral("0")); // no price yet
    s->SetText(DanJia, 3, QStringLiteral("2.5"));
    QCOMPARE(s->GetText(JinE, 3), QStringLiteral("10"));
    // Other columns leave the amount alone, even a hand-written one.
    s->SetText(JinE, 3, QStringLiteral("99"));
    s->SetText(GuiGe, 3, QStringLiteral("M6"));
    s->SetText(BeiZhu, 3, QStringLiteral("x"));
    QCOMPARE(s->GetText(JinE, 3), QStringLiteral("99"));
    QCOMPARE(s->GetText(JinE, 2), QString());

    // Typed into the cell: Enter commits, the amount follows and the cursor
    // goes on to 单价.
    s->SetText(DanJia, 4, QStringLiteral("2.5"));
    s->setFocus();
    s->setActiveCell(ShuLiang, 4);
    QTest::keyClicks(s, QStringLiteral("6"));
    auto* editor = s->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    press(editor, Qt::Key_Return);
    QCOMPARE(s->GetText(ShuLiang, 4), QStringLiteral("6"));
    QCOMPARE(s->GetText(JinE, 4), QStringLiteral("15"));
    QCOMPARE(s->ActiveCol(), int(DanJia));
    QCOMPARE(s->ActiveRow(), 4);
}

void TstSongHuoDan::rowsFromButtonsAndKeys()
{
    test::TestEnv env;
    SongHuoDan w;
    w.show();
    LineSheet* s = w.fpSpread1();
    s->setFocus();

    w.Command2(linecmd::AddRows)->click();
    QCOMPARE(s->MaxRows(), 6);

    // Deleting the active row moves the rows below it up.
    s->SetText(ChanPinMingCheng, 3, QStringLiteral("螺丝"));
    s->SetText(ChanPinMingCheng, 4, QStringLiteral("螺母"));
    s->setActiveCell(ChanPinMingCheng, 3);
    w.Command2(linecmd::DeleteRow)->click();
    QCOMPARE(s->MaxRows(), 5);
    QCOMPARE(s->GetText(ChanPinMingCheng, 3), QStringLiteral("螺母"));

    // Enter moves like Tab: along the row, then to the next row.
    s->setActiveCell(GuiGe, 1);
    press(s, Qt::Key_Return);
    QCOMPARE(s->ActiveCol(), int(DanWei));
    s->setActiveCell(BeiZhu, 1);
    press(s, Qt::Key_Enter);
    QCOMPARE(s->ActiveRow(), 2);
    QCOMPARE(s->ActiveCol(), 1);
    QCOMPARE(s->MaxRows(), 5);

    // Down on a row above the last one only moves.
    s->setActiveCell(GuiGe, 4);
    press(s, Qt::Key_Down);
    QCOMPARE(s->MaxRows(), 5);
    QCOMPARE(s->ActiveRow(), 5);
    // Down on the last row adds one row and goes into it.
    press(s, Qt::Key_Down);
    QCOMPARE(s->MaxRows(), 6);
    QCOMPARE(s->ActiveRow(), 6);

    // A key on the last cell adds one row; Enter there goes on into it.
    s->setActiveCell(BeiZhu, 6);
    press(s, Qt::Key_Left);
    QCOMPARE(s->MaxRows(), 7);
    QCOMPARE(s->ActiveRow(), 6);
    s->setActiveCell(BeiZhu, 7);
    press(s, Qt::Key_Return);
    QCOMPARE(s->MaxRows(), 8);
    QCOMPARE(s->ActiveRow(), 8);
    QCOMPARE(s->ActiveCol(), 1);
    // Down on the last cell adds a single row, not two.
    s->setActiveCell(BeiZhu, 8);
    press(s, Qt::Key_Down);
    QCOMPARE(s->MaxRows(), 9);
    // A modifier alone adds nothing.
    s->setActiveCell(BeiZhu, 9);
    press(s, Qt::Key_Shift);
    QCOMPARE(s->MaxRows(), 9);

    // Deleting every row, then once more on the empty sheet, is harmless.
    while (s->MaxRows() > 0) {
        s->setActiveCell(1, 1);
        w.Command2(linecmd::DeleteRow)->click();
    }
    w.Command2(linecmd::DeleteRow)->click();
    QCOMPARE(s->MaxRows(), 0);
    w.Command2(linecmd::AddRows)->click();
    QCOMPARE(s->MaxRows(), 1);
}

void TstSongHuoDan::layoutRules()
{
    const Layout design = designLayout();
    const QRect f1 = design.frame1, sh = design.sheet, f2 = design.frame2;

    // Loading: sheet height from Frame1's, Frame2 flush with the bottom.
    const Layout load = loadLayout(12000, 9000, design);
    QCOMPARE(load.frame1, QRect(12000 - f1.width(), f1.top(), f1.width(), f1.height()));
    QCOMPARE(load.sheet, QRect(sh.left(), sh.top(), 12000 - f1.width() - 150, 9000 - f1.height() - 150));
    QCOMPARE(load.frame2, QRect(f2.left(), 9000 - f2.height(), f2.width(), f2.height()));

    // Resizing: the sheet ends where Frame2 begins, Frame1 as tall as it.
    const Layout r = resizeLayout(12000, 9000, load);
    const int sheetH = 9000 - f2.height() - sh.top() - 550;
    QCOMPARE(r.sheet, QRect(sh.left(), sh.top(), 12000 - f1.width() - 150, sheetH));
    QCOMPARE(r.frame1, QRect(12000 - f1.width(), f1.top(), f1.width(), sheetH));
    QCOMPARE(r.frame2, QRect(f2.left(), 9000 - f2.height() - 550, 12000 - 200, f2.height()));
    QCOMPARE(r.sheet.top() + r.sheet.height(), r.frame2.top());
    QCOMPARE(resizeLayout(12000, 9000, r), r); // repeated resizes do not drift

    // A window smaller than the fixed parts: empty, never negative, sizes.
    for (const Layout& tiny : {loadLayout(800, 600, design), resizeLayout(800, 600, design)}) {
        for (const QRect& q : {tiny.frame1, tiny.sheet, tiny.frame2}) {
            QVERIFY(q.width() >= 0);
            QVERIFY(q.height() >= 0);
        }
    }
    QCOMPARE(resizeLayout(800, 600, design).sheet.size(), QSize(0, 0));
}

void TstSongHuoDan::windowFollowsItsSize()
{
    test::TestEnv env;
    SongHuoDan w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(900, 640);
    QTRY_COMPARE(w.size(), QSize(900, 640));
    const QSize outer = w.frameGeometry().size();
    const QRect f1 = w.Frame1()->geometry(), sh = w.fpSpread1()->geometry(), f2 = w.Frame2()->geometry();
    // The rules in pixels of 15 twips, against the outer size.
    const Layout d = designLayout();
    QCOMPARE(f1.x() + f1.width(), outer.width());
    QCOMPARE(sh.width(), qRound(outer.width() - (d.frame1.width() + 150) / 15.0));
    QCOMPARE(f1.height(), sh.height());
    QCOMPARE(f1.top(), sh.top());
    QCOMPARE(f2.y(), qRound(outer.height() - (d.frame2.height() + 550) / 15.0));
    QCOMPARE(f2.width(), qRound(outer.width() - 200 / 15.0));
    QCOMPARE(sh.y() + sh.height(), f2.y());

    // Shrunk below its fixed parts the window keeps working.
    w.resize(40, 40);
    QTRY_COMPARE(w.size(), QSize(40, 40));
    QCOMPARE(w.fpSpread1()->height(), 0);
    w.resize(900, 640);
    QTRY_VERIFY(w.fpSpread1()->height() > 0);
}

void TstSongHuoDan::pickerFillsTheClickedRow()
{
    test::TestEnv env;
    env.db().exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 拼音码, 产品名称, 规格, 单位, 单价, 状态) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {QStringLiteral("GG-20"), QStringLiteral("GG"), QStringLiteral("钢管"), QStringLiteral("DN20"),
                   QStringLiteral("根"), QStringLiteral("12.5"), QStringLiteral("正常")});
    SongHuoDan w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    LineSheet* s = w.fpSpread1();
    s->SetText(ShuLiang, 2, QStringLiteral("4"));
    s->SetText(BeiZhu, 2, QStringLiteral("加急"));

    QString caption, tag;
    int hh = -1;
    QTimer::singleShot(0, [&] {
        ChanPin* p = windows().instance<ChanPin>(QStringLiteral("ChanPin"));
        if (!p)
            return;
        caption = p->windowTitle();
        tag = p->lY;
        hh = p->HH;
        p->grid1()->setCurrentRow(0);
        p->grid1DblClick();
    });
    const QRect cell = s->visualRect(s->model()->index(1, ChanPinMingCheng - 1));
    // The first click of a double-click, then the second.
    QTest::mouseClick(s->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(s->viewport(), Qt::LeftButton, {}, cell.center());

    QCOMPARE(caption, QStringLiteral("双击，选择并返回"));
    QCOMPARE(tag, QStringLiteral("SongHuoDan"));
    QCOMPARE(hh, 2);
    QCOMPARE(s->GetText(ChanPinBianHao, 2), QStringLiteral("GG-20"));
    QCOMPARE(s->GetText(PinYinMa, 2), QStringLiteral("GG"));
    QCOMPARE(s->GetText(ChanPinMingCheng, 2), QStringLiteral("钢管"));
    QCOMPARE(s->GetText(GuiGe, 2), QStringLiteral("DN20"));
    QCOMPARE(s->GetText(DanWei, 2), QStringLiteral("根"));
    QCOMPARE(s->GetText(DanJia, 2), QStringLiteral("12.5"));
    QCOMPARE(s->GetText(JinE, 2), QStringLiteral("50"));
    QCOMPARE(s->GetText(BeiZhu, 2), QStringLiteral("加急")); // the line's own remark stays
    QCOMPARE(s->GetText(ChanPinMingCheng, 1), QString());
    QVERIFY(!windows().instance(QStringLiteral("ChanPin"))); // unloaded after the pick
}

QTEST_MAIN(TstSongHuoDan)
#include "tst_songhuodan.moc"
