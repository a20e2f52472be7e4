/*
 * Exercises the folder helpers against real temporary folders: creating nested levels, telling a
 * missing path, a file and a folder apart, warning about an unsuitable path, and filling
 * placeholders in a text. Where a slot has a partner ending in _data, Qt Test runs the partner
 * first and then the slot once for each row, which QFETCH reads by column name. Files live in a
 * QTemporaryDir that is deleted when the slot returns. Warnings are not seen on screen but read
 * back from the list env.prompt.shown.
 */
#include "TestEnv.h"

#include "services/FolderServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace orl;

namespace {
// QVERIFY leaves only this helper when it fails: the test is marked as failed, but the calling
// slot runs on without the file. The one byte reaches the disk when f is destroyed at the closing
// brace.
void touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}
} // namespace

class TstFolders : public QObject {
    Q_OBJECT
private slots:
    void makeDirTreeExisting()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("a/b"));
        // Taken after the setup and before the call, because adding or removing an entry in a
        // would change its modification time.
        const QDateTime before = QFileInfo(dir.filePath(QStringLiteral("a"))).lastModified();
        QVERIFY(MakeDirTree(dir.filePath(QStringLiteral("a/b"))));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("a"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("b")});
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("a"))).lastModified(), before);
    }

    void makeDirTreeThreeLevels_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("slashes") << "x/y/z";
        QTest::newRow("backslashes") << "x\\y\\z";
        QTest::newRow("trailing separator") << "x/y/z/";
        QTest::newRow("doubled separators") << "x//y/z";
        // Narrow literals are read as UTF-8 when they become a QString, so this source has to stay
        // saved as UTF-8.
        QTest::newRow("Chinese") << "模板/下载/z";
    }
    void makeDirTreeThreeLevels()
    {
        QTemporaryDir dir;
        QFETCH(QString, relative);
        const QString path = dir.path() + QLatin1Char('/') + relative;
        QVERIFY(create_Folder(path));
        // Qt takes the slash as separator on every platform, the backslash only on Windows. The
        // row x\y\z is therefore looked up as x/y/z, which fails if a single folder with
        // backslashes in its name was made.
        QString normal = relative;
        normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QVERIFY(QFileInfo(dir.filePath(normal)).isDir());
        QVERIFY(create_Folder(path)); // again: nothing to do, still true
    }

    // A level that cannot be created answers false; the levels before it stay.
    void createFolderFailure()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("a"));
        touch(dir.filePath(QStringLiteral("a/file")));
        // Level a exists and a/file is a plain file, so b cannot be made below it. The next check
        // makes sure that file was not replaced by a folder.
        QVERIFY(!create_Folder(dir.filePath(QStringLiteral("a/file/b/c"))));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("a/file"))).isFile());
        // An existing path is not enough for true; it has to be a folder. The same holds with a
        // trailing separator in the next call.
        QVERIFY(!create_Folder(dir.filePath(QStringLiteral("a/file"))));
        QVERIFY(!create_Folder_by_api(dir.filePath(QStringLiteral("a/file/"))));
        QVERIFY(!MakeDirTree(dir.filePath(QStringLiteral("a/file/b"))));
        // A name too long for the file system fails after the level before it was made.
        QVERIFY(!create_Folder(dir.filePath(QStringLiteral("a/new/") + QString(300, QLatin1Char('n')))));
        // Folder a/new did not exist before the call, so finding it shows that levels are made one
        // after another and are not rolled back.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("a/new"))).isDir());
        QVERIFY(!MakeDirTree(QString()));
        QVERIFY(!create_Folder(QString()));
    }

    // The expected numbers are 0 for nothing suitable, 1 for a file and 2 for a folder. A trailing
    // separator asks for a folder, so f.txt/ gives 0 although f.txt exists, while d/ still gives
    // 2.
    void pathType_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("type");
        QTest::newRow("missing") << "nothing" << 0;
        QTest::newRow("file") << "f.txt" << 1;
        QTest::newRow("folder") << "d" << 2;
        QTest::newRow("file with trailing separator") << "f.txt/" << 0;
        QTest::newRow("file with trailing backslash") << "f.txt\\" << 0;
        QTest::newRow("folder with trailing separator") << "d/" << 2;
    }
    void pathType()
    {
        test::TestEnv env(false);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("d"));
        touch(dir.filePath(QStringLiteral("f.txt")));
        QFETCH(QString, relative);
        QFETCH(int, type);
        QCOMPARE(getPathType(dir.path() + QLatin1Char('/') + relative), type);
        // The root consists of its separator alone; stripping trailing separators without care
        // would turn it into an empty path.
        QCOMPARE(getPathType(QStringLiteral("/")), 2);
        QVERIFY(env.prompt.shown.isEmpty()); // kind 0 never warns
    }

    void pathTypeWarnings_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("message"); // %1 = the path; empty: no warning
        QTest::newRow("missing folder") << "nothing" << 2 << ""
                                        << "%1\r\n文件夹不存在或不是一个合法的文件夹名！";
        QTest::newRow("folder wanted as file") << "d" << 1 << ""
                                               << "%1\r\n文件不存在或不是一个合法的文件名！";
        // Kind 7 gets the same text as kind 1, so a value outside the known kinds still produces a
        // file warning.
        QTest::newRow("kind above 3 is file") << "d" << 7 << ""
                                              << "%1\r\n文件不存在或不是一个合法的文件名！";
        QTest::newRow("either, missing, extra line") << "nothing" << 3 << "请重新选择"
            << "%1\r\n文件或文件夹不存在或不是一个合法的文件或文件夹名！\r\n请重新选择";
        QTest::newRow("empty path") << "" << 1 << "" << "请指定文件。";
        QTest::newRow("file fits") << "f.txt" << 1 << "" << "";
        QTest::newRow("folder fits either") << "d" << 3 << "" << "";
    }
    void pathTypeWarnings()
    {
        test::TestEnv env(false);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("d"));
        touch(dir.filePath(QStringLiteral("f.txt")));
        QFETCH(QString, relative);
        QFETCH(int, kind);
        QFETCH(QString, extra);
        QFETCH(QString, message);
        // The empty row must pass a truly empty path. Joined like the others it would name the
        // temporary folder itself, which exists.
        const QString path = relative.isEmpty() ? QString() : dir.path() + QLatin1Char('/') + relative;
        getPathType(path, kind, extra);
        if (message.isEmpty()) {
            QVERIFY(env.prompt.shown.isEmpty());
            return;
        }
        QCOMPARE(env.prompt.shown.size(), 1);
        // The text for an empty path has no %1. Calling arg on it would make Qt print a runtime
        // warning, hence the choice.
        QCOMPARE(env.prompt.shown.first().text, message.contains(QLatin1String("%1")) ? message.arg(path) : message);
        QCOMPARE(env.prompt.shown.first().icon, Prompt::Exclamation);
    }

    void replaceHolder_data()
    {
        QTest::addColumn<QString>("text");
        // A flat list of placeholder and value in turn, so {"%a", "1", "%b", "2"} holds two pairs.
        QTest::addColumn<QStringList>("pairs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every occurrence") << "|1不存在或不是一个合法的|1名！" << QStringList{"|1", "文件夹"}
                                          << "文件夹不存在或不是一个合法的文件夹名！";
        QTest::newRow("two pairs") << "%a-%b-%a" << QStringList{"%a", "1", "%b", "2"} << "1-2-1";
        QTest::newRow("value holds its placeholder") << "a|1b|1" << QStringList{"|1", "x|1y"}
                                                     << "ax|1ybx|1y";
        // Inserted text is not searched again by later pairs. Replacing pair after pair over the
        // whole text would give "%b %b" and then "B B" instead of "%b B".
        QTest::newRow("value holds another placeholder") << "%a %b" << QStringList{"%a", "%b", "%b", "B"}
                                                         << "%b B";
        QTest::newRow("placeholder grows with its value") << "aa" << QStringList{"a", "aa"} << "aaaa";
        QTest::newRow("no placeholder") << "text" << QStringList{"|1", "x"} << "text";
        // Replacing an empty string with QString::replace would insert the value between all
        // characters. The pair is skipped and the following one still applies.
        QTest::newRow("empty placeholder ignored") << "abc" << QStringList{"", "x", "b", "B"} << "aBc";
        QTest::newRow("trailing placeholder ignored") << "a|1" << QStringList{"|1"} << "a|1";
        QTest::newRow("no pairs") << "a|1" << QStringList{} << "a|1";
    }
    void replaceHolder()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pairs);
        QFETCH(QString, expected);
        QCOMPARE(ReplaceHolder(text, pairs), expected);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include that follows
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstFolders)
#include "tst_folders.moc"
