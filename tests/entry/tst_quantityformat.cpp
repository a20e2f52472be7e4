// One quantity as each place shows it under the quantity formats a business
// may choose: some places follow 数量格式, some a fixed "#0.00", some show
// what was typed or what is stored. An empty format shows values as stored.
#include "TestEnv.h"

#include "entry/EntryWindows.h"
#include "entry/SongHuoDan2.h"
#include "masterdata/MasterDataWindows.h"
#include "notes/PiLiangDaYin.h"
#include "notes/SongHuoDanList.h"
#include "platform/grid/ListGrid.h"
#include "platform/report/Report.h"
#include "queries/DuiZhangDan.h"
#include "queries/QueryConditions.h"
#include "services/MainModule.h"
#include "services/WindowRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

using namespace orl;

namespace {

const QString kCustomer = QStringLiteral("佛山市顺德区金盛五金");

// The figures of one note - 角钢 25.25 and 槽钢 10.25 at 2.00, typed into
// the entry window and saved - as every place shows them, by place.
QMap<QString, QString> placesShowing(const QString& quantityFormat)
{
    QMap<QString, QString> shown;
    test::TestEnv env;
    Database& db = env.db();
    mainState().strYongHuID = QStringLiteral("1");
    mainState().strYongHuMing = QStringLiteral("张三");
    mainState().strTemplatePath = env.path(QStringLiteral("template888/"));
    test::setSetting(db, QStringLiteral("数量格式"), quantityFormat);
    test::setSetting(db, QStringLiteral("单价格式"), QStringLiteral("#0.00"));
    test::setSetting(db, QStringLiteral("金额格式"), QStringLiteral("#0.00"));

    auto* w = windows().get<SongHuoDan2>(QStringLiteral("SongHuoDan2"));
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("the entry window was not exposed");
    w->Text1(1)->setText(kCustomer);
    const auto line = [&](int row, const QString& name, const QString& quantity) {
        w->setCurrentCell(row, col::ChanPinBianHao);
        w->Text3()->setText(QStringLiteral("P%1").arg(row));
        w->setCurrentCell(row, col::ChanPinMingCheng);
        w->Text3()->setText(name);
        w->setCurrentCell(row, col::DanWei);
        w->Text3()->setText(QStringLiteral("米"));
        w->setCurrentCell(row, col::ShuLiang);
        QTest::keyClicks(w->Text3(), quantity);
        w->setCurrentCell(row, col::DanJia);
        QTest::keyClicks(w->Text3(), QStringLiteral("2"));
        w->setCurrentCell(row, col::BeiZhu); // leaving the line stages it
    };
    line(1, QStringLiteral("角钢"), QStringLiteral("25.25"));
    line(2, QStringLiteral("槽钢"), QStringLiteral("10.25"));
    shown[QStringLiteral("grid after typing 数量")] = w->TextMatrix(1, col::ShuLiang);
    shown[QStringLiteral("grid after typing 金额")] = w->TextMatrix(1, col::JinE);
    shown[QStringLiteral("totals on typing 数量")] = w->Label(0)->text();
    shown[QStringLiteral("totals on typing 金额")] = w->Label(1)->text();

    env.prompt.answer(Prompt::AnswerNo); // no new note: the saved one is loaded again
    w->DanJu_BaoCun();
    shown[QStringLiteral("totals on loading 数量")] = w->Label(0)->text();
    shown[QStringLiteral("totals on loading 金额")] = w->Label(1)->text();
    shown[QStringLiteral("grid on loading 数量")] = w->TextMatrix(1, col::ShuLiang);

    {
        SongHuoDanList list;
        shown[QStringLiteral("note list 数量")] = test::columnTexts(*list.grid(), QStringLiteral("数量")).value(0);
        shown[QStringLiteral("note list 金额")] = test::columnTexts(*list.grid(), QStringLiteral("金额")).value(0);
    }
    {
        PiLiangDaYin batch;
        shown[QStringLiteral("batch list 数量")] = test::columnTexts(*batch.grid1(), QStringLiteral("数量")).value(0);
        shown[QStringLiteral("batch list 金额")] = test::columnTexts(*batch.grid1(), QStringLiteral("金额")).value(0);
    }
    {
        DuiZhangDan statement;
        QueryConditions c;
        c.keHuMingCheng = kCustomer;
        statement.sql_where = where_statement(c);
        statement.load();
        shown[QStringLiteral("statement 数量")] = statement.model()->index(0, 7).data().toString();
        shown[QStringLiteral("statement total 数量")] = statement.label(0)->text();
    }

    const QString pdf = env.path(QStringLiteral("note.pdf"));
    report::Report::setPrintRedirect(pdf);
    w->PushButton_Click(1);
    report::Report::setPrintRedirect(QString());
    windows().unload(QStringLiteral("SongHuoDan2"));
    // The printed line of 角钢, its words.
    for (const QString& l : test::pdfText(pdf).split(QLatin1Char('\n')))
        if (l.contains(QStringLiteral("角钢")))
            shown[QStringLiteral("printed note 数量")] =
                l.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(QLatin1Char('|'));
    shown[QStringLiteral("messages")] = env.prompt.texts().join(QLatin1Char('|'));
    return shown;
}

} // namespace

class TstQuantityFormat : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerMasterDataWindows(windows());
        registerEntryWindows(windows());
    }

    void placesShowTheirFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("expected");
        struct Case {
            const char* place;
            const char* rule;
            const char* shown[4];   // under "#0.0", "#0.000", "#0", "" (empty: as stored)
        };
        const Case cases[] = {
            {"grid after typing 数量", "as typed", {"25.25", "25.25", "25.25", "25.25"}},
            {"grid after typing 金额", "金额格式", {"50.50", "50.50", "50.50", "50.50"}},
            {"totals on typing 数量", "fixed #0.00", {"35.50", "35.50", "35.50", "35.50"}},
            {"totals on typing 金额", "fixed #0.00", {"71.00", "71.00", "71.00", "71.00"}},
            {"totals on loading 数量", "fixed #0.00", {"35.50", "35.50", "35.50", "35.50"}},
            {"totals on loading 金额", "fixed #0.00", {"71.00", "71.00", "71.00", "71.00"}},
            {"grid on loading 数量", "数量格式", {"25.3", "25.250", "25", "25.25"}},
            {"note list 数量", "as stored", {"35.5", "35.5", "35.5", "35.5"}},
            {"note list 金额", "as stored", {"71", "71", "71", "71"}},
            {"batch list 数量", "as stored", {"35.5", "35.5", "35.5", "35.5"}},
            {"batch list 金额", "as stored", {"71", "71", "71", "71"}},
            {"statement 数量", "数量格式", {"25.3", "25.250", "25", "25.25"}},
            {"statement total 数量", "数量格式", {"35.5", "35.500", "36", "35.5"}},
            // 序号, 产品名称, 数量, 单价, 金额 of the shipped template.
            {"printed note 数量", "数量格式", {"1|P1|角钢|米|25.3|2.00|50.50", "1|P1|角钢|米|25.250|2.00|50.50",
                                              "1|P1|角钢|米|25|2.00|50.50", "1|P1|角钢|米|25.25|2.00|50.50"}},
        };
        const char* formats[4] = {"#0.0", "#0.000", "#0", ""};
        for (int f = 0; f < 4; ++f) {
            const QString label = *formats[f] ? QString::fromUtf8(formats[f]) : QStringLiteral("empty format");
            for (const Case& c : cases)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2 (%3)")
                                             .arg(label, QString::fromUtf8(c.place), QString::fromUtf8(c.rule))))
                    << QString::fromUtf8(formats[f]) << QString::fromUtf8(c.place) << QString::fromUtf8(c.shown[f]);
        }
    }
    void placesShowTheirFormat()
    {
        QFETCH(QString, format);
        QFETCH(QString, place);
        QFETCH(QString, expected);
        // One note per format, looked at in every place.
        static QMap<QString, QMap<QString, QString>> seen;
        if (!seen.contains(format)) {
            seen.insert(format, placesShowing(format));
            QCOMPARE(seen[format].value(QStringLiteral("messages")), QStringLiteral("单据保存成功，是否继续开新单？"));
        }
        if (place.startsWith(QLatin1String("printed")) && !test::havePdfToText())
            QSKIP("pdftotext is not installed");
        QCOMPARE(seen[format].value(place), expected);
    }
};

QTEST_MAIN(TstQuantityFormat)
#include "tst_quantityformat.moc"
