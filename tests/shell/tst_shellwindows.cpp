// The shell opening master-data windows: the product window pre-loaded at
// start-up and the pick-list window from the main window's buttons.
#include "TestEnv.h"

#include "masterdata/ChanPin.h"
#include "masterdata/ZiLiao.h"
#include "masterdata/ZiLiaoStore.h"
#include "platform/grid/ListGrid.h"
#include "services/MainModule.h"
#include "services/WindowRegistry.h"
#include "shell/JinDuTiao.h"
#include "shell/MainForm.h"
#include "shell/WindowCatalog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <memory>

using namespace orl;
using orl::test::onModal;

namespace {

// Counts the product window's exposures: a pre-load must never reach the screen.
struct ExposeWatch : QObject {
    // Installed on the application object, the filter sees the events of every window, including
    // ones created after it, so the watch has to stand before the pre-load starts. The destructor
    // takes it off again at the end of the test.
    ExposeWatch() { qApp->installEventFilter(this); }
    ~ExposeWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Expose goes to the native QWindow, not to the widget, hence the cast. Qt also sends it
        // when a window is covered or hidden, so isExposed() picks out the real appearances.
        if (e->type() == QEvent::Expose) {
            auto* win = qobject_cast<QWindow*>(o);
            if (win && win->isExposed() && win->title() == QStringLiteral("产品档案列表"))
                ++exposed;
        }
        // False passes the event on, so watching changes nothing in what is watched.
        return false;
    }
    int exposed = 0;
};

} // namespace

class TstShellWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerKnownWindows(windows()); }
    void init() { mainState().strYongHuID = QStringLiteral("1"); }
    void productWindowPreloadedAtStartUp();
    void mainWindowButtonsOpenTheirKind();
};

void TstShellWindows::productWindowPreloadedAtStartUp()
{
    test::TestEnv env;
    // Four rows in the valid state, so that the record count of 4 further down can only come from
    // a load that read this database.
    for (const char* code : {"LS-06", "LM-06", "GG-20", "SN-425"})
        env.db().exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 产品名称, 状态) VALUES (?, ?, '有效')"),
                      {QString::fromUtf8(code), QString::fromUtf8(code)});
    ExposeWatch watch;
    preload_ChanPin();
    // Expose events arrive through the event loop. Without this turn a window wrongly shown would
    // not be counted yet.
    QCoreApplication::processEvents();
    QCOMPARE(watch.exposed, 0);   // it never reached the screen
    auto* w = windows().instance<ChanPin>(QStringLiteral("ChanPin"));
    QVERIFY(w);
    QVERIFY(!w->isVisible());
    // The attribute has to be off again after the pre-load, or a later show() of this same
    // instance would stay off the screen.
    QVERIFY(!w->testAttribute(Qt::WA_DontShowOnScreen));
    QCOMPARE(w->recordCount(), 4);   // its load ran
    unload_preloaded();
    QVERIFY(!windows().instance(QStringLiteral("ChanPin")));
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstShellWindows::mainWindowButtonsOpenTheirKind()
{
    test::TestEnv env;
    // One entry of every kind, plus one without a kind.
    for (const QString& kind : ZiLiaoStore::kinds())
        test::addPickEntry(env.db(), kind + QStringLiteral("甲"), kind);
    // No button may list this entry: each grid is compared with its own kind's single entry, so a
    // stray row fails there.
    test::addPickEntry(env.db(), QStringLiteral("孤儿"), QString());
    MainForm f;
    QStringList captions;
    // Index 13 is left out. The captions gathered in this order must equal the store's kinds at
    // the end, which ties each button to one kind.
    for (int index : {11, 12, 14, 15, 16, 17, 18, 19, 20}) {
        const QString kind = f.navButton(index)->text();
        captions << kind;
        // Set up before the click, because the checks run while the window is open. ran is tested
        // afterwards, since a window that never opened would skip every comparison unnoticed.
        const auto ran = onModal<ZiLiao>([&](ZiLiao& w) {
            QCOMPARE(w.windowTitle(), kind + QStringLiteral("列表"));
            QCOMPARE(w.label2()->text(), kind);
            QCOMPARE(w.LeiBie, kind);
            QCOMPARE(test::columnTexts(*w.grid1(), QStringLiteral("名称")), QStringList{kind + QStringLiteral("甲")});
            QCOMPARE(w.label1()->text(), QStringLiteral("1条记录"));
        });
        f.SSCommand2_Click(index);
        QVERIFY2(*ran, qPrintable(kind));
        QVERIFY(!windows().instance(QStringLiteral("ZiLiao")));   // unloaded on close
    }
    QCOMPARE(captions, ZiLiaoStore::kinds());
}

QTEST_MAIN(TstShellWindows)
#include "tst_shellwindows.moc"
