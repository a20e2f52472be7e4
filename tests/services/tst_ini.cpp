// The INI reader/writer and the version record written to update.ini.
#include "TestEnv.h"

#include "platform/db/FileRules.h"
#include "platform/report/Report.h"
#include "platform/text/Gbk.h"
#include "platform/text/IniFile.h"
#include "services/FolderServices.h"
#include "services/VersionInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace orl;

namespace {
// A file that cannot be opened gives the same empty array as an empty file. Comparisons with
// non-empty expected bytes fail in both cases.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}
// Opened without the Text flag, so line ends are stored exactly as given on each platform. A
// failed open ends only this helper; the calling test continues.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

// The tests climb in three steps: IniFile on bytes in memory, write_update_ini on a file in the
// environment's folder, and save_version_info, which takes the database version from a table. The
// last group compares version texts and touches no file.
class TstIni : public QObject {
    Q_OBJECT
private slots:
    void readsValuesWithoutCase();
    void editsKeepOtherBytes_data();
    void editsKeepOtherBytes();
    void newFileIsGbkInKeyOrder();
    void unchangedVersionsLeaveFileUntouched();
    void missingDatabaseVersionRemovesKey();
    void saveLeavesNoTemporaryFiles();
    void everyReplacingWriteIsDurable_data();
    void everyReplacingWriteIsDurable();
    void saveVersionInfoReadsVersionTable();
    void databaseVersionOfBrokenDatabase();
    void compareVersions_data();
    void compareVersions();
};

void TstIni::readsValuesWithoutCase()
{
    IniFile ini;
    // One key stands before the first section, one name and value are surrounded by blanks, and
    // one value is quoted. Unquoted blanks are trimmed, giving "2.2.969", while quotes keep the
    // inner blanks, giving " a b ".
    ini.setContents(toGbk(QStringLiteral("; comment\r\nkey=outside\r\n[version]\r\n  程序版本号 =  2.2.969  \r\n"
                                         "Quoted=\" a b \"\r\n[Other]\r\nKEY=x\r\n")));
    // This form returns an optional, so an absent key can be told from one with an empty value.
    // The form with a third argument returns that text instead when the key is absent.
    QCOMPARE(ini.value(QStringLiteral("VERSION"), QStringLiteral("程序版本号")), std::optional<QString>(QStringLiteral("2.2.969")));
    QCOMPARE(ini.value(QStringLiteral("Version"), QStringLiteral("quoted")), std::optional<QString>(QStringLiteral(" a b ")));
    QCOMPARE(ini.value(QStringLiteral("other"), QStringLiteral("key")), std::optional<QString>(QStringLiteral("x")));
    // Keys belong to their own section only; lines before any section are none.
    QVERIFY(!ini.value(QStringLiteral("Version"), QStringLiteral("key")).has_value());
    QVERIFY(!ini.value(QStringLiteral("Missing"), QStringLiteral("key")).has_value());
    QCOMPARE(ini.value(QStringLiteral("Missing"), QStringLiteral("key"), QStringLiteral("d")), QStringLiteral("d"));
    // Filling the object with setContents and reading from it are not edits.
    QVERIFY(!ini.isModified());
}

// Every edit changes only the line it concerns; comments, other sections,
// other keys and the file's line ends stay byte for byte.
void TstIni::editsKeepOtherBytes_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("op"); // set:key=value or del:key (section Version)
    QTest::addColumn<QString>("after");

    // The section is found as [VERSION] although the test asks for Version, and the LF line ends
    // stay because only the text after the equals sign is exchanged.
    QTest::newRow("replace in place, LF file, key spelled otherwise")
        << "[Other]\nA=1\n[VERSION]\n; note\n程序版本号=1.0.0\nforeign=7\n[Tail]\nB=2\n"
        << "set:程序版本号=2.2.969"
        << "[Other]\nA=1\n[VERSION]\n; note\n程序版本号=2.2.969\nforeign=7\n[Tail]\nB=2\n";
    // The file's own spelling MyKey survives; the spelling used by the caller serves only for the
    // lookup.
    QTest::newRow("case of key differs")
        << "[Version]\r\nMyKey=1\r\n" << "set:mykey=2" << "[Version]\r\nMyKey=2\r\n";
    // The new line goes behind foreign=7 and ahead of the blank line, so the gap between the
    // sections stays where it was.
    QTest::newRow("append after last key, before blank lines")
        << "[Version]\r\nforeign=7\r\n\r\n[Other]\r\nA=1\r\n" << "set:数据库版本=2.4"
        << "[Version]\r\nforeign=7\r\n数据库版本=2.4\r\n\r\n[Other]\r\nA=1\r\n";
    // The open last line has to be ended first, or the header would be glued to it as
    // A=1[Version]. The added lines follow the CRLF already used in the file.
    QTest::newRow("new section at end of file without final line end")
        << "[Other]\r\nA=1" << "set:程序版本号=2.2.969"
        << "[Other]\r\nA=1\r\n[Version]\r\n程序版本号=2.2.969\r\n";
    // The end of the file keeps its form: A=1 gains a line end as separator, and B=2 is left
    // without one, as A=1 was before.
    QTest::newRow("append to last section without final line end")
        << "[Version]\r\nA=1" << "set:B=2" << "[Version]\r\nA=1\r\nB=2";
    QTest::newRow("remove key, others stay")
        << "[Version]\r\n程序版本号=2.2.969\r\n数据库版本=2.3\r\nforeign=7\r\n" << "del:数据库版本"
        << "[Version]\r\n程序版本号=2.2.969\r\nforeign=7\r\n";
    QTest::newRow("remove absent key changes nothing")
        << "[Version]\nforeign=7" << "del:数据库版本" << "[Version]\nforeign=7";
    // The comparison uses the trimmed value, so "2.2.969" equals what is stored and the blanks
    // around it are not tidied away.
    QTest::newRow("same value changes nothing")
        << "[Version]\n程序版本号 = 2.2.969 \n" << "set:程序版本号=2.2.969" << "[Version]\n程序版本号 = 2.2.969 \n";
}

void TstIni::editsKeepOtherBytes()
{
    QFETCH(QString, before);
    QFETCH(QString, op);
    QFETCH(QString, after);
    IniFile ini;
    ini.setContents(toGbk(before));
    // Both prefixes, set: and del:, are four characters long, so one cut serves either operation.
    const QString body = op.mid(4);
    if (op.startsWith(QLatin1String("set:"))) {
        // Splits at the first equals sign, so a value in a row may itself contain one.
        const int eq = body.indexOf(QLatin1Char('='));
        ini.setValue(QStringLiteral("Version"), body.left(eq), body.mid(eq + 1));
    } else {
        ini.removeKey(QStringLiteral("Version"), body);
    }
    // The decoded text is compared first because it is readable in a failure report; the byte
    // comparison after it also catches a difference that decoding would hide.
    QCOMPARE(fromGbk(ini.contents()), after);
    QCOMPARE(ini.contents(), toGbk(after));
    // The flag must follow the real effect, not the call: it stays false in the two rows where
    // before equals after.
    QCOMPARE(ini.isModified(), before != after);
}

void TstIni::newFileIsGbkInKeyOrder()
{
    test::TestEnv env(false);
    const QString path = env.path(QStringLiteral("update.ini"));
    // No path is passed here, and the record is expected in the environment's folder as
    // update.ini.
    QVERIFY(write_update_ini(QStringLiteral("2.2.969"), QStringLiteral("2.4")));
    const QByteArray bytes = readAll(path);
    // With no earlier file to copy line ends from, CRLF is used, and the program version comes
    // before the database version.
    const QByteArray expected = toGbk(QStringLiteral("[Version]\r\n程序版本号=2.2.969\r\n数据库版本=2.4\r\n"));
    QCOMPARE(bytes, expected);
    // GBK, not UTF-8: 程 is 0xB3 0xCC.
    QVERIFY(bytes.contains(QByteArray("\xB3\xCC")));
    QVERIFY(!bytes.contains(QStringLiteral("程").toUtf8()));
}

void TstIni::unchangedVersionsLeaveFileUntouched()
{
    test::TestEnv env(false);
    const QString path = env.path(QStringLiteral("update.ini"));
    // LF line ends, a foreign section and a foreign key are all things a rebuilt file would
    // probably lose, so equal bytes mean more here than with a plain record.
    writeAll(path, toGbk(QStringLiteral("[Updater]\nurl=http://127.0.0.1/\n[Version]\n程序版本号=2.2.969\n"
                                        "数据库版本=2.4\nforeign=保留\n")));
    const QByteArray before = readAll(path);
    // Equal bytes alone would not reveal a rewrite with the same content. With the file dated
    // three days back, a rewrite would show as a current time.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        // ReadWrite opens without truncating, and setFileTime needs an open file. The block closes
        // it before write_update_ini looks at the path.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    QVERIFY(write_update_ini(QStringLiteral("2.2.969"), QStringLiteral("2.4")));
    QCOMPARE(readAll(path), before);
    // Compared in whole seconds, since file systems keep modification times with differing
    // precision.
    QCOMPARE(QFileInfo(path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    // A changed database version replaces only its value; foreign keys stay.
    QVERIFY(write_update_ini(QStringLiteral("2.2.969"), QStringLiteral("2.5")));
    QCOMPARE(fromGbk(readAll(path)),
             QStringLiteral("[Updater]\nurl=http://127.0.0.1/\n[Version]\n程序版本号=2.2.969\n数据库版本=2.5\nforeign=保留\n"));
}

void TstIni::missingDatabaseVersionRemovesKey()
{
    test::TestEnv env(false);
    const QString path = env.path(QStringLiteral("update.ini"));
    writeAll(path, toGbk(QStringLiteral("[Version]\r\n程序版本号=2.2.900\r\n数据库版本=2.3\r\nforeign=1\r\n")));
    // An absent version removes the key, so the file does not go on naming 2.3 for a database
    // whose version is unknown.
    QVERIFY(write_update_ini(QStringLiteral("2.2.969"), std::nullopt));
    QCOMPARE(fromGbk(readAll(path)), QStringLiteral("[Version]\r\n程序版本号=2.2.969\r\nforeign=1\r\n"));

    // A new file does not get the key; an empty text does write it.
    QFile::remove(path);
    QVERIFY(write_update_ini(QStringLiteral("2.2.969"), std::nullopt));
    QCOMPARE(fromGbk(readAll(path)), QStringLiteral("[Version]\r\n程序版本号=2.2.969\r\n"));
    // Passed as an optional, QString() counts as a present value even though the string is null,
    // so the key is written with nothing after the equals sign.
    QVERIFY(write_update_ini(QStringLiteral("2.2.969"), QString()));
    QCOMPARE(fromGbk(readAll(path)), QStringLiteral("[Version]\r\n程序版本号=2.2.969\r\n数据库版本=\r\n"));
}

void TstIni::saveLeavesNoTemporaryFiles()
{
    test::TestEnv env(false);
    const QString path = env.path(QStringLiteral("a.ini"));
    IniFile ini;
    // Nothing has written a.ini yet, and load still answers true: a file that does not exist
    // counts as an empty one.
    QVERIFY(ini.load(path));
    ini.setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    QVERIFY(ini.save(path));
    // Hidden is needed because the temporary files start with a dot, and Unix listings leave such
    // names out otherwise.
    QCOMPARE(QDir(env.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.ini")});
    // A folder that does not exist cannot be written; the caller learns it.
    QString error;
    QVERIFY(!ini.save(env.path(QStringLiteral("missing/a.ini")), &error));
}

// Each writer that replaces a file the program keeps (update.ini, the other
// settings files, templates and pictures beside it) ends the same way: the
// new file flushed, renamed over the old one, the folder flushed, and nothing
// else left beside it.
void TstIni::everyReplacingWriteIsDurable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");
    // Two states times four names give eight rows, each labelled by addRow with its name and
    // state.
    for (const bool existing : {false, true}) {
        const char* state = existing ? "over an earlier file" : "new file";
        for (const char* name : {"update.ini", "vip.ini", "printer", "report.grf"})
            QTest::addRow("%s, %s", name, state) << QString::fromLatin1(name) << existing;
    }
}

void TstIni::everyReplacingWriteIsDurable()
{
    QFETCH(QString, name);
    QFETCH(bool, existing);
    test::TestEnv env(false);
    const QString file = env.path(name);
    const QByteArray earlier = "earlier content, longer than what replaces it\r\n";
    if (existing)
        writeAll(file, earlier);
    QStringList steps;
    // The lambda holds a reference to the local list and records entries such as "renamed"
    // followed by a blank and the path. It is installed after the earlier file was written, so
    // that the setup leaves no steps in the list.
    setFileStepObserver([&steps](const QString& step, const QString& path) { steps << step + QLatin1Char(' ') + path; });
    bool saved = false;
    if (name == QLatin1String("update.ini")) {
        saved = write_update_ini(QStringLiteral("2.2.969"), QStringLiteral("2.4"), file);
    } else if (name == QLatin1String("vip.ini")) {
        IniFile ini;
        // The result is not needed: the file is either missing or holds a line that is no key, and
        // the key is set afterwards in both cases.
        ini.load(file);
        ini.setValue(QStringLiteral("vip"), QStringLiteral("host"), QStringLiteral("127.0.0.1"));
        saved = ini.save(file);
    } else if (name == QLatin1String("printer")) {
        saved = writeWholeFile(file, "打印机");
    } else {
        saved = report::Report().saveToFile(file);
    }
    // The observer has to go before the first check, because a failing QVERIFY returns at once and
    // would leave a lambda pointing at a destroyed list.
    setFileStepObserver({});
    QVERIFY(saved);
    // Checked before steps[0] is used below, which would be out of range on an empty list.
    QCOMPARE(steps.size(), 3);
    // The temporary name is not known in advance, so it is cut from the first step and then used
    // to build the full expected list. For update.ini its file name must begin with
    // ".update.ini.".
    const QString part = steps[0].mid(QStringLiteral("flushFile ").size());
    QVERIFY2(QFileInfo(part).fileName().startsWith(QLatin1Char('.') + name + QLatin1Char('.')), qPrintable(steps[0]));
    // The order matters: flushing the content before the rename means a crash leaves either the
    // old file or the complete new one, and flushing the folder afterwards makes the rename itself
    // last.
    QCOMPARE(steps, (QStringList{QStringLiteral("flushFile ") + part, QStringLiteral("renamed ") + file,
                                 QStringLiteral("flushFolder ") + env.folder()}));
    QCOMPARE(QDir(env.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    QVERIFY(readAll(file) != earlier);
}

void TstIni::saveVersionInfoReadsVersionTable()
{
    test::TestEnv env;
    const QString path = env.path(QStringLiteral("update.ini"));
    // Existing rows are cleared first, so that the inserted 2.4 is the only version the query can
    // find.
    env.db().exec(QStringLiteral("DELETE FROM 版本号"));
    env.db().exec(QStringLiteral("INSERT INTO 版本号 (BanBenHao) VALUES (?)"), {QStringLiteral("2.4")});
    save_version_info(env.db());
    IniFile ini;
    QVERIFY(ini.load(path));
    // No argument carries the program version, so 2.2.969 has to be what save_version_info finds
    // for itself; a new program version means changing this line.
    QCOMPARE(ini.value(QStringLiteral("Version"), QStringLiteral("程序版本号")), std::optional<QString>(QStringLiteral("2.2.969")));
    QCOMPARE(ini.value(QStringLiteral("Version"), QStringLiteral("数据库版本")), std::optional<QString>(QStringLiteral("2.4")));

    // No row and a Null value both leave the version unset: the key goes.
    env.db().exec(QStringLiteral("DELETE FROM 版本号"));
    QVERIFY(!databaseVersion(env.db()).has_value());
    save_version_info(env.db());
    // Loading into the same object must replace what it held, or the key from the first load would
    // still be found.
    QVERIFY(ini.load(path));
    QVERIFY(!ini.contains(QStringLiteral("Version"), QStringLiteral("数据库版本")));
    // The table is empty again at this point, so the Null row is the only one read.
    env.db().exec(QStringLiteral("INSERT INTO 版本号 (BanBenHao) VALUES (NULL)"));
    QVERIFY(!databaseVersion(env.db()).has_value());
}

void TstIni::databaseVersionOfBrokenDatabase()
{
    test::TestEnv env(false);
    Database db;
    QVERIFY(db.create(env.path(QStringLiteral("empty.mdb"))));
    // A query on a table that does not exist ends in an unset version, the same answer as for an
    // empty table.
    QVERIFY(!databaseVersion(db).has_value()); // no table 版本号
}

void TstIni::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    // Compared as text, "2.10" would come before "2.9"; part by part, 10 is greater than 9.
    QTest::newRow("numeric, not text") << "2.10" << "2.9" << 1;
    // The shorter version is filled up with zeros, so 2.4 is read as 2.4.0.
    QTest::newRow("equal with missing part") << "2.4" << "2.4.0" << 0;
    QTest::newRow("revision") << "2.2.969" << "2.2.1000" << -1;
    QTest::newRow("major wins") << "3.0" << "2.99.99" << 1;
    QTest::newRow("empty is zero") << "" << "2.0" << -1;
    QTest::newRow("blanks") << " 2.3 " << "2.3" << 0;
    QTest::newRow("2.10 after 2.2") << "2.10" << "2.2" << 1;
    QTest::newRow("2.2 before 2.10") << "2.2" << "2.10" << -1;
    QTest::newRow("empty before 2.0") << "" << "2.0" << -1;
    QTest::newRow("2.0 after empty") << "2.0" << "" << 1;
    QTest::newRow("empty equals empty") << "" << "" << 0;
    QTest::newRow("equal") << "2.4" << "2.4" << 0;
    QTest::newRow("missing part is 0") << "2.4" << "2.4.0" << 0;
    QTest::newRow("2.4.1 after 2.4") << "2.4.1" << "2.4" << 1;
    QTest::newRow("2.3 before 2.4") << "2.3" << "2.4" << -1;
    QTest::newRow("2.5 after 2.4") << "2.5" << "2.4" << 1;
    QTest::newRow("10.0 after 9.9") << "10.0" << "9.9" << 1;
    QTest::newRow("2 equals 2.0") << "2" << "2.0" << 0;
    // Parts are read as numbers, so 04 equals 4.
    QTest::newRow("leading zero") << "2.04" << "2.4" << 0;
}

void TstIni::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    // The orl:: prefix is required: inside this member function the plain name would find the test
    // slot of the same name.
    const int r = orl::compareVersions(a, b);
    // Only the sign of the result counts. The expression reduces it to 1, 0 or -1, so a return
    // value of -31 would pass as -1.
    QCOMPARE((r > 0) - (r < 0), sign);
    // Swapping the arguments must reverse the sign, which also holds for equal versions, where it
    // stays 0.
    const int back = orl::compareVersions(b, a);
    QCOMPARE((back > 0) - (back < 0), -sign);
}

QTEST_GUILESS_MAIN(TstIni)
#include "tst_ini.moc"
