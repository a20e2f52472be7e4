#pragma once
#include "masterdata/ChanPinStore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orl {
class Database;

// Which unit price a picked product brings into a line, by the document
// setting 产品单价 (read afresh each time, compared as text):
//   "0" zero, "1" the product's 单价, "2" the customer's own price
//   (DT_客户单价 by 客户编码, 0 when none), "3" the last price on the
//   customer's (by name) notes that are not void (0 when none);
//   any other text, or no setting, the product's 单价.
// Every price comes out in the format 单价格式 ("#0.00" when missing).
// When the customer's or the last price cannot be read (a failing query, a
// Null customer price, a customer price kept as a text that is no number)
// the price is left empty, and *priceError, when given, gets the lookup and
// the error for the window to show (and log): a price that could not be read
// is never a silent 0 nor a figure read from part of the text.
struct PriceError {
    QString procedure;   // getKeHuDanJia or getLastDanJia
    QString text;
};

class PriceRule {
public:
    explicit PriceRule(Database& db) : m_db(db) {}

    QString unitPrice(const ProductRecord& product, const QString& customerCode, const QString& customerName,
                      std::optional<PriceError>* priceError = nullptr);

    // The grid cells a pick writes, in writing order (column, text): 产品编号,
    // 产品名称, 规格, 单位, 单价 by the rule, then 备注 when remarks are copied,
    // 成本价 in 单价格式 and 产品类别. The drop-down copies 备注 unless
    // 备注显示方式 is exactly "设为空白"; the product picker never does.
    enum class From { DropDown, Picker };
    using Cells = QList<std::pair<int, QString>>;
    Cells pickCells(const ProductRecord& product, const QString& customerCode, const QString& customerName,
                    From from, std::optional<PriceError>* priceError = nullptr);

private:
    Database& m_db;
};

// The lists behind the entry window's drop-downs. Failing statements throw
// DbError.
namespace entrylists {

// The product drop-down: 产品编号, 产品名称, 规格, 拼音码, 单位, 单价, 成本价,
// 备注, 状态, 产品类别, 序号 of DT_产品档案, void products included. filter
// (trimmed) is matched anywhere in 拼音码, 产品名称, 产品编号 or 规格, taken
// literally apart from LIKE's own wildcards (searchCondition). The empty
// filter lists every product; a filter of blanks, every product with one of
// the four values. Under 产品选择范围 "单一客户产品" only products with a
// DT_客户单价 row for customerCode are listed, and only those with one of
// the four values, whatever the filter. Every list comes in 序号 (entry) order.
QList<ProductRecord> products(Database& db, const QString& filter, const QString& customerCode);

// The 序号 of the same list, in the same order: the drop-down is requeried
// on every keystroke in 产品名称 and reads the products it shows by key.
QList<qint64> productKeys(Database& db, const QString& filter, const QString& customerCode);
// productKeys for a drop-down that is requeried on every keystroke. The
// unfiltered request asks the table for the keys only; the first filtered
// request after it reads 产品选择范围 and the four searched columns once, and
// filters are then matched in memory with LIKE's own rules instead of
// scanning the table per keystroke. A filter that holds one matched lately
// (typing on, or a line begun as an earlier one was) is matched against that
// result only. Same keys, same order. Under the "单一客户产品" scope every
// request goes to the table.
class ProductKeyFilter {
public:
    QList<qint64> keys(Database& db, const QString& filter, const QString& customerCode);
    // Forgets what was read (after products or the settings were changed),
    // so the next filtered request reads the table again.
    void clear();

    // SQLite's LIKE without ESCAPE on UTF-8 texts: % any run, _ one
    // character, ASCII letters without regard to case (both texts folded).
    static bool likeMatch(std::string_view pattern, std::string_view text);
    // UTF-8 with the ASCII letters lowered.
    static std::string folded(const QString& text);

private:
    struct Row {
        qint64 key = 0;
        quint32 end[4] = {}; // where each column ends in m_text (its '\0')
        quint8 present = 0;  // bit c: column c is not NULL (NULL never matches)
    };
    std::string_view column(size_t row, int c) const;
    void read(Database& db);
    bool rowMatches(size_t row, const std::string& inner, bool plain, const std::string& pattern) const;
    std::vector<quint32> match(const std::string& inner);

    std::optional<bool> m_singleCustomer; // the scope, as read after clear()
    bool m_valid = false;
    // 拼音码, 产品名称, 产品编号 and 规格 of every product, folded, each
    // followed by '\0': one text that a plain filter is searched in at once.
    std::string m_text;
    std::vector<Row> m_rows;
    // Filters matched lately (folded, trimmed, without wildcards) and the
    // rows they matched, the latest first.
    struct Result {
        std::string inner;
        std::vector<quint32> rows;
    };
    std::vector<Result> m_results;
};

// One product by its 序号; nullopt when it is gone.
std::optional<ProductRecord> product(Database& db, qint64 xuHao);

// 名称 of the DT_基础资料 rows of one kind (empty = "计量单位"), table order.
QStringList pickList(Database& db, const QString& kind);

} // namespace entrylists
} // namespace orl
