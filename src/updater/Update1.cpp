/*
 * Upgrades the database first and the main program second, so a failed download leaves a migrated
 * database beside the old program, and the messages say so. startUpdater takes the database lock
 * and opens the connection; the click handler then checks for a running main program, migrates,
 * downloads and hands over. handOver gives up both connection and lock, since the started program
 * needs them, and tries to take them back when the start fails.
 */
#include "updater/Update1.h"

#include "platform/db/Database.h"
#include "platform/db/FileRules.h"
#include "platform/net/Downloader.h"
#include "platform/net/MakerHost.h"
#include "platform/paths/AppFolder.h"
#include "platform/paths/StartProgram.h"
#include "platform/prompt/Prompt.h"
#include "services/MainModule.h"
#include "services/VersionInfo.h"
#include "services/XiaZaiUP.h"
#include "updater/Migration.h"
#include "updater/UpdateIni.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {
const QString kSource = QStringLiteral("update1");
}

// The time limit starts at the downloader's default; setDownloadTimeout has an effect only on
// clicks that come after it, because the handler reads the field when it sets up each download.
Update1::Update1(Database& db, QWidget* parent) : QWidget(parent), m_db(db), m_timeoutMs(Downloader::kDefaultTimeoutMs)
{
    setObjectName(kSource);
    setWindowTitle(QStringLiteral("OrleskNote-软件升级..."));
    resize(460, 220);

    auto* title = new QLabel(QStringLiteral("OrleskNote升级程序"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    m_label1 = new QLabel(QStringLiteral(" V") + programVersion(), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_button = new QPushButton(QStringLiteral("开始下载"), this);
    m_button->setObjectName(QStringLiteral("PushButton"));
    connect(m_button, &QPushButton::clicked, this, &Update1::PushButton_Click);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_label3 = new QLabel(this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    // The migration message and its version names can be wider than the window.
    m_label2->setWordWrap(true);

    auto* head = new QHBoxLayout;
    head->addWidget(title);
    head->addWidget(m_label1);
    head->addStretch(1);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("下载进度："), this));
    bar->addWidget(m_progress, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addStretch(1);
    layout->addWidget(m_label2);
    layout->addLayout(bar);
    layout->addWidget(m_label3);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
}

QString Update1::mainProgramPath()
{
    return appPath(QStringLiteral("OrleskNote"));
}

QString Update1::closeMainProgramText()
{
    return QStringLiteral("请先关闭[OrleskNote],再进行升级操作");
}

QString Update1::migrationText(const std::optional<QString>& before, const QString& after)
{
    // Versions are compared as text, and this case must come first: with before and after both
    // "2.4" the last line would report an upgrade from 2.4 to 2.4.
    if (before && *before == after)
        return QStringLiteral("数据库已是 %1 版，无需升级。").arg(after);
    if (!before)
        return QStringLiteral("数据库已升级到 %1。").arg(after);
    // An empty version is a version that was read but holds nothing, unlike nullopt. Before "" and
    // after "2.4" gives "数据库已从 初始版本 升级到 2.4".
    return QStringLiteral("数据库已从 %1 升级到 %2").arg(before->isEmpty() ? QStringLiteral("初始版本") : *before, after);
}

std::optional<QString> Update1::recordedVersion(const QString& fallback)
{
    try {
        return schema::readVersion(m_db, fallback);
    } catch (const DbError&) {
        // "Unknown": the migration that follows reads it itself and reports
        // its own error; the messages then name no version.
        return std::nullopt;
    }
}

bool Update1::handOver(const QString& program, QString* error)
{
    // A main program that finds the database still locked would refuse to
    // start: the updater lets go of it first.
    const QString file = m_db.fileName();
    // The connection closes before the lock goes, so the file is never open here without the lock.
    // The file name was copied above because the reopening below needs it.
    m_db.close();
    releaseDatabaseLock();
    if (startProgram(program, error))
        return true;
    // Not started: take the database back, so the button works again.
    // Without it the button stays off and the message says what to do.
    QString reopenError = QStringLiteral("数据库已被其他程序占用");
    // The lock comes before the open, as in startUpdater, but with a wait of 0. reopenError starts
    // with the text for a refused lock; open gets the chance to replace it only when the lock was
    // obtained.
    if (!lockDatabase(file, 0, closeMainProgramText()) || !m_db.open(file, &reopenError)) {
        if (error)
            *error += QStringLiteral("\r\n数据库没有重新打开（%1），请关闭本程序后重新运行。").arg(reopenError);
    }
    // False even when the database was taken back: the result tells only whether the program
    // started. The caller looks at m_db.isOpen() for the rest.
    return false;
}

void Update1::tellMainProgramRunning()
{
    prompt().message(closeMainProgramText(), QStringLiteral("提示"), Prompt::Critical, Prompt::Ok, this);
}

void Update1::showProgress(qint64 received, qint64 total)
{
    showDownloadProgress(m_progress, m_label3, QStringLiteral("已下载了%1 MB,共计%2 MB"), received, total);
}

void Update1::PushButton_Click()
{
    const QString target = mainProgramPath();
    // Nothing is migrated or written while the main program still runs.
    if (isRunningProgram(target)) {
        tellMainProgramRunning();
        return;
    }
    // Only the database version is used here, as the fallback for reading the recorded version;
    // iniProgram is filled because the reader returns both.
    QString iniProgram, iniDatabase;
    read_update_ini(iniProgram, iniDatabase);
    // Must be read before update_db runs, since afterwards the old version can no longer be told
    // from the new one.
    const std::optional<QString> before = recordedVersion(iniDatabase);
    QString reason;
    // A failed migration ends the click before any download, so a new main program is not put
    // beside a database that was not upgraded. The button has not been disabled yet and can be
    // clicked again.
    if (!schema::update_db(m_db, &reason, iniDatabase)) {
        m_label2->clear();
        prompt().message(QStringLiteral("更新数据库，出错了。\r\n") + reason, QStringLiteral("操作失败"), Prompt::Critical,
                         Prompt::Ok, this);
        return;
    }
    // Said before the download, which may fail or take its time.
    const QString after = recordedVersion(iniDatabase).value_or(schema::currentVersion());
    // An unreadable earlier version counts as migrated, in line with migrationText, which then
    // names only the new version.
    const bool nothingMigrated = before && *before == after;
    const QString migrated = migrationText(before, after);
    m_label2->setText(migrated);
    m_label3->setText(QStringLiteral("正在连接服务器……"));
    // Draws both labels at once; otherwise they would wait for the next paint event while the
    // handler goes on to the download.
    m_label2->repaint();
    m_label3->repaint();

    // Stays off while waitForFinished runs, so that a click cannot start a second download onto
    // the same target.
    m_button->setEnabled(false);
    Downloader download;
    download.setProgram(true);
    download.setTimeout(m_timeoutMs);
    connect(&download, &Downloader::progress, this, &Update1::showProgress);
    download.startToFile(makerUrl(mainProgramUrlPath()), target);
    if (download.waitForFinished()) {
        // The received count also serves as the total, so the last figures shown agree with each
        // other.
        showProgress(download.received(), download.received());
        prompt().message(QStringLiteral("升级成功！"), QStringLiteral("提示"), Prompt::NoIcon, Prompt::Ok, this);
        QString error;
        if (handOver(target, &error)) {
            // Reached only after the main program has started and the database has been released;
            // the button is left disabled because the updater is ending.
            prompt().exitProgram(0);
            return;
        }
        showError(kSource, QStringLiteral("PushButton_Click"), error, this);
        // With the database back, another click can run the whole upgrade again. Without it, a
        // click would work on a closed connection, so the button stays off.
        m_button->setEnabled(m_db.isOpen());
        return;
    } else if (download.failure() == Downloader::TargetBusy) {
        // The main program can be started after the check at the top, during the migration or
        // download. The migration stands, and the next click finds the database current and goes
        // on to the download.
        m_label3->clear();
        tellMainProgramRunning();
    } else {
        m_progress->setValue(0);   // what came was not taken
        m_label3->setText(QStringLiteral("主程序下载失败。"));
        // Only what happened: a database that needed nothing was not upgraded.
        showError(kSource, QStringLiteral("Inet1_StateChanged"),
                  QStringLiteral("原因是：") + download.errorText() + QStringLiteral("\r\n")
                      + Downloader::advice(download.failure(), QStringLiteral("点击“开始下载”再试"))
                      + QStringLiteral("\r\n\r\n") + migrated
                      + (nothingMigrated
                             ? QStringLiteral("\r\n主程序没有下载成功，原来的主程序没有改动。")
                             : QStringLiteral("\r\n数据库的升级已经完成，只是主程序没有下载成功，原来的主程序没有改动。")),
                  this);
    }
    // Both failed-download branches end here with the database still open and locked, so a retry
    // needs no preparation.
    m_button->setEnabled(true);
}

bool startUpdater(int waitMs)
{
    const QString file = appPath(QStringLiteral("db.mdb"));
    // The lock is taken before anything is touched: the leftovers are removed and the database is
    // opened only once no other holder is in the way.
    if (!lockDatabase(file, waitMs, Update1::closeMainProgramText()))
        return false;
    // What an interrupted download left beside the main program.
    Downloader::removeLeftovers(Update1::mainProgramPath());
    QString error;
    if (!conn().open(file, &error)) {
        prompt().message(QStringLiteral("数据库连接异常！未知错误"), QStringLiteral("错误提示"), Prompt::Exclamation);
        prompt().message(error, QStringLiteral("OrleskNote"), Prompt::NoIcon);
        // The caller must end the updater on false, and the lock taken above must not outlast this
        // failed start.
        releaseDatabaseLock();
        return false;
    }
    return true;
}

} // namespace orl
