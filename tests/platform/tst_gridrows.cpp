/*
 * Writes values of many QVariant kinds into GridRows and reads them back, mostly on rows either
 * side of a block's edge, where a wrong row offset would show. Rows come from appendRow(), are
 * changed through setText(), setValue(), setNumber() or insertColumn(), and are read again through
 * value(). The remaining tests change one of several equal texts and insert columns into filled
 * rows and into rows of no width. Nothing is shared between the tests: they build their own
 * GridRows.
 */
#include "platform/grid/GridRows.h"

#include <QDate>
#include <QtTest>

using namespace orl;

namespace {

// Rows on both sides of a block's edge.
constexpr qsizetype kLast = GridRows::kBlockRows - 1;
constexpr qsizetype kFirstOfNext = GridRows::kBlockRows;

// Adds the rows without values, so callers set the cells they need. With zero columns the rows
// still count.
GridRows rowsOf(int columns, qsizetype rows)
{
    GridRows g(columns);
    for (qsizetype r = 0; r < rows; ++r)
        g.appendRow();
    return g;
}

// Compares type and null state as well as the value, because QVariant can call two numbers of
// different types equal: an int 3 and a double 3.0 would pass on the last line alone.
void compareExactly(const QVariant& got, const QVariant& want)
{
    QCOMPARE(got.isValid(), want.isValid());
    QCOMPARE(got.typeId(), want.typeId());
    QCOMPARE(got.isNull(), want.isNull());
    QCOMPARE(got, want);
}

} // namespace

class TstGridRows : public QObject {
    Q_OBJECT
private slots:
    void valuesComeBackAsTheyWent_data()
    {
        // The second column is what isNumber() must answer: true for int, long long and double,
        // false for bool, date and even a null of type double.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("number");
        QTest::newRow("invalid") << QVariant() << false;
        // A typed null is valid and keeps its type while isNull() is true, unlike the invalid
        // variant above it.
        QTest::newRow("null text column") << QVariant(QMetaType::fromType<QString>()) << false;
        QTest::newRow("null number column") << QVariant(QMetaType::fromType<double>()) << false;
        QTest::newRow("null string") << QVariant(QString()) << false;
        QTest::newRow("empty string") << QVariant(QStringLiteral("")) << false;
        QTest::newRow("text") << QVariant(QStringLiteral("送货单 A-01")) << false;
        // Longer than the 65535 characters a 16-bit length could count.
        QTest::newRow("long text") << QVariant(QString(300000, QChar(0x8D27))) << false;
        QTest::newRow("int") << QVariant(-7) << true;
        QTest::newRow("long long") << QVariant(qlonglong(1) << 53) << true;
        QTest::newRow("double") << QVariant(0.1 + 0.2) << true;
        QTest::newRow("negative zero") << QVariant(-0.0) << true;
        QTest::newRow("bool") << QVariant(true) << false;
        QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << false;
        // The length is given because the data starts with a zero byte, at which a plain C string
        // would end.
        QTest::newRow("bytes") << QVariant(QByteArray("\0\1x", 3)) << false;
    }

    void valuesComeBackAsTheyWent()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, number);
        // The smallest grid with a row in the second block: its last index is kBlockRows.
        GridRows g = rowsOf(3, kFirstOfNext + 1);
        for (qsizetype row : {qsizetype(0), kLast, kFirstOfNext}) {
            g.setText(row, 0, u"左");
            g.setValue(row, 1, value);
            g.setNumber(row, 2, double(row));
        }
        // Reading starts after all rows are written, so a write that spilled into an earlier row
        // is noticed.
        for (qsizetype row : {qsizetype(0), kLast, kFirstOfNext}) {
            compareExactly(g.value(row, 1), value);
            QCOMPARE(g.isNumber(row, 1), number);
            QCOMPARE(g.isNull(row, 1), value.isNull());
            // Neighbours keep their own values.
            QCOMPARE(g.value(row, 0).toString(), QStringLiteral("左"));
            QCOMPARE(g.value(row, 2).toDouble(), double(row));
        }
        // An edit replaces the value whatever it was.
        g.setValue(kLast, 1, 12.5);
        compareExactly(g.value(kLast, 1), QVariant(12.5));
        g.setValue(kLast, 1, value);
        compareExactly(g.value(kLast, 1), value);
    }

    void equalTextsStayApartWhenOneChanges()
    {
        GridRows g(1);
        for (int r = 0; r < 4; ++r)
            g.appendRow({QStringLiteral("甲")});
        // Rows 0 and 3 must keep the first text while row 1 gets another text and row 2 an int.
        g.setText(1, 0, u"乙");
        g.setValue(2, 0, 3);
        const QVariantList want = {QStringLiteral("甲"), QStringLiteral("乙"), 3, QStringLiteral("甲")};
        for (int r = 0; r < 4; ++r)
            compareExactly(g.value(r, 0), want.at(r));
        // A text that only starts like the one above is its own.
        g.appendRow({QStringLiteral("甲乙")});
        QCOMPARE(g.value(4, 0).toString(), QStringLiteral("甲乙"));
    }

    void insertedColumnKeepsEveryRowInLine()
    {
        // Two full blocks and a third with ten rows, so full and partly filled blocks are both
        // widened.
        const qsizetype rows = 2 * GridRows::kBlockRows + 10;
        GridRows g(2);
        for (qsizetype r = 0; r < rows; ++r)
            g.appendRow({r, QStringLiteral("t%1").arg(r)});
        // Starting from number, text: position 2 adds at the end, 0 puts one in front, and 1 puts
        // another behind that, giving widths 3, 4 and 5.
        for (int position : {2, 0, 1}) {
            g.insertColumn(position);
            QCOMPARE(g.columnCount(), position == 2 ? 3 : position == 0 ? 4 : 5);
        }
        // Columns now: new, new, number, text, new.
        for (qsizetype r : {qsizetype(0), kLast, kFirstOfNext, rows - 1}) {
            QCOMPARE(g.value(r, 2).toLongLong(), qlonglong(r));
            QCOMPARE(g.value(r, 3).toString(), QStringLiteral("t%1").arg(r));
            for (int c : {0, 1, 4})
                QVERIFY(!g.value(r, c).isValid());
        }
        // Rows appended after it have the new width.
        g.appendRow({1, 2, 3, 4, 5});
        QCOMPARE(g.rowCount(), rows + 1);
        QCOMPARE(g.value(rows, 4).toInt(), 5);
        QCOMPARE(g.value(rows - 1, 3).toString(), QStringLiteral("t%1").arg(rows - 1));
    }

    void rowsOfNoColumnsTakeAnInsertedOne()
    {
        // The rows hold no cells yet, so the insertion has to make one for each of the three.
        GridRows g = rowsOf(0, 3);
        g.insertColumn(0);
        g.setValue(2, 0, QStringLiteral("x"));
        QCOMPARE(g.rowCount(), 3);
        QVERIFY(!g.value(0, 0).isValid());
        QCOMPARE(g.value(2, 0).toString(), QStringLiteral("x"));
    }
};

QTEST_GUILESS_MAIN(TstGridRows)
#include "tst_gridrows.moc"
