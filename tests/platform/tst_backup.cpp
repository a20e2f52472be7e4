// Backups: the file copied inside a read transaction, or its pages through
// SQLite's online backup API when the log holds pages.
#include "TestEnv.h"

#include "platform/db/Backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>

using namespace orl;

namespace {
using test::hashOf;

QStringList names(Database& db)
{
    QStringList out;
    for (const auto& r : db.rows(QStringLiteral("SELECT 姓名 FROM DT_业务员 ORDER BY 姓名")))
        out << r.value(0).toString();
    return out;
}

// A backup is one file on its own: rollback-journal mode in its header
// (bytes 18 and 19), not the live file's WAL mark; whole and sound.
void verifyStandalone(const QString& file)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray header = f.read(20);
    QCOMPARE(int(header.at(18)), 1);
    QCOMPARE(int(header.at(19)), 1);
    Database copy;
    QVERIFY(copy.openReadOnly(file));
    QCOMPARE(copy.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
}

qint64 logSize(const QString& db)
{
    return QFileInfo(db + QStringLiteral("-wal")).size();
}

// The record locks held on file, as "type start length holder". A
// descriptor of the file opened and closed again by the backup would drop
// them all, and another program could then take the database from under
// SQLite. They are asked of the kernel through a descriptor SQLite already
// holds (opening one of our own and closing it would drop them too): an
// open-file-description lock conflicts with the process's own record locks,
// so F_OFD_GETLK names each in turn. /proc/locks is no witness here: read
// while other programs lock and unlock, its lines repeat or go missing.
QStringList locksHeldOn(const QString& file)
{
    struct stat want {};
    if (::stat(QFile::encodeName(file).constData(), &want) != 0)
        return {};
    int fd = -1;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& name : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat st {};
        if (::fstat(name.toInt(), &st) == 0 && st.st_dev == want.st_dev && st.st_ino == want.st_ino) {
            fd = name.toInt();
            break;
        }
    }
    QStringList out;
    off_t from = 0;
    while (fd >= 0) {
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = from;
        probe.l_len = 0; // to the end of any file
        if (::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK)
            break;
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(probe.l_type == F_RDLCK ? QStringLiteral("READ") : QStringLiteral("WRITE"))
                   .arg(qint64(probe.l_start))
                   .arg(qint64(probe.l_len))
                   .arg(probe.l_pid == QCoreApplication::applicationPid() ? QStringLiteral("ours")
                                                                           : QString::number(probe.l_pid));
        if (probe.l_len == 0)
            break;
        from = probe.l_start + probe.l_len;
    }
    return out;
}

enum class Other { None, Writer, Reader, ReaderOverLog };
} // namespace

Q_DECLARE_METATYPE(Other)
Q_DECLARE_METATYPE(orl::CopyMethod)

class TstBackup : public QObject {
    Q_OBJECT
private slots:
    void copyIsCommittedSnapshot_data();
    void copyIsCommittedSnapshot();
    void closedDatabaseIsCopiedWithItsLog();
    void replacesExistingTarget();
    void refusesDatabaseAndJournal_data();
    void refusesDatabaseAndJournal();
    void failedBackupLeavesTargetUntouched();
    void unfinishedCopiesAreRemovedAndNothingElse();
    void shapeOfADatabaseFile_data();
    void shapeOfADatabaseFile();
};

void TstBackup::copyIsCommittedSnapshot_data()
{
    QTest::addColumn<Other>("other");
    QTest::addColumn<CopyMethod>("method");
    QTest::newRow("alone") << Other::None << CopyMethod::WholeFile;
    QTest::newRow("another connection writing") << Other::Writer << CopyMethod::WholeFile;
    QTest::newRow("another connection reading") << Other::Reader << CopyMethod::WholeFile;
    // Its snapshot keeps the last commit in the log: the file alone is not
    // the database, its pages are copied through the log.
    QTest::newRow("a reader holding commits in the log") << Other::ReaderOverLog << CopyMethod::Pages;
}

void TstBackup::copyIsCommittedSnapshot()
{
    QFETCH(Other, other);
    QFETCH(CopyMethod, method);
    test::TestEnv env;
    const QString db = env.path(QStringLiteral("db.mdb"));
    env.db().exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES (?)"), {QStringLiteral("张三")});
    env.db().exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES (?)"), {QStringLiteral("李四")});
    env.db().run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QStringList expected{QStringLiteral("张三"), QStringLiteral("李四")};

    Database second;
    QVERIFY(second.open(db));
    if (other == Other::Writer) {
        second.begin();
        second.exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES (?)"), {QStringLiteral("未提交")});
    } else if (other != Other::None) {
        second.run(QStringLiteral("BEGIN"));
        QCOMPARE(names(second).size(), 2);
    }
    if (other == Other::ReaderOverLog) {
        env.db().exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES (?)"), {QStringLiteral("王五")});
        expected << QStringLiteral("王五");
        QVERIFY(logSize(db) > 0);
    }

    const QString target = env.path(QStringLiteral("数据备份_2015-09-26_14点05分33秒.dat"));
    QString error;
    CopyMethod used{};
    const QStringList locks = locksHeldOn(db);
    QVERIFY(!locks.isEmpty());
    QVERIFY2(backupDatabase(env.db().nativeHandle(), db, target, &error, &used), qPrintable(error));
    QCOMPARE(used, method);
    QCOMPARE(locksHeldOn(db), locks);
    if (other == Other::ReaderOverLog)
        QVERIFY(logSize(db) > 0); // still there: the file was not what was copied
    if (other == Other::Writer)
        second.commit();
    else if (other != Other::None)
        second.run(QStringLiteral("ROLLBACK"));
    second.close();

    verifyStandalone(target);
    Database copy;
    QVERIFY(copy.openReadOnly(target));
    expected.sort();
    QCOMPARE(names(copy), expected);
    // Every table of the live database is in the copy.
    QCOMPARE(copy.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt(),
             env.db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt());
    copy.close();
    // Only the target was written beside the database, and the live
    // connection goes on writing.
    QCOMPARE(env.files(), (QStringList{QStringLiteral("db.mdb"), QStringLiteral("数据备份_2015-09-26_14点05分33秒.dat")}));
    env.db().exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES (?)"), {QStringLiteral("赵六")});
    QCOMPARE(env.db().scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
}

// A database left with committed pages in its log (a crash): the backup of
// the closed file holds them.
void TstBackup::closedDatabaseIsCopiedWithItsLog()
{
    test::TestEnv env;
    const QString db = env.path(QStringLiteral("db.mdb"));
    env.db().run(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    env.db().exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES (?)"), {QStringLiteral("只在日志里")});
    QVERIFY(logSize(db) > 0);
    QDir(env.folder()).mkdir(QStringLiteral("crashed"));
    const QString crashed = env.path(QStringLiteral("crashed/db.mdb"));
    QVERIFY(QFile::copy(db, crashed));
    QVERIFY(QFile::copy(db + QStringLiteral("-wal"), crashed + QStringLiteral("-wal")));

    const QString fromLog = env.path(QStringLiteral("from-log.dat"));
    const QString plain = env.path(QStringLiteral("plain.dat"));
    QString error;
    QVERIFY2(backupDatabaseFile(crashed, fromLog, &error), qPrintable(error));
    // The same closed file with its log folded in: copied as a file.
    {
        Database fold;
        QVERIFY(fold.open(crashed));
    }
    QCOMPARE(logSize(crashed), 0);
    QVERIFY2(backupDatabaseFile(crashed, plain, &error), qPrintable(error));
    for (const QString& file : {fromLog, plain}) {
        verifyStandalone(file);
        Database copy;
        QVERIFY(copy.openReadOnly(file));
        QCOMPARE(names(copy), QStringList{QStringLiteral("只在日志里")});
    }
}

void TstBackup::replacesExistingTarget()
{
    test::TestEnv env;
    env.db().exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES (?)"), {QStringLiteral("王五")});
    const QString target = env.path(QStringLiteral("old.dat"));
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database at all");
    }
    QString error;
    QVERIFY2(backupDatabase(env.db(), target, &error), qPrintable(error));
    Database copy;
    QVERIFY(copy.open(target));
    QCOMPARE(names(copy), QStringList{QStringLiteral("王五")});
}

void TstBackup::refusesDatabaseAndJournal_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("the file") << "db.mdb";
    QTest::newRow("the file by a roundabout path") << "sub/../db.mdb";
    QTest::newRow("its journal") << "db.mdb-journal";
    QTest::newRow("its wal") << "db.mdb-wal";
    QTest::newRow("its lock") << "db.mdb.lock";
}

void TstBackup::refusesDatabaseAndJournal()
{
    QFETCH(QString, target);
    test::TestEnv env;
    QDir(env.folder()).mkdir(QStringLiteral("sub"));
    env.db().exec(QStringLiteral("INSERT INTO DT_业务员 (姓名) VALUES (?)"), {QStringLiteral("赵六")});
    const QString db = env.path(QStringLiteral("db.mdb"));
    const QByteArray before = hashOf(db);
    QString error;
    QVERIFY(!backupDatabase(env.db(), env.folder() + QLatin1Char('/') + target, &error));
    QVERIFY(error.contains(QStringLiteral("数据库文件本身")));
    QCOMPARE(hashOf(db), before);
    QVERIFY(!QFile::exists(env.path(QStringLiteral("db.mdb-journal"))));
    QCOMPARE(names(env.db()), QStringList{QStringLiteral("赵六")});
    // The same check holds for a file that is not open.
    QVERIFY(!backupDatabaseFile(db, env.folder() + QLatin1Char('/') + target, &error));
    QCOMPARE(hashOf(db), before);
}

void TstBackup::failedBackupLeavesTargetUntouched()
{
    test::TestEnv env(false);
    const QString garbage = env.path(QStringLiteral("garbage.mdb"));
    const QString target = env.path(QStringLiteral("keep.dat"));
    for (const auto& [path, bytes] : {std::pair{garbage, QByteArray(4096, 'x')}, std::pair{target, QByteArray("old")}}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString error;
    QVERIFY(!backupDatabaseFile(garbage, target, &error));
    QVERIFY(!error.isEmpty());
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old"));
    QCOMPARE(QDir(env.folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // A target folder that does not exist is reported, not created.
    QVERIFY(!backupDatabaseFile(garbage, env.path(QStringLiteral("db_back/x.dat")), &error));
    QVERIFY(!QFile::exists(env.path(QStringLiteral("db_back"))));
}

// Only the hidden parts a backup writes go; a finished backup, another
// program's temporary file and the database stay.
void TstBackup::unfinishedCopiesAreRemovedAndNothingElse()
{
    test::TestEnv env;
    const QStringList gone{QStringLiteral(".数据备份_2024-01-01_08点00分00秒.dat.0123456789abcdef0123456789abcdef.part"),
                           QStringLiteral(".数据备份_2024-01-01_08点00分00秒.dat.0123456789abcdef0123456789abcdef.part-journal"),
                           QStringLiteral(".x.dat.ffffffffffffffffffffffffffffffff.part"),
                           // side files whose copy is already gone
                           QStringLiteral(".y.dat.00000000000000000000000000000000.part-journal"),
                           QStringLiteral(".y.dat.11111111111111111111111111111111.part-wal"),
                           QStringLiteral(".y.dat.11111111111111111111111111111111.part-shm")};
    const QStringList kept{QStringLiteral("数据备份_2024-01-01_08点00分00秒.dat"), QStringLiteral(".OrleskNote.aB3xYz.part"),
                           QStringLiteral("x.0123456789abcdef0123456789abcdef.part"), QStringLiteral("notes.part"),
                           QStringLiteral(".y.dat.00000000000000000000000000000000.part-old")};
    for (const QString& f : gone + kept)
        test::writeFile(env.path(f), QByteArray(100, 'x'));
    removeUnfinishedBackups(env.folder());
    for (const QString& f : gone)
        QVERIFY2(!QFileInfo::exists(env.path(f)), qPrintable(f));
    for (const QString& f : kept)
        QVERIFY2(QFileInfo::exists(env.path(f)), qPrintable(f));
    QCOMPARE(env.db().scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
}

Q_DECLARE_METATYPE(orl::FileShape)

void TstBackup::shapeOfADatabaseFile_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("amount");
    QTest::addColumn<FileShape>("shape");
    QTest::newRow("whole") << 4096 << "" << 0 << FileShape::Whole;
    QTest::newRow("whole, pages of 65536 bytes (stored as 1)") << 65536 << "" << 0 << FileShape::Whole;
    QTest::newRow("pages of 65536 bytes, cut by one") << 65536 << "cut" << 65536 << FileShape::Incomplete;
    QTest::newRow("pages of 512 bytes, cut by one byte") << 512 << "cut" << 1 << FileShape::Incomplete;
    // An older writer left the page count stale: whole pages are all that
    // can be asked.
    QTest::newRow("stale page count, whole pages") << 4096 << "stale" << 0 << FileShape::Whole;
    QTest::newRow("stale page count, cut inside a page") << 4096 << "stale" << 10 << FileShape::Incomplete;
    // A stale count is not believed, whichever way it is off: SQLite reads
    // the pages the file holds, and its own checks find what is gone.
    QTest::newRow("stale page count, cut by a whole page") << 4096 << "stale" << 4096 << FileShape::Whole;
    QTest::newRow("stale page count, a whole page more") << 4096 << "stalegrown" << 4096 << FileShape::Whole;
    // Header bytes no SQLite writes (offset << 8 | value).
    QTest::newRow("write version 0xFE (byte 18)") << 4096 << "set" << (18 << 8 | 0xfe) << FileShape::Damaged;
    QTest::newRow("read version 3 (byte 19)") << 4096 << "set" << (19 << 8 | 3) << FileShape::Damaged;
    QTest::newRow("schema format 0x7F (byte 47)") << 4096 << "set" << (47 << 8 | 0x7f) << FileShape::Damaged;
    QTest::newRow("text encoding 0xFF (byte 59)") << 4096 << "set" << (59 << 8 | 0xff) << FileShape::Damaged;
    QTest::newRow("text encoding UTF-16be (byte 59), whole") << 4096 << "set" << (59 << 8 | 3) << FileShape::Whole;
    QTest::newRow("page size no power of two") << 4096 << "pagesize" << 3000 << FileShape::Damaged;
    QTest::newRow("cut inside the name SQLite writes first") << 4096 << "keep" << 10 << FileShape::Incomplete;
    QTest::newRow("a text") << 4096 << "text" << 0 << FileShape::NotDatabase;
}

// Read from the header and the size alone, as SQLite would not tell.
void TstBackup::shapeOfADatabaseFile()
{
    QFETCH(int, pageSize);
    QFETCH(QString, how);
    QFETCH(int, amount);
    QFETCH(FileShape, shape);
    test::TestEnv env(false);
    const QString file = env.path(QStringLiteral("x.dat"));
    {
        Database db(QStringLiteral("shape"));
        QVERIFY(db.create(file));
        db.run(QStringLiteral("PRAGMA journal_mode=DELETE"));
        db.run(QStringLiteral("PRAGMA page_size=%1").arg(pageSize));
        db.run(QStringLiteral("VACUUM"));
        db.exec(QStringLiteral("CREATE TABLE t (v TEXT)"));
        db.exec(QStringLiteral("INSERT INTO t VALUES (hex(randomblob(70000)))"));
        db.close();
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    QCOMPARE(bytes.size() % pageSize, 0);
    QVERIFY(bytes.size() > 2 * pageSize);
    QCOMPARE(quint8(bytes.at(17)), quint8(pageSize == 65536 ? 1 : 0));
    if (how == QLatin1String("cut"))
        bytes.chop(amount);
    else if (how == QLatin1String("keep"))
        bytes.truncate(amount);
    else if (how == QLatin1String("text"))
        bytes = "kein SQLite\n";
    else if (how == QLatin1String("stale")) {
        bytes[95] = char(bytes.at(95) + 1); // the version the page count is valid for
        bytes.chop(amount);
    } else if (how == QLatin1String("stalegrown")) {
        bytes[95] = char(bytes.at(95) + 1);
        bytes.append(QByteArray(amount, '\0'));
    } else if (how == QLatin1String("set")) {
        bytes[amount >> 8] = char(amount & 0xff);
    } else if (how == QLatin1String("pagesize")) {
        bytes[16] = char(amount >> 8);
        bytes[17] = char(amount & 0xff);
    }
    f.resize(0);
    f.write(bytes);
    f.close();
    QString detail;
    QCOMPARE(databaseFileShape(file, &detail), shape);
    QCOMPARE(detail.isEmpty(), shape == FileShape::Whole);
}

QTEST_GUILESS_MAIN(TstBackup)
#include "tst_backup.moc"
