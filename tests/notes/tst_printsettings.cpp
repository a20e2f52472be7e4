/*
 * Drives the print settings window and the default printer window through their own controls and
 * handlers, then compares what is left behind: the stored setting, the messages captured in
 * env.prompt and the names the fake printer service was given. The CUPS tests use the real service
 * instead, pointed at a temporary socket or at an lpoptions file in the test folder. Windows read
 * their data when they are built, so rows and printers have to be in place before the window under
 * test is constructed.
 */
#include "TestEnv.h"

#include "notes/DaYinSheZhi.h"
#include "notes/GeShiList.h"
#include "notes/PrinterService.h"
#include "notes/Printer_set.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLocalServer>
#include <QtTest>

using namespace orl;

namespace {

QString showPrices(Database& db)
{
    const QVariant v = db.scalar(QStringLiteral("select 参数值 from DT_打印参数 where 参数名称='显示单价'"));
    return v.isValid() ? v.toString() : QStringLiteral("<none>");
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row.
class TstPrintSettings : public QObject {
    Q_OBJECT
private slots:
    // ----- print settings ---------------------------------------------------
    void saveShowPrices()
    {
        test::TestEnv env;
        // Gives the footnote a known value first, so the later check can tell an untouched row
        // from one overwritten with 新附注.
        env.db().exec(QStringLiteral("update DT_打印参数 set 参数值='附注文字' where 参数名称='附注'"));
        DaYinSheZhi w(env.db());
        QVERIFY(!w.ssCheck1()->isChecked());               // fresh database: "0"
        qobject_cast<QLineEdit*>(w.text1(printsetbox::Creator))->setText(QStringLiteral("张三"));
        qobject_cast<QPlainTextEdit*>(w.text1(printsetbox::Footnote))->setPlainText(QStringLiteral("新附注"));
        w.ssCheck1()->setChecked(true);
        w.command1Click(printsetcmd::Confirm);
        // The setting is stored as text: "-1" for ticked, "0" for unticked.
        QCOMPARE(showPrices(env.db()), QStringLiteral("-1"));
        QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("设置成功")});
        QCOMPARE(env.prompt.last()->title, QStringLiteral("信息"));
        // The boxes never reach the database.
        QCOMPARE(env.db().scalar(QStringLiteral("select 参数值 from DT_打印参数 where 参数名称='附注'")).toString(),
                 QStringLiteral("附注文字"));
        // toString() is empty for a missing row as well as for an empty value; either way 张三 was
        // not stored.
        QCOMPARE(env.db().scalar(QStringLiteral("select 参数值 from DT_打印参数 where 参数名称='制单人'")).toString(),
                 QString());
        // The picker follows at its next read; a new window opens ticked.
        QCOMPARE(GeShiList::get_XSDanJia(env.db()), QStringLiteral("-1"));
        DaYinSheZhi again(env.db());
        QVERIFY(again.ssCheck1()->isChecked());
        QVERIFY(qobject_cast<QLineEdit*>(again.text1(printsetbox::Creator))->text().isEmpty());
        again.ssCheck1()->setChecked(false);
        QVERIFY(again.save());
        QCOMPARE(showPrices(env.db()), QStringLiteral("0"));
    }

    void missingRowIsCreated()
    {
        test::TestEnv env;
        // With the row gone before the window is built, both loading and saving meet its absence.
        // Loading falls back to unticked, and the count of 1 below shows that saving adds a single
        // row.
        env.db().exec(QStringLiteral("delete from DT_打印参数 where 参数名称='显示单价'"));
        DaYinSheZhi w(env.db());
        QVERIFY(!w.ssCheck1()->isChecked());
        w.ssCheck1()->setChecked(true);
        QVERIFY(w.save());
        QCOMPARE(showPrices(env.db()), QStringLiteral("-1"));
        QCOMPARE(env.db().scalar(QStringLiteral("select count(*) from DT_打印参数 where 参数名称='显示单价'")).toInt(), 1);
        QCOMPARE(env.prompt.last()->text, QStringLiteral("设置成功"));
    }

    void failureIsReportedWithoutSuccess()
    {
        test::TestEnv env;
        DaYinSheZhi w(env.db());
        // Created after the window has loaded, so only the save fails. In SQLite raise(abort)
        // undoes the failing statement but leaves an enclosing transaction open, which is why
        // inTransaction() is checked at the end.
        env.db().exec(QStringLiteral("create trigger noupd before update on DT_打印参数 "
                                     "begin select raise(abort, '只读'); end"));
        w.ssCheck1()->setChecked(true);
        QVERIFY(!w.save());
        QCOMPARE(showPrices(env.db()), QStringLiteral("0"));
        // One failure gives two messages in order: the first names up_DanJuSheZhi and carries the
        // trigger's text, the second comes from the same form.
        QCOMPARE(env.prompt.shown.size(), 2);
        QVERIFY(env.prompt.shown[0].text.startsWith(QStringLiteral("出错:DaYinSheZhi.frm，过程：up_DanJuSheZhi,")));
        QVERIFY(env.prompt.shown[0].text.contains(QStringLiteral("只读")));
        QVERIFY(env.prompt.shown[1].text.startsWith(QStringLiteral("出错:DaYinSheZhi.frm，过程：")));
        QVERIFY(!env.prompt.texts().contains(QStringLiteral("设置成功")));
        QVERIFY(!env.db().inTransaction());
    }

    // ----- default printer ----------------------------------------------------
    void defaultPrinterWindow()
    {
        test::TestEnv env(false);
        // Printer_set takes no service argument yet lists this object's printers, so the fake must
        // exist and be filled before the window is built.
        FakePrinterService printers;
        printers.list = {{QStringLiteral("HP_LaserJet"), QStringLiteral("HP LaserJet 1020"), QStringLiteral("usb://HP")},
                         {QStringLiteral("Office"), QStringLiteral("Generic PCL"), QStringLiteral("socket://127.0.0.1:9100")}};
        Printer_set w;
        QCOMPARE(w.windowTitle(), QStringLiteral("设置默认打印机"));
        QCOMPARE(w.combo1()->count(), 2);
        QCOMPARE(w.combo1()->itemText(1), QStringLiteral("Office,Generic PCL,socket://127.0.0.1:9100"));
        QCOMPARE(w.combo1()->currentIndex(), 0);
        w.combo1()->setCurrentIndex(1);
        w.commandClick(printercmd::SetDefault);
        w.commandClick(printercmd::SetDefault); // twice: stored twice, said twice
        // Only the name goes to the service, not the joined "name,description,address" text shown
        // in the combo box.
        QCOMPARE(printers.setCalls, (QStringList{QStringLiteral("Office"), QStringLiteral("Office")}));
        QCOMPARE(printers.current, QStringLiteral("Office"));
        QCOMPARE(env.prompt.texts(), (QStringList{QStringLiteral("设置成功,重启本软件后有效！"),
                                                  QStringLiteral("设置成功,重启本软件后有效！")}));

        // A failing store says so and claims no success.
        env.prompt.clear();
        printers.failText = QStringLiteral("拒绝访问");
        QVERIFY(!w.setChosenAsDefault());
        QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("设置默认打印机失败：拒绝访问")});
        QCOMPARE(env.prompt.last()->icon, Prompt::Critical);
    }

    void noPrinterInstalled()
    {
        test::TestEnv env(false);
        FakePrinterService printers;
        Printer_set w;
        QCOMPARE(w.combo1()->count(), 0);
        QVERIFY(!w.setChosenAsDefault());
        QVERIFY(printers.setCalls.isEmpty());
        QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("没有安装打印机，无法设置默认打印机。")});

        // A stopped print service lists no printer either, and says so.
        env.prompt.clear();
        // The window stays the same while the service stops, so its state has to be asked at the
        // moment of setting, not remembered from construction.
        printers.running = false;
        QVERIFY(!w.setChosenAsDefault());
        QCOMPARE(env.prompt.texts(),
                 QStringList{QStringLiteral("系统的打印服务（CUPS）没有运行，无法设置默认打印机。\r\n"
                                            "请先启动打印服务（或请系统管理员启动），再试一次。")});
    }

    // The print service is asked where the system's clients ask it: a
    // scheduler that does not answer there is a stopped service.
    void printServiceIsAskedWhereClientsAsk_data()
    {
        QTest::addColumn<QString>("server");   // empty: a socket with a listener
        QTest::addColumn<bool>("running");
        QTest::newRow("socket with a listener") << QString() << true;
        QTest::newRow("socket without a scheduler") << QStringLiteral("/nonexistent/cups.sock") << false;
        QTest::newRow("port without a scheduler") << QStringLiteral("127.0.0.1:1") << false;
    }

    void printServiceIsAskedWhereClientsAsk()
    {
        QFETCH(QString, server);
        QFETCH(bool, running);
        // Declared before the listener so that it is destroyed after it: the socket is closed
        // before its folder is removed.
        QTemporaryDir dir;
        QLocalServer listener;
        if (server.isEmpty()) {
            // Nothing here accepts or answers a connection, so a successful connect alone has to
            // count as running.
            QVERIFY(listener.listen(dir.filePath(QStringLiteral("cups.sock"))));
            server = listener.fullServerName();
        }
        const QByteArray old = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", server.toUtf8());
        CupsPrinterService cups;
        // The result is kept and the environment restored before comparing, because a failing
        // QCOMPARE returns at once and would leave CUPS_SERVER changed for later tests.
        const bool answered = cups.serviceRunning();
        if (old.isEmpty())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", old);
        QCOMPARE(answered, running);
    }

    void cupsUserDefault_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("no file") << QString() << "Default Office\n";
        // HP is demoted to Dest and Office promoted to Default, each on its own line with its
        // options kept.
        QTest::newRow("other default keeps its options")
            << "Default HP media=A4 sides=two-sided-long-edge\nDest Office copies=2\n"
            << "Dest HP media=A4 sides=two-sided-long-edge\nDefault Office copies=2\n";
        QTest::newRow("already default") << "Default Office\n" << "Default Office\n";
        // HP/draft is an instance and stays as it is, while plain HP loses the default. Office has
        // no line yet, so one is appended. The CRLF ending comes out as LF.
        QTest::newRow("instance lines untouched")
            << "Dest HP/draft media=A5\r\nDefault HP\n" << "Dest HP/draft media=A5\nDest HP\nDefault Office\n";
    }
    void cupsUserDefault()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        test::TestEnv env(false);
        const QString file = env.path(QStringLiteral("home/.cups/lpoptions"));
        // A null string means no file at all, unlike an empty one; this test then creates neither
        // the folder nor the file.
        if (!before.isNull()) {
            QDir().mkpath(env.path(QStringLiteral("home/.cups")));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before.toUtf8());
        }
        CupsPrinterService cups(file, false);
        QVERIFY(cups.setDefaultPrinter(QStringLiteral("Office")));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), after);
    }

    void cupsRefusesOddNames()
    {
        test::TestEnv env(false);
        const QString file = env.path(QStringLiteral(".cups/lpoptions"));
        CupsPrinterService cups(file, false);
        QString error;
        // In this line-based, blank-separated file the blank would end the name and the newline
        // would start a second Default entry. The name is refused before any file is created.
        QVERIFY(!cups.setDefaultPrinter(QStringLiteral("a b\nDefault x"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_MAIN(TstPrintSettings)
#include "tst_printsettings.moc"
