/*
 * Generates a large sales database from a fixed random seed, keeps one finished file per shape in
 * a cache folder, and hands benchmark programs a private copy opened as the program's connection.
 * fiveYearDatabase builds or finds the cached file, openFiveYearProgramDatabase copies and opens
 * it, and FiveYearProgram wraps both for window benchmarks. The rest measures: Bare and the
 * readRows overloads time plain SQL, StatementRecorder logs what a connection executes, and Sample
 * reduces timings to printed table rows. The generator works on the raw SQLite handle to keep bulk
 * inserts cheap, while the reading helpers go through QSqlQuery as the grid does.
 */
#include "FiveYearData.h"

#include "masterdata/ChanPinStore.h"
#include "masterdata/MasterCommon.h"
#include "platform/db/Database.h"
#include "services/DanHaoRule.h"
#include "services/DaXie.h"
#include "services/MainModule.h"
#include "services/Pinyin.h"
#include "updater/Schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QWidget>
#include <QWindow>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace orl::bench {

namespace {

// Raise when the generated data changes, so cached files are rebuilt.
constexpr int kGeneratorVersion = 4;

// The environment variable wins over the temporary folder. The folder is created on each call,
// which does nothing when it is already there.
QString cacheFolder()
{
    const QString set = qEnvironmentVariable("ORLESKNOTE_BENCH_CACHE");
    const QString folder = set.isEmpty() ? QDir(QDir::tempPath()).filePath(QStringLiteral("orlesknote-bench")) : set;
    QDir().mkpath(folder);
    return folder;
}

// The generator version is part of the name, so raising it makes the lookup miss older files and a
// new one is built beside them. The default shape gives
// v4-200000notes-5years-2000customers-20000products.mdb.
QString cachePath(const FiveYearShape& s)
{
    return QDir(cacheFolder())
        .filePath(QStringLiteral("v%1-%2notes-%3years-%4customers-%5products.mdb")
                      .arg(kGeneratorVersion)
                      .arg(s.notes)
                      .arg(s.years)
                      .arg(s.customers)
                      .arg(s.products));
}

// The generator picks from these lists by index arithmetic, so adding, removing or reordering an
// entry changes the generated names and calls for a higher kGeneratorVersion. The sizes matter
// too: 10 cities x 20 trades x 10 kinds make the 2,000 distinct customer names, and 20 brands x 50
// items make 1,000 products per model number.
const char* const kCities[] = {"广州", "深圳", "佛山", "东莞", "中山", "珠海", "惠州", "江门", "肇庆", "汕头"};
const char* const kTrades[] = {"恒通", "兴隆", "宏达", "鑫源", "永盛", "华美", "金利", "隆昌", "新世纪", "长城",
                               "百合", "顺发", "广源", "富华", "荣丰", "汇丰", "万家", "佳和", "锦绣", "天宇"};
const char* const kKinds[] = {"建材贸易有限公司", "五金店", "装饰工程部", "水电器材行", "家居广场",
                              "五金机电商行", "建筑工程有限公司", "物业管理处", "灯饰城", "卫浴经营部"};
const char* const kBrands[] = {"联塑", "日丰", "公牛", "正泰", "德力西", "飞雕", "立邦", "多乐士", "东方雨虹", "伟星",
                               "金牛", "坚朗", "雷士", "欧普", "九牧", "箭牌", "华润", "三棵树", "西门子", "施耐德"};
const char* const kItems[] = {
    "膨胀螺丝", "自攻螺丝", "六角螺栓", "平垫片", "弹簧垫圈", "PPR水管", "PVC线管", "PVC排水管", "球阀", "角阀",
    "水龙头", "三通接头", "弯头", "直接", "开关面板", "五孔插座", "LED灯泡", "LED灯管", "筒灯", "电线",
    "网线", "绝缘胶带", "玻璃胶", "防水涂料", "乳胶漆", "木器漆", "瓷砖胶", "填缝剂", "石膏板", "轻钢龙骨",
    "合页", "门锁", "拉手", "抽屉滑轨", "钢钉", "铁丝", "扎带", "生料带", "花洒", "地漏",
    "马桶", "洗手盆", "断路器", "漏电保护器", "配电箱", "电钻", "切割片", "砂纸", "油漆刷", "卷尺"};
const char* const kCategories[] = {"五金", "管材", "电器", "建材", "灯具", "卫浴", "油漆", "工具"};
const char* const kUnits[] = {"个", "盒", "支", "米", "卷", "套", "桶", "包", "只", "把"};
const char* const kOperators[] = {"陈丽", "王芳", "李娜", "张敏", "刘洋"};
const char* const kSalesmen[] = {"王强", "李军", "赵磊", "孙杰", "周涛", "吴斌", "郑勇", "黄超"};
const char* const kPayments[] = {"现金", "月结30天", "月结60天", "银行转账", "微信"};
const char* const kVehicles[] = {"粤A·3K921", "粤B·7M206", "粤E·1H553", "粤S·9D018", "自提"};
const char* const kSurnames[] = {"李", "王", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周"};

template <size_t N>
QString pick(const char* const (&list)[N], size_t i)
{
    // The index wraps round, so callers may pass a running number: index 12 in the ten cities
    // gives entry 2, 佛山.
    return QString::fromUtf8(list[i % N]);
}

// A prepared statement bound from texts, numbers and NULLs.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) : m_db(db)
    {
        // When preparing fails SQLite leaves m_st null, so nothing leaks although the destructor
        // does not run after a throwing constructor.
        if (sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~Stmt() { sqlite3_finalize(m_st); }
    Stmt& text(int i, const QString& v)
    {
        const QByteArray b = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b is gone before
        // run() steps the statement.
        sqlite3_bind_text(m_st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& real(int i, double v)
    {
        sqlite3_bind_double(m_st, i, v);
        return *this;
    }
    // Expects a statement that yields no rows: anything but SQLITE_DONE throws. The reset makes
    // the statement ready for the next row but keeps its bindings, so a parameter left out of the
    // next chain would silently repeat the previous row's value.
    void run()
    {
        if (sqlite3_step(m_st) != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_reset(m_st);
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

// One generated product, held in memory so that agreed prices and note lines can copy its fields
// without querying. Its position in the products vector is the product index used throughout
// generate().
struct Product {
    QString code, name, spec, unit, category;
    double price, cost;
};

// Rounds to two decimals, halves away from zero: 0.125 becomes 0.13.
double money(double v) { return std::round(v * 100.0) / 100.0; }

// Fills an empty database in one transaction: customers and products first, then agreed prices,
// then notes, since each step draws on the vectors the earlier ones filled. All randomness comes
// from one generator with a fixed seed, so adding or moving a single draw changes everything
// generated after it. The prepared statements are local, so they are finalized before the caller
// closes the database.
void generate(Database& db, const FiveYearShape& shape)
{
    sqlite3* h = db.nativeHandle();
    std::mt19937 rng(20240601);
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto chance = [&rng](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };

    // Bulk rows go in before the indexes are built, which is several times
    // faster; the schema module puts every index back at the end.
    QStringList indexes;
    // The names are collected before anything is dropped. The sqlite_autoindex entries are left
    // out because SQLite creates them for UNIQUE and PRIMARY KEY constraints and refuses to drop
    // them.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                                       "AND name NOT LIKE 'sqlite_autoindex%'")))
        indexes << r.value(0).toString();
    Transaction tx(db);
    for (const QString& ix : indexes)
        db.exec(QStringLiteral("DROP INDEX %1").arg(ix));

    Stmt basic(h, "INSERT INTO DT_基础资料 (名称, 类别) VALUES (?, ?)");
    for (const char* c : kCategories)
        basic.text(1, QString::fromUtf8(c)).text(2, QStringLiteral("产品类别")).run();
    for (const char* s : kSalesmen)
        db.exec(QStringLiteral("INSERT INTO DT_业务员 (姓名, 电话) VALUES (?, '13800000000')"), {QString::fromUtf8(s)});

    // Customers: city x trade x kind gives 2,000 distinct names.
    QStringList customers, customerCodes;
    Stmt cust(h, "INSERT INTO DT_客户档案 (客户编码, 客户名称, 地址, 联系人, 联系电话, 送货车号, 业务员, 付款方式, 拼音码) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < shape.customers; ++i) {
        const size_t nc = std::size(kCities), nt = std::size(kTrades);
        // City changes fastest, then trade, then kind: i = 215 gives city 5, trade 21 % 20 = 1 and
        // kind 215 / 200 = 1, so 珠海兴隆五金店. From i = 2000 the combinations repeat, and the number
        // appended below keeps names distinct.
        QString name = pick(kCities, i % nc) + pick(kTrades, (i / nc) % nt) + pick(kKinds, i / (nc * nt));
        if (i >= int(nc * nt * std::size(kKinds)))
            name += QString::number(i);
        // Four digits is a minimum width: the first customer is K0001 and the 10,000th is K10000.
        const QString code = QStringLiteral("K%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        customers << name;
        customerCodes << code;
        // Address, contact, phone, vehicle, salesman and payment are pure functions of i. The note
        // headers further down repeat the same formulas with c, so a change here must be made
        // there as well or notes will disagree with the customer file. The phone tail stays
        // between 10000000 and 99999998, which keeps it at eight digits.
        cust.text(1, code)
            .text(2, name)
            .text(3, pick(kCities, i) + QStringLiteral("市工业大道%1号").arg(1 + i % 300))
            .text(4, pick(kSurnames, i / 7) + QStringLiteral("经理"))
            .text(5, QStringLiteral("139%1").arg(10000000 + i * 3711 % 89999999))
            .text(6, pick(kVehicles, i))
            .text(7, pick(kSalesmen, i))
            .text(8, pick(kPayments, i))
            .text(9, getPY(name))
            .run();
    }

    // Products: brand x item x model gives 20,000 distinct names.
    std::vector<Product> products;
    Stmt prod(h, "INSERT INTO DT_产品档案 (产品编号, 拼音码, 产品名称, 规格, 单位, 单价, 成本价, 产品类别, 备注, 状态) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '有效')");
    for (int i = 0; i < shape.products; ++i) {
        const size_t nb = std::size(kBrands), ni = std::size(kItems);
        // Brand changes fastest, then item, then model: i = 1234 gives brand 14, item 61 % 50 = 11
        // and model 1, so 九牧三通接头（02型）.
        const int model = i / int(nb * ni);
        const QString item = pick(kItems, (i / nb) % ni);
        const QString name = pick(kBrands, i % nb) + item + QStringLiteral("（%1型）").arg(model + 1, 2, 10, QLatin1Char('0'));
        // Scatters list prices from 0.50 to 499.99 without using the random generator. For i = 1
        // this is 0.5 + 79.19 = 79.69, and the cost at 70 % becomes 55.78.
        const double price = money(0.5 + (i * 7919 % 49950) / 100.0);
        // The category is picked with the item's index, so an item has the same category under
        // every brand and model.
        products.push_back({QStringLiteral("CP%1").arg(i + 1, 6, 10, QLatin1Char('0')), name,
                            QStringLiteral("M%1×%2").arg(4 + i % 12).arg(20 + (i / 12) % 100),
                            pick(kUnits, i / 3), pick(kCategories, (i / nb) % ni), price, money(price * 0.7)});
        const Product& p = products.back();
        prod.text(1, p.code)
            .text(2, getPY(name))
            .text(3, name)
            .text(4, p.spec)
            .text(5, p.unit)
            .real(6, price)
            .real(7, p.cost)
            .text(8, p.category)
            .text(9, i % 5 == 0 ? QStringLiteral("整箱发货") : QString())
            .run();
    }

    // Each customer buys mostly from a repertoire of its own; the regular
    // customers have agreed prices for part of it, one of a few discounts,
    // so a product sells at its list price or at one of a few agreed ones.
    constexpr int kRepertoire = 200;
    constexpr int kAgreedPerCustomer = 20;
    constexpr int kRegularCustomers = 2000;
    const double discounts[] = {0.9, 0.95, 0.97};
    Stmt agreed(h, "INSERT INTO DT_客户单价 (产品编号, 客户编码, 单价) VALUES (?, ?, ?)");
    // Product index of entry k in customer c's repertoire. Being a fixed formula, it lets the
    // agreed prices (k below 20) and the note lines (k below 200) meet on the same products
    // without storing a list. The multiplier 104729 is prime, so with 20,000 products a customer's
    // 200 entries are all different; 64-bit arithmetic keeps the products from overflowing.
    auto usual = [&](int c, int k) { return int((quint64(c) * 7907 + quint64(k) * 104729) % quint64(shape.products)); };
    std::vector<QHash<int, double>> agreedPrice(size_t(std::min(shape.customers, kRegularCustomers)));
    for (int c = 0; c < int(agreedPrice.size()); ++c)
        for (int k = 0; k < kAgreedPerCustomer; ++k) {
            const int i = usual(c, k);
            const Product& p = products[size_t(i)];
            // Customer 1 with k = 1 gets product index 12636, list price 146.84, discount (1 + 1)
            // % 3 = 2, so 146.84 x 0.97 = 142.43.
            const double price = money(p.price * discounts[(c + k) % std::size(discounts)]);
            agreedPrice[size_t(c)].insert(i, price);
            // QString::number keeps six significant digits, enough for these prices, which stay
            // below 500 with two decimals.
            agreed.text(1, p.code).text(2, customerCodes[c]).text(3, QString::number(price)).run();
        }
    // The price the entry window gives a line: the customer's agreed price
    // when there is one, the list price otherwise.
    auto priceFor = [&](int c, int i) {
        // Customers beyond the first 2,000 have no entry in agreedPrice, so the size is checked
        // before indexing and they fall through to the list price.
        if (size_t(c) < agreedPrice.size())
            if (const auto it = agreedPrice[size_t(c)].constFind(i); it != agreedPrice[size_t(c)].constEnd())
                return *it;
        return products[size_t(i)].price;
    };

    // Notes in date order over the years, numbered by the shipped rule
    // [YYYY][MM][LINK][NUM] (serial restarting each month).
    Stmt head(h, "INSERT INTO T_开单_主信息 (送货单号, 数量, 金额, 金额大写, 制单时间, 制单人, 客户编号, 客户名称, 客户地址, "
                 "联系人, 联系电话, 送货车号, 送货日期, 业务员, 付款方式, 合同号码, 备注, 单据状态, 送货方式, "
                 "签回人, 签回时间, 收款人, 收款时间, 作废人, 作废时间) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Stmt line(h, "INSERT INTO T_开单_明细 (送货单号, 产品编号, 产品名称, 规格, 单位, 数量, 单价, 金额, 备注, 成本价, "
                 "产品类别, 折扣, 颜色) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '1', '')");
    const QDate first(2020, 1, 1);
    const int days = int(first.daysTo(first.addYears(shape.years)));
    const QDate last = first.addDays(days - 1);
    int serial = 0;
    int month = 0;
    for (int n = 0; n < shape.notes; ++n) {
        // Spreads the notes evenly: five years are 1,827 days, so 200,000 notes give about 109 a
        // day. As n stays below shape.notes, the offset ends at days - 1 and dates never run
        // backwards, which the monthly serial relies on.
        const QDate date = first.addDays(qint64(n) * days / shape.notes);
        if (date.month() != month) {
            month = date.month();
            serial = 0;
        }
        // Three digits is a minimum width here too: January 2020 starts at 202001-001 and goes on
        // to 202001-1000 after 999.
        const QString no = date.toString(QStringLiteral("yyyyMM")) + QStringLiteral("-")
                           + QString::number(++serial).rightJustified(3, QLatin1Char('0'));
        // Some customers order far more often than others.
        const double u = std::uniform_real_distribution<double>(0, 1)(rng);
        // The power pushes u towards 0, so low customer indexes come up more often: u = 0.5 gives
        // 2000 x 0.406, customer 812, meaning half the notes fall on roughly the first 812
        // customers. std::min keeps the index in range should the power reach 1.
        const int c = std::min(shape.customers - 1, int(shape.customers * std::pow(u, 1.3)));
        const int lines = uniform(1, shape.maxLinesPerNote);
        double qty = 0, amount = 0;
        for (int l = 0; l < lines; ++l) {
            // Four lines in five come from the customer's repertoire, the rest from the whole
            // product range, which may still hit an agreed price.
            const int i = chance(0.8) ? usual(c, uniform(0, kRepertoire - 1)) : uniform(0, shape.products - 1);
            const Product& p = products[size_t(i)];
            const double q = uniform(1, 200);
            const double price = priceFor(c, i);
            qty += q;
            // Adds up the already rounded line amounts, so the header total equals the sum of its
            // lines. The header is inserted after the lines because its totals are known only
            // then.
            amount += money(q * price);
            line.text(1, no)
                .text(2, p.code)
                .text(3, p.name)
                .text(4, p.spec)
                .text(5, p.unit)
                .real(6, q)
                .real(7, price)
                .real(8, money(q * price))
                .text(9, QString())
                .real(10, p.cost)
                .text(11, p.category)
                .run();
        }
        // Older notes are mostly paid; recent ones still open.
        const int age = int(date.daysTo(last));
        // Age counts back from the last day of the period: over 60 days is paid, 21 to 60 signed
        // back, and up to 20 is split evenly between printed and unprinted. Afterwards 3 % of
        // notes of any age become void instead.
        QString state = age > 60 ? QStringLiteral("已收款") : age > 20 ? QStringLiteral("已签回")
                                                             : chance(0.5) ? QStringLiteral("已打印")
                                                                           : QStringLiteral("未打印");
        if (chance(0.03))
            state = QStringLiteral("已作废");
        const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
        // Hours run from 08 to 17 and minutes from 00 to 59, both from n: note 125 gets 13:05:00.
        const QString time = day + QStringLiteral(" %1:%2:00").arg(8 + n % 10, 2, 10, QLatin1Char('0'))
                                       .arg(n % 60, 2, 10, QLatin1Char('0'));
        // These flags keep the person and time columns in step with the state: a paid note also
        // has its sign-back filled in, while a voided one has just the voiding columns, however
        // old it is.
        const bool signedBack = state == QStringLiteral("已签回") || state == QStringLiteral("已收款");
        const bool paid = state == QStringLiteral("已收款");
        const bool voided = state == QStringLiteral("已作废");
        head.text(1, no)
            .real(2, qty)
            .real(3, money(amount))
            .text(4, getDaXie(money(amount)))
            .text(5, time)
            .text(6, pick(kOperators, size_t(n)))
            .text(7, QString::number(c + 1))
            .text(8, customers[c])
            .text(9, pick(kCities, size_t(c)) + QStringLiteral("市工业大道%1号").arg(1 + c % 300))
            .text(10, pick(kSurnames, size_t(c / 7)) + QStringLiteral("经理"))
            .text(11, QStringLiteral("139%1").arg(10000000 + c * 3711 % 89999999))
            .text(12, pick(kVehicles, size_t(c)))
            .text(13, day)
            .text(14, pick(kSalesmen, size_t(c)))
            .text(15, pick(kPayments, size_t(c)))
            .text(16, n % 11 == 0 ? QStringLiteral("HT-%1").arg(n) : QString())
            .text(17, n % 13 == 0 ? QStringLiteral("轻拿轻放") : QString())
            .text(18, state)
            .text(19, QStringLiteral("送货上门"))
            .text(20, signedBack ? pick(kOperators, size_t(n + 1)) : QString())
            .text(21, signedBack ? time : QString())
            .text(22, paid ? pick(kOperators, size_t(n + 2)) : QString())
            .text(23, paid ? time : QString())
            .text(24, voided ? pick(kOperators, size_t(n + 3)) : QString())
            .text(25, voided ? time : QString())
            .run();
    }
    // Runs after the last insert, so the indexes are built in one pass, and before the commit, so
    // rows and indexes become visible together.
    schema::createIndexes(db);
    tx.commit();
}

} // namespace

QString fiveYearDatabase(const FiveYearShape& shape)
{
    const QString path = cachePath(shape);
    if (QFileInfo::exists(path))
        return path;
    // Built under a name of its own and renamed into place when complete,
    // so a run that stops half-way leaves no half-built cache.
    const QString building = path + QStringLiteral(".%1.building").arg(QCoreApplication::applicationPid());
    QFile::remove(building);
    QString error;
    if (!schema::createFreshDatabase(building, &error)) {
        std::fprintf(stderr, "five-year database: %s\n", qPrintable(error));
        return QString();
    }
    QElapsedTimer t;
    t.start();
    std::fprintf(stderr, "building the benchmark database %s ...\n", qPrintable(path));
    {
        Database db(QStringLiteral("five-year-generator"));
        if (!db.open(building, &error)) {
            std::fprintf(stderr, "five-year database: %s\n", qPrintable(error));
            return QString();
        }
        try {
            // Has to come before generate() opens its transaction, as SQLite does not change this
            // setting inside one.
            db.run(QStringLiteral("PRAGMA synchronous=OFF")); // a scratch file until renamed
            generate(db, shape);
            db.close();
        } catch (const DbError& e) {
            std::fprintf(stderr, "five-year database: %s\n", qPrintable(e.text()));
            db.close();
            QFile::remove(building);
            return QString();
        }
    }
    // A journal or WAL file still present can mean that the main file alone is incomplete, so such
    // a build is not moved into the cache.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(building + QLatin1String(suffix))) {
            std::fprintf(stderr, "five-year database: %s left behind\n", suffix);
            return QString();
        }
    // QFile::rename does not overwrite. If another process finished the same shape first, the
    // rename fails but path exists, and that file is used; the remove below then clears this
    // process's spare build.
    if (!QFile::rename(building, path) && !QFileInfo::exists(path)) {
        std::fprintf(stderr, "five-year database: cannot rename to %s\n", qPrintable(path));
        return QString();
    }
    QFile::remove(building);
    std::fprintf(stderr, "built in %.1f s\n", double(t.elapsed()) / 1000.0);
    return path;
}

bool openFiveYearProgramDatabase(const QTemporaryDir& dir, const FiveYearShape& shape)
{
    const QString source = fiveYearDatabase(shape);
    if (source.isEmpty())
        return false;
    qputenv("ORLESKNOTE_HOME", dir.path().toLocal8Bit());
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    QString error;
    if (!QFile::copy(source, file)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        return false;
    }
    // QFile::copy carries the permissions over, so a read-only cache file would otherwise give a
    // copy that cannot be written.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    if (!conn().open(file, &error) || !DanHaoRule::registerSqlFunction(conn(), &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

FiveYearCounts countRows(Database& db)
{
    // A table name cannot be a bound parameter, so it is put into the text; the names are the
    // fixed ones below, listed in the field order of FiveYearCounts.
    auto n = [&db](const char* table) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromUtf8(table))).toLongLong();
    };
    return {n("T_开单_主信息"), n("T_开单_明细"), n("DT_客户档案"), n("DT_产品档案")};
}

FiveYearProgram::FiveYearProgram(int& argc, char** argv, Login login, const FiveYearShape& shape)
    : m_app(argc, argv)
{
    // By now the member order has set the platform, made the application and created the folder.
    // When opening fails the counts stay zero and nobody is logged in.
    m_open = openFiveYearProgramDatabase(m_dir, shape);
    if (!m_open)
        return;
    if (login == Login::Operator1) {
        mainState().strYongHuID = QStringLiteral("1");
        mainState().strYongHuMing = QStringLiteral("系统管理员");
    }
    m_counts = countRows(conn());
}

Database& FiveYearProgram::db()
{
    return conn();
}

QString lastYear(Database& db)
{
    // Dates are stored as yyyy-MM-dd, so the greatest text is also the latest date.
    return db.scalar(QStringLiteral("SELECT substr(max(送货日期), 1, 4) FROM T_开单_主信息")).toString();
}

QString journalMode(Database& db)
{
    return db.scalar(QStringLiteral("PRAGMA journal_mode")).toString();
}

void printTableHead(const char* title)
{
    // The column widths must match those in printRow.
    std::printf("%s\n", title);
    std::printf("  %-52s %10s %10s %7s %8s  %s\n", "measured", "figure ms", "bare ms", "ratio", "goal ms", "");
}

void printRow(const char* what, double figureMs, double bareMs, double goalMs)
{
    char verdict[64];
    // A goal of zero or less means there is none. The verdict compares unrounded times, so 10.004
    // ms against a goal of 10 prints as missed by 0.00 ms. A bare time of zero gives ratio 0.00
    // rather than a division by zero.
    if (goalMs <= 0)
        std::snprintf(verdict, sizeof verdict, "-");
    else if (figureMs <= goalMs)
        std::snprintf(verdict, sizeof verdict, "met");
    else
        std::snprintf(verdict, sizeof verdict, "MISSED by %.2f ms", figureMs - goalMs);
    std::printf("  %-52s %10.3f %10.3f %7.2f %8.1f  %s\n", what, figureMs, bareMs,
                bareMs > 0 ? figureMs / bareMs : 0.0, goalMs, verdict);
}

// A failed prepare is reported but does not throw; m_st stays null and run() then returns -1. The
// object must be destroyed before its connection closes.
Bare::Bare(Database& db, const QString& sql) : m_h(db.nativeHandle())
{
    const QByteArray s = sql.toUtf8();
    if (sqlite3_prepare_v2(m_h, s.constData(), int(s.size()), &m_st, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(m_h));
}

Bare::~Bare()
{
    sqlite3_finalize(m_st);
}

int Bare::run(const QStringList& texts)
{
    if (!m_st)
        return -1;
    // Rewinds the previous execution, since SQLite refuses new bindings on a statement in mid-run.
    // Old bindings survive the reset, so each call should pass the full set of texts.
    sqlite3_reset(m_st);
    for (int i = 0; i < texts.size(); ++i) {
        const QByteArray v = texts[i].toUtf8();
        sqlite3_bind_text(m_st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    int rows = 0;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(m_st)) == SQLITE_ROW) {
        // The values are thrown away; asking for them makes SQLite fetch and convert each column,
        // as a real reader would.
        for (int c = 0; c < sqlite3_column_count(m_st); ++c)
            sqlite3_column_text(m_st, c);
        ++rows;
    }
    return rc == SQLITE_DONE ? rows : -1;
}

QStringList texts(const QList<QVariant>& params)
{
    QStringList out;
    for (const QVariant& v : params)
        out << v.toString();
    return out;
}

double ms(const QElapsedTimer& t)
{
    // Uses nanoseconds because elapsed() returns whole milliseconds, too coarse for short
    // statements.
    return double(t.nsecsElapsed()) / 1e6;
}

void offscreenByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool waitExposed(QWidget& w)
{
    QElapsedTimer limit;
    limit.start();
    // The window handle is null until the native window exists, so it is looked up afresh on each
    // turn.
    while (!(w.windowHandle() && w.windowHandle()->isExposed())) {
        if (limit.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

int readRows(Database& db, const QString& sql, const QList<QVariant>& params, int max)
{
    // The nullptr selects the QList overload, so each row is still built as a list of values and
    // that cost is part of what is measured.
    return readRows(db, sql, params, max, 0, nullptr);
}

int readRows(Database& db, const QString& sql, const QList<QVariant>& params, int max, int skip,
             const std::function<void(const QSqlQuery&)>& perRow)
{
    QSqlQuery q(db.sql());
    // Set before the query runs, so the driver need not keep rows already passed.
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec())
        return -1;
    for (int i = 0; i < skip && q.next(); ++i) {
    }
    int n = 0;
    // max is tested before next(), so no row beyond the wanted ones is stepped. If the skip loop
    // has used up the result, this loop ends at once with 0.
    for (; n < max && q.next(); ++n)
        perRow(q);
    return n;
}

int readRows(Database& db, const QString& sql, const QList<QVariant>& params, int max, int skip,
             QList<QVariantList>* into)
{
    QList<QVariantList> rows;
    int columns = -1;
    const int n = readRows(db, sql, params, max, skip, [&rows, &columns](const QSqlQuery& q) {
        // The column count is taken once, from the first row, because record() builds a whole
        // record on each call.
        if (columns < 0)
            columns = q.record().count();
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        rows << row;
    });
    // On failure *into keeps its former contents.
    if (into && n >= 0)
        *into = std::move(rows);
    return n;
}

// Runs the four reads one after another for their cost; the count, categories and customer rows
// are discarded.
int productWindowBare(Database& db, int firstScreenRows)
{
    const auto q = ChanPinQueries::jiazai(QString());
    const int rows = readRows(db, q.sql, q.params, firstScreenRows);
    db.scalar(masterdata::countQuery(q).sql, q.params);
    readRows(db, QStringLiteral("SELECT 名称 AS 产品类别 FROM DT_基础资料 WHERE 类别 = ?"), {QStringLiteral("产品类别")},
             INT_MAX);
    // The customer side list's first block, as its grid reads it.
    const auto customers = ChanPinStore::customerSideList(QStringLiteral("显示全部产品"));
    readRows(db, customers.sql, customers.params, 256);
    return rows;
}

void Sample::print(const char* what, double goalMs) const
{
    // median() sorts a copy, so front() below is still the first run in time order. The first-run
    // line passes goal 0 and therefore shows no verdict.
    printRow(what, median(figure), median(bare), goalMs);
    printRow("  (first run)", figure.empty() ? 0 : figure.front(), bare.empty() ? 0 : bare.front(), 0);
}

double median(std::vector<double> v)
{
    return percentile(std::move(v), 50);
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank, without interpolation: the median of four values is ceil(2) - 1 = index 1, the
    // lower middle one, and the 90th percentile of five is ceil(4.5) - 1 = index 4. For p = 0
    // nothing is subtracted, which would wrap the unsigned index.
    const size_t i = std::min(v.size() - 1, size_t(std::ceil(p / 100.0 * double(v.size()))) - (p > 0 ? 1 : 0));
    return v[i];
}

void StatementRecorder::start(sqlite3* h)
{
    // SQLite keeps the pointer to this recorder, so it must stay alive and in place until stop().
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, trace, this);
}

void StatementRecorder::stop(sqlite3* h)
{
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    // Handles can be reused by later statements, so the mapping is dropped; the recorded
    // statements stay for reading.
    m_current.clear();
}

int StatementRecorder::trace(unsigned type, void* self, void* p, void* x)
{
    auto* r = static_cast<StatementRecorder*>(self);
    if (r->paused)
        return 0;
    auto* st = static_cast<sqlite3_stmt*>(p);
    const auto at = std::find_if(r->m_current.begin(), r->m_current.end(), [st](const auto& c) { return c.first == st; });
    if (type == SQLITE_TRACE_STMT) {
        const char* text = static_cast<const char*>(x);
        // SQLite reports a trigger's statements as text beginning with two dashes.
        if (text && text[0] == '-' && text[1] == '-')
            return 0;
        // The expanded text belongs to the caller and must be freed with sqlite3_free. It can be
        // null, and then the SQL with its placeholders is recorded.
        char* expanded = sqlite3_expanded_sql(st);
        r->statements.push_back({QByteArray(expanded ? expanded : sqlite3_sql(st)), 0});
        sqlite3_free(expanded);
        // A prepared statement run again gets a new record, and its entry moves to that one so
        // later rows count there. Indexes are stored because growing the vector would invalidate
        // pointers.
        if (at != r->m_current.end())
            at->second = r->statements.size() - 1;
        else
            r->m_current.emplace_back(st, r->statements.size() - 1);
    } else if (type == SQLITE_TRACE_ROW && at != r->m_current.end()) {
        ++r->statements[at->second].rows;
    }
    return 0;
}

// Uses the db.mdb already in dir, without copying or building one; the operator is set once both
// the file and the SQL function are ready.
bool openAsOperator1(const QString& dir)
{
    qputenv("ORLESKNOTE_HOME", dir.toLocal8Bit());
    if (!conn().open(dir + QStringLiteral("/db.mdb")) || !DanHaoRule::registerSqlFunction(conn()))
        return false;
    mainState().strYongHuID = QStringLiteral("1");
    mainState().strYongHuMing = QStringLiteral("系统管理员");
    return true;
}

} // namespace orl::bench
