/*
 * Builds a window that loads a spreadsheet into a grid, takes a column number per field and a
 * start row, and hands the sheet to SheetImport. A chosen file goes through loadFile(), which
 * replaces the model's cells. start() then reads the boxes, has checkMapping() judge them and runs
 * the import on the GUI thread, with showProgress() called back as rows advance. The two derived
 * windows supply just an ImportSpec and an object name.
 */
#include "masterdata/DaoRuExcel.h"

#include "platform/db/Database.h"
#include "platform/paths/PickedFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/sheet/SheetCells.h"
#include "platform/sheet/SheetModel.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace orl {

// spec is kept by reference and read again in start(), so it must live as long as the window, and
// so must db. The order of its fields is also the order of m_combos.
ImportWindow::ImportWindow(Database& db, const ImportSpec& spec, QWidget* parent)
    : QDialog(parent), m_db(db), m_spec(spec)
{
    setWindowTitle(spec.caption);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(px(13500), px(8400));
    // The box being filled in shows green.
    setStyleSheet(QStringLiteral("QComboBox:focus, QLineEdit#Text1:focus { background: #00FF00; }"));

    auto* top = new QHBoxLayout;
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("txtFilePath"));
    m_path->setReadOnly(true);
    m_path->setFocusPolicy(Qt::NoFocus);
    m_choose = new QPushButton(QStringLiteral("选择EXCEL文件..."), this);
    m_choose->setObjectName(QStringLiteral("Command1_0"));
    m_choose->setAutoDefault(false);
    top->addWidget(m_path, 1);
    top->addWidget(m_choose);

    auto* frame = new QGroupBox(QStringLiteral("字段的对应设置"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* map = new QGridLayout(frame);
    // The blank entry comes first, so list index and column number agree from 1 to 50. The boxes
    // are editable and start() reads their text, so another number can be typed; checkMapping()
    // then decides about it.
    QStringList items{QString()};
    for (int i = 1; i <= 50; ++i)
        items << QString::number(i);
    for (int i = 0; i < spec.fields.size(); ++i) {
        auto* combo = new QComboBox(frame);
        combo->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        combo->setEditable(true);
        combo->addItems(items);
        combo->setCurrentIndex(0);
        combo->setMinimumWidth(70);
        m_combos << combo;
        map->addWidget(new QLabel(spec.fields.at(i).label, frame), i, 0, Qt::AlignRight);
        map->addWidget(new QLabel(QStringLiteral("第"), frame), i, 1);
        map->addWidget(combo, i, 2);
        map->addWidget(new QLabel(QStringLiteral("列"), frame), i, 3);
    }
    // Layout rows continue after the fields: with 5 fields these fill rows 0 to 4, the start line
    // takes row 5, the run button row 6, and the stretch in row 7 pushes everything to the top.
    const int startRow = int(spec.fields.size());
    auto* startLine = new QHBoxLayout;
    m_start = new QLineEdit(frame);
    m_start->setObjectName(QStringLiteral("Text1"));
    m_start->setFixedWidth(60);
    startLine->addWidget(new QLabel(QStringLiteral("数据从第"), frame));
    startLine->addWidget(m_start);
    startLine->addWidget(new QLabel(QStringLiteral("行开始！"), frame));
    startLine->addStretch();
    map->addLayout(startLine, startRow, 0, 1, 4);
    m_run = new QPushButton(QStringLiteral("开始执行！"), frame);
    m_run->setObjectName(QStringLiteral("Command1_1"));
    m_run->setAutoDefault(false);
    map->addWidget(m_run, startRow + 1, 0, 1, 4);
    map->setRowStretch(startRow + 2, 1);

    // The sheet as loaded, headed by its column and row numbers.
    m_model = new SheetModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* body = new QHBoxLayout;
    body->addWidget(frame);
    body->addWidget(m_grid, 1);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->hide();

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(body, 1);
    outer->addWidget(m_progress);

    connect(m_choose, &QPushButton::clicked, this, &ImportWindow::chooseFile);
    connect(m_run, &QPushButton::clicked, this, &ImportWindow::start);
}

ImportWindow::~ImportWindow() = default;

void ImportWindow::chooseFile()
{
    // Cleared before the dialog opens, so the box is empty after a cancel. start() works from the
    // model and does not read this box.
    m_path->clear();
    const QString file = prompt().openFile(QStringLiteral("打开"), QString(),
                                           QStringLiteral("EXCEL文件 (*.xls *.xlsx)"), this);
    if (file.isEmpty())
        return; // the grid keeps the sheet it shows
    loadFile(file);
}

// After a false result no sheet is loaded, because the old cells are dropped before the new file
// is checked; the path box still names the file that failed.
bool ImportWindow::loadFile(const QString& file)
{
    m_path->setText(file);
    // The sheet shown before is let go first, so that two large sheets are
    // never held at once; a run must not import it under the new name.
    m_model->setCells(nullptr);
    QString error;
    if (!checkPickedFile(file, &error)) {
        prompt().message(error, QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::shared_ptr<const SheetCells> cells = loadSheetCells(file, &error);
    // Restored before the result is examined, so the error message does not appear under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!cells) {
        showError(m_spec.source, QStringLiteral("Command1_Click"),
                  QStringLiteral("无法读取文件“%1”：%2").arg(file, error), this);
        return false;
    }
    m_model->setCells(std::move(cells));
    return true;
}

bool ImportWindow::start()
{
    QStringList combos;
    for (QComboBox* c : m_combos)
        combos << c->currentText();
    // A focus of 0 or more is an index into m_combos, so 2 means the third field. StartRow is told
    // apart from these and leads to the start row box; other values move no focus.
    if (const auto problem = checkMapping(m_spec, combos, m_start->text(), sheetRows())) {
        prompt().message(problem->message, QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
        if (problem->focus >= 0)
            m_combos.at(problem->focus)->setFocus();
        else if (problem->focus == ImportProblem::StartRow)
            m_start->setFocus();
        return false;
    }
    QList<int> columns;
    for (const QString& c : combos)
        columns << mappedColumn(c);

    // A range of 0 to 0 would turn the bar into a busy indicator, so a sheet without rows gets 0
    // to 1.
    m_progress->setRange(0, std::max(sheetRows(), 1));
    m_progress->setValue(1);
    m_progress->show();
    // Zero lets the first showProgress() call paint at once, since far more than 40 ms have passed
    // since then.
    m_lastPaint = 0;
    m_run->setEnabled(false);
    // This reference keeps the cells alive for the whole run, whatever the model is given
    // meanwhile.
    const std::shared_ptr<const SheetCells> cells = m_model->cells();
    // Dereferencing startRowOf() relies on checkMapping() having accepted the same text above.
    const ImportResult r = SheetImport(m_db, m_spec)
                               .run(*cells, columns, *startRowOf(m_start->text()),
                                    [this](int row) { showProgress(row); });
    m_run->setEnabled(true);
    if (!r.ok) {
        showError(m_spec.source, QStringLiteral("DaoRuDB"), r.error, this);
        return false; // the bar stays where the run stopped
    }
    m_progress->hide();
    prompt().message(QStringLiteral("导入成功！"), QStringLiteral("提示"), Prompt::NoIcon, Prompt::Ok, this);
    return true;
}

int ImportWindow::sheetRows() const
{
    return m_model->rowCount();
}

// The bar follows the rows; it is painted a few times a second, without
// letting the operator start anything else meanwhile.
void ImportWindow::showProgress(int row)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // After a paint at 0 ms, calls at 15 and 39 ms return early and one at 41 ms paints. The last
    // row is exempt, so the bar reaches its end however soon that call comes.
    if (now - m_lastPaint < 40 && row != sheetRows())
        return;
    m_lastPaint = now;
    m_progress->setValue(row);
    // The run holds the GUI thread, so waiting events are handled here to keep the window
    // repainting, for instance after it was covered.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Delegates with the connection from conn(), so the spec and the object name are set in one
// constructor.
DaoRuExcel::DaoRuExcel(QWidget* parent) : DaoRuExcel(conn(), parent) {}
DaoRuExcel::DaoRuExcel(Database& db, QWidget* parent) : ImportWindow(db, productImportSpec(), parent)
{
    setObjectName(QStringLiteral("DaoRuExcel"));
}

DaoRuKeHuExcel::DaoRuKeHuExcel(QWidget* parent) : DaoRuKeHuExcel(conn(), parent) {}
DaoRuKeHuExcel::DaoRuKeHuExcel(Database& db, QWidget* parent) : ImportWindow(db, customerImportSpec(), parent)
{
    setObjectName(QStringLiteral("DaoRuKeHuExcel"));
}

} // namespace orl
