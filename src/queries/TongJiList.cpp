/*
 * Shows the result of one statistic: jiazai() runs sql through statistics::run and hands the rows
 * to the grid's model, and the export later reads that grid, not the database. Clicks arrive
 * through Command1_Click, which branches on the tallycmd index that each button was connected
 * with.
 */
#include "queries/TongJiList.h"

#include "platform/grid/ListGrid.h"
#include "platform/prompt/Prompt.h"
#include "services/SheetExportDialog.h"
#include "queries/Statistics.h"
#include "services/ButtonBar.h"
#include "services/MainModule.h"
#include "services/NotProvided.h"
#include "services/Permission.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {
const QString kSource = QStringLiteral("TongJiList");
}

// Without a db the window works on the connection conn() gives. Only a reference is kept, so the
// database must outlive the window.
TongJiList::TongJiList(QWidget* parent, Database* db) : QDialog(parent), m_db(db ? *db : conn())
{
    setObjectName(kSource);
    setWindowTitle(QStringLiteral("统计"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1000, 640);

    m_bar = new ButtonBar(this);
    // Captures i by value for the click, as the lambda's argument is gone by then. Indices 3 to 8
    // get no button and their slots stay null.
    const auto button = [&](int i, const QString& caption) {
        m_command1[i] = m_bar->add(caption, QStringLiteral("Command1_%1").arg(i));
        connect(m_command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    };
    button(tallycmd::Preview, QStringLiteral("预览"));
    button(tallycmd::Print, QStringLiteral("打印"));
    markNotProvided(m_command1[tallycmd::Preview]); // the results have no report
    markNotProvided(m_command1[tallycmd::Print]);
    button(tallycmd::Export, QStringLiteral("导出EXCEL"));
    m_bar->addStretch();
    button(tallycmd::Close, QStringLiteral("关闭"));

    m_grid = new ListGrid(this);
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->setDataRowHeight(13);
    m_grid->setHeaderRowHeight(17);
    m_grid->gridModel()->setAlternatingColors(QColor(255, 255, 255), QColor(242, 242, 242));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(m_bar);
    outer->addWidget(m_grid, 1);
}

TongJiList::~TongJiList() = default;

QPushButton* TongJiList::command1(int index) const
{
    return index >= 0 && index < 10 ? m_command1[index] : nullptr;
}

bool TongJiList::jiazai()
{
    ListGridModel* model = m_grid->gridModel();
    // The query's values as they are: the note's number formats would round
    // a sum (5.7345 under "#0") or merge two prices of statistic 6.
    try {
        statistics::Result r = statistics::run(m_db, sql);
        // Moved, not copied, as a result can hold hundreds of thousands of rows; r.rows must not
        // be read after this.
        model->setTable(r.columns, std::move(r.rows));
    } catch (const DbError& e) {
        // Emptied before the message, so that rows of an earlier run do not stand behind it as if
        // they were this result.
        model->clear();
        showError(kSource, QStringLiteral("chaxun"), e.text(), this);
        return false;
    }
    // Names are long and sums wide: the columns take their texts' widths.
    m_grid->resizeColumnsToContents();
    return true;
}

void TongJiList::exportExcel()
{
    if (!checkRightOrRefuse(m_db, QStringLiteral("汇总统计"), QStringLiteral("导出EXCEL"), this))
        return;
    // The caption set by the opener names the file: "按客户(统计)" gives "按客户(统计).xls".
    exportGridToExcel(*m_grid, windowTitle() + QStringLiteral(".xls"), kSource, this);
}

void TongJiList::Command1_Click(int index)
{
    switch (index) {
    case tallycmd::Export: exportExcel(); break;
    case tallycmd::Close: reject(); break;
    default: break; // 预览 and 打印 are greyed
    }
}

} // namespace orl
