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
// nothing. A written file is confirmed with "操作成功！" (title "成功"); a
// failure shows the error message and never the confirmation.
enum class ExportResult { Cancelled, Written, Failed };
ExportResult exportToExcel(const SheetTable& table, const QString& proposedName, const QString& source,
                           QWidget* parent = nullptr);
// The same for what a list grid shows. A list that cannot be read to its end
// exports nothing: "列表没有读完（<read error>），没有导出任何内容。" is
// shown ("add_row") and no file is asked for.
ExportResult exportGridToExcel(ListGrid& grid, const QString& proposedName, const QString& source,
                               QWidget* parent = nullptr);

} // namespace orl
