// Prints, for 100,000 customers and a three-keystroke search by name and by
// pinyin initials, the time from each keystroke in the customer list's
// search box until the list has painted its first screen, beside the time
// of the bare SQL query for the same search (prepared, bound and stepped to
// its last row through SQLite itself), both measured in the same run.

#include "BenchSupport.h"
#include "masterdata/KeHu.h"
#include "masterdata/KeHuStore.h"
#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "services/MainModule.h"
#include "services/Pinyin.h"
#include "platform/text/Gbk.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWindow>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orl;

namespace {

constexpr int kCustomers = 100000;
constexpr int kRounds = 7;

double ms(qint64 ns) { return double(ns) / 1e6; }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Customer names of 2 to 12 characters, mostly GB2312 level-1 characters,
// some Latin letters, digits and brackets.
QString randomName(QRandomGenerator& rng)
{
    const QString extras = QStringLiteral("ABCDEFGHJKLMNPQRSTWXYZ0123456789()（）-");
    const int len = 2 + int(rng.bounded(11));
    QByteArray gbk;
    QString name;
    for (int k = 0; k < len; ++k) {
        if (rng.bounded(10) == 0) {
            name += fromGbk(gbk);
            gbk.clear();
            name += extras.at(int(rng.bounded(extras.size())));
        } else {
            gbk.append(char(0xB0 + rng.bounded(0xD7 - 0xB0)));
            gbk.append(char(0xA1 + rng.bounded(0xFE - 0xA1)));
        }
    }
    return name + fromGbk(gbk);
}

void fill(Database& db)
{
    QRandomGenerator rng(20240611);
    sqlite3* h = db.nativeHandle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral(
        "INSERT INTO DT_客户档案 (客户编码, 客户名称, 简称, 地址, 联系人, 联系电话, 送货车号, 业务员, 付款方式, "
        "传真, email, 手机, 备注, 拼音码) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)").toUtf8();
    sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
    for (int i = 0; i < kCustomers; ++i) {
        const QString name = randomName(rng);
        const QString values[14] = {
            QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')), name, name.left(4),
            QStringLiteral("某某市某某区某某路%1号").arg(rng.bounded(999)), randomName(rng).left(3),
            QStringLiteral("0%1").arg(rng.bounded(100000000, 999999999)), QStringLiteral("沪A%1").arg(rng.bounded(10000)),
            QStringLiteral("业务员%1").arg(rng.bounded(20)), QStringLiteral("月结"),
            QStringLiteral("0%1").arg(rng.bounded(100000000, 999999999)), QStringLiteral("c%1@example.cn").arg(i),
            QStringLiteral("1%1").arg(rng.bounded(300000000, 999999999)), QString(), getPY(name)};
        for (int c = 0; c < 14; ++c) {
            const QByteArray v = values[c].toUtf8();
            sqlite3_bind_text(st, c + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

// The bare query: the list statement for the search text, prepared, bound
// and stepped through every row; answers the row count.
int bareQuery(Database& db, const QString& search, qint64* ns)
{
    QElapsedTimer t;
    t.start();
    const BoundSql q = KeHuStore::listQuery(search);
    const QByteArray sql = q.sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.nativeHandle(), sql.constData(), -1, &st, nullptr);
    for (int i = 0; i < q.params.size(); ++i) {
        const QByteArray v = q.params[i].toString().toUtf8();
        sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        ++rows;
    sqlite3_finalize(st);
    *ns = t.nsecsElapsed();
    return rows;
}

// Counts paints of the list's viewport.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// One keystroke into the search box; answers the time until the list has
// painted (the first screen of the new result is on screen).
qint64 keystroke(KeHu& w, PaintCounter& pc, const QString& text)
{
    QElapsedTimer t;
    t.start();
    const int before = pc.paints;
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w.searchBox(), &press);
    while (pc.paints == before)
        QApplication::processEvents();
    return t.nsecsElapsed();
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

struct Search {
    const char* label;
    QStringList keys;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::openFreshProgramDatabase(dir))
        return 1;
    mainState().strYongHuID = QStringLiteral("1");
    QElapsedTimer t;
    t.start();
    fill(conn());
    std::printf("%d customers written in %.0f ms\n", kCustomers, ms(t.nsecsElapsed()));

    // The search: the first three characters of one customer's name, and the
    KeHuStore store(conn());
    // first three of its initials typed in lower case; the customer is the
    // first from number 4242 on whose name begins with three Chinese characters.
    KeHuRecord sample;
    for (qint64 id = 4242;; ++id) {
        sample = *store.find(id);
        if (sample.name.size() >= 3 && sample.initials.left(3).count(QRegularExpression(QStringLiteral("[A-Z]"))) == 3)
            break;
    }
    Search searches[2] = {{"name", {}}, {"initials", {}}};
    for (int i = 0; i < 3; ++i) {
        searches[0].keys << sample.name.mid(i, 1);
        searches[1].keys << sample.initials.mid(i, 1).toLower();
    }

    KeHu w;
    w.resize(960, 600);
    w.show();
    for (QElapsedTimer wait; !wait.isValid() || wait.elapsed() < 5000;) {
        if (!wait.isValid())
            wait.start();
        if (w.windowHandle() && w.windowHandle()->isExposed())
            break;
        QApplication::processEvents();
    }
    PaintCounter pc;
    w.grid()->viewport()->installEventFilter(&pc);
    settle();

    std::printf("\nper keystroke, median of %d rounds (ms); list = keystroke until the list has painted\n", kRounds);
    std::printf("%-9s %-4s %-8s %9s %9s %9s %7s\n", "search", "key", "text", "matches", "list", "bare", "ratio");
    bool allWithin = true;
    for (const Search& s : searches) {
        std::vector<std::vector<double>> list(s.keys.size()), bare(s.keys.size());
        std::vector<int> matches(s.keys.size());
        for (int round = 0; round < kRounds; ++round) {
            w.searchBox()->clear();
            settle();
            QString text;
            for (int k = 0; k < s.keys.size(); ++k) {
                list[k].push_back(ms(keystroke(w, pc, s.keys[k])));
                text += s.keys[k];
                qint64 ns = 0;
                matches[k] = bareQuery(conn(), text, &ns);
                bare[k].push_back(ms(ns));
                settle();
            }
        }
        QString text;
        for (int k = 0; k < s.keys.size(); ++k) {
            text += s.keys[k];
            const double l = median(list[k]), b = median(bare[k]);
            allWithin = allWithin && l <= 3 * b && l < 50;
            std::printf("%-9s %-4d %-8s %9d %9.2f %9.2f %6.2fx\n", s.label, k + 1, qPrintable(text), matches[k], l,
                        b, l / b);
        }
        std::printf("%-9s %s\n", "", qPrintable(w.countLabel()->text()));
    }

    // Emptying the box lists every customer again.
    std::vector<double> restoreList, restoreBare;
    for (int round = 0; round < kRounds; ++round) {
        w.searchBox()->setText(QStringLiteral("z"));
        settle();
        QElapsedTimer r;
        r.start();
        const int before = pc.paints;
        QKeyEvent bs(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(w.searchBox(), &bs);
        while (pc.paints == before)
            QApplication::processEvents();
        restoreList.push_back(ms(r.nsecsElapsed()));
        qint64 ns = 0;
        bareQuery(conn(), QString(), &ns);
        restoreBare.push_back(ms(ns));
        settle();
    }
    std::printf("%-9s %-4s %-8s %9s %9.2f %9.2f %6.2fx  (%s)\n", "emptied", "-", "\"\"", "all",
                median(restoreList), median(restoreBare), median(restoreList) / median(restoreBare),
                qPrintable(w.countLabel()->text()));

    std::printf("\ntarget (list within 3x of the bare query and under 50 ms per keystroke): %s\n",
                allWithin ? "met" : "NOT met");
    return 0;
}
