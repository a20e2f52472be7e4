// The about box: the version page, the comparison with the running version,
// the upgrade (backup question, download of `update`, hand-over), and the
// download dialog it uses.
#include "admin/About.h"
#include "platform/net/Downloader.h"
#include "LoopbackServer.h"
#include "services/VersionInfo.h"
#include "services/XiaZaiUP.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace orl;

namespace {
QByteArray versionPage(const QString& version)
{
    return (QStringLiteral("<html><body>欢迎 最新版本") + version + QStringLiteral("结束 最新版本9.9结束</body></html>")).toUtf8();
}
// A program folder whose maker's host is the server, and the about box
// shown with its first check done.
struct ShownAbout {
    explicit ShownAbout(const LoopbackServer& server)
    {
        test::pointMakerHostAt(env, server.baseUrl());
    }
    void show()
    {
        QSignalSpy done(&about, &About::checkDone);
        about.show();
        QTRY_COMPARE(done.size(), 1);
    }
    test::TestEnv env;
    About about;
};
} // namespace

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
    void markersBeyond20000BytesCountAsAbsent();
    void cancelOnTheBackupQuestionStartsNothing();
    void upgradeDownloadsStartsUpdateAndEnds();
    void failedUpgradeDownloadSaysWhyAndChecksAgain();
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
    QTest::newRow("end before start") << "结束 最新版本2.4" << "-";
    QTest::newRow("empty version") << "最新版本结束" << "-";
    QTest::newRow("not a version") << "最新版本<b>服务器错误</b>结束" << "-";
    QTest::newRow("empty page") << "" << "-";
}

void TstAbout::newestVersionOfPage()
{
    QFETCH(QString, page);
    QFETCH(QString, newest);
    QCOMPARE(orl::newestVersionOfPage(page).value_or(QStringLiteral("-")), newest);
}

void TstAbout::compare_data()
{
    QTest::addColumn<QString>("newest");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("newer");
    QTest::newRow("same") << "2.2.969" << "2.2.969" << false;
    QTest::newRow("1000 after 969 (as numbers)") << "2.2.1000" << "2.2.969" << true;
    QTest::newRow("minor step") << "2.3.0" << "2.2.969" << true;
    QTest::newRow("older") << "2.2.968" << "2.2.969" << false;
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
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("label8");
    QTest::addColumn<bool>("upgrade");    // 确定升级↑↑ enabled
    QTest::addColumn<bool>("upToDate");   // the tick shown (ticked, disabled)
    QTest::addColumn<bool>("failure");    // aboutlabel::Failure shown
    QTest::newRow("newer") << 200 << versionPage(QStringLiteral("2.2.1000")) << "2.2.1000" << true << false << false;
    QTest::newRow("the running version") << 200 << versionPage(programVersion()) << programVersion() << false << true
                                         << false;
    QTest::newRow("older") << 200 << versionPage(QStringLiteral("2.1.5")) << "2.1.5" << false << true << false;
    QTest::newRow("page without marker") << 200 << QByteArray("<html>维护中</html>") << "" << false << false << true;
    QTest::newRow("404") << 404 << versionPage(QStringLiteral("9.0")) << "" << false << false << true;
}

void TstAbout::checkOnShow()
{
    QFETCH(int, status);
    QFETCH(QByteArray, page);
    QFETCH(QString, label8);
    QFETCH(bool, upgrade);
    QFETCH(bool, upToDate);
    QFETCH(bool, failure);
    m_server.setAnswer(About::pagePath(), LoopbackServer::Answer{status, page});
    const int before = m_server.requests().count(About::pagePath());
    ShownAbout s(m_server);
    s.show();
    About& a = s.about;
    test::TestEnv& env = s.env;
    QCOMPARE(a.label(aboutlabel::Newest)->text(), label8);
    QCOMPARE(a.command(aboutcmd::Upgrade)->isEnabled(), upgrade);
    QCOMPARE(!a.ssCheck()->isHidden(), upToDate);
    if (upToDate) {
        QVERIFY(a.ssCheck()->isChecked());
        QVERIFY(!a.ssCheck()->isEnabled());
    }
    QCOMPARE(!a.label(aboutlabel::Failure)->isHidden(), failure);
    QCOMPARE(a.label(aboutlabel::Failure)->text(), About::failureText());
    QCOMPARE(a.label(aboutlabel::Current)->text(), programVersion());
    // Activating the window again does not ask again.
    a.hide();
    a.show();
    a.activateWindow();
    QVERIFY(test::settle());
    QVERIFY(!a.isChecking());
    QCOMPARE(m_server.requests().count(About::pagePath()), before + 1);
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstAbout::markersBeyond20000BytesCountAsAbsent()
{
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
    env.prompt.answer(Prompt::AnswerCancel);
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
    // A program of this machine that leaves "started" beside itself.
    QFile updater(QCoreApplication::applicationDirPath() + QStringLiteral("/mark_started"));
    QVERIFY(updater.open(QIODevice::ReadOnly));
    m_server.setBody(About::updaterPath(), updater.readAll());
    ShownAbout s(m_server);
    s.show();
    About& a = s.about;
    test::TestEnv& env = s.env;
    env.prompt.answer(Prompt::AnswerOk);
    a.commandClick(aboutcmd::Upgrade);
    QCOMPARE(env.prompt.texts(),
             (QStringList{env.prompt.shown.value(0).text, QStringLiteral("升级安装包下载成功，关闭本软件继续下一步操作。"),
                          QString()}));
    QVERIFY(env.prompt.exited);
    QTRY_VERIFY(QFileInfo::exists(env.path(QStringLiteral("started"))));
}

void TstAbout::failedUpgradeDownloadSaysWhyAndChecksAgain()
{
    serveVersion(versionPage(QStringLiteral("3.0")));
    m_server.setAnswer(About::updaterPath(), LoopbackServer::Answer{200, QByteArray(5000, 'u'), true, 100});
    ShownAbout s(m_server);
    s.show();
    About& a = s.about;
    test::TestEnv& env = s.env;
    // An earlier, complete updater stays when the new one arrives cut short.
    test::writeFile(env.path(QStringLiteral("update")), "old updater");
    QSignalSpy done(&a, &About::checkDone);
    env.prompt.answer(Prompt::AnswerOk);
    a.commandClick(aboutcmd::Upgrade);
    QCOMPARE(env.prompt.shown.size(), 3);
    QVERIFY(env.prompt.shown[1].text.startsWith(XiaZaiUP::failureText() + QStringLiteral("\r\n\r\n原因：下载不完整")));
    QCOMPARE(env.prompt.shown[1].title, QStringLiteral("异常错误"));
    QVERIFY(env.prompt.shown[2].text.startsWith(QStringLiteral("下载升级文件失败,下载不完整")));
    QCOMPARE(env.prompt.shown[2].icon, Prompt::Critical);
    QVERIFY(!env.prompt.exited);
    QFile f(env.path(QStringLiteral("update")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old updater"));
    QTRY_COMPARE(done.size(), 1);   // checked again after the download
    QVERIFY(a.command(aboutcmd::Upgrade)->isEnabled());
}

void TstAbout::downloadDialogShowsProgress()
{
    QCOMPARE(Downloader::megabytes(1572864), QStringLiteral("1.500"));
    QCOMPARE(Downloader::megabytes(0), QStringLiteral("0.000"));
    test::TestEnv env(false);
    const QByteArray body(3 * 1024 * 1024, 'x');
    m_server.setBody(QStringLiteral("/big"), body);
    XiaZaiUP dialog(QUrl(m_server.baseUrl() + QStringLiteral("/big")), env.path(QStringLiteral("big")));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("正在下载升级文件！请耐心等待..."));
    QStringList texts;
    connect(dialog.downloader(), &Downloader::progress, &dialog, [&] { texts << dialog.label3()->text(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(!texts.isEmpty());
    QCOMPARE(texts.last(), QStringLiteral("已下载了3.000(MB),共计3.000(MB)"));
    QCOMPARE(QFileInfo(env.path(QStringLiteral("big"))).size(), body.size());
}

QTEST_MAIN(TstAbout)
#include "tst_about.moc"
