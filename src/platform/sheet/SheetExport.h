#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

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
SheetTable sheetTableFrom(ListGridModel& model, const QList<int>& columns);
SheetTable sheetTableFrom(ListGridModel& model);   // the model's visible columns
SheetTable sheetTableFrom(ListGrid& grid);         // the columns the grid shows

// Writes an .xlsx workbook with one sheet: row 1 the header, the rows from
// row 2. The file is complete or not written at all (it is built beside the
// target and moved into place); on failure answers false with the reason.
bool writeSheet(const QString& file, const SheetTable& table, QString* error = nullptr,
                const QString& sheetName = QStringLiteral("sheet1"));

// The export of a list window. proposedName is the file name the save
// dialog proposes (an .xls name is proposed as .xlsx); source is the
// window's source name for the error message ("KeHu" gives
// "出错:KeHu.frm，过程：exportEXCEL,..."). Asks for the file through the
// prompt service ("另存为EXCEL电子表格"); a cancel writes nothing and shows
// nothing. A written file is confirmed with "操作成功！" (title "成功"); a
// failure shows the error message and never the confirmation.
enum class ExportResult { Cancelled, Written, Failed };
ExportResult exportToExcel(const SheetTable& table, const QString& proposedName, const QString& source,
                           QWidget* parent = nullptr);
// The same for what a list grid shows.
ExportResult exportGridToExcel(ListGrid& grid, const QString& proposedName, const QString& source,
                               QWidget* parent = nullptr);

// The proposed name with the extension .xlsx ("客户资料列表.xls" -> "客户资料列表.xlsx").
QString xlsxName(const QString& proposedName);

} // namespace orl
