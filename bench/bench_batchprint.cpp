// Batch printing 1,000 stored notes into one PDF file on the five-year
// database, through the real path (per note: the note print job with its
// print query, logo, template, initialize, layout, painting and the state
// update, the loop yielding to the event loop once per note), beside a bare
// print of the same notes without the report engine: per note its print
// query run through QSqlQuery (prepared once), every value of every row
// drawn as text with a plain QPainter on one QPdfWriter (one page per note,
// the header values once and each line's cells in a row), and the same
// state update. Goals: at least 300 notes per second, at most twice the bare.
#include "BenchSupport.h"
#include "FiveYearData.h"

#include "notes/BatchPrint.h"
#include "notes/GeShiList.h"
#include "services/MainModule.h"
#include "services/PrintQueries.h"
#include "services/Settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QFont>
#include <cstdio>

using namespace orl;
using namespace orl::bench;

namespace {


int pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(60000))
        return -1;
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

int printedCount(Database& db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM T_开单_主信息 WHERE 单据状态 = ?"), {QStringLiteral("已打印")})
        .toInt();
}

} // namespace

int main(int argc, char** argv)
{
    FiveYearProgram program(argc, argv);
    // A smaller count (first argument) serves profiling runs.
    const int kNotes = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 1000;
    if (!program.isOpen())
        return 1;
    const QTemporaryDir& dir = program.dir();
    Database& db = program.db();
    const FiveYearCounts& counts = program.counts();

    // The newest notes, made 未打印 so that every one is also marked.
    QStringList numbers;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT 送货单号 FROM T_开单_主信息 ORDER BY 序号 DESC LIMIT ?"),
                                       {kNotes}))
        numbers << r.value(0).toString();
    {
        Transaction tx(db);
        for (const QString& n : numbers)
            db.exec(QStringLiteral("UPDATE T_开单_主信息 SET 单据状态 = '未打印' WHERE 送货单号 = ?"), {n});
        tx.commit();
    }
    mainState().strTemplatePath = dir.filePath(QStringLiteral("template888/"));
    QString geShi, xs;
    GeShiList::jk2(db, nullptr, geShi, xs);
    if (geShi.isEmpty()) {
        std::fprintf(stderr, "no default print format\n");
        return 1;
    }

    const int printedBefore = printedCount(db);

    // Real path, as the batch window runs it.
    const QString realPdf = dir.filePath(QStringLiteral("batch.pdf"));
    QElapsedTimer t;
    t.start();
    PdfFileTarget target(realPdf);
    BatchPrinter printer(db, target);
    printer.onNote = [](int, int, const QString&) { QCoreApplication::processEvents(); };
    const BatchPrintResult result = printer.run(numbers, geShi, false);
    const double realMs = ms(t);
    const int marked = printedCount(db) - printedBefore;

    // Bare: the same notes read, drawn as plain text and marked, undone first.
    {
        Transaction tx(db);
        for (const QString& n : numbers)
            db.exec(QStringLiteral("UPDATE T_开单_主信息 SET 单据状态 = '未打印' WHERE 送货单号 = ?"), {n});
        tx.commit();
    }
    const QString barePdf = dir.filePath(QStringLiteral("bare.pdf"));
    int bareNotes = 0;
    t.restart();
    {
        QSqlQuery read(db.sql());
        read.setForwardOnly(true);
        read.prepare(getDaYinSQLForNote(true));
        QSqlQuery mark(db.sql());
        mark.prepare(QStringLiteral("UPDATE T_开单_主信息 SET 单据状态 = '已打印' WHERE 送货单号 = ?"));
        QPdfWriter writer(barePdf);
        writer.setResolution(600);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("SimSun"), 10));
        const int line = 160, cell = 560;
        for (const QString& n : numbers) {
            if (bareNotes > 0)
                writer.newPage();
            read.addBindValue(n);
            if (!read.exec())
                return 1;
            int y = 200;
            bool first = true;
            while (read.next()) {
                const QSqlRecord r = read.record();
                if (first) { // the header values, once per page
                    for (int c = 0; c < r.count(); ++c)
                        painter.drawText(200 + (c % 8) * cell, y + (c / 8) * line, r.value(c).toString());
                    y += (r.count() / 8 + 2) * line;
                    first = false;
                }
                for (int c = 0; c < std::min(12, int(r.count())); ++c)
                    painter.drawText(200 + c * cell * 2 / 3, y, r.value(r.count() - 1 - c).toString());
                y += line;
            }
            mark.addBindValue(n);
            if (!mark.exec())
                return 1;
            ++bareNotes;
        }
        painter.end();
    }
    const double bareMs = ms(t);

    // A folder as second argument keeps both files for comparing pages.
    if (argc > 2) {
        QFile::copy(realPdf, QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("batch.pdf")));
        QFile::copy(barePdf, QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("bare.pdf")));
    }
    const int realPages = pdfPages(realPdf);
    const int barePages = pdfPages(barePdf);
    std::printf("five-year database: %lld notes, %lld lines; journal %s\n", counts.notes, counts.lines,
                qPrintable(journalMode(db)));
    std::printf("batch: %d notes printed, %d marked 已打印, failed at %d; pages real %d, bare %d (bare: %d notes, "
                "one page each)\n",
                result.printed, marked, result.failedAt, realPages, barePages, bareNotes);
    std::printf("notes per second: real %.0f, bare %.0f (goal >= 300 real, real <= 2x bare)\n",
                kNotes * 1000.0 / realMs, kNotes * 1000.0 / bareMs);
    printTableHead("Batch printing 1,000 notes into one PDF");
    printRow("1,000 notes, real path (goal 300 notes/s)", realMs, bareMs, kNotes * 1000.0 / 300.0);
    printRow("1,000 notes, real path (goal 2x the bare render)", realMs, bareMs, 2 * bareMs);
    return result.printed == kNotes && bareNotes == kNotes ? 0 : 1;
}
