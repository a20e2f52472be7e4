/*
 * Shows one product's prices per customer and runs the add, edit and delete commands on them, with
 * stepping to the neighbouring product. The product on show is held in the value labels:
 * showProduct() fills them, productCode() reads the code back and load_kdj() queries with it, so
 * the labels must be filled before a load. The edit and delete commands work on a copied row from
 * currentRow(). A stored change or a step ends in load_kdj(), which also decides which buttons can
 * be pressed.
 */
#include "masterdata/DanJiaSheZhi.h"

#include "masterdata/ChanPin.h"
#include "masterdata/DanJiaByKeHuAdd.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "platform/prompt/Prompt.h"
#include "platform/Twips.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {
const QString kSource = QStringLiteral("DanJiaSheZhi");
} // namespace

// products may be null and is held in a QPointer, which turns null if that window is destroyed, so
// later uses test it first. db is held by reference and must outlive this window.
DanJiaSheZhi::DanJiaSheZhi(Database& db, ChanPin* products, const ProductRecord& product, QWidget* parent)
    : QDialog(parent), m_db(db), m_products(products)
{
    setObjectName(QStringLiteral("DanJiaSheZhi"));
    setWindowTitle(QStringLiteral("设置单价"));
    resize(px(9000), px(6600));

    auto* hint = new QLabel(QStringLiteral("对不同的客户，设置不同的单价"), this);
    hint->setObjectName(QStringLiteral("hint"));

    auto* head = new QGridLayout;
    // Files caption and value in m_label1 under separate indices and places them side by side. For
    // the product code, caption 0 goes to row 0, column 0 and value 3 to column 1; a pair given
    // col 2 fills columns 2 and 3.
    const auto pair = [this, head](int caption, const QString& text, int value, int row, int col) {
        auto* c = new QLabel(text, this);
        c->setObjectName(QStringLiteral("Label1_%1").arg(caption));
        auto* v = new QLabel(this);
        v->setObjectName(QStringLiteral("Label1_%1").arg(value));
        v->setFrameShape(QFrame::Panel);
        v->setFrameShadow(QFrame::Sunken);
        v->setMinimumWidth(110);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_label1.insert(caption, c);
        m_label1.insert(value, v);
        head->addWidget(c, row, col, Qt::AlignRight);
        head->addWidget(v, row, col + 1);
    };
    pair(pricelabel::CodeCaption, QStringLiteral("产品编号："), pricelabel::Code, 0, 0);
    pair(pricelabel::NameCaption, QStringLiteral("产品名称："), pricelabel::Name, 0, 2);
    pair(pricelabel::SpecCaption, QStringLiteral("规    格："), pricelabel::Spec, 1, 0);
    pair(pricelabel::PriceCaption, QStringLiteral("单 价："), pricelabel::Price, 1, 2);
    pair(pricelabel::CostCaption, QStringLiteral("成本价："), pricelabel::Cost, 2, 0);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 2);

    m_grid = new ListGrid(this);
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto* bar = new QHBoxLayout;
    // The set is a parameter because the two button groups have overlapping indices: 0 is Delete
    // in m_push1 but Previous in m_push2. The bar follows the order of the calls, not the indices.
    const auto button = [this, bar](QHash<int, QPushButton*>& set, const QString& prefix, int index,
                                    const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(prefix + QString::number(index));
        b->setAutoDefault(false);
        set.insert(index, b);
        bar->addWidget(b);
        return b;
    };
    button(m_push2, QStringLiteral("PushButton2_"), productstepcmd::Previous, QStringLiteral("上一产品"));
    button(m_push2, QStringLiteral("PushButton2_"), productstepcmd::Next, QStringLiteral("下一产品"));
    bar->addStretch();
    button(m_push1, QStringLiteral("PushButton1_"), pricecmd::Add, QStringLiteral("新增"));
    button(m_push1, QStringLiteral("PushButton1_"), pricecmd::Edit, QStringLiteral("修改"));
    button(m_push1, QStringLiteral("PushButton1_"), pricecmd::Delete, QStringLiteral("删除"));

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(hint);
    outer->addLayout(head);
    outer->addWidget(m_grid, 1);
    outer->addLayout(bar);

    connect(m_push1.value(pricecmd::Delete), &QPushButton::clicked, this, &DanJiaSheZhi::del);
    connect(m_push1.value(pricecmd::Add), &QPushButton::clicked, this, &DanJiaSheZhi::add_kdj);
    connect(m_push1.value(pricecmd::Edit), &QPushButton::clicked, this, &DanJiaSheZhi::edit_kdj);
    connect(m_push2.value(productstepcmd::Previous), &QPushButton::clicked, this, &DanJiaSheZhi::previousProduct);
    connect(m_push2.value(productstepcmd::Next), &QPushButton::clicked, this, &DanJiaSheZhi::nextProduct);
    connect(m_grid, &ListGrid::cellDoubleClicked, this, [this](int, int) { edit_kdj(); });

    showProduct(product);
    init_grid();
    load_kdj();
}

DanJiaSheZhi::~DanJiaSheZhi() = default;

void DanJiaSheZhi::showProduct(const ProductRecord& p)
{
    m_label1.value(pricelabel::Code)->setText(p.chanPinBianHao);
    m_label1.value(pricelabel::Name)->setText(p.chanPinMingCheng);
    m_label1.value(pricelabel::Spec)->setText(p.guiGe);
    m_label1.value(pricelabel::Price)->setText(p.danJia);
    m_label1.value(pricelabel::Cost)->setText(p.chengBenJia);
}

QString DanJiaSheZhi::productCode() const
{
    return masterdata::trimBlanks(m_label1.value(pricelabel::Code)->text());
}

void DanJiaSheZhi::init_grid()
{
    m_grid->gridModel()->setAlternatingColors(QColor(Qt::white), QColor(242, 242, 242));
    ListGridModel* m = m_grid->gridModel();
    // Hidden columns stay in the model: currentRow() still reads both codes from them, and del()
    // needs the pair to name the price it removes.
    m->setColumnHidden(QStringLiteral("产品编号"), true);
    m->setColumnHidden(QStringLiteral("客户编码"), true);
    // Widths in the grid's character units (120 twips each).
    m->setColumnWidthTwips(QStringLiteral("客户名称"), 20 * 120);
    m->setColumnWidthTwips(QStringLiteral("单价"), 10 * 120);
    // Prices are kept as text; as figures the column widens to the longest.
    m->setFigureTextColumn(QStringLiteral("单价"));
}

void DanJiaSheZhi::load_kdj()
{
    const BoundSql q = KeHuDanJiaStore::listQuery(productCode());
    QString error;
    // fetchAll() runs only if bind() succeeded, and both report into the same error text. After a
    // failure the method still goes on, so the buttons match whatever rows the grid then holds.
    if (!m_grid->bind(m_db, q.sql, q.params, &error) || !m_grid->gridModel()->fetchAll(&error))
        showError(kSource, QStringLiteral("load_kdj"), error, this);
    // Greyed where a press could change nothing: no price to edit or delete,
    // no product before or after this one.
    const bool rows = m_grid->rowCount() > 0;
    m_push1.value(pricecmd::Delete)->setEnabled(rows);
    m_push1.value(pricecmd::Edit)->setEnabled(rows);
    // Asked again at each load because step() may just have moved the position: on the last
    // product canMoveNext() is false and 下一产品 greys. Without a product window both buttons stay
    // off.
    m_push2.value(productstepcmd::Previous)->setEnabled(m_products && m_products->canMovePrevious());
    m_push2.value(productstepcmd::Next)->setEnabled(m_products && m_products->canMoveNext());
}

// m_grid is tested because Qt can deliver events to this override while the constructor is still
// building the window.
bool DanJiaSheZhi::event(QEvent* e)
{
    // Back from the price dialog (or another program): show what is stored.
    if (e->type() == QEvent::WindowActivate && m_grid)
        load_kdj();
    return QDialog::event(e);
}

std::optional<KeHuDanJiaRow> DanJiaSheZhi::currentRow() const
{
    if (m_grid->rowCount() == 0)
        return std::nullopt;
    // With no current row the negative number becomes 0, so the first row stands in; row 4 stays
    // 4.
    const int row = std::max(m_grid->currentRow(), 0);
    const ListGridModel* m = m_grid->gridModel();
    return KeHuDanJiaRow{m->text(row, QStringLiteral("产品编号")), m->text(row, QStringLiteral("客户编码")),
                         m->text(row, QStringLiteral("客户名称")), m->text(row, QStringLiteral("单价")),
                         m->text(row, QStringLiteral("备注"))};
}

void DanJiaSheZhi::del()
{
    // Copied before the question is asked: closing the prompt can activate this window and reload
    // the grid, and the row confirmed must still be the row removed.
    const std::optional<KeHuDanJiaRow> r = currentRow();
    if (!r)
        return;
    if (prompt().message(QStringLiteral("确定要删除吗？"), QStringLiteral("询问"), Prompt::Question, Prompt::YesNo,
                         this) != Prompt::AnswerYes)
        return;
    try {
        KeHuDanJiaStore(m_db).remove(r->chanPinBianHao, r->keHuBianMa);
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("del"), e.text(), this);
        return;
    }
    prompt().message(QStringLiteral("删除成功！"), programTitle(), Prompt::NoIcon, Prompt::Ok, this);
    load_kdj();
}

// Runs one price dialog from start to end. It lives on the stack, so m_dialog is cleared once
// exec() returns. open fills the dialog in before it shows, and saved reloads the list at once,
// even if the dialog is still open.
void DanJiaSheZhi::runDialog(const std::function<void(DanJiaByKeHuAdd&)>& open)
{
    DanJiaByKeHuAdd dialog(m_db, this);
    m_dialog = &dialog;
    open(dialog);
    connect(&dialog, &DanJiaByKeHuAdd::saved, this, &DanJiaSheZhi::load_kdj);
    dialog.exec();
    m_dialog = nullptr;
}

void DanJiaSheZhi::add_kdj()
{
    runDialog([this](DanJiaByKeHuAdd& d) { d.openForAdd(productCode()); });
}

void DanJiaSheZhi::edit_kdj()
{
    const std::optional<KeHuDanJiaRow> r = currentRow();
    if (!r)
        return;
    // r can be captured by reference because runDialog() calls the function before it returns.
    runDialog([&r](DanJiaByKeHuAdd& d) { d.openForEdit(*r); });
}

void DanJiaSheZhi::previousProduct()
{
    step(false);
}

void DanJiaSheZhi::nextProduct()
{
    step(true);
}

void DanJiaSheZhi::step(bool forward)
{
    // The move itself happens in this condition. False means there was no product to move to, so
    // labels and prices stay as they are.
    if (!m_products || !(forward ? m_products->moveNext() : m_products->movePrevious()))
        return;
    if (const auto p = m_products->currentProduct()) {
        showProduct(*p);
        load_kdj();
    }
}

} // namespace orl
