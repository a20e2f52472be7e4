// The query plans of the per-note, per-keystroke and per-pick paths. Each
// case runs the real code and records every statement the connection steps
// (SQLite's statement trace), then asks SQLite how it would run each one: a
// note table read from end to end is seconds at a business's scale.
#include "TestEnv.h"

#include "services/DanHaoRule.h"
#include "entry/NoteStore.h"
#include "entry/PriceRule.h"
#include "entry/SongHuoDan2.h"
#include "entry/StagingStore.h"
#include "masterdata/KeHuDanJiaStore.h"
#include "masterdata/KeHuStore.h"
#include "notes/NoteListStore.h"
#include "notes/SignBackStore.h"
#include "queries/QueryConditions.h"
#include "queries/StatementPrint.h"
#include "queries/StatementStore.h"
#include "queries/Statistics.h"
#include "notes/BatchPrint.h"
#include "notes/GeShiList.h"
#include "services/MainModule.h"
#include "services/PriceLookup.h"
#include "services/PrintQueries.h"
#include "vip/ConsumptionStore.h"

#include <QLineEdit>
#include <QSet>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <sqlite3.h>

using namespace orl;

namespace {

using Action = std::function<void(Database&)>;

// Called by SQLite whenever a statement starts to run. p is the statement and ctx the list given
// at registration. sqlite3_sql returns the text with its placeholders, so runs that differ only in
// bound values give the same text. SQLite expects 0 as the result.
int collect(unsigned, void* ctx, void* p, void*)
{
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
    if (sql)
        static_cast<QStringList*>(ctx)->append(QString::fromUtf8(sql));
    return 0;
}

// Every statement text the connection steps while action runs, once each.
QStringList statementsOf(Database& db, const Action& action)
{
    QStringList seen;
    // A connection has one trace callback at a time, so this would replace another one set on the
    // same connection.
    sqlite3_trace_v2(db.nativeHandle(), SQLITE_TRACE_STMT, collect, &seen);
    action(db);
    // Switched off before the function ends, since the callback holds a pointer to the local list.
    sqlite3_trace_v2(db.nativeHandle(), 0, nullptr, nullptr);
    // A statement in a loop is reported once per run, and one that fires triggers can be reported
    // several times; each text needs to be planned only once.
    seen.removeDuplicates();
    return seen;
}

// SQLite's plan of a statement, one detail line per step.
QStringList planOf(Database& db, const QString& sql)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    // An error is returned as a plan line starting with "<cannot", which the test looks for. An
    // empty plan would pass as one without scans. SQLite leaves st null in this case, so there is
    // nothing to finalize.
    if (sqlite3_prepare_v2(db.nativeHandle(), text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
        out << QStringLiteral("<cannot prepare: %1>").arg(QString::fromUtf8(sqlite3_errmsg(db.nativeHandle())));
        return out;
    }
    // The statement is only explained and not run, so it changes no data and its placeholders can
    // stay unbound. Column 3 of each row holds the readable description of the step.
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return out;
}

// The note tables and the aliases DV_统计基表 gives them.
const QSet<QString> kNoteTables{QStringLiteral("T_开单_明细"), QStringLiteral("T_开单_主信息"),
                                QStringLiteral("T_开单_明细_temp"), QStringLiteral("m"), QStringLiteral("h"),
                                // Consumption records grow by one row a sale, year after year.
                                QStringLiteral("消费概表")};

// The table a plan step reads end to end, or empty. A range or aggregate
// without a usable index shows as a SEARCH with no USING, and a walk of a
// whole index as a SEARCH through it with no constraint: scans as well.
QString scannedTable(const QString& detail)
{
    // "SCAN m" gives m, whatever follows it. "SEARCH h USING INDEX x" gives h, because nothing
    // comes after the index name. "SEARCH h USING INDEX x (a=?)" does not match, since the
    // constraint stands before the end: that is a real lookup. The word TABLE is optional, as
    // SQLite versions differ in writing it.
    static const QRegularExpression re(QStringLiteral(
        "^(?:SCAN (?:TABLE )?(\\S+)|SEARCH (?:TABLE )?(\\S+)(?: USING (?:COVERING )?INDEX \\S+)?$)"));
    const auto m = re.match(detail);
    // Only one of the two groups can have matched. The other is empty, so joining them gives the
    // table name.
    return m.hasMatch() ? m.captured(1) + m.captured(2) : QString();
}

// Three lines of quantity 1 and amount 10, matching the header's 3 and 30. They are inserted one
// after another, and the save case below counts on their line numbers following each other.
void addNote(Database& db, const QString& no, const QString& customer, const QString& state)
{
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称, 送货日期, 制单时间, 单据状态, 数量, 金额) "
                           "VALUES (?, ?, '2024-05-06', '2024-05-06 09:00:00', ?, 3, 30)"),
            {no, customer, state});
    for (int i = 0; i < 3; ++i)
        db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品编号, 产品名称, 单位, 数量, 单价, 金额) "
                               "VALUES (?, ?, ?, '个', 1, 10, 10)"),
                {no, QStringLiteral("P%1").arg(i), QStringLiteral("螺丝%1").arg(i)});
}

// key is the line number: "-1" for a new line, otherwise the number of the stored line that this
// one changes.
GridRow line(const QString& name, const QString& key)
{
    GridRow r(col::Count);
    r[col::ChanPinBianHao] = QStringLiteral("X1");
    r[col::ChanPinMingCheng] = name;
    r[col::DanWei] = QStringLiteral("个");
    r[col::ShuLiang] = QStringLiteral("2");
    r[col::DanJia] = QStringLiteral("5");
    r[col::JinE] = QStringLiteral("10");
    r[col::XuHao] = key;
    return r;
}

NoteHeader header(const QString& no)
{
    NoteHeader h;
    h.number = no;
    // This customer is not among those the test puts into the master data, so a save that
    // remembers customers meets an unknown name.
    h.customerName = QStringLiteral("新来的客户");
    h.deliveryDate = QStringLiteral("2024-05-07");
    h.createdAt = QStringLiteral("2024-05-07 10:00:00");
    h.quantity = QStringLiteral("2");
    h.amount = QStringLiteral("10");
    return h;
}

ProductRecord product()
{
    ProductRecord p;
    p.xuHao = 1;
    p.chanPinBianHao = QStringLiteral("P1");
    p.chanPinMingCheng = QStringLiteral("螺丝1");
    p.danJia = QStringLiteral("9");
    return p;
}

// Sets each longer beginning in turn, so the window reacts as it does to single keystrokes: "3.5"
// arrives as "3", "3." and "3.5".
void typeInto(QLineEdit* editor, const QString& text)
{
    for (int i = 1; i <= text.size(); ++i)
        editor->setText(text.left(i));
}

} // namespace

// Lets a std::function be a column of the test data; QTest::addColumn accepts only types known to
// the meta type system.
Q_DECLARE_METATYPE(Action)

class TstQueryPlans : public QObject {
    Q_OBJECT

private slots:
    void noNoteTableIsScanned_data();
    void noNoteTableIsScanned();
    void serialFirstNumberingReadsOnlyTheNumberIndex();
};

void TstQueryPlans::noNoteTableIsScanned_data()
{
    QTest::addColumn<Action>("action");
    // Searched for as plain text in the recorded statements. It guards against a row that passes
    // only because its path ran nothing of interest.
    QTest::addColumn<QString>("touches"); // a table the path must have read or written

    QTest::newRow("note header and lines") << Action([](Database& db) {
        NoteStore s(db);
        QSqlRecord header;
        s.header(QStringLiteral("N1"), &header);
        s.lines(QStringLiteral("N1"));
    }) << "T_开单_明细";
    QTest::newRow("entry window opens a stored note") << Action([](Database& db) {
        SongHuoDan2 w(nullptr, &db);
        w.load_data(QStringLiteral("N1"));
    }) << "T_开单_明细";
    QTest::newRow("browsing and the find") << Action([](Database& db) {
        NoteStore s(db);
        s.previousNumber(QStringLiteral("N2"));
        s.nextNumber(QStringLiteral("N1"));
        // A number that is not stored, as for a note still being written, so there is no current
        // row to start from.
        s.previousNumber(QStringLiteral("未存"));
        s.check_dh(QStringLiteral("N1"));
    }) << "T_开单_主信息";
    QTest::newRow("staging writes and reads") << Action([](Database& db) {
        StagingStore s(db);
        s.stage(line(QStringLiteral("垫片"), QStringLiteral("-1")), 1, QStringLiteral("N1"));
        // The same line again: this time the row staged by the first call is already there.
        s.stage(line(QStringLiteral("垫片"), QStringLiteral("-1")), 1, QStringLiteral("N1"));
        s.del_line(-1, QStringLiteral("N1"));
        s.del_line(1, QStringLiteral("N1"));
        s.del_line(1, QStringLiteral("N1"));
        s.check_temp_db(QStringLiteral("N1"));
        s.rows(QStringLiteral("N1"));
        // The staged lines move to N9, so the clearing after this has to name N9 and not N1.
        s.renumber(QStringLiteral("N1"), QStringLiteral("N9"));
        s.noSave(QStringLiteral("N9"));
    }) << "T_开单_明细_temp";
    QTest::newRow("typing a line into the entry window") << Action([](Database& db) {
        SongHuoDan2 w(nullptr, &db);
        w.setCurrentCell(1, col::ChanPinMingCheng);
        typeInto(w.Text3(), QStringLiteral("螺丝"));
        w.setCurrentCell(1, col::ShuLiang);
        typeInto(w.Text3(), QStringLiteral("12"));
        w.setCurrentCell(1, col::DanJia);
        typeInto(w.Text3(), QStringLiteral("3.5"));
    }) << "T_开单_明细_temp";
    QTest::newRow("pick with the last price") << Action([](Database& db) {
        // The setting decides where the price comes from. This case uses 3 and the next one 2, so
        // that the statements of both ways are recorded.
        test::setSetting(db, QStringLiteral("产品单价"), QStringLiteral("3"));
        PriceRule(db).pickCells(product(), QStringLiteral("K1"), QStringLiteral("张记五金"),
                                PriceRule::From::DropDown);
        getLastDanJia(db, QStringLiteral("张记五金"), QStringLiteral("P1"));
    }) << "DV_统计基表";
    QTest::newRow("pick with the customer price") << Action([](Database& db) {
        test::setSetting(db, QStringLiteral("产品单价"), QStringLiteral("2"));
        PriceRule(db).pickCells(product(), QStringLiteral("K1"), QStringLiteral("张记五金"),
                                PriceRule::From::Picker);
        getChanPinDanJia(db, QStringLiteral("P1"));
    }) << "DT_客户单价";
    QTest::newRow("one note's print query") << Action([](Database& db) {
        db.rows(getDaYinSQLForNote(true), {QStringLiteral("N1")});
        db.rows(getDaYinSQLForNote(false), {QStringLiteral("N1")});
        db.rows(getEXCEL_SQLForNote(true), {QStringLiteral("N1")});
    }) << "T_开单_明细";
    QTest::newRow("batch printing, per note") << Action([](Database& db) {
        // The folder is deleted when dir goes out of scope, so it has to outlive the whole print
        // run.
        QTemporaryDir dir;
        mainState().strTemplatePath = dir.filePath(QStringLiteral("template888/"));
        QString geShi, xs;
        // geShi is filled in by this call and names the format the batch is then printed with.
        GeShiList::jk2(db, nullptr, geShi, xs);
        PdfFileTarget target(dir.filePath(QStringLiteral("batch.pdf")));
        const BatchPrintResult r = BatchPrinter(db, target).run({QStringLiteral("N1")}, geShi, false);
        // A run that gave up early would record only some of its statements, and their plans would
        // show little.
        QCOMPARE(r.printed, 1);
    }) << QStringLiteral("单据状态");
    QTest::newRow("numbering") << Action([](Database& db) {
        DanHaoRule(db).getDanHao2(QStringLiteral("K1"));
    }) << "T_开单_主信息";
    QTest::newRow("older numbering") << Action([](Database& db) {
        DanHaoRule(db).getDanHao();
    }) << "T_开单_主信息";
    QTest::newRow("product drop-down") << Action([](Database& db) {
        // Asked with no text, with text, and with text again under the single customer scope,
        // since each can lead to a different statement.
        entrylists::ProductKeyFilter f;
        f.keys(db, QString(), QStringLiteral("K1"));
        f.keys(db, QStringLiteral("螺"), QStringLiteral("K1"));
        entrylists::product(db, 1);
        test::setSetting(db, QStringLiteral("产品选择范围"), QStringLiteral("单一客户产品"));
        f.clear(); // the scope is read again
        f.keys(db, QStringLiteral("螺"), QStringLiteral("K1"));
    }) << "DT_产品档案";
    QTest::newRow("customer picker") << Action([](Database& db) {
        KeHuStore s(db);
        s.search(QStringLiteral("张"));
        s.find(1);
    }) << "DT_客户档案";
    QTest::newRow("customer prices of a product") << Action([](Database& db) {
        KeHuDanJiaStore s(db);
        const BoundSql q = KeHuDanJiaStore::listQuery(QStringLiteral("P1"));
        db.rows(q.sql, q.params);
        s.exists(QStringLiteral("P1"), QStringLiteral("K1"));
        s.update(QStringLiteral("P1"), QStringLiteral("K1"), QStringLiteral("K1"), QStringLiteral("7"), QString());
    }) << "DT_客户单价";
    QTest::newRow("note list: delete and state changes") << Action([](Database& db) {
        NoteListStore s(db);
        s.setStates({QStringLiteral("N1"), QStringLiteral("N2")}, QStringLiteral("已作废"));
        s.removeNote(QStringLiteral("N2"));
    }) << "T_开单_明细";
    QTest::newRow("batch sign-back: scan and 确定") << Action([](Database& db) {
        SignBackStore s(db);
        // Two inputs that differ from the stored N1: one in lower case and one with a quote
        // inside, which must not upset the statement.
        s.lookup(QStringLiteral("n1"));
        s.lookup(QStringLiteral("N'1"));
        QVERIFY(s.signBack({{QStringLiteral("N1"), QStringLiteral("2024-06-01")}}, QStringLiteral("张会计"), nullptr,
                           nullptr));
    }) << "T_开单_主信息";
    QTest::newRow("save with remembering") << Action([](Database& db) {
        test::setSetting(db, QStringLiteral("记忆客户"), QStringLiteral("-1"));
        test::setSetting(db, QStringLiteral("记忆产品"), QStringLiteral("-1"));
        NoteStore store(db);
        StagingStore staging(db);
        // A new note, then a change and a deleted line of a stored one.
        const QList<GridRow> rows{line(QStringLiteral("新垫片"), QStringLiteral("-1"))};
        staging.stage(rows[0], 1, QStringLiteral("N7"));
        QVERIFY(store.saveDanJu(header(QStringLiteral("N7")), rows, false, QStringLiteral("1")).saved());
        // Takes the first line of N1. The other two are addressed as stored + 1 and stored + 2,
        // which holds because addNote inserted them in a row: if stored is 1, they are 2 and 3.
        const qint64 stored = db.scalar(QStringLiteral("SELECT 序号 FROM T_开单_明细 WHERE 送货单号 = 'N1'")).toLongLong();
        // The grid: the changed first line, the second gone, the third as stored.
        GridRow third(col::Count);
        third[col::ChanPinBianHao] = QStringLiteral("P2");
        third[col::ChanPinMingCheng] = QStringLiteral("螺丝2");
        third[col::DanWei] = QStringLiteral("个");
        third[col::ShuLiang] = QStringLiteral("1");
        third[col::DanJia] = QStringLiteral("10");
        third[col::JinE] = QStringLiteral("10");
        third[col::XuHao] = QString::number(stored + 2);
        const QList<GridRow> changed{line(QStringLiteral("螺丝0"), QString::number(stored)), third};
        // Changes and deletions are staged before saving, and the grid passed along has to tell
        // the same story: line one changed, line two gone, line three as stored.
        staging.stage(changed[0], 1, QStringLiteral("N1"));
        staging.del_line(stored + 1, QStringLiteral("N1"));
        NoteHeader h = header(QStringLiteral("N1"));
        // The third argument is true for a note that is already stored; N7 above was saved as new
        // with false.
        QVERIFY(store.saveDanJu(h, changed, true, QStringLiteral("1")).saved());
        QVERIFY(store.rewriteHeader(h, changed, QStringLiteral("1")).saved());
    }) << "T_开单_明细";
    QTest::newRow("a customer's month statement with subtotals") << Action([](Database& db) {
        QueryConditions c;
        c.keHuMingCheng = QStringLiteral("张记五金");
        c.songHuoRiQiFrom = QStringLiteral("2024-05-01");
        c.songHuoRiQiTo = QStringLiteral("2024-05-31");
        StatementStore s(db);
        // The table is read with the formats from the database, because the layout after it needs
        // real rows to work on.
        const StatementTable t = s.statement(where_statement(c), StatementFormats::read(db));
        subtotalLayout(t.rows, StatementFormats{});
        s.totals(where_statement(c), StatementFormats{});
        s.allFields(where_statement(c));
    }) << "T_开单_明细";
    QTest::newRow("a customer's statement printout") << Action([](Database& db) {
        QueryConditions c;
        c.songHuoRiQiFrom = QStringLiteral("2024-05-01");
        c.songHuoRiQiTo = QStringLiteral("2024-05-31");
        // The customer is passed separately and is not part of the conditions, so the month alone
        // comes from where_statement.
        const BoundSql q = StatementPrint::detailQuery(where_statement(c), QStringLiteral("张记五金"));
        db.rows(q.sql, q.params);
    }) << "T_开单_明细";
    QTest::newRow("every statistic over a month") << Action([](Database& db) {
        QueryConditions c;
        c.songHuoRiQiFrom = QStringLiteral("2024-05-01");
        c.songHuoRiQiTo = QStringLiteral("2024-05-31");
        // Goes through every statistic by number, so one added within kCount is checked without a
        // change here.
        for (int i = 0; i < statistics::kCount; ++i) {
            const BoundSql q = statistics::query(i, where_stats(c));
            db.rows(q.sql, q.params);
        }
    }) << "DV_统计基表";
    QTest::newRow("a month's statement and statistics by the tick boxes") << Action([](Database& db) {
        QueryConditions c;
        c.songHuoRiQiFrom = QStringLiteral("2024-05-01");
        c.songHuoRiQiTo = QStringLiteral("2024-05-31");
        // Two states at once, so the condition has to allow several values and its plan may differ
        // from that of a single one.
        c.checkedStates = QStringList{QStringLiteral("未打印"), QStringLiteral("已签回")};
        StatementStore(db).statement(where_by_checks(c), StatementFormats::read(db));
        for (int i = 0; i < statistics::kCount; ++i) {
            const BoundSql q = statistics::query(i, where_stats_by_checks(c));
            db.rows(q.sql, q.params);
        }
    }) << "DV_统计基表";
    QTest::newRow("the note list filtered by month, customer and product") << Action([](Database& db) {
        QueryConditions c;
        c.songHuoRiQiFrom = QStringLiteral("2024-05-01");
        c.songHuoRiQiTo = QStringLiteral("2024-05-31");
        // Run with the month alone and then with customer and product as well. Each combination
        // gives a different SQL text, and each needs its own plan.
        db.rows(filter_sql(c).sql, filter_sql(c).params);
        c.keHuMingCheng = QStringLiteral("张记");
        c.chanPinMingCheng = QStringLiteral("螺丝1");
        db.rows(filter_sql(c).sql, filter_sql(c).params);
    }) << "T_开单_明细";
    QTest::newRow("consumption register saves and lists") << Action([](Database& db) {
        vip::ConsumptionStore s(db);
        s.add(vip::Consumption{}, QStringLiteral("1"), QStringLiteral("a"));
        rows(db, vip::ConsumptionStore::recordList(QStringLiteral("1")));
    }) << "消费概表";
    QTest::newRow("consumption upload lists, marks and resets") << Action([](Database& db) {
        vip::ConsumptionStore s(db);
        // The id of the new record is needed by markSent, so the record really changes state
        // before the operator is reset.
        const QString id = s.add(vip::Consumption{}, QStringLiteral("1"), QStringLiteral("a"));
        rows(db, vip::ConsumptionStore::pendingList(QStringLiteral("1")));
        s.markSent(id);
        s.resetOperator(QStringLiteral("1"));
    }) << "消费概表";
}

void TstQueryPlans::noNoteTableIsScanned()
{
    QFETCH(Action, action);
    QFETCH(QString, touches);
    // A few rows are enough. The plan shows which index SQLite would use, and without collected
    // statistics that follows from the schema and the statement, not from how many rows there are.
    test::TestEnv env;
    Database& db = env.db();
    mainState().strYongHuID = QStringLiteral("1");
    addNote(db, QStringLiteral("N1"), QStringLiteral("张记五金"), QStringLiteral("未打印"));
    // A second note gives browsing a neighbour and the delete case a note to remove.
    addNote(db, QStringLiteral("N2"), QStringLiteral("张记五金"), QStringLiteral("已作废"));
    db.exec(QStringLiteral("INSERT INTO DT_客户档案 (客户编码, 客户名称, 拼音码) VALUES ('K1', '张记五金', 'ZJWJ')"));
    for (int i = 0; i < 3; ++i)
        db.exec(QStringLiteral("INSERT INTO DT_产品档案 (产品编号, 产品名称, 拼音码, 单价) VALUES (?, ?, 'LS', 9)"),
                {QStringLiteral("P%1").arg(i), QStringLiteral("螺丝%1").arg(i)});
    db.exec(QStringLiteral("INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES ('P1', 'K1', '8')"));

    // Recording is over when this returns, so the EXPLAIN statements below do not end up in the
    // list being checked.
    const QStringList statements = statementsOf(db, action);
    bool touched = false;
    for (const QString& sql : statements) {
        touched = touched || sql.contains(touches);
        for (const QString& step : planOf(db, sql)) {
            // A statement that cannot be planned must fail the test, as nothing would be known
            // about what it reads.
            QVERIFY2(!step.startsWith(QLatin1String("<cannot")), qPrintable(sql + QStringLiteral(": ") + step));
            // The table name from the plan can be an alias, which is why the set also holds m and
            // h. On failure the message shows the step and the statement it belongs to.
            QVERIFY2(!kNoteTables.contains(scannedTable(step)), qPrintable(step + QStringLiteral("  <-  ") + sql));
        }
    }
    // Lists everything that was recorded, to show which path the action really took.
    QVERIFY2(touched, qPrintable(statements.join(QLatin1Char('\n'))));
    QVERIFY(env.prompt.shown.isEmpty());
}

// A rule that begins with the serial has no head to seek by: it reads every
// stored number once, from the index of 送货单号 and not from the table.
void TstQueryPlans::serialFirstNumberingReadsOnlyTheNumberIndex()
{
    test::TestEnv env;
    Database& db = env.db();
    addNote(db, QStringLiteral("007SS"), QStringLiteral("张记五金"), QStringLiteral("未打印"));
    // With [NUM] in front, the stored number 007SS begins with its serial, so no fixed beginning
    // is left to search the index by.
    db.exec(QStringLiteral("UPDATE DT_单据参数 SET 参数值 = '[NUM][POST]' WHERE 参数名称 = '组合规则'"));
    // Of all statements run for the new number, only those that call orl_danhao_serial are looked
    // at below, as they are the ones reading the stored numbers.
    const QStringList statements = statementsOf(db, [](Database& d) { DanHaoRule(d).getDanHao2(QString()); });
    QStringList plans;
    for (const QString& sql : statements)
        if (sql.contains(QLatin1String("orl_danhao_serial")))
            plans << planOf(db, sql);
    // One step; SQLite names a walk of a whole index SCAN or SEARCH.
    QCOMPARE(plans.size(), 1);
    // Tied to both ends of the line: a constraint in brackets after the index name, or an index
    // that is not covering and so still needs the table, would not match.
    static const QRegularExpression whole(
        QStringLiteral("^(SCAN|SEARCH) T_开单_主信息 USING COVERING INDEX IX_开单_主信息_送货单号$"));
    QVERIFY2(whole.match(plans.first()).hasMatch(), qPrintable(plans.first()));
}

QTEST_MAIN(TstQueryPlans)
#include "tst_queryplans.moc"
