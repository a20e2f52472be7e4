// Company data and logo: bound texts, byte-exact logos, the one-row rule and
// the reports a user gets for pictures that cannot be used.
#include "SpecialFiles.h"
#include "TestEnv.h"

#include "admin/CompanyStore.h"
#include "admin/GongSiXX.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <optional>

using namespace orl;
using test::pngBytes;

namespace {

// Drives the company data window against a scratch database and checks what is stored, what is
// shown and which prompts appear. A test builds a TestEnv first, because the window, CompanyStore
// and the direct SQL queries all work on that environment's database. It then fills the text boxes
// and the logo path, clicks a command button, and compares the row in DT_公司资料 with the input.
// Dialogs are answered in advance through env.prompt, which also records them for the checks. The
// small helpers supply bytes, files and the eleven sample texts.
QByteArray randomBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}


// Returns the full path inside the test's own folder, so the result can go straight into the path
// box or be queued as a file dialog's answer.
QString writeFile(const test::TestEnv& env, const QString& name, const QByteArray& bytes)
{
    const QString path = env.path(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A NULL logo comes back as an empty array, so this cannot tell NULL from an empty blob. Where the
// difference matters, deleteLogoAsksAndKeepsTexts queries the column itself.
QByteArray storedLogo(Database& db)
{
    return db.scalar(QStringLiteral("SELECT 公司标志 FROM DT_公司资料 WHERE 序号 = 1")).toByteArray();
}

// The order is that of the window's text boxes: entry 0 is stored as 公司全称. Entry 0 has spaces at
// both ends to show trimming; the single and double quotes in other entries would break an SQL
// statement glued together from text.
QStringList sampleTexts()
{
    return {QStringLiteral("  佛山市南海区恒通五金有限公司 "), QStringLiteral("恒通五金"), QStringLiteral("O'Brien & Co."),
            QStringLiteral("桂城街道\"五金城\"8号"), QStringLiteral("www.example.cn"), QStringLiteral("0757-86661234"),
            QStringLiteral("0757-86661235"), QStringLiteral("ht@example.cn"), QStringLiteral("工商银行'桂城支行"),
            QStringLiteral("6222 0000 1111"), QStringLiteral("91440605MA4U")};
}

// Needs a list of at least eleven entries. It only fills the boxes; nothing reaches the database
// until a save.
void typeTexts(GongSiXX& w, const QStringList& texts)
{
    for (int i = 0; i < 11; ++i)
        w.text(i)->setText(texts[i]);
}

} // namespace

// The tests share no members and each sets up its own TestEnv, so they can run alone or in any
// order. A slot ending in _data supplies the rows for the slot of the same name without that
// ending.
class TstCompany : public QObject {
    Q_OBJECT
private slots:
    void logoRoundTripIsByteExact_data();
    void logoRoundTripIsByteExact();
    void textsAreBoundAndTrimmed();
    void withoutRowSaveCreatesIt_data();
    void withoutRowSaveCreatesIt();
    void failedLogoSaveKeepsOldRow();
    void unusableLogoFilesAreReported_data();
    void unusableLogoFilesAreReported();
    void choosingPictureShowsItAt80();
    void deleteLogoAsksAndKeepsTexts();
    void saveLogoAsWithoutLogo();
};

void TstCompany::logoRoundTripIsByteExact_data()
{
    QTest::addColumn<int>("size");
    // One size just under 1000, two exact multiples of it and one in between: a copy made in
    // blocks of 1000 would lose or pad its tail at one of these.
    for (int n : {999, 1000, 2500, 2000})
        QTest::addRow("%d bytes", n) << n;
}

// Through the window: 保存 stores the file's bytes, 图标另存 writes them back.
void TstCompany::logoRoundTripIsByteExact()
{
    QFETCH(int, size);
    test::TestEnv env;
    // Random bytes form no picture, so a save that decoded the logo and encoded it again could not
    // pass the comparison below.
    const QByteArray bytes = randomBytes(size);
    GongSiXX w;
    typeTexts(w, sampleTexts());
    w.txtFilePath()->setText(writeFile(env, QStringLiteral("logo.bin"), bytes));
    QTest::mouseClick(w.command(companycmd::Save), Qt::LeftButton);
    // Comparing the whole list also proves that nothing else was shown. A save with a logo ends
    // without the exclamation mark that the save of texts alone has in textsAreBoundAndTrimmed.
    QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("操作成功")});
    QCOMPARE(storedLogo(env.db()), bytes);
    // The environment may already hold a company row, so the save has to replace it rather than
    // add a second one.
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT count(*) FROM DT_公司资料")).toInt(), 1);
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT 公司全称 FROM DT_公司资料 WHERE 序号 = 1")).toString(),
             QStringLiteral("佛山市南海区恒通五金有限公司"));

    // Drops the record of the save, so that the checks below see the export's messages.
    env.prompt.clear();
    const QString out = env.path(QStringLiteral("out.bin"));
    env.prompt.answerFile(out);
    QTest::mouseClick(w.command(companycmd::SaveLogoAs), Qt::LeftButton);
    QCOMPARE(env.prompt.last()->text, QStringLiteral("图片保存成功！"));
    QCOMPARE(test::hashOf(out), test::hashOf(env.path(QStringLiteral("logo.bin"))));
    // After the export the path box holds the exported file, no longer the source of the logo.
    QCOMPARE(w.txtFilePath()->text(), out);
}

void TstCompany::textsAreBoundAndTrimmed()
{
    test::TestEnv env;
    GongSiXX w;
    typeTexts(w, sampleTexts());
    QTest::mouseClick(w.command(companycmd::Save), Qt::LeftButton);
    QCOMPARE(env.prompt.shown.size(), 1);
    QCOMPARE(env.prompt.shown[0].text, QStringLiteral("操作成功！"));
    QCOMPARE(env.prompt.shown[0].title, QStringLiteral("系统信息"));
    QCOMPARE(env.prompt.shown[0].icon, Prompt::Information);

    // A second window has to load its texts from the database, so this proves the round trip and
    // not just what the first window's boxes still hold.
    GongSiXX again;
    for (int i = 0; i < 11; ++i)
        QCOMPARE(again.text(i)->text(), sampleTexts()[i].trimmed());
}

void TstCompany::withoutRowSaveCreatesIt_data()
{
    QTest::addColumn<bool>("withLogo");
    QTest::newRow("texts only") << false;
    QTest::newRow("with a logo") << true;
}

void TstCompany::withoutRowSaveCreatesIt()
{
    QFETCH(bool, withLogo);
    test::TestEnv env;
    // Removes the row so that the window opens on an empty table: the boxes must be blank, and the
    // save must insert rather than update.
    env.db().exec(QStringLiteral("DELETE FROM DT_公司资料"));
    GongSiXX w;
    for (int i = 0; i < 11; ++i)
        QVERIFY(w.text(i)->text().isEmpty());
    QVERIFY(w.image1()->pixmap().isNull());
    typeTexts(w, sampleTexts());
    // An empty path box means a save of the texts alone; a filled one takes the logo along.
    if (withLogo)
        w.txtFilePath()->setText(writeFile(env, QStringLiteral("logo.png"), pngBytes()));
    QTest::mouseClick(w.command(companycmd::Save), Qt::LeftButton);
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT count(*) FROM DT_公司资料 WHERE 序号 = 1")).toInt(), 1);
    QCOMPARE(CompanyStore(env.db()).loadTexts()->at(2), QStringLiteral("O'Brien & Co."));
    // Without a logo the column reads back as an empty array, which compares equal to
    // QByteArray().
    QCOMPARE(storedLogo(env.db()), withLogo ? pngBytes() : QByteArray());
}

// The delete and the insert of a new logo are one transaction.
void TstCompany::failedLogoSaveKeepsOldRow()
{
    test::TestEnv env;
    // The old logo is blue and the new one green, so the comparison at the end tells which of the
    // two survived.
    CompanyStore(env.db()).saveWithLogo(sampleTexts(), pngBytes(Qt::blue));
    // The trigger stops the insert but lets the delete before it pass. Without a rollback of both,
    // the company row would be gone afterwards.
    env.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON DT_公司资料 "
                                 "BEGIN SELECT RAISE(ABORT, '磁盘已满'); END"));
    GongSiXX w;
    w.text(companybox::FullName)->setText(QStringLiteral("新名字"));
    w.txtFilePath()->setText(writeFile(env, QStringLiteral("logo.png"), pngBytes(Qt::green)));
    // Called directly instead of through the button, so that the return value can be checked along
    // with the message.
    QVERIFY(!w.save_zl());
    QCOMPARE(env.prompt.shown.size(), 1);
    QVERIFY(env.prompt.shown[0].text.startsWith(QStringLiteral("出错:GongSiXX.frm，过程：save_zl,")));
    QVERIFY(env.prompt.shown[0].text.contains(QStringLiteral("磁盘已满")));
    QCOMPARE(storedLogo(env.db()), pngBytes(Qt::blue));
    QCOMPARE(CompanyStore(env.db()).loadTexts()->at(0), QStringLiteral("佛山市南海区恒通五金有限公司"));
}

// The name column also picks the setup: an empty name leaves the file missing, the prefix special:
// asks for a file system object that is no plain file, and anything else is written with the given
// bytes. The unreadable row has a valid PNG, so its mode is the one reason to refuse it.
void TstCompany::unusableLogoFilesAreReported_data()
{
    QTest::addColumn<QString>("name");     // "" : a path that names no file
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");  // start of the message
    QTest::newRow("missing") << "" << QByteArray() << "找不到图标文件";
    QTest::newRow("empty") << "empty.png" << QByteArray() << "图标文件";
    QTest::newRow("unreadable") << "locked.png" << pngBytes() << "没有读取文件";
    // Named, never opened: a pipe without a writer would keep the open
    // waiting.
    QTest::newRow("named pipe") << "special:fifo" << QByteArray() << "是一个命名管道，不是文件。";
    QTest::newRow("folder") << "special:folder" << QByteArray() << "是一个文件夹，不是文件。";
}

// 保存 with a file that cannot be stored says so and keeps the old logo.
void TstCompany::unusableLogoFilesAreReported()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    test::TestEnv env;
    CompanyStore(env.db()).saveWithLogo(sampleTexts(), pngBytes(Qt::blue));
    // This path is never created and stays in use for the row with the empty name.
    QString path = env.path(QStringLiteral("nothing-here.png"));
    if (name.startsWith(QLatin1String("special:"))) {
        path = env.path(QStringLiteral("logo.png"));
        // mid(8) cuts off the eight characters of special: and leaves the kind, such as fifo or
        // folder.
        QVERIFY(test::makeSpecialFile(name.mid(8), path));
    } else if (!name.isEmpty()) {
        path = writeFile(env, name, bytes);
    }
    // Root reads a file of any mode: here it cannot, as any user.
    std::optional<test::WithoutReadOverride> asAnyUser;
    if (name == QLatin1String("locked.png")) {
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        asAnyUser.emplace();
        if (!asAnyUser->ok())
            QSKIP("root's override of file modes cannot be dropped here");
    }
    GongSiXX w;
    w.txtFilePath()->setText(path);
    QTest::mouseClick(w.command(companycmd::Save), Qt::LeftButton);
    // Ends the restriction as soon as the click is over, so that the checks and the clean-up run
    // with the usual rights.
    asAnyUser.reset();
    QCOMPARE(env.prompt.shown.size(), 1);
    QVERIFY2(env.prompt.shown[0].text.contains(message), qPrintable(env.prompt.shown[0].text));
    // For these rows the message must also name the path, in the platform's own notation.
    if (name.startsWith(QLatin1String("special:")) || name == QLatin1String("locked.png"))
        QVERIFY2(env.prompt.shown[0].text.contains(QDir::toNativeSeparators(path)), qPrintable(env.prompt.shown[0].text));
    QVERIFY(env.prompt.shown[0].text.contains(QStringLiteral("没有保存")));
    QCOMPARE(env.prompt.shown[0].icon, Prompt::Exclamation);
    QCOMPARE(storedLogo(env.db()), pngBytes(Qt::blue));
}

void TstCompany::choosingPictureShowsItAt80()
{
    test::TestEnv env;
    GongSiXX w;
    // A WMF cannot be shown here: said, and not taken.
    env.prompt.answerFile(writeFile(env, QStringLiteral("logo.WMF"), randomBytes(300)));
    QTest::mouseClick(w.command(companycmd::ChooseLogo), Qt::LeftButton);
    QVERIFY(env.prompt.last()->text.contains(QStringLiteral("WMF")));
    QVERIFY(w.txtFilePath()->text().isEmpty());
    // Not a picture at all.
    env.prompt.answerFile(writeFile(env, QStringLiteral("notes.jpg"), "just text"));
    QTest::mouseClick(w.command(companycmd::ChooseLogo), Qt::LeftButton);
    QVERIFY(env.prompt.last()->text.contains(QStringLiteral("不是可以显示的图片")));
    QVERIFY(w.txtFilePath()->text().isEmpty());
    // Cancelled: nothing changes.
    env.prompt.clear();
    QTest::mouseClick(w.command(companycmd::ChooseLogo), Qt::LeftButton);
    QCOMPARE(env.prompt.shown.size(), 1);
    // The recorder lists file dialogs next to messages, so one entry of kind open means the dialog
    // came up and no message followed the cancel.
    QCOMPARE(env.prompt.shown[0].kind, QStringLiteral("open"));
    QVERIFY(GongSiXX::imageFilter().contains(QStringLiteral("*.png")));

    const QString png = writeFile(env, QStringLiteral("logo.png"), pngBytes());
    env.prompt.answerFile(png);
    QTest::mouseClick(w.command(companycmd::ChooseLogo), Qt::LeftButton);
    QCOMPARE(w.txtFilePath()->text(), png);
    QVERIFY(!w.image1()->pixmap().isNull());
    // The label itself must measure 80 by 80, whatever the size of the picture in it.
    QCOMPARE(w.image1()->size(), QSize(80, 80));
    // Chosen and closed without 保存: nothing stored.
    w.reject();
    QVERIFY(storedLogo(env.db()).isEmpty());
}

void TstCompany::deleteLogoAsksAndKeepsTexts()
{
    test::TestEnv env;
    CompanyStore(env.db()).saveWithLogo(sampleTexts(), pngBytes());
    GongSiXX w;
    QVERIFY(!w.image1()->pixmap().isNull());
    // Typed but not saved: deleting the logo must not write this name as a side effect.
    w.text(companybox::FullName)->setText(QStringLiteral("未保存的名字"));
    env.prompt.answer(Prompt::AnswerNo);
    QTest::mouseClick(w.command(companycmd::DeleteLogo), Qt::LeftButton);
    QCOMPARE(env.prompt.shown[0].text, QStringLiteral("此操作不能恢复！确定要删除图标？"));
    QCOMPARE(env.prompt.shown[0].buttons, Prompt::YesNo);
    QCOMPARE(storedLogo(env.db()), pngBytes());

    env.prompt.answer(Prompt::AnswerYes);
    QTest::mouseClick(w.command(companycmd::DeleteLogo), Qt::LeftButton);
    // Asks for a real NULL, which storedLogo would report just like an empty blob. No row number
    // is needed because the table holds one row.
    QVERIFY(env.db().scalar(QStringLiteral("SELECT 公司标志 FROM DT_公司资料")).isNull());
    QVERIFY(w.image1()->pixmap().isNull());
    QCOMPARE(CompanyStore(env.db()).loadTexts()->at(0), QStringLiteral("佛山市南海区恒通五金有限公司"));
}

void TstCompany::saveLogoAsWithoutLogo()
{
    test::TestEnv env;
    GongSiXX w;
    env.prompt.answerFile(env.path(QStringLiteral("x.jpg")));
    QTest::mouseClick(w.command(companycmd::SaveLogoAs), Qt::LeftButton);
    QCOMPARE(env.prompt.last()->text, QStringLiteral("没有找到图片."));
    QCOMPARE(env.prompt.last()->title, QStringLiteral("错误"));
    // A refused export must not leave an empty file behind.
    QVERIFY(!QFile::exists(env.path(QStringLiteral("x.jpg"))));
    QVERIFY(w.txtFilePath()->text().isEmpty());

    // An existing file is replaced only on Yes.
    CompanyStore(env.db()).saveWithLogo(sampleTexts(), pngBytes());
    const QString existing = writeFile(env, QStringLiteral("old.png"), "old");
    env.prompt.clear();
    env.prompt.answerFile(existing);
    env.prompt.answer(Prompt::AnswerNo);
    QTest::mouseClick(w.command(companycmd::SaveLogoAs), Qt::LeftButton);
    // mid(1) skips the entry of the file dialog. What remains is the order the user sees: the
    // question, then the two failure messages that follow a No.
    QCOMPARE(env.prompt.texts().mid(1),
             (QStringList{QStringLiteral("文件“%1”已存在，是否替换？").arg(QDir::toNativeSeparators(existing)),
                          QStringLiteral("Operation Failed"), QStringLiteral("保存失败！,")}));
    QFile f(existing);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old"));
}

// Supplies main with a QApplication, which widgets need, and runs the private slots. The moc
// output has to be included because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TstCompany)
#include "tst_company.moc"
