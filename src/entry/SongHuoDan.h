#pragma once
// The older entry window. Nothing in the program opens it (SongHuoDan2 is the live one); it is kept because the system defines it.
#include "entry/SongHuoDan2Controls.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>
#include <QTableWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orl {

class Database;
struct ProductRecord;

// The window-free parts of the older entry window "送货单": its sheet's
// columns, the line amount, the unit list and the layout rules.
namespace songhuodan {

// Sheet columns are numbered from 1 as the old sheet control numbers them.
enum SheetColumn {
    ChanPinBianHao = 1,
    PinYinMa = 2,
    ChanPinMingCheng = 3,
    GuiGe = 4,
    DanWei = 5,
    ShuLiang = 6,
    DanJia = 7,
    JinE = 8,
    BeiZhu = 9,
};
constexpr int kSheetCols = 9;
constexpr int kSheetRows = 5;

struct ColumnSpec {
    QString header;
    int width = 0; // in characters of the sheet's font
};
// Columns 1..9 (element 0 is column 1).
const QList<ColumnSpec>& columnSpecs();

// 金额 of a line: the numbers read from 数量 and 单价 (leniently, as vbVal
// reads: "" and "abc" read 0, "12kg" reads 12) multiplied and written as a
// plain number with up to 15 significant digits, no format and no "-0".
// The empty text when a value or the product is too large for a double.
QString lineAmount(const QString& quantity, const QString& price);

// The 单位 column's list: the trimmed 名称 of the pick-list kind 计量单位 in
// table order, joined by tab characters. Throws DbError when the query fails.
QString unitList(Database& db);

// Positions in twips of the three parts the window keeps in step with its
// size: the button frame Frame1 right of the sheet, the sheet fpSpread1 and
// the bottom frame Frame2.
struct Layout {
    QRect frame1;
    QRect sheet;
    QRect frame2;
    bool operator==(const Layout&) const = default;
};
// The parts as designed.
Layout designLayout();
// The window's loading and resize rules for an outer size W x H (twips),
// starting from the parts' current positions. A size too small for the
// rules gives empty parts instead of negative ones.
Layout loadLayout(int W, int H, const Layout& current);
Layout resizeLayout(int W, int H, const Layout& current);

} // namespace songhuodan

// The old spreadsheet-style line sheet (fpSpread1). Addressing follows the
// old control: columns 1..MaxCols and rows 1..MaxRows, header row 0 and
// header column 0 are the table's own headers. Enter moves to the next cell
// as Tab does; Down on the last row and any key on the last cell add a row.
class LineSheet : public QTableWidget {
    Q_OBJECT
public:
    explicit LineSheet(QWidget* parent = nullptr);

    int MaxRows() const { return rowCount(); }
    void setMaxRows(int rows) { setRowCount(qMax(0, rows)); }
    int MaxCols() const { return columnCount(); }
    void setMaxCols(int columns) { setColumnCount(qMax(0, columns)); }
    // Active cell, 0 when there is none.
    int ActiveRow() const { return currentRow() + 1; }
    int ActiveCol() const { return currentColumn() + 1; }
    void setActiveCell(int column, int row) { setCurrentCell(row - 1, column - 1); }

    QString GetText(int column, int row) const;
    void SetText(int column, int row, const QString& text);
    QString header(int column) const;
    void setHeader(int column, const QString& text);
    // Column width in characters of the sheet's font.
    double ColWidth(int column) const;
    void setColWidth(int column, double characters);

    // Makes a column a drop-down list column; items are tab-separated.
    void setComboList(int column, const QString& tabSeparated);
    bool isComboColumn(int column) const { return m_combo.contains(column); }
    QStringList comboItems(int column) const;

    // The row rules of a key press at the active cell; called before the key
    // itself is handled, from the sheet or from a cell editor.
    void keyRules(int key);

signals:
    // A cell's text changed (column and row in sheet numbering).
    void cellTextChanged(int column, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    double charWidth() const;
    void moveNext();

    QHash<int, QStringList> m_combo;
};

// Editors of the line sheet: a fixed list for drop-down columns, a line
// edit elsewhere; Enter in an editor commits and moves on like Tab.
class LineSheetDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit LineSheetDelegate(LineSheet* sheet);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    LineSheet* m_sheet;
};

// Indices of the older window's Text1 boxes (its own set, not SongHuoDan2's).
namespace oldnotebox {
enum : int {
    Number = 0,       // 送货单号
    CustomerName = 1, // 客户名称
    Address = 2,      // 客户地址
    Contact = 3,      // 联系人
    Phone = 4,        // 联系电话
    Contract = 5,     // 合同号码
    Remark = 6,       // 备注
    CreatedAt = 7,    // 制单时间
    Creator = 8,      // 制单人
    CustomerId = 10   // 客户编号
};
} // namespace oldnotebox

// Its Label1 captions.
namespace oldnotelabel {
enum : int {
    Number = 0,       // 送货单号
    CustomerName = 1, // 客户名称
    Address = 2,      // 客户地址
    Contact = 3,      // 联系人
    Phone = 4,        // 联系电话
    Contract = 5,     // 合同号码
    Remark = 6,       // 备注
    Vehicle = 7,      // 送货车号
    Salesman = 8,     // 业务员
    DeliveryDate = 9, // 送货日期
    Payment = 10,     // 付款方式
    CustomerId = 11,  // 客户编号
    CreatedAt = 12,   // 制单时间
    Creator = 13,     // 制单人
    Count = 14
};
} // namespace oldnotelabel

// Its Combo1 drop-downs.
namespace oldnotelist {
enum : int {
    Vehicle = 0,  // 送货车号
    Salesman = 1, // 业务员
    Payment = 2,  // 付款方式
    Count = 3
};
} // namespace oldnotelist

// Its Command1 toolbar (no behaviour; some hidden). Its Command2 buttons
// are numbered as the entry window's (linecmd::).
namespace oldnotecmd {
enum : int {
    New = 0,      // 新建 (hidden)
    Edit = 1,     // 编辑 (hidden)
    Delete = 2,   // 删除 (hidden)
    First = 3,    // 首单
    Previous = 4, // 前一单
    Next = 5,     // 后一单
    Last = 6,     // 末单
    SignBack = 7, // 签回
    Void = 8,     // 作废
    Payment = 9,  // 收款
    Save = 10,    // 保存 (hidden)
    Cancel = 11,  // 取消 (hidden)
    Preview = 12, // 预览
    Print = 13,   // 打印
    Find = 14,    // 查找 (hidden)
    Close = 15,   // 关闭 (hidden)
    Count = 16
};
} // namespace oldnotecmd

// The older entry window "送货单": a note header and the line sheet. It
// neither reads nor writes notes; it lays itself out, sets up its sheet,
// adds and deletes sheet rows, computes line amounts and calls the product
// picker. Nothing in the program opens it.
class SongHuoDan : public QDialog {
    Q_OBJECT
public:
    // db: the connection (the program's one connection by default).
    explicit SongHuoDan(QWidget* parent = nullptr, Database* db = nullptr);
    ~SongHuoDan() override;

    // Sets up the line sheet: 9 columns, 5 rows, headers, widths and the
    // 单位 drop-down list.
    void SpreadSetUp();

    // Command2 linecmd::AddRows "+ 添加行" and linecmd::DeleteRow "- 删除行".
    void addRow();
    void deleteActiveRow();
    // The product picker for a sheet row (double-click on a cell).
    void pickProduct(int row);
    // Writes a picked product into a sheet row.
    void fillRow(int row, const ProductRecord& product);

    // Controls, by the names the window gives them.
    QLineEdit* Text1(int index) const { return m_text1.value(index); }
    QComboBox* Combo1(int index) const { return m_combo1[index]; }
    QLabel* Label1(int index) const { return m_label1[index]; }
    LineSheet* fpSpread1() const { return m_sheet; }
    QFrame* Frame1() const { return m_frame1; }
    QFrame* Frame2() const { return m_frame2; }
    QFrame* SSFrame1() const { return m_ssframe1; }
    QPushButton* Command1(int index) const { return m_command1[index]; }
    QPushButton* Command2(int index) const { return m_command2[index]; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void Form_Load();
    void applyLayout(const songhuodan::Layout& l);
    QSize outerTwips() const;
    void sheetCellChanged(int column, int row);

    Database& m_db;
    QHash<int, QLineEdit*> m_text1;
    QComboBox* m_combo1[oldnotelist::Count] = {};
    QLabel* m_label1[oldnotelabel::Count] = {};
    LineSheet* m_sheet = nullptr;
    QFrame* m_frame1 = nullptr;
    QFrame* m_frame2 = nullptr;
    QFrame* m_ssframe1 = nullptr;
    QPushButton* m_command1[oldnotecmd::Count] = {};
    QPushButton* m_command2[linecmd::Count] = {};
    songhuodan::Layout m_layout; // twips, so repeated resizes do not drift
};

} // namespace orl
