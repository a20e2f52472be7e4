/*
 * Collects the conditions of a query on delivery notes in one dialog and hands them on in one of
 * three ways: as a filter to a list window, or to a modal statement or statistics window.
 * setMode() picks the way by showing and hiding parts that the constructor has built once. The
 * actions read the widgets through conditions(), let checkConditions() judge them and stop when
 * refused() has reported a problem; only then is the SQL built. Boxes, lists and buttons live in
 * arrays indexed by shared enums, and several places rely on the order of those enums.
 */
#include "queries/ChaXunTJ.h"

#include "masterdata/ChanPin.h"
#include "masterdata/KeHu.h"
#include "masterdata/KeHuStore.h"
#include "platform/grid/ListGrid.h"
#include "platform/prompt/Prompt.h"
#include "platform/Twips.h"
#include "services/DateText.h"
#include "services/MainModule.h"
#include "services/Permission.h"
#include "services/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {

// One string serves as object name, as the source in error messages and as the value both pickers
// get in lY, so a change here reaches all three.
const QString kSource = QStringLiteral("ChaXunTJ");
constexpr int kNarrowTwips = 8160;
constexpr int kWideTwips = 11580;
// The lookup grid's size when it drops under a box.
constexpr int kLookupWidthTwips = 4800;
constexpr int kLookupHeightTwips = 3000;

// The position is the statistic's index: button i shows entry i and passes i on to the statistics
// window, so reordering the captions alone would make them open the wrong report.
const char* const kStatisticCaptions[querystat::Count] = {
    "统计(按客户及月份)",   "统计(按客户)",           "统计(按送货车号及月份)", "统计(按送货车号)",
    "统计(按业务员及月份)", "统计(按业务员)",         "统计(按产品利润)",       "统计(按产品及月份)",
    "统计(按产品类别)",     "统计(按产品类别及月份)", "统计(按单据状态)",       "统计(按单据状态)"};

QLabel* blueLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 255));
    l->setPalette(p);
    return l;
}

} // namespace

// The order of the steps matters: first the widgets, then the connections and the tab order that
// need them, and last the calls that fill lists and set the width. A null db means the connection
// from conn().
ChaXunTJ::ChaXunTJ(QWidget* parent, Database* db)
    : QDialog(parent), m_db(db ? *db : conn())
{
    setObjectName(kSource);
    setWindowTitle(QStringLiteral("第一步：设置查询条件"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Left: the conditions and the buttons under them.
    auto* left = new QWidget(this);
    left->setFixedWidth(px(kNarrowTwips) - 24);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(blueLabel(QStringLiteral("第一步：填写条件"), left));

    auto* panel = new QFrame(left);
    panel->setObjectName(QStringLiteral("SSPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(panel);
    for (int i = 0; i < kTextCount; ++i) {
        m_text[i] = new QLineEdit(panel);
        m_text[i]->setObjectName(QStringLiteral("text_%1").arg(i));
        // The filter colours the box that has the focus and opens the pickers on a double click;
        // see eventFilter().
        m_text[i]->installEventFilter(this);
    }
    for (int i = 0; i < querylist::Count; ++i) {
        m_combo[i] = new QComboBox(panel);
        m_combo[i]->setObjectName(QStringLiteral("Combo_%1").arg(i));
        // Payment and the lists after it in the enum accept free text, which is why conditions()
        // reads currentText() and not an index. A new list becomes editable or not by its place in
        // the enum.
        m_combo[i]->setEditable(i >= querylist::Payment);
    }
    const auto caption = [&](const QString& t) { return new QLabel(t, panel); };
    const auto to = [&] { return new QLabel(QStringLiteral("至"), panel); };
    const auto picker = [&](int index, const QString& t) {
        m_command[index] = new QPushButton(t, panel);
        m_command[index]->setStyleSheet(QStringLiteral("background-color: rgb(255, 224, 192);"));
        return m_command[index];
    };
    // The lookup grid's drop buttons, one beside each of its four boxes.
    const auto drop = [&](int box) {
        m_drop[box] = new QPushButton(QStringLiteral("▼"), panel);
        m_drop[box]->setObjectName(QStringLiteral("Command1_%1").arg(box));
        m_drop[box]->setAutoDefault(false);
        m_drop[box]->hide();
        connect(m_drop[box], &QPushButton::clicked, this, [this, box] { Command1_Click(box); });
        return m_drop[box];
    };
    // row goes up in the last addWidget() of each line, so a widget added to a line must come
    // before that call. Columns 0 to 3 hold the caption and its boxes, 4 a picker or preset, 5 a
    // drop button.
    int row = 0;
    g->addWidget(caption(QStringLiteral("单号")), row, 0);
    g->addWidget(m_text[querybox::NumberFrom], row, 1);
    g->addWidget(to(), row, 2);
    g->addWidget(m_text[querybox::NumberTo], row++, 3);
    m_customerIdCaption = caption(QStringLiteral("客户编号"));
    g->addWidget(m_customerIdCaption, row, 0);
    g->addWidget(m_text[querybox::CustomerId], row, 1, 1, 3);
    g->addWidget(drop(querybox::CustomerId), row++, 5);
    g->addWidget(caption(QStringLiteral("客户名称")), row, 0);
    g->addWidget(m_text[querybox::CustomerName], row, 1, 1, 3);
    g->addWidget(picker(querycmd::PickCustomer, QStringLiteral("选择客户")), row, 4);
    g->addWidget(drop(querybox::CustomerName), row++, 5);
    m_productIdCaption = caption(QStringLiteral("产品编号"));
    g->addWidget(m_productIdCaption, row, 0);
    g->addWidget(m_text[querybox::ProductId], row, 1, 1, 3);
    g->addWidget(drop(querybox::ProductId), row++, 5);
    g->addWidget(caption(QStringLiteral("产品名称")), row, 0);
    g->addWidget(m_text[querybox::ProductName], row, 1, 1, 3);
    g->addWidget(picker(querycmd::PickProduct, QStringLiteral("选择产品")), row, 4);
    g->addWidget(drop(querybox::ProductName), row++, 5);
    g->addWidget(caption(QStringLiteral("规格")), row, 0);
    g->addWidget(m_text[querybox::Spec], row++, 1, 1, 3);
    g->addWidget(caption(QStringLiteral("合同号码")), row, 0);
    g->addWidget(m_text[querybox::Contract], row++, 1, 1, 3);
    g->addWidget(caption(QStringLiteral("付款方式")), row, 0);
    g->addWidget(m_combo[querylist::Payment], row++, 1, 1, 3);
    g->addWidget(caption(QStringLiteral("业务员")), row, 0);
    g->addWidget(m_combo[querylist::Salesman], row++, 1, 1, 3);
    g->addWidget(caption(QStringLiteral("送货车号")), row, 0);
    g->addWidget(m_combo[querylist::Vehicle], row++, 1, 1, 3);
    g->addWidget(caption(QStringLiteral("送货日期")), row, 0);
    g->addWidget(m_text[querybox::DeliveredFrom], row, 1);
    g->addWidget(to(), row, 2);
    g->addWidget(m_text[querybox::DeliveredTo], row, 3);
    g->addWidget(m_combo[querylist::DeliveredPreset], row++, 4);
    g->addWidget(caption(QStringLiteral("制单日期")), row, 0);
    g->addWidget(m_text[querybox::CreatedFrom], row, 1);
    g->addWidget(to(), row, 2);
    g->addWidget(m_text[querybox::CreatedTo], row, 3);
    g->addWidget(m_combo[querylist::CreatedPreset], row++, 4);
    g->addWidget(caption(QStringLiteral("制单人")), row, 0);
    g->addWidget(m_text[querybox::Creator], row++, 1, 1, 3);
    g->addWidget(caption(QStringLiteral("单据状态")), row, 0);
    g->addWidget(m_combo[querylist::State], row++, 1, 1, 3);
    // Picked keys are kept but narrow nothing, so they stay out of sight.
    m_customerIdCaption->hide();
    m_productIdCaption->hide();
    m_text[querybox::CustomerId]->hide();
    m_text[querybox::ProductId]->hide();
    // State tick boxes: nothing shows or changes them.
    const char* const states[querystate::Count] = {"未打印", "已打印", "已签回", "已收款"};
    for (int i = 0; i < querystate::Count; ++i) {
        m_check[i] = new QCheckBox(QString::fromUtf8(states[i]), panel);
        m_check[i]->setObjectName(QStringLiteral("SSCheck_%1").arg(i));
        // Hidden ticks still count: these two put their captions into checkedStates and make
        // stateTicked() true.
        m_check[i]->setChecked(i == querystate::Unprinted || i == querystate::SignedBack);
        m_check[i]->hide();
    }
    // The lookup grid floats over the panel, outside its layout.
    m_grid1 = new ListGrid(panel);
    m_grid1->setObjectName(QStringLiteral("Grid1"));
    m_grid1->resize(px(kLookupWidthTwips), px(kLookupHeightTwips));
    m_grid1->hide();
    connect(m_grid1, &ListGrid::cellDoubleClicked, this, [this] { Grid1_DblClick(); });
    leftLayout->addWidget(panel);

    auto* bottom = new QHBoxLayout;
    m_command[querycmd::ClearAll] = new QPushButton(QStringLiteral("全部清空"), left);
    m_command[querycmd::Filter] = new QPushButton(QStringLiteral("筛选送货单"), left);
    m_command[querycmd::Filter]->hide();
    m_frame3 = new QFrame(left);
    m_frame3->setObjectName(QStringLiteral("Frame3"));
    auto* f3 = new QHBoxLayout(m_frame3);
    f3->setContentsMargins(0, 0, 0, 0);
    m_command[querycmd::Statement] = new QPushButton(QStringLiteral("生成对账单！"), m_frame3);
    m_command[querycmd::Cancel] = new QPushButton(QStringLiteral("取消"), m_frame3);
    f3->addWidget(m_command[querycmd::Statement]);
    f3->addWidget(m_command[querycmd::Cancel]);
    bottom->addWidget(m_command[querycmd::ClearAll]);
    bottom->addStretch();
    bottom->addWidget(m_command[querycmd::Filter]);
    bottom->addWidget(m_frame3);
    leftLayout->addLayout(bottom);

    // Right: the statistics column, shown by the wide layout only.
    m_frame2 = new QFrame(this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    auto* right = new QVBoxLayout(m_frame2);
    right->addWidget(blueLabel(QStringLiteral("第二步：统计查询及报表"), m_frame2));
    for (int i = 0; i < querystat::Count; ++i) {
        m_stats[i] = new QPushButton(QString::fromUtf8(kStatisticCaptions[i]), m_frame2);
        m_stats[i]->setObjectName(QStringLiteral("SSCommand2_%1").arg(i));
        m_stats[i]->installEventFilter(this);
        // Only the first kStatisticsCount statistics are offered; statisticsAction() tests the
        // same limit before it opens a report.
        m_stats[i]->setVisible(i < kStatisticsCount);
        right->addWidget(m_stats[i]);
        connect(m_stats[i], &QPushButton::clicked, this, [this, i] { statisticsAction(i); });
    }
    right->addStretch();
    m_command[querycmd::StatsCancel] = new QPushButton(QStringLiteral("取消"), m_frame2);
    right->addWidget(m_command[querycmd::StatsCancel]);
    m_frame2->hide();

    // This loop touches each entry of m_command, so it must come after the last button is made.
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text box
    // would then click one.
    for (int i = 0; i < querycmd::Count; ++i) {
        m_command[i]->setObjectName(QStringLiteral("Command_%1").arg(i));
        m_command[i]->setAutoDefault(false);
    }
    connect(m_command[querycmd::ClearAll], &QPushButton::clicked, this, [this] { clearAll(); });
    connect(m_command[querycmd::Statement], &QPushButton::clicked, this, [this] { statementAction(); });
    connect(m_command[querycmd::Cancel], &QPushButton::clicked, this, [this] { reject(); });
    connect(m_command[querycmd::PickCustomer], &QPushButton::clicked, this, [this] { pickCustomer(); });
    connect(m_command[querycmd::PickProduct], &QPushButton::clicked, this, [this] { pickProduct(); });
    connect(m_command[querycmd::StatsCancel], &QPushButton::clicked, this, [this] { reject(); });
    connect(m_command[querycmd::Filter], &QPushButton::clicked, this, [this] { filterAction(); });
    for (int i : {querylist::DeliveredPreset, querylist::CreatedPreset})
        connect(m_combo[i], &QComboBox::currentIndexChanged, this, [this, i] { applyPreset(i); });

    auto* outer = new QHBoxLayout(this);
    // By default the layout would hold the window to at least its own minimum size; without that,
    // the width set by setWidthTwips() stands.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(left, 0, Qt::AlignTop);
    outer->addWidget(m_frame2, 1);

    // 全部清空 first, so it holds the focus when the window opens.
    QWidget* order[] = {
        m_command[querycmd::ClearAll],       m_text[querybox::NumberFrom],    m_text[querybox::NumberTo],
        m_text[querybox::CustomerName],      m_text[querybox::ProductName],   m_text[querybox::Spec],
        m_text[querybox::Contract],          m_text[querybox::DeliveredFrom], m_text[querybox::DeliveredTo],
        m_combo[querylist::DeliveredPreset], m_text[querybox::CreatedFrom],   m_text[querybox::CreatedTo],
        m_combo[querylist::CreatedPreset],   m_text[querybox::Creator],       m_combo[querylist::State],
        m_combo[querylist::Payment],         m_combo[querylist::Salesman],    m_combo[querylist::Vehicle],
        m_command[querycmd::PickCustomer],   m_command[querycmd::PickProduct]};
    // Each call links just one pair, so the chain holds only when it is built from front to back.
    // prev then carries the end of it through the statistics buttons to the four closing ones.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    QWidget* prev = m_command[querycmd::PickProduct];
    for (QPushButton* b : m_stats) {
        setTabOrder(prev, b);
        prev = b;
    }
    for (QWidget* w :
         {static_cast<QWidget*>(m_command[querycmd::Statement]), static_cast<QWidget*>(m_command[querycmd::Cancel]),
          static_cast<QWidget*>(m_command[querycmd::StatsCancel]),
          static_cast<QWidget*>(m_command[querycmd::Filter])}) {
        setTabOrder(prev, w);
        prev = w;
    }

    // Until setMode() is called the window stays as built here: narrow, with the statement button
    // showing and the dates empty.
    clear_conditions();
    load_condition_lists();
    setWidthTwips(kNarrowTwips);
    m_command[querycmd::ClearAll]->setFocus();
}

ChaXunTJ::~ChaXunTJ() = default;

QLineEdit* ChaXunTJ::text(int index) const
{
    // An index out of range gives nullptr, as in the accessors below, so a caller has to test the
    // result before using it.
    return index >= 0 && index < kTextCount ? m_text[index] : nullptr;
}

QComboBox* ChaXunTJ::combo(int index) const
{
    // The bound is a literal, here and for the tick boxes, commands and statistics below; a new
    // enum entry stays out of reach until its number is raised too.
    return index >= 0 && index < 6 ? m_combo[index] : nullptr;
}

QCheckBox* ChaXunTJ::ssCheck(int index) const
{
    return index >= 0 && index < 4 ? m_check[index] : nullptr;
}

QPushButton* ChaXunTJ::command(int index) const
{
    return index >= 0 && index < 7 ? m_command[index] : nullptr;
}

QPushButton* ChaXunTJ::command1(int index) const
{
    // Only four boxes have a drop button, and the range test relies on CustomerId to ProductName
    // being neighbours in the enum. Command1_Click() uses this as its check of the index.
    return index >= querybox::CustomerId && index <= querybox::ProductName ? m_drop[index] : nullptr;
}

QPushButton* ChaXunTJ::ssCommand2(int index) const
{
    return index >= 0 && index < 12 ? m_stats[index] : nullptr;
}

QDate ChaXunTJ::today() const
{
    // A valid m_today takes the place of the system date, so the date presets can be worked out
    // for a fixed day.
    return m_today.isValid() ? m_today : QDate::currentDate();
}

std::optional<QueryMode> ChaXunTJ::modeNamed(const QString& name)
{
    // The names are matched exactly, case included: "Filter" gives nullopt.
    if (name == QLatin1String("filter"))
        return QueryMode::Filter;
    if (name == QLatin1String("statement"))
        return QueryMode::Statement;
    if (name == QLatin1String("statistics"))
        return QueryMode::Statistics;
    return std::nullopt;
}

void ChaXunTJ::setWidthTwips(int twips)
{
    // The height only grows: it stays as it is unless the size hint asks for more. The hint
    // depends on which parts are visible, so setMode() shows and hides them before it calls this.
    resize(px(twips), qMax(height(), sizeHint().height()));
}

void ChaXunTJ::setMode(QueryMode mode)
{
    m_mode = mode;
    const bool statistics = mode == QueryMode::Statistics;
    m_frame2->setVisible(statistics);
    // Frame3 holds the statement button and its cancel button. A filter hides only the statement
    // button and keeps the cancel; statistics hide the whole frame and use the cancel button in
    // Frame2.
    m_frame3->setVisible(!statistics);
    m_command[querycmd::Filter]->setVisible(mode == QueryMode::Filter);
    m_command[querycmd::Statement]->setVisible(mode != QueryMode::Filter);
    QComboBox* preset = m_combo[querylist::DeliveredPreset];
    // Selecting the preset fills the delivery dates by way of the signal and applyPreset(). If it
    // is selected already, no signal comes and dates typed since then stay. The filter mode leaves
    // preset and dates alone.
    if (mode == QueryMode::Statement)
        preset->setCurrentIndex(preset->findText(QStringLiteral("本月")));
    else if (statistics)
        preset->setCurrentIndex(preset->findText(QStringLiteral("本年")));
    setWidthTwips(statistics ? kWideTwips : kNarrowTwips);
    m_command[querycmd::ClearAll]->setFocus();
}

void ChaXunTJ::clear_conditions()
{
    // This includes the hidden customer and product numbers, so a key picked earlier does not
    // outlive the name it came with.
    for (QLineEdit* t : m_text)
        t->clear();
}

// Takes the reading method as a member pointer, so the three database lists share one way of
// handling errors. A DbError is shown and the list is still rebuilt, with the blank entry alone,
// so the window stays usable.
void ChaXunTJ::fillList(QComboBox* box, QStringList (KeHuStore::*read)())
{
    QStringList names;
    try {
        KeHuStore store(m_db);
        names = (store.*read)();
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("load_condition_lists"), e.text(), this);
    }
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(QString());
    box->addItems(names);
    // Either way the current text ends up empty, which means no condition: the blank entry is
    // selected when names follow it, and nothing when it stands alone.
    box->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

void ChaXunTJ::load_condition_lists()
{
    fillList(m_combo[querylist::Vehicle], &KeHuStore::vehicles);
    fillList(m_combo[querylist::Salesman], &KeHuStore::salespeople);
    fillList(m_combo[querylist::Payment], &KeHuStore::paymentMethods);
    {
        QComboBox* state = m_combo[querylist::State];
        const QSignalBlocker block(state);
        state->clear();
        state->addItems({QString(), QStringLiteral("未打印"), QStringLiteral("已打印"), QStringLiteral("已签回"),
                         QStringLiteral("已收款"), QStringLiteral("已作废")});
        state->setCurrentIndex(0);
    }
    for (int i : {querylist::DeliveredPreset, querylist::CreatedPreset}) {
        // These lists are wired to applyPreset() before they are first filled. Unblocked, clearing
        // and refilling them would change the index and could write dates into boxes that
        // clear_conditions() has just emptied.
        const QSignalBlocker block(m_combo[i]);
        m_combo[i]->clear();
        m_combo[i]->addItems({QString(), QStringLiteral("本月"), QStringLiteral("上月"), QStringLiteral("本年"),
                              QStringLiteral("去年"), QStringLiteral("今天"), QStringLiteral("昨天")});
        // Index -1 and not the blank entry, so that any choice the user makes counts as a change.
        m_combo[i]->setCurrentIndex(-1);
    }
}

void ChaXunTJ::applyPreset(int combo)
{
    // With nothing selected there is no range to apply, and the date boxes keep what they hold.
    if (m_combo[combo]->currentIndex() < 0)
        return;
    const DateRange r = datePreset(m_combo[combo]->currentText(), today());
    // Only the first box of the pair is looked up; from + 1 relies on each To box following its
    // From box in the enum. Typed dates are overwritten.
    const int from = combo == querylist::DeliveredPreset ? querybox::DeliveredFrom : querybox::CreatedFrom;
    m_text[from]->setText(r.from);
    m_text[from + 1]->setText(r.to);
}

void ChaXunTJ::clearAll()
{
    // Boxes first, then lists: the presets are reset with their signals blocked, so the dates stay
    // empty. The lists are read from the database again, which also brings in new entries. The
    // tick boxes are not touched.
    clear_conditions();
    load_condition_lists();
}

QueryConditions ChaXunTJ::conditions() const
{
    // The texts are taken as they stand, untrimmed and unchecked. Each action therefore passes the
    // result through checkConditions() before it builds SQL or opens a window.
    QueryConditions c;
    c.danHaoFrom = m_text[querybox::NumberFrom]->text();
    c.danHaoTo = m_text[querybox::NumberTo]->text();
    c.keHuBianHao = m_text[querybox::CustomerId]->text();
    c.keHuMingCheng = m_text[querybox::CustomerName]->text();
    c.chanPinBianHao = m_text[querybox::ProductId]->text();
    c.chanPinMingCheng = m_text[querybox::ProductName]->text();
    c.guiGe = m_text[querybox::Spec]->text();
    c.heTongHaoMa = m_text[querybox::Contract]->text();
    c.fuKuanFangShi = m_combo[querylist::Payment]->currentText();
    c.yeWuYuan = m_combo[querylist::Salesman]->currentText();
    c.songHuoCheHao = m_combo[querylist::Vehicle]->currentText();
    c.songHuoRiQiFrom = m_text[querybox::DeliveredFrom]->text();
    c.songHuoRiQiTo = m_text[querybox::DeliveredTo]->text();
    c.zhiDanRiQiFrom = m_text[querybox::CreatedFrom]->text();
    c.zhiDanRiQiTo = m_text[querybox::CreatedTo]->text();
    c.zhiDanRen = m_text[querybox::Creator]->text();
    c.danJuZhuangTai = m_combo[querylist::State]->currentText();
    // The caption itself is the value handed on, so rewording a tick box also changes the
    // condition.
    for (QCheckBox* box : m_check)
        if (box->isChecked())
            c.checkedStates << box->text();
    return c;
}

bool ChaXunTJ::stateTicked() const
{
    for (QCheckBox* c : m_check)
        if (c->isChecked())
            return true;
    return false;
}

bool ChaXunTJ::refused(const std::optional<ConditionProblem>& problem)
{
    // True means the caller must stop. The focus moves to the box at fault only if the problem
    // names one; a negative box stands for a problem that belongs to no single box.
    if (!problem)
        return false;
    warn(problem->message, QStringLiteral("提示"), this);
    if (problem->box >= 0)
        m_text[problem->box]->setFocus();
    return true;
}

void ChaXunTJ::statementAction()
{
    // The right is tested before the conditions, so a user without it is not asked to correct them
    // first.
    if (!checkRightOrRefuse(m_db, QStringLiteral("对账单"), QStringLiteral("浏览"), this))
        return;
    const QueryConditions c = conditions();
    if (refused(checkConditions(c, QueryMode::Statement, stateTicked())))
        return;
    // This window stays open underneath: the conditions can be run again.
    windows().showModal(QStringLiteral("DuiZhangDan"), this,
                        {{QStringLiteral("Where"), QVariant::fromValue(where_statement(c))},
                         {QStringLiteral("From"), dateOf(c.songHuoRiQiFrom)},
                         {QStringLiteral("To"), dateOf(c.songHuoRiQiTo)}});
}

void ChaXunTJ::filterAction()
{
    const QueryConditions c = conditions();
    if (refused(checkConditions(c, QueryMode::Filter, stateTicked())))
        return;
    // The note list that opened this window takes the filter.
    QObject* list = nullptr;
    // The list is recognised by its meta-object having a loadData() that takes an orl::BoundSql,
    // so its class need not be known here. The signature is compared as text and must stay in step
    // with the list's declaration and with Q_ARG below. The nearest parent that fits wins; a
    // registered SongHuoDanList is the second choice.
    for (QWidget* w = parentWidget(); w && !list; w = w->parentWidget())
        if (w->metaObject()->indexOfMethod("loadData(orl::BoundSql)") >= 0)
            list = w;
    if (!list)
        list = windows().instance(QStringLiteral("SongHuoDanList"));
    // Starts as true, so the window also closes when no list was found. The direct call is needed
    // because a queued one could not bring back the return value.
    bool loaded = true;
    if (list && !QMetaObject::invokeMethod(list, "loadData", Qt::DirectConnection, Q_RETURN_ARG(bool, loaded),
                                           Q_ARG(orl::BoundSql, filter_sql(c)))) {
        showError(kSource, QStringLiteral("filterAction"), QStringLiteral("送货单列表不能接收筛选条件。"), this);
        return;
    }
    // A filter the list could not run (it has said why) keeps the conditions.
    if (loaded)
        accept();
}

void ChaXunTJ::statisticsAction(int index)
{
    if (!checkRightOrRefuse(m_db, QStringLiteral("汇总统计"), QStringLiteral("浏览"), this))
        return;
    const QueryConditions c = conditions();
    if (refused(checkConditions(c, QueryMode::Statistics, stateTicked())))
        return;
    // Guards the index for callers other than the visible buttons: a statistic beyond the offered
    // ones opens nothing and gives no message.
    if (index < 0 || index >= kStatisticsCount)
        return;
    windows().showModal(QStringLiteral("TongJiList"), this,
                        {{QStringLiteral("Statistic"), index},
                         {QStringLiteral("Where"), QVariant::fromValue(where_stats(c))}});
}

void ChaXunTJ::pickCustomer()
{
    KeHu* picker = windows().get<KeHu>(QStringLiteral("KeHu"), this);
    if (!picker)
        return;
    picker->setWindowTitle(QStringLiteral("双击，选择并返回"));
    picker->lY = kSource;
    picker->setWindowState(picker->windowState() | Qt::WindowMaximized);
    // The connection is made before the picker is shown, so no pick is missed. With this dialog as
    // context it ends when the dialog is destroyed. The pick fills the hidden number along with
    // the name.
    connect(picker, &KeHu::customerPicked, this, [this](const KeHuRecord& k) {
        m_text[querybox::CustomerId]->setText(k.idText());
        m_text[querybox::CustomerName]->setText(k.name);
    });
    windows().showModal(QStringLiteral("KeHu"), this);
}

void ChaXunTJ::pickProduct()
{
    ChanPin* picker = windows().get<ChanPin>(QStringLiteral("ChanPin"), this);
    if (!picker)
        return;
    picker->setWindowTitle(QStringLiteral("双击，选择并返回"));
    picker->lY = kSource;
    picker->setWindowState(picker->windowState() | Qt::WindowMaximized);
    connect(picker, &ChanPin::picked, this, [this](const ProductRecord& p) {
        // A picked product also overwrites the specification box, so all three values come from
        // the same record. The drop-down grid fills only its own box.
        m_text[querybox::ProductId]->setText(p.chanPinBianHao);
        m_text[querybox::ProductName]->setText(p.chanPinMingCheng);
        m_text[querybox::Spec]->setText(p.guiGe);
    });
    windows().showModal(QStringLiteral("ChanPin"), this);
}

void ChaXunTJ::Command1_Click(int index)
{
    QLineEdit* box = text(index);
    // Past this test the index is one of the four lookup boxes, so box can be used without a null
    // check.
    if (!command1(index))
        return;
    m_grid1->move(box->x(), box->y() + box->height());
    // The grid lies outside the layout and overlaps other widgets of the panel; raised, it is
    // drawn above them.
    m_grid1->raise();
    if (index == querybox::CustomerId || index == querybox::CustomerName)
        lookup_customers(QString());
    else
        lookup_products(QString());
    // One grid serves all four boxes, so a click while it is open closes it, whichever box opened
    // it. m_lookupIndex is set only on opening and tells Grid1_DblClick() where the chosen value
    // goes.
    m_grid1->setVisible(!m_grid1->isVisible());
    if (m_grid1->isVisible()) {
        m_lookupIndex = index;
        box->selectAll();
        box->setFocus();
    }
}

void ChaXunTJ::lookup(const BoundSql& query, const QString& procedure)
{
    // Emptied before binding, so that a failed query does not leave the rows of the previous
    // lookup to be picked.
    m_grid1->gridModel()->clear();
    QString error;
    if (!m_grid1->bind(m_db, query.sql, query.params, &error))
        showError(kSource, procedure, error, this);
}

void ChaXunTJ::lookup_customers(const QString& s)
{
    lookup(lookupCustomersQuery(s), QStringLiteral("lookup_customers"));
}

void ChaXunTJ::lookup_products(const QString& s)
{
    lookup(lookupProductsQuery(s), QStringLiteral("lookup_products"));
}

void ChaXunTJ::Grid1_DblClick()
{
    const QString column = lookupColumn(m_lookupIndex);
    // Without a current row, or when the query gave no such column, the box keeps its text. The
    // grid closes in each case, so the next drop button click opens it again.
    const int row = m_grid1->currentRow();
    if (row >= 0 && m_grid1->gridModel()->columnOf(column) >= 0)
        m_text[m_lookupIndex]->setText(m_grid1->text(row, column));
    m_grid1->hide();
}

bool ChaXunTJ::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* box = qobject_cast<QLineEdit*>(watched)) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // The colours are fixed values and not the palette's former ones: green while the box
            // has the focus, white after. The event is not consumed, so the line edit still
            // handles its own focus.
            QPalette p = box->palette();
            p.setColor(QPalette::Base, event->type() == QEvent::FocusIn ? QColor(0, 255, 0) : QColor(255, 255, 255));
            box->setPalette(p);
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // Returning true keeps the double click from the line edit, which would otherwise
            // select a word after the picker has closed. In the other boxes it works as usual.
            if (box == m_text[querybox::CustomerName]) {
                pickCustomer();
                return true;
            }
            if (box == m_text[querybox::ProductName]) {
                pickProduct();
                return true;
            }
        }
    } else if (auto* b = qobject_cast<QPushButton*>(watched)) {
        // Of the push buttons only the statistics ones have this filter installed; they turn bold
        // and blue under the mouse and plain black when it leaves.
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            const bool over = event->type() == QEvent::Enter;
            QFont f = b->font();
            f.setBold(over);
            b->setFont(f);
            QPalette p = b->palette();
            p.setColor(QPalette::ButtonText, over ? QColor(0, 0, 255) : QColor(0, 0, 0));
            b->setPalette(p);
        }
    }
    // Whatever was not consumed above goes on to the base class, so colouring a widget never
    // swallows its event.
    return QDialog::eventFilter(watched, event);
}

} // namespace orl
