#include "TestEnv.h"

#include "shell/JinDuTiao.h"
#include "services/MainModule.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QtTest>

using namespace orl;

class TstStartup : public QObject {
    Q_OBJECT
private:
    static void checkFailedStart(test::TestEnv& env)
    {
        QVERIFY(!Main());
        QCOMPARE(env.prompt.shown.size(), 2);
        const auto& first = env.prompt.shown.at(0);
        QVERIFY2(first.text.startsWith(QStringLiteral("出错:MainModule.frm，过程：conn_access,")), qPrintable(first.text));
        QCOMPARE(first.title, QStringLiteral("提示"));
        QCOMPARE(first.icon, Prompt::Critical);
        const auto& second = env.prompt.shown.at(1);
        QCOMPARE(second.text, QStringLiteral("数据库连接失败"));
        QCOMPARE(second.title, QStringLiteral("错误提示"));
        QCOMPARE(second.icon, Prompt::Exclamation);
        QVERIFY(!conn().isOpen());
        QCoreApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }

private slots:
    void missingDatabaseEndsTheProgram()
    {
        test::TestEnv env(false);
        checkFailedStart(env);
        QVERIFY(!QFile::exists(env.path(QStringLiteral("db.mdb"))));
    }

    void textFileAsDatabaseEndsTheProgram()
    {
        test::TestEnv env(false);
        QFile f(env.path(QStringLiteral("db.mdb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database\r\n");
        f.close();
        checkFailedStart(env);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("not a database\r\n"));
    }

    void startSetsTemplateFolderAndRunsTheLoadingWindow()
    {
        test::TestEnv env;
        conn().close();
        QVERIFY(Main());
        QVERIFY(conn().isOpen());
        QCOMPARE(mainState().strTemplatePath, env.path(QStringLiteral("template888")) + QLatin1Char('/'));
        JinDuTiao* loading = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* j = qobject_cast<JinDuTiao*>(w))
                loading = j;
        QVERIFY(loading);
        QCOMPARE(loading->windowTitle(), QStringLiteral("加载进度条"));
        QPointer<JinDuTiao> guard(loading);
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);
        QVERIFY(env.prompt.shown.isEmpty());
    }

    void loadingWindowStepsInOrder()
    {
        test::TestEnv env;
        auto* w = new JinDuTiao;
        QPointer<JinDuTiao> guard(w);
        QStringList seen;
        connect(w, &JinDuTiao::stepStarted, this,
                [&seen](int step, const QString& caption) { seen << QString::number(step) + caption; });
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);
        QCOMPARE(seen, (QStringList{QStringLiteral("0正在构造软件窗体1，请稍等……"),
                                    QStringLiteral("1正在构造软件窗体2，请稍等……"), QStringLiteral("2")}));
    }

    void getNewIdCounts()
    {
        test::TestEnv env;
        Database& db = env.db();
        db.exec(QStringLiteral("DELETE FROM 自动编号"));
        QCOMPARE(getNewID(db), 1);
        QCOMPARE(getNewID(db), 2);
        QCOMPARE(getNewID(db), 3);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM 自动编号")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT id FROM 自动编号")).toInt(), 3);
    }

    void getNewIdWithoutTableFails()
    {
        test::TestEnv env;
        Database& db = env.db();
        db.exec(QStringLiteral("DROP TABLE 自动编号"));
        QVERIFY_THROWS_EXCEPTION(DbError, getNewID(db));
        QVERIFY(!db.inTransaction());
    }

    void administratorTest_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("admin");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("blank 1") << " 1" << true;
        QTest::newRow("1.0") << "1.0" << true;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("text") << "abc" << false;
    }
    void administratorTest()
    {
        QFETCH(QString, id);
        QFETCH(bool, admin);
        QCOMPARE(isAdministrator(id), admin);
    }
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
