#include "services/SheetExportDialog.h"

#include "platform/prompt/Prompt.h"

#include <QDir>
#include <QFileInfo>

namespace orl {

QString exportDoneText(const QString& file)
{
    return QStringLiteral("操作成功！\r\n文件已保存为：") + QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
}

ExportResult exportToExcel(const SheetTable& table, const QString& proposedName, const QString& source,
                           QWidget* parent)
{
    const QString proposed = xlsxName(proposedName);
    const QString chosen = prompt().saveFile(QStringLiteral("另存为EXCEL电子表格"), proposed,
                                             QStringLiteral("EXCEL文件 (*.xlsx)"), parent);
    // The dialog hands back the proposal untouched or nothing when cancelled.
    if (chosen.isEmpty() || chosen == proposed)
        return ExportResult::Cancelled;
    // The workbook is an .xlsx and is named so: another program refuses an
    // .xlsx under an .xls name.
    const QString file = xlsxName(chosen);
    // The dialog asked about replacing the name typed, not this one.
    if (file != chosen && QFileInfo::exists(file) &&
        !askYesNo(QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QDir::toNativeSeparators(file)),
                  QStringLiteral("询问"), parent))
        return ExportResult::Cancelled;

    QString error;
    if (!writeSheet(file, table, &error)) {
        showError(source, QStringLiteral("exportEXCEL"), error, parent);
        return ExportResult::Failed;
    }
    prompt().message(exportDoneText(file), QStringLiteral("成功"), Prompt::NoIcon, Prompt::Ok, parent);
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
