// Typing 200 lines into one note of the entry window on the five-year
// database with real key events: the product name (Chinese text carried by
// the key events), quantity and price typed key by key into the grid's
// editor (the drop-down filtering 20,000 products, each change staged as the
// window stages it), each key press and release followed by the repaint it
// causes; the cursor moves to the next cell as the arrow keys move it.
// Printed: keystroke to painted frame (median, p99, slowest) and the time
// per line (median, p99). Beside them, the bare side in the same run:
// - keystroke: a plain QTableWidget of the same 21 columns whose cell editor
//   takes the same key events, the 产品名称 keystrokes also filtering the
//   20,000 products by one prepared LIKE over the four columns the window
//   filters (序号 of every match read, the first 12 matches' texts shown in
//   a plain QTableWidget drop-down), each followed by its repaint;
// - per line: those keystrokes and cell moves for the line, plus raw SQLite
//   statements (prepared once) doing the same staging writes the window did
//   for it (the staged-row check and its INSERT or UPDATE, counted from the
//   window's own statements), with the same synchronous=NORMAL.

#include "FiveYearData.h"
#include "entry/SongHuoDan2.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTableWidget>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace orl;

namespace {

constexpr int kLines = 200;

// The window's staging statements, counted as they run.
struct Counted {
    int checks = 0, inserts = 0, updates = 0;
};
Counted counted;
int countStaging(unsigned, void*, void* p, void*)
{
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
    if (!sql)
        return 0;
    if (std::strncmp(sql, "select 序号 from T_开单_明细_temp where 序号", std::strlen("select 序号 from T_开单_明细_temp where 序号")) == 0)
        ++counted.checks;
    else if (std::strncmp(sql, "insert into T_开单_明细_temp", std::strlen("insert into T_开单_明细_temp")) == 0)
        ++counted.inserts;
    else if (std::strncmp(sql, "update T_开单_明细_temp set 产品编号", std::strlen("update T_开单_明细_temp set 产品编号")) == 0)
        ++counted.updates;
    return 0;
}

// One key typed into the editor as the keyboard sends it, then the repaint:
// the ms from the press to the painted frame.
double typeKey(QWidget* editor, QChar c)
{
    int key = Qt::Key_unknown;
    if (c.isDigit() && c.unicode() < 128)
        key = Qt::Key_0 + (c.unicode() - '0');
    else if (c == QLatin1Char('.'))
        key = Qt::Key_Period;
    QElapsedTimer t;
    t.start();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(editor, &press);
    QApplication::sendEvent(editor, &release);
    QCoreApplication::processEvents();
    return bench::ms(t);
}

// The cursor moved to a cell, as the arrow keys move it, with its repaint.
double moveTo(SongHuoDan2& w, int row, int column)
{
    QElapsedTimer t;
    t.start();
    w.setCurrentCell(row, column);
    QCoreApplication::processEvents();
    return bench::ms(t);
}

QString quantity(int i) { return QString::number(1 + i % 50); }
QString price(int i) { return QStringLiteral("%1.5").arg(2 + i % 9); }

// Raw statements for the bare side, prepared once.
class Raw {
public:
    Raw(sqlite3* h, const char* sql) { sqlite3_prepare_v2(h, sql, -1, &m_st, nullptr); }
    ~Raw() { sqlite3_finalize(m_st); }
    Raw& text(int i, const QString& v)
    {
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(m_st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Raw& real(int i, double v)
    {
        sqlite3_bind_double(m_st, i, v);
        return *this;
    }
    Raw& integer(int i, qint64 v)
    {
        sqlite3_bind_int64(m_st, i, v);
        return *this;
    }
    bool run()
    {
        int rc;
        while ((rc = sqlite3_step(m_st)) == SQLITE_ROW) {
        }
        sqlite3_reset(m_st);
        return rc == SQLITE_DONE;
    }

    sqlite3_stmt* statement() const { return m_st; }

private:
    sqlite3_stmt* m_st = nullptr;
};

// The bare editing side: a plain QTableWidget with its own cell editor and
// a plain drop-down list of products.
class BareEntry {
public:
    BareEntry(sqlite3* h)
        : m_filter(h, "SELECT 序号,产品编号,产品名称,规格 FROM DT_产品档案 WHERE 拼音码 LIKE ?1 OR 产品名称 LIKE ?1 "
                      "OR 产品编号 LIKE ?1 OR 规格 LIKE ?1 ORDER BY 序号")
    {
        m_grid.setColumnCount(21);
        m_grid.setRowCount(kLines + 1);
        m_grid.resize(1000, 500);
        m_drop.setColumnCount(3);
        m_drop.setRowCount(12);
        m_drop.resize(400, 250);
        m_grid.show();
        m_drop.show();
        bench::waitExposed(m_grid);
        bench::waitExposed(m_drop);
    }
    // The cursor to a cell and its editor opened, with the repaint.
    double moveTo(int row, int column)
    {
        QElapsedTimer t;
        t.start();
        m_grid.setCurrentCell(row, column);
        m_grid.editItem(m_grid.item(row, column) ? m_grid.item(row, column) : newItem(row, column));
        m_filtering = column == col::ChanPinMingCheng;
        QCoreApplication::processEvents();
        return bench::ms(t);
    }
    double typeKey(QChar c)
    {
        QWidget* editor = m_grid.indexWidget(m_grid.currentIndex());
        QElapsedTimer t;
        t.start();
        const double ms = ::typeKey(editor ? editor : &m_grid, c);
        if (m_filtering) {
            t.restart();
            filter(qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor)->text() : QString(c));
            m_drop.repaint();
            return ms + bench::ms(t);
        }
        return ms;
    }

private:
    QTableWidgetItem* newItem(int row, int column)
    {
        auto* item = new QTableWidgetItem;
        m_grid.setItem(row, column, item);
        return item;
    }
    void filter(const QString& text)
    {
        sqlite3_stmt* st = m_filter.statement();
        const QByteArray pattern = ('%' + text + '%').toUtf8();
        sqlite3_bind_text(st, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        int row = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sqlite3_column_int64(st, 0);
            if (row < 12)
                for (int c = 0; c < 3; ++c)
                    m_drop.setItem(row, c, new QTableWidgetItem(QString::fromUtf8(
                                               reinterpret_cast<const char*>(sqlite3_column_text(st, c + 1)))));
            ++row;
        }
        sqlite3_reset(st);
    }
    QTableWidget m_grid, m_drop;
    Raw m_filter;
    bool m_filtering = false;
};

} // namespace

int main(int argc, char** argv)
{
    bench::FiveYearProgram program(argc, argv, bench::FiveYearProgram::Login::Operator1);
    if (!program.isOpen())
        return 1;
    Database& db = program.db();
    const bench::FiveYearCounts& n = program.counts();
    QStringList names;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT 产品名称 FROM DT_产品档案 WHERE 序号 % 100 = 7 LIMIT ?"),
                                       {kLines}))
        names << r.value(0).toString();

    SongHuoDan2 w;
    w.show();
    bench::waitExposed(w);
    std::vector<double> keys, perLine;
    std::vector<Counted> perLineWrites;
    sqlite3_trace_v2(db.nativeHandle(), SQLITE_TRACE_STMT, countStaging, nullptr);
    for (int i = 0; i < kLines; ++i) {
        double line = 0;
        counted = {};
        const int r = i + 1;
        if (r >= w.Rows()) {
            QElapsedTimer t;
            t.start();
            w.Command2_Click(0);
            line += bench::ms(t);
        }
        const auto type = [&](const QString& text) {
            for (const QChar c : text) {
                const double k = typeKey(w.Text3(), c);
                keys.push_back(k);
                line += k;
            }
        };
        line += moveTo(w, r, col::ChanPinMingCheng);
        type(names[i]);
        line += moveTo(w, r, col::ShuLiang);
        type(quantity(i));
        line += moveTo(w, r, col::DanJia);
        type(price(i));
        perLine.push_back(line);
        perLineWrites.push_back(counted);
    }
    sqlite3_trace_v2(db.nativeHandle(), 0, nullptr, nullptr);
    const QString note = w.Text1(0)->text();
    const int staged =
        db.scalar(QStringLiteral("select count(*) from T_开单_明细_temp where 送货单号 = ?"), {note}).toInt();

    // Bare: the same writes per line on the raw handle, synchronous=NORMAL
    // as the window stages.
    sqlite3* h = db.nativeHandle();
    sqlite3_exec(h, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    Raw check(h, "select 序号 from T_开单_明细_temp where 序号 = ? and 送货单号 = ?");
    Raw insert(h, "insert into T_开单_明细_temp (序号,行号,送货单号,产品名称,数量,单价,金额) values (?,?,?,?,?,?,?)");
    Raw update(h, "update T_开单_明细_temp set 产品名称=?,数量=?,单价=?,金额=? where 序号 = ? and 送货单号 = ?");
    // Bare editing: the same keys into the plain grid, line by line.
    std::vector<double> bareKeys, bareLine;
    {
        BareEntry bare(h);
        for (int i = 0; i < kLines; ++i) {
            double line = 0;
            const auto type = [&](const QString& text) {
                for (const QChar c : text) {
                    const double k = bare.typeKey(c);
                    bareKeys.push_back(k);
                    line += k;
                }
            };
            line += bare.moveTo(i + 1, col::ChanPinMingCheng);
            type(names[i]);
            line += bare.moveTo(i + 1, col::ShuLiang);
            type(quantity(i));
            line += bare.moveTo(i + 1, col::DanJia);
            type(price(i));
            bareLine.push_back(line);
        }
    }
    int bareWrites = 0, windowWrites = 0;
    const QString bareNote = QStringLiteral("BENCH-BARE");
    for (int i = 0; i < kLines; ++i) {
        const Counted& c = perLineWrites[size_t(i)];
        windowWrites += c.inserts + c.updates;
        const double q = quantity(i).toDouble(), p = price(i).toDouble();
        QElapsedTimer t;
        t.start();
        for (int k = 0; k < c.checks; ++k)
            check.integer(1, -1 - i).text(2, bareNote).run();
        for (int k = 0; k < c.inserts; ++k, ++bareWrites)
            insert.integer(1, -1 - i).integer(2, i + 1).text(3, bareNote).text(4, names[i]).real(5, q).real(6, p)
                .real(7, q * p).run();
        for (int k = 0; k < c.updates; ++k, ++bareWrites)
            update.text(1, names[i]).real(2, q).real(3, p).real(4, q * p).integer(5, -1 - i).text(6, bareNote).run();
        bareLine[size_t(i)] += bench::ms(t);
    }
    sqlite3_exec(h, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);

    std::printf("five-year database: %lld notes, %lld lines, %lld products; journal_mode=%s\n", n.notes, n.lines,
                n.products, qPrintable(bench::journalMode(db)));
    std::printf("entry typing: %d lines, %zu keystrokes (real key events), %d staged; staging writes: window %d, "
                "bare %d (synchronous=NORMAL for them on both sides)\n",
                kLines, keys.size(), staged, windowWrites, bareWrites);
    bench::printTableHead("typing (bare: plain QTableWidget editing the same cells, LIKE filter, raw staging writes)");
    bench::printRow("keystroke to painted frame, median", bench::median(keys), bench::median(bareKeys), 0);
    bench::printRow("keystroke to painted frame, p99", bench::percentile(keys, 99), bench::percentile(bareKeys, 99),
                    16);
    bench::printRow("keystroke to painted frame, slowest", *std::max_element(keys.begin(), keys.end()),
                    *std::max_element(bareKeys.begin(), bareKeys.end()), 0);
    bench::printRow("  first keystroke", keys.front(), bareKeys.front(), 0);
    bench::printRow("per line (3 cells typed, moves, repaints), median", bench::median(perLine),
                    bench::median(bareLine), 0);
    bench::printRow("per line, p99", bench::percentile(perLine, 99), bench::percentile(bareLine, 99), 0);
    bench::printRow("  first line", perLine.front(), bareLine.front(), 0);
    return staged == kLines ? 0 : 2;
}
