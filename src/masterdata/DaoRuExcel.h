#pragma once
#include "masterdata/SheetImport.h"

#include <QDialog>
#include <QList>
#include <memory>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace orl {
class Database;
class SheetCells;
class SheetModel;

// The spreadsheet importer: loads a sheet into the grid (its header shows
// the column numbers, its rows the row numbers), lets the operator map each
// field to a column number and give the start row, checks the mapping and
// inserts every non-empty row from the start row on in one transaction,
// with a progress bar while it runs. The two importers differ only in
// their ImportSpec.
class ImportWindow : public QDialog {
    Q_OBJECT
public:
    ImportWindow(Database& db, const ImportSpec& spec, QWidget* parent = nullptr);
    ~ImportWindow() override;

    // 选择EXCEL文件...: asks for a file and loads it.
    void chooseFile();
    // Loads a file into the grid (what choosing a file does after the dialog).
    bool loadFile(const QString& file);
    // 开始执行！: the checks, then the run; true when rows were imported (or
    // none were there to import) and "导入成功！" was shown.
    bool start();

    QLineEdit* txtFilePath() const { return m_path; }
    QComboBox* combo1(int index) const { return m_combos.value(index); }
    int comboCount() const { return int(m_combos.size()); }
    QLineEdit* text1() const { return m_start; }
    QPushButton* command1(int index) const { return index == 0 ? m_choose : index == 1 ? m_run : nullptr; }
    QProgressBar* progressBar1() const { return m_progress; }
    QTableView* grid1() const { return m_grid; }
    SheetModel* sheetModel() const { return m_model; }

    // Rows of the loaded sheet (0 when none is loaded).
    int sheetRows() const;

private:
    void showProgress(int row);

    Database& m_db;
    const ImportSpec& m_spec;
    QLineEdit* m_path = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_run = nullptr;
    QList<QComboBox*> m_combos;
    QLineEdit* m_start = nullptr;
    QProgressBar* m_progress = nullptr;
    QTableView* m_grid = nullptr;
    SheetModel* m_model = nullptr;
    qint64 m_lastPaint = 0;
};

// Products into DT_产品档案 ("从EXCEL文件中导入产品档案...").
class DaoRuExcel : public ImportWindow {
    Q_OBJECT
public:
    explicit DaoRuExcel(QWidget* parent = nullptr);
    DaoRuExcel(Database& db, QWidget* parent = nullptr);
};

// Customers into DT_客户档案 ("从EXCEL中导入客户档案...").
class DaoRuKeHuExcel : public ImportWindow {
    Q_OBJECT
public:
    explicit DaoRuKeHuExcel(QWidget* parent = nullptr);
    DaoRuKeHuExcel(Database& db, QWidget* parent = nullptr);
};

} // namespace orl
