// The main navigation window: panels, navigation, administrator guard,
// system initialisation, hover looks, version record and the way out.
#include "TestEnv.h"

#include "platform/paths/AppFolder.h"
#include "platform/text/IniFile.h"
#include "shell/MainForm.h"
#include "shell/WindowCatalog.h"
#include "services/MainModule.h"
#include "shell/TuiChu.h"
#include "services/WindowRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace orl;

namespace {

struct Opened {
    QString name;
    QVariantMap args;
};
QList<Opened> g_opened;

// Stands in for a business window: records that it was opened modally.
class FakeWindow : public QDialog {
public:
    FakeWindow(const QString& name, const QVariantMap& args, QWidget* parent)
        : QDialog(parent), m_name(name), m_args(args) {}
    int exec() override
    {
        g_opened.append({m_name, m_args});
        return QDialog::Accepted;
    }
private:
    QString m_name;
    QVariantMap m_args;
};

const QStringList kNames = {
    QStringLiteral("ChanPin"),      QStringLiteral("KeHu"),         QStringLiteral("YeWuYuan"),
    QStringLiteral("SongHuoDan2"),  QStringLiteral("SongHuoDanList"), QStringLiteral("PiLiangHK"),
    QStringLiteral("PiLiangDaYin"), QStringLiteral("ChaXunTJ"),     QStringLiteral("ZiLiao"),
    QStringLiteral("CaoZuoYuan"),   QStringLiteral("MiMa"),         QStringLiteral("YaSuoDB"),
    QStringLiteral("GeShiGL"),      QStringLiteral("HuiFuDB"),      QStringLiteral("BeiFen"),
    QStringLiteral("XiTongSheZhi"), QStringLiteral("GongSiXX"),     QStringLiteral("about"),
    QStringLiteral("TuiChu")};

// Replaces every window by a fake for the lifetime of the object.
struct FakeWindows {
    FakeWindows()
    {
        g_opened.clear();
        for (const QString& n : kNames)
            windows().add(n, [n](QWidget* parent, const QVariantMap& args) { return new FakeWindow(n, args, parent); });
    }
    ~FakeWindows()
    {
        for (const QString& n : kNames)
            windows().remove(n);
        registerKnownWindows(windows());
        g_opened.clear();
    }
};

void logIn(const QString& id, const QString& name)
{
    mainState().strYongHuID = id;
    mainState().strYongHuMing = name;
}

int panelOf(int index)
{
    if (index >= 4 && index <= 8) return 0;
    if (index == 9 || index == 10 || index == 13) return 1;
    if ((index >= 11 && index <= 20) && index != 13) return 2;
    if (index >= 21) return 3;
    return -1; // top row
}

} // namespace

class TstMainForm : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { resetProgramEnding(); }
    void loadsCaptionVersionAndPanels();
    void leftColumnSwitchesPanels();
    void statementButtonLeavesNoPanel();
    void navigationOpensWindows_data();
    void navigationOpensWindows();
    void unbuiltWindowsDoNothing();
    void administratorGuard_data();
    void administratorGuard();
    void initialisation_data();
    void initialisation();
    void hoverLooks();
    void closeOpensExitOptions();
};

void TstMainForm::loadsCaptionVersionAndPanels()
{
    test::TestEnv env;
    env.db().exec(QStringLiteral("DELETE FROM 版本号"));
    env.db().exec(QStringLiteral("INSERT INTO 版本号 (BanBenHao) VALUES ('2.4')"));
    logIn(QStringLiteral("1"), QStringLiteral("系统管理员"));
    showMainForm();
    MainForm* f = MainForm::instance();
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), QStringLiteral("OrleskNote打印软件      当前操作员：[ 系统管理员 ]"));
    QCOMPARE(f->versionText(), QStringLiteral("2.2.969"));
    QCOMPARE(f->visiblePanel(), 0);
    QVERIFY(f->navButton(3)->isHidden()); // 视频教程
    QVERIFY(!f->navButton(24));
    QVERIFY(f->navButton(0)->isVisible() && f->navButton(1)->isVisible() && f->navButton(2)->isVisible());
    QCOMPARE(f->panel(0)->title(), QStringLiteral("送货管理"));
    QCOMPARE(f->panel(3)->title(), QStringLiteral("系统设置"));
    QVERIFY(env.prompt.shown.isEmpty());

    IniFile ini;
    QVERIFY(ini.load(appPath(QStringLiteral("update.ini"))));
    QCOMPARE(ini.value(QStringLiteral("Version"), QStringLiteral("程序版本号")), std::optional<QString>(QStringLiteral("2.2.969")));
    QCOMPARE(ini.value(QStringLiteral("Version"), QStringLiteral("数据库版本")), std::optional<QString>(QStringLiteral("2.4")));
    // The single instance.
    showMainForm();
    QCOMPARE(MainForm::instance(), f);
    resetProgramEnding();
    delete f;
}

void TstMainForm::leftColumnSwitchesPanels()
{
    test::TestEnv env;
    FakeWindows fakes;
    MainForm f;
    f.show();
    const int expected[5] = {0, 1, -1, 2, 3};
    const char* captions[5] = {"送货管理", "送货统计", "对 账 单", "基础资料", "系统设置"};
    for (int i : {3, 4, 1, 0}) {
        QTest::mouseClick(f.leftButton(i), Qt::LeftButton);
        QCOMPARE(f.leftButton(i)->text(), QString::fromUtf8(captions[i]));
        QCOMPARE(f.visiblePanel(), expected[i]);
        for (int p = 0; p < 4; ++p)
            QCOMPARE(f.panel(p)->isVisible(), p == expected[i]);
    }
    QVERIFY(g_opened.isEmpty());
}

void TstMainForm::statementButtonLeavesNoPanel()
{
    test::TestEnv env;
    FakeWindows fakes;
    MainForm f;
    f.show();
    QTest::mouseClick(f.leftButton(2), Qt::LeftButton);
    QCOMPARE(g_opened.size(), 1);
    QCOMPARE(g_opened[0].name, QStringLiteral("ChaXunTJ"));
    QCOMPARE(g_opened[0].args.value(QStringLiteral("Combo0")).toString(), QStringLiteral("本月"));
    QCOMPARE(g_opened[0].args.value(QStringLiteral("Width")).toInt(), 8160);
    QCOMPARE(g_opened[0].args.value(QStringLiteral("Frame2Visible")).toBool(), false);
    QCOMPARE(g_opened[0].args.value(QStringLiteral("Frame3Visible")).toBool(), true);
    // After the condition window closes only the top row is left.
    QCOMPARE(f.visiblePanel(), -1);
    QVERIFY(f.navButton(0)->isVisible());
}

void TstMainForm::navigationOpensWindows_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("window"); // empty: nothing opens
    QTest::addColumn<QVariantMap>("args");
    const QVariantMap none;
    const auto row = [&](int i, const char* w, const QVariantMap& a = {}) {
        QTest::addRow("%d %s", i, w) << i << QString::fromUtf8(w) << a;
    };
    row(0, "ChanPin");
    row(1, "KeHu");
    row(2, "YeWuYuan");
    row(4, "SongHuoDan2");
    row(5, "SongHuoDanList");
    row(6, "PiLiangHK");
    row(7, "PiLiangDaYin");
    row(8, "");
    row(9, "ChaXunTJ", {{"Combo0", QStringLiteral("本年")}, {"Width", 11580}, {"Frame2Visible", true}, {"Frame3Visible", false}});
    row(10, "");
    row(13, "ChaXunTJ", {{"Combo0", QStringLiteral("本月")}, {"Width", 8160}, {"Frame2Visible", false}, {"Frame3Visible", true}});
    const int pick[] = {11, 12, 14, 15, 16, 17, 18, 19, 20};
    const char* kinds[] = {"送货车号", "付款方式", "计量单位", "开票方式", "送货方式", "客户类别", "地区资料", "颜色", "产品类别"};
    for (int k = 0; k < 9; ++k)
        row(pick[k], "ZiLiao", {{"LeiBie", QString::fromUtf8(kinds[k])}});
    row(21, "CaoZuoYuan");
    row(22, "MiMa", {{"Label4", QStringLiteral("系统管理员")}, {"text3", QStringLiteral("1")}});
    row(23, "YaSuoDB");
    row(25, "GeShiGL");
    row(26, "HuiFuDB");
    row(27, "BeiFen");
    row(28, "XiTongSheZhi");
    row(29, "GongSiXX");
}

void TstMainForm::navigationOpensWindows()
{
    QFETCH(int, index);
    QFETCH(QString, window);
    QFETCH(QVariantMap, args);
    test::TestEnv env;
    FakeWindows fakes;
    logIn(QStringLiteral("1"), QStringLiteral("系统管理员"));
    MainForm f;
    f.show();
    const int p = panelOf(index);
    if (p >= 0)
        QTest::mouseClick(f.leftButton(p == 0 ? 0 : p == 1 ? 1 : p == 2 ? 3 : 4), Qt::LeftButton);
    QAbstractButton* b = f.navButton(index);
    QVERIFY(b);
    QVERIFY(b->isVisible());
    QTest::mouseClick(b, Qt::LeftButton);
    if (window.isEmpty()) {
        QVERIFY(g_opened.isEmpty());
    } else {
        QCOMPARE(g_opened.size(), 1);
        QCOMPARE(g_opened[0].name, window);
        QCOMPARE(g_opened[0].args, args);
        // The window was unloaded when it closed.
        QVERIFY(!windows().instance(window));
    }
    QVERIFY(env.prompt.shown.isEmpty());
    QCOMPARE(f.visiblePanel(), p < 0 ? 0 : p);
}

void TstMainForm::unbuiltWindowsDoNothing()
{
    test::TestEnv env;
    logIn(QStringLiteral("1"), QStringLiteral("系统管理员"));
    // No business window is registered at all.
    for (const QString& n : kNames)
        windows().remove(n);
    MainForm f;
    f.show();
    for (int i = 0; i < 30; ++i)
        if (f.navButton(i))
            f.SSCommand2_Click(i);
    f.guanYu_Click();
    QVERIFY(env.prompt.shown.isEmpty());
    QVERIFY(f.isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    registerKnownWindows(windows());
}

void TstMainForm::administratorGuard_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("admitted");
    for (int i : {21, 26, 29}) {
        QTest::addRow("operator 2, button %d", i) << "2" << i << false;
        QTest::addRow("operator 1, button %d", i) << "1" << i << true;
        QTest::addRow("operator 1.0, button %d", i) << "1.0" << i << true;
        QTest::addRow("operator 11, button %d", i) << "11" << i << false;
    }
}

void TstMainForm::administratorGuard()
{
    QFETCH(QString, id);
    QFETCH(int, index);
    QFETCH(bool, admitted);
    test::TestEnv env;
    FakeWindows fakes;
    logIn(id, QStringLiteral("某人"));
    MainForm f;
    f.show();
    QTest::mouseClick(f.leftButton(4), Qt::LeftButton);
    QTest::mouseClick(f.navButton(index), Qt::LeftButton);
    if (admitted) {
        QCOMPARE(g_opened.size(), 1);
        QVERIFY(env.prompt.shown.isEmpty());
    } else {
        QVERIFY(g_opened.isEmpty());
        QCOMPARE(env.prompt.shown.size(), 1);
        QCOMPARE(env.prompt.shown[0].text, QStringLiteral("只有[系统管理员]才能做此操作！"));
        QCOMPARE(env.prompt.shown[0].title, QStringLiteral("提示"));
        QCOMPARE(env.prompt.shown[0].icon, Prompt::Critical);
    }
}

void TstMainForm::initialisation_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("emptied");
    QTest::newRow("administrator, yes") << "1" << int(Prompt::AnswerYes) << true;
    QTest::newRow("administrator, no") << "1" << int(Prompt::AnswerNo) << false;
    QTest::newRow("other operator") << "2" << int(Prompt::AnswerYes) << false;
}

void TstMainForm::initialisation()
{
    QFETCH(QString, id);
    QFETCH(int, answer);
    QFETCH(bool, emptied);
    test::TestEnv env;
    Database& db = env.db();
    db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 产品名称) VALUES ('P1', '螺丝')"));
    db.exec(QStringLiteral("INSERT INTO DT_客户档案 (客户名称) VALUES ('甲公司')"));
    db.exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES ('张三')"));
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号) VALUES ('KD-1')"));
    db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号) VALUES ('KD-1')"));
    db.exec(QStringLiteral("INSERT INTO T_开单_明细_temp (送货单号) VALUES ('KD-1')"));
    db.exec(QStringLiteral("INSERT INTO 用户表 (YongHuID, YongHuMing, MiMa) VALUES (2, '李四', '736')"));
    db.exec(QStringLiteral("INSERT INTO 权限表 (YongHuID, 模块编号, 允许) VALUES (2, 1, '1')"));
    db.exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES ('吨', '计量单位')"));
    const QStringList emptiedTables = {QStringLiteral("DT_产品档案"), QStringLiteral("DT_客户档案"),
                                       QStringLiteral("DT_业务员"),   QStringLiteral("T_开单_主信息"),
                                       QStringLiteral("T_开单_明细"), QStringLiteral("T_开单_明细_temp"),
                                       QStringLiteral("权限表")};
    const auto count = [&](const QString& t) { return db.scalar(QStringLiteral("SELECT count(*) FROM ") + t).toInt(); };
    const int basics = count(QStringLiteral("DT_基础资料"));

    logIn(id, QStringLiteral("某人"));
    MainForm f;
    f.show();
    env.prompt.answer(Prompt::Answer(answer));
    f.initAction()->trigger();

    if (id != QLatin1String("1")) {
        QCOMPARE(env.prompt.shown.size(), 1);
        QCOMPARE(env.prompt.shown[0].text, QStringLiteral("只有[系统管理员]才能做此操作！"));
        QCOMPARE(env.prompt.shown[0].icon, Prompt::Critical);
    } else {
        QVERIFY(env.prompt.shown.size() >= 1);
        QCOMPARE(env.prompt.shown[0].text, QStringLiteral("初始化，将会清空所有数据！\r\n\r\n确定要进行此操作吗？"));
        QCOMPARE(env.prompt.shown[0].title, QStringLiteral("警告"));
        QCOMPARE(env.prompt.shown[0].icon, Prompt::Exclamation);
        QCOMPARE(env.prompt.shown[0].buttons, Prompt::YesNo);
    }
    for (const QString& t : emptiedTables)
        QCOMPARE(count(t) == 0, emptied);
    QCOMPARE(count(QStringLiteral("用户表")), emptied ? 1 : 2);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM 用户表 WHERE YongHuID = 1")).toInt(), 1);
    QCOMPARE(count(QStringLiteral("DT_基础资料")), basics); // pick lists stay
    if (emptied) {
        QCOMPARE(env.prompt.shown.size(), 2);
        QCOMPARE(env.prompt.shown[1].text, QStringLiteral("操作成功！"));
        QCOMPARE(env.prompt.shown[1].title, QStringLiteral("提示"));
        QCOMPARE(env.prompt.shown[1].icon, Prompt::Information);
    } else if (id == QLatin1String("1")) {
        QCOMPARE(env.prompt.shown.size(), 1);
    }
}

void TstMainForm::hoverLooks()
{
    test::TestEnv env;
    MainForm f;
    f.show();
    for (int i : {0, 4, 28}) {
        QTest::mouseClick(f.leftButton(i == 28 ? 4 : 0), Qt::LeftButton);
        QAbstractButton* b = f.navButton(i);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(b, &enter);
        QVERIFY(b->font().underline());
        QCOMPARE(b->palette().color(QPalette::ButtonText), QColor(0, 0, 255));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(b, &leave);
        QVERIFY(!b->font().underline());
        QCOMPARE(b->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
    }
}

void TstMainForm::closeOpensExitOptions()
{
    test::TestEnv env;
    MainForm f;
    f.show();
    QTest::mouseClick(f.leftButton(3), Qt::LeftButton);

    // The real exit options come up modally; 取消退出 goes back.
    QString seen;
    int attempts = 0;
    std::function<void()> answer = [&] {
        auto* modal = qobject_cast<TuiChu*>(QApplication::activeModalWidget());
        if (!modal) {
            if (++attempts < 200)
                QTimer::singleShot(10, answer);
            return;
        }
        seen = modal->windowTitle();
        modal->pushButton(2)->click();
    };
    QTimer::singleShot(0, answer);
    QVERIFY(!f.close());
    QCOMPARE(seen, QStringLiteral("退出选项"));
    QVERIFY(f.isVisible());
    QCOMPARE(f.visiblePanel(), 2);
    QVERIFY(!windows().instance(QStringLiteral("TuiChu"))); // unloaded
    QVERIFY(env.prompt.shown.isEmpty());
    QVERIFY(env.db().isOpen());

    // Closing again, 直接退出 ends the program; the window then may close.
    seen.clear();
    attempts = 0;
    answer = [&] {
        auto* modal = qobject_cast<TuiChu*>(QApplication::activeModalWidget());
        if (!modal) {
            if (++attempts < 200)
                QTimer::singleShot(10, answer);
            return;
        }
        seen = modal->windowTitle();
        modal->pushButton(1)->click();
    };
    QTimer::singleShot(0, answer);
    f.close();
    QCOMPARE(seen, QStringLiteral("退出选项"));
    QVERIFY(env.prompt.exited);
    QVERIFY(!env.db().isOpen());
    QVERIFY(f.close());
}

QTEST_MAIN(TstMainForm)
#include "tst_mainform.moc"
