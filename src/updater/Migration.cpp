/*
 * Brings an existing database to the current schema through ordered version steps. updateDatabase
 * opens one outer transaction, reads the recorded version, runs the steps above it, rebuilds views
 * and indexes, may add print formats, and commits last. The steps pass their statements to
 * runStep, which writes the version after them and turns a DbError into false plus a text. The
 * order is binding: later steps write to tables that 2.0 creates, and the views and indexes name
 * columns and tables that the steps add.
 */
#include "updater/Migration.h"

#include "platform/db/Database.h"
#include "services/VersionInfo.h"
#include "updater/Schema.h"
#include "updater/ShippedFormats.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <optional>
#include <QSqlRecord>

namespace orl::schema {

namespace {

// Doubling an inner quote keeps it part of the name: a"b becomes "a""b". Rebuilding needs this
// because its names come from the database itself.
QString quoteId(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// A Jet text(n) column: the length is recorded in the declared type;
// text compares without regard to case.
QString textColumn(const QString& name, int length)
{
    // SQLite does not enforce the length; TEXT(50) only gives the column text affinity. The name
    // goes in unquoted, so it must be a plain identifier.
    return QStringLiteral("%1 TEXT(%2) COLLATE NOCASE").arg(name).arg(length);
}

// Existing rows read NULL in the new columns. SQLite refuses a column that is already there, so a
// step using this cannot be applied twice to the same table.
void addTextColumns(Database& db, const QString& table, const QStringList& names, int length)
{
    // SQLite adds one column per statement; the step's transaction keeps
    // them together.
    for (const QString& n : names)
        db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, textColumn(n, length)));
}

// Nine names: the two fixed ones and 备用字段1 to 备用字段7. Steps 2.0 and 2.4 both use the list and
// DV_统计基表 selects the same names from the lines, so a change here alters old steps and must suit
// the view.
QStringList spareLineColumns()
{
    QStringList out{QStringLiteral("折扣"), QStringLiteral("颜色")};
    for (int i = 1; i <= 7; ++i)
        out << QStringLiteral("备用字段%1").arg(i);
    return out;
}

void insertDocumentSetting(Database& db, const QString& name, const QString& value)
{
    db.exec(QStringLiteral("INSERT INTO DT_单据参数 (参数名称, 参数值) VALUES (?, ?)"), {name, value});
}

void insertPrintSetting(Database& db, const QString& name, const QString& value)
{
    db.exec(QStringLiteral("INSERT INTO DT_打印参数 (参数名称, 参数值) VALUES (?, ?)"), {name, value});
}

// The display name starts out equal to the field name, and the width is stored as text like the
// other values.
void insertFieldRow(Database& db, const QString& table, const QString& field)
{
    db.exec(QStringLiteral("INSERT INTO DT_表字段 (表名, 字段名, 显示名, 显示, 列宽) VALUES (?, ?, ?, ?, ?)"),
            {table, field, field, QStringLiteral(""), QStringLiteral("0")});
}

// Decides which rebuilt columns get COLLATE NOCASE. TEXT(50) qualifies; REAL and NUMERIC do not.
bool hasTextAffinity(const QString& declaredType)
{
    const QString t = declaredType.toUpper();
    return t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT"));
}

// Sets PRAGMA legacy_alter_table for the life of the object, so that a
// table rename neither rewrites nor checks the views that name the table.
class LegacyAlter {
public:
    explicit LegacyAlter(Database& db) : m_db(db)
    {
        m_old = m_db.scalar(QStringLiteral("PRAGMA legacy_alter_table")).toInt();
        m_db.run(QStringLiteral("PRAGMA legacy_alter_table=ON"));
    }
    ~LegacyAlter()
    {
        try {
            m_db.run(m_old ? QStringLiteral("PRAGMA legacy_alter_table=ON")
                           : QStringLiteral("PRAGMA legacy_alter_table=OFF"));
        } catch (...) {
            // A destructor must not throw; the pragma lasts only as long as
            // this connection, which the migration closes anyway.
        }
    }
    LegacyAlter(const LegacyAlter&) = delete;
    LegacyAlter& operator=(const LegacyAlter&) = delete;

private:
    Database& m_db;
    int m_old = 0;
};

// Changes the declared type of one column. SQLite cannot alter a column's
// type in place, so the table is rebuilt: a copy with the new type receives
// every row (values, keys), the old table is dropped and the copy takes its
// name; indexes, triggers and the AUTOINCREMENT counter are carried over.
// Runs inside the caller's transaction.
void changeColumnType(Database& db, const QString& table, const QString& column, const QString& newType)
{
    const QString oldSql =
        db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table})
            .toString();
    if (oldSql.isEmpty())
        throw DbError(QStringLiteral("no such table: %1").arg(table));
    const bool autoIncrement = oldSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);

    const QList<QSqlRecord> cols = db.rows(
        QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid"),
        {table});
    // pk is 0 outside the key, otherwise the column's place in it, counted from 1. A key such as
    // (产品编号, 客户编码) gives 1 and 2, so pkCount is 2 and the key is written as a table constraint.
    int pkCount = 0;
    for (const QSqlRecord& c : cols)
        if (c.value(4).toInt() > 0)
            ++pkCount;

    QStringList defs, names;
    QList<QPair<int, QString>> pkColumns;
    bool found = false;
    for (const QSqlRecord& c : cols) {
        const QString name = c.value(0).toString();
        QString type = c.value(1).toString();
        if (name.compare(column, Qt::CaseInsensitive) == 0) {
            type = newType;
            found = true;
        }
        QString def = quoteId(name);
        if (!type.isEmpty())
            def += QLatin1Char(' ') + type;
        const int pk = c.value(4).toInt();
        // A lone key is declared on its own column because SQLite accepts AUTOINCREMENT only
        // there, and only with type INTEGER. If the key column itself gets another type, the
        // keyword is left out, or CREATE TABLE would fail.
        if (pk > 0 && pkCount == 1) {
            def += QStringLiteral(" PRIMARY KEY");
            if (autoIncrement && type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                def += QStringLiteral(" AUTOINCREMENT");
        } else if (pk > 0) {
            pkColumns.append({pk, quoteId(name)});
        }
        if (c.value(2).toInt() != 0)
            def += QStringLiteral(" NOT NULL");
        if (!c.value(3).isNull())
            def += QStringLiteral(" DEFAULT ") + c.value(3).toString();
        if (hasTextAffinity(type))
            def += QStringLiteral(" COLLATE NOCASE");
        defs << def;
        names << quoteId(name);
    }
    if (!found)
        throw DbError(QStringLiteral("no such column: %1.%2").arg(table, column));
    if (!pkColumns.isEmpty()) {
        // Key order can differ from column order. For PRIMARY KEY (b, a) in a table listing a
        // first, the loop collects a with 2 and b with 1, and sorting restores (b, a).
        std::sort(pkColumns.begin(), pkColumns.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList keys;
        for (const auto& k : pkColumns)
            keys << k.second;
        defs << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    }

    // Dropping the table also drops its indexes and triggers, so their SQL must be collected
    // first. Indexes SQLite makes itself for a key have NULL sql and cannot be created by
    // statement.
    QStringList dependents;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', "
                                                      "'trigger') AND tbl_name = ? AND sql IS NOT NULL"),
                                       {table}))
        dependents << r.value(0).toString();

    // Read before the drop, which also deletes the table's counter row. sqlite_sequence exists
    // only once some AUTOINCREMENT table has been created.
    QVariant oldSeq;
    if (autoIncrement && db.tableExists(QStringLiteral("sqlite_sequence")))
        oldSeq = db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table});

    const QString copy = table + QStringLiteral("__rebuild");
    const QString columnList = names.join(QStringLiteral(", "));
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteId(copy), defs.join(QStringLiteral(", "))));
    // Naming the columns on both sides pairs them by name and carries the key values over. The new
    // type's affinity applies on insert: with REAL, 3 becomes 3.0, while text that is not a number
    // stays text.
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(quoteId(copy), columnList, quoteId(table)));
    db.exec(QStringLiteral("DROP TABLE %1").arg(quoteId(table)));
    {
        // After the drop, views naming the table point at nothing, and a normal rename would stop
        // on them. The inner block ends the setting right after the rename.
        LegacyAlter legacy(db);
        db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteId(copy), quoteId(table)));
    }
    // This waits for the rename because the saved statements name the table by its original name.
    for (const QString& sql : dependents)
        db.exec(sql);
    // Keep the AUTOINCREMENT counter where it was, so a deleted key is never
    // handed out again.
    if (oldSeq.isValid() && !oldSeq.isNull()) {
        // With keys up to 10 and row 10 deleted, the copy's counter stands at 9 and the old one at
        // 10; MAX keeps 10, so the next key is 11. No updated row means the copy has no counter
        // yet, as can happen with an empty table, and one is inserted.
        if (db.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?"), {oldSeq, table}) == 0)
            db.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, oldSeq});
    }
}

// Runs one step: its statements and the version update in one transaction.
template <typename Body>
bool runStep(Database& db, const QString& version, QString* error, Body body)
{
    // The version is written after the body and inside the same transaction, so it cannot run
    // ahead of the schema. Only DbError becomes a false result; other exceptions pass through to
    // the caller.
    try {
        Transaction tx(db);
        body();
        writeVersion(db, version);
        tx.commit();
        return true;
    } catch (const DbError& e) {
        if (error)
            *error = e.text();
        return false;
    }
}

const QString kLines = QStringLiteral("T_开单_明细");
const QString kStaging = QStringLiteral("T_开单_明细_temp");
const QString kHeader = QStringLiteral("T_开单_主信息");

} // namespace

// updateDatabase checks this before looking at the steps, so it must match the last entry of
// migrationSteps. If it lagged behind, a database at the last step's version would be taken for a
// newer program's.
QString currentVersion()
{
    return knownDatabaseVersion();
}

bool isVersionText(const QString& version)
{
    // Accepts "2" and "2.10.1"; rejects "2.", ".4" and "v2".
    static const QRegularExpression re(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return version.isEmpty() || re.match(version).hasMatch();
}

QString readVersion(Database& db, const QString& fallback)
{
    // Both results are trimmed, so blanks around a stored version do not make isVersionText reject
    // it.
    QSqlQuery q = db.run(QStringLiteral("SELECT BanBenHao FROM 版本号"));
    if (q.next())
        return q.value(0).toString().trimmed();
    return fallback.trimmed();
}

void writeVersion(Database& db, const QString& version)
{
    // exec gives the number of rows changed; 0 means the table is empty.
    if (db.exec(QStringLiteral("UPDATE 版本号 SET BanBenHao = ?"), {version}) == 0)
        db.exec(QStringLiteral("INSERT INTO 版本号 (BanBenHao) VALUES (?)"), {version});
}

bool update_db_20(Database& db, QString* error)
{
    return runStep(db, QStringLiteral("2.0"), error, [&db] {
        db.exec(QStringLiteral("CREATE TABLE DT_单据参数 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, %1, %2, %3)")
                    .arg(textColumn(QStringLiteral("参数名称"), 100), textColumn(QStringLiteral("参数值"), 50),
                         textColumn(QStringLiteral("参数说明"), 50)));
        db.exec(QStringLiteral("CREATE TABLE DT_表字段 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, %1, %2, %3, %4, %5)")
                    .arg(textColumn(QStringLiteral("表名"), 50), textColumn(QStringLiteral("字段名"), 50),
                         textColumn(QStringLiteral("显示名"), 50), textColumn(QStringLiteral("显示"), 50),
                         textColumn(QStringLiteral("列宽"), 50)));
        // Lines and staging table share their line columns, so they are extended together.
        addTextColumns(db, kLines, spareLineColumns(), 50);
        addTextColumns(db, kStaging, spareLineColumns(), 50);

        static const char* const settings[][2] = {
            {"前缀", "KD"},         {"后缀", "SS"},         {"起始编号", "001"},
            {"连接符", "-"},        {"组合规则", "[YYYY][MM][LINK][NUM]"},
            {"可修改单号", "-1"},   {"数量格式", "#0"},     {"单价格式", "#0.00"},
            {"金额格式", "#0.00"},  {"单重格式", "#0.00"},  {"重量格式", "#0.00"},
            {"负数颜色", "255"},    {"金额四舍五入", "-1"}, {"重量四舍五入", "-1"},
        };
        for (const auto& s : settings)
            insertDocumentSetting(db, QString::fromUtf8(s[0]), QString::fromUtf8(s[1]));

        // These eleven existing columns, the nine spare ones and four header fields make 24 rows.
        static const char* const lineFields[] = {"序号", "产品编号", "产品名称", "规格", "单位", "数量", "单价",
                                                 "金额", "备注", "成本价", "产品类别"};
        for (const char* f : lineFields)
            insertFieldRow(db, kLines, QString::fromUtf8(f));
        for (const QString& f : spareLineColumns())
            insertFieldRow(db, kLines, f);
        for (int i = 1; i <= 4; ++i)
            insertFieldRow(db, kHeader, QStringLiteral("预备字段%1").arg(i));
    });
}

bool update_db_22(Database& db, QString* error)
{
    return runStep(db, QStringLiteral("2.2"), error, [&db] {
        // Text columns here ignore case, so the key does too: "a1" and "A1" count as the same
        // code, and a second price for that product and customer is refused.
        db.exec(QStringLiteral("CREATE TABLE DT_客户单价 (%1, %2, %3, %4, %5, %6, %7, PRIMARY KEY (产品编号, 客户编码))")
                    .arg(textColumn(QStringLiteral("产品编号"), 50), textColumn(QStringLiteral("客户编码"), 50),
                         textColumn(QStringLiteral("单价"), 100), textColumn(QStringLiteral("备注"), 100),
                         textColumn(QStringLiteral("预备字段1"), 50), textColumn(QStringLiteral("预备字段2"), 50),
                         textColumn(QStringLiteral("预备字段3"), 50)));
        QStringList printCols{textColumn(QStringLiteral("参数名称"), 50), textColumn(QStringLiteral("参数值"), 50),
                              textColumn(QStringLiteral("参数说明"), 50)};
        for (int i = 1; i <= 5; ++i)
            printCols << textColumn(QStringLiteral("预备字段%1").arg(i), 50);
        db.exec(QStringLiteral("CREATE TABLE DT_打印参数 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, %1)")
                    .arg(printCols.join(QStringLiteral(", "))));
        addTextColumns(db, QStringLiteral("DT_客户档案"), {QStringLiteral("客户编码")}, 50);

        static const char* const settings[][2] = {
            {"打印单价", "-1"},          {"打印金额", "-1"},         {"打印总金额", "-1"},
            {"备注显示方式", "设为空白"}, {"产品选择范围", "所有产品"}, {"产品单价", "1"},
        };
        for (const auto& s : settings)
            insertDocumentSetting(db, QString::fromUtf8(s[0]), QString::fromUtf8(s[1]));

        insertPrintSetting(db, QStringLiteral("显示单价"), QStringLiteral("0"));
        insertPrintSetting(db, QStringLiteral("制单人"), QStringLiteral(""));
        insertPrintSetting(db, QStringLiteral("附注"), QStringLiteral(""));
        insertPrintSetting(db, QStringLiteral("几联及颜色"), QStringLiteral(""));
    });
}

bool update_db_23(Database& db, QString* error)
{
    return runStep(db, QStringLiteral("2.3"), error, [&db] {
        addTextColumns(db, kHeader, {QStringLiteral("送货方式")}, 50);
        // Continues the rows 1 to 4 from step 2.0, so the catalogue lists each of the seven once.
        for (int i = 5; i <= 7; ++i)
            insertFieldRow(db, kHeader, QStringLiteral("预备字段%1").arg(i));
    });
}

bool update_db_24(Database& db, QString* error)
{
    return runStep(db, QStringLiteral("2.4"), error, [&db] {
        // Only the lines table has an AUTOINCREMENT key to carry over; the staging table has no
        // key, so the counter part is skipped for it.
        changeColumnType(db, kLines, QStringLiteral("数量"), QStringLiteral("REAL"));
        changeColumnType(db, kStaging, QStringLiteral("数量"), QStringLiteral("REAL"));
        addTextColumns(db, QStringLiteral("DT_产品档案"), spareLineColumns(), 50);
    });
}

// The order must stay ascending: updateDatabase runs the list from front to back and reports the
// last step run as the new version.
const QList<MigrationStep>& migrationSteps()
{
    static const QList<MigrationStep> steps{
        {QStringLiteral("2.0"), &update_db_20},
        {QStringLiteral("2.2"), &update_db_22},
        {QStringLiteral("2.3"), &update_db_23},
        {QStringLiteral("2.4"), &update_db_24},
    };
    return steps;
}

UpdateResult updateDatabase(Database& db, const QString& fallbackVersion)
{
    UpdateResult r;
    // One transaction from the version read to the version row: a failure
    // or a kill at any point leaves the database at its old version and
    // shape, and the next run starts from there again.
    std::optional<Transaction> tx;
    try {
        // The optional lets the transaction begin inside this try block yet live until the
        // function returns. Each early return below destroys it uncommitted.
        tx.emplace(db);
        r.versionBefore = readVersion(db, fallbackVersion);
    } catch (const DbError& e) {
        r.error = QStringLiteral("读取数据库版本号失败：%1").arg(e.text());
        return r;
    }
    r.versionAfter = r.versionBefore;
    if (!isVersionText(r.versionBefore)) {
        r.error = QStringLiteral("无法识别的数据库版本号：%1").arg(r.versionBefore);
        return r;
    }
    if (compareVersions(r.versionBefore, currentVersion()) > 0) {
        // Made by a newer program: nothing here knows its schema.
        r.ok = true;
        return r;
    }
    QStringList stepsRun;
    for (const MigrationStep& step : migrationSteps()) {
        // A database at "2.2" skips 2.0 and 2.2 and runs 2.3 and 2.4.
        if (compareVersions(r.versionBefore, step.version) >= 0)
            continue;
        QString reason;
        // The step's own transaction is nested in tx, and its failure undoes the earlier steps as
        // well, so nothing more may run here.
        if (!step.run(db, &reason)) {
            r.failedStep = step.version;
            r.error = QStringLiteral("数据库升级到 %1 版失败：%2").arg(step.version, reason);
            return r;
        }
        stepsRun << step.version;
    }
    try {
        // Runs even when no step did, so changed view definitions and new indexes reach a database
        // already at the current version.
        createViews(db);
    } catch (const DbError& e) {
        r.error = QStringLiteral("创建查询视图失败：%1").arg(e.text());
        return r;
    }
    try {
        // An old database has no print format of ours: it gets the shipped
        // ones, as a fresh database does, so its notes can be printed.
        if (!stepsRun.isEmpty() && !db.scalar(QStringLiteral("SELECT 1 FROM DT_打印格式 LIMIT 1")).isValid())
            insertShippedFormats(db);
        tx->commit();
    } catch (const DbError& e) {
        r.error = QStringLiteral("数据库升级失败：%1").arg(e.text());
        return r;
    }
    // Filled in only after the commit, so a failed result lists no steps and keeps versionAfter
    // equal to versionBefore.
    r.stepsRun = stepsRun;
    if (!stepsRun.isEmpty())
        r.versionAfter = stepsRun.last();
    r.ok = true;
    return r;
}

bool update_db(Database& db, QString* error, const QString& fallbackVersion)
{
    const UpdateResult r = updateDatabase(db, fallbackVersion);
    // On success *error is left untouched. createFreshDatabase depends on this, since it takes an
    // empty reason as success.
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

} // namespace orl::schema
