#pragma once
#include "entry/NoteStore.h"
#include "entry/SongHuoDan2Controls.h"
#include "entry/StagingStore.h"
#include "masterdata/ChanPinStore.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

class QCalendarWidget;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSqlRecord;
class QTableView;
class QTableWidget;
class QWidget;

namespace orl {

class Database;
class NotePrintJob;
namespace entrylists { class ProductKeyFilter; }
class ProductListModel;
struct FieldShow;
struct KeHuRecord;

// The delivery-note entry window ("送货开单"). Each time it is created it
// starts a new note numbered by the numbering rule. Its controls keep the
// names the rest of the program addresses them by: the header text boxes
// Text1(0..23, indices in notebox::), the date box Text4, the editable drop-downs Combo1(0..3),
// the line grid MS1 and its overlays (editor Text3, drop button Command3,
// product drop-down Grid1 with Frame3, pick-list drop-down Grid2).
//
// Files: SongHuoDan2.cpp builds and lays out the window; SongHuoDan2_header.cpp
// holds the new note, the numbering, the header lists, the customer picker
// and the calendar; SongHuoDan2_grid.cpp the grid set-up and the staging of
// lines; SongHuoDan2_editor.cpp the in-cell editor, its keys, the row check
// and the row buttons; SongHuoDan2_totals.cpp the amounts and totals;
// SongHuoDan2_products.cpp the drop-downs and the product picker;
// SongHuoDan2_note.cpp saving, loading, browsing, the state actions, printing
// and closing.
//
// Grid addressing follows the old grid control: row 0 is the caption row
// (shown as the table's header), rows 1 .. Rows()-1 hold lines; column 0 holds
// the row numbers, columns 1..20 the line columns of col:: (column 9 the line
// key). Moving the current cell by code (setRow/setCol/setCurrentCell) is
// reported through MS1_EnterCell exactly like a move by the user.
class SongHuoDan2 : public QDialog {
    Q_OBJECT
public:
    // db: the connection (the program's one connection by default).
    explicit SongHuoDan2(QWidget* parent = nullptr, Database* db = nullptr);
    ~SongHuoDan2() override;

    // The window the registry holds, if it is open.
    static SongHuoDan2* current();

    // "Today" for the date fields and the numbering rule (tests inject one);
    // the current date and time when empty.
    static void setClock(std::function<QDateTime()> clock);
    static QDateTime now();

    // ---- header (SongHuoDan2_header.cpp) ----
    // Starts a new note: number from the rule, header cleared, today's date,
    // the time and operator of the moment, stamps and state buttons hidden,
    // rows staged under the new number dropped, spare fields from DT_表字段.
    void new_DanJu();
    // Refills the four header lists: an empty entry, then the list's names.
    void load_combo();
    // Shows or hides Label8(index)/Text1(index) by the DT_表字段 row of the
    // field; always true.
    bool set_field_show(const QString& table, const QString& field, int index);
    // Enables the number box when 可修改单号 is -1 (or missing) and the note
    // shown is not a stored one.
    void set_dh_edit();
    // 客户编码 of a customer 编号 ("" when none).
    QString get_kehu_code(const QString& customerId);
    // The next note number for the customer code in Text1(notebox::CustomerCode).
    QString getDanHao2();

    // Customer picker (Command4, Command6, double-click in 客户名称): opens
    // KeHu in picker mode; the pick arrives through fillCustomer.
    void Command4_Click();
    // Writes a picked customer into the header in the picker's order:
    // 客户名称, 地址, 联系人, 联系电话, 备注, 编号, then the drop-downs
    // 送货车号, 业务员, 付款方式, last 客户编码 (which renumbers the note
    // under a [CN] rule).
    void fillCustomer(const KeHuRecord& customer);
    // The same from a DT_客户档案 record (columns by name; Null = "").
    void fillCustomer(const QSqlRecord& customer);

    // Calendar: Command5 shows or hides rq1; a day chosen in rq1 goes into
    // Text4 as "yyyy-MM-dd" and hides it.
    void Command5_Click();
    void rq1_Click(const QDate& date);

    // The number box without moving staged rows: for a new note (new_DanJu)
    // and for a stored note being shown (load_data).
    void showNumber(const QString& number);
    // Whether the note shown is a stored one (set by load_data, cleared by
    // new_DanJu). A stored note's number cannot be edited or renumbered.
    bool storedNote() const { return m_storedNote; }
    void setStoredNote(bool stored);
    // The trimmed number under which the note's lines are staged.
    QString stagedNumber() const { return m_stagedNo; }

    // ---- grid (SongHuoDan2_grid.cpp) ----
    // Empties the grid to 21 columns and 29 rows with the captions and widths
    // of the column model and DT_表字段, numbers the rows.
    void init_grid();
    void set_grid_col(const QString& field, int column);
    void set_row_no();
    // Hides Text3, Grid1, Grid2, Frame3 and Command3.
    void hide_editors();

    int Rows() const;
    void setRows(int rows);          // keeps the cells of the remaining rows
    int Cols() const { return col::Count; }
    int Row() const;                 // current line row (>= 1), 0 when none
    int Col() const;                 // current column
    void setRow(int row);
    void setCol(int column);
    void setCurrentCell(int row, int column);
    QString TextMatrix(int row, int column) const;
    void setTextMatrix(int row, int column, const QString& text);
    // A cell that shows a formatted text for a stored value (a loaded line's
    // 数量 in 数量格式): cellValue gives the value until the cell's text is
    // changed; for other cells it is the text. Staging, amounts and totals
    // read values.
    void setCellValue(int row, int column, const QString& value, const QString& shown);
    QString cellValue(int row, int column) const;
    int ColWidth(int column) const;  // twips; 0 = hidden
    void setColWidth(int column, int twips);
    QString caption(int column) const;
    GridRow gridRow(int row) const;

    // ---- editor (SongHuoDan2_editor.cpp) ----
    // Entering a cell (by the user or by code): gives the row a line key,
    // holds the cursor on an incomplete row it leaves (check_line), and lays
    // the editor Text3, the drop button and the drop-down over the cell.
    void MS1_EnterCell();
    // The row with this key may be left: true; false after a message with
    // the cursor moved to the missing value; nullopt when no row has the key.
    std::optional<bool> check_line(const QString& key);
    // Columns 1 to 8 of the current row are all blank.
    bool check_row_null();
    // Every change of the editor's text, typed or set by code.
    void Text3_Change();
    // Arrow keys; the key codes are Qt's. Left and right skip the columns
    // the grid does not show.
    void Text3_KeyDown(int key);
    // A typed character (13 = Enter); true when it was consumed. In the key
    // column, and in any column the grid does not show, every character is.
    bool Text3_KeyPress(int keyAscii);
    // The first column from `from` on, stepping by step (1 or -1), that the
    // grid shows; 0 when there is none before the edge.
    int shownColumn(int from, int step) const;
    void Text3_DblClick();
    void Command3_Click();
    // 0 "+ 添加行", 1 "- 删除行" (also the menu item 删除此行).
    void Command2_Click(int index);
    void MS1_Click();
    void MS1_Scroll();

    // ---- amounts and totals (SongHuoDan2_totals.cpp) ----
    // 金额 of the current row when 数量 and 单价 both hold text.
    void jsJinE();
    // The totals notetotal::Quantity, Amount ("#0.00") and Capitals.
    void TongJiJinE();

    // ---- drop-downs and picker (SongHuoDan2_products.cpp) ----
    void Grid1_jz(const QString& filter);
    void Grid2_jz(const QString& kind);
    // Picks the product list's current product into the current row.
    void Grid1_DblClick();
    void Grid1_KeyPress(int key);
    void Grid2_DblClick();
    void SSCommand2_Click(int index);
    void edit_ChanPin();
    // The product picker's pick into row hh, priced for the customer it was
    // opened with; then the amount, totals and staging of that row.
    void ChanPin_Pick(const ProductRecord& product, int hh, const QString& customerCode,
                      const QString& customerName);
    // The number of products listed in Grid1, and the one of its current
    // row (nullopt when none).
    int rsCpCount();
    std::optional<ProductRecord> rsCpCurrent();
    const QStringList& rsZl() const { return m_rsZl; }

    // ---- the note (SongHuoDan2_note.cpp) ----
    // The header controls and the grid rows (values) as the note store takes them.
    NoteHeader noteHeader() const;
    QList<GridRow> gridRows() const;
    // Shows the first input problem and puts the cursor on it; true when the
    // note may be saved.
    bool check_input();
    // Saves under the number (trimmed 送货单号) and shows what went wrong;
    // NoRight when 修改单据 (or, on the way, 填制单据) was denied.
    enum class Saved { Yes, NoRight, No };
    Saved saveDanJu(const QString& number);
    // 保存: rights, check, save, then a new note or the saved one reloaded.
    void DanJu_BaoCun();
    // Loads a stored note into the window (no reset of the grid first).
    // Rows staged under its number that the grid does not show (left by a
    // crash) are dropped and the drop logged.
    Q_INVOKABLE void load_data(const QString& danHao);
    bool load_main_xx(const QString& number);
    bool load_mx_xx(const QString& number);
    // Previous / next note in creation order (after a reset); true when the
    // window moved (for next, also to a new note).
    bool getqyd(const QString& number);
    bool gethyd(const QString& number);
    // new_DanJu, init_grid, load_combo: before another note is shown.
    void reset();
    // Command1(notecmd::Save, Close, Previous, Next and the six state actions).
    void Command1_Click(int index);
    // notetoolcmd::Find 查找.
    void Button1_Click(int index);
    // noteprintcmd::Preview 打印预览, Print 直接打印.
    void PushButton_Click(int index);
    // The number of the stored note shown ("" for a new note).
    QString loadedNumber() const { return m_loadedNo; }
    // The older note numbering (DanHaoRule::getDanHao); nothing calls it. A
    // number it cannot give is said ("出错:SongHuoDan2.frm的getDanHao-参数:,"
    // and the reason) and logged, and the answer is "".
    QString getDanHao();
    // The print job of the last print (nullptr before).
    NotePrintJob* printJob() const { return m_printJob.get(); }

    // ---- staging (SongHuoDan2_grid.cpp) ----
    void newXuHao();
    // Stages the current row when it is complete (insert once, then update);
    // a failed write shows its error and "输入的数据格式不对。".
    void czDB_Temp();
    bool check_line_full();
    bool check_temp_line(qint64 xh, const QString& no);
    // False when the write failed (after showing the error).
    [[nodiscard]] bool insertMX();
    [[nodiscard]] bool updateMX();
    // Drops a new line's staged row or marks a stored line for deletion;
    // false when it failed (the caller then keeps the grid row).
    bool del_line(const QString& xh, const QString& no);
    // After a failure (shown) the answer is false and *failed is set.
    bool check_temp_db(const QString& no, bool* failed = nullptr);
    void noSave(const QString& no);
    void clear_temp();

    // ---- controls ----
    QLineEdit* Text1(int index) const { return m_text1[index]; }
    QLabel* Label8(int index) const { return m_label8[index]; }
    QLabel* fieldLabel(int index) const { return m_fieldLabel[index]; }
    QLineEdit* Text4() const { return m_text4; }
    QComboBox* Combo1(int index) const { return m_combo1[index]; }
    QLabel* Label(int index) const { return m_label[index]; }
    QTableWidget* MS1() const { return m_ms1; }
    QLineEdit* Text3() const { return m_text3; }
    QPushButton* Command3() const { return m_command3; }
    // The drop-downs are made when first needed: many notes never open one.
    QTableView* Grid1() { return productList(); }
    QFrame* Frame3() { productList(); return m_frame3; }
    QPushButton* SSCommand2(int index) { productList(); return m_sscommand2[index]; }
    QTableWidget* Grid2() { return pickList(); }
    // Made when first needed: most notes never open it.
    QCalendarWidget* rq1();
    // 0..15: the old toolbar's buttons, hidden and without behaviour (made
    // when first asked for).
    QPushButton* Command1(int index);
    QPushButton* Command2(int index) const { return m_command2[index]; }
    QPushButton* Command4() const { return m_command4; }
    QPushButton* Command5() const { return m_command5; }
    QPushButton* Command6() const { return m_command6; }
    QPushButton* PushButton(int index) const { return m_pushButton[index]; }
    QPushButton* Button1(int index) const { return m_button1[index]; }
    QFrame* Frame1() const { return m_frame1; }
    QFrame* Frame2() const { return m_frame2; }
    QFrame* Frame4() const { return m_frame4; }
    QLabel* Label2() const { return m_label2; }
    QFrame* frmeqh() const { return m_frmeqh; }
    QFrame* frmesk() const { return m_frmesk; }
    QFrame* frmezf() const { return m_frmezf; }
    QMenu* menuCanShu() const { return m_menuCanShu; }
    QMenu* menuBiaoGe() const { return m_menuBiaoGe; }

    // Print format chosen for the note.
    QString strGeShi;
    // Line keys of the cell navigation (stored 序号 may exceed 16 bits).
    qint64 preXuHao = 0;
    qint64 curXuHao = 0;

    Database& db() const { return m_db; }
    StagingStore& staging() { return m_staging; }

    // Every way of closing (关闭, the close box, Esc) asks about staged lines.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void build();
    QWidget* buildToolbar();
    QWidget* buildHeader();
    QFrame* buildBottom();
    void buildOverlays();
    // Make the product drop-down (Grid1, Frame3 and its strip) and the
    // pick-list drop-down (Grid2) on first use, laid under the editor.
    QTableView* productList();
    QTableWidget* pickList();
    void placeLists();
    void hideLists();
    // Fills Grid2 with the pick list read last.
    void showPickList();
    bool productListShown() const;
    void Form_Load();
    void placeCalendar();
    void showField(int index, const FieldShow& f);
    void fitFigure(int column, const QString& text);
    // 客户编码 of a stored note's customer: by the header's 客户编号, else by
    // its name.
    void findNoteCustomer(const QString& customerId, const QString& name);
    // Before a line is priced: under 产品单价 = 2 a stored note without a
    // customer code (its 客户编号 names no customer on file and no single
    // customer record has its name, or that one has no code) has no customer
    // price; the operator is told so once per note.
    void tellNoCustomerPrice();
    void Text1_Change(int index);
    void numberEdited(const QString& text);
    void customerCodeChanged();
    void focusChanged(QWidget* old, QWidget* now);
    void showSettingsWindow(const QString& name);
    void connectEditor();
    void showState(const QSqlRecord& header);
    void dropLeftoverLines();
    void markCustomerName(const QColor& color);
    // Asks about the lines staged for the note shown before the window leaves
    // it. When the staging cannot be read, the message has been shown and the
    // note stays, unless leaveOnFailure (closing: nothing is dropped then, and
    // the operator is never shut in the window).
    // *saved receives the number when the lines were saved. A save the
    // operator has no right to is refused, and the window leaves the note as
    // stored (as after No).
    bool settleStagedLines(const QString& question, bool leaveOnFailure = false, QString* saved = nullptr);
    // A save asked for on the way (leaving, printing): the rights 保存 asks,
    // the input check and the save; each refusal shown once.
    Saved saveOnTheWay(const QString& number);
    // The saved note read back into the window, with the customer code the
    // window had (the customer picked for it).
    void reloadSaved(const QString& number, const QString& customerCode);
    bool editorEvent(QObject* watched, QEvent* event);
    void placeEditor();
    // The edit of the cell the editor was placed over ends (the cursor
    // leaves it, Enter): a number cell shows the figure it holds.
    void endEdit();
    void showProductList(bool show);
    // Products or the settings may have changed (a dialog was open): the
    // drop-down reads them again.
    void productsChanged();
    // Fills Grid1 with the products a filter lists; failures are shown.
    void showProductKeys(const QString& filter, const QString& customerCode);
    // Reads the unfiltered list Grid1_jz left for later, if any.
    void readPendingProductList();
    void logText3Failure(const QString& description);

    Database& m_db;
    StagingStore m_staging;

    QLineEdit* m_text1[notebox::Count] = {};
    QLabel* m_fieldLabel[24] = {};
    QLabel* m_label8[24] = {};
    QLineEdit* m_text4 = nullptr;
    QComboBox* m_combo1[notelist::Count] = {};
    QLabel* m_label[notetotal::Count] = {};
    QLabel* m_label3 = nullptr;
    QTableWidget* m_ms1 = nullptr;
    QLineEdit* m_text3 = nullptr;
    QPushButton* m_command3 = nullptr;
    QTableView* m_grid1 = nullptr;
    ProductListModel* m_grid1Model = nullptr;
    QFrame* m_frame3 = nullptr;
    QPushButton* m_sscommand2[productstripcmd::Count] = {};
    QTableWidget* m_grid2 = nullptr;
    QCalendarWidget* m_rq1 = nullptr;
    QDate m_rq1Date;             // the calendar's value, also before it is made
    QPushButton* m_command1[notecmd::Count] = {};
    QPushButton* m_command2[linecmd::Count] = {};
    QPushButton* m_command4 = nullptr;
    QPushButton* m_command5 = nullptr;
    QPushButton* m_command6 = nullptr;
    QPushButton* m_pushButton[noteprintcmd::Count] = {};
    QPushButton* m_button1[notetoolcmd::Count] = {};
    QFrame* m_frame1 = nullptr;
    QFrame* m_frame2 = nullptr;
    QFrame* m_frame4 = nullptr;
    QLabel* m_label2 = nullptr;
    QFrame* m_frmeqh = nullptr;
    QFrame* m_frmesk = nullptr;
    QFrame* m_frmezf = nullptr;
    QFrame* m_ssframe1 = nullptr;
    QMenu* m_menuCanShu = nullptr;
    QMenu* m_menuBiaoGe = nullptr;

    QStringList m_rsZl;

    QString m_loadedNo;          // number of the stored note shown
    QString m_strXSDanJia;       // hide-prices flag of the last format choice
    std::unique_ptr<NotePrintJob> m_printJob;
    // The product drop-down's last list, narrowed while the operator types on.
    std::unique_ptr<entrylists::ProductKeyFilter> m_productFilter;
    // The customer code of an unfiltered product list not read yet.
    std::optional<QString> m_pendingProductList;

    // Pixels the widest figure of each grid column needs (0: none yet).
    int m_figureWidth[col::Count] = {};
    // The cell the editor was last placed over (row 0: none).
    int m_editRow = 0;
    int m_editCol = 0;
    QString m_stagedNo;          // number the lines are staged under
    bool m_storedNote = false;
    // Customers the stored note's customer matched (0, 1, 2 = several
    // of its name; -1 not read) and whether the lack of a customer price
    // was said for it.
    int m_noteCustomerMatches = 1;
    bool m_toldNoCustomerPrice = false;
    bool m_settingNumber = false; // the number box is being set by code
    bool m_loading = true;
};

} // namespace orl
