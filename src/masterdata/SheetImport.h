#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace orl {
class Database;
class SheetCells;

// One target of a spreadsheet import, in the order of the mapping combos.
struct ImportField {
    QString label;          // "产品编号：", shown beside the combo
    QString column;         // column of the master table
    bool number = false;    // a price: stored as a number, 0 when unmapped
    QString required;       // message when left unmapped; empty = optional
};

// What one importer writes: its window, table, fields, the field whose text
// gives 拼音码 and the values every row gets.
struct ImportSpec {
    QString source;                 // window source name for error messages
    QString caption;
    QString table;
    QList<ImportField> fields;
    int pinyinFrom = 0;             // index into fields
    QList<QPair<QString, QString>> fixed;
};
const ImportSpec& productImportSpec();
const ImportSpec& customerImportSpec();

// Indices of the fields of the two specs, which are also the importer's
// combo1 drop-downs (the column of each field).
namespace productfield {
enum : int {
    Code = 0,     // 产品编号
    Name = 1,     // 产品名称
    Spec = 2,     // 规格
    Unit = 3,     // 单位
    Price = 4,    // 单价
    Cost = 5,     // 成本价
    Category = 6, // 产品类别
    Remark = 7    // 备注
};
} // namespace productfield
namespace customerfield {
enum : int {
    Name = 0,      // 客户名称
    Address = 1,   // 地址
    Contact = 2,   // 联系人
    Phone = 3,     // 联系电话
    Vehicle = 4,   // 送货车号
    Salesman = 5,  // 业务员
    Payment = 6,   // 付款方式
    Email = 7,     // email
    Fax = 8,       // 传真
    Mobile = 9,    // 手机
    Remark = 10,   // 备注
    ShortName = 11 // 简称
};
} // namespace customerfield

// The first failed check before a run: its message and what gets the focus
// (a combo index, or one of the two values below).
struct ImportProblem {
    static constexpr int StartRow = -1;
    static constexpr int Nothing = -2;
    QString message;
    int focus = Nothing;
};

// The checks of the start button, in their order: required fields mapped,
// every mapped column a whole column number from 1 on, the start row given
// and a row number from 1 on, a sheet with rows loaded.
std::optional<ImportProblem> checkMapping(const ImportSpec& spec, const QStringList& comboTexts,
                                          const QString& startRowText, int sheetRows);
// A combo's column (from 1), or -1 when the text is empty.
int mappedColumn(const QString& comboText);
// The start row as a number (nullopt when the text is not one).
std::optional<int> startRowOf(const QString& text);

// Reads the first sheet of an .xls or .xlsx file: the cells that hold a
// value (row 0 of the cells is sheet row 1).
std::shared_ptr<const SheetCells> loadSheetCells(const QString& file, QString* error);

struct ImportResult {
    bool ok = false;
    int inserted = 0;
    int failedRow = 0;      // sheet row that stopped the run (0 when none)
    QString error;          // names the row
};

// Inserts every non-empty sheet row from startRow (1 = the sheet's first row)
// to the last as a new record, all in one transaction: a row that fails
// (a mapped price that is empty, not a number or held to the product
// dialog's rule refused as too large or too long to keep, a refused
// statement) stops the run, nothing of it stays, and the error names the
// row (and, for a price, the column and the value). A row is empty
// when every cell of it, mapped or not, is empty; the run walks the rows
// that hold values, not the rows between them. progress(row) is called
// before each row it imports.
class SheetImport {
public:
    SheetImport(Database& db, const ImportSpec& spec) : m_db(db), m_spec(spec) {}

    // columns: per field, its sheet column (from 1) or -1 when unmapped.
    ImportResult run(const SheetCells& cells, const QList<int>& columns, int startRow,
                     const std::function<void(int row)>& progress = {});

private:
    Database& m_db;
    const ImportSpec& m_spec;
};

} // namespace orl
