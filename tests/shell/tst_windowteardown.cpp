// Every window of the catalogue goes away while one of its widgets holds the
// focus, and the focus then moves on. Nothing of a window may run once its
// destructor has begun; the sanitized test run reports it when it does.
#include "TestEnv.h"

#include "services/MainModule.h"
#include "services/WindowRegistry.h"
#include "shell/WindowCatalog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

using namespace orl;

namespace {

// The first widget inside w that takes the focus by tab, else w itself.
QWidget* focusTaker(QWidget* w)
{
    for (QWidget* c : w->findChildren<QWidget*>())
        if (c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus))
            return c;
    return w;
}

// A window outside the one under test, to take the focus after it.
struct Elsewhere {
    QWidget window;
    QLineEdit* box = new QLineEdit(&window);
    Elsewhere()
    {
        window.setWindowTitle(QStringLiteral("elsewhere"));
        window.show();
    }
    bool takeFocus()
    {
        window.activateWindow();
        box->setFocus();
        return QTest::qWaitForWindowActive(&window) && box->hasFocus();
    }
};

bool focusInside(QDialog* w)
{
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        return false;
    QWidget* inner = focusTaker(w);
    inner->setFocus();
    QCoreApplication::processEvents();
    return inner->hasFocus();
}

} // namespace

class TstWindowTeardown : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerKnownWindows(windows()); }
    void init() { mainState().strYongHuID = QStringLiteral("1"); }

    void focusMovesOnAfterTheWindowGoes_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : windows().names())
            QTest::newRow(name.toUtf8().constData()) << name;
    }
    void focusMovesOnAfterTheWindowGoes()
    {
        QFETCH(QString, name);
        test::TestEnv env;
        test::pointMakerHostAt(env, QStringLiteral("http://127.0.0.1:9")); // nothing leaves the machine
        Elsewhere other;
        QVERIFY(other.takeFocus());

        // The statistics list opens only for a statistic.
        const QVariantMap args = name == QStringLiteral("TongJiList")
                                     ? QVariantMap{{QStringLiteral("Statistic"), 0}}
                                     : QVariantMap{};

        // Deleted with the focus inside, then the focus moves on.
        QPointer<QDialog> w = windows().get(name, nullptr, args);
        QVERIFY(w);
        QVERIFY(focusInside(w));
        windows().unload(name);
        QVERIFY(!w);
        QVERIFY(other.takeFocus());

        // Closed with the focus inside, the focus moves on, then deleted.
        w = windows().get(name, nullptr, args);
        QVERIFY(w);
        QVERIFY(focusInside(w));
        w->close();
        QVERIFY(other.takeFocus());
        windows().unload(name);
        QVERIFY(other.takeFocus());
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TstWindowTeardown)
#include "tst_windowteardown.moc"
