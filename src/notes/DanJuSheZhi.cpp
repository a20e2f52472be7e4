/*
 * Shows the document settings on six tabs and writes them back to the database one tab at a time.
 * The constructor builds all pages first and then calls load, which fills the controls from the
 * parameter rows and the two layout grids from their field rows. Every button goes through
 * commandClick, which picks a save, a help text, the rule editor or closing. The parameter saves
 * collect name and value pairs and hand them to store, while saveLayout writes grid rows by its
 * own route. Both report a database error to the user and return false, leaving the window open
 * with the edits in place.
 */
#include "notes/DanJuSheZhi.h"

#include "notes/DanHaoGuiZe.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGridModel.h"
#include "platform/prompt/Prompt.h"
#include "platform/text/VbNumber.h"
#include "services/DanHaoRule.h"
#include "services/Log.h"
#include "services/Settings.h"
#include "services/TextServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orl {

namespace {

// Serves both as the window's object name and as the source name in its error messages.
const QString kSource = QStringLiteral("DanJuSheZhi");
const QString kLineTable = QStringLiteral("T_开单_明细");
const QString kHeaderTable = QStringLiteral("T_开单_主信息");

// Only suggestions: the format boxes are editable, so a stored or typed format need not be in this
// list. The first entry, #0, is what a box shows until load finds a stored format.
const QStringList kFormatEntries = {QStringLiteral("#0"), QStringLiteral("#0.0"), QStringLiteral("#0.00"),
                                    QStringLiteral("#0.000"), QStringLiteral("#0.0000")};
// Setting names in the order of doclist::QuantityFormat to WeightFormat, parallel to kFormatLabels
// below. They are UTF-8 bytes, so they must pass through key() or QString::fromUtf8 before use.
const char* const kFormatKeys[doclist::FormatCount] = {"数量格式", "单价格式", "金额格式", "单重格式", "重量格式"};
const char* const kFormatLabels[doclist::FormatCount] = {"数量", "单价", "金额", "单重", "重量"};

// The remark and range choices are stored as their wording, and load looks them up by that
// wording. Rewording an entry here makes rows saved with the old text unmatched, and the box then
// falls back to its first entry.
const QStringList kRemarkEntries = {QStringLiteral("设为空白"), QStringLiteral("从产品档案中提取")};
const QStringList kRangeEntries = {QStringLiteral("所有产品"), QStringLiteral("单一客户产品")};
// This choice is stored as its position, not its text: the third entry is saved as 2. Entries can
// be reworded, but inserting or reordering them changes the meaning of values already stored.
const QStringList kPriceEntries = {QStringLiteral("默认为0.00元"), QStringLiteral("从产品档案中提取"),
                                   QStringLiteral("按不同客户不同单价"), QStringLiteral("按客户的最近一次成交价")};

// Colours offered for negative numbers, as Windows colour values.
const QList<QPair<QString, quint32>> kColors = {{QStringLiteral("红色"), 255},
                                                {QStringLiteral("蓝色"), 0xFF0000},
                                                {QStringLiteral("绿色"), 0x008000},
                                                {QStringLiteral("黑色"), 0}};

// Writes the form that applyTick reads back: -1 for ticked, 0 for clear.
QString tick(const QCheckBox* box)
{
    return box->isChecked() ? QStringLiteral("-1") : QStringLiteral("0");
}

// A stored check value: "-1" ticks, "0" clears, anything else leaves the box.
void applyTick(QCheckBox* box, const QString& value)
{
    if (value == QLatin1String("-1"))
        box->setChecked(true);
    else if (value == QLatin1String("0"))
        box->setChecked(false);
}

QString key(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

// Without a database argument the dialog works on the one conn() returns. Only a reference is
// kept, so the database must outlive the dialog.
DanJuSheZhi::DanJuSheZhi(QWidget* parent, Database* db) : QDialog(parent), m_db(db ? *db : conn())
{
    setObjectName(kSource);
    setWindowTitle(QStringLiteral("界面自定义"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(720, 520);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->addTab(buildNumberingTab(), QStringLiteral("【送货单号】规则"));
    m_tabs->addTab(buildLayoutTab(kLinesLayout), QStringLiteral("产品明细"));
    m_tabs->addTab(buildFormatsTab(), QStringLiteral("小数位数"));
    m_tabs->addTab(buildLayoutTab(kHeaderLayout), QStringLiteral("单据主信息"));
    m_tabs->addTab(buildDefaultsTab(), QStringLiteral("默认值"));
    m_tabs->addTab(buildRememberTab(), QStringLiteral("自动记忆"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_tabs);

    // Has to come last: load writes to the text boxes, ticks, lists, grids and preview label
    // without null checks, and those exist only after all six pages are built.
    load();
}

DanJuSheZhi::~DanJuSheZhi() = default;

// Creates a button, routes its click to commandClick with its index and registers it for
// command(). Each index may be used once, since a second insert would replace the first button in
// m_command.
QPushButton* DanJuSheZhi::addButton(int index, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QStringLiteral("Command_%1").arg(index));
    // Keeps Enter in a text box from pressing one of the dialog's buttons, for example a 确定 that
    // would save.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, index] { commandClick(index); });
    m_command.insert(index, b);
    return b;
}

namespace {

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    // Created without a parent; the page layout takes ownership when the row is passed to its
    // addLayout.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace

QWidget* DanJuSheZhi::buildNumberingTab()
{
    auto* page = new QWidget;
    auto* step1 = new QGroupBox(QStringLiteral("第一步：设置基本元素"), page);
    auto* g1 = new QGridLayout(step1);
    // Sized by docbox::Rule, which is 4, because the rule box comes last and sits in the second
    // group. The loops below depend on Rule staying behind the four basic elements.
    const QString labels[docbox::Rule] = {QStringLiteral("前缀："), QStringLiteral("起始编号："),
                                          QStringLiteral("后缀："), QStringLiteral("连接符：")};
    for (int i = 0; i < docbox::Count; ++i) {
        m_text[i] = new QLineEdit(page);
        m_text[i]->setObjectName(QStringLiteral("text_%1").arg(i));
    }
    for (int i = 0; i < docbox::Rule; ++i) {
        // Two label and box pairs go on each grid row. For i = 3 the label lands in row 1, column
        // 2 and the box in row 1, column 3.
        g1->addWidget(new QLabel(labels[i], step1), i / 2, (i % 2) * 2);
        g1->addWidget(m_text[i], i / 2, (i % 2) * 2 + 1);
    }

    auto* step2 = new QGroupBox(QStringLiteral("第二步：设置元素组合规则"), page);
    auto* g2 = new QGridLayout(step2);
    g2->addWidget(m_text[docbox::Rule], 0, 0);
    g2->addWidget(addButton(doccmd::EditRule, QStringLiteral("设置"), step2), 0, 1);
    m_preview = new QLabel(QStringLiteral("示例"), step2);
    m_preview->setObjectName(QStringLiteral("Label_5"));
    m_preview->setStyleSheet(QStringLiteral("color: #0000ff; font-weight: bold;"));
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* effect = new QHBoxLayout;
    effect->addWidget(new QLabel(QStringLiteral("效果："), step2));
    effect->addWidget(m_preview, 1);
    g2->addLayout(effect, 1, 0, 1, 2);
    // Only the rule box refreshes the preview while typing. The prefix, start number, suffix and
    // joiner are taken from their stored values, so editing those boxes shows no effect until the
    // tab is saved.
    connect(m_text[docbox::Rule], &QLineEdit::textChanged, this, [this] { showPreview(); });

    m_check[doccheck::EditableNumber] = new QCheckBox(QStringLiteral("允许手动修改【送货单号】"), page);
    m_check[doccheck::EditableNumber]->setObjectName(QStringLiteral("SSCheck_0"));

    auto* v = new QVBoxLayout(page);
    v->addWidget(step1);
    v->addWidget(step2);
    v->addWidget(m_check[doccheck::EditableNumber]);
    v->addStretch(1);
    v->addLayout(buttonRow({addButton(doccmd::NumberingHelp, QStringLiteral("帮助"), page),
                            addButton(doccmd::NumberingOk, QStringLiteral("确定"), page),
                            addButton(doccmd::NumberingCancel, QStringLiteral("取消"), page)}));
    return page;
}

// Builds either layout page. The value of which selects the grid's object name, its slot in
// m_grid, the hint and the pair of buttons, so both pages share the same columns and can be filled
// and saved by the same code.
QWidget* DanJuSheZhi::buildLayoutTab(int which)
{
    auto* page = new QWidget;
    auto* grid = new QTableWidget(0, 4, page);
    grid->setObjectName(which == kLinesLayout ? QStringLiteral("Grid1") : QStringLiteral("Grid2"));
    grid->setHorizontalHeaderLabels(
        {QStringLiteral("字段名"), QStringLiteral("显示名"), QStringLiteral("显示"), QStringLiteral("列宽")});
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->setAlternatingRowColors(true);
    grid->setStyleSheet(QStringLiteral("QTableWidget { alternate-background-color: rgb(242,242,242); }"));
    grid->horizontalHeader()->setSectionResizeMode(CaptionColumn, QHeaderView::Stretch);
    grid->setColumnWidth(FieldColumn, 140);
    grid->setColumnWidth(ShownColumn, 60);
    grid->setColumnWidth(WidthColumn, 100);
    // fillLayout and saveLayout find the grid again through this slot.
    m_grid[which] = grid;

    auto* v = new QVBoxLayout(page);
    v->addWidget(grid, 1);
    if (which == kLinesLayout) {
        auto* hint = new QLabel(QStringLiteral("产品编号至备注八列总是显示，列宽为 0 时用默认宽度；成本价在列宽不为 0 时显示；"
                                               "其余各列勾选“显示”后才出现在开单表格中。列宽的单位是缇（15 缇为 1 像素）。"),
                                page);
        hint->setObjectName(QStringLiteral("LinesHint"));
        hint->setWordWrap(true);
        v->addWidget(hint);
    }
    if (which == kLinesLayout)
        v->addLayout(buttonRow({addButton(doccmd::LinesOk, QStringLiteral("确定"), page),
                                addButton(doccmd::LinesCancel, QStringLiteral("取消"), page)}));
    else
        v->addLayout(buttonRow({addButton(doccmd::HeaderOk, QStringLiteral("确定"), page),
                                addButton(doccmd::HeaderCancel, QStringLiteral("取消"), page)}));
    return page;
}

QWidget* DanJuSheZhi::buildFormatsTab()
{
    auto* page = new QWidget;
    auto* g = new QGridLayout;
    for (int i = 0; i < doclist::FormatCount; ++i) {
        m_combo[i] = new QComboBox(page);
        m_combo[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        m_combo[i]->setEditable(true);
        g->addWidget(new QLabel(QString::fromUtf8(kFormatLabels[i]) + QStringLiteral("："), page), i, 0);
        g->addWidget(m_combo[i], i, 1);
        m_sample[i] = new QLabel(page);
        m_sample[i]->setObjectName(QStringLiteral("Sample_%1").arg(i));
        g->addWidget(m_sample[i], i, 2);
        // The label is captured by value, as the loop variable will have moved on when the signal
        // fires. It is also the connection's context object, so the connection ends when the label
        // is destroyed. Being connected before load runs, it also fills the samples for the first
        // entries and the stored formats.
        connect(m_combo[i], &QComboBox::currentTextChanged, m_sample[i],
                [label = m_sample[i]](const QString& format) { label->setText(DocSettings::formatSample(format)); });
    }
    m_color = new QComboBox(page);
    m_color->setObjectName(QStringLiteral("ColorPicker"));
    // The item data is the colour as decimal text, the form in which it is stored and looked up.
    // Blue is 0xFF0000 in Windows order, so its data is 16711680, while red is 255.
    for (const auto& [name, value] : kColors)
        m_color->addItem(name, QString::number(value));
    auto* negative = new QHBoxLayout;
    negative->addWidget(new QLabel(QStringLiteral("用"), page));
    negative->addWidget(m_color);
    negative->addWidget(new QLabel(QStringLiteral("表示出来"), page));
    negative->addStretch(1);
    // Row 5 follows the five format rows 0 to 4; a further format would need this row number
    // moved.
    g->addWidget(new QLabel(QStringLiteral("负数："), page), 5, 0);
    g->addLayout(negative, 5, 1, 1, 2);
    g->setColumnStretch(3, 1);

    m_check[doccheck::RoundAmount] = new QCheckBox(QStringLiteral("金额，采用四舍五入"), page);
    m_check[doccheck::RoundAmount]->setObjectName(QStringLiteral("SSCheck_1"));
    m_check[doccheck::RoundWeight] = new QCheckBox(QStringLiteral("重量，采用四舍五入"), page);
    m_check[doccheck::RoundWeight]->setObjectName(QStringLiteral("SSCheck_2"));

    auto* v = new QVBoxLayout(page);
    v->addLayout(g);
    v->addWidget(m_check[doccheck::RoundAmount]);
    v->addWidget(m_check[doccheck::RoundWeight]);
    v->addStretch(1);
    v->addLayout(buttonRow({addButton(doccmd::FormatsHelp, QStringLiteral("帮助"), page),
                            addButton(doccmd::FormatsOk, QStringLiteral("确定"), page),
                            addButton(doccmd::FormatsCancel, QStringLiteral("取消"), page)}));
    return page;
}

QWidget* DanJuSheZhi::buildDefaultsTab()
{
    auto* page = new QWidget;
    auto* frame = new QGroupBox(QStringLiteral("开单时的默认值设置"), page);
    auto* g = new QGridLayout(frame);
    const QString labels[doclist::Count - doclist::RemarkDefault] = {
        QStringLiteral("产品备注"), QStringLiteral("产品显示范围"), QStringLiteral("产品单价")};
    // These lists share m_combo with the formats, so the index starts at 5 and the row is counted
    // from there: PriceRule is 7 and goes to row 2, with the third label.
    for (int i = doclist::RemarkDefault; i < doclist::Count; ++i) {
        const int row = i - doclist::RemarkDefault;
        m_combo[i] = new QComboBox(frame);
        m_combo[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        // Unlike the format boxes these accept no free text, so the saved value comes from the
        // offered entries.
        m_combo[i]->setEditable(false);
        g->addWidget(new QLabel(labels[row], frame), row, 0);
        g->addWidget(m_combo[i], row, 1);
    }
    g->setColumnStretch(2, 1);
    auto* v = new QVBoxLayout(page);
    v->addWidget(frame);
    v->addStretch(1);
    v->addLayout(buttonRow({addButton(doccmd::DefaultsOk, QStringLiteral("确定"), page),
                            addButton(doccmd::DefaultsCancel, QStringLiteral("取消"), page)}));
    return page;
}

QWidget* DanJuSheZhi::buildRememberTab()
{
    auto* page = new QWidget;
    auto* frame = new QGroupBox(QStringLiteral("开单时自动记忆功能"), page);
    auto* f = new QVBoxLayout(frame);
    m_check[doccheck::RememberCustomer] = new QCheckBox(QStringLiteral("开单时，自动记忆新客户信息"), frame);
    m_check[doccheck::RememberCustomer]->setObjectName(QStringLiteral("SSCheck_3"));
    m_check[doccheck::RememberProduct] = new QCheckBox(QStringLiteral("开单时，自动记忆新产品信息"), frame);
    m_check[doccheck::RememberProduct]->setObjectName(QStringLiteral("SSCheck_4"));
    f->addWidget(m_check[doccheck::RememberCustomer]);
    f->addWidget(m_check[doccheck::RememberProduct]);
    auto* v = new QVBoxLayout(page);
    v->addWidget(frame);
    v->addStretch(1);
    v->addLayout(buttonRow({addButton(doccmd::RememberOk, QStringLiteral("确定"), page),
                            addButton(doccmd::RememberCancel, QStringLiteral("取消"), page)}));
    return page;
}

// Puts every control except the colour list into a default state, then overlays the stored values.
// A setting that is missing or unusable therefore leaves a defined choice on screen instead of
// stopping the window from opening.
void DanJuSheZhi::load()
{
    for (QLineEdit* t : m_text)
        t->clear();
    for (int i = 0; i < doclist::FormatCount; ++i) {
        m_combo[i]->clear();
        m_combo[i]->addItems(kFormatEntries);
    }
    m_combo[doclist::RemarkDefault]->clear();
    m_combo[doclist::RemarkDefault]->addItems(kRemarkEntries);
    m_combo[doclist::ProductRange]->clear();
    m_combo[doclist::ProductRange]->addItems(kRangeEntries);
    m_combo[doclist::PriceRule]->clear();
    m_combo[doclist::PriceRule]->addItems(kPriceEntries);
    for (QComboBox* c : m_combo)
        c->setCurrentIndex(0);
    // New numbers count as editable unless a stored value says otherwise.
    m_check[doccheck::EditableNumber]->setChecked(true);

    // The last row of a name wins; a value that cannot be read leaves its
    // control as set above.
    QList<QSqlRecord> rows;
    // One read serves all lookups below. If it fails, the error goes to the log without a message
    // and the lookups work on an empty list.
    try {
        rows = danJuCanShuRows(m_db);
    } catch (const DbError& e) {
        write_log(QStringLiteral("DanJuSheZhi"), QStringLiteral("load"), e.text());
    }
    // Turns a failed lookup into false so each setting can be skipped on its own. On failure *out
    // is not assigned and still holds the previous setting's text, so v may be used only after a
    // true result.
    const auto value = [&rows](const char* name, QString* out) {
        try {
            *out = getCanShu(QString::fromUtf8(name), rows);
            return true;
        } catch (const DbError&) {
            // The read of the rows has been logged above; the control keeps
            // the value set before.
            return false;
        }
    };
    QString v;
    // The order must follow docbox, because the loop index picks both the name and the text box.
    const char* const textKeys[docbox::Count] = {"前缀", "起始编号", "后缀", "连接符", "组合规则"};
    for (int i = 0; i < docbox::Count; ++i)
        if (value(textKeys[i], &v))
            m_text[i]->setText(v);
    // Read as a number, unlike the other ticks, so the text need not be exactly -1 or 0. Text
    // without a number counts as 0 and clears the box, but a blank value is excluded from that and
    // keeps the default tick. Other numbers, such as 5, also change nothing.
    if (value("可修改单号", &v)) {
        const double n = vbVal(v).value_or(0);
        if (n == -1)
            m_check[doccheck::EditableNumber]->setChecked(true);
        else if (n == 0 && !v.trimmed().isEmpty())
            m_check[doccheck::EditableNumber]->setChecked(false);
    }
    // setEditText shows a stored format even when it is not among the suggestions.
    for (int i = 0; i < doclist::FormatCount; ++i)
        if (value(kFormatKeys[i], &v) && !v.isEmpty())
            m_combo[i]->setEditText(v);
    if (value("负数颜色", &v))
        setColor(v);
    if (value("金额四舍五入", &v))
        applyTick(m_check[doccheck::RoundAmount], v);
    if (value("重量四舍五入", &v))
        applyTick(m_check[doccheck::RoundWeight], v);
    // findText gives -1 for wording that is not in the list. The check keeps the first entry then,
    // since setting index -1 would leave the list with no selection.
    if (value("备注显示方式", &v) && m_combo[doclist::RemarkDefault]->findText(v) >= 0)
        m_combo[doclist::RemarkDefault]->setCurrentIndex(m_combo[doclist::RemarkDefault]->findText(v));
    if (value("产品选择范围", &v) && m_combo[doclist::ProductRange]->findText(v) >= 0)
        m_combo[doclist::ProductRange]->setCurrentIndex(m_combo[doclist::ProductRange]->findText(v));
    if (value("产品单价", &v)) {
        bool ok = false;
        // Text that is not a whole number, or a position outside the list, keeps the first entry.
        // With four entries the usable values are 0 to 3.
        const int i = v.trimmed().toInt(&ok);
        if (ok && i >= 0 && i < m_combo[doclist::PriceRule]->count())
            m_combo[doclist::PriceRule]->setCurrentIndex(i);
    }
    // A remember switch without a row is off, as its readers take it.
    if (value("记忆客户", &v))
        m_check[doccheck::RememberCustomer]->setChecked(v == QLatin1String("-1"));
    if (value("记忆产品", &v))
        m_check[doccheck::RememberProduct]->setChecked(v == QLatin1String("-1"));

    fillLayout(kLinesLayout);
    fillLayout(kHeaderLayout);
    showPreview();
}

// Selects a stored colour by its decimal text. A blank value leaves the current selection alone.
void DanJuSheZhi::setColor(const QString& value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return;
    int i = m_color->findData(v);
    if (i < 0) {
        // A colour stored elsewhere stays selectable as it is.
        bool ok = false;
        const quint32 bgr = v.toUInt(&ok);
        // The entry keeps the stored text as its data, so saving the tab again writes the same
        // value back. For example 65280 is not offered and appears as 自定义 with #00ff00. Text that
        // is not a number is shown as it stands.
        m_color->addItem(QStringLiteral("自定义 %1").arg(ok ? colorFromBgr(bgr).name() : v), v);
        i = m_color->count() - 1;
    }
    m_color->setCurrentIndex(i);
}

// Rebuilds one grid from the database, dropping whatever was typed in it. It is used when the
// window opens and again after a layout save.
void DanJuSheZhi::fillLayout(int which)
{
    QTableWidget* grid = m_grid[which];
    // Deletes the old rows with their items before reading, so a failed read does not leave
    // outdated rows that look current.
    grid->setRowCount(0);
    QList<FieldLayoutRow> rows;
    try {
        rows = DocSettings(m_db).fieldRows(which == kLinesLayout ? kLineTable : kHeaderTable);
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("Form_Load"), e.text(), this);
        return;
    }
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const FieldLayoutRow& f = rows.at(r);
        auto* field = new QTableWidgetItem(f.field);
        // No editable flag: the field name identifies the row and is shown for reference only.
        field->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The row's xuHao has no column of its own. It travels in the user data of the field cell,
        // and saveLayout takes it from there to hand the row back with the same number.
        field->setData(Qt::UserRole, f.xuHao);
        grid->setItem(r, FieldColumn, field);
        grid->setItem(r, CaptionColumn, new QTableWidgetItem(f.caption));
        auto* shown = new QTableWidgetItem;
        // The cell can be ticked but not typed in; its state is carried by the check mark alone.
        shown->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        shown->setCheckState(f.shown ? Qt::Checked : Qt::Unchecked);
        shown->setTextAlignment(Qt::AlignCenter);
        grid->setItem(r, ShownColumn, shown);
        grid->setItem(r, WidthColumn, new QTableWidgetItem(f.width));
    }
}

// Combines the rule as it stands in the box, saved or not, with the element values held in the
// database. saveNumbering uses the other preview call, which takes the typed elements instead.
void DanJuSheZhi::showPreview()
{
    m_preview->setText(DanHaoRule(m_db).preview(m_text[docbox::Rule]->text()));
}

// Runs the rule editor modally on the unsaved rule. Accepting only changes the box, which
// refreshes the preview through textChanged; the database is untouched until the tab's own 确定.
// Closing the editor otherwise leaves the box as it was.
void DanJuSheZhi::editRule()
{
    DanHaoGuiZe editor(m_db, m_text[docbox::Rule]->text(), this);
    if (editor.exec() == QDialog::Accepted)
        m_text[docbox::Rule]->setText(editor.rule());
}

// Common end of the parameter saves. The success message is shown only when save returned without
// an exception; on a DbError the user sees the error text and the caller gets false. The procedure
// name is used only for that error message.
bool DanJuSheZhi::store(const SettingPairs& pairs, const QString& procedure)
{
    try {
        DocSettings(m_db).save(pairs);
    } catch (const DbError& e) {
        showError(kSource, procedure, e.text() + QStringLiteral("\r\n本页的设置没有保存。"), this);
        return false;
    }
    saved();
    return true;
}

void DanJuSheZhi::saved()
{
    prompt().message(QStringLiteral("设置成功"), QStringLiteral("信息"), Prompt::NoIcon, Prompt::Ok, this);
}

// Checks come before any write: first a refusal that ends the save, then a question the user can
// decline, then the store. Returning false at any of these steps leaves the stored settings
// unchanged.
bool DanJuSheZhi::saveNumbering()
{
    QString values[docbox::Count];
    // Trimmed once here, so the checks, the preview in the question and the stored values all see
    // the same text.
    for (int i = 0; i < docbox::Count; ++i)
        values[i] = m_text[i]->text().trimmed();
    // An empty refusal means the start number and rule are accepted; otherwise it is the message
    // to show.
    const QString refusal = DocSettings::numberingRefusal(values[docbox::Start], values[docbox::Rule]);
    if (!refusal.isEmpty()) {
        prompt().message(refusal, QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
        return false;
    }
    // A fixed number is a legitimate set-up, but only once its owner knows.
    DanHaoSettings typed{values[docbox::Rule], values[docbox::Prefix], values[docbox::Suffix], values[docbox::Joiner],
                         values[docbox::Start]};
    // The preview is built from the typed elements because nothing has been stored yet, so the
    // question shows the number the new settings would give today. An empty question means there
    // is nothing to ask.
    const QString question = DocSettings::numberingQuestion(
        values[docbox::Rule], DanHaoRule::preview(typed, values[docbox::Rule], QDate::currentDate()),
        m_check[doccheck::EditableNumber]->isChecked());
    if (!question.isEmpty() && !askYesNo(question, QStringLiteral("询问"), this))
        return false;
    // All six values go in one call, as a rule makes sense only together with its elements.
    if (!store({{QStringLiteral("前缀"), values[docbox::Prefix]},
                {QStringLiteral("起始编号"), values[docbox::Start]},
                {QStringLiteral("后缀"), values[docbox::Suffix]},
                {QStringLiteral("连接符"), values[docbox::Joiner]},
                {QStringLiteral("组合规则"), values[docbox::Rule]},
                {QStringLiteral("可修改单号"), tick(m_check[doccheck::EditableNumber])}},
               QStringLiteral("XiuGaiCS")))
        return false;
    // The preview reads the stored values, which have just changed.
    showPreview();
    return true;
}

// Gathers all five formats before asking about blank ones, so the user gets one question for the
// whole tab. Blank formats are allowed after a yes and are stored as empty text.
bool DanJuSheZhi::saveFormats()
{
    SettingPairs pairs;
    QStringList empty;
    // Remembers where to put the focus after a no. If 单价 and 重量 are blank, empty lists both and
    // firstEmpty is 1, the price box. It is set whenever empty has an entry, so the index below is
    // valid.
    int firstEmpty = -1;
    for (int i = 0; i < doclist::FormatCount; ++i) {
        const QString format = m_combo[i]->currentText().trimmed();
        if (format.isEmpty()) {
            empty << QString::fromUtf8(kFormatLabels[i]);
            if (firstEmpty < 0)
                firstEmpty = i;
        }
        pairs.append({key(kFormatKeys[i]), format});
    }
    if (!empty.isEmpty() && !askYesNo(DocSettings::emptyFormatsQuestion(empty), QStringLiteral("询问"), this)) {
        m_combo[firstEmpty]->setFocus();
        return false;
    }
    // Takes the item's data, not the colour name shown, so an added 自定义 colour is saved by its
    // value as well.
    pairs.append({QStringLiteral("负数颜色"), m_color->currentData().toString()});
    pairs.append({QStringLiteral("金额四舍五入"), tick(m_check[doccheck::RoundAmount])});
    pairs.append({QStringLiteral("重量四舍五入"), tick(m_check[doccheck::RoundWeight])});
    return store(pairs, QStringLiteral("XiuGaiCS"));
}

bool DanJuSheZhi::saveDefaults()
{
    // Two choices are saved as text and the price rule as a position, matching how load reads each
    // of them.
    return store({{QStringLiteral("备注显示方式"), clean_input(m_combo[doclist::RemarkDefault]->currentText())},
                  {QStringLiteral("产品选择范围"), clean_input(m_combo[doclist::ProductRange]->currentText())},
                  {QStringLiteral("产品单价"), QString::number(m_combo[doclist::PriceRule]->currentIndex())}},
                 QStringLiteral("up_qt_cs"));
}

bool DanJuSheZhi::saveRemember()
{
    // Both switches are written on every save, so after the first one each has an explicit -1 or
    // 0.
    return store({{QStringLiteral("记忆客户"), tick(m_check[doccheck::RememberCustomer])},
                  {QStringLiteral("记忆产品"), tick(m_check[doccheck::RememberProduct])}},
                 QStringLiteral("set_JiYi"));
}

// Reads the chosen grid back into field rows and saves them together; lines selects the line grid,
// otherwise the header grid.
bool DanJuSheZhi::saveLayout(bool lines)
{
    QTableWidget* grid = m_grid[lines ? kLinesLayout : kHeaderLayout];
    QList<FieldLayoutRow> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        FieldLayoutRow f;
        f.xuHao = grid->item(r, FieldColumn)->data(Qt::UserRole).toLongLong();
        f.field = grid->item(r, FieldColumn)->text();
        // item() returns null for a cell that holds no item, which here stands for empty text. The
        // field and shown cells are used without this check, so fillLayout must create both for
        // every row.
        f.caption = grid->item(r, CaptionColumn) ? grid->item(r, CaptionColumn)->text() : QString();
        f.shown = grid->item(r, ShownColumn)->checkState() == Qt::Checked;
        f.width = grid->item(r, WidthColumn) ? grid->item(r, WidthColumn)->text() : QString();
        rows << f;
    }
    try {
        // Only the line grid reads its widths as numbers.
        DocSettings(m_db).saveFieldRows(lines ? kLineTable : kHeaderTable, rows, lines);
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("up_ZiDuan"), e.text() + QStringLiteral("\r\n本页的设置没有保存。"), this);
        return false;
    }
    // Reading the rows again shows what is now stored instead of what was typed.
    fillLayout(lines ? kLinesLayout : kHeaderLayout);
    saved();
    return true;
}

void DanJuSheZhi::help(const QString& text)
{
    prompt().message(text, QStringLiteral("帮助"), Prompt::Information, Prompt::Ok, this);
}

// The markers listed here repeat DanHaoGuiZe::tokens(), so a change to the tokens has to be
// carried into this text.
QString DanJuSheZhi::numberingHelp()
{
    return QStringLiteral(
        "送货单号按“组合规则”生成，规则中的标记换成：\r\n"
        "[CN] 客户编码　[YYYY] 四位年份　[YY] 两位年份　[MM] 月　[DD] 日\r\n"
        "[LINK] 连接符　[PRE] 前缀　[POST] 后缀　[NUM] 流水号\r\n"
        "标记要大写，其他文字原样保留。\r\n\r\n"
        "流水号从“起始编号”开始逐张加一，位数与起始编号相同（起始编号 001：001、002、003…）。"
        "规则中没有 [NUM] 时，每张新单据都得到同一个单号，需要开单时手动修改。\r\n\r\n"
        "“效果”按已保存的前缀、后缀、连接符和起始编号显示；改了这些后点“确定”保存，效果随之更新。");
}

// The example figure 1234.5678 is written out in the text, while the samples come from
// DocSettings::formatSample; both must name the same number.
QString DanJuSheZhi::formatsHelp()
{
    return QStringLiteral(
        "开单表格和打印的单据按这里的格式显示数量、单价、金额、单重和重量：\r\n"
        "#0 不带小数，#0.0 一位小数，#0.00 两位小数，依此类推；\r\n"
        "也可以直接输入格式，例如 #,##0.00 带千位分隔符；格式为空时按保存的原值显示。\r\n\r\n"
        "右边的范例是 1234.5678 按所选格式显示的样子。");
}

// The results of the saves are not needed here, since each save tells the user about its own
// outcome. The window stays open after a save so that other tabs can be edited.
void DanJuSheZhi::commandClick(int index)
{
    switch (index) {
    case doccmd::EditRule: editRule(); break;
    case doccmd::NumberingOk: saveNumbering(); break;
    case doccmd::FormatsOk: saveFormats(); break;
    // The argument picks the grid: true for the line columns, false for the header fields.
    case doccmd::LinesOk: saveLayout(true); break;
    case doccmd::HeaderOk: saveLayout(false); break;
    case doccmd::DefaultsOk: saveDefaults(); break;
    case doccmd::RememberOk: saveRemember(); break;
    case doccmd::NumberingHelp: help(numberingHelp()); break;
    case doccmd::FormatsHelp: help(formatsHelp()); break;
    case doccmd::NumberingCancel:
    case doccmd::FormatsCancel:
    case doccmd::LinesCancel:
    case doccmd::HeaderCancel:
    case doccmd::DefaultsCancel:
    // All six 取消 buttons end here, so unsaved edits on the other tabs are lost as well, while tabs
    // saved earlier stay saved.
    case doccmd::RememberCancel: reject(); break;
    default: break;
    }
}

} // namespace orl
