// The one downloader against a loopback server: a download is a success only
// with a 200 status, a body and every announced byte (a program: announced,
// received and a whole program of this machine); otherwise the target stays
// as it was and nothing is left beside it.
#include "platform/net/Downloader.h"
#include "platform/db/FileRules.h"
#include "LoopbackServer.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QtTest>

#include <sys/stat.h>

using namespace orl;
using Answer = LoopbackServer::Answer;
Q_DECLARE_METATYPE(LoopbackServer::Answer)

namespace {
QByteArray randomBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A small program of this machine that ends with 0.
QByteArray machineProgram()
{
    return readAll(QStringLiteral("/bin/true"));
}

// Fields of an ELF64 little-endian file, as this machine's programs are.
quint64 field(const QByteArray& elf, qsizetype offset, int bytes)
{
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= quint64(uchar(elf[offset + i])) << (8 * i);
    return v;
}

QByteArray withField(QByteArray elf, qsizetype offset, quint64 value)
{
    for (int i = 0; i < 8; ++i)
        elf[offset + i] = char(value >> (8 * i));
    return elf;
}

bool isElf64Le(const QByteArray& elf)
{
    return elf.size() > 64 && elf[4] == 2 && elf[5] == 1;
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}
} // namespace

class TstDownloader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_server.listen()); }

    void fileDownload_data();
    void fileDownload();
    void programDownload_data();
    void programDownload();
    void cutProgramIsRefusedByItsStructure_data();
    void cutProgramIsRefusedByItsStructure();
    void wholeProgramsPassTheStructureCheck();
    void replacedProgramKeepsItsMode();
    void newProgramIsExecutable();
    void leftoversOfAnInterruptedDownloadGo();
    void unreachableHostEndsWithinTheTimeout();
    void runningProgramIsNotReplaced();
    void missingFolderFailsBeforeAnyRequest();
    void pageReadsOnlyItsFirstBytes();
    void compressingServers_data();
    void compressingServers();
    void newFileGetsTheUsualMode();

private:
    QUrl url(const QString& path) const { return QUrl(m_server.baseUrl() + path); }
    LoopbackServer m_server;
};

void TstDownloader::fileDownload_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QByteArray>("before");       // the target's content before; empty: no file
    QTest::addColumn<int>("failure");             // Downloader::Failure
    QTest::addColumn<QString>("messagePart");

    const QByteArray body = randomBytes(5000);
    const QByteArray longer = randomBytes(9000);
    QTest::newRow("length given, longer file replaced") << Answer{200, body} << longer << int(Downloader::NoFailure) << "";
    QTest::newRow("length given, new file") << Answer{200, body} << QByteArray() << int(Downloader::NoFailure) << "";
    QTest::newRow("no Content-Length: read to the end")
        << Answer{200, body, false} << longer << int(Downloader::NoFailure) << "";
    QTest::newRow("empty body") << Answer{200, QByteArray()} << longer << int(Downloader::Empty) << "为空";
    QTest::newRow("empty body, no length") << Answer{200, QByteArray(), false} << longer << int(Downloader::Empty)
                                           << "为空";
    QTest::newRow("short body") << Answer{200, body, true, 1500} << longer << int(Downloader::Incomplete)
                                << "1500";
    QTest::newRow("404") << Answer{404, "not here"} << longer << int(Downloader::HttpStatus) << "404";
    QTest::newRow("500 with a body") << Answer{500, body} << QByteArray() << int(Downloader::HttpStatus) << "500";
    QTest::newRow("hang") << Answer{200, body, true, -1, true} << longer << int(Downloader::Timeout) << "超时";
    // The request asks for no range: a part of the file, however it is
    // announced, is a cut download.
    QTest::newRow("206, the first half with its range")
        << LoopbackServer::firstHalfOf(body) << longer << int(Downloader::Incomplete) << "206 Partial Content";
    Answer ranged{200, body.left(2500)};
    ranged.headers = "Content-Range: bytes 0-2499/5000\r\n";
    QTest::newRow("200 with a Content-Range") << ranged << longer << int(Downloader::Incomplete)
                                              << "Content-Range: bytes 0-2499/5000";
    QTest::newRow("203, another success") << Answer{203, body} << QByteArray() << int(Downloader::Incomplete)
                                          << "下载不完整：服务器的回答不是整个文件（HTTP 203 Status）。";
}

void TstDownloader::fileDownload()
{
    QFETCH(Answer, answer);
    QFETCH(QByteArray, before);
    QFETCH(int, failure);
    QFETCH(QString, messagePart);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("file"));
    if (!before.isEmpty())
        test::writeFile(target, before);
    m_server.setAnswer(QStringLiteral("/f"), answer);

    Downloader d;
    d.setTimeout(700);
    QSignalSpy finished(&d, &Downloader::finished);
    QElapsedTimer clock;
    clock.start();
    d.startToFile(url(QStringLiteral("/f")), target);
    const bool ok = d.waitForFinished();
    // Every answer ends by the timeout at the latest; a hang would last for
    // ever without it.
    QVERIFY2(clock.elapsed() < test::kTimeoutEndsWithinMs, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QCOMPARE(int(d.failure()), failure);
    QCOMPARE(ok, failure == Downloader::NoFailure);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), ok);
    if (ok) {
        QCOMPARE(readAll(target), answer.body);
        QVERIFY(d.errorText().isEmpty());
    } else {
        QCOMPARE(readAll(target), before.isEmpty() ? QByteArray("<missing>") : before);
        QVERIFY2(d.errorText().contains(messagePart), qPrintable(d.errorText()));
    }
    // No temporary file stays beside the target.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QFileInfo::exists(target) ? QStringList{QStringLiteral("file")} : QStringList{});
}

void TstDownloader::programDownload_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("failure");   // Downloader::Failure
    const QByteArray program = machineProgram();
    QByteArray otherMachine = program;
    otherMachine[18] = char(otherMachine[18] ^ 0x7f);   // e_machine
    QByteArray objectFile = program;
    objectFile[16] = 1;   // ET_REL
    objectFile[17] = 0;
    const qint64 half = program.size() / 2;
    QTest::newRow("full, with length") << Answer{200, program} << int(Downloader::NoFailure);
    QTest::newRow("empty") << Answer{200, QByteArray()} << int(Downloader::Empty);
    QTest::newRow("no length, cut halfway") << Answer{200, program, false, half} << int(Downloader::Incomplete);
    QTest::newRow("no length, whole") << Answer{200, program, false} << int(Downloader::Incomplete);
    QTest::newRow("short") << Answer{200, program, true, half} << int(Downloader::Incomplete);
    QTest::newRow("404") << Answer{404, "<html>404</html>"} << int(Downloader::HttpStatus);
    QTest::newRow("a web page") << Answer{200, "<html>maintenance</html>"} << int(Downloader::WrongKind);
    QTest::newRow("a script") << Answer{200, "#!/bin/sh\nexit 0\n"} << int(Downloader::WrongKind);
    QTest::newRow("another machine's program") << Answer{200, otherMachine} << int(Downloader::WrongKind);
    QTest::newRow("an object file") << Answer{200, objectFile} << int(Downloader::WrongKind);
    QTest::newRow("206, the first half with its range") << LoopbackServer::firstHalfOf(program)
                                                        << int(Downloader::Incomplete);
    // The transfer is clean (the length announced is what came): only the
    // program's own structure shows the cut.
    QTest::newRow("length of the half, the half") << Answer{200, program.left(half)} << int(Downloader::Incomplete);
}

// A program cut anywhere, announced with the cut length, keeps its first
// bytes and so the class, byte order and machine of a good one; its headers
// place parts beyond its end. Offsets that would wrap around a 64-bit sum
// are refused as well.
void TstDownloader::cutProgramIsRefusedByItsStructure_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("part");   // what the reason names
    const QByteArray program = machineProgram();
    if (!isElf64Le(program))
        return;
    const quint64 phoff = field(program, 0x20, 8);
    const quint64 shoff = field(program, 0x28, 8);
    QTest::newRow("the ELF header alone") << program.left(64) << "程序头表";
    QTest::newRow("cut inside the program header table") << program.left(qsizetype(phoff) + 60) << "程序头表";
    QTest::newRow("cut inside a segment") << program.left(program.size() / 2) << "段";
    QTest::newRow("every segment, no section header table") << program.left(qsizetype(shoff)) << "节区头表";
    QTest::newRow("the last byte missing") << program.left(program.size() - 1) << "节区头表";
    // The first segment's offset so large that offset + size wraps to a
    // small number.
    QTest::newRow("segment end past 2^64")
        << withField(program, qsizetype(phoff) + 8, ~quint64(0) - 0x0f) << "第1段";
    const quint64 table = field(program, 0x3c, 2) * field(program, 0x3a, 2);
    QTest::newRow("section header table end past 2^64")
        << withField(program, 0x28, ~quint64(0) - table + 0x41) << "节区头表";
}

void TstDownloader::cutProgramIsRefusedByItsStructure()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, part);
    if (body.isEmpty())
        QSKIP("the cases are written for 64-bit little-endian programs");
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("OrleskNote"));
    const QByteArray installed = machineProgram();
    test::writeFile(target, installed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_server.setAnswer(QStringLiteral("/cut"), Answer{200, body});
    Downloader d;
    d.setProgram(true);
    d.startToFile(url(QStringLiteral("/cut")), target);
    QVERIFY(!d.waitForFinished());
    QCOMPARE(d.received(), qint64(body.size()));
    QCOMPARE(d.total(), qint64(body.size()));
    QCOMPARE(d.failure(), Downloader::Incomplete);
    QVERIFY2(d.errorText().startsWith(QStringLiteral("下载的程序不完整：")) && d.errorText().contains(part)
                 && d.errorText().endsWith(QStringLiteral("超出了文件的末尾（文件只有%1字节）。").arg(body.size())),
             qPrintable(d.errorText()));
    QCOMPARE(readAll(target), installed);
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("OrleskNote")});
}

// Whole programs pass the structure check: a small one and this test.
void TstDownloader::wholeProgramsPassTheStructureCheck()
{
    QString why;
    QCOMPARE(Downloader::programFault(QStringLiteral("/bin/true"), &why), Downloader::NoFailure);
    QCOMPARE(Downloader::programFault(QCoreApplication::applicationFilePath(), &why), Downloader::NoFailure);
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TstDownloader::programDownload()
{
    QFETCH(Answer, answer);
    QFETCH(int, failure);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("OrleskNote"));
    const QByteArray installed = randomBytes(7000);
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                      | QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    test::writeFile(target, installed, mode);
    m_server.setAnswer(QStringLiteral("/shd/OrleskNote"), answer);

    Downloader d;
    d.setProgram(true);
    d.startToFile(url(QStringLiteral("/shd/OrleskNote")), target);
    const bool ok = d.waitForFinished();
    QCOMPARE(int(d.failure()), failure);
    QCOMPARE(QFile::permissions(target), mode);
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("OrleskNote")});
    if (ok) {
        QCOMPARE(readAll(target), answer.body);
        QCOMPARE(QProcess::execute(target, {}), 0);
    } else {
        QCOMPARE(readAll(target), installed);
        QVERIFY(!d.errorText().isEmpty());
    }
}

void TstDownloader::replacedProgramKeepsItsMode()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("prog"));
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                      | QFileDevice::ExeGroup;
    test::writeFile(target, "old", mode);
    m_server.setBody(QStringLiteral("/prog"), "#!/bin/sh\nexit 0\n");
    Downloader d;
    d.startToFile(url(QStringLiteral("/prog")), target);
    QVERIFY(d.waitForFinished());
    QCOMPARE(readAll(target), QByteArray("#!/bin/sh\nexit 0\n"));
    QCOMPARE(QFile::permissions(target) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             mode);
}

void TstDownloader::newProgramIsExecutable()
{
    QTemporaryDir dir;
    m_server.setBody(QStringLiteral("/prog"), machineProgram());
    // A new file, and one that replaces a file without execute bits.
    for (const bool before : {false, true}) {
        const QString target = dir.filePath(QStringLiteral("prog%1").arg(before));
        if (before)
            test::writeFile(target, "old", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Downloader d;
        d.setProgram(true);
        d.startToFile(url(QStringLiteral("/prog")), target);
        QVERIFY(d.waitForFinished());
        QCOMPARE(QProcess::execute(target, {}), 0);
    }
}

void TstDownloader::leftoversOfAnInterruptedDownloadGo()
{
    // A kill between writing and renaming leaves the temporary file; the
    // next download of that target removes it, and nothing else.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("OrleskNote"));
    test::writeFile(target, "installed");
    test::writeFile(dir.filePath(QStringLiteral(".OrleskNote.a1B2c3.part")), randomBytes(3000));
    test::writeFile(dir.filePath(QStringLiteral(".update.a1B2c3.part")), "another target's");
    test::writeFile(dir.filePath(QStringLiteral("OrleskNote.part")), "not ours");
    m_server.setAnswer(QStringLiteral("/gone"), Answer{404, "gone"});
    Downloader d;
    d.startToFile(url(QStringLiteral("/gone")), target);
    QVERIFY(!d.waitForFinished());
    QCOMPARE(filesIn(dir.path()), (QStringList{QStringLiteral(".update.a1B2c3.part"), QStringLiteral("OrleskNote"),
                                               QStringLiteral("OrleskNote.part")}));
}

void TstDownloader::runningProgramIsNotReplaced()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("sleeper"));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), target));
    const QByteArray hash = test::hashOf(target);
    QProcess running;
    running.start(target, {QStringLiteral("30")});
    QVERIFY(running.waitForStarted());
    const int requests = m_server.requests().size();
    m_server.setBody(QStringLiteral("/prog"), "new");
    Downloader d;
    d.startToFile(url(QStringLiteral("/prog")), target);
    QVERIFY(!d.waitForFinished());
    QCOMPARE(d.failure(), Downloader::TargetBusy);
    QCOMPARE(m_server.requests().size(), requests);
    running.kill();
    running.waitForFinished();
    QCOMPARE(test::hashOf(target), hash);
}

void TstDownloader::unreachableHostEndsWithinTheTimeout()
{
    // A host that takes the connection and never says a word: a loopback
    // listener whose connections wait in the backlog, never read.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    silent.pauseAccepting();
    const QString silentUrl = QStringLiteral("http://127.0.0.1:%1/shd/OrleskNote").arg(silent.serverPort());
    // A name that cannot be looked up: one longer than the 255 bytes DNS
    // allows (a valid address all the same) fails in the resolver itself,
    // before any name server is asked.
    const QString label(60, QLatin1Char('a'));
    const QString unknownUrl =
        QStringLiteral("http://%1.%1.%1.%1.%1.invalid/shd/OrleskNote").arg(label);
    for (const QString& address : {silentUrl, unknownUrl}) {
        QTemporaryDir dir;
        Downloader d;
        d.setTimeout(1500);
        QElapsedTimer clock;
        clock.start();
        d.startToFile(QUrl(address), dir.filePath(QStringLiteral("OrleskNote")));
        QVERIFY(!d.waitForFinished());
        // The timeout ends it (nothing else would).
        QVERIFY2(clock.elapsed() < test::kTimeoutEndsWithinMs,
                 qPrintable(QStringLiteral("%1: %2 ms").arg(address).arg(clock.elapsed())));
        QVERIFY2(d.failure() == Downloader::Timeout || d.failure() == Downloader::Network, qPrintable(d.errorText()));
        QVERIFY2(!d.errorText().contains(QStringLiteral("无效")), qPrintable(d.errorText()));
        QCOMPARE(filesIn(dir.path()), QStringList());
    }
}

void TstDownloader::missingFolderFailsBeforeAnyRequest()
{
    QTemporaryDir dir;
    const int requests = m_server.requests().size();
    Downloader d;
    d.startToFile(url(QStringLiteral("/f")), dir.filePath(QStringLiteral("no/such/file")));
    QVERIFY(!d.waitForFinished());
    QCOMPARE(d.failure(), Downloader::FileError);
    QCOMPARE(m_server.requests().size(), requests);
}

void TstDownloader::pageReadsOnlyItsFirstBytes()
{
    const QByteArray body = randomBytes(30000);
    for (const bool withLength : {true, false}) {
        m_server.setAnswer(QStringLiteral("/page"), Answer{200, body, withLength});
        Downloader d;
        d.startToMemory(url(QStringLiteral("/page")), 20000);
        QVERIFY(d.waitForFinished());
        QCOMPARE(d.data(), body.left(20000));
    }
    m_server.setAnswer(QStringLiteral("/page"), Answer{200, "short page"});
    Downloader d;
    d.startToMemory(url(QStringLiteral("/page")), 20000);
    QVERIFY(d.waitForFinished());
    QCOMPARE(d.data(), QByteArray("short page"));
    m_server.setAnswer(QStringLiteral("/page"), Answer{200, QByteArray()});
    d.startToMemory(url(QStringLiteral("/page")), 20000);
    QVERIFY(!d.waitForFinished());
    QCOMPARE(d.failure(), Downloader::Empty);
    // A part of the page is no page, even when its first bytes would do.
    m_server.setAnswer(QStringLiteral("/page"), LoopbackServer::firstHalfOf(body));
    d.startToMemory(url(QStringLiteral("/page")), 20000);
    QVERIFY(!d.waitForFinished());
    QCOMPARE(d.failure(), Downloader::Incomplete);
    QCOMPARE(d.data(), QByteArray());
}

// Web servers that compress (nginx with gzip on sends the body chunked and
// compressed; with gzip_static a compressed file with its length): asked
// for the body as stored, one that compresses only when asked sends the file
// itself; one that compresses whatever it is asked is refused, the target
// byte for byte as it was.
void TstDownloader::compressingServers_data()
{
    QTest::addColumn<int>("gzip");        // Answer::Gzip
    QTest::addColumn<bool>("withLength");
    QTest::addColumn<int>("kind");        // 0 a file, 1 a program, 2 a page
    QTest::addColumn<bool>("ok");
    const char* kinds[] = {"file", "program", "page"};
    for (const int gzip : {int(Answer::GzipWhenAsked), int(Answer::GzipAlways)})
        for (const bool withLength : {true, false})
            for (int kind = 0; kind < 3; ++kind) {
                const QString name = QStringLiteral("%1, %2, %3")
                                         .arg(gzip == Answer::GzipAlways ? "gzip regardless" : "gzip when asked",
                                              withLength ? "length" : "no length", kinds[kind]);
                // A program needs its length whatever the encoding.
                const bool ok = gzip == Answer::GzipWhenAsked && (withLength || kind != 1);
                QTest::newRow(qPrintable(name)) << gzip << withLength << kind << ok;
            }
}

void TstDownloader::compressingServers()
{
    QFETCH(int, gzip);
    QFETCH(bool, withLength);
    QFETCH(int, kind);
    QFETCH(bool, ok);
    // Text compresses well: the compressed body is much shorter than the file.
    const QByteArray body = kind == 1 ? machineProgram() : QByteArray("送货单格式 ").repeated(2000);
    Answer answer{200, body, withLength};
    answer.gzip = Answer::Gzip(gzip);
    m_server.setAnswer(QStringLiteral("/z"), answer);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("OrleskNote"));
    const QByteArray installed = randomBytes(3000);
    test::writeFile(target, installed);

    Downloader d;
    d.setProgram(kind == 1);
    if (kind == 2)
        d.startToMemory(url(QStringLiteral("/z")), 20000);
    else
        d.startToFile(url(QStringLiteral("/z")), target);
    QCOMPARE(d.waitForFinished(), ok);
    QCOMPARE(m_server.acceptEncodings().last(), QByteArray("identity"));
    if (gzip == Answer::GzipAlways) {
        QCOMPARE(d.failure(), Downloader::Compressed);
        QVERIFY2(d.errorText().contains(QStringLiteral("压缩")) && d.errorText().contains(QStringLiteral("gzip")),
                 qPrintable(d.errorText()));
    }
    if (kind == 2)
        QCOMPARE(d.data(), ok ? body.left(20000) : QByteArray());
    QCOMPARE(readAll(target), ok && kind != 2 ? body : installed);
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("OrleskNote")});
}

// A downloaded file that is new (a print format) gets the mode of every
// other file the program writes, not the private one of its temporary file.
void TstDownloader::newFileGetsTheUsualMode()
{
    const mode_t mask = ::umask(027);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("宽格式"));
    m_server.setBody(QStringLiteral("/fmt"), "{}");
    Downloader d;
    d.startToFile(url(QStringLiteral("/fmt")), target);
    const bool ok = d.waitForFinished();
    const QFileDevice::Permissions usual = newFilePermissions();
    ::umask(mask);
    QVERIFY(ok);
    QCOMPARE(usual, QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::WriteOwner | QFileDevice::WriteUser
                        | QFileDevice::ReadGroup);
    QCOMPARE(QFile::permissions(target), usual);
}

QTEST_MAIN(TstDownloader)
#include "tst_downloader.moc"
