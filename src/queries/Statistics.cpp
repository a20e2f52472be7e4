#include "queries/Statistics.h"

#include "platform/db/Database.h"
#include "platform/db/StepRows.h"
#include "platform/text/NumberFormat.h"

#include <sqlite3.h>

namespace orl::statistics {

namespace {

struct Definition {
    const char* caption;
    const char* keys;     // the grouping columns before the measures
    const char* prices;   // statistics by product also show the two prices
    const char* group;
};

// The product statistics group by both prices, so one product sold at two
// prices gives two rows.
const Definition kDefinitions[kCount] = {
    {"按客户及月份(统计)", "客户编号,客户名称,送货年月", nullptr, "客户编号,客户名称,送货年月"},
    {"按客户(统计)", "客户编号,客户名称", nullptr, "客户编号,客户名称"},
    {"按送货车号及月份(统计)", "送货车号,送货年月", nullptr, "送货车号,送货年月"},
    {"按送货车号(统计)", "送货车号", nullptr, "送货车号"},
    {"按业务员及月份(统计)", "业务员,送货年月", nullptr, "业务员,送货年月"},
    {"按业务员(统计)", "业务员", nullptr, "业务员"},
    {"按产品(统计)", "产品编号,产品名称,规格", "", "产品编号,产品名称,规格,单价,成本价"},
    {"按产品及月份(统计)", "产品编号,产品名称,规格,送货年月", "", "产品编号,产品名称,规格,送货年月,单价,成本价"},
    {"按产品类别(统计)", "产品类别", nullptr, "产品类别"},
    {"按产品类别及月份(统计)", "产品类别,送货年月", nullptr, "产品类别,送货年月"},
};

} // namespace

QString caption(int index)
{
    return index >= 0 && index < kCount ? QString::fromUtf8(kDefinitions[index].caption) : QString();
}

BoundSql query(int index, const BoundSql& where)
{
    if (index < 0 || index >= kCount)
        return {};
    const Definition& d = kDefinitions[index];
    QString select = QStringLiteral("SELECT ") + QString::fromUtf8(d.keys);
    // 成本价 stands between 销售额 and 成本额, as the result has always shown it.
    if (d.prices)
        select += QStringLiteral(",单价 AS 销售单价,sum(数量) AS 总数量,sum(金额) AS 销售额,成本价");
    else
        select += QStringLiteral(",sum(数量) AS 总数量,sum(金额) AS 销售额");
    select += QStringLiteral(",sum(成本) AS 成本额,sum(利润) AS 利润额 FROM DV_统计基表");
    return {select + where.sql + QStringLiteral(" GROUP BY ") + QString::fromUtf8(d.group), where.params};
}

double currency(double value)
{
    return roundedNumber(value, 4);
}

Result run(Database& db, const BoundSql& sql)
{
    // Stepped through SQLite itself: a statistic by product and month has
    // hundreds of thousands of groups, and Qt SQL's row cache would cost
    // more than the query.
    Result r;
    QList<bool> isCurrency;
    r.columns = stepRows(db, sql, [&](sqlite3_stmt* st) {
        const int columns = sqlite3_column_count(st);
        if (isCurrency.isEmpty()) {
            for (int c = 0; c < columns; ++c) {
                const QString name = QString::fromUtf8(sqlite3_column_name(st, c));
                isCurrency << (name == QStringLiteral("成本额") || name == QStringLiteral("利润额"));
            }
            r.rows = GridRows(columns);
        }
        const qsizetype row = r.rows.appendRow();
        for (int c = 0; c < columns; ++c) {
            const int type = sqlite3_column_type(st, c);
            if (type == SQLITE_FLOAT) {
                const double d = sqlite3_column_double(st, c);
                r.rows.setNumber(row, c, isCurrency.at(c) ? currency(d) : storedNumber(d));
            } else if (type == SQLITE_INTEGER && isCurrency.at(c)) {
                r.rows.setNumber(row, c, currency(double(sqlite3_column_int64(st, c))));
            } else if (type == SQLITE_TEXT) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                r.rows.setText(row, c, QString::fromUtf8(text, sqlite3_column_bytes(st, c)));
            } else {
                r.rows.setValue(row, c, columnValue(st, c));
            }
        }
    });
    if (r.rows.columnCount() != r.columns.size())
        r.rows = GridRows(int(r.columns.size()));
    return r;
}

} // namespace orl::statistics
