#include "entry/PriceRule.h"

#include "entry/LineCells.h"
#include "platform/db/Database.h"
#include "platform/db/StepRows.h"
#include "services/PriceLookup.h"
#include "services/SearchText.h"
#include "services/Settings.h"
#include "services/TextServices.h"

#include <QMetaType>
#include <QSqlQuery>
#include <algorithm>
#include <cstring>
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

QString PriceRule::unitPrice(const ProductRecord& p, const QString& customerCode, const QString& customerName,
                            std::optional<PriceError>* priceError)
{
    const QString rule = getDanJuCanShu(m_db, QStringLiteral("产品单价"));
    QString price = p.danJia;
    // An unreadable price still lets the pick fill the line, its price left
    // empty rather than a figure nobody agreed; the caller shows why.
    const auto lookUp = [&](const char* procedure, const auto& read) {
        try {
            price = read();
            return true;
        } catch (const DbError& e) {
            if (priceError)
                *priceError = PriceError{QString::fromUtf8(procedure), e.text()};
            return false;
        }
    };
    if (rule == QLatin1String("0")) {
        price = QStringLiteral("0.00");
    } else if (rule == QLatin1String("2")) {
        if (!lookUp("getKeHuDanJia", [&] { return getKeHuDanJia(m_db, customerCode, p.chanPinBianHao); }))
            return QString();
    } else if (rule == QLatin1String("3")) {
        if (!lookUp("getLastDanJia", [&] { return getLastDanJia(m_db, customerName, p.chanPinBianHao); }))
            return QString();
    }
    return format_val_at_least(price, priceFormat(m_db));
}

PriceRule::Cells PriceRule::pickCells(const ProductRecord& p, const QString& customerCode,
                                      const QString& customerName, From from, std::optional<PriceError>* priceError)
{
    Cells cells{{col::ChanPinBianHao, p.chanPinBianHao},
                {col::ChanPinMingCheng, p.chanPinMingCheng},
                {col::GuiGe, p.guiGe},
                {col::DanWei, p.danWei},
                {col::DanJia, unitPrice(p, customerCode, customerName, priceError)}};
    if (from == From::DropDown
        && getDanJuCanShu(m_db, QStringLiteral("备注显示方式")) != QStringLiteral("设为空白"))
        cells.append({col::BeiZhu, p.beiZhu});
    cells.append({col::ChengBenJia, format_val_at_least(p.chengBenJia, priceFormat(m_db))});
    cells.append({col::ChanPinLeiBie, p.chanPinLeiBie});
    return cells;
}

namespace entrylists {

namespace {

const QString kProductColumns =
    QStringLiteral("产品编号,产品名称,规格, 拼音码,单位, 单价, 成本价, 备注, 状态,产品类别,序号");

// The product query with the given select list.
BoundSql productQuery(Database& db, const QString& columns, const QString& filter, const QString& customerCode)
{
    const QString select = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM DT_产品档案");
    // One customer's products keep the filter's condition even when it is
    // empty (a product without any of the four values is not listed); any
    // other scope lists every product for the empty filter.
    if (getDanJuCanShu(db, QStringLiteral("产品选择范围")) == QStringLiteral("单一客户产品")) {
        BoundSql q = whereSearch(select, ChanPinQueries::anyColumnContains(filter));
        q.sql += QStringLiteral(" AND 产品编号 IN (SELECT 产品编号 FROM DT_客户单价 WHERE 客户编码 = ?) ORDER BY 序号");
        q.params << customerCode;
        return q;
    }
    BoundSql q = whereSearch(select, ChanPinQueries::anyColumnContains(filter, EmptyText::NoCondition));
    // Entry order, also when an index could hand the rows over otherwise.
    q.sql += QStringLiteral(" ORDER BY 序号");
    return q;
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

} // namespace

QList<ProductRecord> products(Database& db, const QString& filter, const QString& customerCode)
{
    const BoundSql st = productQuery(db, kProductColumns, filter, customerCode);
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

namespace {

// Bytes of the UTF-8 character that starts at s[i] (1 for a stray byte),
// never past the end.
size_t charBytes(std::string_view s, size_t i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t n = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    return std::min(n, s.size() - i);
}

void foldAscii(std::string& s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
}

bool hasWildcard(std::string_view s)
{
    return s.find_first_of("%_") != std::string_view::npos;
}

} // namespace

std::string ProductKeyFilter::folded(const QString& text)
{
    std::string out = text.toStdString();
    foldAscii(out);
    return out;
}

bool ProductKeyFilter::likeMatch(std::string_view p, std::string_view s)
{
    // Literal characters compare byte by byte: a UTF-8 character matches only
    // itself, and a match always ends on a character boundary.
    constexpr size_t none = std::string_view::npos;
    size_t pi = 0, si = 0, star = none, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == '%') {
            star = pi++;
            mark = si;
        } else if (pi < p.size() && p[pi] == '_') {
            ++pi;
            si += charBytes(s, si);
        } else if (pi < p.size() && p[pi] == s[si]) {
            ++pi;
            ++si;
        } else if (star != none) {
            pi = star + 1;
            mark += charBytes(s, mark);
            si = mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '%')
        ++pi;
    return pi == p.size();
}

std::string_view ProductKeyFilter::column(size_t row, int c) const
{
    const size_t from = c > 0 ? m_rows[row].end[c - 1] + 1 : row > 0 ? m_rows[row - 1].end[3] + 1 : 0;
    return std::string_view(m_text).substr(from, m_rows[row].end[c] - from);
}

void ProductKeyFilter::clear()
{
    m_singleCustomer.reset();
    m_valid = false;
    m_text.clear();
    m_rows.clear();
    m_results.clear();
}

void ProductKeyFilter::read(Database& db)
{
    m_valid = false;
    m_text.clear();
    m_rows.clear();
    m_results.clear();
    try {
        stepRows(db, {QStringLiteral("SELECT 序号,拼音码,产品名称,产品编号,规格 FROM DT_产品档案 ORDER BY 序号"), {}},
                 [this](sqlite3_stmt* stmt) {
                     Row r;
                     r.key = sqlite3_column_int64(stmt, 0);
                     for (int c = 0; c < 4; ++c) {
                         if (const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c + 1))) {
                             r.present |= quint8(1u << c);
                             m_text.append(t, size_t(sqlite3_column_bytes(stmt, c + 1)));
                         }
                         r.end[c] = quint32(m_text.size());
                         m_text.push_back('\0');
                     }
                     m_rows.push_back(r);
                 });
    } catch (const DbError&) {
        clear();
        throw;
    }
    foldAscii(m_text);
    m_valid = true;
}

bool ProductKeyFilter::rowMatches(size_t row, const std::string& inner, bool plain, const std::string& pattern) const
{
    for (int c = 0; c < 4; ++c) {
        if (!(m_rows[row].present & (1u << c)))
            continue;
        const std::string_view text = column(row, c);
        if (plain ? text.find(inner) != std::string_view::npos : likeMatch(pattern, text))
            return true;
    }
    return false;
}

std::vector<quint32> ProductKeyFilter::match(const std::string& inner)
{
    // A NUL in the filter could match across the columns' separators.
    const bool plain = !hasWildcard(inner) && inner.find('\0') == std::string::npos;
    const std::string pattern = "%" + inner + "%";
    // A text that holds the filter holds every part of it: a result of a
    // filter inside this one lists all rows that can match.
    const Result* within = nullptr;
    for (const Result& r : m_results)
        if (inner.find(r.inner) != std::string::npos && (!within || r.rows.size() < within->rows.size()))
            within = &r;
    if (within && within->inner == inner)
        return within->rows;
    std::vector<quint32> matches;
    if (within) {
        for (const quint32 i : within->rows)
            if (rowMatches(i, inner, plain, pattern))
                matches.push_back(i);
    } else if (plain && !inner.empty()) {
        // One search through all products' columns; a hit is the row that
        // holds it, and the search goes on after that row.
        const char* const base = m_text.data();
        size_t pos = 0, row = 0;
        while (row < m_rows.size()) {
            const void* hit = memmem(base + pos, m_text.size() - pos, inner.data(), inner.size());
            if (!hit)
                break;
            const auto at = size_t(static_cast<const char*>(hit) - base);
            while (m_rows[row].end[3] < at)
                ++row;
            matches.push_back(quint32(row));
            pos = m_rows[row].end[3] + 1;
            ++row;
        }
    } else {
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (rowMatches(i, inner, plain, pattern))
                matches.push_back(quint32(i));
    }
    if (plain && !inner.empty()) {
        constexpr size_t kKept = 16;
        m_results.insert(m_results.begin(), Result{inner, matches});
        if (m_results.size() > kKept)
            m_results.pop_back();
    }
    return matches;
}

QList<qint64> ProductKeyFilter::keys(Database& db, const QString& filter, const QString& customerCode)
{
    // The unfiltered list (a new note, a refreshed grid) and a list scoped to
    // one customer's products: the table decides. The unfiltered request
    // starts afresh: the next keystroke reads the columns again, so changed
    // products show.
    if (filter.isEmpty()) {
        clear();
        return productKeys(db, filter, customerCode);
    }
    if (!m_singleCustomer)
        m_singleCustomer =
            getDanJuCanShu(db, QStringLiteral("产品选择范围")) == QStringLiteral("单一客户产品");
    if (*m_singleCustomer)
        return productKeys(db, filter, customerCode);
    if (!m_valid)
        read(db);
    const std::vector<quint32> rows = match(folded(trimBlanks(filter)));
    QList<qint64> out;
    out.reserve(qsizetype(rows.size()));
    for (const quint32 i : rows)
        out << m_rows[i].key;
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
