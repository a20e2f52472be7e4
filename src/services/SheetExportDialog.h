#pragma once
#include "platform/sheet/SheetExport.h"

#include <QString>

class QWidget;

namespace orl {

class ListGrid;

// The export of a list window: the dialogs around writeSheet. proposedName
// is the file name the save dialog proposes (an .xls name is proposed as
// .xlsx); source is the window's source name for the error message ("KeHu"
// gives "出错:KeHu.frm，过程：exportEXCEL,..."). Asks for the file through
// the prompt service ("另存为EXCEL电子表格"); a cancel writes nothing and shows
// nothing. The workbook is written under the name of its format: a name
// typed with ".xls" becomes ".xlsx", one with another extension or none
// gets ".xlsx" added; when that name is another file's, the user is asked
// before it is replaced. A written file is confirmed with exportDoneText
// (title "成功"); a failure shows the error message and never the
// confirmation.
enum class ExportResult { Cancelled, Written, Failed };
// "操作成功！" and the full path of the file written, on its own line.
QString exportDoneText(const QString& file);
ExportResult exportToExcel(const SheetTable& table, const QString& proposedName, const QString& source,
                           QWidget* parent = nullptr);
// The same for what a list grid shows. A list that cannot be read to its end
// exports nothing: "列表没有读完（<read error>），没有导出任何内容。" is
// shown ("add_row") and no file is asked for.
ExportResult exportGridToExcel(ListGrid& grid, const QString& proposedName, const QString& source,
                               QWidget* parent = nullptr);

} // namespace orl
