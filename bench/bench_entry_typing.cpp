// Typing 200 lines into one note of the entry window on the five-year
// database with real key events: the product name (Chinese text carried by
// the key events), quantity and price typed key by key into the grid's
// editor (the drop-down filtering 20,000 products, each change staged as the
// window stages it), each key press and release followed by the repaint it
// causes; the cursor moves to the next cell as the arrow keys move it.
// Printed: keystroke to painted frame (median, p99, slowest) and the time
// per line (median, p99). Beside them, the bare side: raw SQLite statements
// (prepared once) doing the same staging writes the window did for each
// line (the staged-row check and its INSERT or UPDATE, counted from the
// window's own statements), with the same synchronous=NORMAL the window
// uses for them, in the same run.

#include "FiveYearData.h"
#include "entry/SongHuoDan2.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlRecord>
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

private:
    sqlite3_stmt* m_st = nullptr;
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
    std::vector<double> bareLine;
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
        bareLine.push_back(bench::ms(t));
    }
    sqlite3_exec(h, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);

    std::printf("five-year database: %lld notes, %lld lines, %lld products; journal_mode=%s\n", n.notes, n.lines,
                n.products, qPrintable(bench::journalMode(db)));
    std::printf("entry typing: %d lines, %zu keystrokes (real key events), %d staged; staging writes: window %d, "
                "bare %d (synchronous=NORMAL for them on both sides)\n",
                kLines, keys.size(), staged, windowWrites, bareWrites);
    bench::printTableHead("typing (bare: the same staging writes as raw SQL)");
    bench::printRow("keystroke to painted frame, median", bench::median(keys), 0, 0);
    bench::printRow("keystroke to painted frame, p99", bench::percentile(keys, 99), 0, 16);
    bench::printRow("keystroke to painted frame, slowest", *std::max_element(keys.begin(), keys.end()), 0, 0);
    bench::printRow("  first keystroke", keys.front(), 0, 0);
    bench::printRow("per line (3 cells typed, moves, repaints), median", bench::median(perLine),
                    bench::median(bareLine), 0);
    bench::printRow("per line, p99", bench::percentile(perLine, 99), bench::percentile(bareLine, 99), 0);
    bench::printRow("  first line", perLine.front(), bareLine.front(), 0);
    return staged == kLines ? 0 : 2;
}
