/*
 * Builds the main window and sends its buttons and menus to the program's other windows. Tables of
 * index and caption describe the navigation buttons; build turns them into widgets and stores each
 * in m_nav under its index, which SSCommand2_Click later uses to check rights, find the window
 * name and choose the arguments. The left column switches between panels that share one place,
 * apart from the statement button, which opens a window at once. showMainForm keeps a single
 * instance and gives it the current operator's title. Closing the window leads to the exit dialog
 * unless the program is already ending.
 */
#include "shell/MainForm.h"

#include "platform/db/Database.h"
#include "platform/net/MakerHost.h"
#include "platform/prompt/Prompt.h"
#include "platform/Twips.h"
#include "services/Log.h"
#include "services/MainModule.h"
#include "services/NotProvided.h"
#include "services/SysInit.h"
#include "shell/TuiChu.h"
#include "services/VersionInfo.h"
#include "services/WindowRegistry.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

namespace orl {

namespace {

// A QPointer turns null by itself when the window is destroyed, so showMainForm then builds a new
// one instead of using a dead pointer.
QPointer<MainForm> g_mainForm;


// Pages of the maker's host behind the banner's two picture buttons.
const QString kShopPath = QStringLiteral("/shop");
// Appended directly to the host text in build, hence the leading slash.
const QString kChatPath = QStringLiteral("/zixun");

// Runs a handler step; a failing step is logged and skipped, and the next
// one runs.
template <typename F>
void step(F f)
{
    try {
        f();
    } catch (const std::exception& e) {
        write_log(QStringLiteral("MainForm"), QStringLiteral("step"), QString::fromUtf8(e.what()));
    } catch (...) {
        write_log(QStringLiteral("MainForm"), QStringLiteral("step"), QStringLiteral("unknown exception"));
    }
}

// index is the button's slot in m_nav and the number in its object name SSCommand2_n. caption
// holds UTF-8 bytes and must go through QString::fromUtf8.
struct NavButton {
    int index;
    const char* caption;
};

// Panel contents by frame: button indexes and captions.
const NavButton kTopRow[] = {{mainnav::Products, "产品档案"},
                             {mainnav::Customers, "客户档案"},
                             {mainnav::Salespeople, "业务员档案"},
                             {mainnav::Tutorial, "视频教程"}};
// The order matters: build places these five by position in the arrow diagram, so a swapped entry
// would put a button at the wrong step.
const NavButton kPanel0[] = {{mainnav::NewNote, "送货开单"},
                             {mainnav::NoteList, "送货单列表"},
                             {mainnav::SignBack, "批量签回"},
                             {mainnav::BatchPrint, "批量打印"},
                             {mainnav::Payments, "收款入账"}};
const NavButton kPanel1[] = {
    {mainnav::Statistics, "汇总统计"}, {mainnav::NoteLines, "送货单明细"}, {mainnav::Statement, "对账单"}};
// These captions are also data: SSCommand2_Click sends the button's text as LeiBie to tell the
// window which kind to list. Rewording a caption changes the kind that is asked for.
const NavButton kPanel2[] = {{mainnav::Vehicles, "送货车号"},        {mainnav::PaymentMethods, "付款方式"},
                             {mainnav::Units, "计量单位"},           {mainnav::InvoiceKinds, "开票方式"},
                             {mainnav::DeliveryMethods, "送货方式"}, {mainnav::CustomerKinds, "客户类别"},
                             {mainnav::Regions, "地区资料"},         {mainnav::Colours, "颜色"},
                             {mainnav::ProductKinds, "产品类别"}};
const NavButton kPanel3[] = {{mainnav::Operators, "操作员设置"},  {mainnav::Password, "修改密码"},
                             {mainnav::Compact, "优化数据库"},    {mainnav::Formats, "打印格式管理"},
                             {mainnav::Restore, "数据恢复"},      {mainnav::Backup, "数据备份"},
                             {mainnav::Settings, "系统参数设置"}, {mainnav::Company, "公司资料"}};

// Vehicles and PaymentMethods are tested singly, the others as a range. An index numbered between
// Units and ProductKinds therefore counts as a pick list, which matters when mainnav gets a new
// value.
bool isPickList(int index)
{
    return index == mainnav::Vehicles || index == mainnav::PaymentMethods
           || (index >= mainnav::Units && index <= mainnav::ProductKinds);
}

} // namespace

QString mainFormCaption(const QString& operatorName)
{
    return QStringLiteral("OrleskNote打印软件      当前操作员：[ ") + operatorName + QStringLiteral(" ]");
}

// Creates the window on the first call and reuses it afterwards. The title is set on every call,
// so it follows the operator who has just logged in; mainState must hold the name by then.
void showMainForm()
{
    if (!g_mainForm)
        g_mainForm = new MainForm;
    g_mainForm->setWindowTitle(mainFormCaption(mainState().strYongHuMing));
    g_mainForm->show();
    g_mainForm->raise();
    g_mainForm->activateWindow();
}

// Null until showMainForm has created the window; calling this does not create one.
MainForm* MainForm::instance()
{
    return g_mainForm.data();
}

// The result is the name openWindow passes to the window registry. An empty string means that the
// index opens nothing, and SSCommand2_Click then stops. Statistics and Statement share ChaXunTJ
// and differ only in the Mode argument; the pick lists likewise share ZiLiao and differ in LeiBie.
QString MainForm::windowNameFor(int index)
{
    switch (index) {
    case mainnav::Products: return QStringLiteral("ChanPin");
    case mainnav::Customers: return QStringLiteral("KeHu");
    case mainnav::Salespeople: return QStringLiteral("YeWuYuan");
    case mainnav::NewNote: return QStringLiteral("SongHuoDan2");
    case mainnav::NoteList: return QStringLiteral("SongHuoDanList");
    case mainnav::SignBack: return QStringLiteral("PiLiangHK");
    case mainnav::BatchPrint: return QStringLiteral("PiLiangDaYin");
    case mainnav::Statistics:
    case mainnav::Statement: return QStringLiteral("ChaXunTJ");
    case mainnav::Operators: return QStringLiteral("CaoZuoYuan");
    case mainnav::Password: return QStringLiteral("MiMa");
    case mainnav::Compact: return QStringLiteral("YaSuoDB");
    case mainnav::Formats: return QStringLiteral("GeShiGL");
    case mainnav::Restore: return QStringLiteral("HuiFuDB");
    case mainnav::Backup: return QStringLiteral("BeiFen");
    case mainnav::Settings: return QStringLiteral("XiTongSheZhi");
    case mainnav::Company: return QStringLiteral("GongSiXX");
    default: return isPickList(index) ? QStringLiteral("ZiLiao") : QString();
    }
}

// Only tells which buttons are restricted; SSCommand2_Click combines it with adminGuard. The
// initialisation menu does not pass through here and calls adminGuard itself.
bool MainForm::administratorOnly(int index)
{
    return index == mainnav::Operators || index == mainnav::Restore || index == mainnav::Company;
}

MainForm::MainForm(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    // A closed window is hidden, not deleted, so g_mainForm stays valid and showMainForm can bring
    // the same window back.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Must come before the steps below, which use the label, panels and buttons it creates.
    build();
    // Loading: version in the banner, panels stacked at the marker's place
    // with only 送货管理 shown, the exchange file, the hidden tutorial button.
    step([&] { m_label4->setText(programVersion()); });
    step([&] { showPanel(mainpanel::Delivery); });
    step([&] { save_version_info(conn()); });
    step([&] {
        // The divider left of the tutorial button goes too, or it would stand alone at the end of
        // the row. The tutorial is entry 3 of kTopRow and dividers are numbered i - 1, hence
        // Line2_2.
        m_nav[mainnav::Tutorial]->setVisible(false);
        if (auto* line = findChild<QFrame*>(QStringLiteral("Line2_2")))
            line->setVisible(false);
    });
}

MainForm::~MainForm() = default;

// Creates the whole widget tree once and fills m_left, m_nav and m_panels, on which the accessors
// and click handlers rely. The order counts in places: the event filter, the greyed buttons and
// the splitter's stretch factors need widgets made earlier.
void MainForm::build()
{
    resize(px(14000), px(9600));
    setMinimumSize(760, 520);

    // Menus.
    QMenu* xtsz = menuBar()->addMenu(QStringLiteral("系统设置"));
    xtsz->setObjectName(QStringLiteral("xtsz"));
    m_actInit = xtsz->addAction(QStringLiteral("系统初始化"));
    m_actInit->setObjectName(QStringLiteral("初始化"));
    connect(m_actInit, &QAction::triggered, this, [this] { chuShiHua_Click(); });
    // The member register and its upload have no button of their own: they
    // sit in a menu of their own beside the system settings.
    QMenu* vip = menuBar()->addMenu(QStringLiteral("VIP会员"));
    vip->setObjectName(QStringLiteral("vip"));
    QAction* register_ = vip->addAction(QStringLiteral("VIP客户消费登记"));
    // The trailing underscore is needed because register is a reserved word in C++.
    register_->setObjectName(QStringLiteral("消费登记"));
    connect(register_, &QAction::triggered, this, [this] { openWindow(QStringLiteral("xiaofei")); });
    QAction* upload = vip->addAction(QStringLiteral("上传消费记录数据"));
    upload->setObjectName(QStringLiteral("上传消费记录"));
    connect(upload, &QAction::triggered, this, [this] { openWindow(QStringLiteral("ShangChuan")); });
    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助"));
    QAction* about = help->addAction(QStringLiteral("关于本软件"));
    about->setObjectName(QStringLiteral("关于本软件"));
    connect(about, &QAction::triggered, this, [this] { guanYu_Click(); });
    // These two entries get no handler; markNotProvided deals with them instead.
    for (const auto& [caption, name] : {std::pair{"视频教程", "视频教程"}, std::pair{"更多送货单格式欣赏", "格式欣赏"}}) {
        QAction* a = help->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromUtf8(name));
        markNotProvided(a);
    }

    // The splitter: banner on top, left column and main pane below.
    auto* outer = new QSplitter(Qt::Vertical, this);
    outer->setObjectName(QStringLiteral("SSSplitter1"));
    outer->setChildrenCollapsible(false);
    outer->setHandleWidth(1);
    setCentralWidget(outer);

    // Banner.
    m_banner = new QFrame(outer);
    m_banner->setObjectName(QStringLiteral("banner"));
    // Without this a plain child frame would not paint the palette's Window colour, and the white
    // text would lose its blue ground.
    m_banner->setAutoFillBackground(true);
    {
        QPalette pal = m_banner->palette();
        pal.setColor(QPalette::Window, QColor(0x2b, 0x57, 0x9a));
        pal.setColor(QPalette::WindowText, Qt::white);
        m_banner->setPalette(pal);
    }
    m_banner->setFixedHeight(72);
    auto* title = new QLabel(QStringLiteral("OrleskNote打印软件"), m_banner);
    title->setObjectName(QStringLiteral("Label2"));
    QFont tf = title->font();
    tf.setPointSize(tf.pointSize() + 9);
    tf.setBold(true);
    title->setFont(tf);
    title->move(20, 8);
    title->adjustSize();
    auto* label3 = new QLabel(QStringLiteral("版本号："), m_banner);
    label3->setObjectName(QStringLiteral("Label3"));
    label3->move(24, 46);
    // Sized now because the version label is placed by label3->width() below; before adjustSize
    // the width would not yet fit the text.
    label3->adjustSize();
    m_label4 = new QLabel(m_banner);
    m_label4->setObjectName(QStringLiteral("Label4"));
    m_label4->move(24 + label3->width(), 46);
    m_label5 = new QLabel(QStringLiteral("客服联系："), m_banner);
    m_label5->setObjectName(QStringLiteral("Label5"));
    m_label5->adjustSize();
    m_text = new QLineEdit(m_banner);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setReadOnly(true);
    m_text->setFixedWidth(140);
    m_command2 = new QPushButton(QStringLiteral("网店"), m_banner);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command2->setFixedSize(64, 24);
    m_command3 = new QPushButton(QStringLiteral("在线咨询"), m_banner);
    m_command3->setObjectName(QStringLiteral("Command3"));
    m_command3->setFixedSize(64, 24);
    // The links lead to the host net.ini names; the built-in host serves
    // the version check only, so without a named host they stay greyed.
    const std::optional<QString> host = configuredMakerHost();
    for (const auto& [button, path] : {std::pair{m_command2, kShopPath}, std::pair{m_command3, kChatPath}}) {
        if (!host) {
            markNotProvided(button);
            continue;
        }
        const QUrl url(*host + path);
        button->setToolTip(url.toString());
        // The url is captured by value, since it ends with each pass of the loop while the click
        // comes much later.
        connect(button, &QPushButton::clicked, this, [url] { QDesktopServices::openUrl(url); });
    }
    // Installed after the banner's children exist, because a resize of the banner makes
    // eventFilter call placeBannerRight, which moves them.
    m_banner->installEventFilter(this);

    auto* lower = new QSplitter(Qt::Horizontal, outer);
    lower->setChildrenCollapsible(false);
    lower->setHandleWidth(1);

    // Left column.
    auto* left = new QFrame(lower);
    left->setObjectName(QStringLiteral("leftColumn"));
    left->setFrameShape(QFrame::StyledPanel);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(10, 12, 10, 12);
    leftLayout->setSpacing(10);
    auto* label1 = new QLabel(QStringLiteral("主功能导航"), left);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setAlignment(Qt::AlignCenter);
    QFont lf = label1->font();
    lf.setBold(true);
    label1->setFont(lf);
    leftLayout->addWidget(label1);
    const char* leftCaptions[mainleft::Count] = {"送货管理", "送货统计", "对 账 单", "基础资料", "系统设置"};
    for (int i = 0; i < mainleft::Count; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(leftCaptions[i]), left);
        b->setObjectName(QStringLiteral("SSCommand1_%1").arg(i));
        b->setMinimumHeight(44);
        // i is copied into the handler, so each button keeps its own mainleft index after the loop
        // has moved on.
        connect(b, &QPushButton::clicked, this, [this, i] { SSCommand1_Click(i); });
        m_left[i] = b;
        leftLayout->addWidget(b);
    }
    leftLayout->addStretch();
    left->setMinimumWidth(130);
    left->setMaximumWidth(200);

    // Main pane.
    auto* pane = new QFrame(lower);
    pane->setObjectName(QStringLiteral("mainPane"));
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(16, 12, 16, 12);
    // Makes one navigation button, wires its click to SSCommand2_Click and records it in m_nav.
    // The event filter gives it the hover look. Only the index is copied for the click handler,
    // not the reference nb.
    auto makeNav = [this](const NavButton& nb, QWidget* parent) {
        auto* b = new QToolButton(parent);
        b->setText(QString::fromUtf8(nb.caption));
        b->setObjectName(QStringLiteral("SSCommand2_%1").arg(nb.index));
        b->setMinimumSize(112, 46);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        QFont f = b->font();
        f.setPointSize(f.pointSize() + 1);
        b->setFont(f);
        b->installEventFilter(this);
        const int index = nb.index;
        connect(b, &QToolButton::clicked, this, [this, index] { SSCommand2_Click(index); });
        m_nav[nb.index] = b;
        return b;
    };

    auto* topRow = new QHBoxLayout;
    for (int i = 0; i < int(std::size(kTopRow)); ++i) {
        // Dividers go between buttons, none before the first: four buttons give Line2_0 to
        // Line2_2.
        if (i > 0) {
            auto* line = new QFrame(pane);
            line->setObjectName(QStringLiteral("Line2_%1").arg(i - 1));
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Sunken);
            topRow->addWidget(line);
        }
        topRow->addWidget(makeNav(kTopRow[i], pane));
    }
    topRow->addStretch();
    paneLayout->addLayout(topRow);
    auto* hline = new QFrame(pane);
    hline->setFrameShape(QFrame::HLine);
    hline->setFrameShadow(QFrame::Sunken);
    paneLayout->addWidget(hline);

    // The panels share one place, marked by Command1.
    auto* stack = new QWidget(pane);
    auto* stackLayout = new QGridLayout(stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    auto* marker = new QWidget(stack);
    marker->setObjectName(QStringLiteral("Command1"));
    marker->setToolTip(QStringLiteral("位置标签"));
    marker->setVisible(false);
    // There are four panels but five left buttons, as 对账单 has no panel. A mainleft index must
    // therefore not be used as a mainpanel index; SSCommand1_Click translates between them.
    const char* frameCaptions[mainpanel::Count] = {"送货管理", "送货统计", "基础资料", "系统设置"};
    for (int p = 0; p < mainpanel::Count; ++p) {
        auto* g = new QGroupBox(QString::fromUtf8(frameCaptions[p]), stack);
        g->setObjectName(QStringLiteral("Frame1_%1").arg(p));
        g->setFlat(true);
        g->setVisible(false);
        m_panels[p] = g;
        // All panels go into the same grid cell, which works because showPanel leaves at most one
        // visible.
        stackLayout->addWidget(g, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    }
    // 送货管理 draws the working order of a note with arrows between steps.
    {
        // Buttons take the even columns and rows, arrows the odd ones between them. Row 0 runs
        // 送货开单 → 送货单列表 → 签回; from column 2 an arrow leads down to 批量打印 and from column 4 to 收款入账.
        auto* grid = new QGridLayout(m_panels[mainpanel::Delivery]);
        grid->setContentsMargins(12, 24, 12, 12);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(14);
        auto arrow = [this](const char* name, const char* glyph) {
            auto* l = new QLabel(QString::fromUtf8(glyph), m_panels[mainpanel::Delivery]);
            l->setObjectName(QString::fromUtf8(name));
            l->setAlignment(Qt::AlignCenter);
            QFont f = l->font();
            f.setPointSize(f.pointSize() + 6);
            l->setFont(f);
            return l;
        };
        grid->addWidget(makeNav(kPanel0[0], m_panels[mainpanel::Delivery]), 0, 0);
        grid->addWidget(arrow("Image1_0", "→"), 0, 1);
        grid->addWidget(makeNav(kPanel0[1], m_panels[mainpanel::Delivery]), 0, 2);
        grid->addWidget(arrow("Image1_1", "→"), 0, 3);
        grid->addWidget(makeNav(kPanel0[2], m_panels[mainpanel::Delivery]), 0, 4);
        grid->addWidget(arrow("Image2", "↓"), 1, 2);
        grid->addWidget(arrow("Image3", "↓"), 1, 4);
        grid->addWidget(makeNav(kPanel0[3], m_panels[mainpanel::Delivery]), 2, 2);
        grid->addWidget(makeNav(kPanel0[4], m_panels[mainpanel::Delivery]), 2, 4);
    }
    // Fills the grid row by row in table order. With 4 columns, entry 5 lands in row 1, column 1,
    // and the ninth entry of kPanel2 (i = 8) in row 2, column 0.
    auto fillGrid = [&](QGroupBox* g, const NavButton* buttons, int count, int columns) {
        auto* grid = new QGridLayout(g);
        grid->setContentsMargins(12, 24, 12, 12);
        grid->setSpacing(14);
        for (int i = 0; i < count; ++i)
            grid->addWidget(makeNav(buttons[i], g), i / columns, i % columns);
    };
    fillGrid(m_panels[mainpanel::Statistics], kPanel1, int(std::size(kPanel1)), 3);
    fillGrid(m_panels[mainpanel::MasterData], kPanel2, int(std::size(kPanel2)), 4);
    fillGrid(m_panels[mainpanel::System], kPanel3, int(std::size(kPanel3)), 4);
    // Has to follow the panels, since m_nav holds these buttons only once makeNav has run. The
    // hand cursor makeNav gave them is taken back, as a click leads nowhere.
    for (int i : {mainnav::Payments, mainnav::NoteLines}) {
        markNotProvided(m_nav[i]);
        m_nav[i]->unsetCursor();
    }
    paneLayout->addWidget(stack);
    paneLayout->addStretch();

    // The addWidget calls fix the order of the panes, and setStretchFactor addresses them by
    // position: pane 1, the main area, takes the extra width here, and the part below the banner
    // the extra height further down.
    lower->addWidget(left);
    lower->addWidget(pane);
    lower->setStretchFactor(1, 1);
    outer->addWidget(m_banner);
    outer->addWidget(lower);
    outer->setStretchFactor(1, 1);
}

QAbstractButton* MainForm::leftButton(int index) const
{
    return index >= 0 && index < mainleft::Count ? m_left[index] : nullptr;
}

// Null for an index out of range, and also for one inside the range to which makeNav gave no
// button.
QAbstractButton* MainForm::navButton(int index) const
{
    return index >= 0 && index < mainnav::Count ? m_nav[index] : nullptr;
}

QGroupBox* MainForm::panel(int index) const
{
    return index >= 0 && index < mainpanel::Count ? m_panels[index] : nullptr;
}

// Asks isHidden rather than isVisible, because a child of a window not yet shown counts as not
// visible even when it is the chosen panel. Returns -1 when no panel is chosen.
int MainForm::visiblePanel() const
{
    for (int i = 0; i < mainpanel::Count; ++i)
        if (!m_panels[i]->isHidden())
            return i;
    return -1;
}

QString MainForm::versionText() const
{
    return m_label4->text();
}

// Hides every panel before showing one, so two never overlap in the shared cell. An index out of
// range, such as -1, leaves the place empty.
void MainForm::showPanel(int index)
{
    for (int i = 0; i < mainpanel::Count; ++i)
        m_panels[i]->setVisible(false);
    if (index >= 0 && index < mainpanel::Count)
        m_panels[index]->setVisible(true);
}

void MainForm::openWindow(const QString& name, const QVariantMap& args)
{
    windows().showModal(name, this, args);
}

// Used by both the left column's 对账单 and the navigation button of that name, so the two open the
// window with the same Mode.
void MainForm::openStatementConditions()
{
    openWindow(QStringLiteral("ChaXunTJ"), {{QStringLiteral("Mode"), QStringLiteral("statement")}});
}

void MainForm::SSCommand1_Click(int index)
{
    // Matters for 对账单 and for an unknown index, which show no panel afterwards: the previous panel
    // disappears and the pane stays empty.
    showPanel(-1);
    switch (index) {
    case mainleft::Delivery: showPanel(mainpanel::Delivery); break;
    case mainleft::Statistics: showPanel(mainpanel::Statistics); break;
    case mainleft::Statement: openStatementConditions(); break;
    case mainleft::MasterData: showPanel(mainpanel::MasterData); break;
    case mainleft::System: showPanel(mainpanel::System); break;
    default: break;
    }
}

// Tells the user why the action is refused, so callers just return on false without a message of
// their own.
bool MainForm::adminGuard()
{
    if (currentIsAdministrator())
        return true;
    prompt().message(QStringLiteral("只有[系统管理员]才能做此操作！"), QStringLiteral("提示"), Prompt::Critical,
                     Prompt::Ok, this);
    return false;
}

// The body runs inside step, so a return leaves only the lambda and an exception is logged instead
// of reaching Qt's event loop. The right is checked before the window name is looked up.
void MainForm::SSCommand2_Click(int index)
{
    step([&] {
        if (administratorOnly(index) && !adminGuard())
            return;
        const QString name = windowNameFor(index);
        if (name.isEmpty())
            return;
        QVariantMap args;
        if (index == mainnav::Statistics) {
            args = {{QStringLiteral("Mode"), QStringLiteral("statistics")}};
        } else if (index == mainnav::Statement) {
            // Opens the window itself and returns, otherwise the openWindow call at the end would
            // open it a second time.
            openStatementConditions();
            return;
        } else if (isPickList(index)) {
            // The pick-list window lists the kind named by the caption.
            args = {{QStringLiteral("LeiBie"), m_nav[index]->text()}};
        } else if (index == mainnav::Password) {
            // The password window is told whose account it concerns: the name and ID of the
            // operator now logged in.
            args = {{QStringLiteral("Label4"), mainState().strYongHuMing},
                    {QStringLiteral("text3"), mainState().strYongHuID}};
        }
        openWindow(name, args);
    });
}

// Wipes the data only after two hurdles: the operator must be an administrator and must answer Yes
// to the warning. Any other answer, including a closed message box, leaves everything as it was.
void MainForm::chuShiHua_Click()
{
    if (!adminGuard())
        return;
    const auto answer = prompt().message(QStringLiteral("初始化，将会清空所有数据！\r\n\r\n确定要进行此操作吗？"),
                                         QStringLiteral("警告"), Prompt::Exclamation, Prompt::YesNo, this);
    if (answer != Prompt::AnswerYes)
        return;
    QString error;
    if (sys_init(conn(), &error))
        prompt().message(QStringLiteral("操作成功！"), QStringLiteral("提示"), Prompt::Information, Prompt::Ok, this);
    else
        showError(QStringLiteral("my_mod"), QStringLiteral("sys_init"), error, this);
}

void MainForm::guanYu_Click()
{
    openWindow(QStringLiteral("about"));
}

// Sets underline and colour for both states, so leaving restores plain black text rather than an
// earlier colour.
void MainForm::setHover(QAbstractButton* b, bool on)
{
    QFont f = b->font();
    f.setUnderline(on);
    b->setFont(f);
    QPalette pal = b->palette();
    pal.setColor(QPalette::ButtonText, on ? QColor(0, 0, 255) : QColor(0, 0, 0));
    b->setPalette(pal);
}

// Watches the banner for size changes and the navigation buttons for the mouse. Events are passed
// on to the base class and not swallowed, so the widgets still react as usual.
bool MainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_banner && event->type() == QEvent::Resize) {
        placeBannerRight();
    } else if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        // Slots without a button are null and are skipped, and a disabled button gets no hover
        // look.
        for (QToolButton* b : m_nav)
            if (b && watched == b && b->isEnabled()) {
                setHover(b, event->type() == QEvent::Enter);
                break;
            }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Works from the right edge to the left: text box, its caption, then the two link buttons, each
// placed from the one before. With a width of 1000, a 140 wide box and px(300) taken as 20, the
// box starts at 840. The buttons sit above each other around the middle: at height 72 the 24 high
// 网店 covers 10 to 34 and 在线咨询 38 to 62, which leaves a gap of 4.
void MainForm::placeBannerRight()
{
    step([&] {
        const int w = m_banner->width();
        const int textLeft = w - m_text->width() - px(300);
        m_text->move(textLeft, (m_banner->height() - m_text->height()) / 2);
        const int label5Left = textLeft - m_label5->width() - px(50);
        m_label5->move(label5Left, (m_banner->height() - m_label5->height()) / 2);
        m_command3->move(label5Left - m_command3->width() - px(300), m_banner->height() / 2 + 2);
        m_command2->move(label5Left - m_command2->width() - px(300), m_banner->height() / 2 - 2 - m_command2->height());
    });
}

void MainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeBannerRight();
}

void MainForm::closeEvent(QCloseEvent* event)
{
    // The program ends only from the exit options; they end it themselves.
    if (programEnding() || programExitRequested()) {
        event->accept();
        return;
    }
    // Refused before the dialog opens, so this close event never closes the window, whatever is
    // chosen in TuiChu.
    event->ignore();
    windows().showModal(QStringLiteral("TuiChu"), this);
}

} // namespace orl
