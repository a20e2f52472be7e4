// Batch printing 1,000 stored notes into one PDF file on the five-year
// database, through the real path (per note: the note print job with its
// print query, logo, template, initialize, layout, painting and the state
// update, the loop yielding to the event loop once per note), beside a bare
// print of the same notes without the report engine: per note its print
// query run through QSqlQuery (prepared once), and the shipped delivery note
// format's items (read from its JSON) drawn with a plain QPainter on one
// QPdfWriter: on the format's paper, a page header and column captions on
// every page, a detail row per line, a new page where the rows no longer fit
// above the page footer (as many pages as the real print), the totals and
// the amount in capitals, the same state update. Goals: at least 300 notes
// per second, at most twice the bare.
#include "BenchSupport.h"
#include "FiveYearData.h"

#include "notes/BatchPrint.h"
#include "platform/report/Report.h"
#include "services/DaXie.h"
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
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

// The delivery note format drawn by plain QPainter calls: every item of a
// band as a text in its box (its font size and weight, its alignment), its
// border and lines; no expressions, formats or fitting.
class BarePainter {
public:
    BarePainter(const QJsonObject& format, QPdfWriter& writer) : m_writer(writer)
    {
        const QJsonObject page = format.value(u"page").toObject(), m = page.value(u"margins").toObject();
        m_height = page.value(u"height").toDouble();
        m_left = m.value(u"left").toDouble();
        m_top = m.value(u"top").toDouble();
        m_bottom = m.value(u"bottom").toDouble();
        const QString family = format.value(u"font").toObject().value(u"family").toString();
        const double size = format.value(u"font").toObject().value(u"size").toDouble();
        for (const QJsonValue& b : format.value(u"bands").toArray()) {
            Band& band = m_bands[b.toObject().value(u"type").toString()];
            band.height = b.toObject().value(u"height").toDouble();
            for (const QJsonValue& v : b.toObject().value(u"items").toArray()) {
                const QJsonObject it = v.toObject();
                Item i;
                i.kind = it.value(u"type").toString();
                i.box = QRectF(it.value(u"x").toDouble(), it.value(u"y").toDouble(), it.value(u"w").toDouble(),
                               it.value(u"h").toDouble());
                i.text = it.value(u"text").toString();
                i.field = it.value(u"field").toString();
                i.border = it.value(u"border").toString();
                i.lineWidth = it.value(u"lineWidth").toDouble(0.2);
                const QJsonObject f = it.value(u"font").toObject();
                i.font = QFont(family);
                i.font.setPointSizeF(f.value(u"size").toDouble(size));
                i.font.setBold(f.value(u"bold").toBool());
                const QString align = it.value(u"align").toString();
                i.align = Qt::AlignVCenter
                          | (align == QLatin1String("center")  ? Qt::AlignHCenter
                             : align == QLatin1String("right") ? Qt::AlignRight
                                                               : Qt::AlignLeft);
                band.items << i;
            }
        }
        m_detail = m_bands.value(QStringLiteral("detail")).height;
        m_groupFooter = m_bands.value(QStringLiteral("groupFooter")).height;
        m_pageFooter = m_bands.value(QStringLiteral("pageFooter")).height;
        m_bodyTop = m_top + m_bands.value(QStringLiteral("pageHeader")).height
                    + m_bands.value(QStringLiteral("columnHeader")).height;
        writer.setPageSize(QPageSize(QSizeF(page.value(u"width").toDouble(), m_height), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF());
        m_k = writer.resolution() / 25.4;
    }
    bool begin() { return m_painter.begin(&m_writer); }
    void end() { m_painter.end(); }

    // One note: its rows as the print query gives them.
    void note(const QList<QSqlRecord>& rows)
    {
        if (rows.isEmpty())
            return;
        const QSqlRecord& head = rows.first();
        m_notePages = pagesFor(rows.size());
        m_notePage = 0;
        startPage(head);
        double quantity = 0, amount = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            ensureSpace(m_detail, head);
            band(QStringLiteral("detail"), rows.at(i), QString::number(i + 1), {});
            quantity += rows.at(i).value(QStringLiteral("数量")).toDouble();
            amount += rows.at(i).value(QStringLiteral("金额")).toDouble();
        }
        ensureSpace(m_groupFooter, head);
        const QMap<QString, QString> sums{{QStringLiteral("数量"), QString::number(quantity, 'f', 2)},
                                          {QStringLiteral("金额"), QString::number(amount, 'f', 2)},
                                          {QString(), getDaXie(amount)}};
        band(QStringLiteral("groupFooter"), head, {}, sums);
        finishPage(head);
    }

private:
    struct Item {
        QString kind, text, field, border;
        QRectF box; // mm, from the band's top
        QFont font;
        Qt::Alignment align;
        double lineWidth = 0.2;
    };
    struct Band {
        double height = 0;
        QList<Item> items;
    };

    // A band fits above the page footer; one on an empty page is placed anyway.
    bool fits(double y, double h) const
    {
        return y + h <= m_height - m_bottom - m_pageFooter + 1e-6 || y <= m_bodyTop + 1e-6;
    }

    // The pages the rows take, for "page n of m".
    int pagesFor(qsizetype rows) const
    {
        int pages = 1;
        double y = m_bodyTop;
        for (qsizetype i = 0; i <= rows; ++i) {
            const double h = i < rows ? m_detail : m_groupFooter;
            if (!fits(y, h)) {
                ++pages;
                y = m_bodyTop;
            }
            y += h;
        }
        return pages;
    }

    void startPage(const QSqlRecord& head)
    {
        if (m_pages++ > 0)
            m_writer.newPage();
        ++m_notePage;
        m_y = m_top;
        band(QStringLiteral("pageHeader"), head, {}, {});
        band(QStringLiteral("columnHeader"), head, {}, {});
    }

    void finishPage(const QSqlRecord& head)
    {
        m_y = m_height - m_bottom - m_pageFooter;
        band(QStringLiteral("pageFooter"), head, {}, {});
    }

    void ensureSpace(double h, const QSqlRecord& head)
    {
        if (fits(m_y, h))
            return;
        finishPage(head);
        startPage(head);
    }

    void band(const QString& type, const QSqlRecord& row, const QString& lineNo, const QMap<QString, QString>& sums)
    {
        const Band& b = m_bands[type];
        for (const Item& it : b.items) {
            const QRectF box((m_left + it.box.x()) * m_k, (m_y + it.box.y()) * m_k, it.box.width() * m_k,
                             it.box.height() * m_k);
            m_painter.setPen(QPen(Qt::black, it.lineWidth * m_k));
            if (it.kind == QLatin1String("line")) {
                m_painter.drawLine(box.topLeft(), box.topRight());
                continue;
            }
            if (it.border == QLatin1String("all"))
                m_painter.drawRect(box);
            else if (!it.border.isEmpty())
                m_painter.drawLines({QLineF(box.topRight(), box.bottomRight()), QLineF(box.bottomLeft(), box.bottomRight())});
            QString text;
            if (it.kind == QLatin1String("text"))
                text = QString(it.text)
                           .replace(QStringLiteral("[行号]"), lineNo)
                           .replace(QStringLiteral("[页号]"), QString::number(m_notePage))
                           .replace(QStringLiteral("[总页数]"), QString::number(m_notePages));
            else if (it.kind == QLatin1String("field"))
                text = row.value(it.field).toString();
            else if (it.kind == QLatin1String("summary"))
                text = sums.value(it.field);
            else if (it.kind == QLatin1String("capitals"))
                text = sums.value(QString());
            if (text.isEmpty())
                continue;
            m_painter.setFont(it.font);
            m_painter.drawText(box, int(it.align), text);
        }
        m_y += b.height;
    }

    QPdfWriter& m_writer;
    QPainter m_painter;
    QMap<QString, Band> m_bands;
    double m_height = 0, m_left = 0, m_top = 0, m_bottom = 0, m_k = 1;
    double m_detail = 0, m_groupFooter = 0, m_pageFooter = 0, m_bodyTop = 0, m_y = 0;
    int m_pages = 0, m_notePage = 0, m_notePages = 1;
};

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

    const auto markUnprinted = [&] {
        Transaction tx(db);
        for (const QString& n : numbers)
            db.exec(QStringLiteral("UPDATE T_开单_主信息 SET 单据状态 = '未打印' WHERE 送货单号 = ?"), {n});
        tx.commit();
    };

    // Real path, as the batch window runs it.
    const QString realPdf = dir.filePath(QStringLiteral("batch.pdf"));
    BatchPrintResult result;
    int marked = 0;
    const auto real = [&] {
        markUnprinted();
        const int printedBefore = printedCount(db);
        QElapsedTimer t;
        t.start();
        PdfFileTarget target(realPdf);
        BatchPrinter printer(db, target);
        printer.onNote = [](int, int, const QString&) { QCoreApplication::processEvents(); };
        result = printer.run(numbers, geShi, false);
        const double spent = ms(t);
        marked = printedCount(db) - printedBefore;
        return spent;
    };

    // Bare: the same notes read, drawn with plain QPainter and marked.
    const QString barePdf = dir.filePath(QStringLiteral("bare.pdf"));
    int bareNotes = 0;
    const auto bare = [&]() -> double {
        markUnprinted();
        bareNotes = 0;
        QElapsedTimer t;
        t.start();
        QSqlQuery read(db.sql());
        read.setForwardOnly(true);
        read.prepare(getDaYinSQLForNote(true));
        QSqlQuery mark(db.sql());
        mark.prepare(QStringLiteral("UPDATE T_开单_主信息 SET 单据状态 = '已打印' WHERE 送货单号 = ?"));
        QPdfWriter writer(barePdf);
        writer.setResolution(600);
        BarePainter painter(QJsonDocument::fromJson(report::defaultDeliveryNoteTemplate()).object(), writer);
        if (!painter.begin())
            return -1;
        for (const QString& n : numbers) {
            read.addBindValue(n);
            if (!read.exec())
                return -1;
            QList<QSqlRecord> rows;
            while (read.next())
                rows << read.record();
            painter.note(rows);
            mark.addBindValue(n);
            if (!mark.exec())
                return -1;
            ++bareNotes;
        }
        painter.end();
        return ms(t);
    };

    // The two sides take turns, so load and page cache weigh on both alike.
    constexpr int kRuns = 3;
    std::vector<double> realMs, bareMs;
    for (int r = 0; r < kRuns; ++r) {
        realMs.push_back(real());
        bareMs.push_back(bare());
        if (bareMs.back() < 0)
            return 1;
    }

    // A folder as second argument keeps both files for comparing pages.
    if (argc > 2) {
        QFile::copy(realPdf, QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("batch.pdf")));
        QFile::copy(barePdf, QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("bare.pdf")));
    }
    const int realPages = pdfPages(realPdf);
    const int barePages = pdfPages(barePdf);
    const double realMedian = median(realMs), bareMedian = median(bareMs);
    std::printf("five-year database: %lld notes, %lld lines; journal %s\n", counts.notes, counts.lines,
                qPrintable(journalMode(db)));
    std::printf("batch: %d notes printed, %d marked 已打印, failed at %d; pages real %d, bare %d (bare: %d notes)\n",
                result.printed, marked, result.failedAt, realPages, barePages, bareNotes);
    std::printf("notes per second (median of %d): real %.0f, bare %.0f (goal >= 300 real, real <= 2x bare)\n", kRuns,
                kNotes * 1000.0 / realMedian, kNotes * 1000.0 / bareMedian);
    printTableHead("Batch printing 1,000 notes into one PDF (median of 3, the two sides taking turns)");
    printRow("1,000 notes, real path (goal 300 notes/s)", realMedian, bareMedian, kNotes * 1000.0 / 300.0);
    printRow("1,000 notes, real path (goal 2x the bare render)", realMedian, bareMedian, 2 * bareMedian);
    printRow("  (first run)", realMs.front(), bareMs.front(), 0);
    return result.printed == kNotes && bareNotes == kNotes ? 0 : 1;
}
