/*
 * Shows an account statement in a grid, with its totals below, and lets the operator merge,
 * subtotal, export or print it. Each view is built as a StatementTable from sql_where and handed
 * to showTable, which swaps it into the model, sets the column widths and lays the merge spans
 * over it. m_view records which layout is up, and the choice of customer for a printout and the
 * number formats of an export depend on it. The opener must set sql_where before load(), because
 * every query here reads it. The merge flag outlives a change of view, while the total labels are
 * written only by load().
 */
#include "queries/DuiZhangDan.h"

#include "platform/grid/ListGrid.h"
#include "platform/prompt/Prompt.h"
#include "platform/Twips.h"
#include "services/ButtonBar.h"
#include "services/SheetExportDialog.h"
#include "services/MainModule.h"
#include "services/Permission.h"
#include "services/WindowRegistry.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace orl {

namespace {

// Serves as the window's object name and as the source given to error messages and to the export.
const QString kSource = QStringLiteral("DuiZhangDan");
// The permission area under which the rights of the Command1 buttons are checked.
const QString kArea = QStringLiteral("对账单");

// Draws the red line under the cells that close a note.
class BorderDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class paints first so that its background cannot cover the line. Save and restore
    // keep the red pen from leaking into the cells painted next with the same painter.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(p, option, index);
        if (!index.data(StatementModel::BottomBorderRole).toBool())
            return;
        p->save();
        p->setPen(QPen(QColor(255, 0, 0), 1));
        const QRect r = option.rect;
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->restore();
    }
};

// These positions hold for the column order of StatementStore::statement only. The all-fields view
// has its own columns, which is why data() also asks m_numbersRight before aligning right.
bool isNumberColumn(int c)
{
    return c == StatementStore::ShuLiang || c == StatementStore::DanJia || c == StatementStore::JinE;
}

} // namespace

// ---- model ----

void StatementModel::setTable(StatementTable table, bool numbersRight)
{
    // The reset makes the attached view drop its current index and selection, so after each new
    // table no row is current until the operator picks one.
    beginResetModel();
    m_table = std::move(table);
    m_numbersRight = numbersRight;
    endResetModel();
}

int StatementModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_table.rows.size());
}

int StatementModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_table.columns.size());
}

QVariant StatementModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_table.rows.size())
        return {};
    const StatementRow& r = m_table.rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // value() yields an empty text when a row has fewer cells than there are columns.
        return r.cells.value(index.column());
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    case Qt::TextAlignmentRole:
        if (m_numbersRight && isNumberColumn(index.column()))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case BottomBorderRole:
        return r.bottomBorder && isNumberColumn(index.column());
    default:
        return {};
    }
}

QVariant StatementModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row captions count from 1, so section 0 shows 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    return m_table.columns.value(section);
}

// ---- window ----

DuiZhangDan::DuiZhangDan(QWidget* parent, Database* db)
    : QDialog(parent), m_db(db ? *db : conn())
{
    setObjectName(kSource);
    setWindowTitle(QStringLiteral("对账单"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1000, 640);

    m_bar = new ButtonBar(this);
    const QString captions[3] = {QStringLiteral("分组合并"), QStringLiteral("取消合并"), QStringLiteral("分组带小合计")};
    // The order of the captions must match groupcmd, since the loop index is both the slot in
    // m_command and the number passed to Command_Click.
    for (int i = 0; i < 3; ++i) {
        m_command[i] = m_bar->add(captions[i], QStringLiteral("Command_%1").arg(i));
        connect(m_command[i], &QPushButton::clicked, this, [this, i] { Command_Click(i); });
    }
    const std::pair<int, QString> right[] = {{statementcmd::ShowAllFields, QStringLiteral("显示所有字段")},
                                             {statementcmd::Export, QStringLiteral("导出EXCEL")},
                                             {statementcmd::Print, QStringLiteral("打印")},
                                             {statementcmd::Preview, QStringLiteral("预览")}};
    // The buttons appear in the order of this list, while each is stored under its statementcmd
    // index.
    for (const auto& [i, caption] : right)
        m_command1[i] = m_bar->add(caption, QStringLiteral("Command1_%1").arg(i));
    m_bar->addStretch();
    m_command1[statementcmd::Close] = m_bar->add(QStringLiteral("关闭"), QStringLiteral("Command1_9"));
    // Only the filled slots are connected; 4 to 8 of m_command1 stay null.
    for (int i : {statementcmd::Preview, statementcmd::Print, statementcmd::Export, statementcmd::ShowAllFields,
                  statementcmd::Close})
        connect(m_command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });

    m_model = new StatementModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->setModel(m_model);
    // A view does not take ownership of its delegate, so the grid is made its parent.
    m_grid->setItemDelegate(new BorderDelegate(m_grid));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(ListGrid::unitsToPixels(13));
    m_grid->horizontalHeader()->setFixedHeight(ListGrid::unitsToPixels(17) + 4);
    m_grid->horizontalHeader()->setDefaultSectionSize(100);

    auto* totals = new QFrame(this);
    totals->setObjectName(QStringLiteral("SSPanel1"));
    totals->setFrameShape(QFrame::StyledPanel);
    auto* tl = new QHBoxLayout(totals);
    const auto panel = [&](const QString& caption) {
        auto* l = new QLabel(caption, totals);
        tl->addWidget(l);
        return l;
    };
    panel(QStringLiteral("合 计："));
    tl->addSpacing(40);
    panel(QStringLiteral(" 数量："));
    m_label[statementtotal::Quantity] = panel(QString());
    tl->addSpacing(40);
    panel(QStringLiteral(" 金额："));
    m_label[statementtotal::Amount] = panel(QString());
    tl->addStretch();
    // Index 1 has no label and stays null, so the two used indices are named instead of counting
    // up to statementtotal::Count.
    for (int i : {statementtotal::Quantity, statementtotal::Amount}) {
        m_label[i]->setObjectName(QStringLiteral("Label_%1").arg(i));
        m_label[i]->setMinimumWidth(120);
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(m_bar);
    outer->addWidget(m_grid, 1);
    outer->addWidget(totals);

    // m_merged starts false, so only the merge button is offered at first; setMerged swaps the two
    // from then on.
    m_command[groupcmd::Unmerge]->hide();
}

DuiZhangDan::~DuiZhangDan() = default;

QPushButton* DuiZhangDan::command(int index) const
{
    return index >= 0 && index < 3 ? m_command[index] : nullptr;
}

QPushButton* DuiZhangDan::command1(int index) const
{
    // An index within range can still give nullptr: command1(5) has no button.
    return index >= 0 && index < 10 ? m_command1[index] : nullptr;
}

QLabel* DuiZhangDan::label(int index) const
{
    return index >= 0 && index < statementtotal::Count ? m_label[index] : nullptr;
}

void DuiZhangDan::setShiJian(const QDate& ks, const QDate& js)
{
    // The period goes to the print job only. It does not narrow the rows shown, which depend on
    // sql_where alone.
    m_ks = ks;
    m_js = js;
}

// The statement and its totals come from the one query.
void DuiZhangDan::load()
{
    StatementStore::Totals totals;
    if (!jiazai(&totals))
        return;
    // Reached only after a successful query, so a failed load leaves the label texts as they were.
    m_label[statementtotal::Quantity]->setText(totals.quantity);
    m_label[statementtotal::Amount]->setText(totals.amount);
}

void DuiZhangDan::showTable(StatementTable table, bool numbersRight)
{
    // Painting is held back until widths and spans are in place, so the steps between are not
    // drawn.
    m_grid->setUpdatesEnabled(false);
    // The old spans refer to row numbers of the old table, so they go before the model changes.
    m_grid->clearSpans();
    m_spans.clear();
    m_model->setTable(std::move(table), numbersRight);
    if (numbersRight) {
        // One width per statement column, in column order. The loop runs to
        // StatementStore::ColumnCount, so a column added there needs an entry here too.
        static const int widths[] = {1200, 1500, 2400, 900, 2400, 1000, 600, 900, 1000, 1200, 1500};
        for (int c = 0; c < StatementStore::ColumnCount; ++c)
            m_grid->setColumnWidth(c, px(widths[c]));
    } else {
        for (int c = 0; c < m_model->columnCount(); ++c)
            m_grid->setColumnWidth(c, 100);
    }
    // Must follow the fixed widths: it only widens, and setting them afterwards would undo it.
    fitFigureColumns();
    // The merge belongs to the columns: it holds in every view.
    applySpans();
    m_grid->setUpdatesEnabled(true);
}

// A column of figures is at least as wide as its longest figure: a number
// cut to "1015...." is no figure. Digits are equally wide, so the longest
// text of a column is its widest.
void DuiZhangDan::fitFigureColumns()
{
    // Columns are matched by field name rather than position, so this works for the statement and
    // the all-fields view alike.
    static const QStringList figures{QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额"),
                                     QStringLiteral("成本价"), QStringLiteral("折扣")};
    const StatementTable& t = m_model->table();
    for (int c = 0; c < t.fields.size(); ++c) {
        if (!figures.contains(t.fields.at(c)))
            continue;
        QString longest;
        for (const StatementRow& r : t.rows) {
            const QString cell = r.cells.value(c);
            // With "98.00" and "1015.50" the second wins, 7 characters against 5. Without rows the
            // text stays empty.
            if (cell.size() > longest.size())
                longest = cell;
        }
        const int needed = cellWidthFor(*m_grid, longest);
        if (m_grid->columnWidth(c) < needed)
            m_grid->setColumnWidth(c, needed);
    }
}

void DuiZhangDan::applySpans()
{
    // setSpan adds to the spans already there, so the old ones are cleared first. When not merged
    // the list is empty and the grid stays plain.
    m_grid->clearSpans();
    m_spans = m_merged ? mergeSpans(m_model->table().rows) : QList<CellSpan>();
    for (const CellSpan& s : m_spans)
        m_grid->setSpan(s.row, s.column, s.rowCount, 1);
}

QList<CellSpan> DuiZhangDan::shownSpans() const
{
    return m_spans;
}

bool DuiZhangDan::jiazai(StatementStore::Totals* totals)
{
    setWindowTitle(QStringLiteral("对账单"));
    try {
        // The formats are read first because the statement query takes them. A DbError from either
        // read skips showTable, so grid and m_view still agree on the earlier view.
        m_formats = StatementFormats::read(m_db);
        showTable(StatementStore(m_db).statement(sql_where, m_formats, totals), true);
        m_view = View::Statement;
        return true;
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("jiazai"), e.text(), this);
        return false;
    }
}

// Always rebuilt from a fresh statement query, whatever was shown.
bool DuiZhangDan::group_subtotals()
{
    // The table is completed in a local before the grid is touched, so running out of memory while
    // adding subtotal rows also leaves the old view standing.
    StatementTable t;
    try {
        m_formats = StatementFormats::read(m_db);
        t = StatementStore(m_db).statement(sql_where, m_formats);
        t.rows = subtotalLayout(t.rows, m_formats);
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("group_subtotals"), e.text(), this);
        return false;
    } catch (const std::bad_alloc&) {
        showError(kSource, QStringLiteral("group_subtotals"), QStringLiteral("对账单行数太多，内存不足。"), this);
        return false;
    }
    showTable(std::move(t), true);
    m_view = View::Subtotals;
    return true;
}

void DuiZhangDan::showAllFields()
{
    try {
        // No formats are passed, and false leaves the columns left-aligned at a uniform 100 pixels
        // before the figure columns are widened. The total labels keep their texts.
        showTable(StatementStore(m_db).allFields(sql_where), false);
        m_view = View::AllFields;
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("chaxun"), e.text(), this);
    }
}

std::optional<QString> DuiZhangDan::currentCustomer() const
{
    const StatementTable& t = m_model->table();
    if (m_view == View::Subtotals || t.rows.isEmpty())
        return std::nullopt;
    // Looked up by field name because the column's position may differ between the two views.
    const int column = int(t.fields.indexOf(QStringLiteral("客户名称")));
    if (column < 0)
        return std::nullopt;
    const QModelIndex current = m_grid->currentIndex();
    // With no current row, as after every new table, row 0 decides the customer.
    const int row = current.isValid() && current.row() < t.rows.size() ? current.row() : 0;
    return t.rows.at(row).cells.value(column);
}

std::unique_ptr<StatementPrint> DuiZhangDan::DaYin()
{
    // Built anew on each call, so it follows the current row and the period at that moment.
    return std::make_unique<StatementPrint>(m_db, sql_where, currentCustomer(), m_ks, m_js);
}

void DuiZhangDan::printStatement(bool preview)
{
    const std::unique_ptr<StatementPrint> job = DaYin();
    if (preview)
        job->preview(this);
    else
        job->print(true, this);
}

SheetTable DuiZhangDan::exportSheet() const
{
    // The all-fields view shows its numbers as stored: no format of its own.
    return statementSheet(m_model->table(), m_label[statementtotal::Quantity]->text(),
                          m_label[statementtotal::Amount]->text(), m_view == View::AllFields ? nullptr : &m_formats);
}

void DuiZhangDan::exportExcel()
{
    exportToExcel(exportSheet(), QStringLiteral("对账单.xls"), kSource, this);
}

void DuiZhangDan::setMerged(bool merged)
{
    // Only the spans are recomputed from the rows already shown; no query runs. showTable reads
    // the flag again for later views.
    m_merged = merged;
    m_grid->setUpdatesEnabled(false);
    applySpans();
    m_grid->setUpdatesEnabled(true);
    m_command[groupcmd::Merge]->setVisible(!merged);
    m_command[groupcmd::Unmerge]->setVisible(merged);
}

void DuiZhangDan::Command_Click(int index)
{
    switch (index) {
    case groupcmd::Merge: setMerged(true); break;
    case groupcmd::Unmerge: setMerged(false); break;
    // The result can be dropped, since a failure has already been shown to the operator.
    case groupcmd::Subtotals: group_subtotals(); break;
    default: break;
    }
}

void DuiZhangDan::Command1_Click(int index)
{
    const auto allowed = [this](const QString& right) { return checkRightOrRefuse(m_db, kArea, right, this); };
    switch (index) {
    case statementcmd::ShowAllFields:
        // Showing all fields is tied to the export right, so whoever may not export cannot open
        // this view either.
        if (allowed(QStringLiteral("导出EXCEL")))
            showAllFields();
        break;
    case statementcmd::Export:
        if (allowed(QStringLiteral("导出EXCEL")))
            exportExcel();
        break;
    // Preview and print share one right; the index then tells them apart.
    case statementcmd::Preview:
    case statementcmd::Print:
        if (allowed(QStringLiteral("打印")))
            printStatement(index == statementcmd::Preview);
        break;
    case statementcmd::Close:
        reject();
        break;
    default:
        break;
    }
}

} // namespace orl
