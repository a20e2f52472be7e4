// Restore and compaction at their edges: the order of the file operations
// that puts a new file in db.mdb's place, and a disk with no room left.
#include "SmallFileSystem.h"
#include "TestEnv.h"

#include "admin/BeiFen.h"
#include "admin/DatabaseRestore.h"
#include "admin/HuiFuDB.h"
#include "platform/db/Backup.h"
#include "platform/db/FileRules.h"
#include "platform/paths/AppFolder.h"
#include "services/MainModule.h"
#include "services/YaSuo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <sys/prctl.h>
#include <csignal>

using namespace orl;

namespace {

// Writes `count` notes with `lines` detail rows each in one transaction. The numbers run from
// prefix-0, so a second call on the same database needs another prefix to keep them distinct.
void addNotes(Database& db, int count, int lines = 5, const QString& prefix = QStringLiteral("KD"))
{
    Transaction tx(db);
    for (int n = 0; n < count; ++n) {
        const QString number = QStringLiteral("%1-%2").arg(prefix).arg(n);
        db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称, 数量) VALUES (?, ?, ?)"),
                {number, QStringLiteral("甲公司"), lines});
        // The 200-character remark gives the rows bulk: 100 notes of 5 lines carry 100,000
        // characters, enough for file sizes to matter in the full-disk tests.
        for (int i = 0; i < lines; ++i)
            db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品名称, 数量, 备注) VALUES (?, ?, 1, ?)"),
                    {number, QStringLiteral("螺丝%1").arg(i), QString(200, QLatin1Char('x'))});
    }
    tx.commit();
}

// The file operations of this process while it runs one step, as
// "unlink <path>", "flush-folder <path>", "flush <path>" and
// "rename <target>", in order: strace attached to the process, or, where
// strace is not installed, the steps the file rules report themselves.
class FileOperations {
public:
    // The step runs inside the constructor, so the record is complete once the object exists. ok()
    // is true only if the step ran and returned true.
    explicit FileOperations(const std::function<bool()>& step)
    {
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty()) {
            m_source = QStringLiteral("the file rules' own record (strace is not installed)");
            // One "released" report stands for two operations, so both sources yield the same kind
            // of list and the check need not know which one was used.
            setFileStepObserver([this](const QString& what, const QString& path) {
                // "released": connections closed, no side file left, folder flushed.
                if (what == QLatin1String("released"))
                    m_ops << QStringLiteral("unlink ") + path + QStringLiteral("-wal")
                          << QStringLiteral("flush-folder ") + QFileInfo(path).absolutePath();
                else if (what == QLatin1String("renamed"))
                    m_ops << QStringLiteral("rename ") + path;
            });
            m_ok = step();
            // The observer holds `this`, so it is taken out before the object can go away.
            setFileStepObserver({});
            return;
        }
        m_source = QStringLiteral("strace");
        // strace runs as a child of this process, and where the kernel lets only ancestors attach,
        // the process must first permit it.
        prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
        const QString out = m_dir.filePath(QStringLiteral("trace"));
        QProcess tracer;
        // -f follows every thread, and -s 4096 keeps long paths from being cut short, which would
        // make the comparisons with full paths fail.
        tracer.start(strace, {QStringLiteral("-f"), QStringLiteral("-s"), QStringLiteral("4096"), QStringLiteral("-o"), out,
                              QStringLiteral("-e"),
                              QStringLiteral("trace=open,openat,fsync,fdatasync,unlink,unlinkat,rename,renameat,renameat2"),
                              QStringLiteral("-p"), QString::number(QCoreApplication::applicationPid())});
        tracer.setReadChannel(QProcess::StandardError);
        QByteArray said;
        QDeadlineTimer attach(20000);
        // The step must wait until strace reports that it is attached, or its first operations
        // would be missing. The wait ends after 20 seconds or when strace exits.
        while (!said.contains("attached") && !attach.hasExpired() && tracer.state() != QProcess::NotRunning) {
            tracer.waitForReadyRead(100);
            said += tracer.readAllStandardError();
        }
        if (!said.contains("attached")) {
            // ok() stays false here, and the words of strace go into the source text, which the
            // failed check then prints.
            m_source = QStringLiteral("strace did not attach: ") + QString::fromLocal8Bit(said);
            return;
        }
        m_ok = step();
        ::kill(pid_t(tracer.processId()), SIGINT);
        // SIGINT makes strace detach and finish its output; the file is read only after that, so
        // the end of the trace is not lost.
        tracer.waitForFinished(20000);
        QFile f(out);
        if (f.open(QIODevice::ReadOnly))
            parse(QString::fromLocal8Bit(f.readAll()));
    }

    bool ok() const { return m_ok; }
    QStringList ops() const { return m_ops; }
    QString source() const { return m_source; }

    // The index of the first operation from `from` on that is `op`; -1 when none.
    int find(const QString& op, int from = 0) const
    {
        // A start of -1, the result of an earlier search that found nothing, is treated as 0.
        for (int i = std::max(from, 0); i < m_ops.size(); ++i)
            if (m_ops[i] == op)
                return i;
        return -1;
    }
    // Searches backwards and leaves out `before` itself, so it gives the nearest earlier match.
    int findLastBefore(const QString& op, int before) const
    {
        for (int i = before - 1; i >= 0; --i)
            if (m_ops[i] == op)
                return i;
        return -1;
    }

private:
    // A sync call names only a descriptor, so the opens are remembered to turn the number back
    // into a path. A reused number is simply overwritten by its latest open.
    void parse(const QString& trace)
    {
        // The result must be digits, so a failed open, which ends in -1, is not remembered.
        static const QRegularExpression open(QStringLiteral("open(?:at)?\\((?:AT_FDCWD, )?\"([^\"]+)\", ([^)]*)\\) = (\\d+)"));
        static const QRegularExpression sync(QStringLiteral("f(?:data)?sync\\((\\d+)"));
        // The result is not looked at, so an unlink that finds no file is listed too. A rename, in
        // contrast, counts only with result 0.
        static const QRegularExpression unlink(QStringLiteral("unlink(?:at)?\\((?:AT_FDCWD, )?\"([^\"]+)\""));
        static const QRegularExpression rename(
            QStringLiteral("rename(?:at2?)?\\((?:AT_FDCWD, )?\"[^\"]+\", (?:AT_FDCWD, )?\"([^\"]+)\".*= 0"));
        // Descriptor to path, with true for one opened as a directory; this separates
        // "flush-folder" from "flush".
        std::map<int, std::pair<QString, bool>> fds;
        for (const QString& line : trace.split(QLatin1Char('\n'))) {
            if (const auto m = open.match(line); m.hasMatch()) {
                fds[m.captured(3).toInt()] = {m.captured(1), m.captured(2).contains(QLatin1String("O_DIRECTORY"))};
            } else if (const auto m = sync.match(line); m.hasMatch()) {
                const auto it = fds.find(m.captured(1).toInt());
                // A descriptor opened before strace attached has no known path, and its sync is
                // left out.
                if (it != fds.end())
                    m_ops << (it->second.second ? QStringLiteral("flush-folder ") : QStringLiteral("flush "))
                                 + QDir::cleanPath(it->second.first);
            } else if (const auto m = unlink.match(line); m.hasMatch()) {
                m_ops << QStringLiteral("unlink ") + QDir::cleanPath(m.captured(1));
            } else if (const auto m = rename.match(line); m.hasMatch()) {
                m_ops << QStringLiteral("rename ") + QDir::cleanPath(m.captured(1));
            }
        }
    }

    QTemporaryDir m_dir;
    QStringList m_ops;
    QString m_source;
    bool m_ok = false;
};

// Between the log's removal and the rename over db.mdb the folder is
// flushed: a log that came back after a power cut would be applied to the
// new file.
void verifyFolderFlushedBetween(const FileOperations& trace, const QString& dbFile)
{
    const QString where = trace.source() + QStringLiteral(": ") + trace.ops().join(QStringLiteral(" | "));
    QVERIFY2(trace.ok(), qPrintable(where));
    const int renamed = trace.find(QStringLiteral("rename ") + dbFile);
    // Index 0 is refused as well as -1, since the log's removal and the flush must come before the
    // rename.
    QVERIFY2(renamed > 0, qPrintable(where));
    // The last removal before the rename counts, as the log may be unlinked more than once. The
    // order unlink, flush-folder, rename passes; unlink, rename, flush-folder fails.
    const int logGone = trace.findLastBefore(QStringLiteral("unlink ") + dbFile + QStringLiteral("-wal"), renamed);
    QVERIFY2(logGone >= 0, qPrintable(where));
    const int flushed = trace.find(QStringLiteral("flush-folder ") + QFileInfo(dbFile).absolutePath(), logGone);
    QVERIFY2(flushed > logGone && flushed < renamed, qPrintable(where));
}

int notes(Database& db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM T_开单_主信息")).toInt();
}

// The folder and the database at its current bytes (the log folded in).
QByteArray settledHash(const QString& dbFile)
{
    // Recent changes may still sit in the log. The checkpoint moves them into the file and empties
    // the log, so equal hashes mean equal content and not just an equal main file.
    conn().run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return test::hashOf(dbFile);
}

} // namespace

// The first two tests run a real replacement under FileOperations and check the order of its
// steps. The others place the program folder on a small, filled disk and check that a failure
// leaves the old database in use.
class TstReplacementFaults : public QObject {
    Q_OBJECT
private slots:
    void restoreFlushesTheFolderBeforeTheRename();
    void compactionFlushesTheFolderBeforeTheRename();
    void restoreOntoAFullDisk_data();
    void restoreOntoAFullDisk();
    void compactionOnAFullDisk();
};

void TstReplacementFaults::restoreFlushesTheFolderBeforeTheRename()
{
    test::TestEnv env;
    addNotes(env.db(), 3);
    const QString backup = env.path(QStringLiteral("b.dat"));
    QString error;
    QVERIFY(backupDatabase(env.db(), backup, &error));
    // These 20 notes exist only after the backup, so the final count of 3 shows that the restore
    // really took effect.
    addNotes(env.db(), 20, 5, QStringLiteral("LATER"));
    const QString dbFile = QFileInfo(appPath(QStringLiteral("db.mdb"))).absoluteFilePath();
    // With an empty log the test would say little: the danger is old log content being applied to
    // the new file.
    QVERIFY(QFileInfo(dbFile + QStringLiteral("-wal")).size() > 0);

    const FileOperations trace([&] { return restoreDatabase(backup, dbFile, [] { return conn_access(); }, &error); });
    verifyFolderFlushedBetween(trace, dbFile);
    QCOMPARE(notes(env.db()), 3);
}

void TstReplacementFaults::compactionFlushesTheFolderBeforeTheRename()
{
    test::TestEnv env;
    addNotes(env.db(), 200);
    // Removing 1,000 detail rows leaves free space for the compaction to reclaim, while the 200
    // main rows stay to be counted.
    env.db().exec(QStringLiteral("DELETE FROM T_开单_明细"));
    const QString dbFile = QFileInfo(appPath(QStringLiteral("db.mdb"))).absoluteFilePath();
    QVERIFY(QFileInfo(dbFile + QStringLiteral("-wal")).size() > 0);

    CompactResult r;
    // The status is part of the step's result, so a call that succeeds without having compacted
    // does not pass.
    const FileOperations trace([&] { return yasuo(dbFile, QString(), &r) && r.status == CompactResult::Compacted; });
    verifyFolderFlushedBetween(trace, dbFile);
    QCOMPARE(notes(env.db()), 200);
}

void TstReplacementFaults::restoreOntoAFullDisk_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("room");
    // No room for the copy; room for the copy but not for bringing an
    // older backup up to date.
    QTest::newRow("no room for the copy") << "2.4" << 16 * 1024;
    // -1 has the test work out the room from the backup's size, which is known only once the file
    // is written.
    QTest::newRow("no room to bring it up to date") << "" << -1;
}

// The program folder on a small disk: the restore says the disk is full,
// naming the folder, and db.mdb and the folder stay as they were.
void TstReplacementFaults::restoreOntoAFullDisk()
{
    QFETCH(QString, version);
    QFETCH(int, room);
    test::SmallFileSystem disk(8 * 1024 * 1024);
    if (!disk.ok())
        QSKIP(qPrintable(disk.skipReason()));
    test::TestEnv env(false);
    // Set before conn_access(), so that the connection opens the database on the small disk.
    qputenv("ORLESKNOTE_HOME", QFile::encodeName(disk.path()));
    const QString dbFile = disk.path(QStringLiteral("db.mdb"));
    const QString backup = env.path(QStringLiteral("chosen.dat"));
    if (version.isEmpty()) {
        test::writeOldDatabase(backup, version);
        Database old(QStringLiteral("old"));
        QVERIFY(old.open(backup));
        addNotes(old, 100);
        // Leaving WAL mode folds the log into the main file, so the backup is complete as a single
        // file.
        old.run(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } else {
        const auto fresh = test::freshDatabase(backup);
        addNotes(*fresh, 100);
        fresh->run(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    {
        const auto live = test::freshDatabase(dbFile);
        // Two notes here against 100 in the backup: the count at the end tells which database is
        // in place.
        addNotes(*live, 2, 1, QStringLiteral("LIVE"));
    }
    QVERIFY(conn_access());
    // Room for the copy itself, but not for what the migration adds.
    const qint64 leave = room >= 0 ? room : QFileInfo(backup).size() + 8 * 1024;
    // The disk is filled only after the connection is open, so that opening does not itself run
    // out of room.
    QVERIFY(disk.fill(leave));
    const QByteArray before = settledHash(dbFile);

    HuiFuDB w;
    w.txtFilePath()->setText(backup);
    QTest::mouseClick(w.pushButton(copycmd::Start), Qt::LeftButton);
    const QStringList texts = env.prompt.texts();
    QVERIFY2(texts.size() == 2 && texts[1].startsWith(QStringLiteral("恢复数据失败！,磁盘空间不足")),
             qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY2(texts[1].contains(QDir::toNativeSeparators(disk.path())), qPrintable(texts[1]));
    // A full disk must not be reported as a bad backup, or the user would give up a good file.
    QVERIFY(!texts[1].contains(QStringLiteral("不是本软件的数据库备份")));
    QVERIFY(conn().isOpen());
    QCOMPARE(settledHash(dbFile), before);
    QCOMPARE(notes(conn()), 2);
    QStringList files = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The open connection may keep these two side files, so they are ignored. Anything else beyond
    // the database and the filler, such as a partial copy, fails the comparison.
    files.removeAll(QStringLiteral("db.mdb-wal"));
    files.removeAll(QStringLiteral("db.mdb-shm"));
    QCOMPARE(files, (QStringList{QStringLiteral("db.mdb"), QStringLiteral("filler")}));
    // Closed before `disk` is destroyed, so that this connection holds no file open on it.
    conn().close();
}

void TstReplacementFaults::compactionOnAFullDisk()
{
    test::SmallFileSystem disk(8 * 1024 * 1024);
    if (!disk.ok())
        QSKIP(qPrintable(disk.skipReason()));
    test::TestEnv env(false);
    qputenv("ORLESKNOTE_HOME", QFile::encodeName(disk.path()));
    const QString dbFile = disk.path(QStringLiteral("db.mdb"));
    {
        const auto live = test::freshDatabase(dbFile);
        addNotes(*live, 300);
        // The comparison goes by text, not number: 'KD-16' and 'KD-2' are greater than 'KD-150'
        // and lose their lines, while 'KD-100' keeps them. 59 notes keep theirs, 295 rows with
        // 59,000 characters of remarks, well over the 16 KiB left free below.
        live->exec(QStringLiteral("DELETE FROM T_开单_明细 WHERE 送货单号 > 'KD-150'"));
    }
    QVERIFY(conn_access());
    QVERIFY(disk.fill(16 * 1024));
    const QByteArray before = settledHash(dbFile);

    CompactResult r;
    QVERIFY(!yasuo(dbFile, QString(), &r));
    QCOMPARE(r.status, CompactResult::Failed);
    QCOMPARE(env.prompt.shown.size(), 1);
    const QString text = env.prompt.last()->text;
    QVERIFY2(text.startsWith(QStringLiteral("磁盘空间不足")) && text.contains(QDir::toNativeSeparators(disk.path())),
             qPrintable(text));
    QCOMPARE(env.prompt.last()->icon, Prompt::Exclamation);
    QVERIFY(conn().isOpen());
    QCOMPARE(settledHash(dbFile), before);
    // A leftover work file would go on taking up space on a disk that is already full.
    QVERIFY(!QFileInfo::exists(disk.path(QStringLiteral("Temporal.mdb"))));
    conn().close();
}

QTEST_MAIN(TstReplacementFaults)
#include "tst_replacementfaults.moc"
