#include "entry/PriceRule.h"

#include "entry/StagingStore.h"
#include "platform/db/Database.h"
#include "services/PriceLookup.h"
#include "services/SearchText.h"
#include "services/Settings.h"
#include "services/TextServices.h"

#include <QMetaType>
#include <QSqlQuery>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <QSqlRecord>

namespace orl {

namespace {

QString priceFormat(Database& db)
{
    return getGeShi(db, QStringLiteral("单价格式"));
}


} // namespace

QString PriceRule::unitPrice(const ProductRecord& p, const QString& customerCode, const QString& customerName)
{
    const QString rule = getDanJuCanShu(m_db, QStringLiteral("产品单价"));
    QString price = p.danJia;
    if (rule == QLatin1String("0"))
        price = QStringLiteral("0.00");
    else if (rule == QLatin1String("2"))
        price = getKeHuDanJia(m_db, customerCode, p.chanPinBianHao);
    else if (rule == QLatin1String("3"))
        price = getLastDanJia(m_db, customerName, p.chanPinBianHao);
    return format_val(price, priceFormat(m_db));
}

PriceRule::Cells PriceRule::pickCells(const ProductRecord& p, const QString& customerCode,
                                      const QString& customerName, From from)
{
    Cells cells{{col::ChanPinBianHao, p.chanPinBianHao},
                {col::ChanPinMingCheng, p.chanPinMingCheng},
                {col::GuiGe, p.guiGe},
                {col::DanWei, p.danWei},
                {col::DanJia, unitPrice(p, customerCode, customerName)}};
    if (from == From::DropDown
        && getDanJuCanShu(m_db, QStringLiteral("备注显示方式")) != QStringLiteral("设为空白"))
        cells.append({col::BeiZhu, p.beiZhu});
    cells.append({col::ChengBenJia, format_val(p.chengBenJia, priceFormat(m_db))});
    cells.append({col::ChanPinLeiBie, p.chanPinLeiBie});
    return cells;
}

namespace entrylists {

namespace {

const QString kProductColumns =
    QStringLiteral("产品编号,产品名称,规格, 拼音码,单位, 单价, 成本价, 备注, 状态,产品类别,序号");

struct Statement {
    QString sql;
    Params params;
};

// The product query with the given select list.
Statement productQuery(Database& db, const QString& columns, const QString& filter, const QString& customerCode)
{
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM DT_产品档案");
    const QString like = searchPattern(filter);
    const QString anyColumn =
        QStringLiteral("拼音码 like ? or 产品名称 like ? or 产品编号 like ? or 规格 like ?");
    Params params;
    if (getDanJuCanShu(db, QStringLiteral("产品选择范围")) == QStringLiteral("单一客户产品")) {
        sql += QStringLiteral(" where 产品编号 IN (SELECT 产品编号 FROM DT_客户单价 WHERE 客户编码 = ?) AND (")
               + anyColumn + QLatin1Char(')');
        params << customerCode << like << like << like << like;
    } else if (!filter.isEmpty()) {
        // A filter of blanks is "not empty": the full list, unordered.
        sql += QStringLiteral(" where ") + anyColumn;
        params << like << like << like << like;
    } else {
        sql += QStringLiteral(" ORDER BY 序号");
    }
    return {sql, params};
}

ProductRecord productAt(const QSqlQuery& q)
{
    ProductRecord p;
    p.chanPinBianHao = priceText(q.value(0));
    p.chanPinMingCheng = priceText(q.value(1));
    p.guiGe = priceText(q.value(2));
    p.pinYinMa = priceText(q.value(3));
    p.danWei = priceText(q.value(4));
    p.danJia = priceText(q.value(5));
    p.chengBenJia = priceText(q.value(6));
    p.beiZhu = priceText(q.value(7));
    p.zhuangTai = priceText(q.value(8));
    p.chanPinLeiBie = priceText(q.value(9));
    p.xuHao = q.value(10).toLongLong();
    return p;
}

// Steps a statement through SQLite itself, handing each row to perRow: the
// drop-down's queries run on every keystroke, and Qt SQL's row cache costs
// several times the query on a long list. Text parameters only.
void stepRows(Database& db, const Statement& st, const std::function<void(sqlite3_stmt*)>& perRow)
{
    sqlite3* h = db.nativeHandle();
    if (!h)
        throw DbError(QStringLiteral("数据库未打开"));
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = st.sql.toUtf8();
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalize(stmt, sqlite3_finalize);
    for (int i = 0; i < st.params.size(); ++i) {
        const QByteArray v = st.params[i].toString().toUtf8();
        sqlite3_bind_text(stmt, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        perRow(stmt);
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
}

} // namespace

QList<ProductRecord> products(Database& db, const QString& filter, const QString& customerCode)
{
    const Statement st = productQuery(db, kProductColumns, filter, customerCode);
    QSqlQuery q = db.run(st.sql, st.params);
    QList<ProductRecord> out;
    while (q.next())
        out << productAt(q);
    return out;
}

QList<qint64> productKeys(Database& db, const QString& filter, const QString& customerCode)
{
    QList<qint64> out;
    stepRows(db, productQuery(db, QStringLiteral("序号"), filter, customerCode),
             [&out](sqlite3_stmt* stmt) { out << sqlite3_column_int64(stmt, 0); });
    return out;
}

std::u32string ProductKeyFilter::folded(const QString& text)
{
    std::u32string out;
    for (const char32_t c : text.toUcs4())
        out += (c >= U'A' && c <= U'Z') ? c + (U'a' - U'A') : c;
    return out;
}

bool ProductKeyFilter::likeMatch(const std::u32string& p, const std::u32string& s)
{
    size_t pi = 0, si = 0, star = std::u32string::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == U'%') {
            star = pi++;
            mark = si;
        } else if (pi < p.size() && (p[pi] == U'_' || p[pi] == s[si])) {
            ++pi;
            ++si;
        } else if (star != std::u32string::npos) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'%')
        ++pi;
    return pi == p.size();
}

QList<qint64> ProductKeyFilter::keys(Database& db, const QString& filter, const QString& customerCode)
{
    // Scoped to one customer's products: the table decides, every time.
    if (getDanJuCanShu(db, QStringLiteral("产品选择范围")) == QStringLiteral("单一客户产品")) {
        clear();
        return productKeys(db, filter, customerCode);
    }
    // The unfiltered list (a new note, a refreshed grid) reads the table
    // afresh and keeps its searched columns; typing filters those.
    if (!m_valid || filter.isEmpty()) {
        clear();
        try {
            stepRows(db, {QStringLiteral("SELECT 序号,拼音码,产品名称,产品编号,规格 FROM DT_产品档案 ORDER BY 序号"), {}},
                     [this](sqlite3_stmt* stmt) {
                         Row r;
                         r.key = sqlite3_column_int64(stmt, 0);
                         for (int c = 0; c < 4; ++c) {
                             const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c + 1));
                             r.present[c] = t != nullptr;
                             if (t)
                                 r.columns[c] = folded(QString::fromUtf8(t, sqlite3_column_bytes(stmt, c + 1)));
                         }
                         m_rows << std::move(r);
                     });
        } catch (const DbError&) {
            clear();
            throw;
        }
        m_valid = true;
    }
    QList<qint64> out;
    if (filter.isEmpty()) {
        out.reserve(m_rows.size());
        for (const Row& r : m_rows)
            out << r.key;
        return out;
    }
    const std::u32string inner = folded(trimBlanks(filter));
    const std::u32string pattern = U"%" + inner + U"%";
    // Without wildcards of its own the filter is a plain substring.
    const bool plain = inner.find_first_of(U"%_") == std::u32string::npos;
    for (const Row& r : m_rows) {
        for (int c = 0; c < 4; ++c) {
            if (r.present[c]
                && (plain ? r.columns[c].find(inner) != std::u32string::npos : likeMatch(pattern, r.columns[c]))) {
                out << r.key;
                break;
            }
        }
    }
    return out;
}

std::optional<ProductRecord> product(Database& db, qint64 xuHao)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT ") + kProductColumns + QStringLiteral(" FROM DT_产品档案 WHERE 序号 = ?"),
                         {xuHao});
    if (!q.next())
        return std::nullopt;
    return productAt(q);
}

QStringList pickList(Database& db, const QString& kind)
{
    const QString k = kind.isEmpty() ? QStringLiteral("计量单位") : kind;
    QStringList out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("select 名称 from DT_基础资料 where 类别 = ? order by 序号"), {k}))
        out << r.value(0).toString();
    return out;
}

} // namespace entrylists
} // namespace orl
