// Exit options: backup then exit, exit, cancel.
#include "TestEnv.h"

#include "platform/paths/AppFolder.h"
#include "shell/TuiChu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

using namespace orl;

using test::hashOf;

// Each test builds its own TestEnv and then a TuiChu window. All but layout() press buttons and
// then read env.prompt.shown, where dialogs, messages and the exit are recorded in order.
class TstExit : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after every test and data row. The ending flag outlives a single test, so
    // without the reset a backup that ended the program would make the programEnding() check in
    // cancelKeepsRunning() fail.
    void cleanup() { resetProgramEnding(); }
    void layout();
    void backupThenExit();
    void cancelledDialogWritesNothing();
    void dialogOpensInBackupFolder_data();
    void dialogOpensInBackupFolder();
    void refusesDatabaseFileAsTarget_data();
    void refusesDatabaseFileAsTarget();
    void exitDirectly();
    void cancelKeepsRunning();
};

void TstExit::layout()
{
    test::TestEnv env;
    TuiChu w;
    QCOMPARE(w.windowTitle(), QStringLiteral("退出选项"));
    QCOMPARE(w.pushButton(exitcmd::BackUpAndExit)->text(), QStringLiteral("备份并退出"));
    QCOMPARE(w.pushButton(exitcmd::Exit)->text(), QStringLiteral("直接退出"));
    QCOMPARE(w.pushButton(exitcmd::Cancel)->text(), QStringLiteral("取消退出"));
    QVERIFY(w.filePath().isEmpty());
}

void TstExit::backupThenExit()
{
    test::TestEnv env;
    env.db().exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES (?)"), {QStringLiteral("张三")});
    const QString target = env.path(QStringLiteral("mine.bak"));
    // The answer is queued before the click because the save dialog is asked for inside the click
    // handler.
    env.prompt.answerFile(target);
    TuiChu w;
    w.show();
    QTest::mouseClick(w.pushButton(exitcmd::BackUpAndExit), Qt::LeftButton);

    // Index 0 is the save dialog, 1 the success message and 2 the exit, so the exit comes after
    // the backup has been reported.
    QCOMPARE(env.prompt.shown.size(), 3);
    QCOMPARE(env.prompt.shown[0].kind, QStringLiteral("save"));
    QCOMPARE(env.prompt.shown[0].title, QStringLiteral("备份数据库..."));
    QCOMPARE(env.prompt.shown[1].text, QStringLiteral("数据备份成功！\r\n请妥善保管！"));
    QCOMPARE(env.prompt.shown[1].title, QStringLiteral("操作成功"));
    QCOMPARE(env.prompt.shown[1].icon, Prompt::Information);
    QCOMPARE(env.prompt.shown[2].kind, QStringLiteral("exit"));
    QVERIFY(env.prompt.exited);
    QVERIFY(!env.db().isOpen());
    QVERIFY(programEnding());

    // The program's own connection is closed by now, so the backup is opened as a database of its
    // own and the inserted row is read back; a mere existence check would accept an empty file.
    Database copy;
    QVERIFY(copy.open(target));
    QCOMPARE(copy.scalar(QStringLiteral("SELECT 姓名 FROM DT_业务员")).toString(), QStringLiteral("张三"));
}

void TstExit::cancelledDialogWritesNothing()
{
    test::TestEnv env;
    TuiChu w;
    w.show();
    w.PushButton_Click(exitcmd::BackUpAndExit); // the dialog is cancelled (no scripted file)
    QCOMPARE(env.prompt.shown.size(), 1);
    QCOMPARE(env.prompt.shown[0].kind, QStringLiteral("save"));
    QVERIFY(!env.prompt.exited);
    QVERIFY(w.isVisible());
    QVERIFY(env.db().isOpen());
    QCOMPARE(env.files(), QStringList{QStringLiteral("db.mdb")});

    // A path chosen earlier stays; cancelling the dialog later backs up there.
    const QString target = env.path(QStringLiteral("first.dat"));
    env.prompt.answerFile(target);
    w.Command_Click();
    QCOMPARE(w.filePath(), target);
    env.prompt.clear();
    // No second file is queued, so this dialog is cancelled as well, and the backup goes to the
    // path that Command_Click() stored.
    w.PushButton_Click(exitcmd::BackUpAndExit);
    QVERIFY(QFile::exists(target));
    QVERIFY(env.prompt.exited);
}

// The save dialog starts in db_back, where 数据备份 proposes its backups,
// whatever folder the program was started from: on a fresh install too,
// where the folder is made for it. The proposal taken as it is is a choice.
void TstExit::dialogOpensInBackupFolder_data()
{
    QTest::addColumn<bool>("freshInstall");
    QTest::newRow("fresh install, no db_back yet") << true;
    QTest::newRow("db_back made by an earlier backup") << false;
}

void TstExit::dialogOpensInBackupFolder()
{
    QFETCH(bool, freshInstall);
    test::TestEnv env;
    const QString backups = QDir(appFolder()).filePath(QStringLiteral("db_back"));
    if (!freshInstall)
        QVERIFY(QDir().mkpath(backups));
    // Checks the starting state of both rows: a new TestEnv has no db_back, so the fresh row
    // really tests that the folder gets made.
    QCOMPARE(QFileInfo(backups).isDir(), !freshInstall);
    const QString elsewhere = QDir::currentPath();
    // If the current folder were db_back, a dialog that simply opened there would pass unnoticed.
    QVERIFY(QDir(elsewhere) != QDir(backups));
    TuiChu w;
    w.show();
    w.PushButton_Click(exitcmd::BackUpAndExit);   // cancelled: nothing is written
    QCOMPARE(env.prompt.shown.size(), 1);
    QCOMPARE(env.prompt.shown[0].kind, QStringLiteral("save"));
    // For a save dialog the recorded text is the proposed path, so folder and file name can be
    // checked apart.
    const QFileInfo proposed(env.prompt.shown[0].text);
    QCOMPARE(proposed.absolutePath(), QDir(backups).absolutePath());
    QVERIFY(proposed.fileName().startsWith(QStringLiteral("数据备份_")));
    QVERIFY(proposed.fileName().endsWith(QStringLiteral("秒.dat")));
    QVERIFY(QFileInfo(backups).isDir());
    QCOMPARE(QDir(backups).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(!env.prompt.exited);

    env.prompt.clear();
    env.prompt.answerFile(proposed.filePath());
    w.PushButton_Click(exitcmd::BackUpAndExit);
    // Nothing asked about the folder: the dialog, the success, the exit.
    QCOMPARE(env.prompt.texts().mid(1, 1), QStringList{QStringLiteral("数据备份成功！\r\n请妥善保管！")});
    QCOMPARE(env.prompt.shown.size(), 3);
    QVERIFY(env.prompt.exited);
    Database copy;
    QVERIFY(copy.open(proposed.filePath()));
    QCOMPARE(copy.scalar(QStringLiteral("SELECT count(*) FROM 用户表 WHERE YongHuID = 1")).toInt(), 1);
}

void TstExit::refusesDatabaseFileAsTarget_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("database") << "db.mdb";
    // SQLite forms its rollback journal's name by adding -journal to the database name, so this
    // target belongs to the open database as well.
    QTest::newRow("journal") << "db.mdb-journal";
}

void TstExit::refusesDatabaseFileAsTarget()
{
    QFETCH(QString, name);
    test::TestEnv env;
    env.db().exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES (?)"), {QStringLiteral("李四")});
    const QString db = appPath(QStringLiteral("db.mdb"));
    // Taken after the insert, so the later comparison covers the new row and shows that the
    // refused backup left the file byte for byte as it was.
    const QByteArray before = hashOf(db);
    env.prompt.answerFile(env.path(name));
    TuiChu w;
    w.show();
    w.PushButton_Click(exitcmd::BackUpAndExit);
    // The save dialog and the failure message, with no third entry: a failed backup must not lead
    // on to the exit.
    QCOMPARE(env.prompt.shown.size(), 2);
    QVERIFY(env.prompt.shown[1].text.startsWith(QStringLiteral("备份数据库失败！,")));
    QCOMPARE(env.prompt.shown[1].title, QStringLiteral("提示"));
    QCOMPARE(env.prompt.shown[1].icon, Prompt::Critical);
    QVERIFY(!env.prompt.exited);
    QVERIFY(w.isVisible());
    QCOMPARE(hashOf(db), before);
    QVERIFY(env.db().isOpen());
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT count(*) FROM DT_业务员")).toInt(), 1);
}

void TstExit::exitDirectly()
{
    test::TestEnv env;
    TuiChu w;
    w.show();
    QTest::mouseClick(w.pushButton(exitcmd::Exit), Qt::LeftButton);
    QCOMPARE(env.prompt.shown.size(), 1); // nothing asked
    QCOMPARE(env.prompt.shown[0].kind, QStringLiteral("exit"));
    QVERIFY(!env.db().isOpen());
}

void TstExit::cancelKeepsRunning()
{
    test::TestEnv env;
    TuiChu w;
    w.show();
    QTest::mouseClick(w.pushButton(exitcmd::Cancel), Qt::LeftButton);
    QCOMPARE(w.result(), int(QDialog::Rejected));
    // Rejected is also a QDialog's starting result, so the hidden window is the proof that the
    // click was handled.
    QVERIFY(!w.isVisible());
    QVERIFY(env.prompt.shown.isEmpty());
    QVERIFY(!programEnding());
    QVERIFY(env.db().isOpen());
}

QTEST_MAIN(TstExit)
#include "tst_exit.moc"
