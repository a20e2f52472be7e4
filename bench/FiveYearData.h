#pragma once
// The database of a business five years in: 200,000 notes with about
// 2,000,000 lines, 2,000 customers, 20,000 products, built once through the
// schema module and kept in the temporary folder for later runs.
#include <QApplication>
#include <QList>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <vector>

class QElapsedTimer;
class QSqlQuery;
class QWidget;
struct sqlite3;
struct sqlite3_stmt;

namespace orl {
class Database;
}

namespace orl::bench {

struct FiveYearShape {
    int notes = 200000;
    int customers = 2000;
    int products = 20000;
    int years = 5;          // delivery dates from 2020-01-01 on
    int maxLinesPerNote = 19; // 1 .. max, 10 on average

    // The same business after one year and after ten (40,000 notes a year).
    static FiveYearShape oneYear() { return {40000, 2000, 20000, 1, 19}; }
    static FiveYearShape tenYears() { return {400000, 2000, 20000, 10, 19}; }
    // Five years with a large customer file (start-up reads the customers).
    static FiveYearShape manyCustomers() { return {200000, 100000, 20000, 5, 19}; }
};

// The cached file of a shape, built when missing or made by an older
// generator, in the folder ORLESKNOTE_BENCH_CACHE names (default: the
// temporary folder's orlesknote-bench). Empty (after saying why on stderr)
// when it cannot be built.
QString fiveYearDatabase(const FiveYearShape& shape = FiveYearShape());

// Copies the cached file into dir as db.mdb, makes dir the program folder
// and opens the copy as the program's connection; benchmarks that write
// leave the cache untouched. False (after saying why) on failure.
bool openFiveYearProgramDatabase(const QTemporaryDir& dir, const FiveYearShape& shape = FiveYearShape());

// What the open database holds, for the benchmarks' headings.
struct FiveYearCounts {
    qint64 notes = 0, lines = 0, customers = 0, products = 0;
};
FiveYearCounts countRows(Database& db);

// The windows of a benchmark render offscreen unless QT_QPA_PLATFORM says
// otherwise; call before the application object exists.
void offscreenByDefault();

// The program as a window benchmark runs it: an application that renders
// offscreen unless QT_QPA_PLATFORM says otherwise, a program folder holding a
// copy of the five-year database open as the program's connection, its
// counts, and, when asked, operator 1 logged in. Check isOpen() first.
class FiveYearProgram {
public:
    enum class Login { None, Operator1 };
    FiveYearProgram(int& argc, char** argv, Login login = Login::None, const FiveYearShape& shape = FiveYearShape());
    bool isOpen() const { return m_open; }
    Database& db();
    const FiveYearCounts& counts() const { return m_counts; }
    const QTemporaryDir& dir() const { return m_dir; }

private:
    // Must run before the application object is made.
    struct Offscreen {
        Offscreen() { offscreenByDefault(); }
    } m_offscreen;
    QApplication m_app;
    QTemporaryDir m_dir;
    bool m_open = false;
    FiveYearCounts m_counts;
};

// The year of the newest delivery date ("2024"), the year an operator
// usually asks about.
QString lastYear(Database& db);

// The journal mode the connection really runs with (read back).
QString journalMode(Database& db);

// One line of the common table: figure, bare SQL of the same work, ratio,
// goal (met or by how much it is missed).
void printRow(const char* what, double figureMs, double bareMs, double goalMs);
void printTableHead(const char* title);

// One statement prepared once on the connection's SQLite handle and stepped
// to its end for each set of text values, every column of every row read:
// the bare cost of a statement, without the layers above it.
class Bare {
public:
    Bare(Database& db, const QString& sql);
    ~Bare();
    Bare(const Bare&) = delete;
    Bare& operator=(const Bare&) = delete;
    // Rows stepped; -1 when the statement failed.
    int run(const QStringList& texts);

private:
    sqlite3* m_h;
    sqlite3_stmt* m_st = nullptr;
};

// Bound values as the texts Bare::run takes.
QStringList texts(const QList<QVariant>& params);

// Milliseconds since the timer started.
double ms(const QElapsedTimer& t);
// Processes events until the window is on the (offscreen) screen, at most 5 s.
bool waitExposed(QWidget& w);
// Up to max rows of a statement read as the list grid reads them: forward
// only, each row into the list of its values. The rows read; -1 on failure.
int readRows(Database& db, const QString& sql, const QList<QVariant>& params, int max);
// The same, after stepping over the first `skip` rows unread (rows a grid
// holds already), keeping the rows read in *into when given.
int readRows(Database& db, const QString& sql, const QList<QVariant>& params, int max, int skip,
             QList<QVariantList>* into);
// The same, each row read handed to perRow (the query on it).
int readRows(Database& db, const QString& sql, const QList<QVariant>& params, int max, int skip,
             const std::function<void(const QSqlQuery&)>& perRow);

// The product window's load as bare SQL: its list query for the rows of
// its first screen, the count, the categories and the first block of the
// customer side list, each row read as the grid reads it. The list rows read.
int productWindowBare(Database& db, int firstScreenRows);

// The statements run on connections, each with the rows stepped of it,
// through SQLite's trace hook (a trigger's own statements left out, as part
// of their caller); recording stops while paused is set.
struct RecordedStatement {
    QByteArray sql; // with its bound values written in
    int rows = 0;
};
class StatementRecorder {
public:
    void start(sqlite3* h);
    void stop(sqlite3* h);
    std::vector<RecordedStatement> statements;
    bool paused = false;

private:
    static int trace(unsigned type, void* self, void* p, void* x);
    std::vector<std::pair<sqlite3_stmt*, size_t>> m_current; // statement -> its latest execution
};

// For a child process measuring a first opening: dir made the program
// folder, its db.mdb opened as the program's connection, operator 1 logged
// in. False when the file does not open.
bool openAsOperator1(const QString& dir);

// Median and the p-th percentile (0..100) of a sample.
double median(std::vector<double> v);
double percentile(std::vector<double> v, double p);

// The runs of one measurement and of its bare side, in run order; printed
// as the median, with the first run on a line of its own.
struct Sample {
    std::vector<double> figure, bare;
    void print(const char* what, double goalMs) const;
};

} // namespace orl::bench
