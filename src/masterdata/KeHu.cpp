/*
 * Lists customers with a live search, maintains them, and also serves other windows as a chooser.
 * Loads go through bind_list(), either straight from the search box or through jiazai(), which
 * also resets the title and answers the customer dialog's saved signal. Buttons arrive in
 * command1Click() by number, double-clicks through eventFilter() and pick(). The tag lY, set by
 * choose() and cleared by done(), decides whether a double-click returns the customer or opens it
 * for editing. Edit, delete and pick work on a record copied by currentCustomer().
 */
#include "masterdata/KeHu.h"

#include "masterdata/KeHuAdd.h"
#include "masterdata/ListReport.h"
#include "platform/grid/ListGrid.h"
#include "platform/prompt/Prompt.h"
#include "services/SheetExportDialog.h"
#include "services/Log.h"
#include "services/Permission.h"
#include "services/WindowRegistry.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace orl {

namespace {

const QString kArea = QStringLiteral("客户档案");

// A null and an invalid value both become an empty string, so the text fields of a record need no
// null handling. The column name is taken as UTF-8 because the headings are Chinese.
QString cellText(const ListGridModel& m, int row, const char* column)
{
    const QVariant v = m.value(row, QString::fromUtf8(column));
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

} // namespace

KeHu::KeHu(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KeHu"));
    setWindowTitle(QStringLiteral("客户档案"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(960, 600);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* frameLayout = new QVBoxLayout(frame);
    auto* bar = new QHBoxLayout;
    frameLayout->addLayout(bar);
    // A button's position here is its number everywhere: in m_command1, in its object name and in
    // the switch of command1Click(). barOrder changes only where it appears and must name each
    // number once, or a button would be left out of the layout.
    const QString captions[kButtonCount] = {
        QStringLiteral("新增"),     QStringLiteral("修改"),     QStringLiteral("删除"),
        QStringLiteral("导出EXCEL"), QStringLiteral("打印预览"), QStringLiteral("关闭"),
        QStringLiteral("刷新列表"), QStringLiteral("打印"),     QStringLiteral("从EXCEL导入")};
    // Order on the bar: the list commands, then output, then 关闭 last.
    const int barOrder[kButtonCount] = {0, 1, 2, 6, 3, 8, 4, 7, 5};
    for (int i = 0; i < kButtonCount; ++i) {
        m_command1[i] = new QPushButton(captions[i], frame);
        m_command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        m_command1[i]->setAutoDefault(false);
        // i is captured by value, so each button keeps its own number after the loop has ended.
        connect(m_command1[i], &QPushButton::clicked, this, [this, i] { command1Click(i); });
    }
    for (int i : barOrder)
        bar->addWidget(m_command1[i]);
    bar->addStretch();

    auto* searchRow = new QHBoxLayout;
    m_label1 = new QLabel(QStringLiteral("查找条件："), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setMinimumWidth(110);
    m_text1 = new QLineEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setFixedWidth(240);
    m_label2 = new QLabel(QStringLiteral("输入名称或拼音码,查询"), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    searchRow->addWidget(m_label1);
    searchRow->addWidget(m_text1);
    searchRow->addWidget(m_label2);
    searchRow->addStretch();
    frameLayout->addLayout(searchRow);

    m_grid = new ListGrid(this);
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->gridModel()->setAlternatingColors(QColor(Qt::white), QColor(242, 242, 242));
    // A scroll area receives mouse events on its viewport, not on the view itself, so the filter
    // has to sit there. The header is watched on both.
    m_grid->viewport()->installEventFilter(this);
    m_grid->horizontalHeader()->viewport()->installEventFilter(this);
    m_grid->horizontalHeader()->installEventFilter(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(frame);
    outer->addWidget(m_grid, 1);

    // Live search: every change of the text reloads the list; the caption
    // stays as it is.
    connect(m_text1, &QLineEdit::textChanged, this, [this](const QString& text) { bind_list(text); });

    // Comes last because it reads the search box and fills the grid, which must both exist by
    // then.
    jiazai();
}

KeHu::~KeHu() = default;

QPushButton* KeHu::command1(int index) const
{
    return index >= 0 && index < kButtonCount ? m_command1[index] : nullptr;
}

// Typing in the search box bypasses this method and leaves the title alone. A refresh or a save
// comes through here and sets 客户档案列表 again, even over the title given by choose().
void KeHu::jiazai()
{
    setWindowTitle(QStringLiteral("客户档案列表"));
    bind_list(m_text1->text());
}

// Shows the customers matching the search text and their number. A query
// that fails leaves the previous list and count on screen.
void KeHu::bind_list(const QString& searchText)
{
    const BoundSql q = KeHuStore::listQuery(searchText);
    // Only the SQL text is kept here; the search values travel separately in q.params.
    strListSql = q.sql;
    if (!m_grid->bind(conn(), q.sql, q.params))
        return;
    // The grid reads the rows in blocks; the count comes from the database
    // unless the first block already held the whole result.
    ListGridModel* model = m_grid->gridModel();
    // rowCount() covers just the rows read so far: if the first block held 200 of 1500 matches it
    // would give 200, and the count query with the same search text supplies 1500.
    int count = model->rowCount();
    if (!model->isComplete()) {
        try {
            count = KeHuStore(conn()).count(searchText);
        } catch (const DbError& e) {
            // The list is shown; only its count keeps the last figure.
            write_log(QStringLiteral("KeHu"), QStringLiteral("bind_list"), e.text());
            return;
        }
    }
    // Takes the place of the starting text 查找条件：, which is therefore seen only until the first
    // count succeeds.
    m_label1->setText(QString::number(count) + QStringLiteral("条记录"));
}

// onPick runs from pick() while the picker is still open, and is not called if the operator closes
// it without choosing. A window created here is destroyed on return.
void KeHu::choose(const QString& tag, QWidget* parent, const std::function<void(const KeHuRecord&)>& onPick)
{
    // The registered single instance when there is one; a window of its own
    // otherwise (a program part without the window catalogue).
    std::unique_ptr<KeHu> local;
    KeHu* picker = windows().get<KeHu>(QStringLiteral("KeHu"), parent);
    if (!picker) {
        local = std::make_unique<KeHu>(parent);
        picker = local.get();
    }
    // Set once the window exists, because its constructor ends in jiazai(), which would overwrite
    // the title.
    picker->setWindowTitle(QStringLiteral("双击，选择并返回"));
    picker->lY = tag;
    connect(picker, &KeHu::customerPicked, picker, onPick);
    if (local)
        local->exec();
    else
        windows().showModal(QStringLiteral("KeHu"), parent);
}

// Only these three tags turn a double-click into a choice. A caller passing another tag to
// choose() would get the edit dialog instead, so a new caller's tag has to be added here.
bool KeHu::isPicker() const
{
    return lY == QLatin1String("SongHuoDan") || lY == QLatin1String("ChaXunTJ") ||
           lY == QLatin1String("DanJiaByKeHuAdd");
}

// Empty only when the list has no rows. With no current row the negative index becomes 0 and the
// first customer is taken, so commands work before anything was clicked. The column names must
// match those the list query returns.
std::optional<KeHuRecord> KeHu::currentCustomer() const
{
    const ListGridModel& m = *m_grid->gridModel();
    if (m.rowCount() == 0)
        return std::nullopt;
    const int row = qMax(0, m_grid->currentRow());
    KeHuRecord c;
    c.id = m.value(row, QStringLiteral("编号")).toLongLong();
    c.code = cellText(m, row, "客户编码");
    c.name = cellText(m, row, "客户名称");
    c.address = cellText(m, row, "地址");
    c.contact = cellText(m, row, "联系人");
    c.phone = cellText(m, row, "联系电话");
    c.vehicle = cellText(m, row, "送货车号");
    c.salesperson = cellText(m, row, "业务员");
    c.payment = cellText(m, row, "付款方式");
    c.fax = cellText(m, row, "传真");
    c.email = cellText(m, row, "email");
    c.mobile = cellText(m, row, "手机");
    c.remark = cellText(m, row, "备注");
    c.initials = cellText(m, row, "拼音码");
    c.shortName = cellText(m, row, "简称");
    c.kind = cellText(m, row, "客户类型");
    return c;
}

// A double-click anywhere on the list (a cell, the header row, the empty
// area below the rows) acts on the current row.
bool KeHu::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the double-click, so the grid and its header do not act on it as
    // well. The comparisons need m_grid, which the constructor sets before it installs the
    // filters.
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == m_grid->viewport() || watched == m_grid->horizontalHeader() ||
         watched == m_grid->horizontalHeader()->viewport())) {
        pick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void KeHu::pick()
{
    const std::optional<KeHuRecord> c = currentCustomer();
    if (!c)
        return;
    if (!isPicker()) {
        edit_customer();
        return;
    }
    // Stored before the signal, so a connected function can already rely on it. accept() comes
    // last because it leads to done(), which clears lY.
    m_picked = c;
    emit customerPicked(*c);
    accept();
}

// Accepting, rejecting and closing the window all end here, so an instance shown again later does
// not remain a picker. The base call goes first, so lY is still set for whatever its signals
// trigger.
void KeHu::done(int result)
{
    QDialog::done(result);
    lY.clear();
}

void KeHu::add_customer()
{
    KeHuAdd dialog(this);
    // The dialog is a local object, so this pointer is valid only until exec() returns and is
    // cleared right after.
    m_dialog = &dialog;
    dialog.command1(entrydlgcmd::Save)->setVisible(true);
    dialog.command1(entrydlgcmd::Cancel)->setVisible(true);
    dialog.command1(entrydlgcmd::SaveChanges)->setVisible(false);
    // A new customer has no number yet, so the box shows a wording instead of an id.
    dialog.setBoxText(customerbox::Id, QStringLiteral("自动生成"));
    connect(&dialog, &KeHuAdd::saved, this, &KeHu::jiazai);
    dialog.exec();
    m_dialog = nullptr;
}

// Opens the customer dialog on the current customer. The right 修改 is
// checked by the dialog when it saves.
void KeHu::edit_customer()
{
    const std::optional<KeHuRecord> c = currentCustomer();
    if (!c)
        return;
    KeHuAdd dialog(this);
    m_dialog = &dialog;
    dialog.setWindowTitle(QStringLiteral("修改客户资料"));
    // The reverse of add_customer(): here SaveChanges is offered and Save is hidden, so the dialog
    // has one way to store.
    dialog.command1(entrydlgcmd::Save)->setVisible(false);
    dialog.command1(entrydlgcmd::SaveChanges)->setVisible(true);
    dialog.setBoxText(customerbox::Id, c->idText());
    // The name first: it recomputes the initials, which the stored ones then replace.
    dialog.setBoxText(customerbox::Name, c->name);
    dialog.setBoxText(customerbox::Pinyin, c->initials);
    dialog.setBoxText(customerbox::Address, c->address);
    dialog.setBoxText(customerbox::Contact, c->contact);
    dialog.setBoxText(customerbox::Phone, c->phone);
    // These three are combo boxes; on one that is not editable, setCurrentText() only selects an
    // entry already in its list.
    dialog.combo1(customerlist::Vehicle)->setCurrentText(c->vehicle);
    dialog.combo1(customerlist::Salesman)->setCurrentText(c->salesperson);
    dialog.combo1(customerlist::Payment)->setCurrentText(c->payment);
    dialog.setBoxText(customerbox::Email, c->email);
    dialog.setBoxText(customerbox::Fax, c->fax);
    dialog.setBoxText(customerbox::Mobile, c->mobile);
    dialog.setBoxText(customerbox::Remark, c->remark);
    dialog.setBoxText(customerbox::ShortName, c->shortName);
    dialog.setBoxText(customerbox::Code, c->code);
    connect(&dialog, &KeHuAdd::saved, this, &KeHu::jiazai);
    dialog.exec();
    m_dialog = nullptr;
}

// False when nothing was deleted (after saying why, if it failed).
bool KeHu::del()
{
    const std::optional<KeHuRecord> c = currentCustomer();
    if (!c)
        return false;
    try {
        // The customer is identified by the record's id, not by the customer code shown in the
        // list.
        KeHuStore(conn()).remove(c->id);
        return true;
    } catch (const DbError& e) {
        prompt().message(QStringLiteral("出错了，位置是KeHu.frm，过程是del") + e.text(), QString(),
                         Prompt::NoIcon, Prompt::Ok, this);
        return false;
    }
}

void KeHu::delete_customer()
{
    if (prompt().message(QStringLiteral("确实要删除此客户吗？"), QStringLiteral("提示"), Prompt::Information,
                         Prompt::YesNo, this) != Prompt::AnswerYes)
        return;
    // After a database error the operator sees two messages, the reason from del() and then this
    // one, and the list is not reloaded.
    if (!del()) {
        prompt().message(QStringLiteral("操作失败"), QString(), Prompt::Exclamation, Prompt::Ok, this);
        return;
    }
    prompt().message(QStringLiteral("删除成功"), QString(), Prompt::NoIcon, Prompt::Ok, this);
    jiazai();
}

// The report gets the search text rather than the grid's rows, so it is built from the same
// condition the list was loaded with.
void KeHu::DaYin(bool preview)
{
    ListReport job(conn(), ListReport::Customers, m_text1->text());
    if (preview)
        job.preview(this);
    else
        job.print(true, this);
}

void KeHu::command1Click(int index)
{
    // Errors thrown by the commands are caught here, since an exception must not leave a slot into
    // Qt's event loop.
    try {
        switch (index) {
        case masterlistcmd::Add:
            // The right is named 增加, although the button itself reads 新增.
            if (checkRightOrRefuse(kArea, QStringLiteral("增加"), this))
                add_customer();
            break;
        case masterlistcmd::Edit:
            if (checkRightOrRefuse(kArea, QStringLiteral("修改"), this))
                edit_customer();
            break;
        case masterlistcmd::Delete:
            // The right is checked before the rows, so a missing right is refused even on an empty
            // list. The row count keeps delete_customer() from asking about a customer that is not
            // there and then reporting a failure.
            if (checkRightOrRefuse(kArea, QStringLiteral("删除"), this) && m_grid->rowCount() > 0)
                delete_customer();
            break;
        case masterlistcmd::Export:
            exportGridToExcel(*m_grid, QStringLiteral("客户资料列表.xls"), QStringLiteral("KeHu"), this);
            break;
        case masterlistcmd::Preview:
            DaYin(true);
            break;
        case masterlistcmd::Close:
            reject();
            break;
        case masterlistcmd::Refresh:
            jiazai();
            break;
        case masterlistcmd::Print:
            DaYin(false);
            break;
        case masterlistcmd::Import:
            // The customer importer; the list is not reloaded afterwards.
            windows().showModal(QStringLiteral("DaoRuKeHuExcel"), this);
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        // A DbError gives its message through text(); for other exceptions what() is read as
        // UTF-8.
        const auto* db = dynamic_cast<const DbError*>(&e);
        prompt().message(QStringLiteral("出错了位置是KeHu.frm  ") +
                             (db ? db->text() : QString::fromUtf8(e.what())),
                         QString(), Prompt::NoIcon, Prompt::Ok, this);
    }
}

} // namespace orl
