// One quantity as each place shows it under the quantity formats a business
// may choose: the places follow 数量格式 - its decimals a minimum, never
// fewer than the quantity holds - a note's total quantity among them, or
// show what was typed. The amounts keep their format (the totals bar and
// the list: "#0.00" and as stored). An empty format shows values as stored. And the
// figures of a fresh database's "#0" as the customer and the accountant get
// them: loaded, previewed, in the statement and its export.
#include "TestEnv.h"

#include "entry/EntryWindows.h"
#include "entry/SongHuoDan2.h"
#include "masterdata/MasterDataWindows.h"
#include "notes/PiLiangDaYin.h"
#include "notes/SongHuoDanList.h"
#include "notes/FormatStore.h"
#include "notes/NotePrintJob.h"
#include "platform/grid/ListGrid.h"
#include "platform/report/Report.h"
#include "platform/sheet/SheetExport.h"
#include "platform/sheet/SheetReader.h"
#include "queries/DuiZhangDan.h"
#include "queries/QueryConditions.h"
#include "services/MainModule.h"
#include "services/Settings.h"
#include "services/WindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace orl;

namespace {

// Typed into the note and used again as the statement's condition. Both must be the same text, or
// the statement comes out empty.
const QString kCustomer = QStringLiteral("佛山市顺德区金盛五金");

// The figures of one note - 角钢 25.25 and 槽钢 10.25 at 2.00, typed into
// the entry window and saved - as every place shows them, by place.
QMap<QString, QString> placesShowing(const QString& quantityFormat)
{
    QMap<QString, QString> shown;
    // The environment ends with this function, so everything is copied out as text and no window
    // or database handle is returned.
    test::TestEnv env;
    Database& db = env.db();
    // The user and the template folder are global state and are set before the first window opens.
    mainState().strYongHuID = QStringLiteral("1");
    mainState().strYongHuMing = QStringLiteral("张三");
    mainState().strTemplatePath = env.path(QStringLiteral("template888/"));
    // All three formats are stored before any window exists, so no place can have picked up an
    // earlier one.
    test::setSetting(db, QStringLiteral("数量格式"), quantityFormat);
    test::setSetting(db, QStringLiteral("单价格式"), QStringLiteral("#0.00"));
    test::setSetting(db, QStringLiteral("金额格式"), QStringLiteral("#0.00"));

    auto* w = windows().get<SongHuoDan2>(QStringLiteral("SongHuoDan2"));
    w->show();
    // Only a warning, because QVERIFY leaves with a bare return and cannot be used in a function
    // that returns a map.
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("the entry window was not exposed");
    w->Text1(notebox::CustomerName)->setText(kCustomer);
    // Text3 edits whichever cell is current, so each value needs its cell selected first. Quantity
    // and price are entered as key presses, so they pass through the handling of typed input; the
    // other texts are simply set.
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
    // The two lines give 25.25 + 10.25 = 35.5 for the quantity and 50.50 + 20.50 = 71.00 for the
    // amount, the totals expected further down.
    line(1, QStringLiteral("角钢"), QStringLiteral("25.25"));
    line(2, QStringLiteral("槽钢"), QStringLiteral("10.25"));
    // Read before saving, because the save loads the note again and replaces what was typed.
    shown[QStringLiteral("grid after typing 数量")] = w->TextMatrix(1, col::ShuLiang);
    shown[QStringLiteral("grid after typing 金额")] = w->TextMatrix(1, col::JinE);
    shown[QStringLiteral("totals on typing 数量")] = w->Label(notetotal::Quantity)->text();
    shown[QStringLiteral("totals on typing 金额")] = w->Label(notetotal::Amount)->text();

    env.prompt.answer(Prompt::AnswerNo); // no new note: the saved one is loaded again
    w->DanJu_BaoCun();
    shown[QStringLiteral("totals on loading 数量")] = w->Label(notetotal::Quantity)->text();
    shown[QStringLiteral("totals on loading 金额")] = w->Label(notetotal::Amount)->text();
    shown[QStringLiteral("grid on loading 数量")] = w->TextMatrix(1, col::ShuLiang);

    {
        // value(0) gives an empty text when the list has no row, so a missing note fails the
        // comparison later instead of crashing here.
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
        // The condition must be in place before load() runs the query. Row 0 is then 角钢, and
        // column 7 holds the quantity.
        statement.sql_where = where_statement(c);
        statement.load();
        shown[QStringLiteral("statement 数量")] = statement.model()->index(0, 7).data().toString();
        shown[QStringLiteral("statement total 数量")] = statement.label(statementtotal::Quantity)->text();
    }

    const QString pdf = env.path(QStringLiteral("note.pdf"));
    // The redirect applies to the Report class as a whole and not to one print, so it is taken
    // back right after printing; otherwise later prints would go to this file as well.
    report::Report::setPrintRedirect(pdf);
    w->PushButton_Click(noteprintcmd::Print);
    report::Report::setPrintRedirect(QString());
    // The window registry outlives this call. Unloading here, while the environment still exists,
    // lets the next format start with a new window.
    windows().unload(QStringLiteral("SongHuoDan2"));
    // The printed line of 角钢, its words.
    for (const QString& l : test::pdfText(pdf).split(QLatin1Char('\n')))
        if (l.contains(QStringLiteral("角钢")))
            shown[QStringLiteral("printed note 数量")] =
                l.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(QLatin1Char('|'));
    // Every message shown on the way is kept, so an unexpected one is noticed along with the
    // figures.
    shown[QStringLiteral("messages")] = env.prompt.texts().join(QLatin1Char('|'));
    return shown;
}

} // namespace

class TstQuantityFormat : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // windows().get() finds a window by its name, so the registrations must come before any
        // test opens one.
        registerMasterDataWindows(windows());
        registerEntryWindows(windows());
    }

    void placesShowTheirFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("expected");
        // The rule only becomes part of the row's name; the comparison uses place and shown. The
        // four texts follow the order of the formats array below.
        struct Case {
            const char* place;
            const char* rule;
            const char* shown[4];   // under "#0.0", "#0.000", "#0", "" (empty: as stored)
        };
        // Where the format is a minimum, "#0.000" pads 35.5 to 35.500, but "#0.0" leaves 25.25
        // alone and "#0" does not round 35.5 to 36.
        const Case cases[] = {
            {"grid after typing 数量", "as typed", {"25.25", "25.25", "25.25", "25.25"}},
            {"grid after typing 金额", "金额格式", {"50.50", "50.50", "50.50", "50.50"}},
            {"totals on typing 数量", "数量格式 at least", {"35.5", "35.500", "35.5", "35.5"}},
            {"totals on typing 金额", "fixed #0.00", {"71.00", "71.00", "71.00", "71.00"}},
            {"totals on loading 数量", "数量格式 at least", {"35.5", "35.500", "35.5", "35.5"}},
            {"totals on loading 金额", "fixed #0.00", {"71.00", "71.00", "71.00", "71.00"}},
            {"grid on loading 数量", "数量格式 at least", {"25.25", "25.250", "25.25", "25.25"}},
            {"note list 数量", "数量格式 at least", {"35.5", "35.500", "35.5", "35.5"}},
            {"note list 金额", "as stored", {"71", "71", "71", "71"}},
            {"batch list 数量", "数量格式 at least", {"35.5", "35.500", "35.5", "35.5"}},
            {"batch list 金额", "as stored", {"71", "71", "71", "71"}},
            {"statement 数量", "数量格式 at least", {"25.25", "25.250", "25.25", "25.25"}},
            {"statement total 数量", "数量格式 at least", {"35.5", "35.500", "35.5", "35.5"}},
            // 序号, 产品名称, 数量, 单价, 金额 of the shipped template.
            {"printed note 数量", "数量格式 at least",
             {"1|P1|角钢|米|25.25|2.00|50.50", "1|P1|角钢|米|25.250|2.00|50.50", "1|P1|角钢|米|25.25|2.00|50.50",
              "1|P1|角钢|米|25.25|2.00|50.50"}},
        };
        const char* formats[4] = {"#0.0", "#0.000", "#0", ""};
        // f selects both the format and the matching text in shown, so the two arrays must stay in
        // step. Fourteen places under four formats make 56 rows.
        for (int f = 0; f < 4; ++f) {
            // An empty format would leave the row's name without a beginning, so it gets a label
            // of its own.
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
        // The map is static because Qt calls this slot anew for each row. The first row of a
        // format enters, saves and prints the note, and the others only look up their place.
        if (!seen.contains(format)) {
            seen.insert(format, placesShowing(format));
            // Checked only when the note is made, so a wrong message fails one row and the
            // remaining places are still compared.
            QCOMPARE(seen[format].value(QStringLiteral("messages")), QStringLiteral("单据保存成功，是否继续开新单？"));
        }
        // Without the tool no text can be read from the PDF. Only the printed rows are skipped;
        // the other places need no PDF.
        if (place.startsWith(QLatin1String("printed")) && !test::havePdfToText())
            QSKIP("pdftotext is not installed");
        QCOMPARE(seen[format].value(place), expected);
    }

    // 12.5 米 and 3.333 公斤, and a unit price of 0.335, under the "#0" and
    // "#0.00" a fresh database ships: what was delivered and agreed, not 13,
    // 3 and 0.34, wherever the note is shown or handed on.
    void deliveredFiguresUnderAFreshDatabase()
    {
        test::TestEnv env;
        Database& db = env.db();
        mainState().strYongHuID = QStringLiteral("1");
        mainState().strYongHuMing = QStringLiteral("张三");
        // The test sets no formats itself. These two checks make sure that the figures below
        // really arise under "#0" and "#0.00".
        QCOMPARE(getGeShi(db, QStringLiteral("数量格式")), QStringLiteral("#0"));
        QCOMPARE(getGeShi(db, QStringLiteral("单价格式")), QStringLiteral("#0.00"));

        auto* w = windows().get<SongHuoDan2>(QStringLiteral("SongHuoDan2"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->Text1(notebox::CustomerName)->setText(kCustomer);
        // Read while the note is still open, as the database query and the print job below need it
        // after the window is gone.
        const QString number = w->Text1(notebox::Number)->text();
        struct Line { const char* name; const char* unit; const char* qty; const char* price; };
        const Line lines[] = {{"钢管", "米", "12.5", "27.90"}, {"铁丝", "公斤", "3.333", "12.80"},
                              {"垫片", "个", "3", "0.335"}};
        // The grid's lines are filled from row 1, hence row = i + 1.
        for (int i = 0; i < 3; ++i) {
            const int row = i + 1;
            w->setCurrentCell(row, col::ChanPinBianHao);
            w->Text3()->setText(QStringLiteral("P%1").arg(row));
            w->setCurrentCell(row, col::ChanPinMingCheng);
            w->Text3()->setText(QString::fromUtf8(lines[i].name));
            w->setCurrentCell(row, col::DanWei);
            w->Text3()->setText(QString::fromUtf8(lines[i].unit));
            w->setCurrentCell(row, col::ShuLiang);
            QTest::keyClicks(w->Text3(), QString::fromUtf8(lines[i].qty));
            w->setCurrentCell(row, col::DanJia);
            QTest::keyClicks(w->Text3(), QString::fromUtf8(lines[i].price));
        }
        // Moves off the third line so that its last typed price is taken over before the amounts
        // are read.
        w->setCurrentCell(4, col::ChanPinBianHao);
        // 12.5 × 27.90 is 348.75 exactly, and 3.333 × 12.80 = 42.6624 is cut to 42.66.
        QCOMPARE(w->TextMatrix(1, col::JinE), QStringLiteral("348.75"));
        QCOMPARE(w->TextMatrix(2, col::JinE), QStringLiteral("42.66"));
        // 3 × 0.335 = 1.005 must round up to 1.01. In binary floating point 1.005 lies slightly
        // below the half, so plain rounding of a double would give 1.00.
        QCOMPARE(w->TextMatrix(3, col::JinE), QStringLiteral("1.01"));
        // The answer is queued before saving, because the question comes up while DanJu_BaoCun is
        // still running.
        env.prompt.answer(Prompt::AnswerNo);
        w->DanJu_BaoCun();
        QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("单据保存成功，是否继续开新单？")});

        // Loaded again into the grid.
        QCOMPARE(w->TextMatrix(1, col::ShuLiang), QStringLiteral("12.5"));
        QCOMPARE(w->TextMatrix(2, col::ShuLiang), QStringLiteral("3.333"));
        QCOMPARE(w->TextMatrix(3, col::ShuLiang), QStringLiteral("3"));
        QCOMPARE(w->TextMatrix(1, col::DanJia), QStringLiteral("27.90"));
        // The third decimal of the price survives saving and loading, while 27.9 is padded to
        // 27.90 by the same format.
        QCOMPARE(w->TextMatrix(3, col::DanJia), QStringLiteral("0.335"));
        QCOMPARE(w->TextMatrix(3, col::JinE), QStringLiteral("1.01"));
        QCOMPARE(w->Label(notetotal::Quantity)->text(), QStringLiteral("18.833")); // the sum delivered, not 18.83
        windows().unload(QStringLiteral("SongHuoDan2"));
        // Reads the header row directly, to show that the total is stored in full and not merely
        // displayed that way.
        QCOMPARE(db.scalar(QStringLiteral("SELECT 数量 FROM T_开单_主信息 WHERE 送货单号 = ?"), {number}).toDouble(),
                 18.833);

        // The note list and its export: the stored total, every decimal.
        {
            SongHuoDanList list;
            QCOMPARE(test::columnTexts(*list.grid(), QStringLiteral("数量")), QStringList{QStringLiteral("18.833")});
            const QString listFile = env.path(QStringLiteral("送货单列表.xlsx"));
            // The file name is queued before the click, since the export asks for it while the
            // click is being handled.
            env.prompt.answerFile(listFile);
            list.command1(notelistcmd::Export)->click();
            SheetReader listReader;
            QVERIFY(listReader.open(listFile));
            const QList<QVariantList> listRows = listReader.rows();
            // One row of headings and one note.
            QCOMPARE(listRows.size(), 2);
            // The column is found by its heading, so the check does not depend on the order of
            // columns. indexOf gives -1 when the heading is missing, which is tested before it is
            // used as an index.
            const int quantity = int(listRows.at(0).indexOf(QStringLiteral("数量")));
            QVERIFY(quantity >= 0);
            QCOMPARE(listRows.at(1).at(quantity), QVariant(18.833));
            const std::optional<SheetTable> shown = sheetTableFrom(*list.grid());
            QVERIFY(shown);
            // General shows a number with the decimals it has, whereas a format of "0" would
            // display 18.833 as 19 in the spreadsheet.
            QCOMPARE(shown->formats.value(quantity), QStringLiteral("General"));
        }

        // The preview's laid-out page of the shipped format.
        mainState().strTemplatePath = env.path(QStringLiteral("template888/"));
        // The folder has to exist before the file is written, as opening a file for writing does
        // not create it.
        QDir().mkpath(mainState().strTemplatePath);
        FormatStore store(db);
        const auto format = store.findByName(QStringLiteral("送货单"));
        QVERIFY(format);
        {
            // The inner block closes the file, so its contents are written out before prepare()
            // needs the format. The name is appended directly, which is why the folder path ends
            // with a slash.
            QFile f(mainState().strTemplatePath + QStringLiteral("送货单"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(*store.readFile(format->id));
        }
        NotePrintJob job(db, number, QStringLiteral("送货单"), false);
        QVERIFY(job.prepare());
        const report::LaidReport laid = job.report().layout();
        QVERIFY(!laid.pages.isEmpty());
        const QStringList texts = laid.pages.first().texts();
        // contains() on a string list compares whole entries. A "3.333" inside a longer text would
        // not count, and neither would a "13" within another figure.
        for (const char* shown : {"12.5", "3.333", "27.90", "12.80", "0.335", "348.75", "42.66", "1.01"})
            QVERIFY2(texts.contains(QString::fromUtf8(shown)), qPrintable(texts.join(QLatin1Char('|'))));
        for (const char* rounded : {"13", "0.34"})
            QVERIFY2(!texts.contains(QString::fromUtf8(rounded)), qPrintable(texts.join(QLatin1Char('|'))));

        // The statement and its export, read back.
        DuiZhangDan statement(nullptr, &db);
        QueryConditions c;
        c.keHuMingCheng = kCustomer;
        statement.sql_where = where_statement(c);
        statement.load();
        // Reads what the statement displays, as text; columns 7, 8 and 9 are quantity, price and
        // amount.
        const auto at = [&](int r, int column) { return statement.model()->index(r, column).data().toString(); };
        QCOMPARE((QStringList{at(0, 7), at(1, 7), at(2, 7), at(2, 8), at(0, 9)}),
                 (QStringList{"12.5", "3.333", "3", "0.335", "348.75"}));
        QCOMPARE(statement.label(statementtotal::Quantity)->text(), QStringLiteral("18.833"));
        const SheetTable sheet = statement.exportSheet();
        QCOMPARE(sheet.formats.value(7), QStringLiteral("General"));
        // At least two and at most six decimals: 27.9 appears as 27.90 and 0.335 keeps its third
        // place.
        QCOMPARE(sheet.formats.value(8), QStringLiteral("#0.00####"));
        const QString file = env.path(QStringLiteral("对账单.xlsx"));
        QString error;
        QVERIFY2(writeSheet(file, sheet, &error), qPrintable(error));
        SheetReader reader;
        QVERIFY(reader.open(file));
        const QList<QVariantList> rows = reader.rows();
        // Headings, three lines and the total.
        QCOMPARE(rows.size(), 5);
        // The heading row shifts the lines down by one, so row 3 is 垫片 with its price of 0.335 and
        // row 4 carries the total. The cells are compared as numbers, which a reader of the sheet
        // can go on calculating with.
        QCOMPARE((QVariantList{rows.at(1).at(7), rows.at(2).at(7), rows.at(3).at(8), rows.at(4).at(7)}),
                 (QVariantList{12.5, 3.333, 0.335, 18.833}));
    }
};

QTEST_MAIN(TstQuantityFormat)
#include "tst_quantityformat.moc"
