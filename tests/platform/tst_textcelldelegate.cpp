/*
 * Checks that a table painted by TextCellDelegate matches, pixel for pixel, the one painted by the
 * delegate a QTableWidget brings along. Each data row carries a function that changes a grid; the
 * test applies it to two grids built alike, grabs both as images and compares them. The function
 * runs after the default cells are in place, so a case can replace cells, change sizes or scroll.
 */
#include "platform/grid/TextCellDelegate.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>
#include <functional>
#include <memory>

using namespace orl;

namespace {

using CellSetup = std::function<void(QTableWidget&)>;

// A small grid like the entry grid: a row-number column and text cells.
std::unique_ptr<QTableWidget> grid(const CellSetup& setup, QAbstractItemDelegate* delegate)
{
    auto g = std::make_unique<QTableWidget>(4, 4);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(20);
    g->resize(420, 140);
    g->setHorizontalHeaderLabels({QString(), QStringLiteral("产品名称"), QStringLiteral("数量"), QStringLiteral("备注")});
    for (int r = 0; r < 4; ++r) {
        auto* no = new QTableWidgetItem(QString::number(r + 1));
        no->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        no->setFlags(Qt::ItemIsEnabled);
        no->setBackground(g->palette().button());
        g->setItem(r, 0, no);
    }
    g->setItem(0, 1, new QTableWidgetItem(QStringLiteral("六角螺栓 M8×30")));
    g->setItem(2, 3, new QTableWidgetItem(QStringLiteral("box")));
    // Runs after the default content is set, so the items it places replace the defaults and its
    // sizes are the final ones.
    setup(*g);
    if (delegate) {
        // setItemDelegate does not take ownership. Making the grid the parent gets the delegate
        // deleted with it; otherwise it would leak.
        delegate->setParent(g.get());
        g->setItemDelegate(delegate);
    }
    return g;
}

// Puts a new item into the cell and returns it for further settings. setItem hands the item to the
// table and deletes the one that was there, so an older pointer to the same cell must not be used
// afterwards.
QTableWidgetItem* at(QTableWidget& g, int row, int column, const QString& text)
{
    auto* it = new QTableWidgetItem(text);
    g.setItem(row, column, it);
    return it;
}

} // namespace

// Lets a QVariant hold the function type, which the test data columns need. The macro specialises
// a Qt template and must therefore stand outside any namespace.
Q_DECLARE_METATYPE(CellSetup)

class TstTextCellDelegate : public QObject {
    Q_OBJECT

private slots:
    // The grid looks the same painted by the stock delegate and by ours.
    void paintsAsTheStyle_data()
    {
        QTest::addColumn<CellSetup>("setup");
        QTest::newRow("plain cells") << CellSetup([](QTableWidget&) {});
        QTest::newRow("right-aligned number") << CellSetup([](QTableWidget& g) {
            at(g, 1, 2, QStringLiteral("1,234.50"))->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        });
        QTest::newRow("centred, bottom") << CellSetup([](QTableWidget& g) {
            at(g, 1, 1, QStringLiteral("中"))->setTextAlignment(Qt::AlignCenter | Qt::AlignBottom);
        });
        QTest::newRow("text wider than the cell") << CellSetup([](QTableWidget& g) {
            g.setColumnWidth(1, 40);
            at(g, 1, 1, QStringLiteral("不锈钢六角螺栓全螺纹"));
        });
        QTest::newRow("text just fitting") << CellSetup([](QTableWidget& g) {
            at(g, 1, 3, QStringLiteral("abcdefghijkl"));
            // The column is the measured text width plus 8 pixels. That is close to the point
            // where text gets cut short, so a small difference in the cell margins would show.
            g.setColumnWidth(3, g.fontMetrics().horizontalAdvance(QStringLiteral("abcdefghijkl")) + 8);
        });
        QTest::newRow("two lines") << CellSetup([](QTableWidget& g) { at(g, 1, 1, QStringLiteral("甲\n乙")); });
        QTest::newRow("selected cell") << CellSetup([](QTableWidget& g) {
            g.item(0, 1)->setSelected(true);
            // An empty selected cell is included because its highlight has to be painted although
            // there is no text to draw.
            at(g, 3, 2, QString())->setSelected(true);
        });
        QTest::newRow("background and colour") << CellSetup([](QTableWidget& g) {
            QTableWidgetItem* it = at(g, 2, 1, QStringLiteral("红色"));
            it->setBackground(QColor(255, 255, 192));
            it->setForeground(Qt::red);
            at(g, 3, 1, QString())->setBackground(QColor(192, 255, 255));
        });
        QTest::newRow("bold font, disabled item") << CellSetup([](QTableWidget& g) {
            QTableWidgetItem* it = at(g, 2, 2, QStringLiteral("Mixed 混合 12"));
            QFont f = g.font();
            f.setBold(true);
            it->setFont(f);
            // Without any flags the item is disabled, so its text must take the palette's disabled
            // colour.
            at(g, 3, 3, QStringLiteral("停用"))->setFlags(Qt::NoItemFlags);
        });
        QTest::newRow("check box") << CellSetup([](QTableWidget& g) {
            at(g, 1, 3, QStringLiteral("选"))->setCheckState(Qt::Checked);
        });
        QTest::newRow("no word wrap") << CellSetup([](QTableWidget& g) {
            g.setWordWrap(false);
            g.setColumnWidth(1, 40);
            at(g, 1, 1, QStringLiteral("长 文 字 两 行"))->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        });
        QTest::newRow("words wrapping") << CellSetup([](QTableWidget& g) {
            g.setColumnWidth(3, 60);
            // The taller row leaves room for more than one line, so the places where the text
            // breaks become visible in the image.
            g.setRowHeight(1, 40);
            at(g, 1, 3, QStringLiteral("one two three four"));
        });
        QTest::newRow("scrolled sideways") << CellSetup([](QTableWidget& g) {
            g.setColumnWidth(1, 300);
            at(g, 3, 3, QStringLiteral("尾"));
            g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum());
        });
    }
    void paintsAsTheStyle()
    {
        QFETCH(CellSetup, setup);
        const auto stock = grid(setup, nullptr);
        // The delegate is created without a parent because grid makes it a child of the table it
        // returns.
        const auto ours = grid(setup, new TextCellDelegate);
        const QImage expected = stock->grab().toImage();
        const QImage actual = ours->grab().toImage();
        QCOMPARE(actual.size(), expected.size());
        // The comparison is exact, with no tolerance. Both grids are painted in the same process
        // with the same style and fonts, so any differing pixel comes from the delegate.
        QVERIFY2(actual == expected, "the grid painted by TextCellDelegate differs from the stock painting");
    }
};

QTEST_MAIN(TstTextCellDelegate)
#include "tst_textcelldelegate.moc"
