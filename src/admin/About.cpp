/*
 * Shows the program's version and maker on one tab and runs the upgrade on the other. Showing the
 * box queues check_version, which fetches the version page into memory; onPage then reads the
 * version from it and either enables the upgrade button, ticks the up-to-date box or shows a
 * failure line. The button leads to upgrade, which asks about a backup, downloads the updater,
 * starts it and ends the program. The one downloader, m_fetch, serves all version checks, and a
 * check still running blocks a second.
 */
#include "admin/About.h"

#include "platform/net/Downloader.h"
#include "platform/net/MakerHost.h"
#include "platform/paths/AppFolder.h"
#include "platform/paths/StartProgram.h"
#include "platform/prompt/Prompt.h"
#include "services/TextServices.h"
#include "services/VersionInfo.h"
#include "services/XiaZaiUP.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace orl {

namespace {
const QString kSource = QStringLiteral("about");
constexpr qint64 kPageBytes = 20000;
}

// Looks for the start marker, lets getMidStr cut out the text and has the pattern judge it: "最新版本
// 5.2.1 结束" gives 5.2.1, while "最新版本 unknown 结束" gives nullopt.
std::optional<QString> newestVersionOfPage(const QString& page)
{
    const QString start = QStringLiteral("最新版本");
    if (!page.contains(start))
        return std::nullopt;
    bool ok = false;
    const QString newest = getMidStr(page, start, QStringLiteral("结束"), &ok).trimmed();
    // Anything but a version (an error page that happens to hold the
    // markers) must not offer an upgrade.
    static const QRegularExpression version(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    // The pattern wants digits parted by single dots, so an empty text, "5." and "v5.2" are all
    // turned down.
    if (!ok || !version.match(newest).hasMatch())
        return std::nullopt;
    return newest;
}

// Numbers are compared, not text, so 5.10 is later than 5.9. Equal versions give false.
bool isNewerVersion(const QString& newest, const QString& current)
{
    return compareVersions(newest, current) > 0;
}

// Builds both tabs but starts no fetch; that waits until the box is shown.
About::About(QWidget* parent) : QDialog(parent), m_fetch(new Downloader(this))
{
    setObjectName(kSource);
    setWindowTitle(QStringLiteral("关于本软件"));
    resize(520, 360);

    // Files each label under its index. Later code uses m_labels.value(index) without a null test,
    // so an index used there must have been created here.
    auto makeLabel = [this](int index, const QString& text, QWidget* owner) {
        auto* l = new QLabel(text, owner);
        l->setObjectName(QStringLiteral("Label_%1").arg(index));
        m_labels.insert(index, l);
        return l;
    };

    auto* banner = new QLabel(QStringLiteral("OrleskNote打印软件"), this);
    banner->setObjectName(QStringLiteral("SSPanel"));
    QFont big = banner->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    banner->setFont(big);
    banner->setAlignment(Qt::AlignCenter);
    banner->setMinimumHeight(60);
    banner->setStyleSheet(QStringLiteral("QLabel { background: rgb(36, 84, 156); color: white; }"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSIndexTab"));

    auto* info = new QWidget(m_tabs);
    auto* infoGrid = new QGridLayout(info);
    infoGrid->addWidget(makeLabel(aboutlabel::VersionCaption, QStringLiteral("版    本："), info), 0, 0);
    infoGrid->addWidget(makeLabel(aboutlabel::Version, programVersion(), info), 0, 1);
    infoGrid->addWidget(makeLabel(aboutlabel::Maker, QStringLiteral("OrleskNote软件工作室 出品"), info), 1, 0, 1, 2);
    infoGrid->addWidget(makeLabel(aboutlabel::WebCaption, QStringLiteral("公司网址："), info), 2, 0);
    auto* web = new QPushButton(makerHost(), info);
    web->setObjectName(QStringLiteral("SSCommand2"));
    web->setFlat(true);
    web->setCursor(Qt::PointingHandCursor);
    web->setStyleSheet(QStringLiteral("QPushButton { color: blue; text-decoration: underline; text-align: left; }"));
    connect(web, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(QUrl(makerHost())); });
    infoGrid->addWidget(web, 2, 1);
    QLabel* blurb = makeLabel(aboutlabel::Blurb,
                              QStringLiteral("OrleskNote打印软件，是面向中小企业的开单打印的应用软件，全方位的帮助企业"
                                             "实现信息自动化。"),
                              info);
    blurb->setWordWrap(true);
    infoGrid->addWidget(blurb, 3, 0, 1, 2);
    infoGrid->setColumnStretch(1, 1);
    infoGrid->setRowStretch(4, 1);
    m_tabs->addTab(info, QStringLiteral("版本信息"));

    auto* upgradeTab = new QWidget(m_tabs);
    auto* upGrid = new QGridLayout(upgradeTab);
    upGrid->addWidget(makeLabel(aboutlabel::CurrentCaption, QStringLiteral("当前版本号："), upgradeTab), 0, 0);
    upGrid->addWidget(makeLabel(aboutlabel::Current, programVersion(), upgradeTab), 0, 1);
    upGrid->addWidget(makeLabel(aboutlabel::NewestCaption, QStringLiteral("最新版本号："), upgradeTab), 1, 0);
    upGrid->addWidget(makeLabel(aboutlabel::Newest, QString(), upgradeTab), 1, 1);
    QLabel* failure = makeLabel(aboutlabel::Failure, QString(), upgradeTab);
    failure->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    failure->setWordWrap(true);
    failure->hide();
    upGrid->addWidget(failure, 2, 0, 1, 2);
    m_ssCheck = new QCheckBox(QStringLiteral("当前已经是最新版本，无需升级"), upgradeTab);
    m_ssCheck->setObjectName(QStringLiteral("SSCheck"));
    upGrid->addWidget(m_ssCheck, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const QStringList captions{QStringLiteral("确定升级↑↑"), QStringLiteral("退出")};
    // The position in captions becomes the command index, so the order must match aboutcmd.
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QPushButton(captions.at(i), upgradeTab);
        b->setObjectName(QStringLiteral("Command_%1").arg(i));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one by accident.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { commandClick(i); });
        m_commands.insert(i, b);
        buttons->addWidget(b);
    }
    m_commands.value(aboutcmd::Upgrade)->setEnabled(false);
    upGrid->addLayout(buttons, 4, 0, 1, 2);
    upGrid->setColumnStretch(1, 1);
    upGrid->setRowStretch(5, 1);
    m_tabs->addTab(upgradeTab, QStringLiteral("软件升级"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addWidget(m_tabs, 1);

    // Connected once, here, so a repeated check still leads to a single onPage call for each
    // result.
    connect(m_fetch, &Downloader::finished, this, &About::onPage);
}

About::~About() = default;

void About::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Checked once when shown (and again after a failed download), not on
    // every activation.
    if (m_checkedOnShow)
        return;
    // Set before the check is queued, so another show event cannot queue a second one.
    m_checkedOnShow = true;
    // The zero delay lets showEvent return first. With this as the context object, the call is
    // dropped if the box is destroyed before the timer fires.
    QTimer::singleShot(0, this, &About::check_version);
}

bool About::isChecking() const
{
    return m_fetch->isRunning();
}

void About::check_version()
{
    // A call during a running fetch changes nothing; the fetch under way still ends in checkDone.
    if (m_fetch->isRunning())
        return;
    m_labels.value(aboutlabel::Version)->setText(programVersion());
    // Off while the check runs, so an upgrade cannot start on the result of an earlier check.
    m_commands.value(aboutcmd::Upgrade)->setEnabled(false);
    m_labels.value(aboutlabel::Newest)->setText(QStringLiteral("正在检测最新版本号..."));
    m_fetch->startToMemory(makerUrl(pagePath()), kPageBytes);
}

QString About::failureText(Downloader::Failure failure, const QString& reason)
{
    // Only a connection that failed is the network's, in the box's own words.
    const QString lead = failure == Downloader::Network ? QStringLiteral("网络不通，无法获得最新版本号（%1）。\n")
                                                        : QStringLiteral("无法获得最新版本号：%1\n");
    // The reason is filled in before the advice is appended, so a percent sign in the advice is
    // not taken for a placeholder.
    return lead.arg(reason) + Downloader::advice(failure, QStringLiteral("重新打开本窗口再检测"));
}

// Both ways out emit checkDone last, after the widgets are set, so a listener finds the finished
// state.
void About::onPage(bool ok)
{
    // After a failed fetch m_text1 keeps its earlier text, but newest is then nullopt, so that old
    // page is not read again.
    if (ok)
        m_text1 = Utf8ToStr(m_fetch->data());
    const std::optional<QString> newest = ok ? newestVersionOfPage(m_text1) : std::nullopt;
    if (!newest) {
        // A page that came whole but states no version is the server's.
        showCheckFailure(ok ? failureText(Downloader::WrongKind,
                                          QStringLiteral("服务器返回的页面不是预期的内容，其中没有版本号。"))
                            : failureText(m_fetch->failure(), m_fetch->errorText()));
        emit checkDone();
        return;
    }
    m_labels.value(aboutlabel::Newest)->setText(*newest);
    m_labels.value(aboutlabel::Newest)->repaint();
    // With 5.2 in the Current label, a page stating 5.10 enables the button, while 5.2 or 5.1
    // ticks the box instead.
    if (isNewerVersion(*newest, m_labels.value(aboutlabel::Current)->text())) {
        m_ssCheck->hide();
        m_commands.value(aboutcmd::Upgrade)->setEnabled(true);
    } else {
        m_ssCheck->show();
        m_ssCheck->setChecked(true);
        // The tick reports a result; disabled, it cannot be changed by the user.
        m_ssCheck->setEnabled(false);
        m_commands.value(aboutcmd::Upgrade)->setEnabled(false);
    }
    emit checkDone();
}

// Leaves no trace of the progress text and no way to upgrade, since without a known version there
// is nothing to compare.
void About::showCheckFailure(const QString& text)
{
    m_labels.value(aboutlabel::Failure)->setText(text);
    m_labels.value(aboutlabel::Failure)->show();
    m_labels.value(aboutlabel::Newest)->setText(QString());
    m_labels.value(aboutlabel::Newest)->repaint();
    m_ssCheck->hide();
    m_commands.value(aboutcmd::Upgrade)->setEnabled(false);
}

void About::commandClick(int index)
{
    if (index == aboutcmd::Upgrade)
        upgrade();
    else if (index == aboutcmd::Exit)
        reject();
}

// Each early return leaves the program running; it ends only once the updater has been started.
void About::upgrade()
{
    if (prompt().message(QStringLiteral("升级前，请备份一下数据库！\r\n\r\n如果已备份好数据库，请点击确定。"),
                         QStringLiteral("询问"), Prompt::Question, Prompt::OkCancel, this)
        != Prompt::AnswerOk)
        return;
    // The same path is where the download is written and what startProgram launches, so the two
    // must stay in step.
    const QString target = appPath(QStringLiteral("update"));
    // The download dialog has said why it failed, with advice that fits.
    if (!XiaZaiUP::start_download(this, makerUrl(updaterPath()), target, nullptr, true)) {
        // Asks the server afresh; the upgrade button stays off until that check finds a newer
        // version.
        check_version();
        return;
    }
    QString error;
    prompt().message(QStringLiteral("升级安装包下载成功，关闭本软件继续下一步操作。"), QStringLiteral("提示"),
                     Prompt::NoIcon, Prompt::Ok, this);
    if (!startProgram(target, &error)) {
        showError(kSource, QStringLiteral("Command_Click"), error, this);
        return;
    }
    // The updater waits for this program's lock on the database to go.
    prompt().exitProgram(0);
}

} // namespace orl
