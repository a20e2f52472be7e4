/*
 * Checks how an operator gets in through the login window, and what stays unchanged when that
 * fails. Most tests first fill the operator table with setOperators(), or drop it, because DengLu
 * reads the names while it is constructed. They then type or choose, click, and look at two
 * places: env.prompt for messages and the exit, and the global mainState() for the operator who is
 * logged in. Since mainState() lives as long as the process, it is emptied before each test. Where
 * a test waits for the window to delete itself after a login, it creates it with new and watches
 * it through a QPointer.
 */
#include "TestEnv.h"

#include "shell/DengLu.h"
#include "shell/JinDuTiao.h"
#include "services/MainModule.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace orl;

namespace {

// Replaces the operators by rows "name|password" ("<null>" stores Null).
void setOperators(Database& db, const QStringList& rows)
{
    db.exec(QStringLiteral("DELETE FROM 用户表"));
    int id = 0;
    for (const QString& r : rows) {
        // Each row must hold a bar, since f[1] is read for each one; anything after a second bar
        // is dropped. "甲|" gives an empty password, because split() keeps empty parts.
        const QStringList f = r.split(QLatin1Char('|'));
        // IDs are counted from 1 in list order, so the first row appears in mainState() as "1". An
        // empty QVariant is bound as SQL Null, which is not the same as an empty password.
        db.exec(QStringLiteral("INSERT INTO 用户表 (YongHuID, YongHuMing, MiMa) VALUES (?, ?, ?)"),
                {++id, f[0], f[1] == QStringLiteral("<null>") ? QVariant() : QVariant(f[1])});
    }
}

QStringList comboItems(const DengLu& w)
{
    QStringList out;
    for (int i = 0; i < w.combo()->count(); ++i)
        out << w.combo()->itemText(i);
    return out;
}

// Fails as soon as one field is filled, so a login that was broken off halfway is noticed too.
bool operatorIsEmpty()
{
    const MainState& s = mainState();
    return s.strYongHuID.isEmpty() && s.strYongHuMing.isEmpty() && s.strMiMa.isEmpty();
}

const QString kWrongPassword = QStringLiteral("密码错误,系统初始密码为：736");

} // namespace

class TstLogin : public QObject {
    Q_OBJECT
private slots:
    void init() { mainState() = MainState{}; }

    void windowLooksAsSpecified()
    {
        test::TestEnv env;
        DengLu w;
        QCOMPARE(w.windowTitle(), QStringLiteral("系统登录"));
        QCOMPARE(w.loginButton()->text(), QStringLiteral("登录(&Y)"));
        QCOMPARE(w.closeButton()->text(), QStringLiteral("关闭(&Q)"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label5"))->text(),
                 QStringLiteral("操作员的初始密码是：736 请及时更改"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("OrleskNote打印软件"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("当前版本号："));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                    .match(w.findChild<QLabel*>(QStringLiteral("Label1"))->text())
                    .hasMatch());
        QCOMPARE(w.passwordBox()->echoMode(), QLineEdit::Password);
        QVERIFY(!w.combo()->isEditable());
        // The shipped database holds the administrator with the initial password.
        QCOMPARE(comboItems(w), QStringList{QStringLiteral("系统管理员")});
        QCOMPARE(w.passwordBox()->text(), QStringLiteral("736"));
        QVERIFY(env.prompt.shown.isEmpty());
    }

    void emptyOperatorTable()
    {
        test::TestEnv env;
        setOperators(env.db(), {});
        DengLu w;
        QCOMPARE(w.combo()->count(), 0);
        QCOMPARE(w.passwordBox()->text(), QString());
        w.loginButton()->click();
        QCOMPARE(env.prompt.shown.size(), 1);
        QCOMPARE(env.prompt.shown.first().text, QStringLiteral("用户不存在！"));
        QCOMPARE(env.prompt.shown.first().title, QStringLiteral("提示"));
        QCOMPARE(env.prompt.shown.first().icon, Prompt::Exclamation);
        QVERIFY(operatorIsEmpty());
        QVERIFY(!env.prompt.exited);
    }

    void initialPasswordLogsInWithOneClick()
    {
        test::TestEnv env;
        setOperators(env.db(), {QStringLiteral("张三|736"), QStringLiteral("李四|secret")});
        // Created with new because a successful login makes the window delete itself; guard then
        // turns null.
        auto* w = new DengLu;
        QPointer<DengLu> guard(w);
        w->show();
        QCOMPARE(comboItems(*w), (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
        QCOMPARE(w->passwordBox()->text(), QStringLiteral("736"));
        // Choosing an account with another password empties the box, and
        // choosing back pre-fills it again.
        w->combo()->setCurrentIndex(1);
        QCOMPARE(w->passwordBox()->text(), QString());
        w->combo()->setCurrentIndex(0);
        QCOMPARE(w->passwordBox()->text(), QStringLiteral("736"));

        w->loginButton()->click();
        QVERIFY2(env.prompt.shown.isEmpty(), qPrintable(env.prompt.texts().join(QLatin1Char('\n'))));
        QCOMPARE(mainState().strYongHuID, QStringLiteral("1"));
        QCOMPARE(mainState().strYongHuMing, QStringLiteral("张三"));
        QCOMPARE(mainState().strMiMa, QStringLiteral("736"));
        QTRY_VERIFY(guard.isNull());
        QVERIFY(!env.prompt.exited);
    }

    void initialPasswordMustMatchExactly()
    {
        test::TestEnv env;
        setOperators(env.db(), {QStringLiteral("甲| 736")});
        DengLu w;
        // " 736" is not the initial password for the pre-fill...
        QCOMPARE(w.passwordBox()->text(), QString());
        // ...but logs in, as blanks around passwords do not count.
        w.passwordBox()->setText(QStringLiteral("736"));
        w.loginButton()->click();
        QVERIFY(env.prompt.shown.isEmpty());
        QCOMPARE(mainState().strMiMa, QStringLiteral("736"));
    }

    void passwordComparison_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("equal") << "Secret" << "Secret" << true;
        QTest::newRow("blanks typed") << "Secret" << "  Secret " << true;
        QTest::newRow("blanks stored") << " Secret  " << "Secret" << true;
        QTest::newRow("case differs") << "Secret" << "secret" << false;
        QTest::newRow("wrong") << "Secret" << "Secrets" << false;
        QTest::newRow("empty typed") << "Secret" << "" << false;
        QTest::newRow("stored empty, typed empty") << "" << "" << true;
        // Null and an empty password behave differently: this row and the one above type the same
        // empty text, yet only the stored empty string lets the operator in.
        QTest::newRow("stored Null never matches") << "<null>" << "" << false;
        // Together with the name O'Neil this puts a quote into both values; it would end a string
        // literal if the SQL text were put together from them.
        QTest::newRow("quote in password") << "a'b" << "a'b" << true;
    }
    void passwordComparison()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        test::TestEnv env;
        setOperators(env.db(), {QStringLiteral("O'Neil|") + stored});
        auto* w = new DengLu;
        QPointer<DengLu> guard(w);
        w->show();
        w->passwordBox()->setText(typed);
        w->loginButton()->click();
        if (accepted) {
            QVERIFY(env.prompt.shown.isEmpty());
            QCOMPARE(mainState().strYongHuID, QStringLiteral("1"));
            QCOMPARE(mainState().strYongHuMing, QStringLiteral("O'Neil"));
            // mainState() holds the trimmed password: for the stored " Secret  " that is "Secret".
            QCOMPARE(mainState().strMiMa, stored.trimmed());
            QTRY_VERIFY(guard.isNull());
        } else {
            QCOMPARE(env.prompt.shown.size(), 1);
            QCOMPARE(env.prompt.shown.first().text, kWrongPassword);
            QCOMPARE(env.prompt.shown.first().title, QStringLiteral("提示"));
            QCOMPARE(env.prompt.shown.first().icon, Prompt::Exclamation);
            QVERIFY(operatorIsEmpty());
            // A refused login keeps the typed text and the window, so the user can correct the
            // entry; the window does not delete itself, hence the delete below.
            QCOMPARE(w->passwordBox()->text(), typed);
            QVERIFY(w->isVisible());
            delete w;
        }
    }

    void enterInPasswordBoxLogsIn()
    {
        test::TestEnv env;
        setOperators(env.db(), {QStringLiteral("甲|pw")});
        auto* w = new DengLu;
        w->show();
        w->passwordBox()->setText(QStringLiteral("pw"));
        QTest::keyClick(w->passwordBox(), Qt::Key_Return);
        QCOMPARE(mainState().strYongHuMing, QStringLiteral("甲"));
    }

    void firstOfTwoEqualNamesDecides()
    {
        test::TestEnv env;
        setOperators(env.db(), {QStringLiteral("甲|one"), QStringLiteral("甲|two")});
        DengLu w;
        // Picks the second 甲, whose password is "two", and is refused all the same: the login
        // looks the name up and takes the first row found, so only "one" fits and the ID is "1"
        // although index 1 is selected.
        w.combo()->setCurrentIndex(1);
        w.passwordBox()->setText(QStringLiteral("two"));
        w.loginButton()->click();
        QCOMPARE(env.prompt.shown.size(), 1);
        QCOMPARE(env.prompt.shown.first().text, kWrongPassword);
        w.passwordBox()->setText(QStringLiteral("one"));
        env.prompt.clear();
        w.loginButton()->click();
        QVERIFY(env.prompt.shown.isEmpty());
        QCOMPARE(mainState().strYongHuID, QStringLiteral("1"));
    }

    void errorDuringLoginLogsNobodyIn_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("yes returns to the window") << true;
        QTest::newRow("no ends the program") << false;
    }
    void errorDuringLoginLogsNobodyIn()
    {
        QFETCH(bool, goOn);
        test::TestEnv env;
        setOperators(env.db(), {QStringLiteral("甲|736")});
        auto* w = new DengLu;
        QPointer<DengLu> guard(w);
        w->show();
        // Dropped only after the window has loaded its names, so that the failure happens in the
        // click and not while loading, as in loadErrorIsReported().
        env.db().exec(QStringLiteral("DROP TABLE 用户表"));
        // Answers are used in order: OK closes the error message, then Yes or No goes to the
        // question whether to continue.
        env.prompt.answer(Prompt::AnswerOk);
        env.prompt.answer(goOn ? Prompt::AnswerYes : Prompt::AnswerNo);
        w->loginButton()->click();
        QCOMPARE(env.prompt.shown.size(), goOn ? 2 : 3);
        const auto& error = env.prompt.shown.at(0);
        QVERIFY2(error.text.startsWith(QStringLiteral("出错:DengLu.frm，过程：SSCommand1_Click,")), qPrintable(error.text));
        QCOMPARE(error.title, QStringLiteral("提示"));
        QCOMPARE(error.icon, Prompt::Critical);
        const auto& question = env.prompt.shown.at(1);
        QCOMPARE(question.text, QStringLiteral("是否继续进行下一步操作？"));
        QCOMPARE(question.title, QStringLiteral("错误提示"));
        QCOMPARE(question.icon, Prompt::Question);
        QCOMPARE(question.buttons, Prompt::YesNo);
        if (!goOn)
            QCOMPARE(env.prompt.shown.at(2).kind, QStringLiteral("exit"));
        QVERIFY(operatorIsEmpty());
        QCOMPARE(env.prompt.exited, !goOn);
        QCoreApplication::processEvents();
        // Neither answer may delete the window, so it still exists in both rows and is deleted by
        // hand.
        QVERIFY(!guard.isNull());
        delete w;
    }

    void loadErrorIsReported()
    {
        test::TestEnv env;
        // The table is gone before the constructor runs. The window is still built, with an empty
        // list, and the one entry shows that no question about continuing follows, unlike an error
        // during login.
        env.db().exec(QStringLiteral("DROP TABLE 用户表"));
        DengLu w;
        QCOMPARE(env.prompt.shown.size(), 1);
        QVERIFY2(env.prompt.shown.first().text.startsWith(QStringLiteral("出错:DengLu.frm，过程：Form_Load,")),
                 qPrintable(env.prompt.shown.first().text));
        QCOMPARE(w.combo()->count(), 0);
    }

    void closeButtonEndsTheProgram()
    {
        test::TestEnv env;
        DengLu w;
        w.closeButton()->click();
        QVERIFY(env.prompt.exited);
        QCOMPARE(env.prompt.exitCode, 0);
        QVERIFY(!conn().isOpen());
        QVERIFY(operatorIsEmpty());
    }

    void loadingWindowShowsTheLoginWindow()
    {
        test::TestEnv env;
        // Removes login windows that earlier tests may have left, such as
        // enterInPasswordBoxLogsIn(); the search below could otherwise find one of those instead
        // of the window opened by JinDuTiao. topLevelWidgets() returns a list of its own, so
        // deleting while looping does not disturb it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<DengLu*>(w))
                delete w;
        auto* loading = new JinDuTiao;
        QPointer<JinDuTiao> guard(loading);
        loading->show();
        // Waits up to 30 seconds for the loading window to delete itself; the login window is
        // looked for only after that.
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 30000);
        DengLu* login = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<DengLu*>(w); d && d->isVisible())
                login = d;
        QVERIFY(login);
        QCOMPARE(login->combo()->currentText(), QStringLiteral("系统管理员"));
        delete login;
    }
};

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
