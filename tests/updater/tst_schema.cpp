// A fresh database: every table and column, the shipped and default rows,
// the column conventions, and the two views over a small fixture.
#include "platform/db/Database.h"
#include "updater/Migration.h"
#include "updater/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sqlite3.h>

using namespace orl;

namespace {

// Both ends count: seq("预备字段", 1, 7) gives the seven names 预备字段1 to 预备字段7. A start above the end
// gives an empty list.
QStringList seq(const QString& prefix, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << prefix + QString::number(i);
    return out;
}

// Nine columns: 折扣, 颜色 and 备用字段1 to 备用字段7. DT_产品档案, both line tables and the expected rows of
// DT_表字段 are built from this list, so a change here moves all of those expectations together. Its
// order counts for the line tables and for DT_表字段, which are compared unsorted.
QStringList lineSpares()
{
    return QStringList{QStringLiteral("折扣"), QStringLiteral("颜色")} + seq(QStringLiteral("备用字段"), 1, 7);
}

// Turns a result into nested string lists that one QCOMPARE can check whole, so an extra or
// missing row fails as well as a wrong value. NULL becomes "<null>"; toString() alone would make
// it look like an empty string. Rows come in the order of the query, so a query for several rows
// needs its ORDER BY.
QList<QStringList> rowsAsText(Database& db, const QString& sql)
{
    QList<QStringList> out;
    for (const QSqlRecord& r : db.rows(sql)) {
        QStringList row;
        for (int i = 0; i < r.count(); ++i)
            row << (r.value(i).isNull() ? QStringLiteral("<null>") : r.value(i).toString());
        out << row;
    }
    return out;
}

// Takes the names from the query's record and not from a fetched row, so it also works for a view
// that returns nothing. The names keep the order of the select list.
QStringList recordNames(Database& db, const QString& sql)
{
    QSqlQuery q = db.run(sql);
    QStringList out;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    return out;
}

} // namespace

// All slots but the last two work on the one database made by initTestCase. Slots run in
// declaration order, but one can also be run alone by name, so none may rely on rows another has
// left: those that write to the shared database do so in a transaction and roll it back.
class TestSchema : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyTableAndColumn_data();
    void everyTableAndColumn();
    void lineTablesKeepTheirColumnOrder();
    void columnConventions();
    void shippedRows();
    void defaultSettingRows();
    void catalogueHoldsEveryCheckedPair();
    void noteListView();
    void statisticsView();
    void refusesExistingFile();
    void newdbToolRefusesExistingFile();

private:
    // Declared before m_db and therefore destroyed after it: the Database object is gone by the
    // time the folder with its file is deleted.
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
};

// Creates the file through the schema code and then opens it with a Database of the test's own.
// When a check fails here, Qt Test runs none of the other slots, so they can use m_db without
// testing it for null.
void TestSchema::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString file = m_dir.filePath(QStringLiteral("db.mdb"));
    QString error;
    QVERIFY2(schema::createFreshDatabase(file, &error), qPrintable(error));
    m_db = std::make_unique<Database>();
    QVERIFY2(m_db->open(file, &error), qPrintable(error));
}

// One data row for each table except T_开单_明细 and T_开单_明细_temp, which have a test of their own
// because their order matters. The order of names within a list is free here, but the list has to
// be complete: a column too many in the database fails just like a missing one.
void TestSchema::everyTableAndColumn_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");

    // 26 named columns and seven spares make 33. The same seven spares are expected again in
    // defaultSettingRows, as the header's rows in DT_表字段, so a change to their number has to be
    // made in both places.
    QTest::newRow("T_开单_主信息")
        << QStringLiteral("T_开单_主信息")
        << (QStringList{QStringLiteral("序号"), QStringLiteral("送货单号"), QStringLiteral("数量"),
                        QStringLiteral("金额"), QStringLiteral("金额大写"), QStringLiteral("制单时间"),
                        QStringLiteral("制单人"), QStringLiteral("客户编号"), QStringLiteral("客户名称"),
                        QStringLiteral("客户地址"), QStringLiteral("联系人"), QStringLiteral("联系电话"),
                        QStringLiteral("送货车号"), QStringLiteral("送货日期"), QStringLiteral("业务员"),
                        QStringLiteral("付款方式"), QStringLiteral("合同号码"), QStringLiteral("备注"),
                        QStringLiteral("单据状态"), QStringLiteral("送货方式"), QStringLiteral("签回人"),
                        QStringLiteral("签回时间"), QStringLiteral("收款人"), QStringLiteral("收款时间"),
                        QStringLiteral("作废人"), QStringLiteral("作废时间")}
            + seq(QStringLiteral("预备字段"), 1, 7));
    QTest::newRow("DT_客户档案")
        << QStringLiteral("DT_客户档案")
        << QStringList{QStringLiteral("编号"), QStringLiteral("客户编码"), QStringLiteral("客户名称"),
                       QStringLiteral("简称"), QStringLiteral("地址"), QStringLiteral("联系人"),
                       QStringLiteral("联系电话"), QStringLiteral("送货车号"), QStringLiteral("业务员"),
                       QStringLiteral("付款方式"), QStringLiteral("传真"), QStringLiteral("email"),
                       QStringLiteral("手机"), QStringLiteral("备注"), QStringLiteral("拼音码"),
                       QStringLiteral("客户类型")};
    // Eleven columns of its own and the nine from lineSpares() make 20.
    QTest::newRow("DT_产品档案")
        << QStringLiteral("DT_产品档案")
        << (QStringList{QStringLiteral("序号"), QStringLiteral("产品编号"), QStringLiteral("拼音码"),
                        QStringLiteral("产品名称"), QStringLiteral("规格"), QStringLiteral("单位"),
                        QStringLiteral("单价"), QStringLiteral("成本价"), QStringLiteral("产品类别"),
                        QStringLiteral("备注"), QStringLiteral("状态")}
            + lineSpares());
    QTest::newRow("DT_业务员") << QStringLiteral("DT_业务员")
                            << QStringList{QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("电话")};
    QTest::newRow("DT_基础资料") << QStringLiteral("DT_基础资料")
                              << QStringList{QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("类别")};
    QTest::newRow("DT_客户单价")
        << QStringLiteral("DT_客户单价")
        << QStringList{QStringLiteral("产品编号"), QStringLiteral("客户编码"), QStringLiteral("单价"),
                       QStringLiteral("备注"), QStringLiteral("预备字段1"), QStringLiteral("预备字段2"),
                       QStringLiteral("预备字段3")};
    QTest::newRow("DT_单据参数") << QStringLiteral("DT_单据参数")
                              << QStringList{QStringLiteral("编号"), QStringLiteral("参数名称"),
                                             QStringLiteral("参数值"), QStringLiteral("参数说明")};
    // The number of 预备字段 columns differs by table: five here, three in DT_客户单价 and seven in
    // T_开单_主信息.
    QTest::newRow("DT_打印参数") << QStringLiteral("DT_打印参数")
                              << (QStringList{QStringLiteral("编号"), QStringLiteral("参数名称"),
                                              QStringLiteral("参数值"), QStringLiteral("参数说明")}
                                  + seq(QStringLiteral("预备字段"), 1, 5));
    QTest::newRow("DT_表字段") << QStringLiteral("DT_表字段")
                            << QStringList{QStringLiteral("序号"), QStringLiteral("表名"), QStringLiteral("字段名"),
                                           QStringLiteral("显示名"), QStringLiteral("显示"), QStringLiteral("列宽")};
    QTest::newRow("DT_打印格式") << QStringLiteral("DT_打印格式")
                              << QStringList{QStringLiteral("编号"), QStringLiteral("格式名称"),
                                             QStringLiteral("文件"), QStringLiteral("默认")};
    QTest::newRow("DT_公司资料")
        << QStringLiteral("DT_公司资料")
        << QStringList{QStringLiteral("序号"), QStringLiteral("公司全称"), QStringLiteral("公司简称"),
                       QStringLiteral("英文名"), QStringLiteral("地址"), QStringLiteral("主页"),
                       QStringLiteral("电话"), QStringLiteral("传真"), QStringLiteral("邮箱"),
                       QStringLiteral("开户银行"), QStringLiteral("银行账户"), QStringLiteral("税务号"),
                       QStringLiteral("公司标志")};
    QTest::newRow("用户表") << QStringLiteral("用户表")
                         << QStringList{QStringLiteral("YongHuID"), QStringLiteral("YongHuMing"),
                                        QStringLiteral("MiMa")};
    QTest::newRow("软件功能表") << QStringLiteral("软件功能表")
                           << QStringList{QStringLiteral("模块编号"), QStringLiteral("功能模块"),
                                          QStringLiteral("权限名称")};
    QTest::newRow("权限表") << QStringLiteral("权限表")
                         << QStringList{QStringLiteral("YongHuID"), QStringLiteral("模块编号"),
                                        QStringLiteral("允许")};
    QTest::newRow("自动编号") << QStringLiteral("自动编号") << QStringList{QStringLiteral("id")};
    QTest::newRow("版本号") << QStringLiteral("版本号") << QStringList{QStringLiteral("BanBenHao")};
    QTest::newRow("客户") << QStringLiteral("客户")
                        << QStringList{QStringLiteral("Kid"), QStringLiteral("XingMing"), QStringLiteral("XingBie"),
                                       QStringLiteral("DianHua"), QStringLiteral("Yid"), QStringLiteral("JiFen")};
    QTest::newRow("消费项目表") << QStringLiteral("消费项目表")
                           << QStringList{QStringLiteral("XiangMuId"), QStringLiteral("XiangMuMC"),
                                          QStringLiteral("PYM")};
    QTest::newRow("消费概表")
        << QStringLiteral("消费概表")
        << QStringList{QStringLiteral("id"), QStringLiteral("MingCheng"), QStringLiteral("JinE"),
                       QStringLiteral("ShiJian"), QStringLiteral("Kid"), QStringLiteral("XingMing"),
                       QStringLiteral("YongHuMing"), QStringLiteral("YongHuID"), QStringLiteral("ZhuangTai")};
}

// Existence is checked first, so that a missing table is reported by its name and not as a
// difference between two column lists. Both lists are then sorted, which leaves the physical
// column order out of the comparison.
void TestSchema::everyTableAndColumn()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QVERIFY2(m_db->tableExists(table), qPrintable(table));
    QStringList actual = m_db->columns(table);
    QStringList expected = columns;
    actual.sort();
    expected.sort();
    QCOMPARE(actual, expected);
}

// Compares the columns unsorted, as the database returns them. 序号, the eleven names of the body
// and the nine spares make 21 columns; the temp table has 行号 directly after 序号 and so 22. A column
// added at another place, or to just one of the two tables, fails here.
void TestSchema::lineTablesKeepTheirColumnOrder()
{
    const QStringList body{QStringLiteral("送货单号"), QStringLiteral("产品编号"), QStringLiteral("产品名称"),
                           QStringLiteral("规格"),     QStringLiteral("单位"),     QStringLiteral("数量"),
                           QStringLiteral("单价"),     QStringLiteral("金额"),     QStringLiteral("备注"),
                           QStringLiteral("成本价"),   QStringLiteral("产品类别")};
    QCOMPARE(m_db->columns(QStringLiteral("T_开单_明细")),
             QStringList{QStringLiteral("序号")} + body + lineSpares());
    QCOMPARE(m_db->columns(QStringLiteral("T_开单_明细_temp")),
             QStringList({QStringLiteral("序号"), QStringLiteral("行号")}) + body + lineSpares());
}

// Checks in three steps: the collation of the text columns of every table found, the declared type
// and autoincrement flag of chosen columns, and finally the behaviour these promise, by inserting,
// deleting and searching.
void TestSchema::columnConventions()
{
    // The collation and the autoincrement flag of a column are read through SQLite's own metadata
    // function, which needs the raw connection handle.
    sqlite3* h = m_db->nativeHandle();
    QVERIFY(h);
    // Returns false when the table or column does not exist. The flag it reports is true for a
    // column declared AUTOINCREMENT, not for every integer primary key.
    auto meta = [h](const QString& table, const QString& column, QString* type, QString* coll, bool* autoinc) {
        const char* t = nullptr;
        const char* c = nullptr;
        int notNull = 0, pk = 0, ai = 0;
        // The UTF-8 temporaries live until the end of this full expression, long enough for the
        // call. The strings behind t and c belong to SQLite and stay valid just until its next
        // call, which is why they are copied into QStrings at once, with null read as empty.
        const int rc = sqlite3_table_column_metadata(h, "main", table.toUtf8().constData(),
                                                     column.toUtf8().constData(), &t, &c, &notNull, &pk, &ai);
        *type = QString::fromUtf8(t ? t : "");
        *coll = QString::fromUtf8(c ? c : "");
        *autoinc = ai != 0;
        return rc == SQLITE_OK;
    };

    // Every text column compares without regard to case.
    const auto tables = m_db->rows(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    // Without a lower bound an empty table list would skip the loop below and pass. The query
    // leaves out views by their type and SQLite's own tables, such as the sqlite_sequence that
    // AUTOINCREMENT needs, by their name.
    QVERIFY(tables.size() >= 19);
    for (const QSqlRecord& t : tables) {
        const QString table = t.value(0).toString();
        for (const QString& column : m_db->columns(table)) {
            QString type, coll;
            bool ai = false;
            QVERIFY(meta(table, column, &type, &coll, &ai));
            // Columns of other declared types are passed over. A text column declared without a
            // collation reports SQLite's default, BINARY, and fails with its table, column and
            // collation in the message.
            if (type.contains(QLatin1String("TEXT"), Qt::CaseInsensitive))
                QVERIFY2(coll.compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0,
                         qPrintable(table + QLatin1Char('.') + column + QLatin1Char(' ') + coll));
        }
    }

    // The names are plain UTF-8 literals, so each use goes through QString::fromUtf8.
    struct Expect {
        const char* table;
        const char* column;
        const char* type;
        bool autoinc;
    };
    // The rows with true are the numbered keys. Quantities, prices and amounts have to be REAL:
    // SQLite then stores even a bound integer as a floating-point number, so the fixture's
    // quantity 2 is kept as 2.0.
    const Expect expects[] = {
        {"T_开单_主信息", "序号", "INTEGER", true},  {"T_开单_明细", "序号", "INTEGER", true},
        {"T_开单_明细", "数量", "REAL", false},      {"T_开单_明细_temp", "数量", "REAL", false},
        {"T_开单_明细", "单价", "REAL", false},      {"T_开单_明细", "金额", "REAL", false},
        {"T_开单_明细", "成本价", "REAL", false},    {"T_开单_主信息", "数量", "REAL", false},
        {"T_开单_主信息", "金额", "REAL", false},    {"DT_产品档案", "单价", "REAL", false},
        {"DT_产品档案", "成本价", "REAL", false},    {"DT_客户档案", "编号", "INTEGER", true},
        {"DT_产品档案", "序号", "INTEGER", true},     {"DT_业务员", "编号", "INTEGER", true},
        {"DT_基础资料", "序号", "INTEGER", true},     {"DT_打印格式", "编号", "INTEGER", true},
        {"DT_单据参数", "编号", "INTEGER", true},     {"DT_表字段", "序号", "INTEGER", true},
        {"DT_打印参数", "编号", "INTEGER", true},     {"用户表", "YongHuID", "INTEGER", true},
        {"DT_打印格式", "文件", "BLOB", false},       {"DT_公司资料", "公司标志", "BLOB", false},
        {"消费概表", "JinE", "REAL", false},
    };
    for (const Expect& e : expects) {
        QString type, coll;
        bool ai = false;
        const QString where = QString::fromUtf8(e.table) + QLatin1Char('.') + QString::fromUtf8(e.column);
        // A false result means the column is missing, and the message names it. It has to be
        // checked before type and ai are looked at, as they say nothing about a column that was
        // not found.
        QVERIFY2(meta(QString::fromUtf8(e.table), QString::fromUtf8(e.column), &type, &coll, &ai), qPrintable(where));
        QVERIFY2(type.compare(QString::fromUtf8(e.type), Qt::CaseInsensitive) == 0, qPrintable(where + ": " + type));
        QVERIFY2(ai == e.autoinc, qPrintable(where));
    }

    // A deleted key is not handed out again, and text matches regardless of case.
    Transaction tx(*m_db);
    // AUTOINCREMENT remembers the highest key ever used. If Zhang gets 1 and is deleted, Li must
    // get 2; a plain integer key takes the largest present key plus one and would give Li 1 again,
    // in a table that is empty once more.
    m_db->exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES ('Zhang')"));
    const qint64 first = m_db->lastInsertId();
    m_db->exec(QStringLiteral("DELETE FROM DT_业务员 WHERE 编号 = ?"), {first});
    m_db->exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES ('Li')"));
    QCOMPARE(m_db->lastInsertId(), first + 1);
    // The search for LI finds the row through the column's NOCASE collation, while the result is
    // still spelled Li: only the comparison ignores case, the stored text keeps it. NOCASE folds
    // the ASCII letters alone.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT 姓名 FROM DT_业务员 WHERE 姓名 = ?"), {QStringLiteral("LI")}).toString(),
             QStringLiteral("Li"));
    // Takes back the rows and the advanced key counter too, since SQLite keeps that counter in an
    // ordinary table that takes part in the transaction.
    m_db->rollback();
}

// Compares whole tables where rows are shipped and counts zero where none may be, so a row left
// behind in a new database is noticed as well as one that is missing.
void TestSchema::shippedRows()
{
    QCOMPARE(rowsAsText(*m_db, QStringLiteral("SELECT YongHuID, YongHuMing, MiMa FROM 用户表")),
             (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("系统管理员"), QStringLiteral("736")}}));
    QCOMPARE(rowsAsText(*m_db, QStringLiteral("SELECT BanBenHao FROM 版本号")),
             (QList<QStringList>{{QStringLiteral("2.4")}}));
    // A new database must already be at the version the migration leads to. The line above fixes
    // the same version as a literal, so a new schema version means changing that text too, and the
    // one in newdbToolRefusesExistingFile.
    QCOMPARE(schema::readVersion(*m_db), schema::currentVersion());
    // The counter table starts with one row holding 0, not without a row.
    QCOMPARE(rowsAsText(*m_db, QStringLiteral("SELECT id FROM 自动编号")), (QList<QStringList>{{QStringLiteral("0")}}));
    // The single company row exists from the start, with number 1 and a NULL logo. The size is
    // compared before first() is called because a failing QCOMPARE leaves the function, and
    // first() must not be called on an empty list.
    const auto company = m_db->rows(QStringLiteral("SELECT * FROM DT_公司资料"));
    QCOMPARE(company.size(), 1);
    QCOMPARE(company.first().value(QStringLiteral("序号")).toInt(), 1);
    QVERIFY(company.first().value(QStringLiteral("公司标志")).isNull());
    // A table name cannot be bound as an SQL parameter, so it is put into the statement text; the
    // names come from this fixed list.
    for (const char* empty : {"权限表", "T_开单_主信息", "T_开单_明细", "T_开单_明细_temp", "DT_客户档案",
                              "DT_产品档案", "DT_客户单价", "消费概表"})
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromUtf8(empty))).toInt(), 0);
    // The shipped print formats: the delivery note, marked default, and the
    // same note without prices.
    QCOMPARE(rowsAsText(*m_db, QStringLiteral("SELECT 格式名称, 默认 FROM DT_打印格式 ORDER BY 编号")),
             (QList<QStringList>{{QStringLiteral("送货单"), QStringLiteral("1")},
                                 {QStringLiteral("送货单(不含价格)"), QString()}}));
    // For a BLOB, length() counts bytes, and for NULL it is NULL, which fails the comparison. So
    // the count is 2 only when both formats really carry a file of more than 1000 bytes.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM DT_打印格式 WHERE length(文件) > 1000")).toInt(), 2);
}

// Three tables of defaults, each read in the order of its key. The order of the expected lists is
// therefore part of the check: a setting inserted in the middle fails although no value has
// changed.
void TestSchema::defaultSettingRows()
{
    // Twenty pairs of name and value, compared as text, so a value such as 001 has to keep its
    // leading zeros.
    const QList<QStringList> documentSettings{
        {QStringLiteral("前缀"), QStringLiteral("KD")},
        {QStringLiteral("后缀"), QStringLiteral("SS")},
        {QStringLiteral("起始编号"), QStringLiteral("001")},
        {QStringLiteral("连接符"), QStringLiteral("-")},
        {QStringLiteral("组合规则"), QStringLiteral("[YYYY][MM][LINK][NUM]")},
        {QStringLiteral("可修改单号"), QStringLiteral("-1")},
        {QStringLiteral("数量格式"), QStringLiteral("#0")},
        {QStringLiteral("单价格式"), QStringLiteral("#0.00")},
        {QStringLiteral("金额格式"), QStringLiteral("#0.00")},
        {QStringLiteral("单重格式"), QStringLiteral("#0.00")},
        {QStringLiteral("重量格式"), QStringLiteral("#0.00")},
        {QStringLiteral("负数颜色"), QStringLiteral("255")},
        {QStringLiteral("金额四舍五入"), QStringLiteral("-1")},
        {QStringLiteral("重量四舍五入"), QStringLiteral("-1")},
        {QStringLiteral("打印单价"), QStringLiteral("-1")},
        {QStringLiteral("打印金额"), QStringLiteral("-1")},
        {QStringLiteral("打印总金额"), QStringLiteral("-1")},
        {QStringLiteral("备注显示方式"), QStringLiteral("设为空白")},
        {QStringLiteral("产品选择范围"), QStringLiteral("所有产品")},
        {QStringLiteral("产品单价"), QStringLiteral("1")},
    };
    QCOMPARE(rowsAsText(*m_db, QStringLiteral("SELECT 参数名称, 参数值 FROM DT_单据参数 ORDER BY 编号")),
             documentSettings);
    // The descriptions are NULL in all twenty rows; an empty string in one of them would bring the
    // count down to 19. A new setting therefore needs an entry in the list above and a new number
    // here.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM DT_单据参数 WHERE 参数说明 IS NULL")).toInt(), 20);

    // The QString() entries stand for empty strings: rowsAsText would show a NULL value as
    // "<null>", and the comparison would fail.
    QCOMPARE(rowsAsText(*m_db, QStringLiteral("SELECT 参数名称, 参数值 FROM DT_打印参数 ORDER BY 编号")),
             (QList<QStringList>{{QStringLiteral("显示单价"), QStringLiteral("0")},
                                 {QStringLiteral("制单人"), QString()},
                                 {QStringLiteral("附注"), QString()},
                                 {QStringLiteral("几联及颜色"), QString()}}));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM DT_打印参数 WHERE 参数值 IS NULL")).toInt(), 0);

    // Expected rows of DT_表字段, built instead of written out: table, field, shown name equal to the
    // field name, an empty 显示 and the width 0. The line table's fields come first and the header's
    // follow, as the rows are read by 序号.
    QList<QStringList> fields;
    const QString lines = QStringLiteral("T_开单_明细");
    const QString header = QStringLiteral("T_开单_主信息");
    // Not the same list as the body in lineTablesKeepTheirColumnOrder: 序号 is in and 送货单号 is left
    // out.
    for (const QString& f : QStringList{QStringLiteral("序号"), QStringLiteral("产品编号"), QStringLiteral("产品名称"),
                                        QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("数量"),
                                        QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("备注"),
                                        QStringLiteral("成本价"), QStringLiteral("产品类别")}
                                + lineSpares())
        fields << QStringList{lines, f, f, QString(), QStringLiteral("0")};
    for (const QString& f : seq(QStringLiteral("预备字段"), 1, 7))
        fields << QStringList{header, f, f, QString(), QStringLiteral("0")};
    // Checks the built expectation itself: 11 named and 9 spare line fields and 7 header fields
    // make 27. A change to lineSpares() or to the range of seq() shows here before the database is
    // compared.
    QCOMPARE(fields.size(), 27);
    QCOMPARE(rowsAsText(*m_db, QStringLiteral("SELECT 表名, 字段名, 显示名, 显示, 列宽 FROM DT_表字段 ORDER BY 序号")),
             fields);
}

// Three checks together show that 软件功能表 holds exactly these fifteen pairs: each pair is found
// once, the module numbers all differ, and the table has no further rows.
void TestSchema::catalogueHoldsEveryCheckedPair()
{
    const QList<QPair<QString, QString>> pairs{
        {QStringLiteral("送货开单"), QStringLiteral("填制单据")},
        {QStringLiteral("送货单列表"), QStringLiteral("修改单据")},
        {QStringLiteral("送货单列表"), QStringLiteral("删除单据")},
        {QStringLiteral("送货单列表"), QStringLiteral("导出EXCEL")},
        {QStringLiteral("客户档案"), QStringLiteral("增加")},
        {QStringLiteral("客户档案"), QStringLiteral("修改")},
        {QStringLiteral("客户档案"), QStringLiteral("删除")},
        {QStringLiteral("产品档案"), QStringLiteral("增加")},
        {QStringLiteral("产品档案"), QStringLiteral("修改")},
        {QStringLiteral("产品档案"), QStringLiteral("删除")},
        {QStringLiteral("对账单"), QStringLiteral("浏览")},
        {QStringLiteral("对账单"), QStringLiteral("打印")},
        {QStringLiteral("对账单"), QStringLiteral("导出EXCEL")},
        {QStringLiteral("汇总统计"), QStringLiteral("浏览")},
        {QStringLiteral("汇总统计"), QStringLiteral("导出EXCEL")},
    };
    // A set drops duplicates, so its size equals the number of pairs only if every pair has a
    // number of its own. 权限表 refers to a function by 模块编号 alone, so with a shared number one entry
    // there would apply to two functions.
    QSet<int> numbers;
    for (const auto& p : pairs) {
        const auto found = m_db->rows(QStringLiteral("SELECT 模块编号 FROM 软件功能表 WHERE 功能模块 = ? AND 权限名称 = ?"),
                                      {p.first, p.second});
        QVERIFY2(found.size() == 1, qPrintable(p.first + QLatin1Char('/') + p.second));
        numbers.insert(found.first().value(0).toInt());
    }
    QCOMPARE(numbers.size(), int(pairs.size()));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM 软件功能表")).toInt(), int(pairs.size()));
}

namespace {

// Two notes, the first with two lines and the second void with one.
void insertFixtureNotes(Database& db)
{
    // The header totals agree with the note's two lines below: 2.5 + 2 = 4.5 pieces and 25 + 20 =
    // 45.
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 数量, 金额, 制单时间, 制单人, 客户编号, 客户名称, "
                           "送货日期, 业务员, 送货车号, 单据状态) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("202403-001"), 4.5, 45.0, QStringLiteral("2024-03-05 09:10:11"), QStringLiteral("张三"),
             QStringLiteral("7"), QStringLiteral("甲公司"), QStringLiteral("2024-03-06"), QStringLiteral("李四"),
             QStringLiteral("粤A1"), QStringLiteral("未打印")});
    // The void note has the same customer name as the first and, in its line, the same product P1.
    // Queries by customer and product thus find both, and only 单据状态 tells them apart.
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 数量, 金额, 制单时间, 客户名称, 送货日期, 单据状态) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("202404-001"), 1.0, 8.0, QStringLiteral("2024-04-01 08:00:00"), QStringLiteral("甲公司"),
             QStringLiteral("2024-04-01"), QStringLiteral("已作废")});
    // A line belongs to its header through 送货单号, so the numbers bound below have to match those of
    // the headers.
    const QString line = QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品编号, 产品名称, 规格, 数量, 单价, 金额, "
                                        "成本价, 产品类别) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    db.exec(line, {QStringLiteral("202403-001"), QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("M6"),
                   2.5, 10.0, 25.0, 6.0, QStringLiteral("五金")});
    // The empty QVariant binds NULL as the cost price, the case for which statisticsView expects a
    // cost of 0.
    db.exec(line, {QStringLiteral("202403-001"), QStringLiteral("P2"), QStringLiteral("垫片"), QString(), 2, 10.0,
                   20.0, QVariant(), QStringLiteral("五金")});
    db.exec(line, {QStringLiteral("202404-001"), QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("M6"),
                   1, 8.0, 8.0, 6.0, QStringLiteral("五金")});
}

} // namespace

void TestSchema::noteListView()
{
    Transaction tx(*m_db);
    insertFixtureNotes(*m_db);
    // The names are compared in order and completely. The view gives the header's 制单时间 the name
    // 制单日期, which is why the creation time is read under that name below.
    QCOMPARE(recordNames(*m_db, QStringLiteral("SELECT * FROM DV_送货单列表")),
             (QStringList{QStringLiteral("序号"), QStringLiteral("送货单号"), QStringLiteral("送货日期"),
                          QStringLiteral("客户名称"), QStringLiteral("数量"), QStringLiteral("金额"),
                          QStringLiteral("制单日期"), QStringLiteral("单据状态")}));
    // One row per note (not per line), newest first.
    const auto rows = m_db->rows(QStringLiteral("SELECT * FROM DV_送货单列表"));
    // The query has no ORDER BY, so the order checked next has to come from the view itself. A
    // view that joined the lines would return three rows here.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).value(QStringLiteral("送货单号")).toString(), QStringLiteral("202404-001"));
    QCOMPARE(rows.at(1).value(QStringLiteral("送货单号")).toString(), QStringLiteral("202403-001"));
    QCOMPARE(rows.at(1).value(QStringLiteral("制单日期")).toString(), QStringLiteral("2024-03-05 09:10:11"));
    QCOMPARE(rows.at(1).value(QStringLiteral("送货日期")).toString(), QStringLiteral("2024-03-06"));
    QCOMPARE(rows.at(1).value(QStringLiteral("数量")).toDouble(), 4.5);
    QCOMPARE(rows.at(1).value(QStringLiteral("金额")).toDouble(), 45.0);
    // The list's default query leaves void notes out.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM DV_送货单列表 WHERE 单据状态 <> '已作废'")).toInt(), 1);
    m_db->rollback();
}

// Reads the view line by line first, then through a grouped query and a price lookup. The void
// note is in the fixture so that these two can go wrong if they count it.
void TestSchema::statisticsView()
{
    Transaction tx(*m_db);
    insertFixtureNotes(*m_db);
    // Only the presence of these 22 columns is required. Their order is free and the view may have
    // more, unlike the list view, whose columns are compared exactly.
    const QStringList names = recordNames(*m_db, QStringLiteral("SELECT * FROM DV_统计基表"));
    for (const char* c : {"送货单号", "送货日期", "制单时间", "制单人", "单据状态", "客户编号", "客户名称", "合同号码",
                          "付款方式", "业务员", "送货车号", "送货年月", "产品编号", "产品名称", "规格", "产品类别",
                          "单价", "成本价", "数量", "金额", "成本", "利润"})
        QVERIFY2(names.contains(QString::fromUtf8(c)), c);

    // One row per line, with its header's columns.
    const auto lines = m_db->rows(QStringLiteral(
        "SELECT 送货单号, 客户名称, 业务员, 送货年月, 数量, 金额, 成本, 利润 FROM DV_统计基表 ORDER BY 序号"));
    // The line of the void note is among the three: the view does not filter by state, so each
    // query over it has to exclude void notes for itself.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0).value(1).toString(), QStringLiteral("甲公司"));
    QCOMPARE(lines.at(0).value(2).toString(), QStringLiteral("李四"));
    // Year and month as text of a fixed form, which puts the lines of one month into one group and
    // sorts by time.
    QCOMPARE(lines.at(0).value(3).toString(), QStringLiteral("2024-03"));
    QCOMPARE(lines.at(0).value(4).toDouble(), 2.5);
    QCOMPARE(lines.at(0).value(6).toDouble(), 15.0);   // 2.5 x 6
    QCOMPARE(lines.at(0).value(7).toDouble(), 10.0);   // 25 - 15
    QCOMPARE(lines.at(1).value(6).toDouble(), 0.0);    // no cost price: no cost
    QCOMPARE(lines.at(1).value(7).toDouble(), 20.0);
    QCOMPARE(lines.at(2).value(3).toString(), QStringLiteral("2024-04"));

    // The statistics group over it; the last-price lookup skips void notes.
    const auto byMonth = m_db->rows(QStringLiteral(
        "SELECT 客户编号, 客户名称, 送货年月, sum(数量), sum(金额), sum(成本), sum(利润) FROM DV_统计基表 "
        "WHERE 1=1 AND 单据状态 <> '已作废' GROUP BY 客户编号, 客户名称, 送货年月"));
    // With the void note left out, April 2024 has no lines and only the March group remains.
    QCOMPARE(byMonth.size(), 1);
    QCOMPARE(byMonth.first().value(3).toDouble(), 4.5);
    QCOMPARE(byMonth.first().value(4).toDouble(), 45.0);
    // The profits of the two March lines, 10 + 20; quantity and amount are 2.5 + 2 and 25 + 20.
    QCOMPARE(byMonth.first().value(6).toDouble(), 30.0);
    // Sorting by note number downwards puts the latest note first. Without the condition on the
    // state that would be 202404-001 with the price 8; skipping it leads to 202403-001 and 10.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT 单价 FROM DV_统计基表 WHERE 产品编号 = ? AND 客户名称 = ? "
                                         "AND 单据状态 <> '已作废' ORDER BY 送货单号 DESC LIMIT 1"),
                          {QStringLiteral("P1"), QStringLiteral("甲公司")})
                 .toDouble(),
             10.0);
    m_db->rollback();
}

// A refusal has three parts: the result is false, the error text is filled in, and the file keeps
// its bytes.
void TestSchema::refusesExistingFile()
{
    const QString file = m_dir.filePath(QStringLiteral("existing.mdb"));
    {
        // The inner block ends the QFile, which writes out its buffer and closes the file, so that
        // createFreshDatabase meets a file that really has content.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    QString error;
    QVERIFY(!schema::createFreshDatabase(file, &error));
    QVERIFY(!error.isEmpty());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
}

// Runs the command-line tool twice on the same path: the first run has to create the database, the
// second has to refuse it with exit code 1.
void TestSchema::newdbToolRefusesExistingFile()
{
    const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/newdb"));
    // The tool is looked for beside the test's own folder, under ../bin. A build without it skips
    // the test instead of failing it.
    if (!QFileInfo::exists(tool))
        QSKIP("the newdb tool is not built in this build folder");

    const QString file = m_dir.filePath(QStringLiteral("tool.mdb"));
    // execute() waits for the tool to end and returns its exit code. A tool that cannot be started
    // or that crashes gives a negative value, so it passes for neither the 0 here nor the 1 below.
    QCOMPARE(QProcess::execute(tool, {file}), 0);
    Database made;
    QString error;
    QVERIFY2(made.open(file, &error), qPrintable(error));
    QCOMPARE(schema::readVersion(made), QStringLiteral("2.4"));
    // This row marks the database: a second run that made the file anew would lose it, and the
    // count at the end would be 0 instead of 1.
    made.exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES ('kept')"));
    // Closed before the second run, so that the tool's refusal cannot be due to a connection this
    // test still holds.
    made.close();

    QCOMPARE(QProcess::execute(tool, {file}), 1);
    QVERIFY(made.open(file, &error));
    QCOMPARE(made.scalar(QStringLiteral("SELECT count(*) FROM DT_业务员")).toInt(), 1);
}

// Runs on a QCoreApplication, as nothing here needs a display. The moc file is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
