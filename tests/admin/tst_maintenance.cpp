// Backup, restore and compaction windows: the backup is consistent while
// another connection writes; a restore never loses the live database.
#include "SpecialFiles.h"
#include "TestEnv.h"

#include "admin/BeiFen.h"
#include "admin/DatabaseRestore.h"
#include "admin/HuiFuDB.h"
#include "admin/YaSuoDB.h"
#include "platform/db/FileRules.h"
#include "platform/paths/AppFolder.h"
#include "services/MainModule.h"
#include "services/VersionInfo.h"
#include "services/YaSuo.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <memory>
#include <optional>

using namespace orl;

namespace {

// Exercises backup, restore and compaction through their windows, on a live db.mdb in a scratch
// folder. A typical restore test writes delivery notes, makes a backup with backupTo, changes the
// live data so that the two differ, and then clicks start in HuiFuDB. Refusals are proved by
// hashing db.mdb before and after, which requires a WAL checkpoint ahead of each hash. Afterwards
// leftovers looks for stray working files and verifyWorking writes to the database, so it has to
// come after the comparisons of bytes and counts.
void addNote(Database& db, const QString& number, int lines = 3)
{
    // The header and its lines commit together, so another connection sees the whole note or
    // nothing of it. The concurrent backup test relies on this.
    Transaction tx(db);
    // The header's 数量 equals the number of detail rows written below, each of which has quantity
    // 1.
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称, 数量) VALUES (?, ?, ?)"),
            {number, QStringLiteral("甲公司"), lines});
    for (int i = 0; i < lines; ++i)
        db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品名称, 数量) VALUES (?, ?, 1)"),
                {number, QStringLiteral("螺丝%1").arg(i)});
    tx.commit();
}

int notes(Database& db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM T_开单_主信息")).toInt();
}

// Calls copy_db directly and returns an empty string when it fails, so callers check isEmpty().
// The target should be a new name: for an existing file the window would ask whether to replace
// it.
QString backupTo(const test::TestEnv& env, const QString& name)
{
    const QString target = env.path(name);
    BeiFen w;
    w.txtFilePath()->setText(target);
    if (!w.copy_db())
        return {};
    return target;
}

// The program still works on db.mdb: it reads and writes.
void verifyWorking(test::TestEnv& env)
{
    // A failed QVERIFY in a helper marks the test as failed but returns from the helper alone, not
    // from the test that called it.
    QVERIFY(env.db().isOpen());
    // Canonical paths resolve links and relative parts, so two spellings of the same file compare
    // equal.
    QCOMPARE(QFileInfo(env.db().fileName()).canonicalFilePath(),
             QFileInfo(appPath(QStringLiteral("db.mdb"))).canonicalFilePath());
    // The count makes the note's number: with one note present it writes CHECK-1 and expects two.
    // The added note stays, and callers that count afterwards must allow for it.
    const int before = notes(env.db());
    addNote(env.db(), QStringLiteral("CHECK-%1").arg(before));
    QCOMPARE(notes(env.db()), before + 1);
    QCOMPARE(env.db().scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
}

// The page size a database file's header states (offset 16, 1 for 65536).
int pageSizeOf(const QByteArray& file)
{
    // The two bytes are big-endian: 0x10 0x00 gives 16 * 256 + 0 = 4096. The quint8 casts keep a
    // byte such as 0x80 from turning negative. The array must hold at least 18 bytes.
    const int v = (quint8(file.at(16)) << 8) | quint8(file.at(17));
    // 65536 does not fit into two bytes, which is why the format stores 1 for it.
    return v == 1 ? 65536 : v;
}

// Lists working files that a restore or backup should have removed. The test for before-restore is
// needed beside the one for .restore, because db.mdb.before-restore has a hyphen and no dot ahead
// of restore.
QStringList leftovers(const test::TestEnv& env)
{
    QStringList out;
    for (const QString& f : env.files())
        if (f.contains(QLatin1String(".restore")) || f.contains(QLatin1String("before-restore")) || f.endsWith(QLatin1String(".part")))
            out << f;
    return out;
}

} // namespace

// Each test creates its own TestEnv before it opens a window, so the tests depend on neither each
// other nor their order. Slots ending in _data feed the rows to their namesakes.
class TstMaintenance : public QObject {
    Q_OBJECT
private slots:
    void backupWhileAnotherConnectionWrites();
    void backupWindowDefaultsAndQuestions();
    void restoreRefusesForeignFiles_data();
    void restoreRefusesForeignFiles();
    void restoreRefusesIncompleteOrDamagedBackups_data();
    void restoreRefusesIncompleteOrDamagedBackups();
    void restoreOfRealBackupShowsItsData();
    void failedReconnectPutsOldDatabaseBack();
    void olderBackupIsBroughtUpToDate_data();
    void olderBackupIsBroughtUpToDate();
    void backupThatCannotBeBroughtUpToDateIsRefused();
    void newerBackupAsksNamingBothVersions();
    void restoreRemovesWhatAnInterruptedOneLeft();
    void restoreLeavesAnOldCopyItKeptAlone();
    void compactionReportsSizes();
};

void TstMaintenance::backupWhileAnotherConnectionWrites()
{
    test::TestEnv env;
    // One note exists before the writer starts; together with the twenty awaited below it makes
    // the 21 that each copy must at least hold.
    addNote(env.db(), QStringLiteral("KD-0"), 5);
    const QString file = appPath(QStringLiteral("db.mdb"));
    // Both threads touch these three, hence atomics. stop asks the writer to finish, ended tells
    // that it has finished for whatever reason, and written counts committed notes.
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::atomic<int> written{0};
    std::unique_ptr<QThread> writer(QThread::create([&] {
        Database other(QStringLiteral("writer"));
        // The writer opens a connection of its own inside its thread, so the backup meets a real
        // second writer on the file and not the program's own connection.
        if (other.open(file)) {
            // stop is read between notes, so a note that was begun is still committed before the
            // thread ends.
            for (int i = 1; !stop; ++i) {
                addNote(other, QStringLiteral("KD-%1").arg(i), 5);
                ++written;
            }
            other.close();
        }
        ended = true;
    }));
    // However the test leaves, the writer stops before what it uses goes.
    const auto join = qScopeGuard([&] {
        // The guard is declared after the flags and the thread and is therefore destroyed before
        // them. A failed check that returns early still waits here while everything the lambda
        // refers to is alive.
        stop = true;
        writer->wait();
    });
    writer->start();
    // Twenty notes of five lines, each a durable commit: well under two
    // seconds on a slow shared disk.
    QVERIFY2(QTest::qWaitFor([&] { return written >= 20 || ended; }, 10000),
             qPrintable(QStringLiteral("the writer stored %1 of 20 notes in ten seconds").arg(written.load())));
    // The wait also ends when the thread does, so that a failed open is reported at once instead
    // of after ten seconds. This second check tells that case apart.
    QVERIFY2(written >= 20, "the writer could not open db.mdb");
    QStringList targets;
    // The backups run while the writer goes on committing, so three of them meet it at different
    // moments.
    for (int i = 0; i < 3; ++i) {
        targets << backupTo(env, QStringLiteral("b%1.dat").arg(i));
        QVERIFY(!targets.last().isEmpty());
    }
    // Stops the writer before the copies are examined. The guard waits once more later, which
    // returns at once for a finished thread.
    stop = true;
    writer->wait();

    for (const QString& t : targets) {
        Database copy(QStringLiteral("copy"));
        QVERIFY(copy.open(t));
        QCOMPARE(copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // The notes present before the first backup were committed by then, so a consistent copy
        // cannot hold fewer: KD-0 plus twenty. It may hold more.
        QVERIFY(notes(copy) >= 21);
        // Every note whole: five lines each, none half-written.
        QCOMPARE(copy.scalar(QStringLiteral("SELECT count(*) FROM T_开单_主信息 h WHERE (SELECT count(*) FROM "
                                            "T_开单_明细 m WHERE m.送货单号 = h.送货单号) <> 5"))
                     .toInt(),
                 0);
        copy.close();
    }
    // The targets were new files in an existing folder, so there was nothing to ask or report.
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstMaintenance::backupWindowDefaultsAndQuestions()
{
    test::TestEnv env;
    BeiFen w;
    const QString proposed = w.txtFilePath()->text();
    // The proposal lies in db_back under the program's folder. The window does not create that
    // folder by itself, as the question further down shows.
    QCOMPARE(QFileInfo(proposed).absolutePath(), QDir(env.folder()).filePath(QStringLiteral("db_back")));
    QVERIFY(QFileInfo(proposed).fileName().startsWith(QStringLiteral("数据备份_")));
    QVERIFY(proposed.endsWith(QStringLiteral("秒.dat")));

    // The folder db_back does not exist: declining ends with the failure.
    env.prompt.answer(Prompt::AnswerNo);
    QTest::mouseClick(w.pushButton(copycmd::Start), Qt::LeftButton);
    // mid(1) leaves out the question, whose text is checked separately on the next line.
    QCOMPARE(env.prompt.texts().mid(1), (QStringList{QStringLiteral("Operation Failed"), QStringLiteral("备份数据库失败！,")}));
    QVERIFY(env.prompt.shown[0].text.contains(QStringLiteral("不存在，是否创建")));
    QVERIFY(!QFileInfo::exists(proposed));

    // Yes creates it and backs up.
    env.prompt.clear();
    env.prompt.answer(Prompt::AnswerYes);
    QTest::mouseClick(w.pushButton(copycmd::Start), Qt::LeftButton);
    QCOMPARE(env.prompt.texts().mid(1), QStringList{QStringLiteral("数据备份成功！\r\n请妥善保管！")});
    QCOMPARE(env.prompt.shown[1].title, QStringLiteral("操作成功"));
    // The success message alone proves little, so the written file itself is checked as a backup.
    QVERIFY(checkBackupFile(proposed, nullptr));

    // An existing file is replaced only on Yes.
    addNote(env.db(), QStringLiteral("KD-9"));
    const QByteArray first = test::hashOf(proposed);
    env.prompt.clear();
    env.prompt.answer(Prompt::AnswerNo);
    QTest::mouseClick(w.pushButton(copycmd::Start), Qt::LeftButton);
    QVERIFY(env.prompt.shown[0].text.contains(QStringLiteral("已存在，是否替换")));
    QCOMPARE(env.prompt.shown.last().text, QStringLiteral("备份数据库失败！,"));
    QCOMPARE(test::hashOf(proposed), first);

    // An empty path is refused before anything is asked.
    env.prompt.clear();
    // Blanks count as an empty path.
    w.txtFilePath()->setText(QStringLiteral("  "));
    QTest::mouseClick(w.pushButton(copycmd::Start), Qt::LeftButton);
    QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("备份路径，不能为空！")});
}

// The kind decides how the test builds its file. The row for the missing file builds nothing,
// while self and devzero point at paths that exist already.
void TstMaintenance::restoreRefusesForeignFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << "text";
    QTest::newRow("database of another program") << "foreign";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("a folder") << "folder";
    // Nothing the user can pick freezes the window: a pipe without a
    // writer, a device, a socket, a link that leads nowhere are refused by
    // name before anything opens them.
    QTest::newRow("a named pipe without a writer") << "fifo";
    QTest::newRow("/dev/zero") << "devzero";
    QTest::newRow("a socket") << "socket";
    QTest::newRow("a link that leads nowhere") << "dangling";
    QTest::newRow("a link to itself") << "loop";
    QTest::newRow("the live database itself") << "self";
    // A backup of this version that lacks a table is damaged or not ours:
    // no migration would add the table, and the message says so rather
    // than that an upgrade failed.
    QTest::newRow("this version, lacking the lines the views read") << "lacks:T_开单_明细";
    QTest::newRow("this version, lacking print settings nothing else names") << "lacks:DT_打印参数";
}

void TstMaintenance::restoreRefusesForeignFiles()
{
    QFETCH(QString, kind);
    test::TestEnv env;
    addNote(env.db(), QStringLiteral("KD-1"));
    const QString chosen = env.path(QStringLiteral("chosen.dat"));
    if (kind == QLatin1String("text")) {
        QFile f(chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("这不是数据库\n");
    } else if (kind == QLatin1String("foreign")) {
        Database other(QStringLiteral("other"));
        QVERIFY(other.create(chosen));
        other.exec(QStringLiteral("CREATE TABLE 账目 (id INTEGER PRIMARY KEY, 金额 REAL)"));
        other.exec(QStringLiteral("INSERT INTO 账目 (金额) VALUES (1.5)"));
        other.close();
    } else if (kind == QLatin1String("folder") || kind == QLatin1String("fifo") || kind == QLatin1String("socket")
               || kind == QLatin1String("dangling") || kind == QLatin1String("loop")) {
        QVERIFY(test::makeSpecialFile(kind, chosen));
    } else if (kind.startsWith(QLatin1String("lacks:"))) {
        // Starts from a genuine backup, so the version and the rest of the schema are right and
        // the dropped table is what gives the file away.
        QVERIFY(!backupTo(env, QStringLiteral("chosen.dat")).isEmpty());
        Database b(QStringLiteral("lacking"));
        QVERIFY(b.open(chosen));
        QCOMPARE(b.scalar(QStringLiteral("SELECT BanBenHao FROM 版本号")).toString(), knownDatabaseVersion());
        // The views go first, so that nothing left in the file refers to the table dropped next.
        // The message expected below still names the table and not the views.
        b.exec(QStringLiteral("DROP VIEW DV_统计基表"));
        b.exec(QStringLiteral("DROP VIEW DV_送货单列表"));
        // mid(6) removes the six characters of lacks: and leaves the table name. A name cannot be
        // a bound parameter in SQL, so it is joined to the statement.
        b.exec(QStringLiteral("DROP TABLE ") + kind.mid(6));
        b.close();
        // The live database now has two notes and the backup one, so a restore carried out by
        // mistake would show in the count.
        addNote(env.db(), QStringLiteral("KD-2"));
    }
    const QString source = kind == QLatin1String("self")      ? appPath(QStringLiteral("db.mdb"))
                           : kind == QLatin1String("devzero") ? QStringLiteral("/dev/zero")
                                                              : chosen;
    const QString dbFile = appPath(QStringLiteral("db.mdb"));
    // Committed data may still sit in the WAL file. The checkpoint moves it into db.mdb and
    // empties the WAL, so that a hash of db.mdb alone covers the whole database. The same step
    // comes before the second hash.
    env.db().run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QByteArray before = test::hashOf(dbFile);
    const int notesBefore = notes(env.db());

    HuiFuDB w;
    w.txtFilePath()->setText(source);
    QTest::mouseClick(w.pushButton(copycmd::Start), Qt::LeftButton);
    const QStringList texts = env.prompt.texts();
    // A file that cannot be restored from is named before anything is asked.
    const bool asked = kind == QLatin1String("self");
    QVERIFY2(texts.size() == (asked ? 2 : 1) && texts.last().startsWith(QStringLiteral("恢复数据失败！,")),
             qPrintable(texts.join('|')));
    if (kind == QLatin1String("text"))
        QCOMPARE(texts.last(), QStringLiteral("恢复数据失败！,“%1”不是本软件的数据库备份（不是数据库文件），没有恢复。")
                                   .arg(QDir::toNativeSeparators(chosen)));
    if (kind == QLatin1String("foreign"))
        QCOMPARE(texts.last(), QStringLiteral("恢复数据失败！,“%1”不是本软件的数据库备份（缺少表 版本号），没有恢复。")
                                   .arg(QDir::toNativeSeparators(chosen)));
    if (kind == QLatin1String("missing"))
        QVERIFY(texts.last().contains(QStringLiteral("找不到文件")));
    // Maps a kind to the full sentence expected for it. Kinds that are not listed are covered by
    // the separate checks around this block.
    const QMap<QString, QString> notAFile{
        {QStringLiteral("folder"), QStringLiteral("“%1”是一个文件夹，不是文件。")},
        {QStringLiteral("fifo"), QStringLiteral("“%1”是一个命名管道，不是文件。")},
        {QStringLiteral("devzero"), QStringLiteral("“%1”是一个设备，不是文件。")},
        {QStringLiteral("socket"), QStringLiteral("“%1”是一个套接字，不是文件。")},
        {QStringLiteral("dangling"), QStringLiteral("“%1”是一个链接，它指向的文件不存在。")},
        {QStringLiteral("loop"), QStringLiteral("“%1”是一个循环的链接，不指向任何文件。")}};
    if (notAFile.contains(kind)) {
        // Uses source and not chosen, because for devzero the path in the message is /dev/zero.
        const QString expected = notAFile.value(kind).arg(QDir::toNativeSeparators(source));
        QCOMPARE(texts.last(), QStringLiteral("恢复数据失败！,") + expected);
        // The restore itself names it too, whoever calls it.
        QString error;
        // Skips the window and its checks: restoreDatabase has to refuse the path on its own and
        // give the same sentence in error.
        QVERIFY(!restoreDatabase(source, dbFile, [] { return conn_access(); }, &error));
        QCOMPARE(error, expected);
    }
    if (kind.startsWith(QLatin1String("lacks:")))
        QCOMPARE(texts.last(), QStringLiteral("恢复数据失败！,备份文件“%1”的数据库版本是 %2，但缺少表 %3：文件已损坏，"
                                              "或者不是本软件的备份。没有恢复。")
                                   .arg(QDir::toNativeSeparators(chosen), knownDatabaseVersion(), kind.mid(6)));
    QVERIFY(!texts.contains(QStringLiteral("恢复数据成功！")));
    QVERIFY(!texts.contains(QStringLiteral("数据库连接失败")));
    env.db().run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // Equal hashes show that neither the click nor the direct call changed a byte of the live
    // file.
    QCOMPARE(test::hashOf(dbFile), before);
    QCOMPARE(notes(env.db()), notesBefore);
    QCOMPARE(leftovers(env), QStringList());
    verifyWorking(env);
}

// how names the kind of damage, and amount means something different for each: bytes or pages to
// cut, a percentage or a byte count to keep, bytes to append, or a packed header position and
// value. Kinds that need no number pass 0. refusal picks one of three sentences.
void TstMaintenance::restoreRefusesIncompleteOrDamagedBackups_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("amount");
    QTest::addColumn<QString>("refusal"); // incomplete, damaged, noread
    // SQLite reads the missing tail of the last page as zeros: a file cut
    // by a few bytes passes its checks with changed lines.
    QTest::newRow("cut by 1 byte") << "cut" << 1 << "incomplete";
    QTest::newRow("cut by 7 bytes") << "cut" << 7 << "incomplete";
    QTest::newRow("cut by 40 bytes") << "cut" << 40 << "incomplete";
    QTest::newRow("cut by 100 bytes") << "cut" << 100 << "incomplete";
    QTest::newRow("cut by part of a page") << "cut" << 1500 << "incomplete";
    // The header states more pages than are left.
    QTest::newRow("cut by one whole page") << "pages" << 1 << "incomplete";
    QTest::newRow("cut by three whole pages") << "pages" << 3 << "incomplete";
    QTest::newRow("cut to three quarters") << "percent" << 75 << "incomplete";
    QTest::newRow("cut to half") << "percent" << 50 << "incomplete";
    QTest::newRow("cut inside its header") << "bytes" << 60 << "incomplete";
    QTest::newRow("empty") << "bytes" << 0 << "incomplete";
    // What a backup killed while it wrote leaves: its hidden copy.
    QTest::newRow("half-written copy of a killed backup") << "part" << 50 << "incomplete";
    QTest::newRow("copy of a backup killed before it wrote") << "part" << 0 << "incomplete";
    QTest::newRow("a write into it never finished") << "journal" << 0 << "incomplete";
    QTest::newRow("bytes after its last page") << "append" << 1000 << "damaged";
    QTest::newRow("a page of lines overwritten") << "scribble" << 0 << "damaged";
    // Header bytes that no SQLite writes (offset << 8 | value): a write
    // version that makes SQLite open the file read-only, a schema format
    // it does not know, a text encoding that is no encoding or the wrong one.
    QTest::newRow("header byte 18 (write version) 0xFE") << "set" << (18 << 8 | 0xfe) << "damaged";
    QTest::newRow("header byte 47 (schema format) 0x7F") << "set" << (47 << 8 | 0x7f) << "damaged";
    QTest::newRow("header byte 59 (text encoding) 0xFF") << "set" << (59 << 8 | 0xff) << "damaged";
    QTest::newRow("header byte 59 (text encoding) UTF-16 for UTF-8") << "set" << (59 << 8 | 0x02) << "damaged";
    // An older writer's stale page count cannot tell the cut: the pages
    // that are gone can.
    QTest::newRow("cut by one whole page, stale page count") << "stale" << 1 << "damaged";
    QTest::newRow("cut by three whole pages, stale page count") << "stale" << 3 << "damaged";
    QTest::newRow("no read permission") << "noread" << 0 << "noread";
}

// Refused before anything is asked or copied, naming the file in one
// sentence without the engine's words; the live database keeps its bytes.
void TstMaintenance::restoreRefusesIncompleteOrDamagedBackups()
{
    QFETCH(QString, how);
    QFETCH(int, amount);
    QFETCH(QString, refusal);
    test::TestEnv env;
    // Forty notes of ten lines make the file large enough that cutting three pages or half of it
    // still leaves a sizeable database. The check on 20 pages below confirms this.
    for (int i = 0; i < 40; ++i)
        addNote(env.db(), QStringLiteral("KD-%1").arg(i), 10);
    const QString whole = backupTo(env, QStringLiteral("whole.dat"));
    QVERIFY(!whole.isEmpty());
    QFile in(whole);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    in.close();
    const int pageSize = pageSizeOf(bytes);
    QVERIFY(bytes.size() > 20 * pageSize);

    // Beside the program the restore would remove a hidden copy first.
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("备份"))));
    QString chosen = env.path(QStringLiteral("备份/数据备份.dat"));
    // The damage is done to the bytes in memory, and the result is written once below. The
    // percentages divide first: 204800 bytes at 75 give 2048 * 75 = 153600, which need not fall on
    // a page boundary.
    if (how == QLatin1String("cut"))
        bytes.chop(amount);
    else if (how == QLatin1String("pages"))
        bytes.chop(amount * pageSize);
    else if (how == QLatin1String("percent"))
        bytes.truncate(bytes.size() / 100 * amount);
    else if (how == QLatin1String("bytes"))
        bytes.truncate(amount);
    else if (how == QLatin1String("part")) {
        // The chosen file becomes the hidden name that a backup to this path would write under.
        // With amount 0 it is left empty.
        chosen = partFileFor(chosen);
        bytes.truncate(bytes.size() / 100 * amount);
    } else if (how == QLatin1String("journal")) {
        // A rollback journal's header: SQLite would roll the file back.
        test::writeFile(chosen + QStringLiteral("-journal"),
                        QByteArray::fromHex("d9d505f920a163d7") + QByteArray(504, '\0'));
    } else if (how == QLatin1String("append")) {
        bytes.append(QByteArray(amount, 'x'));
    } else if (how == QLatin1String("scribble")) {
        Database b(QStringLiteral("scribbled"));
        QVERIFY(b.openReadOnly(whole));
        // Asks the intact file where the table's tree begins, so that the damage hits a page in
        // use and not a free one.
        const int root = b.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'T_开单_明细'")).toInt();
        b.close();
        // Page 1 holds the file header. Overwriting that would test a different kind of damage.
        QVERIFY(root > 1);
        // Pages count from 1, so page 5 of 4096 bytes starts at 4 * 4096 = 16384. The length stays
        // the same, and a check of the file size alone would not notice.
        bytes.replace(qsizetype(root - 1) * pageSize, pageSize, QByteArray(pageSize, char(0xab)));
    } else if (how == QLatin1String("set")) {
        bytes[amount >> 8] = char(amount & 0xff);
    } else if (how == QLatin1String("stale")) {
        // SQLite trusts the page count in the header only while this number equals the change
        // counter. Adding 1 to its last byte makes them differ, so the count no longer reveals the
        // pages cut off next.
        bytes[95] = char(bytes.at(95) + 1); // the version the page count is valid for
        bytes.chop(amount * pageSize);
    }
    // Written before the permissions are taken away; afterwards the test could not create the
    // file's contents.
    test::writeFile(chosen, bytes);
    if (how == QLatin1String("noread"))
        QVERIFY(QFile::setPermissions(chosen, {}));
    // Root reads a file of any mode: for the click and the restore it
    // cannot, as any user.
    std::optional<test::WithoutReadOverride> asAnyUser;
    // Created here and reset after the direct call, so that both attempts run without root's right
    // to read the file.
    if (how == QLatin1String("noread")) {
        asAnyUser.emplace();
        if (!asAnyUser->ok())
            QSKIP("root's override of file modes cannot be dropped here");
    }

    // Added after the backup was made, so the live data differs from it and a restore carried out
    // by mistake would change the hash.
    addNote(env.db(), QStringLiteral("KD-after"));
    const QString dbFile = appPath(QStringLiteral("db.mdb"));
    env.db().run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QByteArray before = test::hashOf(dbFile);
    // The three refusals share the place for the path, so arg is applied to whichever sentence was
    // chosen. Anything other than incomplete and noread falls to the last one.
    const QString expected =
        (refusal == QLatin1String("incomplete") ? QStringLiteral("备份文件“%1”不完整（可能是备份或复制时被中断），没有恢复。")
         : refusal == QLatin1String("noread")   ? QStringLiteral("没有读取文件“%1”的权限。")
                                                : QStringLiteral("备份文件“%1”已损坏或不完整，没有恢复。"))
            .arg(QDir::toNativeSeparators(chosen));

    HuiFuDB w;
    w.txtFilePath()->setText(chosen);
    QTest::mouseClick(w.pushButton(copycmd::Start), Qt::LeftButton);
    const QStringList texts = env.prompt.texts();
    // One sentence, and nothing asked before it.
    QCOMPARE(texts, QStringList{QStringLiteral("恢复数据失败！,") + expected});
    env.db().run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QCOMPARE(test::hashOf(dbFile), before);

    // The restore itself refuses it, whoever calls it.
    QString error;
    // A second attempt without the window, which must fail with the same sentence and leave the
    // live file alone too.
    QVERIFY(!restoreDatabase(chosen, dbFile, [] { return conn_access(); }, &error));
    QCOMPARE(error, expected);
    // The usual rights return before the last checks, which read and write the live database.
    asAnyUser.reset();
    env.db().run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QCOMPARE(test::hashOf(dbFile), before);
    QCOMPARE(leftovers(env), QStringList());
    verifyWorking(env);
}

void TstMaintenance::restoreOfRealBackupShowsItsData()
{
    test::TestEnv env;
    addNote(env.db(), QStringLiteral("KD-1"));
    const QString backup = backupTo(env, QStringLiteral("good.dat"));
    QVERIFY(!backup.isEmpty());
    // KD-2 is missing from the backup, so its disappearance proves that the data really was
    // replaced.
    addNote(env.db(), QStringLiteral("KD-2"));
    QCOMPARE(notes(env.db()), 2);

    HuiFuDB w;
    // The backup is picked through the file dialog here, which covers the path from the dialog
    // into the text box. Other tests set the box directly.
    env.prompt.answerFile(backup);
    QTest::mouseClick(w.command(), Qt::LeftButton);
    QCOMPARE(w.txtFilePath()->text(), backup);
    // Forgets the dialog's entry, so that the two prompts counted below are the question and the
    // success message.
    env.prompt.clear();
    QTest::mouseClick(w.pushButton(copycmd::Start), Qt::LeftButton);
    QCOMPARE(env.prompt.shown.size(), 2);
    QVERIFY(env.prompt.shown[0].text.contains(QStringLiteral("确定要恢复吗")));
    QCOMPARE(env.prompt.shown[1].text, QStringLiteral("恢复数据成功！"));
    QCOMPARE(env.prompt.shown[1].title, QStringLiteral("操作成功"));
    // Compares the numbers and not just their count, so one wrong note cannot stand in for the
    // right one.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT group_concat(送货单号) FROM T_开单_主信息")).toString(),
             QStringLiteral("KD-1"));
    QCOMPARE(leftovers(env), QStringList());
    // size() is 0 for a missing file as well, so both no WAL and an empty one pass. A filled WAL
    // of the replaced database must not remain beside the restored file.
    QVERIFY(!QFileInfo(appPath(QStringLiteral("db.mdb-wal"))).size());
    QVERIFY(QFileInfo::exists(backup)); // the backup itself stays
    verifyWorking(env);

    // Declining the question changes nothing.
    env.prompt.clear();
    env.prompt.answer(Prompt::AnswerNo);
    QTest::mouseClick(w.pushButton(copycmd::Start), Qt::LeftButton);
    QCOMPARE(env.prompt.texts().mid(1), (QStringList{QStringLiteral("Operation Failed"), QStringLiteral("恢复数据失败！,")}));
    // Two again, but not the earlier two: KD-1 from the backup and CHECK-1, which verifyWorking
    // has just added.
    QCOMPARE(notes(env.db()), 2);
}

// The restored file is put in place but the connection cannot be made: the
// old database comes back and the program goes on with it.
void TstMaintenance::failedReconnectPutsOldDatabaseBack()
{
    test::TestEnv env;
    addNote(env.db(), QStringLiteral("KD-1"));
    const QString backup = backupTo(env, QStringLiteral("good.dat"));
    addNote(env.db(), QStringLiteral("KD-2"));
    int calls = 0;
    HuiFuDB w;
    // Stands in for the window's way of reconnecting. The first call fails, as if the restored
    // file could not be opened; later calls connect for real.
    w.setReconnect([&] {
        if (++calls == 1)
            return false;
        return conn_access();
    });
    w.txtFilePath()->setText(backup);
    QTest::mouseClick(w.pushButton(copycmd::Start), Qt::LeftButton);
    // One call for the restored file and one for the old database after it was put back. A single
    // call would mean the program was left without a connection.
    QCOMPARE(calls, 2);
    QVERIFY(env.prompt.texts().last().startsWith(QStringLiteral("恢复数据失败！,")));
    // The old database has two notes and the backup one, so this shows which file is in place.
    QCOMPARE(notes(env.db()), 2);
    QCOMPARE(leftovers(env), QStringList());
    verifyWorking(env);
}

// The two rows are the longest and the shortest way up used here: from the bare base schema, which
// is written with an empty version, and from 2.3, the step before 2.4.
void TstMaintenance::olderBackupIsBroughtUpToDate_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("base schema") << "";
    QTest::newRow("2.3") << "2.3";
}

// The copy is migrated before it takes the place of db.mdb: the restored
// database has the current shape, its views, indexes and print formats.
void TstMaintenance::olderBackupIsBroughtUpToDate()
{
    QFETCH(QString, version);
    test::TestEnv env;
    const QString backup = env.path(QStringLiteral("old.dat"));
    test::writeOldDatabase(backup, version);
    {
        // The inner block ends the connection's life before the file is hashed, so no open handle
        // can change it later.
        Database old(QStringLiteral("old"));
        QVERIFY(old.open(backup));
        addNote(old, QStringLiteral("OLD-1"), 2);
        // Leaving WAL mode folds pending pages into the file, so the backup is complete in the
        // single file that the restore is given.
        old.run(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    const QByteArray backupBytes = test::hashOf(backup);

    HuiFuDB w;
    w.txtFilePath()->setText(backup);
    QTest::mouseClick(w.pushButton(copycmd::Start), Qt::LeftButton);
    QCOMPARE(env.prompt.texts().mid(1), QStringList{QStringLiteral("恢复数据成功！")});
    Database& db = env.db();
    QCOMPARE(db.scalar(QStringLiteral("SELECT BanBenHao FROM 版本号")).toString(), QStringLiteral("2.4"));
    // Read through a view and not the table, so this also proves that the view exists and works
    // after the upgrade.
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(送货单号) FROM DV_送货单列表")).toString(),
             QStringLiteral("OLD-1"));
    // One row for each of the two lines that were added to OLD-1.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM DV_统计基表")).toInt(), 2);
    // These rows were not entered by the test; they come with the upgrade of the copy.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM DT_打印格式")).toInt(), 2);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM DT_单据参数")).toInt(), 20);
    QCOMPARE(test::hashOf(backup), backupBytes);   // the backup itself is only read
    QCOMPARE(leftovers(env), QStringList());
    verifyWorking(env);
}

void TstMaintenance::backupThatCannotBeBroughtUpToDateIsRefused()
{
    test::TestEnv env;
    addNote(env.db(), QStringLiteral("KD-1"));
    // A base-schema file that already holds a table of step 2.0.
    const QString backup = env.path(QStringLiteral("odd.dat"));
    test::writeOldDatabase(backup, QString());
    {
        Database old(QStringLiteral("old"));
        QVERIFY(old.open(backup));
        // The upgrade meets a table of this name with other columns and cannot go through,
        // although the file passes the checks made before the question.
        old.exec(QStringLiteral("CREATE TABLE DT_单据参数 (x TEXT)"));
    }
    const QString dbFile = appPath(QStringLiteral("db.mdb"));
    env.db().run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QByteArray before = test::hashOf(dbFile);

    HuiFuDB w;
    w.txtFilePath()->setText(backup);
    QTest::mouseClick(w.pushButton(copycmd::Start), Qt::LeftButton);
    const QStringList texts = env.prompt.texts();
    // The question and then the failure: unlike a damaged file, this one is found out only when
    // the copy is being upgraded, after the user has agreed.
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts[1].startsWith(QStringLiteral("恢复数据失败！,")), qPrintable(texts[1]));
    // The message has to say from which version to which the upgrade failed; a file without a
    // version is described as older than 2.0.
    QVERIFY2(texts[1].contains(QStringLiteral("2.0 以前的版本")) && texts[1].contains(QStringLiteral("2.4")),
             qPrintable(texts[1]));
    env.db().run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QCOMPARE(test::hashOf(dbFile), before);
    QCOMPARE(leftovers(env), QStringList());
    verifyWorking(env);
}

void TstMaintenance::newerBackupAsksNamingBothVersions()
{
    test::TestEnv env;
    addNote(env.db(), QStringLiteral("KD-1"));
    // The version is raised just for the backup and put back afterwards. The file is thus a sound
    // backup whose number is the one thing unusual about it.
    env.db().exec(QStringLiteral("UPDATE 版本号 SET BanBenHao = '2.7'"));
    const QString backup = backupTo(env, QStringLiteral("newer.dat"));
    QVERIFY(!backup.isEmpty());
    env.db().exec(QStringLiteral("UPDATE 版本号 SET BanBenHao = '2.4'"));
    addNote(env.db(), QStringLiteral("KD-2"));
    const QString dbFile = appPath(QStringLiteral("db.mdb"));
    env.db().run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QByteArray before = test::hashOf(dbFile);

    HuiFuDB w;
    w.txtFilePath()->setText(backup);
    env.prompt.answer(Prompt::AnswerNo);
    QTest::mouseClick(w.pushButton(copycmd::Start), Qt::LeftButton);
    // The first prompt must already name the backup's version and the program's, so that the user
    // can decide with both in view.
    const QString question = env.prompt.shown.at(0).text;
    QVERIFY2(question.contains(QStringLiteral("2.7")) && question.contains(QStringLiteral("2.4")), qPrintable(question));
    QCOMPARE(env.prompt.shown.at(0).icon, Prompt::Question);
    QVERIFY(!env.prompt.texts().contains(QStringLiteral("恢复数据成功！")));
    env.db().run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QCOMPARE(test::hashOf(dbFile), before);

    // No answer is queued this time, and the question then counts as agreed to.
    env.prompt.clear();
    QTest::mouseClick(w.pushButton(copycmd::Start), Qt::LeftButton);
    QCOMPARE(env.prompt.texts().mid(1), QStringList{QStringLiteral("恢复数据成功！")});
    // The newer number is kept: the restore does not turn the database back to 2.4.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT BanBenHao FROM 版本号")).toString(), QStringLiteral("2.7"));
    // The live database had two notes; one means the contents came from the backup.
    QCOMPARE(notes(env.db()), 1);
}

void TstMaintenance::restoreRemovesWhatAnInterruptedOneLeft()
{
    test::TestEnv env;
    addNote(env.db(), QStringLiteral("KD-1"));
    const QString backup = backupTo(env, QStringLiteral("good.dat"));
    // The working copy, its journal, and a hidden partial file with a random-looking part in its
    // name, which has to be recognised by its pattern and not by one fixed name.
    const QStringList left{QStringLiteral("db.mdb.restore"), QStringLiteral("db.mdb.restore-journal"),
                           QStringLiteral(".db.mdb.restore.0123456789abcdef0123456789abcdef.part")};
    // The filler is no database, so a restore that went on with one of these files instead of a
    // fresh copy could not succeed.
    for (const QString& f : left)
        test::writeFile(env.path(f), QByteArray(4096, 'x'));
    HuiFuDB w;
    w.txtFilePath()->setText(backup);
    QTest::mouseClick(w.pushButton(copycmd::Start), Qt::LeftButton);
    QCOMPARE(env.prompt.texts().mid(1), QStringList{QStringLiteral("恢复数据成功！")});
    QCOMPARE(leftovers(env), QStringList());
}

// An old database kept by a restore that could not put it back may be the
// only copy of it: a second restore does not overwrite it.
void TstMaintenance::restoreLeavesAnOldCopyItKeptAlone()
{
    test::TestEnv env;
    addNote(env.db(), QStringLiteral("KD-1"));
    const QString backup = backupTo(env, QStringLiteral("good.dat"));
    addNote(env.db(), QStringLiteral("KD-2"));
    // This is the name under which a restore sets the old database aside, so the new restore finds
    // its place taken.
    const QString kept = env.path(QStringLiteral("db.mdb.before-restore"));
    test::writeFile(kept, QByteArray("the only copy"));
    const QString dbFile = appPath(QStringLiteral("db.mdb"));
    env.db().run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QByteArray before = test::hashOf(dbFile);

    HuiFuDB w;
    w.txtFilePath()->setText(backup);
    QTest::mouseClick(w.pushButton(copycmd::Start), Qt::LeftButton);
    const QString text = env.prompt.texts().last();
    // The message must give the path of the kept file, so that the user knows what stands in the
    // way and where it is.
    QVERIFY2(text.startsWith(QStringLiteral("恢复数据失败！,")) && text.contains(QDir::toNativeSeparators(kept)),
             qPrintable(text));
    QFile f(kept);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The restore stops without touching either file: the kept copy has its old contents, and the
    // live database is compared below.
    QCOMPARE(f.readAll(), QByteArray("the only copy"));
    env.db().run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QCOMPARE(test::hashOf(dbFile), before);
    QCOMPARE(notes(env.db()), 2);
}

void TstMaintenance::compactionReportsSizes()
{
    test::TestEnv env;
    // 200 notes of ten lines give 2000 detail rows, enough for the file size to differ visibly
    // once their space is released.
    for (int i = 0; i < 200; ++i)
        addNote(env.db(), QStringLiteral("KD-%1").arg(i), 10);
    // Deleting rows leaves free pages inside the file. Compaction is what gives them back.
    env.db().exec(QStringLiteral("DELETE FROM T_开单_明细"));
    // The window shows the size of db.mdb on disk, so what is still in the WAL has to be in that
    // file before it is measured.
    env.db().run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    YaSuoDB w;
    // Taken before the click, because the final message has to repeat the old size after the file
    // has shrunk.
    const QString before = size_text(appPath(QStringLiteral("db.mdb")));
    QCOMPARE(w.panel(compactpanel::Before)->text(), before);
    QVERIFY(w.panel(compactpanel::After)->text().isEmpty());
    // isHidden tells whether the panel itself was hidden. The window is never shown here, so
    // isVisible would be false for any panel.
    QVERIFY(w.panel(compactpanel::Busy)->isHidden());
    QTest::mouseClick(w.pushButton(compactcmd::Start), Qt::LeftButton);
    QCOMPARE(env.prompt.shown.size(), 1);
    // The message is put together from the same text as the After panel, so the two cannot
    // disagree.
    QCOMPARE(env.prompt.shown[0].text, QStringLiteral("数据库优化完毕！\r\n\r\n优化前为：") + before
                                           + QStringLiteral("  \r\n优化后为：") + w.panel(compactpanel::After)->text()
                                           + QStringLiteral("  "));
    // Compares the formatted texts, so the saving has to be large enough to show after rounding.
    QVERIFY(w.panel(compactpanel::After)->text() != before);
    QVERIFY(w.panel(compactpanel::Busy)->isHidden());
    verifyWorking(env);
}

// Creates the QApplication that the windows need and runs the private slots of the class; the moc
// include below serves the Q_OBJECT class defined in this source file.
QTEST_MAIN(TstMaintenance)
#include "tst_maintenance.moc"
