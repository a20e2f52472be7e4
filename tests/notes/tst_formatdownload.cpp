// The format download: the format list page (markers, rows, GBK, first
// 20,000 bytes), the file name of a download address, and the window that
// downloads a format into template888/download/ and imports it.
#include "notes/FormatListPage.h"
#include "notes/GeShiGL.h"
#include "notes/NotesWindows.h"
#include "services/WindowRegistry.h"
#include "notes/XiaZaiGeShi.h"
#include "LoopbackServer.h"
#include "platform/text/Gbk.h"
#include "services/MainModule.h"
#include "services/XiaZaiUP.h"
#include "TestEnv.h"

#include "platform/grid/ListGrid.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableWidget>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

using namespace orl;
Q_DECLARE_METATYPE(orl::LoopbackServer::Answer)

namespace {
QString row(const QString& n, const QString& name, const QString& address, bool end = true)
{
    return QStringLiteral("<tr>[序号]%1[/序号]<td>[格式名称]%2[/格式名称]</td>[下载路径]%3[/下载路径]")
               .arg(n, name, address)
           + (end ? QStringLiteral("行结束\r\n") : QString());
}

QString page(const QString& rows, bool withEnd = true)
{
    return QStringLiteral("<html>格式名称 列表\r\n总开始\r\n") + rows + (withEnd ? QStringLiteral("总结束</html>") : QString());
}

const QByteArray kTemplate = "{\"format\":\"orlesknote-report\",\"version\":1,\"bands\":[]}";

// The status line of a list read to its end.
const QString kReady = QStringLiteral("  [双击格式名称，开始下载!]");
// The advice where the server's page is at fault.
const QString kServerAdvice = QStringLiteral("\n这是软件供应商服务器的问题，与您的网络和电脑无关；请稍后点击“刷新网络...”再试，"
                                             "仍然不行请联系软件供应商。");

// The mode a new file of this process gets: 0666 less the umask.
QFileDevice::Permissions usualMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions p;
    if (mode & 0400)
        p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200)
        p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 040)
        p |= QFileDevice::ReadGroup;
    if (mode & 020)
        p |= QFileDevice::WriteGroup;
    if (mode & 04)
        p |= QFileDevice::ReadOther;
    if (mode & 02)
        p |= QFileDevice::WriteOther;
    return p;
}

QStringList namesOf(const FormatListPage& p)
{
    QStringList out;
    for (const FormatListRow& r : p.rows)
        out << r.xuHao + QLatin1Char('|') + r.name + QLatin1Char('|') + r.address;
    return out;
}

// The formats a fresh database holds, in the order they were stored.
const QStringList kShipped{QStringLiteral("送货单"), QStringLiteral("送货单(不含价格)")};

// The names of the stored formats in the order they were stored, and the
// bytes stored under a name, read from the table itself.
QStringList storedNames(Database& db)
{
    QStringList out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("select 格式名称 from DT_打印格式 order by 编号")))
        out << r.value(0).toString();
    return out;
}

QByteArray storedBytes(Database& db, const QString& name)
{
    return db.scalar(QStringLiteral("select 文件 from DT_打印格式 where 格式名称 = ?"), {name}).toByteArray();
}

// A program folder whose maker's host is the server and whose template
// folder is its own, then the format list opened over the format manager
// with one row, read and ready.
struct FormatDownload {
    explicit FormatDownload(LoopbackServer& s) : server(s)
    {
        test::pointMakerHostAt(env, server.baseUrl());
        mainState().strTemplatePath = env.path(QStringLiteral("template888/"));
    }
    ~FormatDownload() { mainState().strTemplatePath.clear(); }
    FormatDownload(const FormatDownload&) = delete;
    FormatDownload& operator=(const FormatDownload&) = delete;

    // Serves the answer as /fmt/<file>.grf; its address.
    QString serve(const QString& file, const LoopbackServer::Answer& answer)
    {
        const QString path = QStringLiteral("/fmt/") + file + QStringLiteral(".grf");
        server.setAnswer(path, answer);
        return server.baseUrl() + path;
    }
    // Lists one row (name, address) and shows the list; true once it is read.
    bool open(const QString& name, const QString& address)
    {
        server.setBody(FormatListPage::path(), toGbk(page(row(QStringLiteral("1"), name, address))));
        manager = std::make_unique<GeShiGL>(env.db());
        list = std::make_unique<XiaZaiGeShi>(manager.get());
        list->show();
        return QTest::qWaitFor([this] { return list->label()->text() == kReady; });
    }

    LoopbackServer& server;
    test::TestEnv env;
    std::unique_ptr<GeShiGL> manager;
    std::unique_ptr<XiaZaiGeShi> list;
};
} // namespace

class TstFormatDownload : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_server.listen()); }

    void parsePage_data();
    void parsePage();
    void fileNameOfAddress_data();
    void fileNameOfAddress();

    void listsThePageDecodedFromGbk();
    void onlyTheFirst20000BytesCount();
    void failedFetchShowsTheErrorText_data();
    void failedFetchShowsTheErrorText();
    void doubleClickDownloadsAndImports();
    void declinedReplacementIsNoError();
    void refusedImportIsSaidOnce();
    void failedDownloadImportsNothing_data();
    void failedDownloadImportsNothing();
    void refusedAddressFetchesNothing();
    void managerOpensTheList();

private:
    void serveList(const QString& text) { m_server.setBody(FormatListPage::path(), toGbk(text)); }
    LoopbackServer m_server;
};

void TstFormatDownload::parsePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("rows");
    const QString a = row(QStringLiteral("1"), QStringLiteral("标准"), QStringLiteral("http://h/a.grf"));
    const QString b = row(QStringLiteral("2"), QStringLiteral(" 宽 "), QStringLiteral("http://h/b"));
    const QString c = row(QStringLiteral("3"), QStringLiteral("窄"), QStringLiteral("http://h/c.x"));
    const QStringList three{QStringLiteral("1|标准|http://h/a.grf"), QStringLiteral("2| 宽 |http://h/b"),
                            QStringLiteral("3|窄|http://h/c.x")};
    QTest::newRow("three rows, line break before the end") << page(a + b + c) << int(FormatListPage::Complete) << three;
    QTest::newRow("last row without its row end dropped")
        << page(a + b + row(QStringLiteral("3"), QStringLiteral("窄"), QStringLiteral("http://h/c.x"), false))
        << int(FormatListPage::Complete) << three.mid(0, 2);
    QTest::newRow("no list end: error, complete rows kept")
        << page(a + b + QStringLiteral("<tr>[序号]3[/序"), false) << int(FormatListPage::Broken) << three.mid(0, 2);
    QTest::newRow("row with a missing end tag: rows before it kept")
        << page(a + QStringLiteral("[序号]2[/序号][格式名称]宽[下载路径]http://h/b[/下载路径]行结束") + c)
        << int(FormatListPage::Broken) << three.mid(0, 1);
    QTest::newRow("empty list") << page(QStringLiteral("\r\n")) << int(FormatListPage::Complete) << QStringList();
    QTest::newRow("no 格式名称 anywhere") << QStringLiteral("<html>404</html>") << int(FormatListPage::NoList)
                                         << QStringList();
    QTest::newRow("end only before the start: the list has no end")
        << QStringLiteral("格式名称 总结束 总开始 ") + a << int(FormatListPage::Broken) << three.mid(0, 1);
    QTest::newRow("no list start") << QStringLiteral("格式名称 ") + a + QStringLiteral("总结束")
                                   << int(FormatListPage::Broken) << QStringList();
}

void TstFormatDownload::parsePage()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(QStringList, rows);
    const FormatListPage p = parseFormatListPage(text);
    QCOMPARE(int(p.status), status);
    QCOMPARE(namesOf(p), rows);
}

void TstFormatDownload::fileNameOfAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::newRow("extension dropped") << "http://h/shd/fmt/常用格式.grf" << "常用格式";
    QTest::newRow("dot only in a folder") << "http://h/a.b/c" << "c";
    QTest::newRow("last dot counts") << "https://h/x/a.b.grf" << "a.b";
    QTest::newRow("percent-encoded") << "http://h/x/%E5%AE%BD.grf" << "宽";
    QTest::newRow("ftp refused") << "ftp://h/x/a.grf" << "";
    QTest::newRow("file refused") << "file:///etc/passwd" << "";
    QTest::newRow("no scheme refused") << "x/a.grf" << "";
    QTest::newRow("folder address: empty name") << "http://h/x/" << "";
    QTest::newRow("extension only") << "http://h/x/.grf" << "";
    QTest::newRow("dot dot") << "http://h/x/.." << "";
    QTest::newRow("encoded dot dot") << "http://h/x/%2E%2E%2E" << "";
}

void TstFormatDownload::fileNameOfAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    QCOMPARE(get_url_file_name(address), name);
}

void TstFormatDownload::listsThePageDecodedFromGbk()
{
    test::TestEnv env;
    test::pointMakerHostAt(env, m_server.baseUrl());
    serveList(page(row(QStringLiteral("1"), QStringLiteral("出库单"), QStringLiteral("http://h/a")) +
                   row(QStringLiteral("2"), QStringLiteral("送货单（宽）"), QStringLiteral("http://h/b"))));
    XiaZaiGeShi w(nullptr);
    QCOMPARE(w.windowTitle(), QStringLiteral("最新格式列表"));
    QVERIFY(!w.command(downloadcmd::Download)->isVisibleTo(&w));
    w.show();
    QTRY_COMPARE(w.label()->text(), kReady);
    QCOMPARE(w.grid1()->rowCount(), 2);
    QCOMPARE(w.grid1()->item(1, 1)->text(), QStringLiteral("送货单（宽）"));
    QVERIFY(w.grid1()->isColumnHidden(2));
    QCOMPARE(w.label()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

void TstFormatDownload::onlyTheFirst20000BytesCount()
{
    test::TestEnv env;
    test::pointMakerHostAt(env, m_server.baseUrl());
    // The list end stands beyond the first 20,000 bytes: the rows before it
    // show, with the error text that says how many (the transfer itself
    // ended cleanly: the page is at fault).
    QString rows;
    for (int i = 0; i < 400; ++i)
        rows += row(QString::number(i), QStringLiteral("格式%1").arg(i), QStringLiteral("http://h/f%1").arg(i));
    const QByteArray body = toGbk(page(rows));
    QVERIFY(body.size() > 20000);
    m_server.setBody(FormatListPage::path(), body);
    XiaZaiGeShi w(nullptr);
    QSignalSpy fetched(&w, &XiaZaiGeShi::listFetched);
    w.show();
    QTRY_COMPARE(fetched.size(), 1);
    QCOMPARE(w.label()->text(), QStringLiteral("无法获得最新打印格式：服务器返回的页面不是预期的内容，格式列表不完整，"
                                               "下面只列出了前%1个格式。")
                                        .arg(w.grid1()->rowCount())
                                    + kServerAdvice);
    QCOMPARE(w.label()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    const int complete = int(toGbk(QStringLiteral("<html>格式名称 列表\r\n总开始\r\n")).size());
    QVERIFY(w.grid1()->rowCount() > 0);
    QVERIFY(w.grid1()->rowCount() < 400);
    QVERIFY(complete < 20000);
    QCOMPARE(w.grid1()->item(w.grid1()->rowCount() - 1, 0)->text(), QString::number(w.grid1()->rowCount() - 1));
}

// The advice is the download dialog's and the about box's for the same
// failure: a list cut short may be the network or the server.
void TstFormatDownload::failedFetchShowsTheErrorText_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("text");   // "*" stands for the network library's own words
    const QString server = kServerAdvice;
    QTest::newRow("no connection")
        << "refused"
        << "网络错误，无法获得最新打印格式（*）。\n可能是您的网络不通或不稳定造成的，请检查网络连接后，点击“刷新网络...”再试。";
    QTest::newRow("404") << "404" << QStringLiteral("无法获得最新打印格式：服务器返回错误：404 Not Found") + server;
    QTest::newRow("compressing host")
        << "gzip"
        << QStringLiteral("无法获得最新打印格式：服务器发来的是压缩过的内容（gzip），不是原文件，无法确认下载完整。") + server;
    const qsizetype whole = toGbk(QStringLiteral("格式名称 总开始 总结束")).size();
    QTest::newRow("cut short")
        << "cut"
        << QStringLiteral("无法获得最新打印格式：下载不完整：只收到%1字节，应为%2字节。\n"
                          "可能是网络中断或服务器出错造成的，请稍后点击“刷新网络...”再试；多次都不行，请联系软件供应商。")
               .arg(whole / 2)
               .arg(whole);
    QTest::newRow("a page without the list")
        << "page" << QStringLiteral("无法获得最新打印格式：服务器返回的页面不是预期的内容，不是格式列表。") + server;
    QTest::newRow("a list without its start")
        << "no start"
        << QStringLiteral("无法获得最新打印格式：服务器返回的页面不是预期的内容，格式列表不完整，没有可以列出的格式。")
               + server;
    QTest::newRow("a part of the page")
        << "206"
        << QStringLiteral("无法获得最新打印格式：下载不完整：服务器只发来了文件的一部分（HTTP 206 Partial Content，"
                          "Content-Range: bytes 0-%1/%2）。\n"
                          "可能是网络中断或服务器出错造成的，请稍后点击“刷新网络...”再试；多次都不行，请联系软件供应商。")
               .arg(whole / 2 - 1)
               .arg(whole);
    // Nothing came in time: that is all that is known.
    QTest::newRow("a silent host")
        << "hang"
        << "无法获得最新打印格式：服务器在0.7秒内没有回应（等待超时）。\n"
           "可能是网络不稳定或服务器繁忙造成的，请稍后点击“刷新网络...”再试；多次都不行，请检查网络连接或联系软件供应商。";
}

void TstFormatDownload::failedFetchShowsTheErrorText()
{
    QFETCH(QString, cause);
    QFETCH(QString, text);
    test::TestEnv env;
    const QByteArray list = toGbk(QStringLiteral("格式名称 总开始 总结束"));
    const bool refused = cause == QLatin1String("refused");
    test::pointMakerHostAt(env, refused ? LoopbackServer::refusingBaseUrl() : m_server.baseUrl());
    if (cause == QLatin1String("404")) {
        m_server.setAnswer(FormatListPage::path(), LoopbackServer::Answer{404, list});
    } else if (cause == QLatin1String("gzip")) {
        LoopbackServer::Answer a{200, list};
        a.gzip = LoopbackServer::Answer::GzipAlways;
        m_server.setAnswer(FormatListPage::path(), a);
    } else if (cause == QLatin1String("cut")) {
        m_server.setAnswer(FormatListPage::path(), LoopbackServer::Answer{200, list, true, list.size() / 2});
    } else if (cause == QLatin1String("no start")) {
        m_server.setBody(FormatListPage::path(), toGbk(QStringLiteral("格式名称 ")
                                                       + row(QStringLiteral("1"), QStringLiteral("甲"), QStringLiteral("http://h/a"))
                                                       + QStringLiteral("总结束")));
    } else if (cause == QLatin1String("206")) {
        m_server.setAnswer(FormatListPage::path(), LoopbackServer::firstHalfOf(list));
    } else if (cause == QLatin1String("hang")) {
        m_server.setAnswer(FormatListPage::path(), LoopbackServer::Answer{200, list, true, -1, true});
    } else {
        m_server.setBody(FormatListPage::path(), toGbk(QStringLiteral("<html>维护中</html>")));
    }
    XiaZaiGeShi w(nullptr);
    w.setFetchTimeout(700);
    QSignalSpy fetched(&w, &XiaZaiGeShi::listFetched);
    w.show();
    QTRY_COMPARE(fetched.size(), 1);
    const QString shown = w.label()->text();
    const qsizetype star = text.indexOf(QLatin1Char('*'));
    if (star < 0)
        QCOMPARE(shown, text);
    else
        QVERIFY2(shown.startsWith(text.left(star)) && shown.endsWith(text.mid(star + 1)) && shown.size() > text.size(),
                 qPrintable(shown));
    QCOMPARE(w.label()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(w.grid1()->rowCount(), 0);
    QVERIFY(env.prompt.shown.isEmpty());
}

void TstFormatDownload::doubleClickDownloadsAndImports()
{
    FormatDownload d(m_server);
    const QByteArray templ = kTemplate;
    // Served compressed to whoever asks for it.
    LoopbackServer::Answer answer{200, templ};
    answer.gzip = LoopbackServer::Answer::GzipWhenAsked;
    QVERIFY(d.open(QStringLiteral("列表里的名字"), d.serve(QStringLiteral("宽格式"), answer)));
    XiaZaiGeShi& w = *d.list;
    QVERIFY(w.downloadfile());
    QCOMPARE(d.env.prompt.texts(), QStringList{QStringLiteral("下载成功! 加载成功!")});
    const QString saved = d.env.path(QStringLiteral("template888/download/宽格式"));
    QFile f(saved);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), templ);
    // Readable as every file the program writes, not the temporary file's 0600.
    QCOMPARE(QFile::permissions(saved), usualMode());
    // Stored under the address's name, and the manager lists it first.
    QCOMPARE(storedNames(d.env.db()), kShipped + QStringList{QStringLiteral("宽格式")});
    QCOMPARE(storedBytes(d.env.db(), QStringLiteral("宽格式")), templ);
    QCOMPARE(test::columnTexts(*d.manager->grid1(), QStringLiteral("格式名称")),
             (QStringList{QStringLiteral("宽格式"), kShipped[1], kShipped[0]}));
    // After a download the window no longer refetches by itself.
    const int fetches = m_server.requests().count(FormatListPage::path());
    w.hide();
    w.show();
    QVERIFY(test::settle());
    QVERIFY(!w.isFetching());
    QCOMPARE(m_server.requests().count(FormatListPage::path()), fetches);
}

// Answering No to replacing the stored format of that name is a choice,
// not a failure: no error, nothing replaced, the list stays open.
void TstFormatDownload::declinedReplacementIsNoError()
{
    FormatDownload d(m_server);
    Database& db = d.env.db();
    const QByteArray stored = "{\"format\":\"orlesknote-report\",\"version\":1,\"bands\":[{\"kind\":\"detail\",\"height\":5}]}";
    db.exec(QStringLiteral("insert into DT_打印格式 (格式名称, 文件) values ('宽格式', ?)"), {stored});
    QVERIFY(d.open(QStringLiteral("宽格式"), d.serve(QStringLiteral("宽格式"), {200, kTemplate})));
    XiaZaiGeShi& w = *d.list;
    d.env.prompt.answer(Prompt::AnswerNo);
    QVERIFY(!w.downloadfile());
    // The question only: no red X, no "下载成功，但加载失败".
    QCOMPARE(d.env.prompt.texts(), QStringList{QStringLiteral("该格式名称已经存在，是否替换掉？")});
    QCOMPARE(w.label()->text(), QStringLiteral("  格式“宽格式”已经存在，没有替换。[双击格式名称，开始下载!]"));
    QCOMPARE(w.label()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(storedNames(db), kShipped + QStringList{QStringLiteral("宽格式")});
    QCOMPARE(storedBytes(db, QStringLiteral("宽格式")), stored);
    QVERIFY(w.isVisible());
}

// The download came whole but the store refused the format: the manager
// says why, and that is the one dialog; the list says what became of the
// download.
void TstFormatDownload::refusedImportIsSaidOnce()
{
    FormatDownload d(m_server);
    d.env.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON DT_打印格式 "
                                   "BEGIN SELECT RAISE(ABORT, '磁盘已满'); END"));
    QVERIFY(d.open(QStringLiteral("新格式"), d.serve(QStringLiteral("新格式"), {200, kTemplate})));
    XiaZaiGeShi& w = *d.list;
    QVERIFY(!w.downloadfile());
    const ScriptedPrompt& prompt = d.env.prompt;
    QCOMPARE(prompt.shown.size(), 1);
    QVERIFY2(prompt.last()->text.startsWith(QStringLiteral("出错:GeShiGL.frm，过程：insert_file,插入格式文件出错,")),
             qPrintable(prompt.last()->text));
    QVERIFY(prompt.last()->text.contains(QStringLiteral("磁盘已满")));
    QCOMPARE(w.label()->text(), QStringLiteral("下载成功，但加载失败"));
    QCOMPARE(w.label()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(storedNames(d.env.db()), kShipped);
}

void TstFormatDownload::failedDownloadImportsNothing_data()
{
    QTest::addColumn<LoopbackServer::Answer>("answer");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("advice");
    const QByteArray templ = "{\"format\":\"orlesknote-report\",\"version\":1,\"bands\":[{\"kind\":\"detail\",\"height\":5}]}";
    const QString server = QStringLiteral("这是软件供应商服务器的问题，与您的网络和电脑无关；请稍后在格式下载窗口中重新下载此格式，"
                                          "仍然不行请联系软件供应商。");
    QTest::newRow("404") << LoopbackServer::Answer{404, "gone"} << "服务器返回错误：404" << server;
    QTest::newRow("a web page") << LoopbackServer::Answer{200, "<html>维护中</html>"} << "不是打印格式" << server;
    QTest::newRow("no length, cut") << LoopbackServer::Answer{200, templ, false, templ.size() / 2} << "不是打印格式"
                                    << server;
    QTest::newRow("length, cut") << LoopbackServer::Answer{200, templ, true, templ.size() / 2} << "下载不完整"
                                 << "可能是网络中断或服务器出错造成的，请稍后在格式下载窗口中重新下载此格式；"
                                    "多次都不行，请联系软件供应商。";
    QTest::newRow("empty") << LoopbackServer::Answer{200, QByteArray()} << "为空" << server;
    LoopbackServer::Answer compressed{200, templ};
    compressed.gzip = LoopbackServer::Answer::GzipAlways;
    QTest::newRow("compressed unasked") << compressed << "服务器发来的是压缩过的内容（gzip）" << server;
}

void TstFormatDownload::failedDownloadImportsNothing()
{
    QFETCH(LoopbackServer::Answer, answer);
    QFETCH(QString, reason);
    QFETCH(QString, advice);
    FormatDownload d(m_server);
    // An earlier download of that name stays as it was.
    const QString saved = d.env.path(QStringLiteral("template888/download/坏"));
    QVERIFY(QDir().mkpath(QFileInfo(saved).path()));
    test::writeFile(saved, "earlier");
    QVERIFY(d.open(QStringLiteral("坏"), d.serve(QStringLiteral("坏"), answer)));
    QVERIFY(!d.list->downloadfile());
    const ScriptedPrompt& prompt = d.env.prompt;
    QCOMPARE(prompt.texts().size(), 1);
    // Said of the format, not of a program upgrade, with the reason and the
    // advice for its cause.
    const QString text = prompt.last()->text;
    QVERIFY2(text.startsWith(QStringLiteral("下载打印格式的过程中，出现错误，格式没有下载。\r\n原因：")) && text.contains(reason)
                 && text.endsWith(QStringLiteral("\r\n") + advice),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("升级")));
    QCOMPARE(XiaZaiUP(QUrl(), QString(), nullptr, XiaZaiUP::Subject::Format).windowTitle(),
             QStringLiteral("正在下载打印格式！请耐心等待..."));
    QCOMPARE(prompt.last()->title, QStringLiteral("异常错误"));
    QCOMPARE(QDir(QFileInfo(saved).path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("坏")});
    QFile f(saved);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("earlier"));
    QCOMPARE(storedNames(d.env.db()), kShipped);
}

void TstFormatDownload::refusedAddressFetchesNothing()
{
    FormatDownload d(m_server);
    QVERIFY(d.open(QStringLiteral("坏"), QStringLiteral("file:///etc/passwd")));
    const int requests = m_server.requests().size();
    QVERIFY(!d.list->downloadfile());
    QCOMPARE(m_server.requests().size(), requests);
    QCOMPARE(d.env.prompt.shown.size(), 1);
    QVERIFY(d.env.prompt.shown[0].text.contains(QStringLiteral("file:///etc/passwd")));
}

void TstFormatDownload::managerOpensTheList()
{
    test::TestEnv env;
    test::pointMakerHostAt(env, m_server.baseUrl());
    serveList(page(row(QStringLiteral("1"), QStringLiteral("甲"), QStringLiteral("http://h/a"))));
    registerNotesWindows(windows());
    GeShiGL manager(env.db());
    int rows = -1;
    auto ran = test::onModal<XiaZaiGeShi>([&](XiaZaiGeShi& w) {
        QTRY_COMPARE(w.label()->text(), kReady);
        rows = w.grid1()->rowCount();
    });
    manager.commandClick(formatcmd::Download);
    QVERIFY(*ran);
    QCOMPARE(rows, 1);
}

QTEST_MAIN(TstFormatDownload)
#include "tst_formatdownload.moc"
