/*
 * Builds the two pick-list dialogs of the consumption register and writes the chosen row back into
 * it. Each change of the search text becomes a query that reloads the list and its count; a
 * double-click runs pickRow, which lets the subclass write to the register and then closes the
 * dialog. The base class supplies the layout and this flow, while the subclasses supply the query
 * and the boxes to fill. The register is looked up by name in the window registry instead of being
 * passed in.
 */
#include "vip/VipPickers.h"

#include "platform/grid/ListGrid.h"
#include "services/Log.h"
#include "services/WindowRegistry.h"
#include "vip/ConsumptionStore.h"
#include "vip/VipList.h"
#include "vip/xiaofei.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {

// The register the picker writes into; created when it is not open.
xiaofei* registerWindow()
{
    return windows().get<xiaofei>(QStringLiteral("xiaofei"));
}

} // namespace

// The list stays unloaded here: query() is pure virtual and cannot reach the subclass while the
// base is being built, so each subclass constructor calls loadAll() itself.
VipPicker::VipPicker(const QString& objectName, const QString& caption, QWidget* parent) : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(720, 480);

    m_text1 = new QLineEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_command1 = new QPushButton(QStringLiteral("关闭"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setAutoDefault(false);
    m_grid1 = new ListGrid(this);
    m_grid1->setObjectName(QStringLiteral("Grid1"));
    m_grid1->gridModel()->setAlternatingColors(QColor(Qt::white), QColor(242, 242, 242));
    // A double-click anywhere along a row picks it, not only on its text.
    m_grid1->horizontalHeader()->setStretchLastSection(true);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查找："), this));
    top->addWidget(m_text1, 1);
    top->addWidget(m_label1);
    top->addWidget(m_command1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(m_grid1, 1);

    // A search box emptied again passes an empty text, not nullopt, to query().
    connect(m_text1, &QLineEdit::textChanged, this, [this](const QString& t) { load_grid(query(t)); });
    connect(m_grid1, &ListGrid::cellDoubleClicked, this, [this](int row, int) { pickRow(row); });
    connect(m_command1, &QPushButton::clicked, this, &QDialog::reject);
}

void VipPicker::loadAll()
{
    load_grid(query(std::nullopt));
}

void VipPicker::load_grid(const BoundSql& q)
{
    // A list that cannot be read offers nothing (or what it showed before);
    // the log says why.
    QString error;
    if (!vip::loadList(*m_grid1, *m_label1, q, &error))
        write_log(objectName(), QStringLiteral("load_grid"), error);
}

void VipPicker::pickRow(int row)
{
    // pickRow is public, so the row may come from a caller other than the grid; out of range,
    // nothing is written and the picker stays open.
    if (row < 0 || row >= m_grid1->rowCount())
        return;
    hand(row);
    accept();
}

KeHuList::KeHuList(QWidget* parent)
    : VipPicker(QStringLiteral("KeHuList"), QStringLiteral("输入VIP会员的卡号，或姓名，或电话号码，然后双击选择"), parent)
{
    loadAll();
}

BoundSql KeHuList::query(const std::optional<QString>& search) const
{
    return vip::ConsumptionStore::memberList(search);
}

void KeHuList::hand(int row)
{
    // An empty (NULL) cell hands over the empty text.
    xiaofei* r = registerWindow();
    // Values are found by column name, so memberList() must keep columns named 姓名 and 编号.
    r->setText1(vipbox::MemberName, valueText(grid1()->gridModel()->value(row, QStringLiteral("姓名"))));
    r->setText1(vipbox::MemberId, valueText(grid1()->gridModel()->value(row, QStringLiteral("编号"))));
}

XiangMuList::XiangMuList(QWidget* parent)
    : VipPicker(QStringLiteral("XiangMuList"), QStringLiteral("输入消费项目名称，或拼音码，然后双击选择"), parent)
{
    command1()->hide();
    // Only the item's name is shown; the number is searched.
    grid1()->gridModel()->setColumnHidden(QStringLiteral("编号"), true);
    loadAll();
}

BoundSql XiangMuList::query(const std::optional<QString>& search) const
{
    return vip::ConsumptionStore::itemList(search);
}

void XiangMuList::hand(int row)
{
    const QString name = valueText(grid1()->gridModel()->value(row, QStringLiteral("消费项目名称")));
    xiaofei* r = registerWindow();
    // Picks accumulate over several openings: a box holding 甲 becomes 甲，乙 after 乙 is picked.
    const QString old = r->text1(vipbox::Items);
    r->setText1(vipbox::Items, old.isEmpty() ? name : old + QStringLiteral("，") + name);
}

} // namespace orl
