/*
 * Shows one operator's function rights in a grid and stores the ticked ones as denials when the
 * dialog ends. The constructor builds the widgets, loads the rows through RightsStore's statement
 * and arranges the columns only if that worked. From then on the ticks live in the grid model
 * alone: set_all overwrites them, and save collects the rows whose tick text is "1" and hands
 * their function numbers to RightsStore. Without a successful load nothing is ever written.
 */
#include "admin/QuanXian.h"

#include "admin/RightsStore.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "platform/prompt/Prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {
const QString kSource = QStringLiteral("QuanXian");
// Must equal the alias of the last column in RightsStore::gridStatement, because the tick column
// is looked up by this name.
const QString kTick = QStringLiteral("不允许");
} // namespace

QuanXian::QuanXian(Database& db, const QString& strBh, const QString& name, QWidget* parent)
    : QDialog(parent), m_db(db), m_strBh(strBh.trimmed())
{
    setObjectName(kSource);
    setWindowTitle(QStringLiteral("权限设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("用户名："), this));
    m_text1 = new QLineEdit(name, this);
    m_text1->setObjectName(QStringLiteral("Text1_0"));
    m_text1->setReadOnly(true);
    top->addWidget(m_text1, 1);
    root->addLayout(top);
    m_grid1 = new ListGrid(this);
    m_grid1->setObjectName(QStringLiteral("Grid1"));
    m_grid1->setDataRowHeight(13);
    m_grid1->setHeaderRowHeight(17);
    m_grid1->gridModel()->setAlternatingColors(Qt::white, QColor(242, 242, 242));
    root->addWidget(m_grid1, 1);
    auto* bottom = new QHBoxLayout;
    // The order follows the rightscmd indices, which also choose the button each handler is
    // connected to.
    const char* captions[rightscmd::Count] = {"全选中", "全取消"};
    for (int i = 0; i < rightscmd::Count; ++i) {
        m_button1[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        m_button1[i]->setObjectName(QStringLiteral("Button1_%1").arg(i));
        // A QDialog lets Enter press an auto-default button, which here would tick or clear every
        // row.
        m_button1[i]->setAutoDefault(false);
        bottom->addWidget(m_button1[i]);
    }
    // "1" is the exact text that save counts as a denial; the empty text of the other button
    // removes it.
    connect(m_button1[rightscmd::TickAll], &QPushButton::clicked, this, [this] { set_all(QStringLiteral("1")); });
    connect(m_button1[rightscmd::ClearAll], &QPushButton::clicked, this, [this] { set_all(QString()); });
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("说明：打勾为没有权限。"), this));
    root->addLayout(bottom);
    resize(420, 460);

    m_loaded = chaxun();
    if (m_loaded)
        set_columns();
}

bool QuanXian::chaxun()
{
    QString error;
    bool ok = false;
    const qint64 id = m_strBh.toLongLong(&ok);
    if (!ok) {
        showError(kSource, QStringLiteral("chaxun"), QStringLiteral("操作员编号“%1”无效。").arg(m_strBh), this);
        return false;
    }
    if (!m_grid1->bind(m_db, RightsStore::gridStatement(), {id}, &error)) {
        showError(kSource, QStringLiteral("chaxun"), error, this);
        return false;
    }
    // set_all and save walk the model's rows, and save replaces the whole set of denials, so all
    // rows have to be present first.
    if (!m_grid1->gridModel()->fetchAll(&error)) {
        showError(kSource, QStringLiteral("chaxun"), error, this);
        return false;
    }
    return true;
}

void QuanXian::set_columns()
{
    PaintSuspender quiet(*m_grid1);
    ListGridModel* model = m_grid1->gridModel();
    // Columns 0 and 1 are YongHuID and 模块编号. Hiding them leaves them in the model, where save
    // reads the function number.
    model->setColumnHidden(0, true);
    model->setColumnHidden(1, true);
    model->setCheckBoxColumn(kTick);
    // A run of equal areas shows as one cell beside its separate actions.
    const int area = model->columnOf(QStringLiteral("功能模块"));
    m_grid1->clearSpans();
    // Relies on the statement's ordering by 功能模块. With areas A, A, A, B the first pass stops at
    // end = 3 and spans three rows; the next starts at row 3 and sets no span.
    for (int row = 0; row < m_grid1->rowCount();) {
        int end = row + 1;
        while (end < m_grid1->rowCount() && model->text(end, area) == model->text(row, area))
            ++end;
        if (end - row > 1)
            m_grid1->setSpan(row, area, end - row, 1);
        row = end;
    }
    m_grid1->resizeColumnsToContents();
}

void QuanXian::set_all(const QString& text)
{
    ListGridModel* model = m_grid1->gridModel();
    const int tick = model->columnOf(kTick);
    // The column is not found when the grid holds no result, for instance after a failed load.
    if (tick < 0)
        return;
    for (int row = 0; row < model->rowCount(); ++row)
        model->setText(row, tick, text);
}

void QuanXian::save()
{
    // A grid that never loaded holds no ticks; saving it would silently
    // take every denial away from the operator.
    if (!m_loaded || m_saved)
        return;
    // Set before the write, so that a second call of done neither writes nor reports again.
    m_saved = true;
    ListGridModel* model = m_grid1->gridModel();
    const int tick = model->columnOf(kTick);
    const int number = model->columnOf(QStringLiteral("模块编号"));
    // An empty list is valid: it removes all denials of the operator.
    QList<qint64> denied;
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->text(row, tick) == QLatin1String("1"))
            denied << model->value(row, number).toLongLong();
    try {
        RightsStore(m_db).save(m_strBh, denied);
    } catch (const DbError& e) {
        // The added sentence, that the rights were not changed, holds because RightsStore::save
        // works in one transaction.
        showError(kSource, QStringLiteral("insert_QX"), e.text() + QStringLiteral("\r\n权限没有修改。"), this);
    }
}

// QDialog's accept, reject and close all arrive here, so this one override covers them.
void QuanXian::done(int result)
{
    save();
    QDialog::done(result);
}

} // namespace orl
