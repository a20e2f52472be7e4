#pragma once
#include "platform/db/BoundSql.h"
#include "platform/sheet/SheetExport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace orl {

// The three number formats of the statement (DT_单据参数 数量格式, 单价格式,
// 金额格式; "#0.00" when a row is missing).
struct StatementFormats {
    QString quantity = QStringLiteral("#0.00");
    QString price = QStringLiteral("#0.00");
    QString amount = QStringLiteral("#0.00");
    static StatementFormats read(Database& db);
};

// One row of a statement view as shown: its cells' texts, and for the
// subtotal layout what the row is.
struct StatementRow {
    QStringList cells;
    bool subtotal = false;
    // A group's last line carries a red line under 数量 .. 金额.
    bool bottomBorder = false;
    // For a subtotal row: the grid rows (from 1) of its group.
    int groupFirst = 0, groupLast = 0;
};

struct StatementTable {
    QStringList columns;   // captions
    QStringList fields;    // the query's column names (the captions may differ)
    QList<StatementRow> rows;
};

// A merged block of one column: rows [row, row + rowCount) show as one cell.
struct CellSpan {
    int row = 0, column = 0, rowCount = 1;
    bool operator==(const CellSpan&) const = default;
};

// The account statement's SQL and its layouts. where is the statement's
// WHERE text over the note header joined with its lines (where_statement).
// Failing queries throw DbError.
class StatementStore {
public:
    explicit StatementStore(Database& db) : m_db(db) {}

    // Column positions of the statement view (0-based).
    enum Column { SongHuoRiQi, SongHuoDanHao, KeHuMingCheng, DanJuZhuangTai, ChanPinMingCheng, GuiGe,
                  DanWei, ShuLiang, DanJia, JinE, BeiZhu, ColumnCount };
    static QStringList statementColumns();

    // One row per matching line: by delivery date, then the note's entry
    // order, then line order.
    static BoundSql statementQuery(const BoundSql& where);
    static BoundSql totalsQuery(const BoundSql& where);
    // Every header field and every line column, by entry order.
    static BoundSql allFieldsQuery(const BoundSql& where);

    // Total quantity and amount of the statement, formatted.
    struct Totals {
        QString quantity, amount;
    };
    // The statement view: dates as yyyy-MM-dd, numbers through the one
    // formatter in the three formats; with totals, its totals summed from
    // the same rows (the statement's one query).
    StatementTable statement(const BoundSql& where, const StatementFormats& f, Totals* totals = nullptr);
    Totals totals(const BoundSql& where, const StatementFormats& f);
    // The all-fields view, unformatted, captions from DT_表字段.
    StatementTable allFields(const BoundSql& where);
    // The one customer (客户名称) whose lines the statement holds; nullopt
    // when they belong to several customers, or there is no line.
    std::optional<QString> soleCustomer(const BoundSql& where);

    // The caption DT_表字段 gives a field (first row by 字段名, whatever its
    // table); the field name when there is none or the lookup fails.
    QString showName(const QString& field);

private:
    Database& m_db;
};

// The subtotal layout of a plain statement: each note's lines (a run of
// rows with the same 送货单号), then a subtotal row with the sums of the
// group's 数量 and 金额 as shown, formatted like them.
QList<StatementRow> subtotalLayout(const QList<StatementRow>& plain, const StatementFormats& f);

// The statement as its export writes it: the captions, every row as shown
// (subtotals as their values), then "合计：" with the two totals under the
// columns captioned 数量 and 金额. The columns captioned 数量, 单价 and 金额
// hold numbers; formats, when given, are their number formats.
SheetTable statementSheet(const StatementTable& shown, const QString& quantityTotal, const QString& amountTotal,
                          const StatementFormats* formats);

// The merged blocks of columns 1-4: 送货日期 and 送货单号 merge every run of
// equal texts; 客户名称 and 单据状态 only inside a merged block of the column
// to their left. Empty cells never merge.
QList<CellSpan> mergeSpans(const QList<StatementRow>& rows);

} // namespace orl
