// The about box: the version page, the comparison with the running version,
// the upgrade (backup question, download of `update`, hand-over), and the
// download dialog it uses.
#include "admin/About.h"
#include "platform/net/Downloader.h"
#include "LoopbackServer.h"
#include "services/VersionInfo.h"
#include "services/XiaZaiUP.h"
#include "SmallFileSystem.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace orl;
using Answer = LoopbackServer::Answer;
// Lets an Answer be a column of a test data table. It has to stand outside any namespace and
// before the first addColumn<Answer>.
Q_DECLARE_METATYPE(orl::LoopbackServer::Answer)

namespace {
// GzipAlways makes the server compress its answer whatever the request says, which the downloads
// under test must refuse.
Answer compressed(const QByteArray& body)
{
    Answer a{200, body};
    a.gzip = Answer::GzipAlways;
    return a;
}

// A program of this machine that leaves "started" beside itself.
QByteArray markStarted()
{
    // Needs the helper program mark_started beside the test executable; without it the result is
    // empty, which the upgrade test checks before using it.
    QFile f(QCoreApplication::applicationDirPath() + QStringLiteral("/mark_started"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The page carries a second pair of markers around 9.9 as a decoy: a reader that took the last
// pair, or ran to the last 结束, would not find the version passed in.
QByteArray versionPage(const QString& version)
{
    return (QStringLiteral("<html><body>欢迎 最新版本") + version + QStringLiteral("结束 最新版本9.9结束</body></html>")).toUtf8();
}
// A program folder whose maker's host is the server, and the about box
// shown with its first check done.
struct ShownAbout {
    // The members are built before this body runs, so the about box already exists when the
    // maker's host is set. That works because the check starts with show(), not with construction.
    // The environment is declared first and therefore outlives the box.
    explicit ShownAbout(const LoopbackServer& server)
    {
        test::pointMakerHostAt(env, server.baseUrl());
    }
    void show()
    {
        // The short timeout keeps the silent-host row quick and is the 0.7秒 in its expected text.
        // The spy is attached before the window is shown so that the signal cannot be missed. A
        // failure here leaves only this helper, not the test that called it.
        about.setCheckTimeout(700);
        QSignalSpy done(&about, &About::checkDone);
        about.show();
        QTRY_COMPARE(done.size(), 1);
    }
    test::TestEnv env;
    About about;
};
} // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows for the slot of the
// same name, which then runs once per row. One loopback server serves them all and keeps its
// answers and its request log between tests, so a test sets the answers it needs and compares
// request counts with an earlier count.
class TstAbout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_server.listen()); }

    void newestVersionOfPage_data();
    void newestVersionOfPage();
    void compare_data();
    void compare();

    void checkOnShow_data();
    void checkOnShow();
    void checkWithoutConnectionSaysSo();
    void markersBeyond20000BytesCountAsAbsent();
    void cancelOnTheBackupQuestionStartsNothing();
    void upgradeDownloadsStartsUpdateAndEnds();
    void failedUpgradeDownloadSaysWhyOnceAndChecksAgain_data();
    void failedUpgradeDownloadSaysWhyOnceAndChecksAgain();
    void downloadFailureNamesCauseAndAdvice_data();
    void downloadFailureNamesCauseAndAdvice();
    void downloadDialogShowsProgress();

private:
    void serveVersion(const QByteArray& page) { m_server.setBody(About::pagePath(), page); }
    LoopbackServer m_server;
};

void TstAbout::newestVersionOfPage_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("newest");   // "-": no version
    QTest::newRow("plain") << "最新版本2.3.0结束" << "2.3.0";
    QTest::newRow("blanks trimmed") << "x最新版本  2.2.969 \r\n结束y" << "2.2.969";
    QTest::newRow("first markers count") << "最新版本2.4结束最新版本3.0结束" << "2.4";
    QTest::newRow("no start marker") << "版本2.4结束" << "-";
    QTest::newRow("no end marker") << "最新版本2.4" << "-";
    // The 结束 before the start marker must not be paired with it; an end marker counts only when it
    // follows the start.
    QTest::newRow("end before start") << "结束 最新版本2.4" << "-";
    QTest::newRow("empty version") << "最新版本结束" << "-";
    QTest::newRow("not a version") << "最新版本<b>服务器错误</b>结束" << "-";
    QTest::newRow("empty page") << "" << "-";
}

void TstAbout::newestVersionOfPage()
{
    QFETCH(QString, page);
    QFETCH(QString, newest);
    // The qualification is needed: inside this slot the plain name would find the slot itself
    // instead of the function under test.
    QCOMPARE(orl::newestVersionOfPage(page).value_or(QStringLiteral("-")), newest);
}

void TstAbout::compare_data()
{
    QTest::addColumn<QString>("newest");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("newer");
    QTest::newRow("same") << "2.2.969" << "2.2.969" << false;
    // Compared as text, "1000" would sort before "969" and the upgrade would never be offered.
    QTest::newRow("1000 after 969 (as numbers)") << "2.2.1000" << "2.2.969" << true;
    QTest::newRow("minor step") << "2.3.0" << "2.2.969" << true;
    QTest::newRow("older") << "2.2.968" << "2.2.969" << false;
    // The second parts decide, 10 against 9, so the extra 5 of the shorter-looking version has no
    // influence.
    QTest::newRow("2.10 after 2.9") << "2.10" << "2.9.5" << true;
    QTest::newRow("missing part is 0") << "2.2.969.0" << "2.2.969" << false;
    QTest::newRow("major") << "3" << "2.99.99" << true;
}

void TstAbout::compare()
{
    QFETCH(QString, newest);
    QFETCH(QString, current);
    QFETCH(bool, newer);
    QCOMPARE(isNewerVersion(newest, current), newer);
}

void TstAbout::checkOnShow_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("label8");
    QTest::addColumn<bool>("upgrade");    // 确定升级↑↑ enabled
    QTest::addColumn<bool>("upToDate");   // the tick shown (ticked, disabled)
    QTest::addColumn<QString>("failure"); // aboutlabel::Failure shown, with this text
    const QString server = QStringLiteral("\n这是软件供应商服务器的问题，与您的网络和电脑无关；请稍后重新打开本窗口再检测，"
                                          "仍然不行请联系软件供应商。");
    // The fixed versions hold only while the running version lies between them: below 2.2.1000 for
    // this row and above 2.1.5 for the older one. The row for the same version asks
    // programVersion() and needs no upkeep.
    QTest::newRow("newer") << Answer{200, versionPage(QStringLiteral("2.2.1000"))} << "2.2.1000" << true << false
                           << QString();
    QTest::newRow("the running version") << Answer{200, versionPage(programVersion())} << programVersion() << false
                                         << true << QString();
    QTest::newRow("older") << Answer{200, versionPage(QStringLiteral("2.1.5"))} << "2.1.5" << false << true
                           << QString();
    QTest::newRow("page without marker")
        << Answer{200, "<html>维护中</html>"} << "" << false << false
        << QStringLiteral("无法获得最新版本号：服务器返回的页面不是预期的内容，其中没有版本号。") + server;
    // The body holds a valid, newer version, so this row shows that the error status wins over the
    // content.
    QTest::newRow("404") << Answer{404, versionPage(QStringLiteral("9.0"))} << "" << false << false
                         << QStringLiteral("无法获得最新版本号：服务器返回错误：404 Not Found") + server;
    // The host compresses whatever it is asked: not a network fault.
    QTest::newRow("compressing host")
        << compressed(versionPage(QStringLiteral("9.0"))) << "" << false << false
        << QStringLiteral("无法获得最新版本号：服务器发来的是压缩过的内容（gzip），不是原文件，无法确认下载完整。") + server;
    // The advice of the download dialog and the format list for the same
    // failure: the network or the server.
    const QByteArray page = versionPage(QStringLiteral("9.0"));
    // The page for 9.0 is 76 bytes long in UTF-8, so the text reads 10 bytes received, 76
    // expected.
    QTest::newRow("cut short")
        << Answer{200, page, true, 10} << "" << false << false
        << QStringLiteral("无法获得最新版本号：下载不完整：只收到10字节，应为%1字节。\n"
                          "可能是网络中断或服务器出错造成的，请稍后重新打开本窗口再检测；多次都不行，请联系软件供应商。")
               .arg(page.size());
    // Half of the 76 bytes is 38, and as byte positions start at 0 the range reads bytes 0-37/76.
    // The first half ends inside the markers' area, so the status has to be judged before the
    // text.
    QTest::newRow("a part of the page")
        << LoopbackServer::firstHalfOf(page) << "" << false << false
        << QStringLiteral("无法获得最新版本号：下载不完整：服务器只发来了文件的一部分（HTTP 206 Partial Content，"
                          "Content-Range: bytes 0-%1/%2）。\n"
                          "可能是网络中断或服务器出错造成的，请稍后重新打开本窗口再检测；多次都不行，请联系软件供应商。")
               .arg(page.size() / 2 - 1)
               .arg(page.size());
    // Nothing came in time: that is all that is known, said once.
    QTest::newRow("a silent host")
        << Answer{200, page, true, -1, true} << "" << false << false
        << QStringLiteral("无法获得最新版本号：服务器在0.7秒内没有回应（等待超时）。\n"
                          "可能是网络不稳定或服务器繁忙造成的，请稍后重新打开本窗口再检测；多次都不行，请检查网络连接或联系软件供应商。");
}

void TstAbout::checkOnShow()
{
    QFETCH(Answer, answer);
    QFETCH(QString, label8);
    QFETCH(bool, upgrade);
    QFETCH(bool, upToDate);
    QFETCH(QString, failure);
    m_server.setAnswer(About::pagePath(), answer);
    // The log already holds the requests of earlier rows, so only the difference counts.
    const int before = m_server.requests().count(About::pagePath());
    ShownAbout s(m_server);
    s.show();
    About& a = s.about;
    test::TestEnv& env = s.env;
    QCOMPARE(a.label(aboutlabel::Newest)->text(), label8);
    QCOMPARE(a.command(aboutcmd::Upgrade)->isEnabled(), upgrade);
    // isHidden() tells whether the tick itself was hidden, regardless of the state of its window.
    QCOMPARE(!a.ssCheck()->isHidden(), upToDate);
    if (upToDate) {
        QVERIFY(a.ssCheck()->isChecked());
        QVERIFY(!a.ssCheck()->isEnabled());
    }
    QCOMPARE(!a.label(aboutlabel::Failure)->isHidden(), !failure.isEmpty());
    if (!failure.isEmpty())
        QCOMPARE(a.label(aboutlabel::Failure)->text(), failure);
    QCOMPARE(a.label(aboutlabel::Current)->text(), programVersion());
    // Activating the window again does not ask again.
    a.hide();
    a.show();
    a.activateWindow();
    QVERIFY(test::settle());
    QVERIFY(!a.isChecking());
    QCOMPARE(m_server.requests().count(About::pagePath()), before + 1);
    // A failed check is told in the window's own label, never in a message box.
    QVERIFY(env.prompt.shown.isEmpty());
}

// No connection at all: the one case that is the network's.
void TstAbout::checkWithoutConnectionSaysSo()
{
    const QString nowhere = LoopbackServer::refusingBaseUrl();
    QVERIFY(!nowhere.isEmpty());
    test::TestEnv env;
    test::pointMakerHostAt(env, nowhere);
    About a;
    QSignalSpy done(&a, &About::checkDone);
    a.show();
    QTRY_COMPARE(done.size(), 1);
    const QString text = a.label(aboutlabel::Failure)->text();
    QVERIFY(!a.label(aboutlabel::Failure)->isHidden());
    // Only the beginning and the end are compared; the cause between the brackets is left open.
    QVERIFY2(text.startsWith(QStringLiteral("网络不通，无法获得最新版本号（")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("\n可能是您的网络不通或不稳定造成的，请检查网络连接后，重新打开本窗口再检测。")),
             qPrintable(text));
    QVERIFY(!a.command(aboutcmd::Upgrade)->isEnabled());
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstAbout::markersBeyond20000BytesCountAsAbsent()
{
    // The filler leaves room for just two bytes of the page within the first 20000. The tags, the
    // greeting and a blank take 19 bytes, so the start marker begins at byte offset 20017 and the
    // valid version 3.0 must go unseen.
    serveVersion(QByteArray(19998, ' ') + versionPage(QStringLiteral("3.0")));
    ShownAbout s(m_server);
    s.show();
    About& a = s.about;
    QVERIFY(!a.label(aboutlabel::Failure)->isHidden());
    QVERIFY(!a.command(aboutcmd::Upgrade)->isEnabled());
}

void TstAbout::cancelOnTheBackupQuestionStartsNothing()
{
    serveVersion(versionPage(QStringLiteral("3.0")));
    ShownAbout s(m_server);
    s.show();
    About& a = s.about;
    test::TestEnv& env = s.env;
    QVERIFY(a.command(aboutcmd::Upgrade)->isEnabled());
    // Set before the click, because the question is asked and answered while the click is being
    // handled.
    env.prompt.answer(Prompt::AnswerCancel);
    // Counted after the first check has finished, so a further request could only come from the
    // upgrade.
    const int requests = m_server.requests().size();
    QTest::mouseClick(a.command(aboutcmd::Upgrade), Qt::LeftButton);
    QCOMPARE(env.prompt.shown.size(), 1);
    QCOMPARE(env.prompt.shown[0].text,
             QStringLiteral("升级前，请备份一下数据库！\r\n\r\n如果已备份好数据库，请点击确定。"));
    QCOMPARE(env.prompt.shown[0].title, QStringLiteral("询问"));
    QCOMPARE(env.prompt.shown[0].buttons, Prompt::OkCancel);
    QCOMPARE(m_server.requests().size(), requests);
    QVERIFY(!QFileInfo::exists(env.path(QStringLiteral("update"))));
    QVERIFY(!env.prompt.exited);
    QVERIFY(a.isVisible());
}

void TstAbout::upgradeDownloadsStartsUpdateAndEnds()
{
    serveVersion(versionPage(QStringLiteral("3.0")));
    QVERIFY(!markStarted().isEmpty());
    // The updater served is the helper program itself, so the file "started" in the program folder
    // proves that the downloaded copy was really run.
    m_server.setBody(About::updaterPath(), markStarted());
    ShownAbout s(m_server);
    s.show();
    About& a = s.about;
    test::TestEnv& env = s.env;
    env.prompt.answer(Prompt::AnswerOk);
    a.commandClick(aboutcmd::Upgrade);
    // The first expected text is taken from the recorded prompts, so it always matches; its
    // wording is checked in the cancel test. What this comparison fixes is the number of prompts
    // and the texts after the question.
    QCOMPARE(env.prompt.texts(),
             (QStringList{env.prompt.shown.value(0).text, QStringLiteral("升级安装包下载成功，关闭本软件继续下一步操作。"),
                          QString()}));
    QVERIFY(env.prompt.exited);
    // The updater runs as a process of its own, so its file may appear a little later.
    QTRY_VERIFY(QFileInfo::exists(env.path(QStringLiteral("started"))));
}

void TstAbout::failedUpgradeDownloadSaysWhyOnceAndChecksAgain_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("advice");
    const QString server = QStringLiteral("这是软件供应商服务器的问题，与您的网络和电脑无关；请稍后重新操作升级，"
                                          "仍然不行请联系软件供应商。");
    QTest::newRow("compressing host") << compressed(QByteArray(5000, 'u'))
                                      << "服务器发来的是压缩过的内容（gzip），不是原文件，无法确认下载完整。" << server;
    QTest::newRow("cut short") << Answer{200, QByteArray(5000, 'u'), true, 100}
                               << "下载不完整：只收到100字节，应为5000字节。"
                               << "可能是网络中断或服务器出错造成的，请稍后重新操作升级；多次都不行，请联系软件供应商。";
    QTest::newRow("not there") << Answer{404, "gone"} << "服务器返回错误：404 Not Found" << server;
    // Half of a real updater: its first bytes are a program's.
    const QByteArray updater = markStarted();
    const QString cut = QStringLiteral("可能是网络中断或服务器出错造成的，请稍后重新操作升级；多次都不行，请联系软件供应商。");
    QTest::newRow("206, the first half with its range")
        << LoopbackServer::firstHalfOf(updater)
        << QStringLiteral("下载不完整：服务器只发来了文件的一部分（HTTP 206 Partial Content，Content-Range: bytes 0-%1/%2）。")
               .arg(updater.size() / 2 - 1)
               .arg(updater.size())
        << cut;
    // A clean transfer of the half: only the program's structure shows it.
    QTest::newRow("length of the half, the half")
        << Answer{200, updater.left(updater.size() / 2)}
        << QStringLiteral("下载的程序不完整：*超出了文件的末尾（文件只有%1字节）。").arg(updater.size() / 2) << cut;
}

// One message says why, in the download dialog's words; the about box adds
// none of its own.
void TstAbout::failedUpgradeDownloadSaysWhyOnceAndChecksAgain()
{
    QFETCH(Answer, answer);
    QFETCH(QString, reason);
    QFETCH(QString, advice);
    serveVersion(versionPage(QStringLiteral("3.0")));
    m_server.setAnswer(About::updaterPath(), answer);
    ShownAbout s(m_server);
    s.show();
    About& a = s.about;
    test::TestEnv& env = s.env;
    // An earlier, complete updater stays when the new one is refused.
    test::writeFile(env.path(QStringLiteral("update")), "old updater");
    // Attached after the first check, so the one signal awaited at the end is the repeated check.
    QSignalSpy done(&a, &About::checkDone);
    env.prompt.answer(Prompt::AnswerOk);
    a.commandClick(aboutcmd::Upgrade);
    QCOMPARE(env.prompt.shown.size(), 2);   // the backup question, then one message
    // "*" in the reason stands for the part of the program named.
    const QString expected = QStringLiteral("下载升级文件的过程中，出现错误，升级文件没有下载。\r\n原因：") + reason
                             + QStringLiteral("\r\n") + advice;
    const QString shown = env.prompt.shown[1].text;
    // Without a star the whole text must match. With one, the parts before and after it must
    // match, and the greater length proves that a name stands in its place: a name of 4 characters
    // makes the shown text 3 longer than the expected one.
    const qsizetype star = expected.indexOf(QLatin1Char('*'));
    if (star < 0)
        QCOMPARE(shown, expected);
    else
        QVERIFY2(shown.startsWith(expected.left(star)) && shown.endsWith(expected.mid(star + 1))
                     && shown.size() > expected.size(),
                 qPrintable(shown));
    QCOMPARE(env.prompt.shown[1].title, QStringLiteral("异常错误"));
    QCOMPARE(env.prompt.shown[1].icon, Prompt::Critical);
    QVERIFY(!env.prompt.exited);
    QFile f(env.path(QStringLiteral("update")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The contents are compared, not just the file's presence, since a refused download must not
    // overwrite what was there.
    QCOMPARE(f.readAll(), QByteArray("old updater"));
    QTRY_COMPARE(done.size(), 1);   // checked again after the download
    QVERIFY(a.command(aboutcmd::Upgrade)->isEnabled());
}

// Each cause its own advice: the network only when the network failed.
void TstAbout::downloadFailureNamesCauseAndAdvice_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("reason");   // a part of the downloader's reason
    QTest::addColumn<QString>("advice");
    const QString server = QStringLiteral("这是软件供应商服务器的问题，与您的网络和电脑无关；请稍后重新操作升级，"
                                          "仍然不行请联系软件供应商。");
    QTest::newRow("no connection") << "refused" << ""
                                   << "可能是您的网络不通或不稳定造成的，请检查网络连接后，重新操作升级。";
    QTest::newRow("compressing host") << "gzip" << "服务器发来的是压缩过的内容（gzip）" << server;
    QTest::newRow("empty body") << "empty" << "服务器返回的内容为空。" << server;
    QTest::newRow("a web page for a program") << "page" << "下载的文件不是程序。" << server;
    QTest::newRow("disk full") << "full" << "磁盘空间不足" << "腾出磁盘空间后，请重新操作升级。";
    QTest::newRow("folder missing") << "folder" << "无法在文件夹"
                                    << "请检查该文件夹是否存在、是否允许写入，然后重新操作升级。";
    QTest::newRow("file in use") << "busy" << "正在运行，不能替换。" << "请先关闭正在运行的这个程序，再重新操作升级。";
}

void TstAbout::downloadFailureNamesCauseAndAdvice()
{
    QFETCH(QString, cause);
    QFETCH(QString, reason);
    QFETCH(QString, advice);
    test::TestEnv env(false);
    QString base = m_server.baseUrl();
    QString target = env.path(QStringLiteral("update"));
    // Each cause has its own path, so a body set for one row cannot answer another.
    const QString path = QStringLiteral("/cause/") + cause;
    std::unique_ptr<test::SmallFileSystem> fs;
    QProcess running;
    if (cause == QLatin1String("refused")) {
        base = LoopbackServer::refusingBaseUrl();
    } else if (cause == QLatin1String("gzip")) {
        m_server.setAnswer(path, compressed(QByteArray(3000, 'u')));
    } else if (cause == QLatin1String("empty")) {
        m_server.setBody(path, QByteArray());
    } else if (cause == QLatin1String("page")) {
        m_server.setBody(path, "<html>维护中</html>");
    } else if (cause == QLatin1String("full")) {
        fs = std::make_unique<test::SmallFileSystem>(1 << 20);
        if (!fs->ok())
            QSKIP(qPrintable(fs->skipReason()));
        QVERIFY(fs->fill(32 * 1024));
        target = fs->path(QStringLiteral("update"));
        // At 2 MiB the body is larger than the whole 1 MiB file system, so it cannot fit however
        // much of that is free.
        m_server.setBody(path, QByteArray(2 << 20, 'u'));
    } else if (cause == QLatin1String("folder")) {
        target = env.path(QStringLiteral("没有的文件夹/update"));
        // The server's answer is in order here; the failure has to come from the missing target
        // folder.
        m_server.setBody(path, "x");
    } else if (cause == QLatin1String("busy")) {
        // The target is a copy of a real program that is then started, so the download meets a
        // file that is being executed.
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), target));
        running.start(target, {QStringLiteral("30")});
        QVERIFY(running.waitForStarted());
        m_server.setBody(path, "x");
    }
    QString error;
    const bool ok = XiaZaiUP::start_download(nullptr, QUrl(base + path), target, &error, true);
    // Stopped before the checks, because a failing check returns from the test at once.
    if (running.state() != QProcess::NotRunning) {
        running.kill();
        running.waitForFinished();
    }
    QVERIFY(!ok);
    QCOMPARE(env.prompt.shown.size(), 1);
    const QString text = env.prompt.shown[0].text;
    QCOMPARE(env.prompt.shown[0].title, QStringLiteral("异常错误"));
    QCOMPARE(env.prompt.shown[0].icon, Prompt::Critical);
    const QString head = QStringLiteral("下载升级文件的过程中，出现错误，升级文件没有下载。\r\n原因：");
    // The reason handed back in error must be the one the user was shown, not a second wording.
    QVERIFY2(text.startsWith(head) && text.contains(reason) && text.contains(error), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("\r\n") + advice), qPrintable(text));
    // The words 网络不 occur in both 网络不通 and 网络不稳定, the phrases that blame the user's network. The
    // server advice says 网络和电脑无关 and does not contain them, so it passes.
    if (cause != QLatin1String("refused"))
        QVERIFY2(!text.contains(QStringLiteral("网络不")), qPrintable(text));
}

void TstAbout::downloadDialogShowsProgress()
{
    // A megabyte is 1048576 bytes here: 1572864 divided by that is 1.5, written with three
    // decimals.
    QCOMPARE(Downloader::megabytes(1572864), QStringLiteral("1.500"));
    QCOMPARE(Downloader::megabytes(0), QStringLiteral("0.000"));
    test::TestEnv env(false);
    const QByteArray body(3 * 1024 * 1024, 'x');
    m_server.setBody(QStringLiteral("/big"), body);
    XiaZaiUP dialog(QUrl(m_server.baseUrl() + QStringLiteral("/big")), env.path(QStringLiteral("big")));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("正在下载升级文件！请耐心等待..."));
    QStringList texts;
    // The label is read while the signal is being delivered. Qt calls slots in the order they were
    // connected, so a slot the dialog connected to this signal while being built has already run.
    connect(dialog.downloader(), &Downloader::progress, &dialog, [&] { texts << dialog.label3()->text(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(!texts.isEmpty());
    QCOMPARE(texts.last(), QStringLiteral("已下载了3.000(MB),共计3.000(MB)"));
    QCOMPARE(QFileInfo(env.path(QStringLiteral("big"))).size(), body.size());
}

// Creates the application object that the widgets need. The class is declared in a .cpp file, so
// its moc output has to be included after it.
QTEST_MAIN(TstAbout)
#include "tst_about.moc"
