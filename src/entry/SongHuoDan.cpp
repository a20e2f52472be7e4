// The older entry window "送货单": construction, layout, rows and picker.
#include "entry/SongHuoDan.h"
#include "platform/Twips.h"

#include "masterdata/ChanPin.h"
#include "platform/db/Database.h"
#include "platform/prompt/Prompt.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {

// Converts a rectangle given in twips. The call has to be qualified: inside this function a plain
// px would find this overload alone, which takes no int.
QRect px(const QRect& t) { return QRect(orl::px(t.x()), orl::px(t.y()), orl::px(t.width()), orl::px(t.height())); }

constexpr int kDesignWidth = 13200;
constexpr int kDesignHeight = 8100;

// Header columns (label left, box left) and rows, in twips.
constexpr int kLabelW = 1000;
constexpr int kBoxW = 2500;
constexpr int kFieldH = 315;
// Each label ends 50 twips before its box: the first runs from 100 to 1100 and its box from 1150
// to 3650, which leaves 150 before the next label at 3800.
constexpr int kColLabel[3] = {100, 3800, 7500};
constexpr int kColBox[3] = {1150, 4850, 8550};
// Row 0 starts at 750, below the 600 high toolbar. A step of 420 leaves 105 between fields 315
// high, so row 4 runs from 2430 to 2745.
constexpr int rowTop(int row) { return 750 + row * 420; }

} // namespace

// Uses the connection of conn() when no database is given. build() comes first because
// resizeEvent() and Form_Load() move widgets it creates, and the design size is set before
// Form_Load() so that the layout is loaded for that size.
SongHuoDan::SongHuoDan(QWidget* parent, Database* db) : QDialog(parent), m_db(db ? *db : conn())
{
    setObjectName(QStringLiteral("SongHuoDan"));
    setWindowTitle(QStringLiteral("送货单"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    build();
    resize(px(kDesignWidth), px(kDesignHeight));
    Form_Load();
}

SongHuoDan::~SongHuoDan() = default;

// Creates the child widgets once and connects the sheet. The toolbar and header get their places
// here for good; the sheet and the two frames beside it are placed through applyLayout(), again on
// each resize.
void SongHuoDan::build()
{
    // Toolbar of the old design: shown buttons without behaviour.
    m_ssframe1 = new QFrame(this);
    m_ssframe1->setObjectName(QStringLiteral("SSFrame1_0"));
    m_ssframe1->setFrameShape(QFrame::StyledPanel);
    m_ssframe1->setGeometry(px(QRect(0, 0, kDesignWidth, 600)));
    auto* bar = new QHBoxLayout(m_ssframe1);
    bar->setContentsMargins(px(60), px(45), px(60), px(45));
    static const char* const captions[oldnotecmd::Count] = {"新建", "编辑", "删除", "首单", "前一单", "后一单",
                                                            "末单", "签回", "作废", "收款", "保存",   "取消",
                                                            "预览", "打印", "查找", "关闭"};
    // The position of a caption is the button's oldnotecmd index and also the number in its object
    // name, so the captions can't be reordered on their own.
    for (int i = 0; i < oldnotecmd::Count; ++i) {
        m_command1[i] = new QPushButton(QString::fromUtf8(captions[i]), m_ssframe1);
        m_command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        bar->addWidget(m_command1[i]);
    }
    // These buttons are created all the same, so each index of m_command1 has its widget. The
    // bar's layout skips hidden buttons and leaves no gap for them.
    for (int i : {oldnotecmd::New, oldnotecmd::Edit, oldnotecmd::Delete, oldnotecmd::Save, oldnotecmd::Cancel,
                  oldnotecmd::Find, oldnotecmd::Close})
        m_command1[i]->hide();
    bar->addStretch();

    // Header: captions Label1, boxes Text1 and the three lists.
    static const char* const labels[oldnotelabel::Count] = {"送货单号", "客户名称", "客户地址", "联系人", "联系电话",
                                                            "合同号码", "备注",     "送货车号", "业务员", "送货日期",
                                                            "付款方式", "客户编号", "制单时间", "制单人"};
    for (int i = 0; i < oldnotelabel::Count; ++i) {
        m_label1[i] = new QLabel(QString::fromUtf8(labels[i]), this);
        m_label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        m_label1[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_label1[oldnotelabel::CustomerName]->setStyleSheet(QStringLiteral("color: red;"));
    // There is no box 9. The boxes are entered under their own numbers, so 10 follows 8 here and
    // keeps its number.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Text1_%1").arg(i));
        m_text1.insert(i, e);
    }
    m_text1[oldnotebox::Number]->setText(QStringLiteral("系统自动生成"));
    m_text1[oldnotebox::Number]->setEnabled(false);
    for (int i = 0; i < oldnotelist::Count; ++i) {
        m_combo1[i] = new QComboBox(this);
        m_combo1[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
    }

    // A caption and its field at (row, column) of the header; span widens
    // the field over the next columns.
    auto place = [&](int row, int column, QLabel* label, QWidget* field = nullptr, int span = 1) {
        label->setGeometry(px(QRect(kColLabel[column], rowTop(row), kLabelW, kFieldH)));
        if (field) {
            // The right edge is that of the last column spanned. The address in column 0 with span
            // 2 ends at 4850 + 2500 = 7350 and is 7350 - 1150 = 6200 wide, which also covers the
            // label place of column 1. Column plus span must not exceed 3.
            const int right = kColBox[column + span - 1] + kBoxW;
            field->setGeometry(px(QRect(kColBox[column], rowTop(row), right - kColBox[column], kFieldH)));
        }
    };
    place(0, 0, m_label1[oldnotelabel::Number], m_text1[oldnotebox::Number]);
    place(0, 1, m_label1[oldnotelabel::CustomerId], m_text1[oldnotebox::CustomerId]);
    place(0, 2, m_label1[oldnotelabel::DeliveryDate]); // 送货日期 has no box of its own
    place(1, 0, m_label1[oldnotelabel::CustomerName], m_text1[oldnotebox::CustomerName]);
    place(1, 1, m_label1[oldnotelabel::Vehicle], m_combo1[oldnotelist::Vehicle]);
    place(1, 2, m_label1[oldnotelabel::Payment], m_combo1[oldnotelist::Payment]);
    place(2, 0, m_label1[oldnotelabel::Address], m_text1[oldnotebox::Address], 2);
    place(2, 2, m_label1[oldnotelabel::Salesman], m_combo1[oldnotelist::Salesman]);
    place(3, 0, m_label1[oldnotelabel::Contact], m_text1[oldnotebox::Contact]);
    place(3, 1, m_label1[oldnotelabel::Phone], m_text1[oldnotebox::Phone]);
    place(3, 2, m_label1[oldnotelabel::Contract], m_text1[oldnotebox::Contract]);
    place(4, 0, m_label1[oldnotelabel::Remark], m_text1[oldnotebox::Remark], 3);

    // The line sheet and its row buttons.
    m_sheet = new LineSheet(this);
    m_sheet->setObjectName(QStringLiteral("fpSpread1"));
    m_frame1 = new QFrame(this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    auto* f1 = new QVBoxLayout(m_frame1);
    f1->setContentsMargins(px(60), 0, px(60), 0);
    m_command2[linecmd::AddRows] = new QPushButton(QStringLiteral("+ 添加行"), m_frame1);
    m_command2[linecmd::DeleteRow] = new QPushButton(QStringLiteral("- 删除行"), m_frame1);
    // Counts on the two linecmd values being 0 and 1, the places filled just above.
    for (int i = 0; i < 2; ++i) {
        m_command2[i]->setObjectName(QStringLiteral("Command2_%1").arg(i));
        m_command2[i]->setFocusPolicy(Qt::NoFocus); // the active cell stays where it is
        f1->addWidget(m_command2[i]);
    }
    f1->addStretch();
    connect(m_command2[linecmd::AddRows], &QPushButton::clicked, this, &SongHuoDan::addRow);
    connect(m_command2[linecmd::DeleteRow], &QPushButton::clicked, this, &SongHuoDan::deleteActiveRow);

    // Bottom frame with who made the note and when.
    m_frame2 = new QFrame(this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2->setFrameShape(QFrame::StyledPanel);
    auto* f2 = new QHBoxLayout(m_frame2);
    f2->setContentsMargins(px(90), px(30), px(90), px(30));
    // Labels 12 and 13 (制单时间 and 制单人) were created on the dialog with the others but have no place
    // in the header, so they move into this frame with their boxes. The widths are in twips, and
    // the stretch after them keeps the pairs at the left.
    for (auto [label, box, width] :
         {std::tuple{12, oldnotebox::CreatedAt, 2100}, std::tuple{13, oldnotebox::Creator, 1200}}) {
        m_label1[label]->setParent(m_frame2);
        m_text1[box]->setParent(m_frame2);
        m_text1[box]->setFixedWidth(px(width));
        f2->addWidget(m_label1[label]);
        f2->addWidget(m_text1[box]);
    }
    f2->addStretch();

    connect(m_sheet, &LineSheet::cellTextChanged, this, &SongHuoDan::sheetCellChanged);
    // The table counts rows from 0, while pickProduct() and the sheet's own text calls count from
    // 1.
    connect(m_sheet, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { pickProduct(row + 1); });

    // Gives m_layout a full set of rectangles before loadLayout() or resizeLayout() receives it as
    // the layout to start from.
    m_layout = songhuodan::designLayout();
    applyLayout(m_layout);
}

void SongHuoDan::Form_Load()
{
    const QSize outer = outerTwips();
    m_layout = songhuodan::loadLayout(outer.width(), outer.height(), m_layout);
    applyLayout(m_layout);
    SpreadSetUp();
}

QSize SongHuoDan::outerTwips() const
{
    // The rules are written against the outer size, frame included.
    const QSize s = isWindow() ? frameGeometry().size() : size();
    // Counts 15 twips to the pixel (1440 to the inch at 96 dpi), so a width of 880 pixels gives
    // the 13200 of the design.
    return s * 15;
}

// Moves just the three parts that depend on the window's size. Their rectangles are in twips and
// become pixels here, so m_layout itself stays in twips.
void SongHuoDan::applyLayout(const songhuodan::Layout& l)
{
    m_frame1->setGeometry(px(l.frame1));
    m_sheet->setGeometry(px(l.sheet));
    m_frame2->setGeometry(px(l.frame2));
}

void SongHuoDan::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const QSize outer = outerTwips();
    // The rules get the layout of the previous step and their result is stored, so each resize
    // carries on from the one before.
    m_layout = songhuodan::resizeLayout(outer.width(), outer.height(), m_layout);
    applyLayout(m_layout);
}

// Empties the sheet and brings it back to its starting size, columns and unit list. Lines entered
// before the call are lost.
void SongHuoDan::SpreadSetUp()
{
    using namespace songhuodan;
    m_sheet->clear();
    m_sheet->setMaxCols(kSheetCols);
    m_sheet->setMaxRows(kSheetRows);
    // The sheet's display and editing switches: grid lines, numbered rows,
    // one cell at a time, editing by typing, Tab and Enter from cell to cell.
    m_sheet->setShowGrid(true);
    m_sheet->verticalHeader()->setVisible(true);
    m_sheet->horizontalHeader()->setVisible(true);
    m_sheet->horizontalHeader()->setHighlightSections(false);
    m_sheet->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sheet->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_sheet->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
    m_sheet->setTabKeyNavigation(true);
    m_sheet->setWordWrap(false);
    m_sheet->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_sheet->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    const QList<ColumnSpec>& specs = columnSpecs();
    // Sheet columns count from 1 and the list from 0, so column 1 takes specs[0].
    for (int c = 1; c <= specs.size(); ++c) {
        m_sheet->setHeader(c, specs[c - 1].header);
        m_sheet->setColWidth(c, specs[c - 1].width);
    }

    QString units;
    try {
        units = unitList(m_db);
    } catch (const DbError& e) {
        // Without its list the column still opens: the error is shown and
        // the sheet goes on being set up.
        showError(QStringLiteral("SongHuoDan"), QStringLiteral("SpreadSetUp"), e.text(), this);
    }
    // After a failed query units is still empty, and the column gets an empty list in place of an
    // earlier one.
    m_sheet->setComboList(DanWei, units);
}

void SongHuoDan::addRow()
{
    // The new row comes at the end of the sheet, wherever the active cell is.
    m_sheet->setMaxRows(m_sheet->MaxRows() + 1);
}

void SongHuoDan::deleteActiveRow()
{
    // No active cell (an empty sheet) leaves nothing to delete.
    const int row = m_sheet->ActiveRow();
    if (row < 1 || row > m_sheet->MaxRows())
        return;
    // The active row counts from 1 and removeRow() from 0: active row 3 removes index 2.
    m_sheet->removeRow(row - 1);
}

void SongHuoDan::sheetCellChanged(int column, int row)
{
    using namespace songhuodan;
    // The amount depends on these two columns alone. The test also ends the chain when writing the
    // amount below reports a change itself, since JinE is neither of them.
    if (column != ShuLiang && column != DanJia)
        return;
    // Replaces whatever the amount cell held, so an amount typed by hand lasts until the quantity
    // or price of its row changes.
    m_sheet->SetText(JinE, row, lineAmount(m_sheet->GetText(ShuLiang, row), m_sheet->GetText(DanJia, row)));
}

// The row is captured by value for both callbacks, so the product goes to the row that was
// double-clicked even if another cell has become active since.
void SongHuoDan::pickProduct(int row)
{
    // The picker resets HH when it closes; the row goes with the connection.
    ChanPin::choose(
        m_db, QStringLiteral("SongHuoDan"), nullptr, [row](ChanPin& picker) { picker.HH = row; },
        [this, row](const ProductRecord& p) { fillRow(row, p); });
}

void SongHuoDan::fillRow(int row, const ProductRecord& product)
{
    using namespace songhuodan;
    // The row number was taken at the double click and may lie beyond the sheet as it is now; such
    // a pick writes nothing.
    if (row < 1 || row > m_sheet->MaxRows())
        return;
    // The quantity and the remaining cells are left alone, so picking another product for a filled
    // line keeps its quantity.
    m_sheet->SetText(ChanPinBianHao, row, product.chanPinBianHao);
    m_sheet->SetText(PinYinMa, row, product.pinYinMa);
    m_sheet->SetText(ChanPinMingCheng, row, product.chanPinMingCheng);
    m_sheet->SetText(GuiGe, row, product.guiGe);
    m_sheet->SetText(DanWei, row, product.danWei);
    // The price is the one in the record handed over; PriceRule is not asked here. Its change
    // reaches sheetCellChanged(), which works out the amount with the quantity already in the row.
    m_sheet->SetText(DanJia, row, product.danJia); // the amount follows
}

} // namespace orl
