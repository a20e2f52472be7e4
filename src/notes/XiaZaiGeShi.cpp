/*
 * Fetches a list of print formats, shows it in a grid and imports the format the user
 * double-clicks. get_format_list starts a fetch that runs in the background, and onPage adds the
 * rows when it ends; because onPage appends, init_grid has to empty the grid before each fetch.
 * downloadfile stores the chosen file under the template folder and passes it to the format
 * manager. While m_needRefresh is set, showing or reactivating the window fetches the list by
 * itself; a download clears it.
 */
#include "notes/XiaZaiGeShi.h"

#include "notes/FormatListPage.h"
#include "notes/FormatStore.h"
#include "notes/GeShiGL.h"
#include "platform/net/Downloader.h"
#include "platform/net/MakerHost.h"
#include "platform/paths/AppFolder.h"
#include "platform/prompt/Prompt.h"
#include "platform/report/ReportTemplate.h"
#include "services/FolderServices.h"
#include "services/MainModule.h"
#include "services/TextServices.h"
#include "services/XiaZaiUP.h"

#include <QDir>
#include <QFile>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orl {

namespace {
const QString kSource = QStringLiteral("XiaZaiGeShi");

// A downloaded format takes the place of a file only when it loads as a
// template; formats are a few KB, so a file far larger is not one.
bool loadsAsTemplate(const QString& file, QString* why)
{
    // The size is tested before readAll, so a huge file is never read into memory. A file of
    // exactly 8388608 bytes still passes.
    constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
    QFile f(file);
    QString error;
    if (!f.open(QIODevice::ReadOnly))
        error = f.errorString();
    else if (f.size() > kMaxBytes)
        error = QStringLiteral("文件太大（%1 字节）").arg(f.size());
    else if (!report::ReportTemplate::fromJson(f.readAll(), &error) && error.isEmpty())
        error = QStringLiteral("格式无法读取");
    // The error text alone decides the outcome. That is why a template that fails without a reason
    // is given a general one above: with an empty text it would count as loaded.
    if (error.isEmpty())
        return true;
    if (why)
        *why = QStringLiteral("下载的文件不是打印格式：") + error;
    return false;
}
} // namespace

// The manager may be null; that is tested only when a downloaded file is to be imported.
XiaZaiGeShi::XiaZaiGeShi(GeShiGL* manager, QWidget* parent)
    : QDialog(parent), m_manager(manager), m_fetch(new Downloader(this))
{
    setObjectName(kSource);
    setWindowTitle(QStringLiteral("最新格式列表"));
    resize(560, 420);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label"));
    m_label->setWordWrap(true);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setAlternatingRowColors(true);
    m_grid->setStyleSheet(QStringLiteral("QTableWidget { alternate-background-color: rgb(242,242,242); background: white; }"));
    m_grid->verticalHeader()->hide();
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &XiaZaiGeShi::onDoubleClick);

    m_command1 = new QPushButton(QStringLiteral("刷新网络..."), this);
    m_command1->setObjectName(QStringLiteral("Command_1"));
    m_command1->setAutoDefault(false);
    connect(m_command1, &QPushButton::clicked, this, [this] {
        // If a fetch is already running, get_format_list returns at once and the running fetch
        // fills the emptied grid.
        init_grid();
        get_format_list();
    });
    m_command0 = new QPushButton(QStringLiteral("确定下载"), this);
    m_command0->setObjectName(QStringLiteral("Command_0"));
    m_command0->setAutoDefault(false);
    m_command0->hide();
    connect(m_command0, &QPushButton::clicked, this, [this] { downloadfile(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_command0);
    buttons->addWidget(m_command1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_fetch, &Downloader::finished, this, &XiaZaiGeShi::onPage);
    init_grid();
}

XiaZaiGeShi::~XiaZaiGeShi() = default;

void XiaZaiGeShi::init_grid()
{
    // clear() drops the items and the header labels but keeps the row count, so the rows are
    // removed separately and the labels set anew each time.
    m_grid->clear();
    m_grid->setRowCount(0);
    m_grid->setColumnCount(3);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("格式名称"), QStringLiteral("下载路径")});
    // Widths in the grid's character units: 10, 40 and hidden.
    const int unit = fontMetrics().averageCharWidth();
    m_grid->setColumnWidth(0, 10 * unit);
    m_grid->setColumnWidth(1, 40 * unit);
    // The hidden column keeps each address in the same row as its name, where downloadfile reads
    // it.
    m_grid->setColumnHidden(2, true);
    // Integer arithmetic: 13 * 15 is 195, divided by 10 gives 19, plus 6 makes rows 25 pixels
    // high.
    m_grid->verticalHeader()->setDefaultSectionSize(13 * 15 / 10 + 6);
}

void XiaZaiGeShi::setStatus(const QString& text, const QColor& color)
{
    m_label->setText(text);
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, color);
    m_label->setPalette(p);
    // Draws the new text at once instead of waiting for the event loop's next turn.
    m_label->repaint();
}

bool XiaZaiGeShi::isFetching() const
{
    return m_fetch->isRunning();
}

void XiaZaiGeShi::get_format_list()
{
    // One fetch at a time: a second request is dropped, and the result of the running one serves
    // both.
    if (m_fetch->isRunning())
        return;
    setStatus(connectingText(), QColor(0, 0, 255));
    m_fetch->startToMemory(makerUrl(FormatListPage::path()), FormatListPage::kBytes);
}

QString XiaZaiGeShi::failureText(Downloader::Failure failure, const QString& reason)
{
    // Only a connection that failed is the network's, in the list's own words.
    const QString lead = failure == Downloader::Network ? QStringLiteral("网络错误，无法获得最新打印格式（%1）。\n")
                                                        : QStringLiteral("无法获得最新打印格式：%1\n");
    // The advice is joined on after arg() has run, so a percent sign in it cannot be taken for a
    // place marker.
    return lead.arg(reason) + Downloader::advice(failure, QStringLiteral("点击“刷新网络...”再试"));
}

QString XiaZaiGeShi::keptText(const QString& name)
{
    return QStringLiteral("  格式“%1”已经存在，没有替换。[双击格式名称，开始下载!]").arg(name);
}

QString XiaZaiGeShi::loadFailedText()
{
    return QStringLiteral("下载成功，但加载失败");
}

void XiaZaiGeShi::onPage(bool ok)
{
    // A failed fetch shows the failure, never the list of an earlier one.
    m_text1 = ok ? BytesToStr(m_fetch->data()) : QString();
    // A failed fetch is parsed too, as empty text; the NoList branch uses ok to tell it from a
    // page with the wrong content.
    const FormatListPage page = parseFormatListPage(m_text1);
    if (page.status == FormatListPage::NoList) {
        // A page that came whole but is no list is the server's.
        setStatus(ok ? failureText(Downloader::WrongKind, QStringLiteral("服务器返回的页面不是预期的内容，不是格式列表。"))
                     : failureText(m_fetch->failure(), m_fetch->errorText()),
                  QColor(255, 0, 0));
        // Sent after a failure as well: the signal marks the end of a fetch, not its success.
        emit listFetched();
        return;
    }
    for (const FormatListRow& r : page.rows) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        m_grid->setItem(row, 0, new QTableWidgetItem(r.xuHao));
        m_grid->setItem(row, 1, new QTableWidgetItem(r.name));
        m_grid->setItem(row, 2, new QTableWidgetItem(r.address));
    }
    // Selecting also makes row 0 the current row, which downloadfile goes by.
    if (m_grid->rowCount() > 0)
        m_grid->selectRow(0);
    // A list cut short keeps the rows it has, and they can still be downloaded. With three rows
    // read the message says that the first 3 are listed; with none it says there is nothing to
    // list.
    if (page.status == FormatListPage::Complete) {
        setStatus(readyText(), QColor(0, 0, 255));
    } else {
        // The transfer ended cleanly: a list cut short is the page's.
        const QString shown = page.rows.isEmpty() ? QStringLiteral("没有可以列出的格式。")
                                                  : QStringLiteral("下面只列出了前%1个格式。").arg(page.rows.size());
        setStatus(failureText(Downloader::WrongKind,
                              QStringLiteral("服务器返回的页面不是预期的内容，格式列表不完整，") + shown),
                  QColor(255, 0, 0));
    }
    emit listFetched();
}

void XiaZaiGeShi::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The zero timer lets the window come up before the fetch starts. The flag is tested again
    // because it may have been cleared in between.
    if (m_needRefresh)
        QTimer::singleShot(0, this, [this] {
            if (m_needRefresh)
                get_format_list();
        });
}

void XiaZaiGeShi::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Coming back to the window reloads the list. A running fetch, or a label that still says it
    // is connecting, means a result is yet to be shown, and emptying the grid then would gain
    // nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_needRefresh && !m_fetch->isRunning()
        && m_label->text() != connectingText()) {
        init_grid();
        get_format_list();
    }
}

void XiaZaiGeShi::onDoubleClick()
{
    if (m_grid->rowCount() == 0)
        return;
    // The dialog closes only after the format was both downloaded and imported; otherwise the list
    // stays open for another try.
    if (downloadfile())
        accept();
}

bool XiaZaiGeShi::downloadfile()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return false;
    const QString address = m_grid->item(row, 2) ? m_grid->item(row, 2)->text() : QString();
    const QString name = get_url_file_name(address);
    if (name.isEmpty()) {
        prompt().message(QStringLiteral("下载路径“%1”无效，无法下载此格式。").arg(address), QStringLiteral("提示"),
                         Prompt::Exclamation, Prompt::Ok, this);
        return false;
    }
    const QString templates = mainState().strTemplatePath.isEmpty() ? appPath(QStringLiteral("template888"))
                                                                    : mainState().strTemplatePath;
    const QString folder = QDir(templates).filePath(QStringLiteral("download"));
    // The outer folder is created first because the download folder lies inside it. The message
    // names the inner one whichever of the two failed.
    if (!create_Folder(templates) || !create_Folder(folder)) {
        showError(kSource, QStringLiteral("downloadfile"),
                  QStringLiteral("无法创建文件夹“%1”").arg(QDir::toNativeSeparators(folder)), this);
        return false;
    }
    // Must come before the dialogs that follow: closing one reactivates this window, and
    // changeEvent would then empty the grid and overwrite the status text with a new fetch.
    m_needRefresh = false;
    const QString target = QDir(folder).filePath(name);
    // loadsAsTemplate goes along as the check on the received file, so the import below starts
    // only from one that could be read as a template. On false this method adds no message of its
    // own.
    if (!XiaZaiUP::start_download(this, QUrl(address.trimmed()), target, nullptr, false, loadsAsTemplate,
                                  XiaZaiUP::Subject::Format))
        return false;
    // Only the import needs the manager, so the downloaded file is already in place when this
    // error appears.
    if (!m_manager) {
        showError(kSource, QStringLiteral("downloadfile"), QStringLiteral("打印格式管理窗口没有打开"), this);
        return false;
    }
    GeShiGL::ImportEnd end = GeShiGL::ImportEnd::Loaded;
    if (m_manager->load_new_gs(target, &end)) {
        prompt().message(QStringLiteral("下载成功! 加载成功!"), QStringLiteral("提示"), Prompt::Information, Prompt::Ok,
                         this);
        return true;
    }
    // The reason decides who speaks: two endings change only the status line, and any other value,
    // Loaded included, gets a dialog here.
    switch (end) {
    case GeShiGL::ImportEnd::Declined:
        // The user kept the stored format: nothing failed, nothing to say
        // in a dialog; the list stays open for another choice.
        setStatus(keptText(formatNameOfFile(target)), QColor(0, 0, 255));
        break;
    case GeShiGL::ImportEnd::FailedTold:
        // The manager has shown why: one dialog per failure, the list
        // says what became of the download.
        setStatus(loadFailedText(), QColor(255, 0, 0));
        break;
    default:
        prompt().message(loadFailedText(), QStringLiteral("提示"), Prompt::Critical, Prompt::Ok, this);
        break;
    }
    // Every ending of a failed import returns false, which keeps onDoubleClick from closing the
    // list.
    return false;
}

} // namespace orl
