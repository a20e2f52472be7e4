#pragma once
#include "platform/sheet/SheetCells.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace orl {

// One workbook file as the sheet reader sees it: its sheets by name, and
// the cells of one of them.
class SheetBook {
public:
    virtual ~SheetBook() = default;
    virtual QStringList sheetNames() const = 0;
    [[nodiscard]] virtual bool load(int index, std::shared_ptr<const SheetCells>* cells, QString* error) = 0;
};

// The cells of a sheet may take at most `budget` bytes (see sheetMemoryBudget).
std::unique_ptr<SheetBook> openXlsxBook(const QString& file, qint64 budget, QString* error);
std::unique_ptr<SheetBook> openXlsBook(const QString& file, qint64 budget, QString* error);

constexpr int kSheetMaxRows = 1048576;
constexpr int kSheetMaxColumns = 16384;

// "C5" for row 4, column 2 (both from 0).
QString sheetCellName(int row, int column);
// "第5行第3列（C5）"
QString sheetCellPlace(int row, int column);

} // namespace orl
