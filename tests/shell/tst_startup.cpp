/*
 * Runs the program's start, Main(), on databases that are missing, foreign, locked, older, newer
 * or sound, and checks the prompts, the files left in the folder and the windows on screen. Where
 * the test environment has opened the database, the test closes that connection first so that
 * Main() opens the file itself. A start that succeeds returns with the loading window still to run
 * on later event loop ticks and with the database lock held, so the tests wait for the window or
 * close it. The last tests need no start: they check the number counter and the administrator
 * test.
 */
#include "LoadingWindow.h"
#include "TestEnv.h"

#include "platform/db/DatabaseLock.h"
#include "services/WindowRegistry.h"
#include "shell/DengLu.h"
#include "shell/JinDuTiao.h"
#include "shell/WindowCatalog.h"
#include "services/MainModule.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

using namespace orl;

namespace {
using test::closeLoadingWindow;
using test::closeLoadingWindowOnly;
using test::hashOf;

} // namespace

// The slots run one after another in one process and share the connection, the window registry and
// the database lock. What a test changes there it has to put back, or the next one starts from it.
class TstStartup : public QObject {
    Q_OBJECT
private:
    // The shared checks for a database that cannot be opened: two prompts in a fixed order, first
    // the error from the connection step, then the general message. Of the first only the
    // beginning is compared, as the error's own wording follows. A failed check here leaves only
    // this helper; the calling test is marked as failed but goes on.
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
        // Lets a window whose showing was only queued appear before the loop looks for visible
        // ones.
        QCoreApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }

private slots:
    void missingDatabaseEndsTheProgram()
    {
        test::TestEnv env(false);
        checkFailedStart(env);
        // The failed attempt must not create the file, or the next start would find an empty
        // database instead of none.
        QVERIFY(!QFile::exists(env.path(QStringLiteral("db.mdb"))));
    }

    void nonDatabaseFileEndsTheProgram_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("not a database\r\n");
        // A file of no bytes must be refused like the text one and stay empty, not be filled in as
        // a new database.
        QTest::newRow("empty") << QByteArray();
    }
    void nonDatabaseFileEndsTheProgram()
    {
        QFETCH(QByteArray, content);
        test::TestEnv env(false);
        QFile f(env.path(QStringLiteral("db.mdb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        checkFailedStart(env);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared byte for byte. The folder listing after it includes hidden files, so a lock or
        // journal left behind would show as a second entry.
        QCOMPARE(f.readAll(), content);
        // Nothing written beside it, and the lock given up again.
        QCOMPARE(QDir(env.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("db.mdb")});
    }

    void secondCopyOnTheSameFileEnds()
    {
        test::TestEnv env;
        const QString db = env.path(QStringLiteral("db.mdb"));
        // Closed before the hash is taken, so that the environment's own connection can neither
        // change the file afterwards nor get in the way of the start.
        conn().close();
        const QByteArray before = hashOf(db);
        // Plays the first copy within this process: a lock held through one DatabaseLock object
        // counts as foreign to another.
        DatabaseLock running(db); // the first copy
        QCOMPARE(running.tryLock(), DatabaseLock::Locked);

        QElapsedTimer clock;
        clock.start();
        QVERIFY(!Main());
        // The lower bound shows that the start did not give up at the first refusal. The handover
        // below lets go after 1000 ms, well within these 3000.
        QVERIFY(clock.elapsed() >= 3000);   // it waited for the lock first
        QCOMPARE(env.prompt.shown.size(), 1);
        QVERIFY(env.prompt.last()->text.endsWith(QStringLiteral(" 程序已在运行，同一个数据库不能同时打开两份。")));
        QCOMPARE(env.prompt.last()->icon, Prompt::Exclamation);
        QVERIFY(!conn().isOpen());
        QCOMPARE(hashOf(db), before);
        // The lock file belongs to the copy still running, so the refused start must leave it in
        // place.
        QCOMPARE(env.files(), (QStringList{QStringLiteral("db.mdb"), QStringLiteral("db.mdb.lock")}));

        // A copy that lets go within the wait (a program handing over) does
        // not stop it.
        QTimer::singleShot(1000, [&] { running.unlock(); });
        // Forgets the refusal's prompt, so that the empty list below speaks for the second start
        // alone.
        env.prompt.clear();
        // The timer that unlocks can fire only if the wait inside Main() keeps events running; a
        // wait that blocked the thread would end in a refusal again.
        QVERIFY(Main());
        QVERIFY(env.prompt.shown.isEmpty());
        // A third holder probes the lock from outside: refused while the started program has it,
        // and let in once releaseDatabaseLock() has given it up.
        DatabaseLock third(db);
        QCOMPARE(third.tryLock(), DatabaseLock::HeldByOther);
        releaseDatabaseLock();
        QCOMPARE(third.tryLock(), DatabaseLock::Locked);
        closeLoadingWindow();
    }

    void newerDatabaseWarnsAndGoesOn_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("warned");
        QTest::newRow("newer") << "2.7" << true;
        // Versions are compared part by part as numbers: 2 equals 2, then 10 is more than 4, so it
        // warns. As text "2.10" would sort before "2.4" and pass in silence.
        QTest::newRow("newer by number, not by text") << "2.10" << true;
        // The first part decides, 3 against 2, although there is no second part.
        QTest::newRow("newer major") << "3" << true;
        QTest::newRow("the same") << "2.4" << false;
        // A further part of zero makes a version no newer, so 2.4.0 counts as 2.4.
        QTest::newRow("the same, longer") << "2.4.0" << false;
    }
    void newerDatabaseWarnsAndGoesOn()
    {
        QFETCH(QString, version);
        QFETCH(bool, warned);
        test::TestEnv env;
        env.db().exec(QStringLiteral("UPDATE 版本号 SET BanBenHao = ?"), {version});
        conn().close();
        // Succeeds in every row: the warning informs and does not stop the start.
        QVERIFY(Main());
        QVERIFY(conn().isOpen());
        if (warned) {
            QCOMPARE(env.prompt.shown.size(), 1);
            QCOMPARE(env.prompt.last()->text,
                     QStringLiteral("数据库版本 %1 比本程序支持的版本 2.4 新，部分功能可能无法正常使用。").arg(version));
            QCOMPARE(env.prompt.last()->icon, Prompt::Exclamation);
        } else {
            QVERIFY(env.prompt.shown.isEmpty());
        }
        closeLoadingWindow();
        releaseDatabaseLock();
    }

    void olderDatabaseIsLeftAsItIs_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("2.3") << "2.3";
        QTest::newRow("2.0") << "2.0";
        QTest::newRow("before 2.0") << "";
    }
    // The program writes nothing to a database older than its schema: not a
    // row, not its journal mode, not an index. It says which versions they
    // are and that update brings it up to date, and nothing else.
    void olderDatabaseIsLeftAsItIs()
    {
        QFETCH(QString, version);
        test::TestEnv env(false);
        const QString db = env.path(QStringLiteral("db.mdb"));
        test::writeOldDatabase(db, version);
        // The hash covers the whole file, so even a change in its header, such as another journal
        // mode, shows in the comparison after the start.
        const QByteArray before = hashOf(db);

        QVERIFY(!Main());
        // Comparing the whole list also proves that no second prompt followed.
        QCOMPARE(env.prompt.texts(), QStringList{olderDatabaseText(version)});
        QVERIFY(env.prompt.last()->text.contains(QStringLiteral("update")));
        QVERIFY(env.prompt.last()->text.contains(QStringLiteral("2.4")));
        if (!version.isEmpty())
            QVERIFY(env.prompt.last()->text.contains(version));
        QCOMPARE(env.prompt.last()->icon, Prompt::Exclamation);
        QVERIFY(!conn().isOpen());
        QCoreApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        QCOMPARE(hashOf(db), before);
        // No log, no index file, and the lock given up again.
        QCOMPARE(QDir(env.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("db.mdb")});
        // Nothing in this test releases the lock, so getting it here proves that the refused start
        // did so itself.
        DatabaseLock after(db);
        QCOMPARE(after.tryLock(), DatabaseLock::Locked);
    }

    // What an interrupted restore, compaction or backup left is removed at
    // the next start; so is the old database a restore kept, beside a sound
    // db.mdb.
    void interruptedReplacementsAreRemoved()
    {
        test::TestEnv env;
        conn().close();
        // The pattern of a partly written file: a leading dot, the name of the file it was to
        // become, 32 hex digits and .part. For db.mdb.restore it gives
        // .db.mdb.restore.0123…cdef.part.
        const QString part = QStringLiteral(".%1.0123456789abcdef0123456789abcdef.part");
        const QStringList left{QStringLiteral("Temporal.mdb"), QStringLiteral("Temporal.mdb-journal"),
                               QStringLiteral("db.mdb.restore"), part.arg(QStringLiteral("db.mdb.restore")),
                               QStringLiteral("db_back/") + part.arg(QStringLiteral("数据备份_2024-01-01_08点00分00秒.dat"))};
        QVERIFY(QDir(env.folder()).mkpath(QStringLiteral("db_back")));
        for (const QString& f : left)
            test::writeFile(env.path(f), QByteArray(4096, 'x'));
        test::writeFile(env.path(QStringLiteral("db.mdb.before-restore")), QByteArray("kept"));
        // A finished backup bearing the same name as one of the part files. It must survive, so
        // the clean-up has to go by the whole pattern and not by the name inside it.
        test::writeFile(env.path(QStringLiteral("db_back/数据备份_2024-01-01_08点00分00秒.dat")), QByteArray("done"));

        QVERIFY(Main());
        for (const QString& f : left)
            QVERIFY2(!QFileInfo::exists(env.path(f)), qPrintable(f));
        QVERIFY(!QFileInfo::exists(env.path(QStringLiteral("db.mdb.before-restore"))));
        QVERIFY(QFileInfo::exists(env.path(QStringLiteral("db_back/数据备份_2024-01-01_08点00分00秒.dat"))));
        closeLoadingWindow();
        releaseDatabaseLock();
    }

    void startSetsTemplateFolderAndRunsTheLoadingWindow()
    {
        test::TestEnv env;
        conn().close();
        QVERIFY(Main());
        QVERIFY(conn().isOpen());
        // The path carries its closing slash, so file names can be appended to it directly.
        QCOMPARE(mainState().strTemplatePath, env.path(QStringLiteral("template888")) + QLatin1Char('/'));
        JinDuTiao* loading = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* j = qobject_cast<JinDuTiao*>(w))
                loading = j;
        QVERIFY(loading);
        QCOMPARE(loading->windowTitle(), QStringLiteral("加载进度条"));
        // The pointer turns null when the window is deleted. Nothing closes it here, so the real
        // pre-loads have to run to their end within the 30 seconds.
        QPointer<JinDuTiao> guard(loading);
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 30000);
        QVERIFY(env.prompt.shown.isEmpty());
    }

    // The loading window's steps in their order: each pre-load runs under
    // its caption (built, shown minimised, hidden), then the login window is
    // shown, and the loading window closes with the two windows it built.
    void startupFollowsTheLoadingWindowsSteps()
    {
        test::TestEnv env;
        // A login window left by an earlier test would make loginShown() true at once and end the
        // wait before any step had run.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<DengLu*>(w))
                delete w;
        conn().close();
        QStringList seen;
        const auto caption = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* j = qobject_cast<JinDuTiao*>(w))
                    return j->labelText();
            return QStringLiteral("(no loading window)");
        };
        const auto loginShown = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<DengLu*>(w) && w->isVisible())
                    return true;
            return false;
        };
        // Records show() and hide() (not the platform's own window events).
        struct Watched : QDialog {
            QStringList* seen;
            QString name;
            bool shown = false;
            void showEvent(QShowEvent* e) override
            {
                // Spontaneous events come from the window system, not from a show() call. The flag
                // pairs each show with one hide, so a repeated event adds no second entry.
                if (!e->spontaneous() && !shown) {
                    shown = true;
                    *seen << name + (isMinimized() ? QStringLiteral(" shown minimised") : QStringLiteral(" shown"));
                }
                QDialog::showEvent(e);
            }
            void hideEvent(QHideEvent* e) override
            {
                if (!e->spontaneous() && shown) {
                    shown = false;
                    *seen << name + QStringLiteral(" hidden");
                }
                QDialog::hideEvent(e);
            }
        };
        // Main() only starts the loading window: its steps run on later ticks.
        QVERIFY(Main());
        QList<QPointer<QDialog>> built;
        for (const QString& name : {QStringLiteral("SongHuoDanList"), QStringLiteral("ChanPin")})
            windows().add(name, [&, name](QWidget* parent, const QVariantMap&) {
                // Noted at the moment of building, with the caption then on display. If the login
                // window were already up, the added words would make the entry differ from the
                // expected one.
                seen << name + QStringLiteral(" built under ") + caption()
                     + (loginShown() ? QStringLiteral(", login shown") : QString());
                auto* w = new Watched;
                // setParent() with a parent alone clears the window flags and would turn the
                // dialog into a child widget inside it. Passing its own flags keeps it a window.
                w->setParent(parent, w->windowFlags());
                w->seen = &seen;
                w->name = name;
                built << QPointer<QDialog>(w);
                return w;
            });
        QTRY_VERIFY_WITH_TIMEOUT(loginShown(), 30000);
        seen << QStringLiteral("login shown");
        // Closes the loading window and leaves the login window, so the checks below see what
        // closing it does to the two windows it built.
        closeLoadingWindowOnly();
        // The factories above hold references to this function's local variables, so the real ones
        // must be back before it returns.
        registerKnownWindows(windows());
        const QStringList expected{QStringLiteral("SongHuoDanList built under 正在构造软件窗体1，请稍等……"),
                                    QStringLiteral("SongHuoDanList shown minimised"),
                                    QStringLiteral("SongHuoDanList hidden"),
                                    QStringLiteral("ChanPin built under 正在构造软件窗体2，请稍等……"),
                                    QStringLiteral("ChanPin shown minimised"), QStringLiteral("ChanPin hidden"),
                                    QStringLiteral("login shown")};
        // On failure the whole recorded sequence is printed, which shows the step that went
        // astray.
        QVERIFY2(seen == expected, qPrintable(seen.join(QStringLiteral(" | "))));
        QCOMPARE(built.size(), 2);
        QVERIFY(!windows().instance(QStringLiteral("SongHuoDanList")));
        QVERIFY(!windows().instance(QStringLiteral("ChanPin")));
        // Leaving the registry and being deleted can be two moments, the second on a later tick,
        // hence the wait.
        QTRY_VERIFY(built[0].isNull() && built[1].isNull());
        QVERIFY(env.prompt.shown.isEmpty());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<DengLu*>(w))
                delete w;
        releaseDatabaseLock();
    }

    // A pre-load that fails does not keep the login window away.
    void failingPreloadStillShowsTheLogin()
    {
        test::TestEnv env;
        conn().close();
        QVERIFY(Main());
        // Replaces the first pre-load after Main() has returned but before its step runs, so the
        // exception is thrown inside the loading window's own sequence.
        windows().add(QStringLiteral("SongHuoDanList"),
                      [](QWidget*, const QVariantMap&) -> QDialog* { throw std::runtime_error("broken"); });
        bool shown = false;
        // The lambda is evaluated anew at each poll, with events running in between, so the login
        // window is found whenever it appears.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (qobject_cast<DengLu*>(w) && w->isVisible())
                        shown = true;
                return shown;
            }(),
            5000);
        // Puts the real factory back, as the registry outlives this test.
        registerKnownWindows(windows());
        closeLoadingWindow();
        releaseDatabaseLock();
    }

    void loadingWindowStepsInOrder()
    {
        test::TestEnv env;
        auto* w = new JinDuTiao;
        QPointer<JinDuTiao> guard(w);
        QStringList seen;
        // Each entry is the step number with its caption straight after it. The last step has no
        // caption, so it is recorded as a bare 2. No Main() is involved: the window runs its steps
        // from show() alone.
        connect(w, &JinDuTiao::stepStarted, this,
                [&seen](int step, const QString& caption) { seen << QString::number(step) + caption; });
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 30000);
        QCOMPARE(seen, (QStringList{QStringLiteral("0正在构造软件窗体1，请稍等……"),
                                    QStringLiteral("1正在构造软件窗体2，请稍等……"), QStringLiteral("2")}));
    }

    void getNewIdCounts()
    {
        test::TestEnv env;
        Database& db = env.db();
        // From an empty table the first number is 1. The later calls raise the same row instead of
        // adding one, so after three calls there is one row holding 3.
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
        // The failed call must have rolled back. A transaction left open would take in whatever is
        // next written over this connection.
        QVERIFY(!db.inTransaction());
    }

    void administratorTest_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("admin");
        QTest::newRow("1") << "1" << true;
        // The id is judged by its numeric value, not its text: a leading blank or a decimal part
        // of zero still gives 1, while text that is no number is refused like any other id.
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
