// The whole-file page accounting, on small real files damaged by writing
// bytes; SQLite's own whole-file quick_check is asked about each file too.
#include "TestEnv.h"

#include "platform/db/FileRules.h"
#include "platform/db/PageAccounting.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orl;

namespace {
using test::hashOf;

// Page offsets below are counted with this size, so the files Database::create makes must have
// pages of 4096 bytes, SQLite's default.
constexpr int pageSize = 4096;

// Tables with overflow payloads and interior pages, an index with long keys,
// a table without rowid, and free pages left by deletes.
void makeDatabase(const QString& file, bool autoVacuum = false)
{
    Database db;
    QVERIFY(db.create(file));
    if (autoVacuum) {
        // Once a database has content, a changed auto_vacuum setting takes hold only through
        // VACUUM, which cannot run inside a transaction; hence both come before tx.
        db.run(QStringLiteral("PRAGMA auto_vacuum=FULL"));
        db.run(QStringLiteral("VACUUM")); // the log's header is written already
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA auto_vacuum")).toInt(), 1);
    }
    Transaction tx(db);
    db.exec(QStringLiteral("CREATE TABLE a (id INTEGER PRIMARY KEY, body BLOB)"));
    db.exec(QStringLiteral("CREATE TABLE b (id INTEGER PRIMARY KEY, name TEXT)"));
    db.exec(QStringLiteral("CREATE INDEX ix_b ON b (name)"));
    db.exec(QStringLiteral("CREATE TABLE w (k TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID"));
    // Bodies run from 5000 bytes (i = 0) to 16063 (i = 299), more than a page each, so every row
    // of a needs overflow pages, and the longer ones need chains that overflowChainCut can cut.
    for (int i = 0; i < 300; ++i)
        db.exec(QStringLiteral("INSERT INTO a (body) VALUES (?)"), {QByteArray(5000 + i * 37, char('a' + i % 26))});
    // 7919 shares no factor with 3000, so each number from 0 to 2999 comes once but out of order:
    // 0, 1919, 838. Every hundredth name is repeated 120 times; for i = 100 that is 名称-2900, 840
    // characters in all, too long for an index cell to hold without overflow pages.
    for (int i = 0; i < 3000; ++i) {
        const QString name = QStringLiteral("名称-%1").arg(i * 7919 % 3000);
        db.exec(QStringLiteral("INSERT INTO b (name) VALUES (?)"), {i % 100 == 0 ? name.repeated(120) : name});
        db.exec(QStringLiteral("INSERT INTO w VALUES (?, ?)"), {QStringLiteral("键%1").arg(i), i});
    }
    db.exec(QStringLiteral("DELETE FROM a WHERE id % 3 = 0"));
    db.exec(QStringLiteral("DELETE FROM b WHERE id % 5 = 0"));
    tx.commit();
}

QList<quint32> rootsOf(Database& db)
{
    // Views and triggers own no pages and have no root, so the filter drops them. The root of
    // sqlite_master itself, page 1, is not listed in its own table.
    QList<quint32> roots;
    for (const auto& r : db.rows(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE rootpage > 0")))
        roots << quint32(r.value(0).toLongLong());
    return roots;
}

QString wholeFileCheck(const QString& file)
{
    Database db;
    if (!db.openReadOnly(file))
        return QStringLiteral("cannot open");
    try {
        QStringList lines;
        for (const auto& r : db.rows(QStringLiteral("PRAGMA quick_check")))
            lines << r.value(0).toString();
        return lines.join(QLatin1Char(';'));
    } catch (const DbError& e) {
        // A file too damaged to read gives the error's text, so to the caller it is simply another
        // answer than "ok".
        return e.text();
    }
}

// No value means the accounting declined the file, an empty list that it found nothing wrong. A
// file that does not open gives a list with one entry, so it cannot pass for a sound one.
std::optional<QStringList> accounting(const QString& file)
{
    Database db;
    if (!db.openReadOnly(file))
        return QStringList{QStringLiteral("cannot open")};
    return pageAccountingProblems(file, rootsOf(db));
}

quint32 read4(QFile& f, qint64 at)
{
    f.seek(at);
    const QByteArray b = f.read(4);
    // SQLite stores numbers high byte first: 00 00 01 02 reads as 258. Without uchar a byte from
    // 0x80 up could widen as a negative number and set the higher bits.
    return (quint32(uchar(b[0])) << 24) | (quint32(uchar(b[1])) << 16) | (quint32(uchar(b[2])) << 8) | uchar(b[3]);
}

void write4(QFile& f, qint64 at, quint32 v)
{
    f.seek(at);
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    f.write(b, 4);
}

qint64 pageAt(quint32 page)
{
    // Pages count from 1, so page 3 begins at byte 8192. Widening before the product keeps offsets
    // past 4 GB right.
    return qint64(page - 1) * pageSize;
}

// The damage done to the file, with what the database says about its pages.
using Damage = void (*)(QFile& f, Database& db);

void freelistCountOff(QFile& f, Database&)
{
    // Header bytes 36 to 39 hold the number of free pages; the chain of free pages itself stays as
    // it was.
    write4(f, 36, read4(f, 36) + 1);
}

void freelistTrunkOutOfRange(QFile& f, Database&)
{
    write4(f, 32, quint32(f.size() / pageSize + 7));
}

// A free page that a table also holds.
void freePageAlsoInATable(QFile& f, Database& db)
{
    // A trunk page holds the next trunk's number, then the count of its leaf entries at byte 4 and
    // the entries from byte 8. The count must be above 0, or the entry overwritten below would not
    // be read.
    const quint32 trunk = read4(f, 32);
    QVERIFY(read4(f, pageAt(trunk) + 4) > 0);
    const quint32 leaf = db.scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'w' AND pagetype = 'leaf' LIMIT 1")).toUInt();
    write4(f, pageAt(trunk) + 8, leaf);
}

// The first cell of an interior page of b: its child pointer.
qint64 firstChildPointer(QFile& f, Database& db)
{
    const quint32 page = db.scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'b' AND pagetype = 'internal' LIMIT 1")).toUInt();
    // The header of an interior page takes 12 bytes, and the cell pointers follow, two bytes each,
    // high byte first. A cell of a table's interior page opens with its 4-byte child page number.
    // b never sits on page 1, whose page header starts at byte 100.
    f.seek(pageAt(page) + 12);
    const QByteArray cell = f.read(2);
    return pageAt(page) + ((uchar(cell[0]) << 8) | uchar(cell[1]));
}

void childOfAnotherTable(QFile& f, Database& db)
{
    const quint32 other = db.scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'a' AND pagetype = 'leaf' LIMIT 1")).toUInt();
    write4(f, firstChildPointer(f, db), other);
}

void childIsTheRoot(QFile& f, Database& db)
{
    write4(f, firstChildPointer(f, db), db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'b'")).toUInt());
}

void pageCountRaised(QFile& f, Database&)
{
    // Count and file length grow together, leaving one zeroed page that belongs to no table, index
    // or free list.
    const quint32 pages = read4(f, 28);
    write4(f, 28, pages + 1);
    f.seek(qint64(pages) * pageSize);
    f.write(QByteArray(pageSize, '\0'));
}

void overflowChainCut(QFile& f, Database& db)
{
    for (const auto& r : db.rows(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'a' AND pagetype = 'overflow'"))) {
        const quint32 page = r.value(0).toUInt();
        // An overflow page begins with the number of the next one, 0 on the last, so only a page
        // with a follower can be used to cut a chain short.
        if (read4(f, pageAt(page)) != 0) {
            write4(f, pageAt(page), 0);
            return;
        }
    }
    QFAIL("no overflow chain of two pages");
}

// db stays open read-only to tell the damage where pages are, while f writes past SQLite. f is
// flushed on return, so the caller's checks read the damaged bytes.
void damage(const QString& file, Damage how)
{
    Database db;
    QVERIFY(db.openReadOnly(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    how(f, db);
}
} // namespace

Q_DECLARE_METATYPE(Damage)

class TstPageAccounting : public QObject {
    Q_OBJECT
private slots:
    void cleanFileHasNoProblems();
    void damageIsFoundAndRefused_data();
    void damageIsFoundAndRefused();
    void autoVacuumIsLeftToSqlite();
};

void TstPageAccounting::cleanFileHasNoProblems()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    const QString next = dir.filePath(QStringLiteral("next.mdb"));
    makeDatabase(file);
    makeDatabase(next);
    {
        // If the fixture had no free pages or no long index keys, a clean result would say little
        // about either.
        Database db;
        QVERIFY(db.openReadOnly(next));
        QVERIFY(db.scalar(QStringLiteral("PRAGMA freelist_count")).toInt() > 10);
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM dbstat WHERE pagetype = 'overflow' AND name = 'ix_b'")).toInt() > 0);
    }
    QCOMPARE(wholeFileCheck(next), QStringLiteral("ok"));
    QCOMPARE(accounting(next).value_or(QStringList{QStringLiteral("not checked")}), QStringList());
    QString error;
    QVERIFY2(replaceDatabaseFile(file, next, &error), qPrintable(error));
}

void TstPageAccounting::damageIsFoundAndRefused_data()
{
    QTest::addColumn<Damage>("how");
    QTest::addColumn<QString>("problem");
    QTest::newRow("free-list count in the header off by one") << Damage(freelistCountOff) << "Freelist: size is";
    QTest::newRow("free-list trunk out of range") << Damage(freelistTrunkOutOfRange) << "Freelist: invalid page number";
    QTest::newRow("a free page a table also holds") << Damage(freePageAlsoInATable) << "2nd reference to page";
    QTest::newRow("child pointing into another table") << Damage(childOfAnotherTable) << "2nd reference to page";
    QTest::newRow("child pointing back to its root") << Damage(childIsTheRoot) << "2nd reference to page";
    QTest::newRow("a page more in the count") << Damage(pageCountRaised) << "never used";
    QTest::newRow("overflow chain cut") << Damage(overflowChainCut) << "overflow list length is";
}

// Each damage is what SQLite's whole-file check finds too, and the damaged
// file never takes the database's place.
void TstPageAccounting::damageIsFoundAndRefused()
{
    QFETCH(Damage, how);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    const QString next = dir.filePath(QStringLiteral("next.mdb"));
    makeDatabase(file);
    makeDatabase(next);
    damage(next, how);

    QVERIFY(wholeFileCheck(next) != QLatin1String("ok"));
    const auto found = accounting(next);
    QVERIFY(found.has_value());
    QVERIFY2(found->join(QLatin1Char(';')).contains(problem), qPrintable(found->join(QLatin1Char(';'))));

    const QByteArray before = hashOf(file);
    QString error;
    QVERIFY(!replaceDatabaseFile(file, next, &error));
    QVERIFY2(error.startsWith(QStringLiteral("数据库检查未通过：")), qPrintable(error));
    QCOMPARE(hashOf(file), before);
    QVERIFY(QFile::exists(next));
}

// Pointer-map pages are not read here: the whole-file quick_check decides.
void TstPageAccounting::autoVacuumIsLeftToSqlite()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    const QString next = dir.filePath(QStringLiteral("next.mdb"));
    makeDatabase(next, true);
    QVERIFY(!accounting(next).has_value());
    {
        Database db;
        QVERIFY(db.openReadOnly(next));
        QCOMPARE(quickCheckProblems(db, true), QString());
    }
    makeDatabase(file);
    // FULL auto-vacuum gives free pages back at commit, so the header count goes from 0 to 1 here.
    damage(next, freelistCountOff);
    QVERIFY(wholeFileCheck(next) != QLatin1String("ok"));
    const QByteArray before = hashOf(file);
    QString error;
    QVERIFY(!replaceDatabaseFile(file, next, &error));
    QVERIFY2(error.contains(QStringLiteral("freelist"), Qt::CaseInsensitive), qPrintable(error));
    QCOMPARE(hashOf(file), before);
}

QTEST_GUILESS_MAIN(TstPageAccounting)
#include "tst_pageaccounting.moc"
