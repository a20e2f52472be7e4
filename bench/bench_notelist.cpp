// The note list and the batch sign-back on the five-year database, each
// beside the bare SQL of the same work in the same run:
// - opening the list until its first screen is painted (the default query,
//   as many rows read as the window's grid read);
// - Ctrl+End in the list until its last row is painted (the rest of the
//   result read), and on until every figure of those rows is measured and
//   its column widened to the widest (the fitting, passes of the event
//   loop after the paint); the bare side measures the same figures by the
//   barest means (each text's advance summed from a table of its
//   characters, the widest measured whole) and paints the last screen
//   again; it checks that both reach the same widths;
// - the same fitting with a frame asked for as each one ends (a user
//   scrolling meanwhile): the longest processor time between two frames
//   (a pass) and the longest gap between two frames, beside the bare's
//   paint of the same last screen;
// - closing that list (its ~200,000 rows freed on the GUI thread) and opening
//   a new one until painted; the bare side frees the same rows (held, as by
//   every bare list here, as the texts of all cells in one buffer), replays
//   every statement the window ran while it opened (recorded once through
//   SQLite's trace hook, each stepped for as many rows, every column read)
//   and paints the first screen with QPainter;
// - signing back 1,000 scanned numbers: the look-up per scan (with the new
//   grid row painted) and the one transaction of 确定.

#include "FiveYearData.h"
#include "BareList.h"
#include "FrameWatch.h"
#include "notes/NoteListStore.h"
#include "notes/PiLiangHK.h"
#include "notes/SongHuoDanList.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "ScriptedPrompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QProcess>
#include "services/MainModule.h"
#include <memory>

#include <climits>
#include <cstdio>
#include <vector>

using namespace orl;

namespace {

using bench::BareList;
using bench::FlatRows;

const QList<int> kWidths = {53, 133, 93, 227, 73, 93, 173, 73};

// Reads up to max rows of a query into *into, every column as text; the
// rows read.
int readRows(Database& db, const QString& sql, const QList<QVariant>& params, int max, FlatRows* into)
{
    into->clear();
    into->columns = -1;
    const int n = bench::readRows(db, sql, params, max, 0, [into](const QSqlQuery& q) {
        if (into->columns < 0)
            into->columns = q.record().count();
        for (int c = 0; c < into->columns; ++c)
            into->appendCell(q.value(c));
    });
    if (into->columns < 0)
        into->columns = 1;
    return n;
}

// The widths the figure columns need, by the barest means: each figure's
// text (a quantity padded to its format's decimals) summed from the advances
// of its characters, and the widest text of a column measured whole; at
// least the set widths. frame: what a cell takes besides its text.
std::vector<int> bareFit(const FlatRows& rows, const std::vector<int>& columns, int quantityColumn,
                         int quantityDecimals, const QFont& font, int frame)
{
    const QFontMetricsF fm(font);
    qreal advance[128];
    for (int c = 0; c < 128; ++c)
        advance[c] = fm.horizontalAdvance(QChar(c));
    std::vector<qreal> widest(columns.size(), 0);
    std::vector<QString> widestText(columns.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (size_t i = 0; i < columns.size(); ++i) {
            QString t = rows.at(r, columns[i]);
            if (columns[i] == quantityColumn) {
                const qsizetype point = t.indexOf(QLatin1Char('.'));
                const qsizetype held = point < 0 ? 0 : t.size() - point - 1;
                if (held < quantityDecimals)
                    t += (point < 0 ? QStringLiteral(".") : QString()) + QString(quantityDecimals - held, u'0');
            }
            qreal w = 0;
            for (const QChar ch : t)
                w += ch.unicode() < 128 ? advance[ch.unicode()] : fm.horizontalAdvance(ch);
            if (w > widest[i]) {
                widest[i] = w;
                widestText[i] = t;
            }
        }
    }
    std::vector<int> out;
    for (size_t i = 0; i < columns.size(); ++i)
        out.push_back(std::max(kWidths.at(columns[i]), frame + QFontMetrics(font).horizontalAdvance(widestText[i])));
    return out;
}

void pressCtrlEnd(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

bench::StatementRecorder recorder;

// Replays the recorded statements through Qt SQL, each stepped for as many
// rows with every column read; the rows of the list's own statement (the
// last one that starts as it does) go into *into: the first screen.
void replay(Database& db, const QString& list, FlatRows* into)
{
    const QByteArray head = list.simplified().left(40).toUtf8();
    for (const bench::RecordedStatement& e : recorder.statements) {
        QSqlQuery q(db.sql());
        q.setForwardOnly(true);
        if (!q.exec(QString::fromUtf8(e.sql)))
            continue;
        const int columns = q.record().count();
        const bool keep = e.sql.simplified().startsWith(head);
        if (keep) {
            into->clear();
            into->columns = columns;
        }
        for (int r = 0; r < e.rows && q.next(); ++r) {
            for (int c = 0; c < columns; ++c) {
                const QVariant v = q.value(c);
                if (keep)
                    into->appendCell(v);
            }
        }
    }
}

constexpr int kFirstRows = 256; // the list's first block

// One first opening in a fresh process (fonts, styles and statements met
// for the first time): the window or the bare list, on the program folder
// dir, printed in ms on stdout.
int firstOpen(int argc, char** argv, bool window, const QString& dir)
{
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    if (!bench::openAsOperator1(dir))
        return 1;
    const BoundSql list = NoteListStore::defaultQuery();
    QElapsedTimer t;
    t.start();
    if (window) {
        SongHuoDanList w(nullptr, &conn());
        w.resize(1000, 620);
        w.show();
        if (!bench::waitExposed(w))
            return 3;
        w.grid()->viewport()->repaint();
        std::printf("%.3f %d\n", bench::ms(t), w.grid()->rowCount());
    } else {
        BareList bare(NoteListStore::columns(), kWidths, ListGrid::unitsToPixels(15));
        bare.resize(1000, 620);
        const int rows = readRows(conn(), list.sql, list.params, kFirstRows, &bare.rows);
        bare.show();
        if (!bench::waitExposed(bare))
            return 3;
        bare.repaint();
        std::printf("%.3f %d\n", bench::ms(t), rows);
    }
    return 0;
}

double childRun(const QString& mode, const QString& dir, int* rows)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {mode, dir});
    p.waitForFinished(60000);
    const QStringList out = QString::fromLocal8Bit(p.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (p.exitCode() != 0 || out.size() < 2) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(mode), p.readAllStandardError().constData());
        std::exit(2);
    }
    *rows = out[1].toInt();
    return out[0].toDouble();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && (QByteArray(argv[1]) == "--first-window" || QByteArray(argv[1]) == "--first-bare"))
        return firstOpen(1, argv, QByteArray(argv[1]) == "--first-window", QString::fromLocal8Bit(argv[2]));

    bench::FiveYearProgram program(argc, argv, bench::FiveYearProgram::Login::Operator1);
    if (!program.isOpen())
        return 1;
    Database& db = program.db();
    const bench::FiveYearCounts& n = program.counts();
    const BoundSql list = NoteListStore::defaultQuery();
    const qint64 listed = db.scalar(QStringLiteral("SELECT count(*) FROM (%1)").arg(list.sql), list.params).toLongLong();
    const int rowHeight = ListGrid::unitsToPixels(15);
    const int rounds = 7;

    // The first opening in a process, window and bare each in fresh
    // processes, taking turns.
    bench::Sample first;
    int firstWindowRows = 0, firstBareRows = 0;
    for (int round = 0; round < rounds; ++round) {
        first.figure.push_back(childRun(QStringLiteral("--first-window"), program.dir().path(), &firstWindowRows));
        first.bare.push_back(childRun(QStringLiteral("--first-bare"), program.dir().path(), &firstBareRows));
    }
    if (firstWindowRows != kFirstRows || firstBareRows != kFirstRows)
        std::fprintf(stderr, "first screen: window read %d rows, bare %d\n", firstWindowRows, firstBareRows);

    // In this process: opening (warm), Ctrl+End to the last row, and opening
    // again after that window closes (its ~all rows torn down on the way).
    bench::Sample open, end, close, reopen, fitted, pass, gap;
    int firstRows = 0, lastRow = -1;
    // The figure columns (序号, 数量, 金额) and the widths the window and the
    // bare reach.
    const std::vector<int> figureColumns = {0, 4, 5};
    std::vector<int> windowWidths(figureColumns.size()), bareWidths;
    int quantityDecimals = 0, frame = 0;
    std::vector<double> fittingWall, fittingProcessor;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        auto w = std::make_unique<SongHuoDanList>(nullptr, &db);
        w->resize(1000, 620);
        w->show();
        if (!bench::waitExposed(*w))
            return 3;
        w->grid()->viewport()->repaint();
        open.figure.push_back(bench::ms(t));
        firstRows = w->grid()->rowCount();
        const QString quantityFormat = w->grid()->gridModel()->columnFormat(figureColumns[1]);
        const qsizetype point = quantityFormat.indexOf(QLatin1Char('.'));
        quantityDecimals = point < 0 ? 0 : int(quantityFormat.size() - point - 1);
        frame = cellWidthFor(*w->grid(), QString());

        t.restart();
        {
            BareList bare(NoteListStore::columns(), kWidths, rowHeight);
            bare.resize(w->grid()->viewport()->size());
            if (readRows(db, list.sql, list.params, firstRows, &bare.rows) != firstRows)
                return 2;
            bare.show();
            if (!bench::waitExposed(bare))
                return 3;
            bare.repaint();
            open.bare.push_back(bench::ms(t));
        }

        t.restart();
        pressCtrlEnd(w->grid());
        w->grid()->viewport()->repaint();
        end.figure.push_back(bench::ms(t));
        lastRow = w->grid()->currentRow();
        if (lastRow + 1 != listed)
            std::fprintf(stderr, "Ctrl+End stopped at row %d of %lld\n", lastRow + 1, listed);
        {
            bench::FrameWatch watch(*w->grid(), false);
            const double took = watch.waitFitted(t);
            if (took < 0)
                return 10;
            fittingWall.push_back(took - end.figure.back());
            fittingProcessor.push_back(watch.processorMs());
            w->grid()->viewport()->repaint();
            fitted.figure.push_back(bench::ms(t));
            for (size_t i = 0; i < figureColumns.size(); ++i)
                windowWidths[i] = w->grid()->columnWidth(figureColumns[i]);
        }

        // The list window closes (its rows freed) and opens again; the first
        // time the statements of the opening are recorded for the bare side.
        t.restart();
        w.reset();
        close.figure.push_back(bench::ms(t));
        if (round == 0)
            recorder.start(db.nativeHandle());
        w = std::make_unique<SongHuoDanList>(nullptr, &db);
        w->resize(1000, 620);
        w->show();
        if (!bench::waitExposed(*w))
            return 3;
        w->grid()->viewport()->repaint();
        reopen.figure.push_back(bench::ms(t));
        if (round == 0) {
            recorder.stop(db.nativeHandle());
        }
        w.reset();

        {
            auto bare = std::make_unique<BareList>(NoteListStore::columns(), kWidths, rowHeight);
            bare->showLast = true;
            bare->resize(1000, 620);
            bare->show();
            if (!bench::waitExposed(*bare))
                return 3;
            t.restart();
            if (readRows(db, list.sql, list.params, INT_MAX, &bare->rows) != listed)
                return 2;
            bare->repaint();
            end.bare.push_back(bench::ms(t));
            bareWidths = bareFit(bare->rows, figureColumns, 4, quantityDecimals, bare->font(), frame);
            bare->setWidths(bareWidths, figureColumns);
            bare->repaint();
            fitted.bare.push_back(bench::ms(t));
            QElapsedTimer paint;
            paint.start();
            bare->repaint();
            pass.bare.push_back(bench::ms(paint));
            gap.bare.push_back(pass.bare.back());

            // Bare: the list holding every row goes, a new one runs what the
            // window ran and shows the first screen.
            t.restart();
            bare.reset();
            close.bare.push_back(bench::ms(t));
            bare = std::make_unique<BareList>(NoteListStore::columns(), kWidths, rowHeight);
            bare->resize(1000, 620);
            replay(db, list.sql, &bare->rows);
            if (bare->rows.size() != firstRows)
                return 2;
            bare->show();
            if (!bench::waitExposed(*bare))
                return 3;
            bare->repaint();
            reopen.bare.push_back(bench::ms(t));
        }
    }

    // The fitting again, a frame asked for as each one ends: how far apart
    // the frames come while it runs.
    int frames = 0, lateFrames = 0;
    std::vector<double> longestPaint;
    for (int round = 0; round < rounds; ++round) {
        auto w = std::make_unique<SongHuoDanList>(nullptr, &db);
        w->resize(1000, 620);
        w->show();
        if (!bench::waitExposed(*w))
            return 3;
        QElapsedTimer t;
        t.start();
        pressCtrlEnd(w->grid());
        w->grid()->viewport()->repaint();
        bench::FrameWatch watch(*w->grid(), true);
        if (watch.waitFitted(t) < 0)
            return 10;
        longestPaint.push_back(watch.longestPaint());
        pass.figure.push_back(watch.longestBetween());
        gap.figure.push_back(watch.longestGap());
        frames = std::max(frames, watch.frames());
        lateFrames = std::max(lateFrames, watch.lateFrames());
    }

    // Batch sign-back of 1,000 notes that may be signed back, typed in
    // lower case as a scanner set to lower case would send them.
    QStringList numbers;
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT 送货单号 FROM T_开单_主信息 WHERE 单据状态 IN (?, ?) ORDER BY 序号 LIMIT 1000"),
                 {QStringLiteral("未打印"), QStringLiteral("已打印")}))
        numbers << r.value(0).toString().toLower();
    if (numbers.size() != 1000) {
        std::fprintf(stderr, "only %lld notes to sign back\n", qint64(numbers.size()));
        return 4;
    }
    ScriptedPrompt prompt; // answers the closing message
    std::vector<double> lookupTimes, lookupBare, scan, scanBare;
    double confirm = 0, confirmBare = 0;
    {
        bench::Bare lookup(db, QStringLiteral("SELECT 送货日期, 单据状态 FROM T_开单_主信息 WHERE 送货单号 = ? LIMIT 1"));
        PiLiangHK w(nullptr, &db);
        w.show();
        if (!bench::waitExposed(w))
            return 3;
        BareList bare({QStringLiteral("送货单号"), QStringLiteral("送货日期"), QStringLiteral("签回日期")},
                      {173, 130, 130}, rowHeight);
        bare.showLast = true;
        bare.resize(w.grid()->viewport()->size());
        bare.show();
        if (!bench::waitExposed(bare))
            return 3;
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        for (const QString& no : numbers) {
            // The window's look-up and verdict alone, then the whole scan:
            // Enter in the number box until the new row is painted.
            QElapsedTimer t;
            t.start();
            QString date;
            if (!w.check_danhao(no, &date))
                return 5;
            lookupTimes.push_back(bench::ms(t));
            t.restart();
            w.numberBox()->setText(no);
            w.submitNumber();
            w.grid()->viewport()->repaint();
            scan.push_back(bench::ms(t));

            t.restart();
            if (lookup.run({no}) != 1)
                return 5;
            lookupBare.push_back(bench::ms(t));
            t.restart();
            QSqlQuery q(db.sql());
            q.prepare(QStringLiteral("SELECT 送货日期, 单据状态 FROM T_开单_主信息 WHERE 送货单号 = ? LIMIT 1"));
            q.addBindValue(no);
            if (!q.exec() || !q.next())
                return 5;
            bare.rows.append({no, q.value(0), day});
            bare.repaint();
            scanBare.push_back(bench::ms(t));
        }
        if (w.grid()->rowCount() != numbers.size() || !prompt.shown.isEmpty()) {
            std::fprintf(stderr, "scans accepted: %d, messages: %lld\n", w.grid()->rowCount(),
                         qint64(prompt.shown.size()));
            return 6;
        }
        QElapsedTimer t;
        t.start();
        w.Command_Click(0);
        confirm = bench::ms(t);
        if (w.grid()->rowCount() != 0 || prompt.texts().value(0) != QStringLiteral("处理完成\r\n本次共处理1000张单据"))
            return 7;
    }
    {
        // Bare: the same 1,000 updates in one immediate transaction.
        bench::Bare begin(db, QStringLiteral("BEGIN IMMEDIATE"));
        bench::Bare update(db, QStringLiteral("UPDATE T_开单_主信息 SET 单据状态 = ?, 签回时间 = ?, 签回人 = ? WHERE 送货单号 = ?"));
        bench::Bare commit(db, QStringLiteral("COMMIT"));
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QElapsedTimer t;
        t.start();
        if (begin.run({}) < 0)
            return 8;
        for (const QString& no : numbers)
            update.run({QStringLiteral("已签回"), day, QStringLiteral("系统管理员"), no});
        if (commit.run({}) < 0)
            return 8;
        confirmBare = bench::ms(t);
    }
    const qint64 signedBack = db.scalar(QStringLiteral("SELECT count(*) FROM T_开单_主信息 WHERE 签回人 = ? AND 签回时间 = ?"),
                                        {QStringLiteral("系统管理员"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))})
                                  .toLongLong();

    std::printf("five-year database: %lld notes, %lld lines; journal_mode=%s\n", n.notes, n.lines,
                qPrintable(bench::journalMode(db)));
    std::printf("default list: %lld notes (void ones left out); first screen read %d rows (window and bare alike); "
                "Ctrl+End reached row %d; median of %d runs, first run below each\n",
                listed, firstRows, lastRow + 1, rounds);
    bench::printTableHead("note list");
    first.print("first open in a process, until first screen painted", 50);
    open.print("open again in the same process", 50);
    end.print("Ctrl+End until the last row is painted", 0);
    fitted.print("Ctrl+End until every figure is fitted", 0);
    std::printf("  the fitting after that paint: %.1f ms, processor %.1f ms (median); first run %.1f ms, processor "
                "%.1f ms\n",
                bench::median(fittingWall), bench::median(fittingProcessor), fittingWall.front(),
                fittingProcessor.front());
    pass.print("  frames asked for: longest processor between two frames", 8);
    gap.print("  frames asked for: longest gap between two frames", 16);
    std::printf("  fitting with frames asked for: up to %d frames, up to %d of them later than 16 ms, longest paint "
                "%.3f ms (median); bare: a paint of the same last screen\n",
                frames, lateFrames, bench::median(longestPaint));
    if (windowWidths != bareWidths)
        std::printf("  WIDTHS DIFFER: window %d %d %d px, bare %d %d %d px (序号, 数量, 金额)\n", windowWidths[0],
                    windowWidths[1], windowWidths[2], bareWidths.at(0), bareWidths.at(1), bareWidths.at(2));
    else
        std::printf("  window and bare fit 序号, 数量, 金额 alike: %d %d %d px\n", windowWidths[0], windowWidths[1],
                    windowWidths[2]);
    close.print("  of which: closing that list (its rows freed)", 100);
    reopen.print("close that list, open a new one until painted", 50);
    std::printf("  close and reopen: ratio goal 2.00: %s; the opening ran %zu statements (replayed by the bare)\n",
                bench::median(reopen.figure) <= 2 * bench::median(reopen.bare) ? "met" : "MISSED", recorder.statements.size());
    std::printf("batch sign-back: 1,000 scans, %lld notes signed back\n", signedBack);
    bench::printTableHead("batch sign-back");
    bench::printRow("look-up per scan (median)", bench::median(lookupTimes), bench::median(lookupBare), 2);
    bench::printRow("look-up per scan (p99)", bench::percentile(lookupTimes, 99), bench::percentile(lookupBare, 99),
                    2);
    bench::printRow("whole scan: Enter to new row painted (median)", bench::median(scan), bench::median(scanBare), 0);
    bench::printRow("whole scan: Enter to new row painted (p99)", bench::percentile(scan, 99),
                    bench::percentile(scanBare, 99), 0);
    bench::printRow("确定: 1,000 notes in one transaction", confirm, confirmBare, 200);
    return 0;
}
