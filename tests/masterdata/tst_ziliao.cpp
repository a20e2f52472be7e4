// The pick-list window and its dialog: kinds, captions, add, rename, delete.
#include "TestEnv.h"

#include "masterdata/ZiLiao.h"
#include "masterdata/ZiLiaoAdd.h"
#include "masterdata/ZiLiaoStore.h"
#include "platform/grid/ListGrid.h"
#include "services/MainModule.h"
#include "services/WindowRegistry.h"
#include "masterdata/MasterDataWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>

using namespace orl;
using orl::test::onModal;

// Drives the pick-list window and its entry dialog through their command handlers and checks three
// results: the grid, the recorded prompts and the rows of DT_基础资料. Each test builds its own
// TestEnv first, since the windows take their database from it. Where the dialog is expected, a
// handler goes to onModal before the click that opens it, and the returned flag is tested
// afterwards to prove that it ran.
class TstZiLiao : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, so the registration is shared by the whole
    // run.
    void initTestCase() { registerMasterDataWindows(windows()); }
    // Runs before each test function, so a user id changed by one test does not reach the next.
    void init() { mainState().strYongHuID = QStringLiteral("1"); }
    void addStaysInItsKind();
    void renameKeepsKeyAndKind();
    void deleteAsks();
    void emptyListAndClose();
};

void TstZiLiao::addStaysInItsKind()
{
    test::TestEnv env;
    // A row of another kind, which the unit list below must leave out.
    test::addPickEntry(env.db(), QStringLiteral("红"), QStringLiteral("颜色"));
    {
        ZiLiao w(env.db(), QStringLiteral("计量单位"));
        const auto ran = onModal<ZiLiaoAdd>([&](ZiLiaoAdd& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("新增计量单位"));
            QCOMPARE(d.label2()->text(), QStringLiteral("新增计量单位"));
            QCOMPARE(d.LeiBie, QStringLiteral("计量单位"));
            QCOMPARE(d.text1(picklistbox::Id)->text(), QStringLiteral("自动生成"));
            QVERIFY(d.command1(entrydlgcmd::Save)->isVisible() && !d.command1(entrydlgcmd::SaveChanges)->isVisible());
            // The blanks at the ends must go and the quote must stay: the grid is expected to show
            // 红'箱.
            d.text1(picklistbox::Name)->setText(QStringLiteral(" 红'箱 "));
            d.command1Click(entrydlgcmd::Save);
            QVERIFY(!d.isVisible());
        });
        w.command1Click(masterlistcmd::Add);
        // Without this check a dialog that never opened would skip the handler's comparisons
        // unnoticed.
        QVERIFY(*ran);
        QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("成功！")});
        QCOMPARE(test::columnTexts(*w.grid1(), QStringLiteral("名称")), QStringList{QStringLiteral("红'箱")});
        QCOMPARE(test::columnTexts(*w.grid1(), QStringLiteral("类别")), QStringList{QStringLiteral("计量单位")});
        // An empty entry is saved too.
        const auto ran2 = onModal<ZiLiaoAdd>([](ZiLiaoAdd& d) { d.command1Click(entrydlgcmd::Save); });
        w.command1Click(masterlistcmd::Add);
        QVERIFY(*ran2);
        QCOMPARE(test::columnTexts(*w.grid1(), QStringLiteral("名称")), (QStringList{QStringLiteral("红'箱"), QString()}));
    }
    // The first window is gone by now, so this list comes from the table and shows that neither
    // save landed under 颜色.
    ZiLiao colours(env.db(), QStringLiteral("颜色"));
    QCOMPARE(test::columnTexts(*colours.grid1(), QStringLiteral("名称")), QStringList{QStringLiteral("红")});
    // The same text under another kind is a row of its own.
    const auto ran = onModal<ZiLiaoAdd>([](ZiLiaoAdd& d) {
        d.text1(picklistbox::Name)->setText(QStringLiteral("红'箱"));
        d.command1Click(entrydlgcmd::Save);
    });
    colours.command1Click(masterlistcmd::Add);
    QVERIFY(*ran);
    QCOMPARE(test::columnTexts(*colours.grid1(), QStringLiteral("名称")),
             (QStringList{QStringLiteral("红"), QStringLiteral("红'箱")}));
    // Counts across both kinds: one row from each window.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM DT_基础资料 WHERE 名称 = ?"), {QStringLiteral("红'箱")})
                 .toInt(),
             2);
}

void TstZiLiao::renameKeepsKeyAndKind()
{
    test::TestEnv env;
    test::addPickEntry(env.db(), QStringLiteral("箱"), QStringLiteral("计量单位"));
    test::addPickEntry(env.db(), QStringLiteral("个"), QStringLiteral("计量单位"));
    ZiLiao w(env.db(), QStringLiteral("计量单位"));
    // Edit works on the current row; row 1 is 个, the second entry added, whose key is 2.
    w.grid1()->setCurrentRow(1);
    const auto ran = onModal<ZiLiaoAdd>([&](ZiLiaoAdd& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("修改计量单位"));
        QCOMPARE(d.label2()->text(), QStringLiteral("修改计量单位"));
        QVERIFY(!d.command1(entrydlgcmd::Save)->isVisible() && d.command1(entrydlgcmd::SaveChanges)->isVisible());
        QCOMPARE(d.text1(picklistbox::Id)->text(), QStringLiteral("2"));
        QCOMPARE(d.text1(picklistbox::Name)->text(), QStringLiteral("个"));
        d.text1(picklistbox::Name)->setText(QStringLiteral("只"));
        d.command1Click(entrydlgcmd::SaveChanges);
    });
    w.command1Click(masterlistcmd::Edit);
    QVERIFY(*ran);
    QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("成功！")});
    // Ordering by key puts the renamed row at index 1. Two rows in total show that the save
    // updated the row instead of adding one.
    const auto r = env.db().rows(QStringLiteral("SELECT 序号, 名称, 类别 FROM DT_基础资料 ORDER BY 序号"));
    QCOMPARE(r.size(), 2);
    QCOMPARE(r.at(1).value(0).toInt(), 2);
    QCOMPARE(r.at(1).value(1).toString(), QStringLiteral("只"));
    QCOMPARE(r.at(1).value(2).toString(), QStringLiteral("计量单位"));
    QCOMPARE(test::columnTexts(*w.grid1(), QStringLiteral("名称")),
             (QStringList{QStringLiteral("箱"), QStringLiteral("只")}));
}

void TstZiLiao::deleteAsks()
{
    test::TestEnv env;
    test::addPickEntry(env.db(), QStringLiteral("箱"), QStringLiteral("计量单位"));
    // Same name, other kind: a delete that matched on the name alone would take this row too.
    test::addPickEntry(env.db(), QStringLiteral("箱"), QStringLiteral("颜色"));
    ZiLiao w(env.db(), QStringLiteral("计量单位"));
    // The answer has to be set before the click, because the question is asked while the click is
    // handled.
    env.prompt.answer(Prompt::AnswerNo);
    w.command1Click(masterlistcmd::Delete);
    QCOMPARE(env.prompt.last()->text, QStringLiteral("确实要删除吗？"));
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM DT_基础资料")).toInt(), 2);
    // Drops the first question, so the texts compared below belong to the second attempt.
    env.prompt.clear();
    env.prompt.answer(Prompt::AnswerYes);
    w.command1Click(masterlistcmd::Delete);
    QCOMPARE(env.prompt.texts(), (QStringList{"确实要删除吗？", "删除成功"}));
    QCOMPARE(w.label1()->text(), QStringLiteral("0条记录"));
    // One row is left, and its kind shows that the colour entry survived.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT 类别 FROM DT_基础资料")).toString(), QStringLiteral("颜色"));
}

void TstZiLiao::emptyListAndClose()
{
    test::TestEnv env;
    // The blanks around the kind must not reach the title, which is expected to read 颜色列表.
    ZiLiao w(env.db(), QStringLiteral(" 颜色 "));
    QCOMPARE(w.windowTitle(), QStringLiteral("颜色列表"));
    QCOMPARE(w.label1()->text(), QStringLiteral("0条记录"));
    w.command1Click(masterlistcmd::Edit);
    w.command1Click(masterlistcmd::Delete);
    // Emitted by hand, since an empty grid has no cell to double-click.
    emit w.grid1()->cellDoubleClicked(0, 0);
    QVERIFY(env.prompt.shown.isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
    w.show();
    w.command1Click(masterlistcmd::Close);
    QVERIFY(!w.isVisible());
    // Closing also empties the kind held by the window.
    QCOMPARE(w.LeiBie, QString());
}

QTEST_MAIN(TstZiLiao)
#include "tst_ziliao.moc"
