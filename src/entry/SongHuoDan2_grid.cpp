// The entry window's line grid: set-up, addressing by the old grid's rows and
// columns, line keys and the staging of lines.
#include "entry/SongHuoDan2.h"
#include "platform/Twips.h"

#include "entry/EntryLayout.h"
#include "entry/LineCalc.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "platform/prompt/Prompt.h"
#include "services/Log.h"

#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableWidget>

namespace orl {

namespace {

const QString kForm = QStringLiteral("SongHuoDan2");
constexpr int kWidthRole = Qt::UserRole + 1;
constexpr int kValueRole = Qt::UserRole + 2; // the stored value behind a formatted text
constexpr int kInitialRows = 29;

} // namespace

// ---- addressing ----

int SongHuoDan2::Rows() const
{
    return m_ms1->rowCount() + 1;
}

void SongHuoDan2::setRows(int rows)
{
    m_ms1->setRowCount(std::max(0, rows - 1));
}

int SongHuoDan2::Row() const
{
    return m_ms1->currentRow() + 1;
}

int SongHuoDan2::Col() const
{
    return std::max(0, m_ms1->currentColumn());
}

void SongHuoDan2::setRow(int row)
{
    setCurrentCell(row, Col());
}

void SongHuoDan2::setCol(int column)
{
    setCurrentCell(Row() < 1 ? 1 : Row(), column);
}

void SongHuoDan2::setCurrentCell(int row, int column)
{
    if (row < 1 || row >= Rows() || column < 0 || column >= Cols())
        return;
    m_ms1->setCurrentCell(row - 1, column);
}

QString SongHuoDan2::TextMatrix(int row, int column) const
{
    if (row == 0) {
        const QTableWidgetItem* h = m_ms1->horizontalHeaderItem(column);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem* it = m_ms1->item(row - 1, column);
    return it ? it->text() : QString();
}

void SongHuoDan2::setTextMatrix(int row, int column, const QString& text)
{
    if (column < 0 || column >= Cols() || row < 0 || row >= Rows())
        return;
    if (row == 0) {
        QTableWidgetItem* h = m_ms1->horizontalHeaderItem(column);
        if (!h) {
            h = new QTableWidgetItem;
            m_ms1->setHorizontalHeaderItem(column, h);
        }
        h->setText(text);
        return;
    }
    QTableWidgetItem* it = m_ms1->item(row - 1, column);
    if (!it) {
        if (text.isEmpty())
            return;
        it = new QTableWidgetItem;
        if (column == col::RowNo) {
            it->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
            it->setFlags(Qt::ItemIsEnabled);
            it->setBackground(m_ms1->palette().button());
        }
        m_ms1->setItem(row - 1, column, it);
    }
    // Writing back the text a cell already shows keeps its stored value, so
    // a formatted quantity (2.5 shown as "3") is not rounded by the editor.
    if (it->text() == text && !text.isEmpty())
        return;
    it->setData(kValueRole, QVariant());
    it->setText(text);
    fitFigure(column, text);
}

// A figure column widens to its widest figure, as the lists' columns do, and
// never narrows below its set width; a new note (init_grid) starts from the
// set widths again.
void SongHuoDan2::fitFigure(int column, const QString& text)
{
    if (!(linecell::isNumber(column) || column == col::ZheKou) || m_ms1->isColumnHidden(column)
        || linecell::numberFault(text) == linecell::NumberFault::NotANumber)
        return;
    // 单价's drop button covers the end of its cell while it is edited.
    const int needed = cellWidthFor(*m_ms1, text) + (column == col::DanJia ? m_command3->width() : 0);
    if (needed <= m_figureWidth[column])
        return;
    m_figureWidth[column] = needed;
    if (m_ms1->columnWidth(column) >= needed)
        return;
    m_ms1->setColumnWidth(column, needed);
    // The editor and its drop button stay over the current cell, which a
    // wider column may have moved or widened.
    if (m_text3->isVisible() && Row() >= 1) {
        const QRect cell = m_ms1->visualRect(m_ms1->model()->index(Row() - 1, Col()));
        if (cell.width() > 0 && cell.height() > 0) {
            m_text3->setGeometry(QRect(m_ms1->viewport()->mapTo(this, cell.topLeft()), cell.size()));
            if (m_command3->isVisible())
                m_command3->move(m_text3->geometry().right() + 1 - m_command3->width(), m_text3->geometry().top());
        }
    }
}

void SongHuoDan2::setCellValue(int row, int column, const QString& value, const QString& shown)
{
    setTextMatrix(row, column, shown);
    if (row < 1 || row >= Rows() || column < 0 || column >= Cols())
        return;
    if (QTableWidgetItem* it = m_ms1->item(row - 1, column))
        it->setData(kValueRole, value == shown ? QVariant() : QVariant(value));
}

QString SongHuoDan2::cellValue(int row, int column) const
{
    if (row < 1)
        return TextMatrix(row, column);
    const QTableWidgetItem* it = m_ms1->item(row - 1, column);
    if (!it)
        return QString();
    const QVariant v = it->data(kValueRole);
    return v.isValid() ? v.toString() : it->text();
}

int SongHuoDan2::ColWidth(int column) const
{
    const QTableWidgetItem* h = m_ms1->horizontalHeaderItem(column);
    return h ? h->data(kWidthRole).toInt() : 0;
}

void SongHuoDan2::setColWidth(int column, int twips)
{
    if (column < 0 || column >= Cols())
        return;
    if (!m_ms1->horizontalHeaderItem(column))
        setTextMatrix(0, column, QString());
    m_ms1->horizontalHeaderItem(column)->setData(kWidthRole, twips);
    m_ms1->setColumnHidden(column, twips <= 0);
    if (twips > 0)
        m_ms1->setColumnWidth(column, std::max(px(twips), m_figureWidth[column]));
}

QString SongHuoDan2::caption(int column) const
{
    return TextMatrix(0, column);
}

GridRow SongHuoDan2::gridRow(int row) const
{
    GridRow r;
    for (int c = 0; c < Cols(); ++c)
        r << cellValue(row, c);
    return r;
}

// ---- set-up ----

void SongHuoDan2::init_grid()
{
    m_ms1->setColumnCount(col::Count);
    setRows(kInitialRows);
    const QList<GridColumn> columns = gridcolumns::load(m_db);
    std::fill(std::begin(m_figureWidth), std::end(m_figureWidth), 0);
    for (int c = 0; c < col::Count; ++c) {
        setTextMatrix(0, c, columns[c].caption);
        setColWidth(c, columns[c].width);
    }
    for (int r = 1; r < Rows(); ++r)
        for (int c = 1; c < Cols(); ++c)
            setTextMatrix(r, c, QString());
    // The editor rests over the current cell, empty and hidden.
    m_text3->clear();
    const int r = std::max(0, m_ms1->currentRow());
    const int c = std::max(0, m_ms1->currentColumn());
    const QRect cell = m_ms1->visualRect(m_ms1->model()->index(r, c));
    m_text3->setGeometry(QRect(m_ms1->viewport()->mapTo(this, cell.topLeft()), cell.size()));
    m_text3->hide();
    Grid2_jz(QString());
    Grid1_jz(QString());
    set_row_no();
}

void SongHuoDan2::set_grid_col(const QString& field, int column)
{
    if (field == QStringLiteral("序号"))
        return;
    QList<QSqlRecord> rows;
    try {
        rows = m_db.rows(
            QStringLiteral("select 显示名,显示,列宽 from DT_表字段 where 字段名 = ? order by 序号 limit 1"), {field});
    } catch (const DbError& e) {
        // The column keeps its default caption and width.
        write_log(kForm, QStringLiteral("set_grid_col"), e.text());
        return;
    }
    if (rows.isEmpty())
        return;
    const GridColumn now{caption(column), ColWidth(column)};
    const GridColumn next = gridcolumns::apply(column, now, rows.first());
    setTextMatrix(0, column, next.caption);
    setColWidth(column, next.width);
}

void SongHuoDan2::set_row_no()
{
    for (int r = 1; r < Rows(); ++r)
        setTextMatrix(r, col::RowNo, QString::number(r));
}

void SongHuoDan2::hide_editors()
{
    m_text3->hide();
    hideLists();
    m_command3->hide();
}

// ---- staging ----

void SongHuoDan2::newXuHao()
{
    const int r = Row();
    if (r < 1 || !TextMatrix(r, col::XuHao).isEmpty())
        return;
    qint64 m = 0;
    for (int i = 1; i < Rows(); ++i) {
        const QString k = TextMatrix(i, col::XuHao);
        if (k.isEmpty())
            continue;
        try {
            m = std::min(m, StagingStore::newXuHao({k}) + 1);
        } catch (const DbError& e) {
            write_log(kForm, QStringLiteral("newXuHao"), QStringLiteral("MS1.TextMatrix(m, Xh)的值是") + k);
            showError(kForm, QStringLiteral("newXuHao"), e.text(), this);
            return;
        }
    }
    setTextMatrix(r, col::XuHao, QString::number(m - 1));
}

bool SongHuoDan2::check_line_full()
{
    return StagingStore::check_line_full(gridRow(Row()));
}

bool SongHuoDan2::check_temp_line(qint64 xh, const QString& no)
{
    return m_staging.check_temp_line(xh, no);
}

bool SongHuoDan2::insertMX()
{
    try {
        m_staging.insertMX(gridRow(Row()), Row(), m_text1[notebox::Number]->text());
        return true;
    } catch (const DbError& e) {
        showErrorParam(kForm, QStringLiteral("insertMX"), e.text(), this);
        return false;
    }
}

bool SongHuoDan2::updateMX()
{
    try {
        m_staging.updateMX(gridRow(Row()), Row(), m_text1[notebox::Number]->text());
        return true;
    } catch (const DbError& e) {
        showErrorParam(kForm, QStringLiteral("updateMX"), e.text(), this);
        return false;
    }
}

void SongHuoDan2::czDB_Temp()
{
    const int r = Row();
    if (r < 1 || !check_line_full())
        return;
    bool staged = false;
    qint64 key = 0;
    try {
        key = StagingStore::lineKey(gridRow(r));
        // A figure the note cannot hold (typing refuses one; a product
        // picked onto a large quantity can make the amount one) is not
        // staged: said once, and the save refuses the line until it is
        // corrected, as the row check asks. Typing on in the line's other
        // cells does not say it again.
        if (const auto problem = linecalc::tooLargeFigure(gridRow(r))) {
            const QString no = m_text1[notebox::Number]->text();
            const bool told = m_staging.unstagedKeys(no).contains(key);
            m_staging.markUnstaged(key, no);
            if (!told)
                prompt().message(problem->message + QStringLiteral("，请修改数量或单价"), QStringLiteral("提示"),
                                 Prompt::Exclamation, Prompt::Ok, this);
            return;
        }
        staged = check_temp_line(key, m_text1[notebox::Number]->text());
    } catch (const DbError& e) {
        // The line is not staged as the grid shows it: a save refuses it.
        if (key != 0)
            m_staging.markUnstaged(key, m_text1[notebox::Number]->text());
        showError(kForm, QStringLiteral("czDB_Temp"), e.text(), this);
        return;
    }
    if (!(staged ? updateMX() : insertMX()))
        prompt().message(QStringLiteral("输入的数据格式不对。"), QStringLiteral("出错信息"), Prompt::Critical,
                         Prompt::Ok, this);
}

bool SongHuoDan2::del_line(const QString& xh, const QString& no)
{
    const QString k = xh.trimmed();
    if (k.isEmpty())
        return true; // a row that never got a key has nothing staged
    bool ok = false;
    const qint64 key = k.toLongLong(&ok);
    try {
        if (!ok)
            throw DbError(QStringLiteral("类型不匹配：序号“%1”").arg(k));
        m_staging.del_line(key, no);
        return true;
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("del_line"), e.text(), this);
        return false;
    }
}

bool SongHuoDan2::check_temp_db(const QString& no, bool* failed)
{
    if (failed)
        *failed = false;
    try {
        return m_staging.check_temp_db(no);
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("check_temp_db"), e.text(), this);
        if (failed)
            *failed = true;
        return false;
    }
}

void SongHuoDan2::noSave(const QString& no)
{
    try {
        m_staging.noSave(no);
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("noSave"), e.text(), this);
    }
}

void SongHuoDan2::clear_temp()
{
    try {
        m_staging.noSave(m_text1[notebox::Number]->text());
    } catch (const DbError& e) {
        showError(kForm, QStringLiteral("clear_temp"), e.text(), this);
    }
}

} // namespace orl
