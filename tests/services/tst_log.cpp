/*
 * Checks the daily log, in which each call appends one GBK line to Log/yyyyMMdd.log in the
 * environment's folder and creates that folder when first needed. writeLogAt takes the time as an
 * argument, so whole files can be compared byte for byte, whereas write_log uses the clock and is
 * checked only at its start and end. Failed writes must stay silent.
 */
#include "TestEnv.h"

#include "platform/text/Gbk.h"
#include "services/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace orl;

namespace {
// A missing file yields a marker text rather than nothing, so it differs from an empty file;
// writeLogUsesToday depends on this.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}
// Without a zone in the text the time is local, so the date and hour in the expected lines match
// what is written here.
QDateTime at(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); }
} // namespace

class TstLog : public QObject {
    Q_OBJECT
private slots:
    void twoEntriesOneDay()
    {
        test::TestEnv env(false);
        QVERIFY(!QFileInfo::exists(env.path(QStringLiteral("Log")))); // created on first use
        QVERIFY(writeLogAt(at("2024-03-05T09:08:07"), QStringLiteral("SongHuoDan2"),
                           QStringLiteral("grid_KeyDown"), QStringLiteral("行=3 列=数量 啊")));
        // The second call must append to the same file. Its null detail still leaves the empty
        // brackets in the line.
        QVERIFY(writeLogAt(at("2024-03-05T23:59:59"), QStringLiteral("SongHuoDan2"),
                           QStringLiteral("save_temp"), QString()));
        const QString file = env.path(QStringLiteral("Log/20240305.log"));
        // Any time within the day leads to the same file; noon is used here, between the two
        // entries.
        QCOMPARE(logFilePath(at("2024-03-05T12:00:00")), file);
        const QByteArray expected =
            QByteArray("Log:SongHuoDan2, grid_KeyDown [") + toGbk(QStringLiteral("行=3 列=数量 啊"))
            + QByteArray("] [2024-03-05 09:08:07]\r\n")
            + QByteArray("Log:SongHuoDan2, save_temp [] [2024-03-05 23:59:59]\r\n");
        QCOMPARE(readAll(file), expected);
        QVERIFY(readAll(file).contains(QByteArray::fromHex("b0a1"))); // 啊 in GBK, not UTF-8
        QVERIFY(env.prompt.shown.isEmpty());
    }

    void newDayNewFile()
    {
        test::TestEnv env(false);
        writeLogAt(at("2024-12-31T23:59:59"), QStringLiteral("F"), QStringLiteral("p"), QStringLiteral("a"));
        // One second later but past midnight, so the file name has to come from the date handed
        // in, not from the clock.
        writeLogAt(at("2025-01-01T00:00:00"), QStringLiteral("F"), QStringLiteral("p"), QStringLiteral("b"));
        QCOMPARE(readAll(env.path(QStringLiteral("Log/20241231.log"))),
                 QByteArray("Log:F, p [a] [2024-12-31 23:59:59]\r\n"));
        QCOMPARE(readAll(env.path(QStringLiteral("Log/20250101.log"))),
                 QByteArray("Log:F, p [b] [2025-01-01 00:00:00]\r\n"));
    }

    void writeLogUsesToday()
    {
        test::TestEnv env(false);
        // Taken on both sides of the call, because the entry may fall on either day when the test
        // runs around midnight.
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(write_log(QStringLiteral("F"), QStringLiteral("p"), QStringLiteral("d"), QStringLiteral("x"),
                          QStringLiteral("y")));
        const QDateTime after = QDateTime::currentDateTime();
        QByteArray content = readAll(logFilePath(before));
        if (content == "<missing>") // the day changed during the call
            content = readAll(logFilePath(after));
        QVERIFY(content.startsWith("Log:F, p [d] ["));
        QVERIFY(content.endsWith("]\r\n"));
        // A single line feed means a single entry, even with the two extra arguments.
        QCOMPARE(content.count('\n'), 1);
    }

    // The Log folder cannot be made, or the day's file cannot be opened: the
    // entry is lost, nothing is shown, the caller carries on.
    void unwritableLosesEntrySilently()
    {
        {
            test::TestEnv env(false);
            QFile blocker(env.path(QStringLiteral("Log")));
            QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
            blocker.close();
            // True does not promise a stored line here: the folder could not be made, and the
            // blocking file is still empty afterwards.
            QVERIFY(writeLogAt(at("2024-03-05T10:00:00"), QStringLiteral("F"), QStringLiteral("p"),
                               QStringLiteral("d")));
            QVERIFY(QFileInfo(env.path(QStringLiteral("Log"))).isFile());
            QCOMPARE(QFileInfo(env.path(QStringLiteral("Log"))).size(), 0);
            QVERIFY(env.prompt.shown.isEmpty());
        }
        {
            test::TestEnv env(false);
            // This time the Log folder exists, and it is opening the day's file that fails.
            QVERIFY(QDir(env.folder()).mkpath(QStringLiteral("Log/20240305.log"))); // a folder with the file's name
            QVERIFY(writeLogAt(at("2024-03-05T10:00:00"), QStringLiteral("F"), QStringLiteral("p"),
                               QStringLiteral("d")));
            QVERIFY(QFileInfo(env.path(QStringLiteral("Log/20240305.log"))).isDir());
            QVERIFY(env.prompt.shown.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TstLog)
#include "tst_log.moc"
