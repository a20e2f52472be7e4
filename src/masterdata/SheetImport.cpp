/*
 * Imports customers or products from a spreadsheet into their master table. An ImportSpec
 * describes the target; checkMapping tests the user's column choices against it, and
 * SheetImport::run then writes the rows. Columns and rows count from 1 in everything the user
 * types or reads, but from 0 inside SheetCells, so the conversions happen where cells are looked
 * up. A run is one transaction: the first DbError ends it and is returned as text in the result.
 */
#include "masterdata/SheetImport.h"

#include "masterdata/ChanPinStore.h"

#include "platform/db/BoundSql.h"
#include "platform/db/Database.h"
#include "platform/db/FileRules.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/StorableText.h"
#include "platform/text/VbNumber.h"
#include "platform/sheet/SheetReader.h"
#include "services/Pinyin.h"
#include "services/PriceLookup.h"
#include "services/TextServices.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <limits>

namespace orl {

namespace {

const QString kColumnNotNumber = QStringLiteral("列号码，必须为数字");

// The literals are UTF-8 bytes, hence fromUtf8. A null required becomes an empty string, which
// checkMapping takes as optional.
ImportField field(const char* label, const char* column, bool number = false, const char* required = nullptr)
{
    return {QString::fromUtf8(label), QString::fromUtf8(column), number,
            required ? QString::fromUtf8(required) : QString()};
}

// A typed number rounded to the nearest whole number, as a row or column.
std::optional<int> wholeNumber(const QString& text)
{
    if (!check_num(text))
        return std::nullopt;
    // Under the default rounding mode halves go to the even neighbour: "2.5" gives 2 and "3.5"
    // gives 4.
    const double v = std::nearbyint(text.trimmed().toDouble());
    // Tested before the cast, because converting a double outside the range of int is undefined.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

// The value of a column (from 1) among the cells [from, to) of one row.
QVariant cellIn(const SheetCells& cells, qsizetype from, qsizetype to, int column)
{
    if (column < 1)
        return QVariant();
    // Binary search for the first cell at or past the wanted column, which needs the row's cells
    // sorted by column. With cells in columns 0, 2 and 5, column 3 looks for index 2 and stops at
    // the second cell; column 4 looks for 3, stops at the cell in column 5, and the equality test
    // below turns that into an empty value.
    qsizetype i = from, end = to;
    while (i < end) {
        const qsizetype mid = i + (end - i) / 2;
        if (cells.cellColumn(mid) < column - 1)
            i = mid + 1;
        else
            end = mid;
    }
    return i < to && cells.cellColumn(i) == column - 1 ? cells.cellValue(i) : QVariant();
}

// A mapped price cell as the number stored, held to the product dialog's
// rule. A number cell is taken as the file holds it (not as shown); its
// digits are stored exactly, so only a number past what a note takes is
// refused. A text cell is read as typed and refused as the dialog refuses
// it. A refusal names the row, the column, the field and the value.
double importedPrice(const QVariant& cell, const QString& text, const QString& field, int row, int column)
{
    // Field and text go in through one two-argument arg call, so a "%1" typed in the cell is not
    // taken for a placeholder.
    const QString where = QStringLiteral("第%1行第%2列的%3“%4”").arg(row).arg(column).arg(field, text);
    PriceFault fault = PriceFault::None;
    double value = 0;
    // Only a cell the reader delivers as a double takes the exact path; every other type, an empty
    // cell included, is judged by its text.
    if (cell.typeId() == QMetaType::Double) {
        value = cell.toDouble();
        if (!noteFigureFits(value))
            fault = PriceFault::TooLarge;
    } else {
        fault = priceFault(text);
        // Thrown here with its own wording; the remaining faults fall through to the shared
        // message below.
        if (fault == PriceFault::NotANumber)
            throw DbError(where + QStringLiteral("不是数字"));
        value = vbVal(plainPrice(text)).value_or(0.0);
    }
    if (fault != PriceFault::None)
        throw DbError(where + QStringLiteral("不能导入：") + priceFaultCause(fault, field, text));
    return value;
}

} // namespace

const ImportSpec& productImportSpec()
{
    // Field order must match the productfield indices, because combos, columns and values are all
    // paired by position. Static storage also matters: SheetImport keeps only a reference to the
    // spec.
    static const ImportSpec spec{QStringLiteral("DaoRuExcel"),
                                 QStringLiteral("从EXCEL文件中导入产品档案..."),
                                 QStringLiteral("DT_产品档案"),
                                 {field("产品编号：", "产品编号", false, "产品编号不能为空"),
                                  field("产品名称：", "产品名称", false, "产品编名称不能为空"), field("规格：", "规格"),
                                  field("单位：", "单位"), field("单价：", "单价", true),
                                  field("成本价：", "成本价", true), field("产品类别：", "产品类别"),
                                  field("备注：", "备注")},
                                 productfield::Name,
                                 {{QStringLiteral("状态"), QStringLiteral("有效")}}};
    return spec;
}

const ImportSpec& customerImportSpec()
{
    // Field order must match customerfield. There are no fixed values, so 拼音码 is the last column
    // of the insert.
    static const ImportSpec spec{QStringLiteral("DaoRuKeHuExcel"),
                                 QStringLiteral("从EXCEL中导入客户档案..."),
                                 QStringLiteral("DT_客户档案"),
                                 {field("客户名称：", "客户名称", false, "客户名称不能为空"), field("地址：", "地址"),
                                  field("联系人：", "联系人"), field("联系电话：", "联系电话"),
                                  field("送货车号：", "送货车号"), field("业务员：", "业务员"),
                                  field("付款方式：", "付款方式"), field("email：", "email"), field("传真：", "传真"),
                                  field("手机：", "手机"), field("备注：", "备注"), field("简称：", "简称")},
                                 customerfield::Name,
                                 {}};
    return spec;
}

int mappedColumn(const QString& comboText)
{
    // Text that is no number gives -1 as well. Zero and negative numbers come back as typed, and
    // run treats those as unmapped too.
    if (comboText.trimmed().isEmpty())
        return -1;
    return wholeNumber(comboText).value_or(-1);
}

std::optional<int> startRowOf(const QString& text)
{
    return wholeNumber(text);
}

std::optional<ImportProblem> checkMapping(const ImportSpec& spec, const QStringList& comboTexts,
                                          const QString& startRowText, int sheetRows)
{
    // A combo missing from the list reads as empty, so a short list means unmapped fields, not an
    // index out of range.
    const auto combo = [&comboTexts](int i) { return i < comboTexts.size() ? comboTexts.at(i) : QString(); };
    // All required fields are tested for presence before any number is looked at, so a missing
    // 产品名称 is reported ahead of a bad 产品编号 column.
    for (int i = 0; i < spec.fields.size(); ++i)
        if (!spec.fields.at(i).required.isEmpty() && combo(i).isEmpty())
            return ImportProblem{spec.fields.at(i).required, i};
    // Required columns first, then the others in combo order.
    QList<int> order;
    // In both specs the required fields already lead, so the order comes out as 0, 1, 2 and so on;
    // the two loops keep the rule for a spec that mixes them.
    for (int i = 0; i < spec.fields.size(); ++i)
        if (!spec.fields.at(i).required.isEmpty())
            order << i;
    for (int i = 0; i < spec.fields.size(); ++i)
        if (spec.fields.at(i).required.isEmpty())
            order << i;
    for (int i : order) {
        // Only optional fields can still be empty here.
        if (combo(i).isEmpty())
            continue;
        const std::optional<int> c = wholeNumber(combo(i));
        if (!c || *c < 1)
            return ImportProblem{kColumnNotNumber, i};
    }
    if (startRowText.trimmed().isEmpty())
        return ImportProblem{QStringLiteral("数据起始行，不能为空"), ImportProblem::StartRow};
    const std::optional<int> s = startRowOf(startRowText);
    if (!s || *s < 1)
        return ImportProblem{QStringLiteral("数据起始行，必须为数字"), ImportProblem::StartRow};
    // Checked last, so mapping mistakes are reported even before a sheet is loaded.
    if (sheetRows == 0)
        return ImportProblem{QStringLiteral("请加载有数据的EXCEL表格！"), ImportProblem::Nothing};
    return std::nullopt;
}

std::shared_ptr<const SheetCells> loadSheetCells(const QString& file, QString* error)
{
    SheetReader reader;
    if (!reader.open(file, error))
        return nullptr;
    return reader.cells();
}

ImportResult SheetImport::run(const SheetCells& cells, const QList<int>& columns, int startRow,
                              const std::function<void(int row)>& progress)
{
    ImportResult result;
    const QList<ImportField>& fields = m_spec.fields;
    // This order (fields, 拼音码, fixed values) is repeated when values is filled and must stay the
    // same in both places. For products that is 8 fields at 0 to 7, 拼音码 at 8 and 状态 at 9, ten
    // placeholders in all.
    QStringList names;
    for (const ImportField& f : fields)
        names << f.column;
    names << QStringLiteral("拼音码");
    for (const auto& fixed : m_spec.fixed)
        names << fixed.first;
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(m_spec.table, names.join(QStringLiteral(", ")), placeholders(names.size()));

    // Declared outside the try so the catch can still tell which sheet row was being worked on; 0
    // means no row.
    int row = 0;
    try {
        // Leaving the block by an exception destroys tx without a commit, which is what the
        // message in the catch relies on. The query is declared after it and so is destroyed
        // first.
        Transaction tx(m_db);
        QSqlQuery insert(m_db.sql());
        if (!insert.prepare(sql))
            throw DbError(insert.lastError().text());
        // Reused for every row, so each slot has to be assigned again on each pass.
        QVariantList values(names.size());
        // Every kept cell holds a value, so a row with a kept cell is not
        // empty; the rows between them are.
        qsizetype next = cells.lowerBound(std::max(startRow, 1) - 1);
        while (next < cells.size()) {
            // After the inner loop [from, next) holds exactly the cells of one sheet row. That
            // loop passes over at least one cell, so the outer one always advances.
            const qsizetype from = next;
            row = cells.cellRow(from) + 1;
            while (next < cells.size() && cells.cellRow(next) == row - 1)
                ++next;
            // Called while the transaction is open.
            if (progress)
                progress(row);
            for (int i = 0; i < fields.size(); ++i) {
                // A column list shorter than the fields leaves the rest unmapped.
                const int c = i < columns.size() ? columns.at(i) : -1;
                const QVariant cell = c > 0 ? cellIn(cells, from, next, c) : QVariant();
                const QString text = sheetCellText(cell);
                // Stored as read or not at all (see StorableText.h).
                if (c > 0 && hasLoneSurrogate(text))
                    throw DbError(QStringLiteral("第%1行：").arg(row) + unstorableTextMessage(fields.at(i).column));
                if (!fields.at(i).number) {
                    values[i] = text;
                } else if (c <= 0) {
                    // An unmapped price becomes 0, while a mapped but empty cell goes to
                    // importedPrice and is judged there.
                    values[i] = 0.0;
                } else {
                    values[i] = importedPrice(cell, text, fields.at(i).column, row, c);
                }
            }
            // Has to follow the field loop, since it reads the name just stored for this row and
            // not the previous one.
            values[fields.size()] = getPY(values.at(m_spec.pinyinFrom).toString());
            for (int k = 0; k < m_spec.fixed.size(); ++k)
                values[fields.size() + 1 + k] = m_spec.fixed.at(k).second;
            // Bound by position, which ties values to the column order in names.
            for (int k = 0; k < values.size(); ++k)
                insert.bindValue(k, values.at(k));
            if (!insert.exec()) {
                if (insert.lastError().nativeErrorCode() == QLatin1String("13")) // SQLITE_FULL
                    throw DbError(diskFullMessage(QFileInfo(m_db.fileName()).absolutePath()));
                throw DbError(QStringLiteral("第%1行无法保存：%2").arg(row).arg(insert.lastError().text()));
            }
            ++result.inserted;
        }
        // Cleared before the commit so that a failing commit is not blamed on the last row. When
        // no row holds a value from startRow on, the run also gets here and succeeds with 0
        // inserted.
        row = 0;
        tx.commit();
    } catch (const DbError& e) {
        result.failedRow = row;
        // The rows counted so far are undone with the transaction, so the count must not survive.
        result.inserted = 0;
        result.error = e.text() + QStringLiteral("。本次导入已全部撤销，没有保存任何记录。");
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace orl
