/*
 * Lets the user choose a print format stored in the database and writes its template to disk,
 * where a print job can load it. jk2 is the way in: a default format goes straight to tiquFile,
 * and without one the dialog runs and its confirm branch calls the same tiquFile. The chosen name
 * travels back through the dialog object, while the price flag goes through a file-level variable
 * that outlives the dialog.
 */
#include "notes/GeShiList.h"

#include "notes/FormatStore.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "platform/prompt/Prompt.h"
#include "services/FolderServices.h"
#include "services/MainModule.h"
#include "services/NotProvided.h"
#include "services/Settings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {
// Serves both as the dialog's object name and as the source name in most of the error messages
// here.
const QString kSource = QStringLiteral("GeShiList");
// Kept for the life of the program: the flag of the last confirmed choice.
QString g_chosenFlag;
}

GeShiList::GeShiList(QWidget* parent) : GeShiList(conn(), parent) {}

GeShiList::GeShiList(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(kSource);
    setWindowTitle(QStringLiteral("格式选择"));
    resize(420, 360);

    m_grid1 = new ListGrid(this);
    m_grid1->setObjectName(QStringLiteral("Grid1"));
    m_grid1->setDataRowHeight(13);
    m_grid1->setHeaderRowHeight(17);
    // The clicked cell is ignored; commandClick reads the grid's current row instead, so a
    // double-click and 确定 share one path.
    connect(m_grid1, &ListGrid::cellDoubleClicked, this, [this](int, int) { commandClick(pickformatcmd::Ok); });

    m_check = new QCheckBox(QStringLiteral("不显示单价"), this);
    m_check->setObjectName(QStringLiteral("SSCheck"));
    auto* hint = new QLabel(QStringLiteral("选择格式后，双击或点击“确定”"), this);
    hint->setObjectName(QStringLiteral("Label1"));
    m_label3 = new QLabel(this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    // Offered by the window without a function.
    auto* more = new QPushButton(QStringLiteral("更多送货单格式"), this);
    more->setObjectName(QStringLiteral("SSCommand2"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press this
    // one.
    more->setAutoDefault(false);
    markNotProvided(more);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_check);
    buttons->addStretch(1);
    // The loop relies on Ok and Cancel being consecutive (0 and 1). Each lambda captures i by
    // value, because the loop variable is gone when the click arrives.
    for (int i = pickformatcmd::Ok; i <= pickformatcmd::Cancel; ++i) {
        auto* b = new QPushButton(i == pickformatcmd::Ok ? QStringLiteral("确定") : QStringLiteral("取消"), this);
        b->setObjectName(QStringLiteral("Command_%1").arg(i));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { commandClick(i); });
        m_command.insert(i, b);
        buttons->addWidget(b);
    }
    auto* footer = new QHBoxLayout;
    footer->addWidget(m_label3);
    footer->addStretch(1);
    footer->addWidget(more);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_grid1, 1);
    layout->addLayout(footer);
    layout->addLayout(buttons);

    // Load: check box from the setting, then the list.
    m_check->setChecked(getDaYinCanShu(m_db, QStringLiteral("显示单价")) == QLatin1String("-1"));
    load_list();
}

GeShiList::~GeShiList() = default;

void GeShiList::load_list()
{
    int count = 0;
    QString error;
    if (m_grid1->bind(m_db, QStringLiteral("select 编号,格式名称 from DT_打印格式 order by 编号 desc"))) {
        // fetchAll runs before rowCount so that the label counts the complete result, not just the
        // rows loaded so far.
        const bool whole = m_grid1->gridModel()->fetchAll(&error);
        count = m_grid1->rowCount();
        // A twip is 1/1440 inch, so 6 * 120 = 720 twips is half an inch and 30 * 120 = 3600 is two
        // and a half.
        m_grid1->setColumnWidthTwips(0, 6 * 120);
        m_grid1->setColumnWidthTwips(1, 30 * 120);
        if (!whole) {
            // Not a count of the formats: say so instead of a number.
            m_label3->clear();
            showError(QStringLiteral("GeShiList"), QStringLiteral("load_list"), error, this);
            return;
        }
    }
    m_label3->setText(QStringLiteral("目前共") + QString::number(count) + QStringLiteral("种格式"));
}

// 确定 on an empty list, or an index that is neither button, does nothing and leaves the dialog
// open.
void GeShiList::commandClick(int index)
{
    if (index == pickformatcmd::Cancel) {
        m_chosenName.clear();
        reject();
        return;
    }
    if (index != pickformatcmd::Ok || m_grid1->rowCount() == 0)
        return;
    // A negative current row is raised to 0, so confirming with no current row takes the first
    // one, which has the highest 编号 because the list is sorted descending.
    const int row = std::max(m_grid1->currentRow(), 0);
    const qint64 id = m_grid1->gridModel()->value(row, 0).toLongLong();
    // The file is written before anything is recorded. If that fails the dialog stays open for
    // another choice, and neither the name nor the flag changes.
    if (!tiquFile(m_db, id, this))
        return;
    m_chosenName = m_grid1->text(row, 1).trimmed();
    g_chosenFlag = m_check->isChecked() ? QStringLiteral("-1") : QStringLiteral("0");
    accept();
}

// Reads the format completely before touching the disk, so a database error leaves an existing
// working file as it was.
bool GeShiList::tiquFile(Database& db, qint64 id, QWidget* parent)
{
    try {
        FormatStore store(db);
        const std::optional<PrintFormat> format = store.find(id);
        // The content is read only when the row exists; a missing row and missing content both end
        // in the same message.
        const std::optional<QByteArray> bytes = format ? store.readFile(id) : std::nullopt;
        if (!format || !bytes) {
            prompt().message(QStringLiteral("没有找到格式"), QStringLiteral("错误"), Prompt::Exclamation, Prompt::Ok,
                             parent);
            return false;
        }
        const QString folder = mainState().strTemplatePath;
        const QString path = workingFilePath(folder, format->name);
        if (path.isEmpty()) {
            showError(kSource, QStringLiteral("tiquFile"),
                      QStringLiteral("格式名称“%1”不能用作文件名").arg(format->name), parent);
            return false;
        }
        if (!create_Folder(folder)) {
            showError(kSource, QStringLiteral("tiquFile"), QStringLiteral("无法创建文件夹“%1”").arg(folder), parent);
            return false;
        }
        QString error;
        if (!writeWholeFile(path, *bytes, &error)) {
            showError(kSource, QStringLiteral("WriteFile"), error, parent);
            return false;
        }
        return true;
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("tiquFile"), e.text(), parent);
        return false;
    }
}

// Despite the setting's name, "-1" means that prices are hidden, matching the 不显示单价 check box. Any
// other text, an empty one included, becomes "0".
QString GeShiList::get_XSDanJia(Database& db)
{
    return getDaYinCanShu(db, QStringLiteral("显示单价")) == QLatin1String("-1") ? QStringLiteral("-1")
                                                                                  : QStringLiteral("0");
}

QString GeShiList::lastChosenFlag()
{
    return g_chosenFlag;
}

void GeShiList::jk2(QWidget* a, QString& strGeShi, QString& XSDanJia)
{
    jk2(conn(), a, strGeShi, XSDanJia);
}

void GeShiList::jk2(Database& db, QWidget* a, QString& strGeShi, QString& XSDanJia)
{
    strGeShi.clear();
    std::optional<PrintFormat> def;
    try {
        def = FormatStore(db).defaultFormat();
    } catch (const DbError& e) {
        // After a failed lookup def stays empty, so the user is told and then gets the list to
        // choose from.
        showError(kSource, QStringLiteral("getMoRen"), e.text(), a);
    }
    if (def) {
        if (tiquFile(db, def->id, a)) {
            strGeShi = def->name.trimmed();
            XSDanJia = get_XSDanJia(db);
        }
        // Returns even when tiquFile failed: the picker is not offered in place of a default
        // format that could not be written.
        return;
    }
    GeShiList dialog(db, a);
    dialog.exec();
    strGeShi = dialog.chosenName();
    // After a cancel this is still the flag of an earlier confirmed choice, so the caller has to
    // recognise the cancel by the empty strGeShi.
    XSDanJia = g_chosenFlag;
}

} // namespace orl
