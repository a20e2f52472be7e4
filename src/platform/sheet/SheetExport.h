#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace orl {

class ListGrid;
class ListGridModel;

// One sheet to write: the header row, then the rows in order. A cell that
// holds a number (int, double, ...) is written as a number, anything else as
// text; an invalid or null value leaves the cell empty. formats[c], when
// present and not empty, is the number format text of column c ("#0.00").
struct SheetTable {
    QStringList header;
    QList<QVariantList> rows;
    QStringList formats;
};

// The visible columns of a list, all of its rows (the rest of the result is
// read first), each cell as the list shows it: numeric cells as the number
// shown (a formatted 12.345 under "#0.00" becomes 12.35), others as text.
// A list that cannot be read to its end gives nothing (never a part of it),
// with the reason in *error.
std::optional<SheetTable> sheetTableFrom(ListGridModel& model, const QList<int>& columns, QString* error = nullptr);
// The model's visible columns.
std::optional<SheetTable> sheetTableFrom(ListGridModel& model, QString* error = nullptr);
// The columns the grid shows.
std::optional<SheetTable> sheetTableFrom(ListGrid& grid, QString* error = nullptr);

// Writes an .xlsx workbook with one sheet: row 1 the header, the rows from
// row 2. The file is complete or not written at all (it is built beside the
// target and moved into place); on failure answers false with the reason.
[[nodiscard]] bool writeSheet(const QString& file, const SheetTable& table, QString* error = nullptr,
                              const QString& sheetName = QStringLiteral("sheet1"));

// The name with the extension .xlsx: ".xls" is replaced ("客户资料列表.xls" ->
// "客户资料列表.xlsx"), ".xlsx" kept, any other extension or none gets
// ".xlsx" after it ("报表.csv" -> "报表.csv.xlsx", "报表." -> "报表.xlsx").
QString xlsxName(const QString& proposedName);

} // namespace orl
