#pragma once
#include "masterdata/MasterButtons.h"
#include "masterdata/ChanPinStore.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;

namespace orl {
class Database;
class ListGrid;

// The product list window: search, category and customer side lists, add,
// edit, delete, export; also the product picker of other windows.
//
// Picker protocol (choose() follows it): the caller sets the caption
// "双击，选择并返回", lY (and for the entry window HH, strKeHuMC,
// strKeHuBM), connects to picked() and shows the window modally. In a picker mode ("SongHuoDan", "ChaXunTJ") a
// double-click on a product emits picked() with that product and closes the
// window; in management mode (any other lY) it opens the product dialog.
// Closing resets HH to 0 and lY to the empty text.
class ChanPin : public QDialog {
    Q_OBJECT
public:
    explicit ChanPin(QWidget* parent = nullptr);
    ChanPin(Database& db, QWidget* parent = nullptr);
    ~ChanPin() override;

    // Picker members.
    QString lY;
    int HH = 0;
    QString strKeHuBM;
    QString strKeHuMC;

    // Opens the product list as a caller's picker: caption
    // "双击，选择并返回", lY = tag, then prepare (for the picker members the
    // caller sets), shown modally; onPick gets each product picked. The
    // registered window when there is one, else one of its own on db.
    // Returns when the picker has closed.
    static void choose(Database& db, const QString& tag, QWidget* parent, const std::function<void(ChanPin&)>& prepare,
                       const std::function<void(const ProductRecord&)>& onPick);

    // Caption "产品档案列表"; lists the products matching the search box
    // (拼音码 or 产品名称) in 序号 order.
    void jiazai();

    // The list's current product (the recordset's current record); nullopt
    // when the list is empty.
    std::optional<ProductRecord> currentProduct() const;
    // Rows of the current list, and whether it holds none.
    int recordCount() const { return m_recordCount; }
    bool isEmpty() const { return m_recordCount == 0; }
    // Steps the current product one back / one forward. At the first
    // (last) product nothing moves and the answer is false.
    bool movePrevious();
    bool moveNext();
    // Whether there is a product before (after) the current one.
    bool canMovePrevious() const;
    bool canMoveNext() const;

    // 打印预览 (preview) and 打印 (with the printer dialog): the product list
    // report.
    void DaYin(bool preview);

    // Actions, as the controls trigger them.
    void command1Click(int index);
    void grid1DblClick();
    void grid2Click(int row, int column);
    void grid3Click(int row, int column);

    // Controls.
    ListGrid* grid1() const { return m_grid1; }
    ListGrid* grid2() const { return m_grid2; }
    ListGrid* grid3() const { return m_grid3; }
    QLineEdit* text1() const { return m_text1; }
    QLabel* label1() const { return m_label1; }
    QPushButton* command1(int index) const { return m_command1.value(index); }
    QPushButton* pushButton1(int index) const { return m_pushButton1.value(index); }
    QMenu* importExportMenu() const { return m_menuImportExport; }
    QMenu* printMenu() const { return m_menuPrint; }
    QTabWidget* tabControl1() const { return m_tabControl1; }

signals:
    // A pick in a picker mode; the window closes right after.
    void picked(const orl::ProductRecord& product);

protected:
    void done(int result) override;

private:
    void build();
    void loadWindow();
    QString searchText() const;
    bool bind_list(const BoundSql& q);
    void edit_product();
    // False when nothing was deleted (after saying why, if it failed).
    [[nodiscard]] bool del();
    void deleteCurrent();
    void load_categories();
    void load_customers();
    void exportList();
    void showCustomerPrices();
    void showImport();

    Database& m_db;
    ListGrid* m_grid1 = nullptr;
    ListGrid* m_grid2 = nullptr;
    ListGrid* m_grid3 = nullptr;
    QLineEdit* m_text1 = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QFrame* m_frame1 = nullptr;
    QFrame* m_frame2 = nullptr;
    QFrame* m_hiddenFrame = nullptr;
    QSplitter* m_splitter = nullptr;
    QTabWidget* m_tabControl1 = nullptr;
    QHash<int, QPushButton*> m_command1;
    QHash<int, QPushButton*> m_pushButton1;
    QMenu* m_menuImportExport = nullptr;
    QMenu* m_menuPrint = nullptr;
    int m_recordCount = 0;
};

} // namespace orl
