// The application object as the last net for exceptions from event handlers.
#include "TestEnv.h"

#include "platform/text/Gbk.h"
#include "services/AppInit.h"
#include "services/Log.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <stdexcept>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace orl;

namespace {
// A dialog whose button throws on its first click and counts every click.
class Thrower : public QDialog {
public:
    explicit Thrower(std::function<void()> raise)
        : m_raise(std::move(raise))
    {
        setObjectName(QStringLiteral("CeShi"));
        auto* layout = new QVBoxLayout(this);
        button = new QPushButton(QStringLiteral("保存"), this);
        button->setObjectName(QStringLiteral("cmdSave"));
        ok = new QPushButton(QStringLiteral("确定"), this);
        layout->addWidget(button);
        layout->addWidget(ok);
        connect(button, &QPushButton::clicked, this, [this] {
            ++clicks;
            if (clicks == 1)
                m_raise();
        });
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    QPushButton* button = nullptr;
    QPushButton* ok = nullptr;
    int clicks = 0;

private:
    std::function<void()> m_raise;
};

// Qt's event delivery runs no clean-up when an exception passes through it:
// the copies of the click it made while delivering one that throws are
// stranded. They are Qt's, so the leak check leaves them out.
struct ThrowThroughQt {
#if defined(__SANITIZE_ADDRESS__)
    ThrowThroughQt() { __lsan_disable(); }
    ~ThrowThroughQt() { __lsan_enable(); }
#endif
};

QString logText()
{
    QFile f(logFilePath(QDateTime::currentDateTime()));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return fromGbk(f.readAll());
}
} // namespace

class TstApplication : public QObject {
    Q_OBJECT
private slots:
    void escapedExceptionIsShownAndLogged_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("description");
        QTest::newRow("database") << 0 << QStringLiteral("no such table: 客户");
        QTest::newRow("standard") << 1 << QStringLiteral("数值超出范围");
        QTest::newRow("anything") << 2 << QStringLiteral("未知错误");
    }
    void escapedExceptionIsShownAndLogged()
    {
        QFETCH(int, kind);
        QFETCH(QString, description);
        test::TestEnv env(false);
        Thrower w([kind, description] {
            if (kind == 0)
                throw DbError(description);
            if (kind == 1)
                throw std::out_of_range(description.toStdString());
            throw 42;
        });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        {
            [[maybe_unused]] ThrowThroughQt stranded; // does its work only under the leak checker
            QTest::mouseClick(w.button, Qt::LeftButton);
        }
        QCOMPARE(w.clicks, 1);
        QCOMPARE(env.prompt.shown.size(), 1);
        QCOMPARE(env.prompt.last()->text, QStringLiteral("出错:CeShi.frm，过程：cmdSave,") + description);
        QCOMPARE(env.prompt.last()->title, QStringLiteral("提示"));
        QCOMPARE(env.prompt.last()->icon, Prompt::Critical);
        QVERIFY2(logText().contains(QStringLiteral("Log:CeShi, cmdSave [%1]").arg(description)), qPrintable(logText()));

        // The window goes on working.
        QVERIFY(w.isVisible());
        QTest::mouseClick(w.button, Qt::LeftButton);
        QCOMPARE(w.clicks, 2);
        QCOMPARE(env.prompt.shown.size(), 1);
    }

    // Modal windows run their own event loop; an exception inside it ends
    // neither the loop nor the window.
    void modalWindowSurvives()
    {
        test::TestEnv env(false);
        Thrower w([] { throw DbError(QStringLiteral("database is locked")); });
        QTimer::singleShot(0, &w, [&w] {
            {
                [[maybe_unused]] ThrowThroughQt stranded; // does its work only under the leak checker
                QTest::mouseClick(w.button, Qt::LeftButton);
            }
            QTest::mouseClick(w.button, Qt::LeftButton);
            QTest::mouseClick(w.ok, Qt::LeftButton);
        });
        QCOMPARE(w.exec(), int(QDialog::Accepted));
        QCOMPARE(w.clicks, 2);
        QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("出错:CeShi.frm，过程：cmdSave,database is locked")});
    }
};

int main(int argc, char** argv)
{
    Application app(argc, argv);
    TstApplication t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_application.moc"
