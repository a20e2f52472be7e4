#include "updater/Schema.h"

#include "platform/db/Database.h"
#include "updater/Migration.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace orl::schema {

namespace {

// Column declarations. Every text column compares without regard to case.
QString text(const QString& name)
{
    return name + QStringLiteral(" TEXT COLLATE NOCASE");
}
QString real(const QString& name)
{
    return name + QStringLiteral(" REAL");
}
QString integer(const QString& name)
{
    return name + QStringLiteral(" INTEGER");
}
QString autoKey(const QString& name)
{
    return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
}

void createTable(Database& db, const QString& table, const QStringList& columns)
{
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(QStringLiteral(", "))));
}

void createNoteTables(Database& db)
{
    // Delivery-note header, one row per note. 送货方式 comes with 2.3.
    QStringList header{autoKey(QStringLiteral("序号")),
                       text(QStringLiteral("送货单号")),
                       real(QStringLiteral("数量")),
                       real(QStringLiteral("金额")),
                       text(QStringLiteral("金额大写")),
                       text(QStringLiteral("制单时间")),
                       text(QStringLiteral("制单人")),
                       text(QStringLiteral("客户编号")),
                       text(QStringLiteral("客户名称")),
                       text(QStringLiteral("客户地址")),
                       text(QStringLiteral("联系人")),
                       text(QStringLiteral("联系电话")),
                       text(QStringLiteral("送货车号")),
                       text(QStringLiteral("送货日期")),
                       text(QStringLiteral("业务员")),
                       text(QStringLiteral("付款方式")),
                       text(QStringLiteral("合同号码")),
                       text(QStringLiteral("备注")),
                       text(QStringLiteral("单据状态"))};
    for (int i = 1; i <= 7; ++i)
        header << text(QStringLiteral("预备字段%1").arg(i));
    header << text(QStringLiteral("签回人")) << text(QStringLiteral("签回时间"))
           << text(QStringLiteral("收款人")) << text(QStringLiteral("收款时间"))
           << text(QStringLiteral("作废人")) << text(QStringLiteral("作废时间"));
    createTable(db, QStringLiteral("T_开单_主信息"), header);

    // Line columns shared by the lines and the staging table. Before 2.4 the
    // quantity is a plain number column; step 2.4 makes it REAL.
    const QStringList lineBody{text(QStringLiteral("送货单号")),
                               text(QStringLiteral("产品编号")),
                               text(QStringLiteral("产品名称")),
                               text(QStringLiteral("规格")),
                               text(QStringLiteral("单位")),
                               QStringLiteral("数量 NUMERIC"),
                               real(QStringLiteral("单价")),
                               real(QStringLiteral("金额")),
                               text(QStringLiteral("备注")),
                               real(QStringLiteral("成本价")),
                               text(QStringLiteral("产品类别"))};
    createTable(db, QStringLiteral("T_开单_明细"), QStringList{autoKey(QStringLiteral("序号"))} + lineBody);
    // Staged lines: 序号 is set by the entry window (stored line key or a
    // negative temporary key), 行号 = -1 marks a deletion.
    createTable(db, QStringLiteral("T_开单_明细_temp"),
                QStringList{integer(QStringLiteral("序号")), integer(QStringLiteral("行号"))} + lineBody);
}

void createMasterTables(Database& db)
{
    // 客户编码 comes with 2.2.
    createTable(db, QStringLiteral("DT_客户档案"),
                {autoKey(QStringLiteral("编号")), text(QStringLiteral("客户名称")), text(QStringLiteral("简称")),
                 text(QStringLiteral("地址")), text(QStringLiteral("联系人")), text(QStringLiteral("联系电话")),
                 text(QStringLiteral("送货车号")), text(QStringLiteral("业务员")), text(QStringLiteral("付款方式")),
                 text(QStringLiteral("传真")), text(QStringLiteral("email")), text(QStringLiteral("手机")),
                 text(QStringLiteral("备注")), text(QStringLiteral("拼音码")), text(QStringLiteral("客户类型"))});
    // 折扣, 颜色, 备用字段1..7 come with 2.4.
    createTable(db, QStringLiteral("DT_产品档案"),
                {autoKey(QStringLiteral("序号")), text(QStringLiteral("产品编号")), text(QStringLiteral("拼音码")),
                 text(QStringLiteral("产品名称")), text(QStringLiteral("规格")), text(QStringLiteral("单位")),
                 real(QStringLiteral("单价")), real(QStringLiteral("成本价")), text(QStringLiteral("产品类别")),
                 text(QStringLiteral("备注")), text(QStringLiteral("状态"))});
    createTable(db, QStringLiteral("DT_业务员"),
                {autoKey(QStringLiteral("编号")), text(QStringLiteral("姓名")), text(QStringLiteral("电话"))});
    createTable(db, QStringLiteral("DT_基础资料"),
                {autoKey(QStringLiteral("序号")), text(QStringLiteral("名称")), text(QStringLiteral("类别"))});
    createTable(db, QStringLiteral("DT_打印格式"),
                {autoKey(QStringLiteral("编号")), text(QStringLiteral("格式名称")), QStringLiteral("文件 BLOB"),
                 text(QStringLiteral("默认"))});
}

void createAdminTables(Database& db)
{
    // The company row is addressed as 序号 = 1; the window writes the key.
    createTable(db, QStringLiteral("DT_公司资料"),
                {QStringLiteral("序号 INTEGER PRIMARY KEY"), text(QStringLiteral("公司全称")),
                 text(QStringLiteral("公司简称")), text(QStringLiteral("英文名")), text(QStringLiteral("地址")),
                 text(QStringLiteral("主页")), text(QStringLiteral("电话")), text(QStringLiteral("传真")),
                 text(QStringLiteral("邮箱")), text(QStringLiteral("开户银行")), text(QStringLiteral("银行账户")),
                 text(QStringLiteral("税务号")), QStringLiteral("公司标志 BLOB")});
    createTable(db, QStringLiteral("用户表"),
                {autoKey(QStringLiteral("YongHuID")), text(QStringLiteral("YongHuMing")), text(QStringLiteral("MiMa"))});
    createTable(db, QStringLiteral("软件功能表"),
                {QStringLiteral("模块编号 INTEGER PRIMARY KEY"), text(QStringLiteral("功能模块")),
                 text(QStringLiteral("权限名称"))});
    createTable(db, QStringLiteral("权限表"),
                {integer(QStringLiteral("YongHuID")), integer(QStringLiteral("模块编号")), text(QStringLiteral("允许"))});
    createTable(db, QStringLiteral("自动编号"), {integer(QStringLiteral("id"))});
    createTable(db, QStringLiteral("版本号"), {text(QStringLiteral("BanBenHao"))});
}

void createConsumptionTables(Database& db)
{
    createTable(db, QStringLiteral("客户"),
                {text(QStringLiteral("Kid")), text(QStringLiteral("XingMing")), text(QStringLiteral("XingBie")),
                 text(QStringLiteral("DianHua")), integer(QStringLiteral("Yid")), real(QStringLiteral("JiFen"))});
    createTable(db, QStringLiteral("消费项目表"),
                {text(QStringLiteral("XiangMuId")), text(QStringLiteral("XiangMuMC")), text(QStringLiteral("PYM"))});
    createTable(db, QStringLiteral("消费概表"),
                {text(QStringLiteral("id")), text(QStringLiteral("MingCheng")), real(QStringLiteral("JinE")),
                 text(QStringLiteral("ShiJian")), text(QStringLiteral("Kid")), text(QStringLiteral("XingMing")),
                 text(QStringLiteral("YongHuMing")), text(QStringLiteral("YongHuID")),
                 QStringLiteral("ZhuangTai INTEGER DEFAULT 0")});
}

void insertShippedRows(Database& db)
{
    db.exec(QStringLiteral("INSERT INTO 用户表 (YongHuID, YongHuMing, MiMa) VALUES (?, ?, ?)"),
            {1, administratorName(), initialPassword()});

    // The catalogue of guarded functions: every (area, right) pair that the
    // permission check is asked about.
    struct Function {
        const char* area;
        const char* right;
    };
    static const Function catalogue[] = {
        {"客户档案", "增加"},     {"客户档案", "修改"},     {"客户档案", "删除"},
        {"产品档案", "增加"},     {"产品档案", "修改"},     {"产品档案", "删除"},
        {"送货单列表", "修改单据"}, {"送货单列表", "删除单据"}, {"送货单列表", "导出EXCEL"},
        {"送货开单", "填制单据"},   {"对账单", "浏览"},       {"对账单", "打印"},
        {"对账单", "导出EXCEL"},   {"汇总统计", "浏览"},     {"汇总统计", "导出EXCEL"},
    };
    int number = 0;
    for (const Function& f : catalogue)
        db.exec(QStringLiteral("INSERT INTO 软件功能表 (模块编号, 功能模块, 权限名称) VALUES (?, ?, ?)"),
                {++number, QString::fromUtf8(f.area), QString::fromUtf8(f.right)});

    // No version yet: the migration steps bring it to the current one.
    db.exec(QStringLiteral("INSERT INTO 版本号 (BanBenHao) VALUES (?)"), {QStringLiteral("")});
    // The counter holds the last number handed out; the first call gives 1.
    db.exec(QStringLiteral("INSERT INTO 自动编号 (id) VALUES (0)"));
    db.exec(QStringLiteral("INSERT INTO DT_公司资料 (序号, 公司全称, 公司简称, 英文名, 地址, 主页, 电话, 传真, 邮箱, "
                           "开户银行, 银行账户, 税务号) VALUES (1, '', '', '', '', '', '', '', '', '', '', '')"));
}

} // namespace

QString administratorName()
{
    return QStringLiteral("系统管理员");
}

QString initialPassword()
{
    return QStringLiteral("736");
}

void createBaseSchema(Database& db)
{
    Transaction tx(db);
    createNoteTables(db);
    createMasterTables(db);
    createAdminTables(db);
    createConsumptionTables(db);
    insertShippedRows(db);
    tx.commit();
}

void createViews(Database& db)
{
    Transaction tx(db);
    db.exec(QStringLiteral("DROP VIEW IF EXISTS DV_送货单列表"));
    db.exec(QStringLiteral("DROP VIEW IF EXISTS DV_统计基表"));

    // One row per note, newest first (as the filtered list orders it).
    // 制单时间 is stored as 'yyyy-MM-dd HH:mm:ss' text already.
    db.exec(QStringLiteral(
        "CREATE VIEW DV_送货单列表 AS "
        "SELECT 序号, 送货单号, 送货日期, 客户名称, 数量, 金额, 制单时间 AS 制单日期, 单据状态 "
        "FROM T_开单_主信息 ORDER BY 序号 DESC"));

    // One row per note line with its header. 送货年月 is 'yyyy-MM' of the
    // delivery date; 成本 = quantity x cost price, 利润 = amount - 成本.
    db.exec(QStringLiteral(
        "CREATE VIEW DV_统计基表 AS "
        "SELECT m.序号 AS 序号, m.送货单号 AS 送货单号, "
        "m.产品编号 AS 产品编号, m.产品名称 AS 产品名称, m.规格 AS 规格, m.单位 AS 单位, "
        "m.数量 AS 数量, m.单价 AS 单价, m.金额 AS 金额, m.备注 AS 备注, m.成本价 AS 成本价, "
        "m.产品类别 AS 产品类别, m.折扣 AS 折扣, m.颜色 AS 颜色, "
        "m.备用字段1 AS 备用字段1, m.备用字段2 AS 备用字段2, m.备用字段3 AS 备用字段3, "
        "m.备用字段4 AS 备用字段4, m.备用字段5 AS 备用字段5, m.备用字段6 AS 备用字段6, "
        "m.备用字段7 AS 备用字段7, "
        "h.送货日期 AS 送货日期, h.制单时间 AS 制单时间, h.制单人 AS 制单人, h.单据状态 AS 单据状态, "
        "h.客户编号 AS 客户编号, h.客户名称 AS 客户名称, h.客户地址 AS 客户地址, "
        "h.联系人 AS 联系人, h.联系电话 AS 联系电话, h.合同号码 AS 合同号码, "
        "h.付款方式 AS 付款方式, h.业务员 AS 业务员, h.送货车号 AS 送货车号, h.送货方式 AS 送货方式, "
        "h.备注 AS 单据备注, "
        "substr(h.送货日期, 1, 7) AS 送货年月, "
        "IFNULL(m.数量, 0) * IFNULL(m.成本价, 0) AS 成本, "
        "IFNULL(m.金额, 0) - IFNULL(m.数量, 0) * IFNULL(m.成本价, 0) AS 利润 "
        "FROM T_开单_明细 AS m INNER JOIN T_开单_主信息 AS h ON m.送货单号 = h.送货单号"));

    createIndexes(db);
    tx.commit();
}

void createIndexes(Database& db)
{
    // Every column a per-note, per-keystroke or per-pick query seeks by. At
    // a business's scale (hundreds of thousands of notes, millions of lines)
    // a scan of either note table is seconds, not milliseconds.
    static const char* const indexes[][3] = {
        // The numbering rule's range seek, loading and existence checks.
        {"IX_开单_主信息_送货单号", "T_开单_主信息", "送货单号"},
        {"IX_开单_主信息_送货日期", "T_开单_主信息", "送货日期"},
        // The last price and the per-customer lists; a customer's statement
        // seeks its dates, so it does not grow with the customer's history.
        {"IX_开单_主信息_客户名称_送货日期", "T_开单_主信息", "客户名称, 送货日期"},
        // A note's lines; 序号 is the rowid, so they come in line order.
        {"IX_开单_明细_送货单号", "T_开单_明细", "送货单号"},
        // The last price walks one product's lines by note number from the
        // newest and stops at the customer's first one.
        {"IX_开单_明细_产品编号", "T_开单_明细", "产品编号, 送货单号"},
        // Staged lines are found by note number and line key.
        {"IX_开单_明细_temp_送货单号", "T_开单_明细_temp", "送货单号, 序号"},
        // Remembering looks customers and products up by name; the
        // drop-down's customer scope finds a customer's prices by code; the
        // price lookups find a product by code (the lists a customer's
        // prices limit say ORDER BY 序号, so they keep entry order).
        {"IX_客户档案_客户名称", "DT_客户档案", "客户名称"},
        {"IX_产品档案_产品名称", "DT_产品档案", "产品名称"},
        {"IX_产品档案_产品编号", "DT_产品档案", "产品编号"},
        {"IX_客户单价_客户编码", "DT_客户单价", "客户编码"},
    };
    // Its leading column is the index above.
    db.exec(QStringLiteral("DROP INDEX IF EXISTS IX_开单_主信息_客户名称"));
    // The numbering reads the index of 送货单号 alone: these served a seek by
    // length and by what follows the leading digits, which it no longer makes.
    db.exec(QStringLiteral("DROP INDEX IF EXISTS IX_开单_主信息_单号长度"));
    db.exec(QStringLiteral("DROP INDEX IF EXISTS IX_开单_主信息_单号尾"));
    for (const auto& ix : indexes)
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                    .arg(QString::fromUtf8(ix[0]), QString::fromUtf8(ix[1]), QString::fromUtf8(ix[2])));

    // Consumption records: the register and the upload list one operator's
    // rows (the upload only the unsent ones); the upload marks a row by its
    // record number, which the counter makes unique. A file that already
    // holds a duplicate number keeps a plain index rather than failing.
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_消费概表_YongHuID ON 消费概表 (YongHuID, ZhuangTai)"));
    const bool duplicateIds =
        db.scalar(QStringLiteral("SELECT 1 FROM 消费概表 GROUP BY id HAVING COUNT(*) > 1 LIMIT 1")).isValid();
    db.exec(QStringLiteral("CREATE %1INDEX IF NOT EXISTS IX_消费概表_id ON 消费概表 (id)")
                .arg(duplicateIds ? QString() : QStringLiteral("UNIQUE ")));
}

bool createFreshDatabase(const QString& path, QString* error)
{
    Database db;
    if (!db.create(path, error))
        return false;
    const QString file = db.fileName();
    QString reason;
    try {
        createBaseSchema(db);
        // The steps bring the shipped print formats with them.
        if (!update_db(db, &reason) && reason.isEmpty())
            reason = QStringLiteral("数据库升级失败");
    } catch (const DbError& e) {
        reason = e.text();
    }
    if (reason.isEmpty())
        return true;
    if (error)
        *error = reason;
    db.close();
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-journal"));
    return false;
}

} // namespace orl::schema
