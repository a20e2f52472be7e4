// Writes that meet a full disk or a read-only folder: the backup, the
// spreadsheet export, the settings files and a download say what happened in words that
// name the folder (never a hidden temporary file or a library's English),
// and leave every file as it was.
#include "LoopbackServer.h"
#include "SmallFileSystem.h"
#include "TestEnv.h"

#include "platform/db/Backup.h"
#include "platform/db/FileRules.h"
#include "platform/net/Downloader.h"
#include "platform/sheet/SheetExport.h"
#include "platform/text/IniFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace orl;

namespace {

enum class Write { Backup, BackupOfClosedFile, Export, Settings, Download };

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file of folder (hidden ones too) with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        out.insert(name, readAll(dir.filePath(name)));
    return out;
}

// A sheet that compresses badly: far larger than the room left.
SheetTable largeTable()
{
    SheetTable t;
    t.header = QStringList{QStringLiteral("编号"), QStringLiteral("名称")};
    for (int i = 0; i < 4000; ++i) {
        const QByteArray h = QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex();
        t.rows.append({i, QString::fromLatin1(h + h)});
    }
    return t;
}

// A file of the same name already in the folder: a failed write keeps it.
QString earlierFile(const test::SmallFileSystem& fs, const QString& name)
{
    const QString target = fs.path(name);
    QFile old(target);
    if (!old.open(QIODevice::WriteOnly) || old.write("the earlier file") != 16)
        qWarning("cannot write %s", qPrintable(target));
    return target;
}

bool runWrite(Write what, test::TestEnv& env, const QString& target, QString* error)
{
    switch (what) {
    case Write::Backup:
        return backupDatabase(env.db(), target, error);
    case Write::BackupOfClosedFile:
        return backupDatabaseFile(env.path(QStringLiteral("db.mdb")), target, error);
    case Write::Export:
        return writeSheet(target, largeTable(), error);
    case Write::Settings: {
        IniFile ini;
        ini.setValue(QStringLiteral("Version"), QStringLiteral("程序版本号"), QString(300000, QLatin1Char('9')));
        return ini.save(target, error);
    }
    case Write::Download: {
        // Far more than the room left, sent by a server on the loopback.
        LoopbackServer server;
        if (!server.listen()) {
            *error = QStringLiteral("no loopback server");
            return false;
        }
        server.setBody(QStringLiteral("/shd/file"), QByteArray(2 << 20, 'x'));
        Downloader download;
        download.startToFile(QUrl(server.baseUrl() + QStringLiteral("/shd/file")), target);
        if (download.waitForFinished())
            return true;
        *error = download.errorText();
        return false;
    }
    }
    return false;
}

} // namespace

class TstFullDisk : public QObject {
    Q_OBJECT
private slots:
    void fullDiskIsNamedAndNothingChanges_data();
    void fullDiskIsNamedAndNothingChanges();
    void noFileEntryLeftIsAFullDisk_data() { fullDiskIsNamedAndNothingChanges_data(); }
    void noFileEntryLeftIsAFullDisk();
    void readOnlyFolderChangesNothing_data() { fullDiskIsNamedAndNothingChanges_data(); }
    void readOnlyFolderChangesNothing();
    void fewFileEntriesLeftAreAFullDisk_data();
    void fewFileEntriesLeftAreAFullDisk();
};

void TstFullDisk::fullDiskIsNamedAndNothingChanges_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("name");
    QTest::newRow("backup") << int(Write::Backup) << QStringLiteral("数据备份.dat");
    QTest::newRow("backup of a closed file") << int(Write::BackupOfClosedFile) << QStringLiteral("数据备份.dat");
    QTest::newRow("spreadsheet export") << int(Write::Export) << QStringLiteral("客户资料列表.xlsx");
    QTest::newRow("settings file") << int(Write::Settings) << QStringLiteral("update.ini");
    QTest::newRow("download") << int(Write::Download) << QStringLiteral("OrleskNote");
}

void TstFullDisk::fullDiskIsNamedAndNothingChanges()
{
    QFETCH(int, what);
    QFETCH(QString, name);
    test::TestEnv env;
    // A database of some size, so that a backup cannot fit in what is left.
    env.db().exec(QStringLiteral("CREATE TABLE filler (t TEXT)"));
    env.db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                 "INSERT INTO filler SELECT hex(randomblob(100)) FROM n"));
    test::SmallFileSystem fs(4 << 20);
    if (!fs.ok())
        QSKIP(qPrintable(fs.skipReason()));
    const QString target = earlierFile(fs, name);
    QVERIFY(fs.fill(32 * 1024));
    const auto before = snapshot(fs.path());

    QString error;
    QVERIFY(!runWrite(Write(what), env, target, &error));
    QCOMPARE(error, diskFullMessage(fs.path()));
    QVERIFY2(error.startsWith(QStringLiteral("磁盘空间不足")), qPrintable(error));
    QCOMPARE(snapshot(fs.path()), before);
}

// Blocks free but no inode left: the same words as a disk without blocks,
// never SQLite's "unable to open database file".
void TstFullDisk::noFileEntryLeftIsAFullDisk()
{
    QFETCH(int, what);
    QFETCH(QString, name);
    test::TestEnv env;
    test::SmallFileSystem fs(8 << 20);
    if (!fs.ok())
        QSKIP(qPrintable(fs.skipReason()));
    const QString target = earlierFile(fs, name);
    QVERIFY(fs.fillFileEntries());
    const auto before = snapshot(fs.path());

    QString error;
    QVERIFY(!runWrite(Write(what), env, target, &error));
    QCOMPARE(error, diskFullMessage(fs.path()));
    QCOMPARE(snapshot(fs.path()), before);
}

void TstFullDisk::readOnlyFolderChangesNothing()
{
    QFETCH(int, what);
    QFETCH(QString, name);
    test::TestEnv env;
    test::SmallFileSystem fs(4 << 20);
    if (!fs.ok())
        QSKIP(qPrintable(fs.skipReason()));
    const QString target = earlierFile(fs, name);
    QVERIFY(fs.setReadOnly(true));
    const auto before = snapshot(fs.path());

    QString error;
    QVERIFY(!runWrite(Write(what), env, target, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(!error.contains(QStringLiteral(".part")) && !error.contains(QStringLiteral(".~export")),
             qPrintable(error));
    QVERIFY2(!error.startsWith(QStringLiteral("磁盘空间不足")), qPrintable(error));
    QCOMPARE(snapshot(fs.path()), before);
    QVERIFY(fs.setReadOnly(false));
}

void TstFullDisk::fewFileEntriesLeftAreAFullDisk_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("full");
    // A database copy with its journal, log and index takes four entries.
    QTest::newRow("none left") << 0 << true;
    QTest::newRow("three left") << 3 << true;
    QTest::newRow("four left") << 4 << false;
    QTest::newRow("ten left") << 10 << false;
}

// Blocks free, entries counted: fewer than a copy needs is a full disk.
void TstFullDisk::fewFileEntriesLeftAreAFullDisk()
{
    QFETCH(int, left);
    QFETCH(bool, full);
    test::SmallFileSystem fs(8 << 20);
    if (!fs.ok())
        QSKIP(qPrintable(fs.skipReason()));
    QVERIFY(fs.fillFileEntries(left));
    QCOMPARE(lacksRoom(fs.path()), full);
    QCOMPARE(isDiskFull(QString(), fs.path()), full);
}

QTEST_GUILESS_MAIN(TstFullDisk)
#include "tst_fulldisk.moc"
