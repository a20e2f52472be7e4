/*
 * Runs the dialog that lists the print formats, imports them from local files, deletes them, saves
 * them to the template folder and picks the default. The grid is filled from the database, and
 * after an import or a delete load_list and show_MoRen run again, in that order, because the
 * colouring reads the loaded rows. A ticked default lives only in the grid until the dialog
 * closes, when done() has insert_MoRen write it. Import steps share the path box and m_importTold,
 * from which load_new_gs works out how an import ended.
 */
#include "notes/GeShiGL.h"

#include "notes/FormatStore.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "platform/paths/PickedFile.h"
#include "platform/prompt/Prompt.h"
#include "services/FolderServices.h"
#include "services/Log.h"
#include "services/MainModule.h"
#include "services/WindowRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {
const QString kSource = QStringLiteral("GeShiGL");
// Positions in the select of load_list. Column 0 is 编号, which delete, save and the default marks
// read to find the database row.
constexpr int kNameColumn = 1;   // 格式名称
constexpr int kMarkColumn = 2;   // 默认
}

GeShiGL::GeShiGL(QWidget* parent) : GeShiGL(conn(), parent) {}

GeShiGL::GeShiGL(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(kSource);
    setWindowTitle(QStringLiteral("打印格式管理"));
    resize(520, 400);

    auto* heading = new QLabel(QStringLiteral("目前已有的格式列表"), this);
    heading->setObjectName(QStringLiteral("Label"));
    m_grid1 = new ListGrid(this);
    m_grid1->setObjectName(QStringLiteral("Grid1"));
    connect(m_grid1, &ListGrid::checkClicked, this, &GeShiGL::onCheckClicked);
    auto* note = new QLabel(QStringLiteral("红色为当前默认格式。"), this);
    note->setObjectName(QStringLiteral("Label1"));
    m_txtFilePath = new QLineEdit(this);
    m_txtFilePath->setObjectName(QStringLiteral("txtFilePath"));
    m_txtFilePath->setReadOnly(true);

    auto* buttons = new QHBoxLayout;
    const QStringList captions{QStringLiteral("打开本地格式"), QStringLiteral("删除"), QStringLiteral("保存为文档"),
                               QStringLiteral("下载最新格式")};
    // The position in captions is the index handed to commandClick, so the captions must stay in
    // the order of the formatcmd values.
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QPushButton(captions.at(i), this);
        b->setObjectName(QStringLiteral("Command_%1").arg(i));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // trigger one of them, such as the delete button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { commandClick(i); });
        m_command.insert(i, b);
        buttons->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_grid1, 1);
    layout->addWidget(note);
    layout->addWidget(m_txtFilePath);
    layout->addLayout(buttons);

    // The list must be loaded before show_MoRen, which would otherwise find no rows to colour and
    // no names to fit the column to.
    init_grid();
    load_list();
    show_MoRen();
}

GeShiGL::~GeShiGL() = default;

void GeShiGL::init_grid()
{
    m_grid1->setDataRowHeight(13);
    m_grid1->setHeaderRowHeight(17);
    m_grid1->gridModel()->setAlternatingColors(Qt::white, QColor(242, 242, 242));
}

void GeShiGL::load_list()
{
    m_grid1->gridModel()->setCheckBoxColumn(QStringLiteral("默认"));
    QString error;
    // fetchAll is tried only after a successful bind, so error holds the text of the step that
    // failed. All rows are needed, not just the visible ones: insert_MoRen clears every stored
    // mark and restores only those it finds in the grid.
    if (!m_grid1->bind(m_db, QStringLiteral("select 编号,格式名称,默认 from DT_打印格式 order by 编号 desc"), {}, &error)
        || !m_grid1->gridModel()->fetchAll(&error))
        showError(kSource, QStringLiteral("load_list"), error, this);
}

void GeShiGL::show_MoRen()
{
    ListGridModel* model = m_grid1->gridModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->text(row, kMarkColumn) == QLatin1String("1"))
            model->setRowLook(row, RowLook{QColor(255, 0, 0), true, 9});
    }
    // The names in full, the default's in bold too ("送货单(不含价格)" as
    // shipped); the user may narrow the column afterwards.
    m_grid1->resizeColumnToContents(kNameColumn);
}

// Makes the check boxes behave as a single choice: ticking one row empties the mark of all others.
// Unticking is left alone, so it is possible to have no default. Nothing is stored here.
void GeShiGL::onCheckClicked(int row, int column, bool checked)
{
    if (column != kMarkColumn || !checked)
        return;
    PaintSuspender suspend(*m_grid1);
    ListGridModel* model = m_grid1->gridModel();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (r == row)
            continue;
        model->setText(r, kMarkColumn, QString());
        // Takes the red, bold look off the row that was the default before.
        model->setRowLook(r, RowLook{QColor(0, 0, 0), false, 9});
    }
}

void GeShiGL::commandClick(int index)
{
    switch (index) {
    case formatcmd::OpenLocal: {
        // Emptied first, so a cancelled file choice leaves no earlier path in the box.
        m_txtFilePath->clear();
        const QString path = prompt().openFile(QStringLiteral("全部格式文件"), QString(),
                                               QStringLiteral("全部格式文件 (*)"), this);
        if (path.isEmpty())
            return;
        m_txtFilePath->setText(path);
        // A folder, a pipe or a device is refused by name before anything
        // opens it.
        QString refused;
        if (!checkPickedFile(path, &refused)) {
            prompt().message(refused, QStringLiteral("提示"), Prompt::Exclamation, Prompt::Ok, this);
            return;
        }
        // A false result needs no message here; the import steps show their own errors, and a
        // declined replacement is the user's choice.
        if (load_new_gs(path.trimmed()))
            prompt().message(QStringLiteral("加载成功！"), QStringLiteral("提示"), Prompt::NoIcon, Prompt::Ok, this);
        break;
    }
    case formatcmd::Delete: deleteCurrent(); break;
    case formatcmd::SaveAsFile: save_GeShi_file(); break;
    case formatcmd::Download: windows().showModal(QStringLiteral("XiaZaiGeShi"), this); break;
    default: break;
    }
}

// Runs importFile and sorts its failures for the caller. m_importTold is reset first and set by
// any step that shows a message: a database error therefore ends as FailedTold, an empty file as
// FailedSilent. end may be null when the caller needs only the bool.
bool GeShiGL::load_new_gs(const QString& path, ImportEnd* end)
{
    m_importTold = false;
    ImportEnd how = ImportEnd::Loaded;
    const bool ok = importFile(path, &how);
    // Declined is set by importFile itself and must not be overwritten, because a refusal to
    // replace is not a failure.
    if (!ok && how != ImportEnd::Declined)
        how = m_importTold ? ImportEnd::FailedTold : ImportEnd::FailedSilent;
    if (end)
        *end = how;
    return ok;
}

// Decides between adding and replacing by looking up the name taken from the path. It writes to
// how only for a declined replacement; other outcomes are told by the return value and
// m_importTold.
bool GeShiGL::importFile(const QString& path, ImportEnd* how)
{
    // readImportFile takes the path from this box and not from a parameter, so it has to be filled
    // before insert_file or upGeShiFile runs.
    m_txtFilePath->setText(path);
    const QString name = formatNameOfFile(path);
    // A blank path passes this check on purpose of the message: readImportFile then says that no
    // file was chosen, instead of an error about an unusable name.
    if (!path.trimmed().isEmpty() && !isSafeFormatName(name)) {
        m_importTold = true;
        showError(kSource, QStringLiteral("load_new_gs"),
                  QStringLiteral("格式名称“%1”不能用作文件名").arg(name), this);
        return false;
    }
    std::optional<PrintFormat> existing;
    try {
        existing = FormatStore(m_db).findByName(name);
    } catch (const DbError& e) {
        m_importTold = true;
        showError(kSource, QStringLiteral("load_new_gs"), e.text(), this);
        return false;
    }
    bool ok = false;
    if (existing) {
        if (prompt().message(QStringLiteral("该格式名称已经存在，是否替换掉？"), QStringLiteral("询问"),
                             Prompt::Exclamation, Prompt::YesNo, this)
            != Prompt::AnswerYes) {
            *how = ImportEnd::Declined;
            return false;  // the import is abandoned: names stay unique
        }
        ok = upGeShiFile(name);
        init_grid();
    } else {
        ok = insert_file(name);
    }
    // The grid is reloaded whether or not the write succeeded, and the new rows need their colours
    // again.
    load_list();
    show_MoRen();
    return ok;
}

// Returns the bytes of the file named in the path box, or nullopt when the import cannot go on.
// procedure is the name under which an open error is reported. m_importTold is set only on the
// paths that show a message.
std::optional<QByteArray> GeShiGL::readImportFile(const QString& procedure)
{
    const QString path = m_txtFilePath->text().trimmed();
    if (path.isEmpty()) {
        m_importTold = true;
        prompt().message(QStringLiteral("未选择文件.!!"), QStringLiteral("保存出错"), Prompt::Information, Prompt::Ok,
                         this);
        return std::nullopt;
    }
    QFile f;
    // A path that is missing or is no regular file ends quietly, before an attempt to open it;
    // load_new_gs reports this as FailedSilent.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QString refused;
    if (!openPickedFile(path, f, &refused)) {
        m_importTold = true;
        showError(kSource, procedure, QStringLiteral("插入格式文件出错,") + refused, this);
        return std::nullopt;
    }
    QByteArray bytes = f.readAll();
    // An empty file is not imported, and an unsuccessful read that yields no bytes ends the same
    // way.
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

bool GeShiGL::insert_file(const QString& name)
{
    const std::optional<QByteArray> bytes = readImportFile(QStringLiteral("insert_file"));
    if (!bytes)
        return false;
    try {
        FormatStore(m_db).insert(name, *bytes);
    } catch (const DbError& e) {
        m_importTold = true;
        showError(kSource, QStringLiteral("insert_file"), QStringLiteral("插入格式文件出错,") + e.text(), this);
        return false;
    }
    return true;
}

bool GeShiGL::upGeShiFile(const QString& name)
{
    const std::optional<QByteArray> bytes = readImportFile(QStringLiteral("upGeShiFile"));
    if (!bytes)
        return false;
    try {
        // replace looks the name up again, and the row may have gone while the question was open.
        // Throwing here sends that case through the same message as a database error.
        if (!FormatStore(m_db).replace(name, *bytes))
            throw DbError(QStringLiteral("没有找到格式“%1”").arg(name));
    } catch (const DbError& e) {
        m_importTold = true;
        showError(kSource, QStringLiteral("upGeShiFile"), QStringLiteral("插入格式文件出错,") + e.text(), this);
        return false;
    }
    return true;
}

void GeShiGL::deleteCurrent()
{
    if (prompt().message(QStringLiteral("删除后不能恢复！\r\n\r\n确定要删除吗？"), QStringLiteral("提示"),
                         Prompt::Exclamation, Prompt::YesNo, this)
        != Prompt::AnswerYes)
        return;
    // Without a current row the first one is taken: max(-1, 0) is 0. An empty grid gives -1 and
    // ends the method.
    const int row = m_grid1->rowCount() > 0 ? std::max(m_grid1->currentRow(), 0) : -1;
    if (row < 0)
        return;
    try {
        // False means the row no longer existed; the method then ends without the success message.
        if (!FormatStore(m_db).remove(m_grid1->gridModel()->value(row, 0).toLongLong()))
            return;
    } catch (const DbError& e) {
        write_log(kSource, QStringLiteral("deleteCurrent"), e.text());
        return;
    }
    load_list();
    show_MoRen();
    prompt().message(QStringLiteral("操作成功！"), QStringLiteral("提示"), Prompt::Information, Prompt::Ok, this);
}

// Writes the stored template of the current row to a file in the template folder. The format is
// read again from the database by its 编号, so the name and bytes are the stored ones and not what
// the grid shows.
void GeShiGL::save_GeShi_file()
{
    const int row = m_grid1->rowCount() > 0 ? std::max(m_grid1->currentRow(), 0) : -1;
    std::optional<PrintFormat> format;
    std::optional<QByteArray> bytes;
    try {
        if (row >= 0) {
            FormatStore store(m_db);
            format = store.find(m_grid1->gridModel()->value(row, 0).toLongLong());
            if (format)
                bytes = store.readFile(format->id);
        }
    } catch (const DbError& e) {
        // Reported below as a format that was not found.
        write_log(kSource, QStringLiteral("save_GeShi_file"), e.text());
        format.reset();
    }
    // A format whose blob is empty or Null still has a value in bytes, so it passes and is written
    // as an empty file.
    if (!format || !bytes) {
        prompt().message(QStringLiteral("没有找到格式"), QStringLiteral("错误"), Prompt::Exclamation, Prompt::Ok, this);
        return;
    }
    auto failed = [this](const QString& why) {
        prompt().message(QStringLiteral("保存失败！,") + why, QStringLiteral("提示"), Prompt::Critical, Prompt::Ok,
                         this);
    };
    const QString folder = mainState().strTemplatePath;
    // The name is checked before create_Folder, so an unusable name does not leave a new folder
    // behind.
    const QString path = workingFilePath(folder, format->name);
    if (path.isEmpty()) {
        failed(QStringLiteral("格式名称“%1”不能用作文件名").arg(format->name));
        return;
    }
    if (!create_Folder(folder)) {
        failed(QStringLiteral("无法创建文件夹“%1”").arg(folder));
        return;
    }
    if (QFileInfo::exists(path)
        && prompt().message(QStringLiteral("文件“%1”已经存在，是否替换？").arg(path), QStringLiteral("确认文件替换"),
                            Prompt::Question, Prompt::YesNo, this)
               != Prompt::AnswerYes) {
        prompt().message(QStringLiteral("Operation Failed"), QString(), Prompt::NoIcon, Prompt::Ok, this);
        failed(QStringLiteral("操作已取消"));
        return;
    }
    QString error;
    if (!writeWholeFile(path, *bytes, &error)) {
        failed(error);
        return;
    }
    prompt().message(QStringLiteral("格式保存成功！"), QStringLiteral("操作成功"), Prompt::NoIcon, Prompt::Ok, this);
}

// Stores the ticks as the default marks and tells done() whether the dialog may close. If several
// rows were already marked and none was clicked, all of them are written back as they were.
bool GeShiGL::insert_MoRen()
{
    QList<qint64> ticked;
    const ListGridModel* model = m_grid1->gridModel();
    if (model->columnCount() > kMarkColumn) {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->text(row, kMarkColumn) == QLatin1String("1"))
                ticked << model->value(row, 0).toLongLong();
        }
    }
    try {
        FormatStore(m_db).setDefaultMarks(ticked);
    } catch (const DbError& e) {
        const QString text = errorText(kSource, QStringLiteral("insert_MoRen"), e.text())
                             + QStringLiteral("\r\n\r\n默认格式没有保存，原来的默认格式不变。是否仍然关闭窗口？");
        // Yes closes the dialog without the new default; any other answer gives false and keeps it
        // open with the ticks intact.
        return prompt().message(text, QStringLiteral("提示"), Prompt::Critical, Prompt::YesNo, this)
               == Prompt::AnswerYes;
    }
    return true;
}

// QDialog's accept and reject both end here, and so do Esc and the close box, which makes this the
// one place to store the default. Returning before QDialog::done keeps the dialog open.
void GeShiGL::done(int result)
{
    if (!insert_MoRen())
        return;
    QDialog::done(result);
}

} // namespace orl
