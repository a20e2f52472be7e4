// Windows on a small screen: every top-level window opens wholly inside the
// screen's available area, centred, shrunk when it is larger. Registered
// three times, at the scales 1, 1.5 and 2 (QT_SCALE_FACTOR); the offscreen
// screen is 1600×1000 pixels at scale 1, 1920×1080 at 1.5 (1280×720 to the
// program) and 2560×1600 at 2.
#include "TestEnv.h"

#include "services/AppInit.h"
#include "services/MainModule.h"
#include "services/WindowPlacement.h"
#include "services/WindowRegistry.h"
#include "shell/DengLu.h"
#include "shell/MainForm.h"
#include "shell/TuiChu.h"
#include "shell/WindowCatalog.h"

#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace orl;

namespace {

QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The window, frame included, lies within the available area.
bool inside(const QWidget* w, QString* why)
{
    const QRect available = w->screen()->availableGeometry();
    const QRect frame = w->frameGeometry();
    *why = QStringLiteral("%1 %2 outside %3").arg(w->objectName(), describe(frame), describe(available));
    return available.contains(frame);
}

// Centred: as much room left as right, above as below (a pixel for odd sizes).
bool centred(const QWidget* w)
{
    const QRect available = w->screen()->availableGeometry();
    const QRect frame = w->frameGeometry();
    const int dx = (frame.left() - available.left()) - (available.right() - frame.right());
    const int dy = (frame.top() - available.top()) - (available.bottom() - frame.bottom());
    return qAbs(dx) <= 1 && qAbs(dy) <= 1;
}

} // namespace

class TstScreenFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fittedGeometry_data();
    void fittedGeometry();
    void loginThenMainWindow();
    void entryWindow();
    void everyCatalogueWindow();
    void placedWindowStaysPutInside();
};

void TstScreenFit::initTestCase()
{
    registerKnownWindows(windows());
    qInfo("screen %s at scale %s", qPrintable(describe(QGuiApplication::primaryScreen()->availableGeometry())),
          qgetenv("QT_SCALE_FACTOR").isEmpty() ? "1" : qgetenv("QT_SCALE_FACTOR").constData());
}

void TstScreenFit::fittedGeometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QPoint>("asked");
    QTest::addColumn<bool>("centre");
    QTest::addColumn<QRect>("expected"); // frame geometry
    // Available 0,40 1000×700; frame 4 px round, 30 px title bar.
    QTest::newRow("small, centred") << QSize(400, 200) << QSize() << QPoint() << true << QRect(296, 273, 408, 234);
    QTest::newRow("taller than the screen") << QSize(400, 900) << QSize() << QPoint() << true
                                            << QRect(296, 40, 408, 700);
    QTest::newRow("minimum wins, corner shown") << QSize(1200, 900) << QSize(1100, 800) << QPoint() << true
                                               << QRect(0, 40, 1108, 834);
    QTest::newRow("own place kept") << QSize(400, 200) << QSize() << QPoint(100, 100) << false
                                    << QRect(100, 100, 408, 234);
    QTest::newRow("own place off the bottom right") << QSize(400, 200) << QSize() << QPoint(900, 700) << false
                                                    << QRect(592, 506, 408, 234);
    QTest::newRow("own place off the top left") << QSize(400, 200) << QSize() << QPoint(-50, 0) << false
                                                << QRect(0, 40, 408, 234);
}

void TstScreenFit::fittedGeometry()
{
    QFETCH(QSize, size);
    QFETCH(QSize, minimum);
    QFETCH(QPoint, asked);
    QFETCH(bool, centre);
    QFETCH(QRect, expected);
    QCOMPARE(orl::fittedGeometry(QRect(0, 40, 1000, 700), QMargins(4, 30, 4, 4), size, minimum.isValid() ? minimum : QSize(0, 0),
                                 asked, centre),
             expected);
}

// The login window, then the main window it opens, as the program starts.
void TstScreenFit::loginThenMainWindow()
{
    test::TestEnv env;
    auto* login = new DengLu;
    QPointer<DengLu> guard(login);
    login->show();
    QVERIFY(QTest::qWaitForWindowExposed(login));
    QString why;
    QVERIFY2(inside(login, &why), qPrintable(why));
    QVERIFY2(centred(login), qPrintable(describe(login->frameGeometry())));

    login->SSCommand1_Click(logincmd::Login);
    MainForm* main = MainForm::instance();
    QVERIFY(main);
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QVERIFY2(inside(main, &why), qPrintable(why));
    QVERIFY2(centred(main), qPrintable(describe(main->frameGeometry())));
    QTRY_VERIFY(!guard);
    delete main;
}

void TstScreenFit::entryWindow()
{
    test::TestEnv env;
    mainState().strYongHuID = QStringLiteral("1");
    QDialog* w = windows().get(QStringLiteral("SongHuoDan2"));
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QString why;
    QVERIFY2(inside(w, &why), qPrintable(why));
    QVERIFY2(centred(w), qPrintable(describe(w->frameGeometry())));
    windows().unload(QStringLiteral("SongHuoDan2"));
}

// Every window of the catalogue that opens without a caller's arguments.
void TstScreenFit::everyCatalogueWindow()
{
    test::TestEnv env;
    mainState().strYongHuID = QStringLiteral("1");
    mainState().strYongHuMing = QStringLiteral("系统管理员");
    QStringList outside;
    for (const QString& name : windows().names()) {
        QDialog* w = windows().get(name);
        if (!w)
            continue;
        w->show();
        QVERIFY(test::settle()); // the placement a show sets off is done
        QString why;
        if (w->isVisible() && !inside(w, &why))
            outside << why;
        windows().unload(name);
    }
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
}

// A window the program places (a drop-down under a cell) keeps its place
// when that is on the screen, and is brought inside when it is not.
void TstScreenFit::placedWindowStaysPutInside()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog d;
    d.resize(300, 200);
    d.move(available.topLeft() + QPoint(40, 50));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.pos(), available.topLeft() + QPoint(40, 50));
    d.hide();
    d.move(available.bottomRight() - QPoint(10, 10));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QString why;
    QVERIFY2(inside(&d, &why), qPrintable(why));
    QCOMPARE(d.frameGeometry().bottomRight(), available.bottomRight());
}

int main(int argc, char** argv)
{
    // The offscreen screen of this run, by the scale the run was given (a
    // run on a real display keeps its screen).
    QTemporaryDir dir;
    if (qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).startsWith(QLatin1String("offscreen"))) {
        const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
        const QSize pixels = scale >= 2 ? QSize(2560, 1600) : scale > 1 ? QSize(1920, 1080) : QSize(1600, 1000);
        const QString config = dir.filePath(QStringLiteral("screen.json"));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        f.write(QStringLiteral(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %1, "height": %2,
                                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                    .arg(pixels.width())
                    .arg(pixels.height())
                    .toUtf8());
        f.close();
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen:configfile=") + QFile::encodeName(config));
    }
    Application app(argc, argv);
    initApplication(app);
    TstScreenFit t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_screenfit.moc"
