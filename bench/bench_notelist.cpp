// The note list and the batch sign-back on the five-year database, each
// beside the bare SQL of the same work in the same run:
// - opening the list until its first screen is painted (the default query,
//   as many rows read as the window's grid read);
// - Ctrl+End in the list until its last row is painted (the rest of the
//   result read);
// - signing back 1,000 scanned numbers: the look-up per scan (with the new
//   grid row painted) and the one transaction of 确定.

#include "FiveYearData.h"
#include "notes/NoteListStore.h"
#include "notes/PiLiangHK.h"
#include "notes/SongHuoDanList.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "platform/prompt/ScriptedPrompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>

#include <climits>
#include <cstdio>
#include <vector>

using namespace orl;

namespace {

// The barest window that shows rows: a plain widget painting the header and
// the rows that fit with QPainter, no model, no view.
class BareList : public QWidget {
public:
    BareList(const QStringList& header, const QList<int>& widths, int rowHeight)
        : m_header(header), m_widths(widths), m_rowHeight(rowHeight)
    {
    }
    QList<QVariantList> rows;
    bool showLast = false;   // scrolled to the end: the last rows fit

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const int fit = height() / m_rowHeight;
        const int first = showLast ? std::max(0, int(rows.size()) - fit + 1) : 0;
        for (int r = -1; r < fit && first + r < rows.size(); ++r) {
            int x = 0;
            const int y = (r + 1) * m_rowHeight;
            for (int c = 0; c < m_header.size(); ++c) {
                const QString text = r < 0 ? m_header.at(c) : rows.at(first + r).value(c).toString();
                p.drawText(QRect(x + 2, y, m_widths.at(c) - 4, m_rowHeight), Qt::AlignVCenter, text);
                x += m_widths.at(c);
                p.drawLine(x, y, x, y + m_rowHeight);
            }
            p.drawLine(0, y + m_rowHeight, x, y + m_rowHeight);
        }
    }

private:
    QStringList m_header;
    QList<int> m_widths;
    int m_rowHeight;
};

void pressCtrlEnd(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

} // namespace

int main(int argc, char** argv)
{
    bench::FiveYearProgram program(argc, argv, bench::FiveYearProgram::Login::Operator1);
    if (!program.isOpen())
        return 1;
    Database& db = program.db();
    const bench::FiveYearCounts& n = program.counts();
    const BoundSql list = NoteListStore::defaultQuery();
    const qint64 listed = db.scalar(QStringLiteral("SELECT count(*) FROM (%1)").arg(list.sql), list.params).toLongLong();

    // Opening the list and Ctrl+End to its last row.
    const QList<int> widths = {53, 133, 93, 227, 73, 93, 173, 73};
    const int rowHeight = ListGrid::unitsToPixels(15);
    const int rounds = 5;
    double open = 1e300, openBare = 1e300, end = 1e300, endBare = 1e300;
    int firstRows = 0, lastRow = -1;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        SongHuoDanList w(nullptr, &db);
        w.resize(1000, 620);
        w.show();
        if (!bench::waitExposed(w))
            return 3;
        w.grid()->viewport()->repaint();
        open = std::min(open, bench::ms(t));
        firstRows = w.grid()->rowCount();

        t.restart();
        {
            BareList bare(NoteListStore::columns(), widths, rowHeight);
            bare.resize(w.grid()->viewport()->size());
            if (bench::readRows(db, list.sql, list.params, firstRows, 0, &bare.rows) != firstRows)
                return 2;
            bare.show();
            if (!bench::waitExposed(bare))
                return 3;
            bare.repaint();
            openBare = std::min(openBare, bench::ms(t));
        }

        t.restart();
        pressCtrlEnd(w.grid());
        w.grid()->viewport()->repaint();
        end = std::min(end, bench::ms(t));
        lastRow = w.grid()->currentRow();
        if (lastRow + 1 != listed)
            std::fprintf(stderr, "Ctrl+End stopped at row %d of %lld\n", lastRow + 1, listed);

        {
            BareList bare(NoteListStore::columns(), widths, rowHeight);
            bare.showLast = true;
            bare.resize(w.grid()->viewport()->size());
            bare.show();
            if (!bench::waitExposed(bare))
                return 3;
            t.restart();
            if (bench::readRows(db, list.sql, list.params, INT_MAX, firstRows, &bare.rows) != listed - firstRows)
                return 2;
            bare.repaint();
            endBare = std::min(endBare, bench::ms(t));
        }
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
                "Ctrl+End reached row %d; best of %d\n",
                listed, firstRows, lastRow + 1, rounds);
    bench::printTableHead("note list");
    bench::printRow("open SongHuoDanList until first screen painted", open, openBare, 50);
    bench::printRow("Ctrl+End until the last row is painted", end, endBare, 0);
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
