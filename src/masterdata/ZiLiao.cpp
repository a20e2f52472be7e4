/*
 * Lists the entries of one kind and lets the user add, rename and delete them. LeiBie drives the
 * window: it feeds the title label, the caption, the list filter and the dialogs opened from here.
 * Changing it through setLeiBie does not reload, so jiazai has to follow.
 */
#include "masterdata/ZiLiao.h"

#include "masterdata/ZiLiaoAdd.h"
#include "masterdata/ZiLiaoStore.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "platform/prompt/Prompt.h"

#include <QHBoxLayout>
#include <QLabel>

namespace orl {

ZiLiao::ZiLiao(const QString& leiBie, QWidget* parent) : ZiLiao(conn(), leiBie, parent) {}

ZiLiao::ZiLiao(Database& db, const QString& leiBie, QWidget* parent)
    : SmallListWindow(db, QStringLiteral("ZiLiao"), parent)
{
    setWindowTitle(QStringLiteral("基础资料列表"));
    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    QFont bold = m_label2->font();
    bold.setBold(true);
    // Scales from the inherited size, so a 10 point font becomes 13.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    m_label2->setFont(bold);
    m_label2->setStyleSheet(QStringLiteral("color: blue;"));
    titleArea()->addWidget(m_label2);
    titleArea()->addSpacing(16);
    // Comes after the label is created, because setLeiBie writes to it, and before jiazai, which
    // filters by LeiBie.
    setLeiBie(leiBie);
    jiazai();
}

ZiLiao::~ZiLiao() = default;

void ZiLiao::setLeiBie(const QString& kind)
{
    LeiBie = kind;
    m_label2->setText(kind);
}

void ZiLiao::jiazai()
{
    // One trimmed copy serves caption and filter, while LeiBie and the title label keep the text
    // as it was given.
    const QString k = masterdata::trimBlanks(LeiBie);
    setWindowTitle(k + QStringLiteral("列表"));
    bind_list(ZiLiaoStore::listQuery(k));
}

void ZiLiao::addEntry()
{
    ZiLiaoAdd dialog(db(), this);
    dialog.setList(this);
    dialog.openForAdd(LeiBie);
    dialog.exec();
}

void ZiLiao::editEntry()
{
    const int row = currentRow();
    if (row < 0)
        return;
    ZiLiaoAdd dialog(db(), this);
    dialog.setList(this);
    dialog.openForEdit(LeiBie, grid1()->text(row, QStringLiteral("序号")), grid1()->text(row, QStringLiteral("名称")));
    dialog.exec();
}

bool ZiLiao::del()
{
    const int row = currentRow();
    if (row < 0)
        return false;
    try {
        ZiLiaoStore(db()).remove(grid1()->gridModel()->value(row, QStringLiteral("序号")).toLongLong());
    } catch (const DbError& e) {
        prompt().message(masterdata::failureText(source(), QStringLiteral("del"), e.text()),
                         programTitle(), Prompt::NoIcon, Prompt::Ok, this);
        return false;
    }
    return true;
}

void ZiLiao::done(int result)
{
    // Once the window is closed the kind is gone, so showing the same object again needs setLeiBie
    // and jiazai first.
    LeiBie.clear();
    SmallListWindow::done(result);
}

} // namespace orl
