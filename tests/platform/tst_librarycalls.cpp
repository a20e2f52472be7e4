/*
 * Loads functions of the C maths library through loadLibraryCalls() and calls them; an unknown
 * library or name must return false.
 */
#include "platform/dl/LibraryCalls.h"

#include <QtTest>

using namespace orl;

namespace {
// Members stand in the order of the names passed in, since the loader cannot see what they are
// called.
struct MathCalls {
    double (*cos)(double);
    double (*sqrt)(double);
};
} // namespace

class TstLibraryCalls : public QObject {
    Q_OBJECT
private slots:
    void loadsEveryName()
    {
        MathCalls m{};
        QVERIFY(loadLibraryCalls("libm.so.6", {"cos", "sqrt"}, &m));
        QCOMPARE(m.cos(0.0), 1.0);
        QCOMPARE(m.sqrt(9.0), 3.0);
    }

    void missingLibraryOrNameFails_data()
    {
        QTest::addColumn<QByteArray>("library");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("no such library") << QByteArray("liborl-none.so.1") << QByteArray("sqrt");
        QTest::newRow("no such name") << QByteArray("libm.so.6") << QByteArray("orl_none");
    }
    void missingLibraryOrNameFails()
    {
        QFETCH(QByteArray, library);
        QFETCH(QByteArray, name);
        MathCalls m{};
        // In the second case "cos" exists, so one found name must not be enough.
        QVERIFY(!loadLibraryCalls(library.constData(), {"cos", name.constData()}, &m));
    }
};

QTEST_MAIN(TstLibraryCalls)
#include "tst_librarycalls.moc"
