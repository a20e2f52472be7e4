#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "platform/sheet/SheetCells.h"

namespace orl {

// Reads the cells of a spreadsheet file: .xls workbooks (BIFF5 and BIFF8)
// and .xlsx workbooks, told apart by their content, not by the file name.
// After open() the first sheet is selected; rows and columns count from 0
// (row 0 is the sheet's first row, column 0 its column A). Only the cells
// that hold a value are kept (see SheetCells), within a memory budget that
// follows the file's size; a sheet that needs more, reaches beyond the
// sheet's range or holds a cell that cannot be read is refused with a
// message that says so (and names the cell).
//
// value() gives a number as double and everything else as QString (a cell
// formatted as a date or time is given as its format shows it, as text
// "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "HH:mm:ss" or, for an elapsed time,
// hours past 24 "36:00:00"); an empty cell gives an invalid QVariant.
// text() is the cell as text (whole numbers without decimals).
class SheetReader {
public:
    SheetReader();
    ~SheetReader();
    SheetReader(const SheetReader&) = delete;
    SheetReader& operator=(const SheetReader&) = delete;

    // Opens the file and reads its first sheet. On failure answers false,
    // *error (and errorText()) says why, and the reader holds no sheet.
    [[nodiscard]] bool open(const QString& file, QString* error = nullptr);
    void close();
    bool isOpen() const;
    QString fileName() const;
    QString errorText() const;

    QStringList sheetNames() const;
    int sheetCount() const;
    // Reads another sheet of the open file.
    [[nodiscard]] bool selectSheet(int index, QString* error = nullptr);
    [[nodiscard]] bool selectSheet(const QString& name, QString* error = nullptr);
    int currentSheet() const;   // -1 when none

    // Size of the selected sheet: last used row and column + 1.
    int rowCount() const;
    int columnCount() const;
    QVariant value(int row, int column) const;
    QString text(int row, int column) const;
    // The cells of the selected sheet (empty when none is selected); they
    // stay valid after the reader is closed.
    std::shared_ptr<const SheetCells> cells() const;
    // Every row of the selected sheet, each padded to columnCount(): a
    // convenience for small sheets only (its size is the sheet's extent,
    // not its values).
    QList<QVariantList> rows() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// Text of a cell value as the reader gives it.
QString sheetCellText(const QVariant& value);

} // namespace orl
