/*
 * Drives the product list window: the search box, the category list and the customer list each
 * turn into a query that bind_list runs into the main grid, together with the record count that
 * isEmpty() answers from. Construction builds the controls before it loads them, because the loads
 * read the search box and write into the grids. Buttons and popup menu entries meet in
 * command1Click, and the actions on a single product start from currentProduct(). The text in lY
 * decides whether a double-click hands the product to a caller or opens it for editing, and done()
 * clears it at every closing.
 */
#include "masterdata/ChanPin.h"

#include "masterdata/ChanPinAdd.h"
#include "masterdata/ListReport.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "platform/prompt/Prompt.h"
#include "services/SheetExportDialog.h"
#include "platform/Twips.h"
#include "services/NotProvided.h"
#include "services/Permission.h"
#include "services/Settings.h"
#include "services/WindowRegistry.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

namespace orl {


namespace {

// Serves both as the caption of the first side-list row and as the value grid2Click and grid3Click
// compare with, so display and test must keep using this one constant.
const QString kShowAll = QStringLiteral("显示全部产品");
// The module name under which the rights 增加, 修改 and 删除 are checked in command1Click.
const QString kModule = QStringLiteral("产品档案");

// Each load step runs even when an earlier one failed.
template <typename F>
void loadStep(QWidget* w, F f)
{
    // Catches DbError alone, so a database failure is reported and the next load still runs, while
    // another kind of exception leaves the constructor.
    try {
        f();
    } catch (const DbError& e) {
        showError(QStringLiteral("ChanPin"), QStringLiteral("Form_Load"), e.text(), w);
    }
}

} // namespace

ChanPin::ChanPin(QWidget* parent) : ChanPin(conn(), parent) {}

// Keeps a reference to db, which must therefore outlive the window. build() has to come before
// loadWindow(), since the loads use the grids and the search box that build() creates.
ChanPin::ChanPin(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("ChanPin"));
    build();
    loadWindow();
}

ChanPin::~ChanPin() = default;

// Blocks until the picker is closed. The caption, lY and the caller's own settings are in place
// before the window shows, because grid1DblClick reads lY at the moment of the double-click.
void ChanPin::choose(Database& db, const QString& tag, QWidget* parent, const std::function<void(ChanPin&)>& prepare,
                     const std::function<void(const ProductRecord&)>& onPick)
{
    // Owns the picker when the registry has none to give; that window is then destroyed on return,
    // while a registered one stays with the registry.
    std::unique_ptr<ChanPin> local;
    ChanPin* picker = windows().get<ChanPin>(QStringLiteral("ChanPin"), parent);
    if (!picker) {
        local = std::make_unique<ChanPin>(db, parent);
        picker = local.get();
    }
    picker->setWindowTitle(QStringLiteral("双击，选择并返回"));
    picker->lY = tag;
    // Runs after lY is set, so the caller sees the tag already in place and may still change it.
    // An empty function is skipped, as calling one would throw.
    if (prepare)
        prepare(*picker);
    // Must be connected before the modal run, because picked() is emitted inside it. onPick is
    // called directly from the emit, so it finishes before the picker starts to close.
    connect(picker, &ChanPin::picked, picker, onPick);
    if (local)
        local->exec();
    else
        windows().showModal(QStringLiteral("ChanPin"), parent);
}

void ChanPin::build()
{
    setWindowTitle(QStringLiteral("产品档案列表"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(px(15000), px(9600));

    // Makes a button whose click runs command1Click with its index, and files it under that index
    // for command1(). The lambda copies the index, so it stays valid after build() has returned.
    auto makeButton = [this](int index, const QString& caption, QWidget* parent) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QStringLiteral("Command1_%1").arg(index));
        // A dialog lets Enter press an auto-default button; switching that off keeps Enter in the
        // search box from starting an action such as 新增.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, index] { command1Click(index); });
        m_command1.insert(index, b);
        return b;
    };

    // Frame1: the bar at the top.
    m_frame1 = new QFrame(this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    auto* bar = new QHBoxLayout(m_frame1);
    bar->setContentsMargins(4, 4, 4, 4);
    bar->addWidget(makeButton(masterlistcmd::Add, QStringLiteral("新增"), m_frame1));
    bar->addWidget(makeButton(masterlistcmd::Edit, QStringLiteral("修改"), m_frame1));
    bar->addWidget(makeButton(masterlistcmd::Delete, QStringLiteral("删除"), m_frame1));
    bar->addWidget(makeButton(masterlistcmd::Refresh, QStringLiteral("刷新列表"), m_frame1));
    bar->addWidget(makeButton(masterlistcmd::CustomerPrices, QStringLiteral("客户单价"), m_frame1));

    // These three get their own numbering and no link to command1Click: 0 and 1 open popup menus,
    // and 2 is marked as not provided below.
    const QStringList pushCaptions{QStringLiteral("导入导出"), QStringLiteral("打印"), QStringLiteral("界面设置")};
    for (int i = 0; i < pushCaptions.size(); ++i) {
        auto* b = new QPushButton(pushCaptions.at(i), m_frame1);
        b->setObjectName(QStringLiteral("PushButton1_%1").arg(i));
        b->setAutoDefault(false);
        m_pushButton1.insert(i, b);
        bar->addWidget(b);
    }
    bar->addSpacing(12);
    m_label2 = new QLabel(QStringLiteral("输入名称或拼音码,查询"), m_frame1);
    m_label2->setObjectName(QStringLiteral("Label2"));
    bar->addWidget(m_label2);
    m_text1 = new QLineEdit(m_frame1);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setMinimumWidth(160);
    bar->addWidget(m_text1);
    m_label1 = new QLabel(QStringLiteral("查找条件："), m_frame1);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setMinimumWidth(90);
    bar->addWidget(m_label1);
    bar->addStretch(1);
    bar->addWidget(makeButton(masterlistcmd::Close, QStringLiteral("关闭"), m_frame1));

    // The frame that is never shown: the actions the popup menus reach.
    m_hiddenFrame = new QFrame(this);
    // The menu entries do not click these buttons; they call command1Click with the same indices.
    // The buttons still make command1() answer for those indices.
    m_hiddenFrame->setObjectName(QStringLiteral("Frame"));
    auto* hiddenBar = new QHBoxLayout(m_hiddenFrame);
    hiddenBar->addWidget(makeButton(masterlistcmd::Export, QStringLiteral("导出EXCEL"), m_hiddenFrame));
    hiddenBar->addWidget(makeButton(masterlistcmd::Preview, QStringLiteral("打印预览"), m_hiddenFrame));
    hiddenBar->addWidget(makeButton(masterlistcmd::Print, QStringLiteral("打印"), m_hiddenFrame));
    hiddenBar->addWidget(makeButton(masterlistcmd::Import, QStringLiteral("从EXCEL导入"), m_hiddenFrame));
    m_hiddenFrame->hide();

    // Popup menus of 导入导出 and 打印, opened just below their buttons.
    m_menuImportExport = new QMenu(this);
    m_menuImportExport->setObjectName(QStringLiteral("导入导出"));
    m_menuImportExport->addAction(QStringLiteral("从EXCEL中导入"), this, [this] { command1Click(masterlistcmd::Import); });
    m_menuImportExport->addAction(QStringLiteral("导出EXCEL"), this, [this] { command1Click(masterlistcmd::Export); });
    m_menuPrint = new QMenu(this);
    m_menuPrint->setObjectName(QStringLiteral("打印"));
    m_menuPrint->addAction(QStringLiteral("打印预览"), this, [this] { command1Click(masterlistcmd::Preview); });
    m_menuPrint->addAction(QStringLiteral("直接打印"), this, [this] { command1Click(masterlistcmd::Print); });
    connect(m_pushButton1.value(0), &QPushButton::clicked, this, [this] {
        QPushButton* b = m_pushButton1.value(0);
        // The point is in the button's own coordinates: for a button 24 pixels high whose corner
        // is at (100, 50) on the screen, the menu opens at (100, 74).
        m_menuImportExport->popup(b->mapToGlobal(QPoint(0, b->height())));
    });
    connect(m_pushButton1.value(1), &QPushButton::clicked, this, [this] {
        QPushButton* b = m_pushButton1.value(1);
        m_menuPrint->popup(b->mapToGlobal(QPoint(0, b->height())));
    });
    markNotProvided(m_pushButton1.value(2)); // 界面设置

    // Frame2: side lists and the product list, divided by a splitter.
    m_frame2 = new QFrame(this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    auto* area = new QVBoxLayout(m_frame2);
    area->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, m_frame2);
    m_splitter->setObjectName(QStringLiteral("SSSplitter1"));
    area->addWidget(m_splitter);

    m_tabControl1 = new QTabWidget(m_splitter);
    m_tabControl1->setObjectName(QStringLiteral("TabControl1"));
    m_grid2 = new ListGrid(m_tabControl1);
    m_grid2->setObjectName(QStringLiteral("Grid2"));
    m_grid2->horizontalHeader()->setStretchLastSection(true);
    m_grid3 = new ListGrid(m_tabControl1);
    m_grid3->setObjectName(QStringLiteral("Grid3"));
    m_grid3->horizontalHeader()->setStretchLastSection(true);
    m_tabControl1->addTab(m_grid2, QStringLiteral("产品类别"));
    m_tabControl1->addTab(m_grid3, QStringLiteral("客户名称"));

    m_grid1 = new ListGrid(m_splitter);
    m_grid1->setObjectName(QStringLiteral("Grid1"));
    // Both widgets already have the splitter as parent; adding them in this order fixes the side
    // lists as index 0 and the product list as index 1, which the stretch factors and sizes below
    // rely on.
    m_splitter->addWidget(m_tabControl1);
    m_splitter->addWidget(m_grid1);
    // With stretch 0 against 1, a wider window gives its extra width to the product list, and the
    // side lists keep theirs.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // width() already reflects the resize at the top of build(), so the side lists start at 200
    // and the product list takes the rest.
    m_splitter->setSizes({200, width() - 200});

    for (ListGrid* g : {m_grid1, m_grid2, m_grid3})
        g->setAlternatingRowColors(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(2);
    outer->addWidget(m_frame1);
    outer->addWidget(m_hiddenFrame);
    outer->addWidget(m_frame2, 1);

    // Runs a new query at each change of the text. The query gets the search text alone, so a
    // category or customer clicked earlier no longer limits the list; a click on a side list, in
    // contrast, combines with the text.
    connect(m_text1, &QLineEdit::textChanged, this, [this] { bind_list(ChanPinQueries::search(searchText())); });
    connect(m_grid1, &ListGrid::cellDoubleClicked, this, [this](int, int) { grid1DblClick(); });
    connect(m_grid2, &ListGrid::cellClicked, this, &ChanPin::grid2Click);
    connect(m_grid3, &ListGrid::cellClicked, this, &ChanPin::grid3Click);
}

// Each load has its own guard, so a failing product query still leaves the categories and
// customers to be filled.
void ChanPin::loadWindow()
{
    loadStep(this, [this] { jiazai(); });
    loadStep(this, [this] { load_categories(); });
    loadStep(this, [this] { load_customers(); });
}

QString ChanPin::searchText() const
{
    return m_text1->text();
}

// Reloads by the search text alone, so it also drops a category or customer limit. A picker window
// made by choose() runs this in its constructor first, which is why choose() sets its own caption
// afterwards.
void ChanPin::jiazai()
{
    setWindowTitle(QStringLiteral("产品档案列表"));
    bind_list(ChanPinQueries::jiazai(searchText()));
}

// Runs a list query and shows it. A failing query leaves the list and its
// count as they were.
bool ChanPin::bind_list(const BoundSql& q)
{
    // Grid, label and count are handed over together because isEmpty() looks at m_recordCount and
    // not at the grid; a list filled past this method would leave the button checks with an old
    // count.
    return masterdata::bindList(*m_grid1, m_db, q, *m_label1, m_recordCount);
}

static RowLook showAllLook()
{
    RowLook look;
    // The colour is written blue, green, red from the high byte down, so FF in the high byte is
    // full blue with no green or red.
    look.text = colorFromBgr(0xFF0000);
    return look;
}

// A side list with at least one row gets a first row "显示全部产品" in blue.
static void showSideList(ListGrid* grid, const QStringList& columns, QList<QVariantList> rows, int allColumn)
{
    // An empty list gets no extra row, so there is nothing to click in it. rows is a copy, and the
    // caller's list does not grow.
    if (!rows.isEmpty()) {
        // One cell for each column, blank except in allColumn; with the single category column the
        // row is just the caption.
        QVariantList all(columns.size());
        all[allColumn] = kShowAll;
        rows.prepend(all);
    }
    grid->gridModel()->setTable(columns, rows);
    // Rows exist here just when the extra row was put in front, so row 0 is certain to be that row
    // and not a real entry.
    if (!rows.isEmpty())
        grid->gridModel()->setRowLook(0, showAllLook());
}

// A DbError from the query passes through to loadStep, which reports it; the grid has not been
// touched by then.
void ChanPin::load_categories()
{
    QList<QVariantList> rows;
    for (const QString& c : ChanPinStore(m_db).categories())
        rows.append({c});
    showSideList(m_grid2, {QStringLiteral("产品类别")}, rows, 0);
}

// The customer file can be large: the list reads it block by block as it
// scrolls, like the product list, instead of all of it at every opening.
void ChanPin::load_customers()
{
    // The caption goes into the query itself, because rows arriving in blocks leave no complete
    // list here to put a row in front of, as showSideList does.
    const BoundSql q = ChanPinStore::customerSideList(kShowAll);
    // After a failed bind neither the blue row nor the hidden columns are set up.
    if (!m_grid3->bind(m_db, q.sql, q.params))
        return;
    if (m_grid3->rowCount() > 0)
        m_grid3->gridModel()->setRowLook(0, showAllLook());
    // Hiding takes columns 0 and 1 from view and leaves the name in column 2. grid3Click still
    // reads column 1, so the column order of the query must not change without it.
    m_grid3->gridModel()->setColumnHidden(0, true);
    m_grid3->gridModel()->setColumnHidden(1, true);
}

// nullopt stands for no category limit. An empty category is passed on as an empty text, which is
// a value of its own and not the same as nullopt.
void ChanPin::grid2Click(int row, int column)
{
    const QString c = m_grid2->text(row, column);
    if (c == kShowAll)
        bind_list(ChanPinQueries::byCategory(searchText(), std::nullopt));
    else
        bind_list(ChanPinQueries::byCategory(searchText(), c));
}

// Recognises the first row by the visible column 2 but filters by the hidden column 1, so the text
// on screen is not what the query receives.
void ChanPin::grid3Click(int row, int)
{
    if (row < 0 || row >= m_grid3->rowCount())
        return;
    const QString n = m_grid3->text(row, 2);
    if (n == kShowAll)
        bind_list(ChanPinQueries::byCustomer(searchText(), std::nullopt));
    else
        bind_list(ChanPinQueries::byCustomer(searchText(), m_grid3->text(row, 1)));
}

// Builds the record from the cells of the list, without asking the database again; it holds what
// the last query read. The result is a copy that stays valid when the list is reloaded.
std::optional<ProductRecord> ChanPin::currentProduct() const
{
    if (m_grid1->rowCount() == 0)
        return std::nullopt;
    // With no row selected the first one counts as current, so a button pressed right after
    // loading acts on row 0.
    int row = m_grid1->currentRow();
    if (row < 0)
        row = 0;
    const ListGridModel* m = m_grid1->gridModel();
    ProductRecord p;
    // Cells are looked up by column name, so the queries may order their columns freely but must
    // keep these names.
    p.xuHao = m->value(row, QStringLiteral("序号")).toLongLong();
    p.chanPinBianHao = m->text(row, QStringLiteral("产品编号"));
    p.pinYinMa = m->text(row, QStringLiteral("拼音码"));
    p.chanPinMingCheng = m->text(row, QStringLiteral("产品名称"));
    p.guiGe = m->text(row, QStringLiteral("规格"));
    p.danWei = m->text(row, QStringLiteral("单位"));
    p.danJia = m->text(row, QStringLiteral("单价"));
    p.chengBenJia = m->text(row, QStringLiteral("成本价"));
    p.chanPinLeiBie = m->text(row, QStringLiteral("产品类别"));
    p.beiZhu = m->text(row, QStringLiteral("备注"));
    p.zhuangTai = m->text(row, QStringLiteral("状态"));
    return p;
}

// False at row 0 and also at -1, when no row is selected.
bool ChanPin::canMovePrevious() const
{
    return m_grid1->currentRow() > 0;
}

// The grid holds just the rows read so far. With 100 rows loaded and row 99 current, 100 < 100
// fails, and canFetchMore() decides whether a next product exists.
bool ChanPin::canMoveNext() const
{
    // No selection (-1) is taken as row 0, as in currentProduct(), so the step from there leads to
    // row 1.
    const int row = std::max(m_grid1->currentRow(), 0);
    const ListGridModel* m = m_grid1->gridModel();
    return row + 1 < m->rowCount() || m->canFetchMore();
}

bool ChanPin::movePrevious()
{
    if (!canMovePrevious())
        return false;
    m_grid1->setCurrentRow(m_grid1->currentRow() - 1);
    return true;
}

bool ChanPin::moveNext()
{
    const int row = std::max(m_grid1->currentRow(), 0);
    ListGridModel* m = m_grid1->gridModel();
    // At the last loaded row the next block is read first: with 50 rows loaded and row 49 current,
    // row 50 exists only after this. The count is tested again below because the fetch may bring
    // nothing.
    if (row + 1 >= m->rowCount() && m->canFetchMore())
        m->fetchMore();
    if (row + 1 >= m->rowCount())
        return false;
    m_grid1->setCurrentRow(row + 1);
    return true;
}

// Common entry for the buttons and the popup menus. For 修改 and 删除 the right is checked before the
// empty list, so an operator without it is refused even when there is no product.
void ChanPin::command1Click(int index)
{
    switch (index) {
    case masterlistcmd::Add:
        if (checkRightOrRefuse(kModule, QStringLiteral("增加"), this)) {
            ChanPinAdd dialog(m_db, this);
            // Must be set before exec(), so that a save made while the dialog is open reloads this
            // list.
            dialog.setProductList(this);
            dialog.openForAdd();
            dialog.exec();
        }
        break;
    case masterlistcmd::Edit:
        if (checkRightOrRefuse(kModule, QStringLiteral("修改"), this) && !isEmpty())
            edit_product();
        break;
    case masterlistcmd::Delete:
        if (checkRightOrRefuse(kModule, QStringLiteral("删除"), this) && !isEmpty())
            deleteCurrent();
        break;
    case masterlistcmd::Export: exportList(); break;
    case masterlistcmd::Preview: DaYin(true); break;
    case masterlistcmd::Close: reject(); break;
    case masterlistcmd::Refresh: jiazai(); break;
    case masterlistcmd::Print: DaYin(false); break;
    case masterlistcmd::Import: showImport(); break;
    case masterlistcmd::CustomerPrices:
        if (!isEmpty())
            showCustomerPrices();
        break;
    default: break;
    }
}

void ChanPin::grid1DblClick()
{
    if (isEmpty())
        return;
    // These two tags mean picker mode; any other text, the empty one included, leads to editing.
    if (lY == QLatin1String("SongHuoDan") || lY == QLatin1String("ChaXunTJ")) {
        if (const auto p = currentProduct()) {
            // The pick goes out before accept(), whose way through done() clears lY and ends the
            // modal run the caller is waiting in.
            emit picked(*p);
            accept();
        }
        return;
    }
    edit_product();
}

// Takes the product as a copy before the dialog opens, since a save reloads the list while the
// dialog is still running. The dialog's constructor clears its boxes, so openForEdit has to follow
// it.
void ChanPin::edit_product()
{
    const auto p = currentProduct();
    if (!p)
        return;
    ChanPinAdd dialog(m_db, this);
    dialog.setProductList(this);
    dialog.openForEdit(*p, getGeShi(m_db, QStringLiteral("单价格式")));
    dialog.exec();
}

// Deletes by 序号, the key of the record, not by 产品编号. A failure is shown here with its database
// text, and deleteCurrent follows with its own short message.
bool ChanPin::del()
{
    const auto p = currentProduct();
    if (!p)
        return false;
    try {
        ChanPinStore(m_db).remove(p->xuHao);
    } catch (const DbError& e) {
        prompt().message(masterdata::failureText(QStringLiteral("ChanPin"), QStringLiteral("del"), e.text()),
                         programTitle(), Prompt::NoIcon, Prompt::Ok, this);
        return false;
    }
    return true;
}

// Any answer but yes leaves everything as it is. The list is reloaded only after a successful
// delete, so a failed one keeps the rows and the current product.
void ChanPin::deleteCurrent()
{
    if (prompt().message(QStringLiteral("确实要删除此产品吗？"), QStringLiteral("提示"), Prompt::Information,
                         Prompt::YesNo, this)
        != Prompt::AnswerYes)
        return;
    if (!del()) {
        prompt().message(QStringLiteral("操作失败"), programTitle(), Prompt::Exclamation, Prompt::Ok,
                         this);
        return;
    }
    prompt().message(QStringLiteral("删除成功"), programTitle(), Prompt::NoIcon, Prompt::Ok, this);
    jiazai();
}

void ChanPin::exportList()
{
    // Hands over the grid itself, where DaYin passes on just the search text.
    exportGridToExcel(*m_grid1, QStringLiteral("产品资料列表.xls"), QStringLiteral("ChanPin"), this);
}

// The report ignores the side lists: it prints every product whose 拼音码
// or 产品名称 holds the search text.
void ChanPin::DaYin(bool preview)
{
    ListReport job(m_db, ListReport::Products, searchText());
    if (preview)
        job.preview(this);
    else
        job.print(true, this);
}

void ChanPin::showImport()
{
    windows().showModal(QStringLiteral("DaoRuExcel"), this);
}

// The price window shows the current product as stored and steps through
// this window's list.
void ChanPin::showCustomerPrices()
{
    const auto p = currentProduct();
    if (!p)
        return;
    // Passed by name through the registry, so the keys must match what the receiving window looks
    // up. The pointer goes in as a plain QObject*, a type QVariant carries without registration.
    const QVariantMap args{{QStringLiteral("ChanPin"), QVariant::fromValue(static_cast<QObject*>(this))},
                           {QStringLiteral("产品编号"), p->chanPinBianHao},
                           {QStringLiteral("产品名称"), p->chanPinMingCheng},
                           {QStringLiteral("规格"), p->guiGe},
                           {QStringLiteral("单价"), p->danJia},
                           {QStringLiteral("成本价"), p->chengBenJia}};
    windows().showModal(QStringLiteral("DanJiaSheZhi"), this, args);
}

// accept(), reject() and the close box all end here, which makes it the one place for the reset.
// Without it a window shown again would still act as a picker for the former caller.
void ChanPin::done(int result)
{
    HH = 0;
    lY.clear();
    QDialog::done(result);
}

} // namespace orl
