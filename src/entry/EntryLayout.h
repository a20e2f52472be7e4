#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class QSqlRecord;

namespace orl {
class Database;

// Caption and width (twips; 0 = hidden) of one column of the entry grid.
struct GridColumn {
    QString caption;
    int width = 0;
    bool operator==(const GridColumn&) const = default;
};

// The column model of the entry grid and the user's overrides from
// DT_表字段 (显示名, 显示, 列宽 by 字段名).
namespace gridcolumns {

// The field name a column carries, which is also its caption at set-up and
// its key in DT_表字段 ("" for column 0).
QString fieldName(int column);
// The program's default width of a column (twips).
int defaultWidth(int column);

// Applies one DT_表字段 row (显示名, 显示, 列宽) to a column (set_grid_col):
// columns 1-8 are always shown (列宽 0 = the default width), column 9 never
// changes, column 10 shows when 列宽 is not 0, columns 11-20 show only when
// 显示 is "1" and take 列宽 then. A 列宽 that is not a number leaves columns
// 1-10 as they were; columns 11-20 keep the caption already replaced.
GridColumn apply(int column, const GridColumn& current, const QSqlRecord& fieldRow);

// Columns 0..20 as init_grid sets them up: the defaults with the first
// DT_表字段 row of each field name applied. A failing query leaves that
// column at its default.
QList<GridColumn> load(Database& db);

} // namespace gridcolumns

// A spare header field's DT_表字段 row (set_field_show): nullopt when there is
// no row (label and box stay as they are); otherwise whether 显示 is the
// number 1 and the caption 显示名 as stored.
struct FieldShow {
    bool show = false;
    QString caption;
};
std::optional<FieldShow> readFieldShow(Database& db, const QString& table, const QString& field);
// The same for several fields of a table in one statement; a field without
// a row (or all of them, when the table cannot be read) is missing.
QHash<QString, FieldShow> readFieldShows(Database& db, const QString& table, const QStringList& fields);

// The list of a header drop-down in table order, blanks at both ends removed:
// index notelist::Vehicle, Salesman (DT_业务员.姓名), Payment, DeliveryMethod.
QStringList headerList(Database& db, int comboIndex);

// 客户编码 of the customer with this 编号 ("" when none or on failure).
QString customerCode(Database& db, const QString& customerId);

// The customer a stored note names: the one whose 编号 its 客户编号 holds
// (the customer picked for it), else, when that is empty or names no
// customer, those of its exact 客户名称 (cleaned). How many matched,
// counting to 2 (0 none, 1 one, 2 several of the name), and that one's
// 客户编码 ("" unless exactly one). Reads only. Throws DbError.
struct CustomerByName {
    int matches = 0;
    QString code;
};
CustomerByName noteCustomer(Database& db, const QString& customerId, const QString& name);

} // namespace orl
