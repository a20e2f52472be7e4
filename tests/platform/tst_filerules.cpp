// Putting another file in the place of a database file.
#include "SpecialFiles.h"
#include "TestEnv.h"

#include "platform/db/FileRules.h"
#include "platform/paths/PickedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace orl;

namespace {
using test::hashOf;

// QDir::Files leaves out folders, so the dot entries never appear. The tests compare the sorted
// list as a whole, so a leftover -wal or -shm file next to the database makes them fail.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A database with one table t holding the values given.
void makeDatabase(const QString& file, const QList<int>& values)
{
    Database db;
    // QVERIFY returns from the function it stands in, without a value, so a helper that uses it
    // has to return void.
    QVERIFY(db.create(file));
    db.exec(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    for (int v : values)
        db.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {v});
}

// The offsets below are computed with this size, so it has to match the page size of the databases
// that get damaged.
constexpr int pageSize = 4096;

// Tables with overflow payloads and interior pages, an index with long keys,
// a table without rowid, and free pages left by deletes.
void makeDamageable(const QString& file, bool autoVacuum = false)
{
    Database db;
    QVERIFY(db.create(file));
    if (autoVacuum) {
        // On a database that already has content, SQLite puts this setting into effect through the
        // VACUUM that follows. VACUUM cannot run inside a transaction, so both come before tx.
        db.run(QStringLiteral("PRAGMA auto_vacuum=FULL"));
        db.run(QStringLiteral("VACUUM")); // the log's header is written already
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA auto_vacuum")).toInt(), 1);
    }
    Transaction tx(db);
    db.exec(QStringLiteral("CREATE TABLE a (id INTEGER PRIMARY KEY, body BLOB)"));
    db.exec(QStringLiteral("CREATE TABLE b (id INTEGER PRIMARY KEY, name TEXT)"));
    db.exec(QStringLiteral("CREATE INDEX ix_b ON b (name)"));
    db.exec(QStringLiteral("CREATE TABLE w (k TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID"));
    // Bodies run from 5000 to 5000 + 299 * 37 = 16063 bytes. None fits in a 4096-byte page, so
    // each spills onto overflow pages, and the long ones need a chain of several, which
    // overflowChainCut looks for.
    for (int i = 0; i < 300; ++i)
        db.exec(QStringLiteral("INSERT INTO a (body) VALUES (?)"), {QByteArray(5000 + i * 37, char('a' + i % 26))});
    for (int i = 0; i < 3000; ++i) {
        // 7919 shares no factor with 3000, so each number from 0 to 2999 comes up once, in
        // scattered order: i = 1 gives 1919, i = 2 gives 838. The index then grows in the middle
        // and not just at its end.
        const QString name = QStringLiteral("名称-%1").arg(i * 7919 % 3000);
        // Every hundredth name is repeated 120 times. For i = 100 the name ends in 2900 and takes
        // 11 bytes in UTF-8, so the key has 1320 bytes, more than an index cell keeps on its
        // 4096-byte page; the rest goes to an overflow page.
        db.exec(QStringLiteral("INSERT INTO b (name) VALUES (?)"), {i % 100 == 0 ? name.repeated(120) : name});
        db.exec(QStringLiteral("INSERT INTO w VALUES (?, ?)"), {QStringLiteral("键%1").arg(i), i});
    }
    // Deleting every third row gives up its overflow pages as well, which fills the free list that
    // the damage functions work on.
    db.exec(QStringLiteral("DELETE FROM a WHERE id % 3 = 0"));
    db.exec(QStringLiteral("DELETE FROM b WHERE id % 5 = 0"));
    tx.commit();
}

// SQLite stores the numbers in its file format with the high byte first, whatever the machine's
// own order.
quint32 read4(QFile& f, qint64 at)
{
    f.seek(at);
    const QByteArray b = f.read(4);
    // The uchar casts keep bytes of 0x80 and above from turning negative and spoiling the upper
    // bits. Bytes 00 00 01 2C give 256 + 44 = 300.
    return (quint32(uchar(b[0])) << 24) | (quint32(uchar(b[1])) << 16) | (quint32(uchar(b[2])) << 8) | uchar(b[3]);
}

// The counterpart of read4. Each conversion to char keeps the low eight bits of the shifted value,
// so the file gets the high byte first.
void write4(QFile& f, qint64 at, quint32 v)
{
    f.seek(at);
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    f.write(b, 4);
}

qint64 pageAt(quint32 page)
{
    // Pages are numbered from 1: page 1 starts at offset 0, page 3 at 8192. Widening before the
    // multiplication keeps large offsets from overflowing.
    return qint64(page - 1) * pageSize;
}

// The damage done to the file, with what the database says about its pages.
using Damage = void (*)(QFile& f, Database& db);

void freelistCountOff(QFile& f, Database&)
{
    // Offset 36 of the file header holds the number of free pages. The list itself stays intact,
    // so the fault shows when the list is walked and its pages are counted.
    write4(f, 36, read4(f, 36) + 1);
}

void freelistTrunkOutOfRange(QFile& f, Database&)
{
    // Offset 32 of the file header names the first trunk page of the free list. In a file of 1000
    // pages this writes 1007, a page that does not exist.
    write4(f, 32, quint32(f.size() / pageSize + 7));
}

// A free page that a table also holds.
void freePageAlsoInATable(QFile& f, Database& db)
{
    const quint32 trunk = read4(f, 32);
    // A trunk page holds the next trunk at offset 0, the number of its leaf entries at 4 and the
    // entries from 8 on. With a count of zero, the entry written below would not belong to the
    // list.
    QVERIFY(read4(f, pageAt(trunk) + 4) > 0);
    // The page has to be asked for before the file is changed, while the database can still be
    // read.
    const quint32 leaf = db.scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'w' AND pagetype = 'leaf' LIMIT 1")).toUInt();
    write4(f, pageAt(trunk) + 8, leaf);
}

// The first cell of an interior page of b: its child pointer.
qint64 firstChildPointer(QFile& f, Database& db)
{
    const quint32 page = db.scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'b' AND pagetype = 'internal' LIMIT 1")).toUInt();
    // An interior page has a header of 12 bytes, then an array of two-byte cell offsets. The first
    // of them is read here.
    f.seek(pageAt(page) + 12);
    const QByteArray cell = f.read(2);
    // The offset counts from the start of the page, and the cell there begins with the four-byte
    // number of its left child. For page 5 and bytes 0F FB the result is 16384 + 4091 = 20475.
    return pageAt(page) + ((uchar(cell[0]) << 8) | uchar(cell[1]));
}

void childOfAnotherTable(QFile& f, Database& db)
{
    // A sound leaf of a is chosen, so the page now has two parents: its own in a and the one in b.
    const quint32 other = db.scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'a' AND pagetype = 'leaf' LIMIT 1")).toUInt();
    write4(f, firstChildPointer(f, db), other);
}

void childIsTheRoot(QFile& f, Database& db)
{
    // The tree now contains a loop, so a check that followed child pointers without keeping track
    // of visited pages would not end.
    write4(f, firstChildPointer(f, db), db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'b'")).toUInt());
}

void pageCountRaised(QFile& f, Database&)
{
    const quint32 pages = read4(f, 28);
    // Offset 28 of the file header holds the file's size in pages. Raising it makes the added page
    // part of the database, though no tree and no free list refers to it.
    write4(f, 28, pages + 1);
    // Since pages count from 1, the number of pages times the page size is where the next one
    // starts: after 700 pages, page 701 begins at 700 * 4096.
    f.seek(qint64(pages) * pageSize);
    f.write(QByteArray(pageSize, '\0'));
}

void overflowChainCut(QFile& f, Database& db)
{
    for (const auto& r : db.rows(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'a' AND pagetype = 'overflow'"))) {
        const quint32 page = r.value(0).toUInt();
        // The first four bytes of an overflow page name the next page of its chain, and zero marks
        // the last. Last pages are passed over, because writing zero there would change nothing.
        if (read4(f, pageAt(page)) != 0) {
            write4(f, pageAt(page), 0);
            return;
        }
    }
    QFAIL("no overflow chain of two pages");
}

void damage(const QString& file, Damage how)
{
    // The connection answers questions about pages while f changes the bytes behind its back, so
    // each damage function has its answers before it writes. Being declared later, f is destroyed
    // first, which flushes its writes.
    Database db;
    QVERIFY(db.openReadOnly(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    how(f, db);
}

int countIn(const QString& file)
{
    Database db;
    // -1 can never be a row count, so a file that does not open fails the caller's comparison.
    if (!db.open(file))
        return -1;
    return db.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt();
}
} // namespace

// Lets function pointers and fault values travel through QTest's data columns. The macro
// specialises a template of Qt's and has to stand outside any namespace.
Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(orl::DatabaseFault)

class TstFileRules : public QObject {
    Q_OBJECT
private slots:
    void releaseClosesEveryConnection();
    void releaseFoldsInALogLeftByACrash();
    void replaceNeverAppliesTheOldLog();
    void replaceRefusesReadOnlyFile();
    // QTest does not run a slot ending in _data as a test of its own; it calls it to fill the rows
    // for the slot of the same name without the ending.
    void replaceRefusesAFileThatIsNoDatabase_data();
    void replaceRefusesAFileThatIsNoDatabase();
    void replaceRefusesADamagedDatabase_data();
    void replaceRefusesADamagedDatabase();
    void replaceRefusesDamageOnlyTheWholeFileShows_data();
    void replaceRefusesDamageOnlyTheWholeFileShows();
    void pickedFileThatIsNoFileIsNamed_data();
    void pickedFileThatIsNoFileIsNamed();
    void pickedFileWithoutReadPermission();
    void engineCodesSayWhatIsWrongWithAFile_data();
    void engineCodesSayWhatIsWrongWithAFile();
};

void TstFileRules::releaseClosesEveryConnection()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    makeDatabase(file, {});
    Database a, b;
    QVERIFY(a.open(file));
    QVERIFY(b.open(file));
    a.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
    // Shows that there is a log to fold in; without one the checks below would prove little.
    QVERIFY(QFile::exists(file + QStringLiteral("-wal")));

    QString error;
    // Just the path is passed, so the call has to find both connections itself.
    QVERIFY2(releaseDatabaseFile(file, &error), qPrintable(error));
    QVERIFY(!a.isOpen());
    QVERIFY(!b.isOpen());
    // The folder is listed before countIn opens the database again, since an open connection can
    // create the log files anew.
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("db.mdb")});
    QCOMPARE(countIn(file), 1); // the committed row is in the file itself
}

void TstFileRules::releaseFoldsInALogLeftByACrash()
{
    QTemporaryDir live, crashed;
    const QString file = live.filePath(QStringLiteral("db.mdb"));
    makeDatabase(file, {});
    // Stays open while the files are copied: when the last connection closes, SQLite moves the log
    // into the database and deletes it, and there would be no crash to imitate.
    Database db;
    QVERIFY(db.open(file));
    db.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
    db.exec(QStringLiteral("INSERT INTO t VALUES (2)"));
    // The files as a crash would leave them: the commits only in the log.
    for (const QString& name : {QStringLiteral("db.mdb"), QStringLiteral("db.mdb-wal")})
        QVERIFY(QFile::copy(live.filePath(name), crashed.filePath(name)));
    const QString left = crashed.filePath(QStringLiteral("db.mdb"));

    QString error;
    QVERIFY2(releaseDatabaseFile(left, &error), qPrintable(error));
    // The -shm file was not copied. SQLite rebuilds that index from the log when it opens the
    // database.
    QCOMPARE(filesIn(crashed.path()), QStringList{QStringLiteral("db.mdb")});
    QCOMPARE(countIn(left), 2);
}

void TstFileRules::replaceNeverAppliesTheOldLog()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    const QString next = dir.filePath(QStringLiteral("next.mdb"));
    makeDatabase(file, {});
    makeDatabase(next, {7, 8, 9});
    // A connection still open on the old file with commits in its log.
    Database old;
    // Left open on purpose. If its log outlived the exchange, SQLite could take it for the new
    // file's log and write old pages over new ones.
    QVERIFY(old.open(file));
    Transaction tx(old);
    for (int i = 0; i < 200; ++i)
        old.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {i});
    tx.commit();

    QString error;
    QVERIFY2(replaceDatabaseFile(file, next, &error), qPrintable(error));
    QVERIFY(!old.isOpen());
    // The replacement is moved into place, not copied.
    QVERIFY(!QFile::exists(next));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("db.mdb")});
    Database now;
    QVERIFY(now.open(file));
    QCOMPARE(now.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    // The old connection committed 0 to 199, so any page of its log that got through would show up
    // in this list.
    QCOMPARE(now.scalar(QStringLiteral("SELECT group_concat(v) FROM t")).toString(), QStringLiteral("7,8,9"));
}

void TstFileRules::replaceRefusesReadOnlyFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    const QString next = dir.filePath(QStringLiteral("next.mdb"));
    makeDatabase(file, {1});
    makeDatabase(next, {2, 3});
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(file, readOnly));
    const QByteArray before = hashOf(file);
    // Read back from the file and not taken from readOnly, because QFile also reports the current
    // user's rights, which readOnly does not contain.
    const auto permissions = QFile::permissions(file);

    QString error;
    // On Unix a rename asks for write permission on the folder, not on the file it replaces, so
    // the file's own mode has to be looked at for this refusal.
    QVERIFY(!replaceDatabaseFile(file, next, &error));
    QVERIFY2(error.contains(QStringLiteral("只读")), qPrintable(error));
    QCOMPARE(hashOf(file), before);
    QCOMPARE(QFile::permissions(file), permissions);
    QVERIFY(QFile::exists(next));
    // Write permission is given back so that QTemporaryDir can delete the file on platforms that
    // keep read-only files from being removed.
    QVERIFY(QFile::setPermissions(file, readOnly | QFile::WriteOwner));
}

void TstFileRules::replaceRefusesAFileThatIsNoDatabase_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("no database here\n");
}

void TstFileRules::replaceRefusesAFileThatIsNoDatabase()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    const QString next = dir.filePath(QStringLiteral("next.mdb"));
    makeDatabase(file, {1, 2});
    {
        // The inner block closes the file, so its content is on disk before the replacement is
        // tried.
        QFile f(next);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    Database live;
    QVERIFY(live.open(file));
    QString error;
    QVERIFY(!replaceDatabaseFile(file, next, &error));
    QVERIFY(!error.isEmpty());
    // Refused before anything was closed or moved.
    QVERIFY(live.isOpen());
    QCOMPARE(live.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 2);
}

void TstFileRules::replaceRefusesADamagedDatabase_data()
{
    // The object whose page is overwritten, and which of its pages.
    QTest::addColumn<QString>("object");
    // Counts from 0 in the order of page numbers: 5 is the object's sixth page, 0 its first.
    QTest::addColumn<int>("nth");
    QTest::addColumn<QString>("reason");
    const QString check = QStringLiteral("数据库检查未通过：");
    QTest::newRow("a leaf of the largest table") << "big" << 5 << check;
    QTest::newRow("the root of a small table") << "small" << 0 << check;
    QTest::newRow("an index of a small table") << "ix_small" << 0 << check;
    QTest::newRow("an index of the largest table") << "ix_big" << 2 << check;
    QTest::newRow("the schema") << "sqlite_schema" << 0 << "database disk image is malformed"; // found opening it
}

// Every table, index and the schema is checked, whichever connection checks
// it; a damaged replacement never takes the database's place.
void TstFileRules::replaceRefusesADamagedDatabase()
{
    QFETCH(QString, object);
    QFETCH(int, nth);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    const QString next = dir.filePath(QStringLiteral("next.mdb"));
    makeDatabase(file, {1, 2});
    // Declared outside the block because the number is needed after the connection that found it
    // is gone.
    qint64 page = 0;
    {
        Database db;
        QVERIFY(db.create(next));
        db.begin();
        db.exec(QStringLiteral("CREATE TABLE big (id INTEGER PRIMARY KEY, name TEXT NOT NULL)"));
        db.exec(QStringLiteral("CREATE TABLE small (k TEXT, v REAL)"));
        db.exec(QStringLiteral("CREATE INDEX ix_big ON big (name)"));
        db.exec(QStringLiteral("CREATE INDEX ix_small ON small (k)"));
        for (int i = 0; i < 3000; ++i)
            db.exec(QStringLiteral("INSERT INTO big (name) VALUES (?)"), {QStringLiteral("名称-%1").arg(i * 7919 % 3000)});
        for (int i = 0; i < 5; ++i)
            db.exec(QStringLiteral("INSERT INTO small VALUES (?, ?)"), {QString::number(i), i * 1.5});
        db.commit();
        page = db.scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? ORDER BY pageno LIMIT 1 OFFSET ?"),
                         {object, nth})
                   .toLongLong();
        QVERIFY(page > 0);
        // Leaving log mode moves the log's pages into the file and removes the log. Otherwise a
        // sound copy of the page in the log could hide the damage done to the file. It has to
        // follow the commit, as the mode cannot change inside a transaction.
        db.run(QStringLiteral("PRAGMA journal_mode=DELETE"));
        // The replacement is sound up to here, so the later refusal comes from the overwritten
        // page.
        QCOMPARE(quickCheckProblems(db), QString());
    }
    {
        QFile f(next);
        // WriteOnly alone would empty the file on opening; ReadWrite keeps the other pages.
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Page 1 keeps its file header, or the file is no database at all.
        const qint64 from = (page - 1) * 4096 + (page == 1 ? 100 : 0);
        // Page 7 is overwritten from 24576 up to 28672, all 4096 bytes; page 1 from 100 on, 3996
        // bytes.
        QVERIFY(f.seek(from));
        f.write(QByteArray(page * 4096 - from, '\xa5'));
    }
    Database live;
    QVERIFY(live.open(file));
    const QByteArray before = hashOf(file);
    QString error;
    QVERIFY(!replaceDatabaseFile(file, next, &error));
    QVERIFY2(error.startsWith(reason), qPrintable(error));
    QVERIFY(live.isOpen());
    QCOMPARE(countIn(file), 2);
    // Closed before hashing, so that anything written to the file on closing counts in the
    // comparison too.
    live.close();
    QCOMPARE(hashOf(file), before);
}

void TstFileRules::replaceRefusesDamageOnlyTheWholeFileShows_data()
{
    QTest::addColumn<Damage>("how");
    QTest::addColumn<bool>("autoVacuum");
    // A piece of the text SQLite reports for this damage, looked for without regard to case.
    QTest::addColumn<QString>("problem");
    // The cast gives the value exactly the type of the column, which QTest compares when a row is
    // filled.
    QTest::newRow("free-list count in the header off by one") << Damage(freelistCountOff) << false << "freelist";
    QTest::newRow("free-list trunk out of range") << Damage(freelistTrunkOutOfRange) << false << "freelist";
    QTest::newRow("a free page a table also holds") << Damage(freePageAlsoInATable) << false << "2nd reference to page";
    QTest::newRow("child pointing into another table") << Damage(childOfAnotherTable) << false << "2nd reference to page";
    QTest::newRow("child pointing back to its root") << Damage(childIsTheRoot) << false << "";
    QTest::newRow("a page more in the count") << Damage(pageCountRaised) << false << "never used";
    QTest::newRow("overflow chain cut") << Damage(overflowChainCut) << false << "overflow list length";
    QTest::newRow("free-list count off, auto-vacuum file") << Damage(freelistCountOff) << true << "freelist";
}

// Damage in the file's page bookkeeping (free list, pages used twice or
// never, overflow chains): the one PRAGMA quick_check finds it, and the
// damaged file never takes the database's place.
void TstFileRules::replaceRefusesDamageOnlyTheWholeFileShows()
{
    QFETCH(Damage, how);
    QFETCH(bool, autoVacuum);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    const QString next = dir.filePath(QStringLiteral("next.mdb"));
    makeDatabase(file, {1, 2});
    makeDamageable(next, autoVacuum);
    {
        Database db;
        QVERIFY(db.openReadOnly(next));
        QCOMPARE(quickCheckProblems(db), QString());
        // With full auto-vacuum, SQLite cuts free pages off the file at each commit, so just the
        // other files have a free list to damage.
        if (!autoVacuum)
            QVERIFY(db.scalar(QStringLiteral("PRAGMA freelist_count")).toInt() > 10);
    }
    damage(next, how);

    Database live;
    QVERIFY(live.open(file));
    // Opened and closed once before hashing, so the hash is that of a settled file with no
    // connection on it.
    live.close();
    const QByteArray before = hashOf(file);
    QString error;
    QVERIFY(!replaceDatabaseFile(file, next, &error));
    // Some damage is listed by the check, some makes SQLite give up with an error of its own; both
    // count as a refusal.
    QVERIFY2(error.startsWith(QStringLiteral("数据库检查未通过：")) || error.contains(QStringLiteral("malformed")),
             qPrintable(error));
    QVERIFY2(error.contains(problem, Qt::CaseInsensitive), qPrintable(error));
    QCOMPARE(hashOf(file), before);
    QCOMPARE(countIn(file), 2);
    QVERIFY(QFile::exists(next));
}

void TstFileRules::pickedFileThatIsNoFileIsNamed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected"); // %1: the path; empty: it can be read
    QTest::newRow("regular file") << "file" << "";
    QTest::newRow("missing") << "missing" << "找不到文件“%1”。";
    QTest::newRow("folder") << "folder" << "“%1”是一个文件夹，不是文件。";
    QTest::newRow("named pipe without a writer") << "fifo" << "“%1”是一个命名管道，不是文件。";
    QTest::newRow("/dev/zero") << "devzero" << "“%1”是一个设备，不是文件。";
    QTest::newRow("link to /dev/zero") << "device" << "“%1”是一个设备，不是文件。";
    QTest::newRow("socket") << "socket" << "“%1”是一个套接字，不是文件。";
    QTest::newRow("link that leads nowhere") << "dangling" << "“%1”是一个链接，它指向的文件不存在。";
    QTest::newRow("link to itself") << "loop" << "“%1”是一个循环的链接，不指向任何文件。";
}

// Refused from what stat says of the name: a pipe without a writer would
// keep an open waiting forever, /dev/zero a read.
void TstFileRules::pickedFileThatIsNoFileIsNamed()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QString path = kind == QLatin1String("devzero") ? QStringLiteral("/dev/zero") : dir.filePath(QStringLiteral("选的"));
    if (kind != QLatin1String("missing") && kind != QLatin1String("devzero"))
        QVERIFY(test::makeSpecialFile(kind, path));
    QString reason;
    QCOMPARE(checkPickedFile(path, &reason), expected.isEmpty());
    QCOMPARE(reason, expected.isEmpty() ? QString() : expected.arg(path));
    QFile f;
    QString opened;
    // Opening has to reach the same verdict with the same words as the check alone, and leave f
    // closed when it refuses.
    QCOMPARE(openPickedFile(path, f, &opened), expected.isEmpty());
    QCOMPARE(opened, reason);
    QCOMPARE(f.isOpen(), expected.isEmpty());
    if (f.isOpen())
        QCOMPARE(f.readAll(), QByteArray("some bytes"));
}

void TstFileRules::pickedFileWithoutReadPermission()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("锁着的.dat"));
    QVERIFY(test::makeSpecialFile(QStringLiteral("file"), path));
    QVERIFY(QFile::setPermissions(path, {}));
    // Root may read a file whatever its mode, so that right is dropped for the rest of the test;
    // where this fails, the test is skipped.
    test::WithoutReadOverride asAnyUser;
    if (!asAnyUser.ok())
        QSKIP("root's override of file modes cannot be dropped here");
    QString reason;
    QVERIFY(!checkPickedFile(path, &reason));
    QCOMPARE(reason, QStringLiteral("没有读取文件“%1”的权限。").arg(path));
}

void TstFileRules::engineCodesSayWhatIsWrongWithAFile_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<DatabaseFault>("fault");
    QTest::newRow("none") << SQLITE_OK << DatabaseFault::None;
    QTest::newRow("malformed") << SQLITE_CORRUPT << DatabaseFault::Damaged;
    QTest::newRow("not a database") << SQLITE_NOTADB << DatabaseFault::Damaged;
    QTest::newRow("header forbids writing") << SQLITE_READONLY << DatabaseFault::Damaged;
    QTest::newRow("no permission") << SQLITE_PERM << DatabaseFault::NoPermission;
    QTest::newRow("cannot open") << SQLITE_CANTOPEN << DatabaseFault::Unreadable;
    QTest::newRow("read error") << SQLITE_IOERR << DatabaseFault::Unreadable;
    // An extended code carries its primary code in the low byte: 266 is 256 + 10, and 10 is
    // SQLITE_IOERR. Both therefore have to give the same fault.
    QTest::newRow("read error, extended code") << SQLITE_IOERR_READ << DatabaseFault::Unreadable;
    QTest::newRow("no such table") << SQLITE_ERROR << DatabaseFault::Other;
}

void TstFileRules::engineCodesSayWhatIsWrongWithAFile()
{
    QFETCH(int, code);
    QFETCH(DatabaseFault, fault);
    QCOMPARE(databaseFault(code), fault);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstFileRules)
#include "tst_filerules.moc"
