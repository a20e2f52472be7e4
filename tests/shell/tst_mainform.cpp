// The main navigation window: panels, navigation through the real window
// catalogue, administrator guard, system initialisation, hover looks,
// version record and the way out.
#include "TestEnv.h"

#include "entry/SongHuoDan2.h"
#include "masterdata/ZiLiao.h"
#include "queries/ChaXunTJ.h"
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
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace orl;

namespace {

// Catches the next modal dialog other than `besides` while a control is
// pressed: records its class, lets inspect look at it, then closes it.
class ModalCatcher {
public:
    // A modal window runs its own event loop inside the call that opens it, so code after the
    // press only runs once the window has closed. The 10 ms timer keeps ticking inside that loop
    // and can look at the window and close it meanwhile.
    explicit ModalCatcher(QDialog* besides = nullptr, std::function<void(QDialog*)> inspect = {})
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, besides, inspect] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Ticks that find no modal window, one still hidden, or the one to be left alone
            // change nothing, and the timer tries again.
            if (!d || d == besides || !d->isVisible())
                return;
            // Stopped before inspect runs, because inspect may itself press controls and run event
            // loops, where a further tick would handle the same dialog again. It also limits a
            // catcher to one window.
            m_timer.stop();
            className = QString::fromLatin1(d->metaObject()->className());
            if (inspect)
                inspect(d);
            // inspect may already have closed the dialog. If it is still open it has to be
            // rejected here, or the press that opened it would never return and the test would
            // hang.
            if (d->isVisible())
                d->reject();
        });
        m_timer.start();
    }
    QString className; // empty while nothing came up

private:
    QTimer m_timer;
};

// Runs a press and answers the class of the modal window it brought up
// (closed again), or "" when none came up.
QString press(const std::function<void()>& action, std::function<void(QDialog*)> inspect = {},
              QDialog* besides = nullptr)
{
    // The catcher has to exist before the action runs, since a modal window blocks inside
    // action(). className is read only after the action has returned. An action that opens nothing
    // leaves it empty.
    ModalCatcher catcher(besides, std::move(inspect));
    action();
    return catcher.className;
}

// What a user meets after pressing a control that names a window: the
// window of its class, unloaded again when it closed, and no message.
void verifyOutcome(const test::TestEnv& env, const QString& name, const QString& className, const QString& opened)
{
    // A failing QCOMPARE or QVERIFY returns from this helper only. The test is marked as failed,
    // but its calling function goes on with its next line.
    QCOMPARE(opened, className);
    // press has already closed the window, so an instance still registered under this name would
    // mean it was hidden and not unloaded.
    QVERIFY(!windows().instance(name));
    QVERIFY(env.prompt.shown.isEmpty());
}

// A control the program offers no function for: greyed, and it says so.
void verifyNotProvided(const QString& what, bool enabled, const QString& toolTip)
{
    // The caption goes into the failure message, as one test may check several controls.
    QVERIFY2(!enabled, qPrintable(what));
    QCOMPARE(toolTip, QStringLiteral("此功能未提供"));
}

// The mode, 送货日期 preset and columns of the condition window as it opened.
QString conditionsLook(QDialog* d)
{
    // For a window of another class the cast gives null and the answer is an empty string. That
    // equals the empty look column, so callers can compare without asking first which window came
    // up.
    auto* c = qobject_cast<ChaXunTJ*>(d);
    if (!c)
        return {};
    // Indexed by the numeric value of mode(), so the order here has to follow the values of that
    // enum.
    const char* modes[] = {"filter", "statement", "statistics"};
    // Must be called while the window is open, because isVisible() is false for the frames of a
    // closed window. A statement window preset to this month gives "statement 本月 - statement
    // button": frame2 hidden, frame3 shown.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QString::fromLatin1(modes[int(c->mode())]), c->combo(querylist::DeliveredPreset)->currentText())
        .arg(c->frame2()->isVisible() ? "statistics column" : "-", c->frame3()->isVisible() ? "statement button" : "-");
}

// Links handed to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // From here on QDesktopServices::openUrl passes http links to the slot below and starts no
    // browser. Qt finds the slot by its name, so renaming open() means changing this string too.
    // Links of other schemes are not caught.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    // The handler is registered for the whole process, so it must go before this object does.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Puts the operator straight into the shared program state, with no login window or password. The
// tests that use it call it before they build the main form, whose caption shows the name.
void logIn(const QString& id, const QString& name)
{
    mainState().strYongHuID = id;
    mainState().strYongHuMing = name;
}

// The left button that shows the panel holding a navigation button (-1: the
// top row, always visible).
int leftButtonFor(int index)
{
    // The order of these tests matters: 13 also lies between 11 and 20 but belongs to left button
    // 1, so it has to be caught before the range. Thus 13 gives 1, while 12 and 14 give 3.
    if (index >= 4 && index <= 8) return 0;
    if (index == 9 || index == 10 || index == 13) return 1;
    if (index >= 11 && index <= 20) return 3;
    if (index >= 21) return 4;
    return -1;
}

// Gives the panel expected to be visible after pressing a left button, with -1 for the one that
// shows none. Without a press (left below 0) it is panel 0, which the form starts with. Button 28,
// for example, sits under left button 4 and so on panel 3.
int panelOfLeft(int left)
{
    const int panels[5] = {0, 1, -1, 2, 3};
    return left < 0 ? 0 : panels[left];
}

} // namespace

// Qt Test runs the private slots one by one and calls a test once for each row of the _data slot
// of the same name. Apart from the first test, each builds its own MainForm on the stack, so no
// form is carried over to the next row.
class TstMainForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerKnownWindows(windows()); }
    // Qt Test runs this after each test and each data row, also when a check failed and left the
    // test early. A program end reached in one test therefore does not reach the next.
    void cleanup() { resetProgramEnding(); }
    void loadsCaptionVersionAndPanels();
    void leftColumnSwitchesPanels();
    void statementButtonLeavesNoPanel();
    void navigationOpensWindows_data();
    void navigationOpensWindows();
    void menuItems_data();
    void menuItems();
    void bannerLinks_data();
    void bannerLinks();
    void entrySettingsMenuOpensPrintSettings();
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
    // One known row takes the place of whatever the table held. Its 2.4 differs from the program
    // version 2.2.969, so the checks on update.ini below would notice the two being swapped.
    env.db().exec(QStringLiteral("DELETE FROM 版本号"));
    env.db().exec(QStringLiteral("INSERT INTO 版本号 (BanBenHao) VALUES ('2.4')"));
    logIn(QStringLiteral("1"), QStringLiteral("系统管理员"));
    showMainForm();
    MainForm* f = MainForm::instance();
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), QStringLiteral("OrleskNote打印软件      当前操作员：[ 系统管理员 ]"));
    QCOMPARE(f->versionText(), QStringLiteral("2.2.969"));
    QCOMPARE(f->visiblePanel(), 0);
    // isHidden() asks whether the button itself was hidden. !isVisible() would also be true for a
    // button that merely sits on a hidden panel.
    QVERIFY(f->navButton(mainnav::Tutorial)->isHidden()); // 视频教程
    // An index that stands for no button must answer null and not some other widget.
    QVERIFY(!f->navButton(mainnav::NoButton));
    QVERIFY(f->navButton(mainnav::Products)->isVisible() && f->navButton(mainnav::Customers)->isVisible()
            && f->navButton(mainnav::Salespeople)->isVisible());
    QCOMPARE(f->panel(mainpanel::Delivery)->title(), QStringLiteral("送货管理"));
    QCOMPARE(f->panel(mainpanel::System)->title(), QStringLiteral("系统设置"));
    QVERIFY(env.prompt.shown.isEmpty());

    // With the window open, update.ini must carry the program version, the same text as
    // versionText(), and the database version from the row inserted above. Comparing with an
    // optional tells an absent key from an empty value.
    IniFile ini;
    QVERIFY(ini.load(appPath(QStringLiteral("update.ini"))));
    QCOMPARE(ini.value(QStringLiteral("Version"), QStringLiteral("程序版本号")), std::optional<QString>(QStringLiteral("2.2.969")));
    QCOMPARE(ini.value(QStringLiteral("Version"), QStringLiteral("数据库版本")), std::optional<QString>(QStringLiteral("2.4")));
    // The single instance.
    showMainForm();
    // A second call must bring up the same object and not build another form.
    QCOMPARE(MainForm::instance(), f);
    // showMainForm() made this form on the heap, so the test deletes it itself. The tests after it
    // make forms of their own.
    resetProgramEnding();
    delete f;
}

void TstMainForm::leftColumnSwitchesPanels()
{
    test::TestEnv env;
    MainForm f;
    f.show();
    // Indexed by left button, with the panel it shows as value. Button 2 has -1 because it opens a
    // window and shows no panel.
    const int expected[5] = {0, 1, -1, 2, 3};
    const char* captions[5] = {"送货管理", "送货统计", "对 账 单", "基础资料", "系统设置"};
    // Lives through the whole loop. Should one of the clicks open a modal window, it is closed, so
    // the test does not hang, and its class name makes the check after the loop fail.
    ModalCatcher catcher;
    // Button 2 is left out, as it opens a window and has its own test. Panel 0 is already showing
    // at the start, so 0 comes last, where it has to be a real change back from panel 1.
    for (int i : {3, 4, 1, 0}) {
        QTest::mouseClick(f.leftButton(i), Qt::LeftButton);
        QCOMPARE(f.leftButton(i)->text(), QString::fromUtf8(captions[i]));
        QCOMPARE(f.visiblePanel(), expected[i]);
        // Checks all four panels, so that one left visible beside the expected one is found.
        for (int p = 0; p < 4; ++p)
            QCOMPARE(f.panel(p)->isVisible(), p == expected[i]);
    }
    QCOMPARE(catcher.className, QString());
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstMainForm::statementButtonLeavesNoPanel()
{
    test::TestEnv env;
    MainForm f;
    f.show();
    // Filled by the callback while the window is still open; after press returns the window is
    // gone and could not be asked.
    QString look;
    const QString opened = press([&] { QTest::mouseClick(f.leftButton(mainleft::Statement), Qt::LeftButton); },
                                 [&](QDialog* d) { look = conditionsLook(d); });
    verifyOutcome(env, QStringLiteral("ChaXunTJ"), QStringLiteral("orl::ChaXunTJ"), opened);
    QCOMPARE(look, QStringLiteral("statement 本月 - statement button"));
    // After the condition window closes only the top row is left.
    QCOMPARE(f.visiblePanel(), -1);
    // The top row lies outside the panels and must stay usable when none of them is shown.
    QVERIFY(f.navButton(mainnav::Products)->isVisible());
}

// One row for each button tried. look stays empty except for the condition window, which two
// buttons open in different modes: 9 for statistics, 13 for a statement.
void TstMainForm::navigationOpensWindows_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("window");    // empty: the button offers no function
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("look"); // of the condition window
    // The index is part of the row name because several buttons open the same window, and a row
    // can only be picked out on the command line by a name of its own.
    const auto row = [&](int i, const char* w, const char* cls = "", const char* look = "") {
        QTest::addRow("%d %s", i, w) << i << QString::fromUtf8(w) << QString::fromLatin1(cls) << QString::fromUtf8(look);
    };
    row(0, "ChanPin", "orl::ChanPin");
    row(1, "KeHu", "orl::KeHu");
    row(2, "YeWuYuan", "orl::YeWuYuan");
    row(4, "SongHuoDan2", "orl::SongHuoDan2");
    row(5, "SongHuoDanList", "orl::SongHuoDanList");
    row(6, "PiLiangHK", "orl::PiLiangHK");
    row(7, "PiLiangDaYin", "orl::PiLiangDaYin");
    row(8, "");
    row(9, "ChaXunTJ", "orl::ChaXunTJ", "statistics 本年 statistics column -");
    row(10, "");
    row(13, "ChaXunTJ", "orl::ChaXunTJ", "statement 本月 - statement button");
    // 13 is left out of this run of numbers: it opens the condition window and has its own row
    // above.
    for (int i : {11, 12, 14, 15, 16, 17, 18, 19, 20})
        row(i, "ZiLiao", "orl::ZiLiao");
    row(21, "CaoZuoYuan", "orl::CaoZuoYuan");
    row(22, "MiMa", "orl::MiMa");
    row(23, "YaSuoDB", "orl::YaSuoDB");
    row(25, "GeShiGL", "orl::GeShiGL");
    row(26, "HuiFuDB", "orl::HuiFuDB");
    row(27, "BeiFen", "orl::BeiFen");
    row(28, "XiTongSheZhi", "orl::XiTongSheZhi");
    row(29, "GongSiXX", "orl::GongSiXX");
}

void TstMainForm::navigationOpensWindows()
{
    QFETCH(int, index);
    QFETCH(QString, window);
    QFETCH(QString, className);
    QFETCH(QString, look);
    test::TestEnv env;
    // The buttons 21, 26 and 29 refuse any other operator, so without this login their rows would
    // end in a message and not a window.
    logIn(QStringLiteral("1"), QStringLiteral("系统管理员"));
    MainForm f;
    f.show();
    const int left = leftButtonFor(index);
    // A button on a hidden panel is not visible and cannot be clicked, so its panel is brought up
    // first. The top row needs no such step.
    if (left >= 0)
        QTest::mouseClick(f.leftButton(left), Qt::LeftButton);
    QAbstractButton* b = f.navButton(index);
    QVERIFY(b);
    QVERIFY(b->isVisible());
    // A greyed button is checked for its looks only and never pressed.
    if (window.isEmpty()) {
        verifyNotProvided(b->text(), b->isEnabled(), b->toolTip());
        return;
    }
    QString kind;
    QString seen;
    const QString opened = press([&] { QTest::mouseClick(b, Qt::LeftButton); },
                                 [&](QDialog* d) {
                                     // The kind has to be copied out here, because the window is
                                     // unloaded by the time press returns.
                                     if (auto* z = qobject_cast<ZiLiao*>(d))
                                         kind = z->LeiBie;
                                     seen = conditionsLook(d);
                                 });
    verifyOutcome(env, window, className, opened);
    // For every window but the condition window both sides are empty, so this one comparison
    // serves all rows.
    QCOMPARE(seen, look);
    // The pick-list window lists the kind named by the button's caption.
    if (window == QLatin1String("ZiLiao"))
        QCOMPARE(kind, b->text());
    // Opening and closing a window must leave the panel as it was: for button 22 still panel 3,
    // for the top row panel 0.
    QCOMPARE(f.visiblePanel(), panelOfLeft(left));
}

void TstMainForm::menuItems_data()
{
    // Items are found by object name, which need not be the row's title: the row VIP客户消费登记 looks
    // for 消费登记.
    QTest::addColumn<QString>("action"); // object name of the menu item
    QTest::addColumn<QString>("window"); // empty: the item offers no function
    QTest::addColumn<QString>("className");
    QTest::newRow("关于本软件") << "关于本软件" << "about" << "orl::About";
    QTest::newRow("视频教程") << "视频教程" << "" << "";
    QTest::newRow("格式欣赏") << "格式欣赏" << "" << "";
    QTest::newRow("VIP客户消费登记") << "消费登记" << "xiaofei" << "orl::xiaofei";
    QTest::newRow("上传消费记录数据") << "上传消费记录" << "ShangChuan" << "orl::ShangChuan";
}

void TstMainForm::menuItems()
{
    QFETCH(QString, action);
    QFETCH(QString, window);
    QFETCH(QString, className);
    test::TestEnv env;
    // The head office's members and items, without which the register says
    // it cannot be used.
    env.db().exec(QStringLiteral("insert into 客户 (Kid, XingMing) values ('V1', '赵六')"));
    env.db().exec(QStringLiteral("insert into 消费项目表 (XiangMuId, XiangMuMC) values ('X1', '洗头')"));
    MainForm f;
    f.show();
    // An action may belong to the menu bar, to a menu under it or to the form itself. findChild
    // searches all levels below its object, so the whole form is tried when the menu bar gives
    // nothing.
    auto* a = f.menuBar()->findChild<QAction*>(action);
    if (!a)
        a = f.findChild<QAction*>(action);
    QVERIFY(a);
    if (window.isEmpty()) {
        verifyNotProvided(a->text(), a->isEnabled(), a->toolTip());
        return;
    }
    // press runs while the arguments are evaluated, so the checks inside verifyOutcome see the
    // state after the window has closed. trigger() needs no open menu.
    verifyOutcome(env, window, className, press([&] { a->trigger(); }));
}

void TstMainForm::bannerLinks_data()
{
    QTest::addColumn<QString>("host"); // what net.ini names, empty: no net.ini
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("chat");
    QTest::newRow("no net.ini") << "" << "" << "";
    QTest::newRow("host named") << "http://127.0.0.1:8080/" << "http://127.0.0.1:8080/shop"
                                << "http://127.0.0.1:8080/zixun";
    // This row checks that a host without a scheme gets http put before it. The row above checks
    // that a slash at the end of the host is not doubled.
    QTest::newRow("host without scheme") << "localhost:8080" << "http://localhost:8080/shop"
                                         << "http://localhost:8080/zixun";
}

// 网店 and 在线咨询 open pages of the host net.ini names; without one they
// are greyed (the built-in host only answers the version check).
void TstMainForm::bannerLinks()
{
    QFETCH(QString, host);
    QFETCH(QString, shop);
    QFETCH(QString, chat);
    test::TestEnv env;
    // The host is set before the form is built, so the form finds it when it decides whether the
    // two buttons are enabled.
    if (!host.isEmpty())
        test::pointMakerHostAt(env, host);
    // Has to be in place before the clicks, or the links would open in the desktop's browser.
    UrlCatcher links;
    MainForm f;
    f.show();
    auto* shopButton = f.findChild<QPushButton*>(QStringLiteral("Command2"));
    auto* chatButton = f.findChild<QPushButton*>(QStringLiteral("Command3"));
    QVERIFY(shopButton && chatButton);
    QCOMPARE(shopButton->text(), QStringLiteral("网店"));
    QCOMPARE(chatButton->text(), QStringLiteral("在线咨询"));
    if (host.isEmpty()) {
        verifyNotProvided(shopButton->text(), shopButton->isEnabled(), shopButton->toolTip());
        verifyNotProvided(chatButton->text(), chatButton->isEnabled(), chatButton->toolTip());
        return;
    }
    QTest::mouseClick(shopButton, Qt::LeftButton);
    QTest::mouseClick(chatButton, Qt::LeftButton);
    // Comparing whole lists checks the order too, and that each click opened exactly one link.
    QCOMPARE(links.opened, (QList<QUrl>{QUrl(shop), QUrl(chat)}));
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstMainForm::entrySettingsMenuOpensPrintSettings()
{
    test::TestEnv env;
    MainForm f;
    f.show();
    QString printSettings, docSettings;
    bool menuShown = false;
    // The entry window is modal, so everything that happens inside it has to be done in the
    // inspect callback, before press closes it. The results are kept in the variables above and
    // compared afterwards.
    const QString entry = press([&] { QTest::mouseClick(f.navButton(mainnav::NewNote), Qt::LeftButton); }, // 送货开单
                                [&](QDialog* d) {
                                    auto* w = qobject_cast<SongHuoDan2*>(d);
                                    if (!w)
                                        return;
                                    // 参数设置 pops up its menu; its items open the two settings windows.
                                    QTest::mouseClick(w->Button1(notetoolcmd::Settings), Qt::LeftButton);
                                    // The click has returned and the menu is still open, so it was
                                    // popped up without blocking. This is noted before hide()
                                    // below takes the menu away.
                                    menuShown = w->menuCanShu()->isVisible();
                                    QAction* print = nullptr;
                                    QAction* layout = nullptr;
                                    for (QAction* a : w->menuCanShu()->actions()) {
                                        if (a->text() == QStringLiteral("打印参数设置"))
                                            print = a;
                                        if (a->text() == QStringLiteral("界面参数设置"))
                                            layout = a;
                                    }
                                    // Leaving here keeps both names empty, so the comparisons
                                    // below fail with a message and no null action is triggered.
                                    if (!print || !layout)
                                        return;
                                    // A click on the item closes the menu, then triggers it.
                                    w->menuCanShu()->hide();
                                    // Passing d leaves the entry window alone. It remains the
                                    // active modal window until the settings window appears, and
                                    // the inner catcher would otherwise close it in place of the
                                    // settings window.
                                    printSettings = press([&] { print->trigger(); }, {}, d);
                                    docSettings = press([&] { layout->trigger(); }, {}, d);
                                });
    QCOMPARE(entry, QStringLiteral("orl::SongHuoDan2"));
    QVERIFY(menuShown);
    QCOMPARE(printSettings, QStringLiteral("orl::DaYinSheZhi"));
    QCOMPARE(docSettings, QStringLiteral("orl::DanJuSheZhi"));
    QVERIFY(!windows().instance(QStringLiteral("DaYinSheZhi")));
    QVERIFY(!windows().instance(QStringLiteral("DanJuSheZhi")));
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstMainForm::administratorGuard_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("admitted");
    // The four operators show how the id is compared. "1.0" is admitted, so it counts as the
    // number 1 and not as text; "11" is refused, so beginning with 1 is not enough.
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
    logIn(id, QStringLiteral("某人"));
    MainForm f;
    f.show();
    QTest::mouseClick(f.leftButton(mainleft::System), Qt::LeftButton);
    // A refusal opens no window of its own here: it is recorded by env.prompt, so press answers an
    // empty string and the message is found in env.prompt.shown.
    const QString opened = press([&] { QTest::mouseClick(f.navButton(index), Qt::LeftButton); });
    const QString refusal = QStringLiteral("只有[系统管理员]才能做此操作！");
    if (admitted) {
        // Past the guard (which window opens is navigationOpensWindows' matter).
        QVERIFY(!env.prompt.texts().contains(refusal));
        QVERIFY(!opened.isEmpty());
    } else {
        QCOMPARE(opened, QString());
        QCOMPARE(env.prompt.shown.size(), 1);
        QCOMPARE(env.prompt.shown[0].text, refusal);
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
    // The answer is yes here as well, to show that the operator is turned away before the question
    // and that a waiting yes changes nothing.
    QTest::newRow("other operator") << "2" << int(Prompt::AnswerYes) << false;
}

void TstMainForm::initialisation()
{
    QFETCH(QString, id);
    QFETCH(int, answer);
    QFETCH(bool, emptied);
    test::TestEnv env;
    Database& db = env.db();
    // Each table checked below gets at least one row, since a table that was empty from the start
    // could not show whether it was cleared or kept.
    db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 产品名称) VALUES ('P1', '螺丝')"));
    db.exec(QStringLiteral("INSERT INTO DT_客户档案 (客户名称) VALUES ('甲公司')"));
    db.exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES ('张三')"));
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号) VALUES ('KD-1')"));
    db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号) VALUES ('KD-1')"));
    db.exec(QStringLiteral("INSERT INTO T_开单_明细_temp (送货单号) VALUES ('KD-1')"));
    // The second user, beside the administrator already in the table. The count of 2 or 1 below
    // depends on there being just these two.
    db.exec(QStringLiteral("INSERT INTO 用户表 (YongHuID, YongHuMing, MiMa) VALUES (2, '李四', '736')"));
    db.exec(QStringLiteral("INSERT INTO 权限表 (YongHuID, 模块编号, 允许) VALUES (2, 1, '1')"));
    db.exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES ('吨', '计量单位')"));
    const QStringList emptiedTables = {QStringLiteral("DT_产品档案"), QStringLiteral("DT_客户档案"),
                                       QStringLiteral("DT_业务员"),   QStringLiteral("T_开单_主信息"),
                                       QStringLiteral("T_开单_明细"), QStringLiteral("T_开单_明细_temp"),
                                       QStringLiteral("权限表")};
    const auto count = [&](const QString& t) { return db.scalar(QStringLiteral("SELECT count(*) FROM ") + t).toInt(); };
    // Counted after the insert above and before the initialisation, so it covers the added unit
    // together with the entries that were there before.
    const int basics = count(QStringLiteral("DT_基础资料"));

    logIn(id, QStringLiteral("某人"));
    MainForm f;
    f.show();
    // The answer must be waiting before trigger(), which runs the whole action, question included,
    // before it returns.
    env.prompt.answer(Prompt::Answer(answer));
    f.initAction()->trigger();

    if (id != QLatin1String("1")) {
        QCOMPARE(env.prompt.shown.size(), 1);
        QCOMPARE(env.prompt.shown[0].text, QStringLiteral("只有[系统管理员]才能做此操作！"));
        QCOMPARE(env.prompt.shown[0].icon, Prompt::Critical);
    } else {
        // Only the first message is looked at here, as both administrator rows ask it. The exact
        // number depends on the answer and is checked at the end.
        QVERIFY(env.prompt.shown.size() >= 1);
        QCOMPARE(env.prompt.shown[0].text, QStringLiteral("初始化，将会清空所有数据！\r\n\r\n确定要进行此操作吗？"));
        QCOMPARE(env.prompt.shown[0].title, QStringLiteral("警告"));
        QCOMPARE(env.prompt.shown[0].icon, Prompt::Exclamation);
        QCOMPARE(env.prompt.shown[0].buttons, Prompt::YesNo);
    }
    // Works in both directions: with emptied true each table must have no rows, with false each
    // must still have some.
    for (const QString& t : emptiedTables)
        QCOMPARE(count(t) == 0, emptied);
    QCOMPARE(count(QStringLiteral("用户表")), emptied ? 1 : 2);
    // Together with the count above this shows that the user who remains is number 1 and not the
    // added one.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM 用户表 WHERE YongHuID = 1")).toInt(), 1);
    QCOMPARE(count(QStringLiteral("DT_基础资料")), basics); // pick lists stay
    if (emptied) {
        // The question and then the success message. After a no, the question remains the only
        // one.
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
    // One button from the top row, one from the delivery panel and one from the system panel. Only
    // 28 needs left button 4; for the other two panel 0 is enough.
    for (int i : {0, 4, 28}) {
        QTest::mouseClick(f.leftButton(i == 28 ? 4 : 0), Qt::LeftButton);
        QAbstractButton* b = f.navButton(i);
        // The event is sent directly, so the test does not depend on where the mouse pointer
        // really is. sendEvent returns after the button has handled it, and the look can be
        // checked at once.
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
    // Leaves the starting panel 0 for panel 2, so that the check after cancelling can tell a form
    // left as it was from one that was set back.
    QTest::mouseClick(f.leftButton(mainleft::MasterData), Qt::LeftButton);

    // The real exit options come up modally; 取消退出 goes back.
    QString seen;
    // Has to be arranged before close(), which does not return until the exit options have been
    // answered.
    test::onModal<TuiChu>([&](TuiChu& modal) {
        seen = modal.windowTitle();
        modal.pushButton(exitcmd::Cancel)->click();
    });
    // close() answers false when the form turned the close event down, as it must after a cancel.
    QVERIFY(!f.close());
    QCOMPARE(seen, QStringLiteral("退出选项"));
    QVERIFY(f.isVisible());
    QCOMPARE(f.visiblePanel(), 2);
    QVERIFY(!windows().instance(QStringLiteral("TuiChu"))); // unloaded
    QVERIFY(env.prompt.shown.isEmpty());
    QVERIFY(env.db().isOpen());

    // Closing again, 直接退出 ends the program; the window then may close.
    seen.clear();
    // The title noted by the first round was cleared just above, so the comparison below cannot
    // pass on the old value.
    test::onModal<TuiChu>([&](TuiChu& modal) {
        seen = modal.windowTitle();
        modal.pushButton(exitcmd::Exit)->click();
    });
    f.close();
    QCOMPARE(seen, QStringLiteral("退出选项"));
    QVERIFY(env.prompt.exited);
    QVERIFY(!env.db().isOpen());
    // No answer is arranged for this third close: once the program has ended the form has to close
    // without asking again.
    QVERIFY(f.close());
}

QTEST_MAIN(TstMainForm)
#include "tst_mainform.moc"
