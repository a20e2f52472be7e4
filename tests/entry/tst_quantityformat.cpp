// A quantity format changed in the document settings applies where quantities
// are shown: the entry window's grid and the printed note.
#include "TestEnv.h"

#include "entry/EntryWindows.h"
#include "entry/SongHuoDan2.h"
#include "entry/StagingStore.h"
#include "masterdata/MasterDataWindows.h"
#include "notes/DanJuSheZhi.h"
#include "platform/report/Report.h"
#include "services/MainModule.h"
#include "services/WindowRegistry.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

using namespace orl;

class TstQuantityFormat : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerMasterDataWindows(windows());
        registerEntryWindows(windows());
    }

    void formatShowsInGridAndPrint_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::newRow("shipped #0") << "" << "26";
        QTest::newRow("#0.0") << "#0.0" << "25.5";
        QTest::newRow("#0.000") << "#0.000" << "25.500";
    }
    void formatShowsInGridAndPrint()
    {
        QFETCH(QString, format);
        QFETCH(QString, shown);
        test::TestEnv env;
        Database& db = env.db();
        mainState().strYongHuID = QStringLiteral("1");
        mainState().strYongHuMing = QStringLiteral("张三");
        mainState().strTemplatePath = env.path(QStringLiteral("template888/"));
        const QString number = QStringLiteral("KD-QTY-01");
        db.exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 送货日期, 单据状态) values (?, ?, ?, ?)"),
                {number, QStringLiteral("佛山市顺德区金盛五金"), QStringLiteral("2024-06-03"), QStringLiteral("未打印")});
        db.exec(QStringLiteral("insert into T_开单_明细 (送货单号, 序号, 产品编号, 产品名称, 单位, 数量, 单价, 金额) "
                               "values (?, 1, 'JG-40', '角钢', '米', 25.5, 12, 306)"),
                {number});
        if (!format.isEmpty()) {
            DanJuSheZhi settings;
            settings.combo1(0)->setEditText(format);
            settings.command(3)->click();
            QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("设置成功")});
            env.prompt.shown.clear();
        }

        auto* w = windows().get<SongHuoDan2>(QStringLiteral("SongHuoDan2"));
        w->load_data(number);
        QCOMPARE(w->TextMatrix(1, col::ShuLiang), shown);

        const QString pdf = env.path(QStringLiteral("note.pdf"));
        report::Report::setPrintRedirect(pdf);
        w->PushButton_Click(1);
        report::Report::setPrintRedirect(QString());
        windows().unload(QStringLiteral("SongHuoDan2"));
        const QString text = test::pdfText(pdf);
        if (text.isEmpty())
            QSKIP("pdftotext is not installed");
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("角钢.*\\s%1\\s").arg(QRegularExpression::escape(shown)))),
                 qPrintable(text));
        QVERIFY(env.prompt.shown.isEmpty());
    }
};

QTEST_MAIN(TstQuantityFormat)
#include "tst_quantityformat.moc"
