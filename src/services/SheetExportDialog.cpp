#include "services/SheetExportDialog.h"

#include "platform/prompt/Prompt.h"

#include <QFileInfo>

namespace orl {

ExportResult exportToExcel(const SheetTable& table, const QString& proposedName, const QString& source,
                           QWidget* parent)
{
    const QString proposed = xlsxName(proposedName);
    QString file = prompt().saveFile(QStringLiteral("另存为EXCEL电子表格"), proposed,
                                     QStringLiteral("EXCEL文件 (*.xlsx)"), parent);
    // The dialog hands back the proposal untouched or nothing when cancelled.
    if (file.isEmpty() || file == proposed)
        return ExportResult::Cancelled;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".xlsx");

    QString error;
    if (!writeSheet(file, table, &error)) {
        showError(source, QStringLiteral("exportEXCEL"), error, parent);
        return ExportResult::Failed;
    }
    prompt().message(QStringLiteral("操作成功！"), QStringLiteral("成功"), Prompt::NoIcon, Prompt::Ok, parent);
    return ExportResult::Written;
}

ExportResult exportGridToExcel(ListGrid& grid, const QString& proposedName, const QString& source,
                               QWidget* parent)
{
    QString readError;
    const std::optional<SheetTable> table = sheetTableFrom(grid, &readError);
    if (!table) {
        // The list could not be read to its end: export nothing rather than
        // a part of it, and say so.
        showError(source, QStringLiteral("add_row"),
                  QStringLiteral("列表没有读完（%1），没有导出任何内容。").arg(readError), parent);
        return ExportResult::Failed;
    }
    return exportToExcel(*table, proposedName, source, parent);
}

} // namespace orl
