// The entry window: construction, layout and window-level events.
#include "entry/SongHuoDan2.h"
#include "platform/Twips.h"

#include "notes/NotePrintJob.h"
#include "entry/PriceRule.h"
#include "entry/ProductListModel.h"
#include "platform/db/Database.h"
#include "platform/grid/TextCellDelegate.h"
#include "services/WindowRegistry.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orl {

namespace {

// A function-local static is created on first use, so setClock may be called at any point, even
// during start-up. The one clock is shared by the whole program, not held per window.
std::function<QDateTime()>& clockRef()
{
    static std::function<QDateTime()> c;
    return c;
}

// A total under the grid: at least its set width, and never narrower than
// its figure, which the layout would otherwise cut ("-15241331…").
class TotalLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override
    {
        const QSize text = QLabel::minimumSizeHint();
        return {std::max(px(1200), text.width()), text.height()};
    }
};

QLabel* makeLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Makes a box refuse input and yet look like a normal one. Colours are set for the Disabled group
// alone, so the box falls back to its ordinary palette if it is enabled again.
void whiteDisabled(QLineEdit* e)
{
    e->setEnabled(false);
    QPalette p = e->palette();
    p.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
    e->setPalette(p);
}

// A "▼" button laid inside the right end of a line edit.
QPushButton* dropButtonIn(QLineEdit* edit)
{
    auto* b = new QPushButton(QStringLiteral("▼"), edit);
    b->setCursor(Qt::ArrowCursor);
    // Without focus of its own the button leaves the cursor in the edit when it is clicked, so the
    // edit gets no FocusOut from the press.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedWidth(px(300));
    auto* l = new QHBoxLayout(edit);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch();
    l->addWidget(b);
    // The margin equals the button's fixed width; without it a long text would run on beneath the
    // button.
    edit->setTextMargins(0, 0, px(300), 0);
    return b;
}

} // namespace

// A null db selects conn(). m_staging is constructed from m_db, so the class has to declare m_db
// ahead of it: members are initialised in declaration order, not in the order written here.
SongHuoDan2::SongHuoDan2(QWidget* parent, Database* db)
    : QDialog(parent), m_db(db ? *db : conn()), m_staging(m_db),
      m_productFilter(std::make_unique<entrylists::ProductKeyFilter>())
{
    setObjectName(QStringLiteral("SongHuoDan2"));
    setWindowTitle(QStringLiteral("送货开单"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // Must come before the resize and Form_Load: resizeEvent uses m_text3 and m_command3 without
    // testing them for null, and build() is what creates them.
    build();
    resize(px(14340), px(8400));
    Form_Load();
    // Connected last, so focus changes while the window is being built and loaded do not reach the
    // slot.
    connect(qApp, &QApplication::focusChanged, this, &SongHuoDan2::focusChanged);
}

SongHuoDan2::~SongHuoDan2()
{
    // QObject drops this connection only after ~QWidget, which moves the
    // focus out of our children: the slot would run in a half-destroyed window.
    disconnect(qApp, nullptr, this, nullptr);
}

SongHuoDan2* SongHuoDan2::current()
{
    return windows().instance<SongHuoDan2>(QStringLiteral("SongHuoDan2"));
}

// Replaces the time source for later now() calls in the whole program. An empty function brings
// the system clock back. There is no locking, so it must not run while another thread calls now().
void SongHuoDan2::setClock(std::function<QDateTime()> clock)
{
    clockRef() = std::move(clock);
}

QDateTime SongHuoDan2::now()
{
    // The test comes first because calling an empty std::function throws std::bad_function_call.
    return clockRef() ? clockRef()() : QDateTime::currentDateTime();
}

// The order of the parts matters: buildHeader creates the m_text1 boxes and buildBottom then moves
// some of them into its own frame. The overlays come last because a newer child is stacked above
// its older siblings.
void SongHuoDan2::build()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(px(120), px(60), px(120), px(60));
    root->setSpacing(px(60));
    root->addWidget(buildToolbar());
    root->addWidget(buildHeader());

    auto* middle = new QHBoxLayout;
    middle->setSpacing(px(150));
    m_ms1 = new QTableWidget(this);
    m_ms1->setObjectName(QStringLiteral("MS1"));
    m_ms1->verticalHeader()->hide();
    m_ms1->verticalHeader()->setDefaultSectionSize(px(300));
    // The table opens no editor of its own; cell text is typed in m_text3, the edit that
    // buildOverlays creates to lie over a cell.
    m_ms1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ms1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ms1->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Otherwise a click on a header would select its column and move the selection off the single
    // cell.
    m_ms1->horizontalHeader()->setSectionsClickable(false);
    m_ms1->horizontalHeader()->setHighlightSections(false);
    // A right click makes the grid emit customContextMenuRequested instead of handling the menu
    // itself.
    m_ms1->setContextMenuPolicy(Qt::CustomContextMenu);
    m_ms1->setItemDelegate(new TextCellDelegate(m_ms1));
    middle->addWidget(m_ms1, 1);

    m_frame1 = new QFrame(this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFixedWidth(px(1200));
    auto* f1 = new QVBoxLayout(m_frame1);
    f1->setContentsMargins(0, 0, 0, 0);
    m_command2[linecmd::AddRows] = new QPushButton(QStringLiteral("+ 添加行"), m_frame1);
    m_command2[linecmd::DeleteRow] = new QPushButton(QStringLiteral("- 删除行"), m_frame1);
    f1->addWidget(m_command2[linecmd::AddRows]);
    f1->addWidget(m_command2[linecmd::DeleteRow]);
    f1->addStretch();
    middle->addWidget(m_frame1);
    // The stretch factor gives this row the window's spare height, and the grid's own factor gives
    // it the spare width beside the fixed Frame1.
    root->addLayout(middle, 1);

    root->addWidget(buildBottom());

    // Menus that are not on a menu bar.
    m_menuCanShu = new QMenu(QStringLiteral("参数设置"), this);
    connect(m_menuCanShu->addAction(QStringLiteral("界面参数设置")), &QAction::triggered, this,
            [this] { showSettingsWindow(QStringLiteral("DanJuSheZhi")); });
    connect(m_menuCanShu->addAction(QStringLiteral("打印参数设置")), &QAction::triggered, this,
            [this] { showSettingsWindow(QStringLiteral("DaYinSheZhi")); });
    // Starts without entries; the window owns it as its parent.
    m_menuBiaoGe = new QMenu(QStringLiteral("表格操作"), this);

    buildOverlays();
}

// Returns a button by its notecmd number. The first request for a number up to OldToolbarLast
// creates the whole old toolbar; later requests and higher numbers just read the array. The index
// is not range-checked, so callers must keep it inside m_command1.
QPushButton* SongHuoDan2::Command1(int index)
{
    if (index <= notecmd::OldToolbarLast && !m_ssframe1) {
        // Buttons of the old toolbar frame: kept, hidden, without behaviour.
        m_ssframe1 = new QFrame(this);
        m_ssframe1->setObjectName(QStringLiteral("SSFrame1"));
        m_ssframe1->hide();
        static const char* const oldCaptions[16] = {"新建", "编辑", "删除", "首单", "前一单", "后一单", "末单", "签回",
                                                    "作废", "收款", "保存", "取消", "预览", "打印", "查找", "关闭"};
        // The number doubles as the index into the 16 captions, so the old toolbar's range must
        // stay within 0 to 15. The buttons need no hide() of their own since their parent frame is
        // hidden.
        for (int i = notecmd::OldToolbarFirst; i <= notecmd::OldToolbarLast; ++i)
            m_command1[i] = new QPushButton(QString::fromUtf8(oldCaptions[i]), m_ssframe1);
    }
    return m_command1[index];
}

QWidget* SongHuoDan2::buildToolbar()
{
    auto* bar = new QWidget(this);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    auto add = [&](const QString& text) {
        auto* b = new QPushButton(text, bar);
        b->setMinimumWidth(px(1100));
        h->addWidget(b);
        return b;
    };
    m_command1[notecmd::Previous] = add(QStringLiteral("< 前一单"));
    m_command1[notecmd::Next] = add(QStringLiteral("后一单 >"));
    // Each state pair shares one place; at most one of a pair is visible.
    static const char* const pairs[3][2] = {{"签回", "反签"}, {"作废", "弃废"}, {"收款", "反收款"}};
    // Relies on do and undo numbers alternating in notecmd, each pair two after the one before.
    // With p = 1 the slots are SignBack + 2 and UndoSignBack + 2 for 作废 and 弃废; with p = 2 they
    // are + 4 for 收款 and 反收款.
    for (int p = 0; p < 3; ++p) {
        m_command1[notecmd::SignBack + 2 * p] = add(QString::fromUtf8(pairs[p][0]));
        m_command1[notecmd::UndoSignBack + 2 * p] = add(QString::fromUtf8(pairs[p][1]));
    }
    m_pushButton[noteprintcmd::Preview] = add(QStringLiteral("打印预览"));
    m_pushButton[noteprintcmd::Print] = add(QStringLiteral("直接打印"));
    m_button1[notetoolcmd::Find] = add(QStringLiteral("查找"));
    m_button1[notetoolcmd::Settings] = add(QStringLiteral("参数设置"));
    h->addStretch();
    // Needs a button in each slot from Previous to UndoPayment, so a number added inside that
    // range must get its button above. The number is captured by value because the loop variable
    // is gone when a click arrives.
    for (int i = notecmd::Previous; i <= notecmd::UndoPayment; ++i)
        connect(m_command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    for (int i = 0; i < noteprintcmd::Count; ++i)
        connect(m_pushButton[i], &QPushButton::clicked, this, [this, i] { PushButton_Click(i); });
    connect(m_button1[notetoolcmd::Find], &QPushButton::clicked, this, [this] { Button1_Click(notetoolcmd::Find); });
    // This button opens its menu directly and does not go through Button1_Click. The point (0,
    // height) is the button's lower left corner, so the menu drops down below it.
    connect(m_button1[notetoolcmd::Settings], &QPushButton::clicked, this, [this] {
        m_menuCanShu->popup(
            m_button1[notetoolcmd::Settings]->mapToGlobal(QPoint(0, m_button1[notetoolcmd::Settings]->height())));
    });
    return bar;
}

// Lays the header out as 5 x 5 labelled fields on a grid of 10 real columns, a label and a field
// column for each. Captions are also stored in m_fieldLabel under their box's index, so that code
// can reach a caption by field.
QWidget* SongHuoDan2::buildHeader()
{
    auto* w = new QWidget(this);
    auto* g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(px(90));
    g->setVerticalSpacing(px(45));

    // Creates the boxes for the whole window, also those shown in the bottom frame. They start as
    // children of the window and change parent when a layout or buildBottom takes them. The object
    // name carries the index, which markCustomerName depends on.
    for (int i = 0; i < notebox::Count; ++i) {
        m_text1[i] = new QLineEdit(this);
        m_text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
    }
    m_text4 = new QLineEdit(w);
    m_text4->setObjectName(QStringLiteral("Text4"));
    for (int i = 0; i < notelist::Count; ++i) {
        m_combo1[i] = new QComboBox(w);
        m_combo1[i]->setEditable(true);
        // The user may type a value that is not in the list; Enter then does not add it to the
        // drop-down.
        m_combo1[i]->setInsertPolicy(QComboBox::NoInsert);
        m_combo1[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
    }

    // Place a labelled field at (row, column) of the 5 x 5 header grid.
    auto place = [&](int row, int column, QLabel* label, QWidget* field, int span = 1) {
        g->addWidget(label, row, column * 2);
        // A wider field also covers the label cells it passes, hence span * 2 - 1. 备注 at column 1
        // with span 2 starts at real column 3 and takes 3 columns, 3 to 5, ending level with the
        // fields of column 2.
        g->addWidget(field, row, column * 2 + 1, 1, span * 2 - 1);
    };
    auto textField = [&](int row, int column, int index, const QString& caption, int span = 1) {
        m_fieldLabel[index] = makeLabel(caption, w);
        place(row, column, m_fieldLabel[index], m_text1[index], span);
    };

    // Row 1: number with 选择客户, 客户编码, state stamp and 客户序号.
    {
        m_fieldLabel[notebox::Number] = makeLabel(QStringLiteral("送货单号"), w);
        // The number box and the customer button share one field cell, so they are wrapped in a
        // widget that place() can treat as a single field.
        auto* box = new QWidget(w);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        m_text1[notebox::Number]->setMinimumWidth(px(1800));
        h->addWidget(m_text1[notebox::Number], 1);
        m_command4 = new QPushButton(QStringLiteral("选择客户"), box);
        m_command4->setStyleSheet(QStringLiteral("background-color: rgb(255, 200, 128);"));
        h->addWidget(m_command4);
        place(0, 0, m_fieldLabel[notebox::Number], box);
    }
    textField(0, 1, notebox::CustomerCode, QStringLiteral("客户编码"));
    whiteDisabled(m_text1[notebox::CustomerCode]);
    {
        auto* box = new QWidget(w);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        m_frame4 = new QFrame(box);
        m_frame4->setObjectName(QStringLiteral("Frame4_0"));
        m_frame4->setFrameShape(QFrame::Box);
        auto* fl = new QHBoxLayout(m_frame4);
        fl->setContentsMargins(px(60), 0, px(60), 0);
        m_label2 = new QLabel(QStringLiteral("已保存"), m_frame4);
        QFont f = m_label2->font();
        f.setPointSize(18);
        m_label2->setFont(f);
        m_label2->setStyleSheet(QStringLiteral("color: blue;"));
        fl->addWidget(m_label2);
        m_frame4->hide();
        h->addWidget(m_frame4);
        h->addStretch();
        m_label3 = new QLabel(QStringLiteral("客户序号："), box);
        h->addWidget(m_label3);
        m_text1[notebox::CustomerId]->setFixedWidth(px(900));
        whiteDisabled(m_text1[notebox::CustomerId]);
        h->addWidget(m_text1[notebox::CustomerId]);
        // The box brings its own caption, so it is added without place() and takes both the label
        // and the field cell of column 2, real columns 4 and 5.
        g->addWidget(box, 0, 4, 1, 2);
        m_fieldLabel[notebox::CustomerId] = m_label3;
    }

    // Rows 2-5, columns 1-3.
    textField(1, 0, notebox::CustomerName, QStringLiteral("客户名称"));
    m_fieldLabel[notebox::CustomerName]->setStyleSheet(QStringLiteral("color: red;"));
    m_command6 = dropButtonIn(m_text1[notebox::CustomerName]);
    textField(2, 0, notebox::Address, QStringLiteral("客户地址"));
    textField(3, 0, notebox::Contact, QStringLiteral("联系人"));
    textField(4, 0, notebox::Phone, QStringLiteral("联系电话"));
    place(1, 1, makeLabel(QStringLiteral("送货车号"), w), m_combo1[notelist::Vehicle]);
    place(2, 1, makeLabel(QStringLiteral("业务员"), w), m_combo1[notelist::Salesman]);
    textField(3, 1, notebox::Contract, QStringLiteral("合同号码"));
    textField(4, 1, notebox::Remark, QStringLiteral("备  注"), 2);
    place(1, 2, makeLabel(QStringLiteral("送货日期"), w), m_text4);
    m_command5 = dropButtonIn(m_text4);
    place(2, 2, makeLabel(QStringLiteral("付款方式"), w), m_combo1[notelist::Payment]);
    place(3, 2, makeLabel(QStringLiteral("送货方式"), w), m_combo1[notelist::DeliveryMethod]);

    // Spare fields 1-4 (column 4) and 5-7 (column 5).
    for (int i = 16; i <= 23; ++i) {
        // Index 20 is no spare field, so both number and row shift after it. 16 to 19 become
        // fields 1 to 4 in rows 1 to 4 of column 3; 21 to 23 become fields 5 to 7 in rows 1 to 3
        // of column 4.
        if (i == 20)
            continue;
        const int n = i < 20 ? i - 15 : i - 16;
        m_label8[i] = makeLabel(QStringLiteral("预备字段%1：").arg(n), w);
        m_label8[i]->setObjectName(QStringLiteral("Label8_%1").arg(i));
        m_fieldLabel[i] = m_label8[i];
        if (i < 20)
            place(i - 15, 3, m_label8[i], m_text1[i]);
        else
            place(i - 20, 4, m_label8[i], m_text1[i]);
    }
    for (int c = 0; c < 5; ++c) {
        // Extra width goes to the field columns 1, 3, 5, 7 and 9; the label columns keep the width
        // of their captions.
        g->setColumnStretch(c * 2 + 1, 1);
        g->setColumnMinimumWidth(c * 2 + 1, px(1800));
    }
    return w;
}

// Builds the frame under the grid and must run after buildHeader, because it takes over the
// creation, sign-back, payment and void boxes created there.
QFrame* SongHuoDan2::buildBottom()
{
    m_frame2 = new QFrame(this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2->setFrameShape(QFrame::StyledPanel);
    // Row one: totals, creation stamp and the buttons; row two: the stamp
    // panels of the note's state, so that showing them never widens the window.
    auto* rows = new QVBoxLayout(m_frame2);
    rows->setContentsMargins(px(90), px(45), px(90), px(45));
    rows->setSpacing(px(45));
    auto* h = new QHBoxLayout;
    auto* stamps = new QHBoxLayout;
    rows->addLayout(h);
    rows->addLayout(stamps);

    auto panel = [&](const QString& caption, QLabel* value) {
        auto* p = new QFrame(m_frame2);
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        auto* l = new QHBoxLayout(p);
        l->setContentsMargins(px(60), px(30), px(60), px(30));
        l->addWidget(new QLabel(caption, p));
        // A null value gives a panel with a caption alone, as for 合 计. A given label becomes a
        // child of the panel through the layout.
        if (value)
            l->addWidget(value);
        h->addWidget(p);
        return p;
    };
    panel(QStringLiteral("合 计："), nullptr);
    for (int i = 0; i < notetotal::Count; ++i) {
        m_label[i] = new TotalLabel(m_frame2);
        m_label[i]->setObjectName(QStringLiteral("Label_%1").arg(i));
        QFont f = m_label[i]->font();
        f.setBold(true);
        f.setPointSize(9);
        m_label[i]->setFont(f);
    }
    panel(QStringLiteral(" 数量："), m_label[notetotal::Quantity]);
    panel(QStringLiteral(" 金额："), m_label[notetotal::Amount]);
    // It belongs to no layout, so if visible it would be drawn over the frame's top left corner.
    m_label[notetotal::Capitals]->hide(); // carries the amount in capitals for saving; never shown

    auto stamp = [&](int index, const QString& caption) {
        m_fieldLabel[index] = new QLabel(caption, m_frame2);
        h->addWidget(m_fieldLabel[index]);
        whiteDisabled(m_text1[index]);
        // The creation time needs room for a date with a time, the creator just for a name.
        m_text1[index]->setFixedWidth(px(index == notebox::CreatedAt ? 2100 : 1100));
        h->addWidget(m_text1[index]);
    };
    stamp(notebox::CreatedAt, QStringLiteral("制单时间"));
    stamp(notebox::Creator, QStringLiteral("制单人"));

    // Builds one hidden panel of a person and a time. The time's box must be numbered directly
    // after the person's in notebox, since it is reached as first + 1. The frame is passed by
    // reference so that the member itself is set.
    auto stampPanel = [&](QFrame*& frame, const char* name, int first, const QString& who, const QString& when) {
        frame = new QFrame(m_frame2);
        frame->setObjectName(QString::fromLatin1(name));
        auto* l = new QHBoxLayout(frame);
        l->setContentsMargins(0, 0, 0, 0);
        m_fieldLabel[first] = new QLabel(who, frame);
        m_fieldLabel[first + 1] = new QLabel(when, frame);
        for (int i : {first, first + 1}) {
            m_text1[i]->setParent(frame);
            whiteDisabled(m_text1[i]);
            m_text1[i]->setFixedWidth(px(i == first ? 1000 : 2100));
        }
        for (int i : {first, first + 1}) {
            m_fieldLabel[i]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            l->addWidget(m_fieldLabel[i]);
            l->addWidget(m_text1[i]);
        }
        // The fixed width, with the stretch that ends the row, keeps visible panels packed to the
        // left; a hidden one leaves no gap.
        frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        frame->hide();
        stamps->addWidget(frame);
    };
    stampPanel(m_frmeqh, "frmeqh", notebox::SignedBackBy, QStringLiteral("签回人"), QStringLiteral("签回时间"));
    stampPanel(m_frmesk, "frmesk", notebox::PaidBy, QStringLiteral("收款人"), QStringLiteral("收款时间"));
    stampPanel(m_frmezf, "frmezf", notebox::VoidedBy, QStringLiteral("作废人"), QStringLiteral("作废时间"));
    stamps->addStretch();
    // Pushes the buttons added below to the right edge of the row.
    h->addStretch();

    m_command1[notecmd::Save] = new QPushButton(QStringLiteral("保存"), m_frame2);
    m_command1[notecmd::Print] = new QPushButton(QStringLiteral("打印"), m_frame2);
    // A hidden button takes no room in the layout, so 保存 and 关闭 stand next to each other.
    m_command1[notecmd::Print]->hide();
    m_command1[notecmd::Close] = new QPushButton(QStringLiteral("关闭"), m_frame2);
    h->addWidget(m_command1[notecmd::Save]);
    h->addWidget(m_command1[notecmd::Print]);
    h->addWidget(m_command1[notecmd::Close]);
    // Uses the same handler as the toolbar, told apart by the number alone.
    connect(m_command1[notecmd::Save], &QPushButton::clicked, this, [this] { Command1_Click(notecmd::Save); });
    connect(m_command1[notecmd::Close], &QPushButton::clicked, this, [this] { Command1_Click(notecmd::Close); });
    return m_frame2;
}

// These widgets are in no layout and are children of the window, so code has to place and size
// them over the cell being edited. They are hidden until then.
void SongHuoDan2::buildOverlays()
{
    // In-cell editor and its drop button.
    m_text3 = new QLineEdit(this);
    m_text3->setObjectName(QStringLiteral("Text3"));
    m_text3->setStyleSheet(QStringLiteral("background-color: rgb(192, 255, 255);"));
    m_text3->setFocusPolicy(Qt::ClickFocus); // outside the tab order
    m_text3->hide();
    m_command3 = new QPushButton(QStringLiteral("▼"), this);
    m_command3->setObjectName(QStringLiteral("Command3"));
    // Pressing the button must not take the focus out of the cell editor it belongs to.
    m_command3->setFocusPolicy(Qt::NoFocus);
    m_command3->hide();

    // The overlays cover the line grid: painting them opaque spares the
    // grid's cells beneath a repaint on every keystroke.
    m_text3->setAttribute(Qt::WA_OpaquePaintEvent);
}

// Creates the product list, its model and its button strip on first use and returns the same list
// afterwards. Code that needs the list should call this; code that must not create it tests
// m_grid1 for null, as hideLists does.
QTableView* SongHuoDan2::productList()
{
    if (m_grid1)
        return m_grid1;
    // Product drop-down with its button strip.
    m_grid1 = new QTableView(this);
    // Hidden explicitly, because a child left alone would appear together with the window when
    // that is shown.
    m_grid1->hide();
    m_grid1->setObjectName(QStringLiteral("Grid1"));
    m_grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid1->verticalHeader()->hide();
    // Rebuilt on every keystroke in 产品名称 with the first product current:
    // no scrolling to it each time (the list starts at the top anyway).
    m_grid1->setAutoScroll(false);
    m_grid1->resize(px(7200), px(3000));
    // The view is the model's parent, so the model is deleted with it.
    m_grid1Model = new ProductListModel(m_grid1);
    m_grid1->setModel(m_grid1Model);
    m_frame3 = new QFrame(this);
    m_frame3->hide();
    m_frame3->setObjectName(QStringLiteral("Frame3"));
    auto* f3 = new QHBoxLayout(m_frame3);
    f3->setContentsMargins(0, 0, 0, 0);
    static const char* const strip[productstripcmd::Count] = {"添加", "编辑", "置空"};
    for (int i = 0; i < productstripcmd::Count; ++i) {
        m_sscommand2[i] = new QPushButton(QString::fromUtf8(strip[i]), m_frame3);
        f3->addWidget(m_sscommand2[i]);
        connect(m_sscommand2[i], &QPushButton::clicked, this, [this, i] { SSCommand2_Click(i); });
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_grid1, m_frame3})
        w->setAttribute(Qt::WA_OpaquePaintEvent);
    // Events of the list now pass through this window's eventFilter, which offers them to
    // editorEvent first.
    m_grid1->installEventFilter(this);
    connect(m_grid1, &QTableView::doubleClicked, this, [this] { Grid1_DblClick(); });
    placeLists();
    return m_grid1;
}

// Works like productList: built on the first call, then returned from m_grid2. The list is filled
// and placed before the first caller receives it.
QTableWidget* SongHuoDan2::pickList()
{
    if (m_grid2)
        return m_grid2;
    m_grid2 = new QTableWidget(this);
    m_grid2->hide();
    m_grid2->setAttribute(Qt::WA_OpaquePaintEvent);
    m_grid2->setObjectName(QStringLiteral("Grid2"));
    m_grid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid2->verticalHeader()->hide();
    m_grid2->resize(px(1200), px(2400));
    connect(m_grid2, &QTableWidget::cellDoubleClicked, this, [this] { Grid2_DblClick(); });
    showPickList();
    placeLists();
    return m_grid2;
}

void SongHuoDan2::hideLists()
{
    // The pointers stay null until the lists are first asked for; hiding must not be what creates
    // them.
    for (QWidget* w : std::initializer_list<QWidget*>{m_grid1, m_frame3, m_grid2})
        if (w)
            w->hide();
}

// isHidden reports the list's own state, whereas isVisible would also be false while the window
// itself is not shown. Before the list exists the answer is false.
bool SongHuoDan2::productListShown() const
{
    return m_grid1 && !m_grid1->isHidden();
}

// Creates the calendar on first use. The date is kept apart in m_rq1Date, so one can be held
// before the calendar exists; it is selected here.
QCalendarWidget* SongHuoDan2::rq1()
{
    if (!m_rq1) {
        // The calendar under the date box.
        m_rq1 = new QCalendarWidget(this);
        m_rq1->setObjectName(QStringLiteral("rq1"));
        m_rq1->setAutoFillBackground(true);
        m_rq1->hide();
        m_rq1->setSelectedDate(m_rq1Date);
        connect(m_rq1, &QCalendarWidget::clicked, this, &SongHuoDan2::rq1_Click);
        // activated covers Enter and a double click. A double click also brings clicked, so
        // rq1_Click has to bear being called more than once for one choice.
        connect(m_rq1, &QCalendarWidget::activated, this, &SongHuoDan2::rq1_Click);
    }
    return m_rq1;
}

// Puts the calendar's top left corner at the date box's lower left one. The box sits inside the
// header widget while the calendar is a child of the window, so the point has to be mapped.
// Requires m_rq1 to exist, which resizeEvent checks.
void SongHuoDan2::placeCalendar()
{
    const QPoint p = m_text4->mapTo(this, QPoint(0, m_text4->height()));
    m_rq1->adjustSize();
    m_rq1->move(p);
    m_rq1->raise();
}

void SongHuoDan2::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The layouts keep the grid, Frame1 and Frame2 in place; the overlays
    // would now stand over the wrong cell.
    m_text3->hide();
    m_command3->hide();
    hideLists();
    // The calendar hangs on the date box and not on a cell, so it is moved along instead of being
    // closed.
    if (m_rq1 && m_rq1->isVisible())
        placeCalendar();
}

// Reached when no child widget has accepted the press.
void SongHuoDan2::mousePressEvent(QMouseEvent* event)
{
    if (m_rq1)
        m_rq1->hide(); // a click on the window's background
    QDialog::mousePressEvent(event);
}

void SongHuoDan2::focusChanged(QWidget*, QWidget* now)
{
    // now is null when the focus leaves the application, and the calendar then stays open. It also
    // stays for its own parts, such as the month buttons or year box, and for its drop button,
    // whose click would otherwise find it already closed.
    if (m_rq1 && m_rq1->isVisible() && now && now != m_rq1 && !m_rq1->isAncestorOf(now) && now != m_command5)
        m_rq1->hide();
}

// Returning true swallows an event. editorEvent gets the first say; the customer name rules below
// see what it left over.
bool SongHuoDan2::eventFilter(QObject* watched, QEvent* event)
{
    if (editorEvent(watched, event))
        return true;
    if (watched == m_text1[notebox::CustomerName]) {
        // Acts like the 选择客户 button. The event is consumed, so the edit does not select the word
        // under the mouse as well.
        if (event->type() == QEvent::MouseButtonDblClick) {
            Command4_Click();
            return true;
        }
        // Not consumed: the edit still needs its FocusOut to drop the cursor.
        if (event->type() == QEvent::FocusOut)
            markCustomerName(Qt::white); // undoes the save check's marking of an empty name
    }
    return QDialog::eventFilter(watched, event);
}

void SongHuoDan2::markCustomerName(const QColor& color)
{
    // Only the box itself: its drop button keeps its own look.
    m_text1[notebox::CustomerName]->setStyleSheet(QStringLiteral("QLineEdit#Text1_1 { background-color: %1; }").arg(color.name()));
}

// Shared by both entries of the 参数设置 menu. The order matters: productsChanged has to follow the
// settings window, so that the next product search works with what was set there.
void SongHuoDan2::showSettingsWindow(const QString& name)
{
    windows().showModal(name, nullptr);
    productsChanged(); // the product scope is read again at the next keystroke
}

} // namespace orl
