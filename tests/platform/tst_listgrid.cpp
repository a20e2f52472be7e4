/*
 * Fills one table of 5000 rows and runs ListGridModel and ListGrid against it, from reading in
 * blocks to formats, check boxes, colours, column widths, selection and painting. bind() runs a
 * query and reads its first block; fetchMore(), fetchAll() or a scrolling view read on. Column
 * settings outlast a reload, while inserted columns and row looks are dropped by it. The later
 * tests follow how columns widen to their figures, partly at once and partly from the event loop.
 * The table is shared, so a test that writes to it must put the old value back.
 */
#include "TestEnv.h"
#include "platform/Twips.h"
#include "platform/grid/ListGrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <functional>
#include <memory>

using namespace orl;

namespace {

// Tests count on this order: columns are addressed as 0 to 4, and with the sorting, model row r
// holds 序号 r + 1.
const QString kList = QStringLiteral("SELECT 序号, 名称, 金额, 状态, 选择 FROM T_列表测试 ORDER BY 序号");
// Far more than the block sizes used below, so that a bound list still has rows to read. The row
// counts expected of the LIKE patterns depend on it too.
constexpr int kRows = 5000;

// Repeats every four rows: 1 gives 已打印, 2 gives 已签回, 3 gives 已收款 and 4 gives 未打印.
QString stateOf(int i)
{
    static const QStringList states = {QStringLiteral("未打印"), QStringLiteral("已打印"),
                                       QStringLiteral("已签回"), QStringLiteral("已收款")};
    return states.at(i % 4);
}

// Calls back after each paint of the widget it watches (sent on from the
// filter, so that what the call asks for comes after the paint).
class PaintCounter : public QObject {
public:
    // The watched widget becomes the parent, so the counter goes with it at the latest. Deleting
    // the counter earlier takes the filter off.
    PaintCounter(QWidget* watched, std::function<void()> painted) : QObject(watched), m_painted(std::move(painted))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The paint event sent on below passes through this filter again. m_inside lets that
        // second pass reach the widget; without it the filter would call itself without end.
        if (event->type() != QEvent::Paint || m_inside)
            return false;
        m_inside = true;
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        m_painted();
        // The widget has already painted in the nested call, so the event is stopped here; passing
        // it on would paint twice.
        return true;
    }

private:
    std::function<void()> m_painted;
    bool m_inside = false;
};

} // namespace

// env lives from initTestCase() to cleanupTestCase(), so the table is filled once and whatever a
// test leaves in it is what the next one reads.
class TstListGrid : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestEnv> env;

private slots:
    void initTestCase()
    {
        env = std::make_unique<test::TestEnv>();
        Database& db = env->db();
        db.run(QStringLiteral("CREATE TABLE T_列表测试 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "名称 TEXT COLLATE NOCASE, 金额 REAL, 状态 TEXT COLLATE NOCASE, "
                              "选择 TEXT COLLATE NOCASE)"));
        // One transaction around all inserts; otherwise SQLite would commit each of the 5000 on
        // its own, which is far slower.
        Transaction tx(db);
        // The new table numbers its rows from 1, so i is also the 序号 of the row. The amount i +
        // 0.3456 has more decimals than the formats show, and odd rows are ticked.
        for (int i = 1; i <= kRows; ++i) {
            db.exec(QStringLiteral("INSERT INTO T_列表测试 (名称, 金额, 状态, 选择) VALUES (?, ?, ?, ?)"),
                    {QStringLiteral("客户%1").arg(i), i + 0.3456, stateOf(i),
                     i % 2 ? QStringLiteral("1") : QString()});
        }
        tx.commit();
    }

    void cleanupTestCase() { env.reset(); }

    void readsTheResultInBlocks()
    {
        ListGridModel m;
        m.setBlockSize(100);
        QString error;
        QVERIFY2(m.bind(env->db(), kList, {}, &error), qPrintable(error));
        QCOMPARE(m.rowCount(), 100);
        QVERIFY(m.canFetchMore());
        QVERIFY(!m.isComplete());
        // Created after bind(), so it sees only the rows that fetchMore() adds.
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        m.fetchMore();
        QCOMPARE(m.rowCount(), 200);
        // A block must arrive as one insertion. The arguments are parent, first and last row,
        // hence 100 and 199 for the second block.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 100);
        QCOMPARE(inserted.at(0).at(2).toInt(), 199);
        QVERIFY(m.fetchAll());
        QCOMPARE(m.rowCount(), kRows);
        QVERIFY(!m.canFetchMore());
        QVERIFY(m.isComplete());
        // The last row holding the last name shows that the blocks were joined in order and
        // without gaps.
        QCOMPARE(m.text(kRows - 1, QStringLiteral("名称")), QStringLiteral("客户%1").arg(kRows));
        m.fetchMore();   // nothing more to read
        QCOMPARE(m.rowCount(), kRows);
        QVERIFY(m.lastError().isEmpty());
    }

    void viewFetchesAsItScrolls()
    {
        ListGrid grid;
        grid.resize(500, 300);
        grid.gridModel()->setBlockSize(64);
        QVERIFY(grid.bind(env->db(), kList));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Taken from the grid and not assumed to be 64, as the view may have asked for more rows
        // while it was being shown.
        const int first = grid.rowCount();
        QVERIFY(first < kRows);
        // Each turn scrolls to the current end and lets the event loop run, which gives the view
        // its chance to fetch. It stops at the first growth; 20 turns are the limit, so a view
        // that never fetches fails the check below and does not hang.
        for (int i = 0; i < 20 && grid.rowCount() == first; ++i) {
            grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
        }
        QVERIFY(grid.rowCount() > first);
        // Scrolling must read on by blocks and not pull in the whole result.
        QVERIFY(grid.rowCount() < kRows);

        // Ctrl+End reaches the last row of the result, not of the rows read;
        // Ctrl+Home goes back to the first.
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid.rowCount(), kRows);
        QCOMPARE(grid.currentRow(), kRows - 1);
        QCOMPARE(grid.text(grid.currentRow(), QStringLiteral("名称")), QStringLiteral("客户%1").arg(kRows));
        QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(grid.currentRow(), 0);
    }

    void boundParametersAreTakenLiterally_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("rows");
        // Matches 客户12, then 120 to 129 and 1200 to 1299: 1 + 10 + 100 = 111 names up to 5000.
        QTest::newRow("plain") << QStringLiteral("%客户12%") << 111;
        // Pasted into the statement, the quote would end the text and break the SQL. As a
        // parameter it is only a character that no name contains, so the query succeeds with no
        // rows.
        QTest::newRow("quote") << QStringLiteral("%客'户%") << 0;
        // Without a wildcard LIKE has to match the whole name.
        QTest::newRow("exact") << QStringLiteral("客户4999") << 1;
    }

    void boundParametersAreTakenLiterally()
    {
        QFETCH(QString, pattern);
        QFETCH(int, rows);
        ListGridModel m;
        QString error;
        // The pattern fills the ? as a value. Its percent signs still work as wildcards, because
        // LIKE reads them from the value.
        QVERIFY2(m.bind(env->db(), QStringLiteral("SELECT 名称 FROM T_列表测试 WHERE 名称 LIKE ?"), {pattern}, &error),
                 qPrintable(error));
        QVERIFY(m.fetchAll());
        QCOMPARE(m.rowCount(), rows);
    }

    void headerTextsAndFormats()
    {
        ListGridModel m;
        // Set before there are any columns: the format is kept under the name and takes effect
        // once bind() brings a column so called.
        m.setColumnFormat(QStringLiteral("金额"), QStringLiteral("#0.00"));
        QVERIFY(m.bind(env->db(), kList));
        QCOMPARE(m.columnCount(), 5);
        QCOMPARE(m.headerTexts(), (QStringList{QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("金额"),
                                               QStringLiteral("状态"), QStringLiteral("选择")}));
        QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
        QCOMPARE(m.text(0, 0), QStringLiteral("1"));
        QCOMPARE(m.text(0, QStringLiteral("名称")), QStringLiteral("客户1"));
        QCOMPARE(m.text(1, QStringLiteral("金额")), QStringLiteral("2.35"));   // 2.3456 through the format
        QVERIFY(m.isNumeric(1, 2));
        // Numbers are aligned right by the model itself, with no setting for the column.
        QCOMPARE(m.data(m.index(1, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QVERIFY(!m.isNumeric(1, 1));

        // Only the shown text changes. The column is still found by its name in the query, which
        // is how the format and this header find it again after rebind().
        m.setHeaderText(QStringLiteral("金额"), QStringLiteral("金额(元)"));
        QCOMPARE(m.headerText(2), QStringLiteral("金额(元)"));
        // Column settings hold across a reload of the same query.
        QVERIFY(m.rebind());
        QCOMPARE(m.headerText(2), QStringLiteral("金额(元)"));
        QCOMPARE(m.text(0, 2), QStringLiteral("1.35"));
    }

    void plainValueTexts_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("text");
        // These are SQL expressions, not values: the text case carries its own quotes, and the
        // database works out 0.1 + 0.2.
        QTest::newRow("null") << QStringLiteral("NULL") << QString();
        QTest::newRow("whole real") << QStringLiteral("3.0") << QStringLiteral("3");
        // The sum is 0.30000000000000004 as a double; the plain text must show the short form.
        QTest::newRow("binary noise") << QStringLiteral("0.1 + 0.2") << QStringLiteral("0.3");
        QTest::newRow("integer") << QStringLiteral("42") << QStringLiteral("42");
        QTest::newRow("text") << QStringLiteral("'送货单'") << QStringLiteral("送货单");
        QTest::newRow("negative") << QStringLiteral("-12.5") << QStringLiteral("-12.5");
    }

    void plainValueTexts()
    {
        QFETCH(QString, expr);
        QFETCH(QString, text);
        ListGridModel m;
        // The expression is pasted in and not bound, so that the value reaches the model with the
        // type the database gives it.
        QVERIFY(m.bind(env->db(), QStringLiteral("SELECT ") + expr + QStringLiteral(" AS v")));
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.text(0, 0), text);
    }

    void failedBindKeepsTheRowsShown()
    {
        ListGridModel m;
        QVERIFY(m.bind(env->db(), kList));
        const int rows = m.rowCount();
        QString error;
        // The column does not exist, so the statement fails before it yields a row. The model must
        // not have dropped its old result by then.
        QVERIFY(!m.bind(env->db(), QStringLiteral("SELECT 不存在 FROM T_列表测试"), {}, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(m.rowCount(), rows);
        // Still the statement that last succeeded, which keeps it in step with the rows shown.
        QCOMPARE(m.statement(), kList);
        QCOMPARE(m.text(0, 1), QStringLiteral("客户1"));
    }

    void emptyResultHasHeadersAndNoRows()
    {
        ListGrid grid;
        // Headers come from the statement and not from the rows, so both columns are there
        // although no row matches.
        QVERIFY(grid.bind(env->db(), QStringLiteral("SELECT 序号, 名称 FROM T_列表测试 WHERE 序号 < 0")));
        QCOMPARE(grid.rowCount(), 0);
        QCOMPARE(grid.columnCount(), 2);
        QCOMPARE(grid.headerText(1), QStringLiteral("名称"));
        // Without rows there is no current row, and -1 says so; callers have to check for it
        // before they read a cell.
        QCOMPARE(grid.currentRow(), -1);
        QVERIFY(!grid.gridModel()->canFetchMore());
    }

    void openResultDoesNotBlockWrites()
    {
        // A list that is still being read must not stand in the way of a save.
        ListGridModel m;
        m.setBlockSize(10);
        QVERIFY(m.bind(env->db(), kList));
        // Makes sure that the result is still partly unread when the write begins; a list read to
        // its end would prove nothing.
        QVERIFY(m.canFetchMore());
        {
            Transaction tx(env->db());
            // Changes the last row, which the list has not reached yet. Which of the two names it
            // then reads is left open: only the count and the absence of an error are checked.
            env->db().exec(QStringLiteral("UPDATE T_列表测试 SET 名称 = ? WHERE 序号 = ?"),
                           {QStringLiteral("客户改名"), kRows});
            tx.commit();
        }
        QVERIFY(m.fetchAll());
        QVERIFY2(m.lastError().isEmpty(), qPrintable(m.lastError()));
        QCOMPARE(m.rowCount(), kRows);
        // Puts the name back, since other tests expect 客户5000 in the last row.
        env->db().exec(QStringLiteral("UPDATE T_列表测试 SET 名称 = ? WHERE 序号 = ?"),
                       {QStringLiteral("客户%1").arg(kRows), kRows});
    }

    void checkBoxCells()
    {
        ListGridModel m;
        m.setCheckBoxColumn(QStringLiteral("选择"));
        QVERIFY(m.bind(env->db(), kList));
        const int c = m.columnOf(QStringLiteral("选择"));
        QVERIFY(m.flags(m.index(0, c)) & Qt::ItemIsUserCheckable);
        QVERIFY(!(m.flags(m.index(0, 1)) & Qt::ItemIsUserCheckable));
        // The cell can be ticked but not typed into, so no text editor opens over the box.
        QVERIFY(!(m.flags(m.index(0, c)) & Qt::ItemIsEditable));
        QCOMPARE(m.text(0, c), QStringLiteral("1"));   // row 1 stored "1"
        QCOMPARE(m.text(1, c), QString());            // row 2 stored ""
        QCOMPARE(m.data(m.index(0, c), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // The stored "1" is kept from the view, which would otherwise draw it beside the box.
        QVERIFY(!m.data(m.index(0, c), Qt::DisplayRole).isValid());

        QSignalSpy toggled(&m, &ListGridModel::checkToggled);
        // Row 1 starts unticked. Setting the check state has to write "1" to the cell and report
        // the row and its new state through checkToggled.
        QVERIFY(m.setData(m.index(1, c), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(m.text(1, c), QStringLiteral("1"));
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggled.at(0).at(0).toInt(), 1);
        QCOMPARE(toggled.at(0).at(2).toBool(), true);
        // Box and text are one value: emptying the text also takes the tick away.
        m.setText(0, c, QString());
        QVERIFY(!m.isChecked(0, c));
    }

    void checkBoxValues_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<bool>("checked");
        // Values that count as ticked are 1 and -1; zero does not, neither as a number nor as the
        // text '0', though that text is not empty.
        QTest::newRow("one") << QStringLiteral("'1'") << true;
        QTest::newRow("minus one") << QStringLiteral("-1") << true;
        QTest::newRow("zero") << QStringLiteral("0") << false;
        QTest::newRow("zero text") << QStringLiteral("'0'") << false;
        QTest::newRow("empty") << QStringLiteral("''") << false;
        QTest::newRow("null") << QStringLiteral("NULL") << false;
    }

    void checkBoxValues()
    {
        QFETCH(QString, expr);
        QFETCH(bool, checked);
        ListGridModel m;
        m.setCheckBoxColumn(QStringLiteral("默认"));
        QVERIFY(m.bind(env->db(), QStringLiteral("SELECT ") + expr + QStringLiteral(" AS 默认")));
        QCOMPARE(m.isChecked(0, 0), checked);
        // Whatever the query delivered, the text of a tick cell is either "1" or empty: -1 reads
        // as "1", and 0 as an empty text.
        QCOMPARE(m.text(0, 0), checked ? QStringLiteral("1") : QString());
    }

    void clickingACheckBoxTogglesIt()
    {
        ListGrid grid;
        grid.resize(600, 300);
        grid.gridModel()->setCheckBoxColumn(QStringLiteral("选择"));
        QVERIFY(grid.bind(env->db(), kList));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy clicked(&grid, &ListGrid::checkClicked);
        const int c = grid.gridModel()->columnOf(QStringLiteral("选择"));
        const QModelIndex idx = grid.gridModel()->index(1, c);
        // Asks the style where it draws the box, so the click hits it whatever style is in use.
        // The style needs the cell's rectangle and the HasCheckIndicator feature to work out the
        // place.
        QStyleOptionViewItem opt;
        opt.initFrom(&grid);
        opt.rect = grid.visualRect(idx);
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = grid.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &grid);
        // Sent to the viewport, because visualRect() gives viewport coordinates and an item view
        // takes its mouse input there.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, box.center());
        QCOMPARE(clicked.count(), 1);
        // Row 1 holds 序号 2, an even number and therefore unticked at first, so one click must
        // leave "1".
        QCOMPARE(grid.text(1, c), QStringLiteral("1"));
        QCOMPARE(clicked.at(0).at(0).toInt(), 1);
    }

    void insertedTickColumn()
    {
        ListGridModel m;
        m.setBlockSize(50);
        QVERIFY(m.bind(env->db(), kList));
        // The column's name and its header text differ here. The header equals the name of a query
        // column, so the check box is then set by position.
        m.insertColumn(0, QStringLiteral("选中"), QStringLiteral("选择"));
        m.setCheckBoxColumn(0);
        QCOMPARE(m.columnCount(), 6);
        QCOMPARE(m.headerText(0), QStringLiteral("选择"));
        QCOMPARE(m.text(0, 1), QStringLiteral("1"));          // the query's columns moved on
        QVERIFY(m.fetchAll());                                // later rows get the column too
        QCOMPARE(m.text(kRows - 1, 2), QStringLiteral("客户%1").arg(kRows));
        // Rows read after the insertion start with an empty cell in the added column, as the
        // earlier ones did.
        QCOMPARE(m.text(kRows - 1, 0), QString());
        m.setChecked(kRows - 1, 0, true);
        QCOMPARE(m.text(kRows - 1, 0), QStringLiteral("1"));
        QVERIFY(m.rebind());                                  // a reload drops it
        QCOMPARE(m.columnCount(), 5);
    }

    void rowColoursFollowTheStateColumn()
    {
        ListGridModel m;
        // Maps texts of the state column to colours, with a last colour for texts not listed. The
        // numbers have blue in the high byte and red in the low one: 0xFF0000 is blue and 255 is
        // red.
        m.setTextColorRule(QStringLiteral("状态"),
                           {{QStringLiteral("已签回"), colorFromBgr(0xFF0000)},
                            {QStringLiteral("已收款"), colorFromBgr(255)}},
                           colorFromBgr(0));
        QVERIFY(m.bind(env->db(), kList));
        // Row r holds 序号 r+1, whose state is stateOf(r+1).
        QCOMPARE(m.text(1, QStringLiteral("状态")), QStringLiteral("已签回"));
        // Row 1 holds 序号 2, so its state is 已签回 and it turns blue; row 2 turns red. The state of
        // row 0, 已打印, is not in the rule and gets the last colour, black.
        QCOMPARE(m.rowTextColor(1), QColor(0, 0, 255));
        QCOMPARE(m.text(2, QStringLiteral("状态")), QStringLiteral("已收款"));
        QCOMPARE(m.rowTextColor(2), QColor(255, 0, 0));
        QCOMPARE(m.rowTextColor(0), QColor(0, 0, 0));
        // Read from the name column: the rule colours the whole row and not just the cell with the
        // state.
        QCOMPARE(m.data(m.index(1, 1), Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 255));

        // Writing the state into the cell recolours the row at once.
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        m.setText(0, m.columnOf(QStringLiteral("状态")), QStringLiteral("已收款"));
        QCOMPARE(m.rowTextColor(0), QColor(255, 0, 0));
        // One signal has to span all columns, from 0 to the last. If it named only the changed
        // cell, a view would leave the rest of the row in the old colour.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().column(), 0);
        QCOMPARE(changed.at(0).at(1).toModelIndex().column(), m.columnCount() - 1);

        // An explicit look wins over the rule and is cleared by a reload.
        m.setRowLook(2, {QColor(Qt::green), true, 9});
        QCOMPARE(m.rowTextColor(2), QColor(Qt::green));
        QVERIFY(m.data(m.index(2, 0), Qt::FontRole).value<QFont>().bold());
        // A row look belongs to a row of the present result, which may hold other data after a
        // reload; the colour rule belongs to the column and applies again.
        QVERIFY(m.rebind());
        QCOMPARE(m.rowTextColor(2), QColor(255, 0, 0));
        QVERIFY(!m.data(m.index(2, 0), Qt::FontRole).isValid());
    }

    void alternatingBackgrounds()
    {
        ListGridModel m;
        QVERIFY(m.bind(env->db(), kList));
        // Without colours of its own the model returns no background, and the view paints its
        // default.
        QVERIFY(!m.data(m.index(0, 0), Qt::BackgroundRole).isValid());
        m.setAlternatingColors(QColor(255, 255, 255), QColor(242, 242, 242));
        // The first colour goes to even rows and the second to odd ones, so row 2 is back at the
        // first.
        QCOMPARE(m.data(m.index(0, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 255));
        QCOMPARE(m.data(m.index(1, 3), Qt::BackgroundRole).value<QBrush>().color(), QColor(242, 242, 242));
        QCOMPARE(m.rowBackground(2), QColor(255, 255, 255));
    }

    void hiddenColumnsAndWidths()
    {
        ListGrid grid;
        // Hidden by name before the query runs; the view has to apply it when the column appears.
        grid.gridModel()->setColumnHidden(QStringLiteral("序号"), true);
        QVERIFY(grid.bind(env->db(), kList));
        QVERIFY(grid.isColumnHidden(0));
        QCOMPARE(grid.visibleColumns(), (QList<int>{1, 2, 3, 4}));
        // 15 twips make one pixel here, so 1500 become 100.
        grid.setColumnWidthTwips(1, 1500);
        QCOMPARE(grid.columnWidth(1), 100);
        QVERIFY(grid.bind(env->db(), kList));   // both hold across a reload
        QVERIFY(grid.isColumnHidden(0));
        QCOMPARE(grid.columnWidth(1), 100);
        // Set on the model, yet the grid must show the column at once, without another bind().
        grid.gridModel()->setColumnHidden(0, false);
        QVERIFY(!grid.isColumnHidden(0));
        QCOMPARE(px(15), 1);
        grid.setDataRowHeight(13);
        QCOMPARE(grid.verticalHeader()->defaultSectionSize(), 17);
    }

    // A column of figures widens to its longest figure, as rows are read and
    // as cells change; text columns and the tick column keep their widths,
    // and a column is never narrower than set.
    void figureColumnsWidenToTheirLongestFigure()
    {
        // Two rows that pair long figures with short ones, and a long name that must not widen its
        // column.
        const QString query = QStringLiteral(
            "SELECT 1 AS 序号, '一个很长很长很长很长的客户名称' AS 名称, 1234568.191 AS 数量, 24691363.82 AS 金额 "
            "UNION ALL SELECT 2, '短', 2.5, 30 ORDER BY 1");
        ListGrid grid;
        ListGridModel* m = grid.gridModel();
        // With true as the last argument the third decimal survives: 1234568.191 is shown in full
        // although the format has two places.
        m->setColumnFormat(QStringLiteral("数量"), QStringLiteral("#0.00"), true);
        for (const char* c : {"序号", "名称", "数量", "金额"})
            m->setColumnWidthTwips(QString::fromUtf8(c), 750);   // 50 px
        QVERIFY(grid.bind(env->db(), query));
        // Moves the query's columns on by one, so 序号 is now 1, 名称 2, 数量 3 and 金额 4. Their set
        // widths have to move with them.
        m->insertColumn(0, QStringLiteral("选择"));
        m->setCheckBoxColumn(0);
        QCOMPARE(m->text(0, 3), QStringLiteral("1234568.191"));
        QCOMPARE(m->text(0, 4), QStringLiteral("24691363.82"));
        // cutCell() must come back empty, with no cell to report in these columns.
        QCOMPARE(test::cutCell(grid, QStringList{"序号", "数量", "金额"}), QString());
        QCOMPARE(grid.columnWidth(1), 50);   // short figures keep the set width
        QCOMPARE(grid.columnWidth(2), 50);   // text is no figure
        // No width was set for the inserted column, so it stays at the header's default.
        QCOMPARE(grid.columnWidth(0), grid.horizontalHeader()->defaultSectionSize());

        // A cell that changes to a longer figure widens its column.
        m->setValue(1, 1, 1234567890123LL);
        QCOMPARE(test::cutCell(grid, QStringList{"序号"}), QString());
        // A new result starts from the set widths.
        QVERIFY(grid.bind(env->db(), QStringLiteral("SELECT 1 AS 序号, '短' AS 名称, 2.5 AS 数量, 30 AS 金额")));
        // The widened sizes must not have replaced the set ones, or the columns would stay wide
        // for these short figures. The inserted column is gone, so the numbering starts at 0
        // again.
        for (int c = 0; c < 4; ++c)
            QCOMPARE(grid.columnWidth(c), 50);
    }

    // A figure as long as the widest so far may still be wider: a minus and
    // a point are narrower than the digits they stand beside.
    void figuresOfEqualLengthAreEachMeasured_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // The texts of each pair have 11 characters, so a fit that measures only figures longer
        // than the longest so far would skip the second one. Both orders are tried, as the wider
        // one may come first or last.
        QTest::newRow("signed above digits") << "-1234567.89" << "12345678901";
        QTest::newRow("digits above signed") << "12345678901" << "-1234567.89";
        QTest::newRow("point above digits") << "1234567.891" << "12345678901";
    }

    void figuresOfEqualLengthAreEachMeasured()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        ListGrid grid;
        // Ten pixels, too narrow for either figure, so the final width comes from measuring.
        grid.gridModel()->setColumnWidthTwips(QStringLiteral("数量"), 150);
        QVERIFY(grid.bind(env->db(), QStringLiteral("SELECT 1 AS 序号, %1 AS 数量 UNION ALL SELECT 2, %2 ORDER BY 1")
                                         .arg(first, second)));
        // Both texts must come out unchanged; otherwise their lengths would no longer be equal and
        // the case would test nothing.
        QCOMPARE(grid.text(0, 1), first);
        QCOMPARE(grid.text(1, 1), second);
        QCOMPARE(test::cutCell(grid, QStringList{"数量"}), QString());
    }

    // A large read is measured pass by pass; the rows on screen at once.
    void largeReadFitsShownRowsFirst()
    {
        ListGrid grid;
        ListGridModel* m = grid.gridModel();
        m->setBlockSize(50);
        m->setColumnWidthTwips(QStringLiteral("金额"), 750);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // The widest figure, -98765432109.5, goes to the middle row 2500 and the next widest to
        // the last row 5000. Neither is in the first block of 50.
        const QString query = QStringLiteral("SELECT 序号, CASE 序号 WHEN %1 THEN 987654321.125 WHEN %2 THEN "
                                             "-98765432109.5 ELSE 金额 END AS 金额 FROM T_列表测试 ORDER BY 序号");
        QVERIFY(grid.bind(env->db(), query.arg(kRows).arg(kRows / 2)));
        // The first block is small enough to be measured within bind(), so the width is final for
        // the rows read so far.
        QVERIFY(grid.figuresFitted());
        const int firstRows = grid.columnWidth(1);
        QVERIFY(m->fetchAll());
        QVERIFY(!grid.figuresFitted());
        // fetchAll() returns before the new rows are measured, so the width has not moved yet.
        QCOMPARE(grid.columnWidth(1), firstRows);
        // Brings the last row into view. It must be fitted right away, ahead of the passes that
        // are still to come.
        grid.scrollToBottom();
        QCOMPARE(test::cutCell(grid, {1}, kRows - 1), QString());
        // Runs the event loop until the remaining passes are through; only then is the middle row,
        // never shown here, certain to fit.
        QTRY_VERIFY(grid.figuresFitted());
        QCOMPARE(test::cutCell(grid, QStringList{"金额"}), QString());
    }

    // Every fitting ends with fittingDone(), also one measured at once (a
    // short result, a changed cell, an empty result), so that a waiter may
    // wait for it without asking first; fittings in one turn share one.
    void fittingDoneFollowsEveryFitting()
    {
        ListGrid grid;
        QSignalSpy done(&grid, &ListGrid::fittingDone);
        QVERIFY(grid.bind(env->db(), QStringLiteral("SELECT 1 AS 序号, 2.5 AS 数量 UNION ALL SELECT 2, 30")));
        // Already fitted, yet the signal is still to come: it is sent from the event loop, which
        // is why the wait after it can catch it.
        QVERIFY(grid.figuresFitted());
        QVERIFY(done.wait(5000));
        QCOMPARE(done.count(), 1);
        // Two changes without a turn of the event loop between them, so they must add one signal
        // together and bring the count to 2.
        grid.gridModel()->setValue(1, 1, 1234567890123LL);
        grid.gridModel()->setValue(0, 1, 7);
        QVERIFY(done.wait(5000));
        QCOMPARE(done.count(), 2);
        QVERIFY(grid.bind(env->db(), QStringLiteral("SELECT 1 AS 序号 WHERE 0")));
        QCOMPARE(grid.rowCount(), 0);
        QVERIFY(done.wait(5000));
        QCOMPARE(done.count(), 3);
        // Gives a surplus signal time to arrive before the count is checked again.
        QTest::qWait(20);
        QCOMPARE(done.count(), 3);
    }

    // The fitting of a large read leaves the event loop free between its
    // passes: the loop turns and frames come after it has measured the
    // widest figure (the middle row) and before it ends. It reaches the
    // widths the widest figures alone give, also when a format change
    // measures every row again. fittingDone() comes once for each.
    void largeFittingYieldsBetweenPasses()
    {
        constexpr int rows = 100000;
        // The widest figure sits at i = 50000 and the next at 99999; all others are at most 999 *
        // 0.25 = 249.75. The space in "i % 1000" matters, since arg() would take "%10" for a
        // placeholder.
        const QString figures = QStringLiteral("CASE i WHEN %1 THEN -98765432109.5 WHEN %2 THEN 987654321.125 "
                                               "ELSE (i % 1000) * 0.25 END")
                                    .arg(rows / 2)
                                    .arg(rows - 1);
        // The recursive query counts from 1 to 100000 by itself, so no table of that size is
        // needed. Both figure columns use the same expression and should end up fitting the same
        // figures.
        const QString many = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                            "WHERE i < %1) SELECT '客户' AS 名称, %2 AS 金额, %2 AS 数量 FROM n")
                                 .arg(rows)
                                 .arg(figures);
        // The rows that hold the widest figures, fitted at once.
        const QString widest = QStringLiteral("SELECT '客户' AS 名称, -98765432109.5 AS 金额, 987654321.125 AS 数量 "
                                              "UNION ALL SELECT '客户', 987654321.125, -98765432109.5");
        // The grid is shown before it is bound, so there are rows on screen to fit first. The
        // steps are joined by &&, so a failed one skips the rest and fails the caller's check.
        const auto fittedGrid = [&](const QString& query, ListGrid& grid) {
            grid.gridModel()->setColumnWidthTwips(QStringLiteral("金额"), 450);
            grid.resize(400, 300);
            grid.show();
            return QTest::qWaitForWindowExposed(&grid) && grid.bind(env->db(), query) && grid.gridModel()->fetchAll();
        };
        ListGrid reference;
        QVERIFY(fittedGrid(widest, reference));
        QVERIFY(reference.figuresFitted());

        ListGrid grid;
        QSignalSpy done(&grid, &ListGrid::fittingDone);
        // Past the middle row and not yet done: the widest figure is measured.
        const auto midway = [&] {
            return !grid.figuresFitted() && grid.columnWidth(1) == reference.columnWidth(1);
        };
        // A frame asked for as each one ends, as while the user scrolls, and
        // a look at the fitting at each turn of the event loop.
        int framesMidway = 0, turnsMidway = 0;
        auto* frames = new PaintCounter(grid.viewport(), [&] {
            // midway() counts as 0 or 1. The update() that follows asks for the next frame, so
            // painting goes on for as long as the counter lives.
            framesMidway += midway();
            grid.viewport()->update();
        });
        QTimer turns;
        // A timer of 0 ms fires whenever the event loop comes round, which makes it a count of
        // free turns.
        turns.setInterval(0);
        connect(&turns, &QTimer::timeout, &grid, [&] { turnsMidway += midway(); });
        QVERIFY(fittedGrid(many, grid));
        QCOMPARE(grid.rowCount(), rows);
        QVERIFY(!grid.figuresFitted());
        // The middle row has not been measured yet. Without this, midway() could be true from the
        // start and the two counters would prove nothing.
        QVERIFY(grid.columnWidth(1) < reference.columnWidth(1));
        turns.start();
        QVERIFY(done.wait(20000));
        turns.stop();
        QCOMPARE(done.count(), 1);
        QVERIFY(grid.figuresFitted());
        QVERIFY2(turnsMidway > 0, "the event loop did not turn between two passes");
        QVERIFY2(framesMidway > 0, "no frame came between two passes");
        // Ends the chain of frames that each ask for another.
        delete frames;
        for (const int c : {1, 2})
            QCOMPARE(grid.columnWidth(c), reference.columnWidth(c));
        // i = 50000 is grid row 49999, as rows count from 0. It was never on screen, so its fit
        // comes from the passes alone.
        QCOMPARE(test::cutCell(grid, {1, 2}, rows / 2 - 1, rows / 2 - 1), QString());

        // A format that lengthens every figure: each row measured again.
        for (ListGrid* g : {&reference, &grid})
            g->gridModel()->setColumnFormat(1, QStringLiteral("#0.0000"));
        QVERIFY(reference.figuresFitted());
        QVERIFY(!grid.figuresFitted());
        QVERIFY(done.wait(20000));
        QCOMPARE(done.count(), 2);
        for (const int c : {1, 2})
            QCOMPARE(grid.columnWidth(c), reference.columnWidth(c));
        // The same figures stand in both columns, but -98765432109.5000 in column 1 is three
        // characters longer than in column 2.
        QVERIFY(grid.columnWidth(1) > grid.columnWidth(2));
    }

    void wholeRowSelectionAndCurrentRow()
    {
        ListGrid grid;
        grid.resize(600, 300);
        QVERIFY(grid.bind(env->db(), kList));
        // bind() makes the first row current without being asked.
        QCOMPARE(grid.currentRow(), 0);
        QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(grid.selectionMode(), QAbstractItemView::SingleSelection);
        // Created after bind(), so the move to row 0 is not counted.
        QSignalSpy moved(&grid, &ListGrid::currentRowChanged);
        grid.setCurrentRow(3);
        QCOMPARE(grid.currentRow(), 3);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0).at(0).toInt(), 3);
        QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
        // One selected row means every column of it, including any a user would have to scroll to.
        QCOMPARE(grid.selectionModel()->selectedIndexes().size(), grid.columnCount());
        // A reload makes the first row current again.
        QVERIFY(grid.bind(env->db(), kList));
        QCOMPARE(grid.currentRow(), 0);
    }

    void clickAndDoubleClick()
    {
        ListGrid grid;
        grid.resize(600, 300);
        QVERIFY(grid.bind(env->db(), kList));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy clicked(&grid, &ListGrid::cellClicked);
        QSignalSpy doubled(&grid, &ListGrid::cellDoubleClicked);
        // The centre of a cell in row 2, column 1. A click there must report both numbers and also
        // make the row current.
        const QPoint p = grid.visualRect(grid.gridModel()->index(2, 1)).center();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, p);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), 2);
        QCOMPARE(clicked.at(0).at(1).toInt(), 1);
        QCOMPARE(grid.currentRow(), 2);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, p);
        QCOMPARE(doubled.count(), 1);
        QCOMPARE(doubled.at(0).at(0).toInt(), 2);
    }

    void doubleClickOnEmptyListDoesNothing()
    {
        ListGrid grid;
        grid.resize(600, 300);
        QVERIFY(grid.bind(env->db(), QStringLiteral("SELECT 序号 FROM T_列表测试 WHERE 0")));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy doubled(&grid, &ListGrid::cellDoubleClicked);
        // The point is inside the viewport but no row lies under it, so there is no cell to
        // report.
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(doubled.count(), 0);
    }

    void suspendPaintingNests()
    {
        ListGrid grid;
        QVERIFY(grid.updatesEnabled());
        // Two suspensions overlap here: this one and the PaintSuspender in the inner scope.
        // Leaving the scope gives back only its own, so painting stays off until resumePainting()
        // ends the outer one.
        grid.suspendPainting();
        {
            PaintSuspender inner(grid);
            QVERIFY(!grid.updatesEnabled());
        }
        QVERIFY(!grid.updatesEnabled());
        QVERIFY(grid.isPaintingSuspended());
        grid.resumePainting();
        QVERIFY(grid.updatesEnabled());
        grid.resumePainting();   // an extra resume changes nothing
        QVERIFY(grid.updatesEnabled());
    }

    void tableWithoutQuery()
    {
        ListGridModel m;
        QVERIFY(m.bind(env->db(), kList));
        // Replaces a result that still has unread rows; the model must let go of it, or
        // fetchMore() would add rows of the old query to the new table. The second row is one
        // value short, and its missing cell reads as empty.
        m.setTable({QStringLiteral("1"), QStringLiteral("2")},
                   {{QStringLiteral("甲"), 1.5}, {QStringLiteral("乙")}});
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.columnCount(), 2);
        QVERIFY(!m.canFetchMore());
        QCOMPARE(m.text(0, 1), QStringLiteral("1.5"));
        QCOMPARE(m.text(1, 1), QString());
        // The table came from no query, so there is no statement left to report.
        QVERIFY(m.statement().isEmpty());
        m.clear();
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.columnCount(), 0);
    }
};

QTEST_MAIN(TstListGrid)
#include "tst_listgrid.moc"
