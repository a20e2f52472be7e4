// The administration windows as the rest of the program meets them: the
// company entered in GongSiXX heads the printed note, and the main window
// hands the password window the logged-in operator.
#include "TestEnv.h"

#include "admin/GongSiXX.h"
#include "admin/MiMa.h"
#include "notes/FormatStore.h"
#include "notes/NotePrintJob.h"
#include "services/MainModule.h"
#include "services/WindowRegistry.h"
#include "shell/MainForm.h"
#include "shell/WindowCatalog.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace orl;
using test::pngBytes;
using test::pdfText;

namespace {

// Serves both as the name looked up in the store and as the file name in the template folder; the
// two have to agree.
const QString kFormat = QStringLiteral("送货单");



} // namespace

class TstAdminWindows : public QObject {
    Q_OBJECT
private slots:
    // Fills the window registry once, before the first test, as it is shared by the whole run.
    void initTestCase() { registerKnownWindows(windows()); }
    void companyEnteredHeadsPrintedNote();
    void passwordButtonHandsOverCurrentOperator();
};

// Takes the company data the whole way: typed into the window, saved, and read back from a printed
// note. The texts are checked in the exported PDF and the logo in the laid-out report, since text
// extracted from a PDF shows no picture.
void TstAdminWindows::companyEnteredHeadsPrintedNote()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    test::TestEnv env;
    Database& db = env.db();
    // The head and its one line are joined by the number KD-1; the amount 6 is 2 pieces at 3.
    db.exec(QStringLiteral("INSERT INTO T_开单_主信息 (送货单号, 客户名称, 送货日期, 单据状态) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("KD-1"), QStringLiteral("甲公司"), QStringLiteral("2024-03-15"), QStringLiteral("未打印")});
    db.exec(QStringLiteral("INSERT INTO T_开单_明细 (送货单号, 产品名称, 数量, 单价, 金额) VALUES (?, ?, 2, 3, 6)"),
            {QStringLiteral("KD-1"), QStringLiteral("螺丝")});

    const QString logoFile = env.path(QStringLiteral("logo.png"));
    {
        // The inner block closes the file, and so flushes it, before the window is asked to load
        // it. One plain colour makes the logo recognizable from a single pixel, whatever size it
        // is stored in.
        QFile f(logoFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pngBytes(QColor(200, 30, 30), QSize(60, 60)));
    }
    GongSiXX w;
    w.text(companybox::FullName)->setText(QStringLiteral("佛山市恒通五金有限公司"));
    w.text(companybox::Address)->setText(QStringLiteral("桂城街道五金城8号"));
    w.text(companybox::Phone)->setText(QStringLiteral("0757-86661234"));
    // The answer has to be queued before the click, because the click asks for the file while it
    // is being handled.
    env.prompt.answerFile(logoFile);
    QTest::mouseClick(w.command(companycmd::ChooseLogo), Qt::LeftButton);
    QCOMPARE(w.txtFilePath()->text(), logoFile);
    QTest::mouseClick(w.command(companycmd::Save), Qt::LeftButton);
    // The print job below is created after this message, so it meets data that has been saved and
    // not just typed.
    QCOMPARE(env.prompt.last()->text, QStringLiteral("操作成功"));

    // The path ends in a slash because the file name is simply appended to it further down.
    mainState().strTemplatePath = env.path(QStringLiteral("template888/"));
    QDir().mkpath(mainState().strTemplatePath);
    FormatStore store(db);
    const auto format = store.findByName(kFormat);
    // Stops the test if the store has no such format; the next line uses its id.
    QVERIFY(format);
    QVERIFY(writeWholeFile(mainState().strTemplatePath + kFormat, *store.readFile(format->id)));
    NotePrintJob job(db, QStringLiteral("KD-1"), kFormat, false);
    const QString pdf = env.path(QStringLiteral("note.pdf"));
    QVERIFY(job.exportPdf(pdf));
    const QString text = pdfText(pdf);
    // The boxes were given the bare address and phone, so the labels 地址： and 电话： must come from
    // the printed note.
    for (const QString& s : {QStringLiteral("佛山市恒通五金有限公司"), QStringLiteral("地址：桂城街道五金城8号"),
                             QStringLiteral("电话：0757-86661234")})
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    const report::LaidReport laid = job.report().layout();
    const report::PlacedItem* logo = laid.pages.first().item(QStringLiteral("LOGOIMAGE"));
    // The item is a pointer that is tested before use, and the image must not be null before a
    // pixel is read from it.
    QVERIFY(logo);
    QVERIFY(!logo->image.isNull());
    // The centre is compared because it is farthest from any edge that scaling may have blended.
    QCOMPARE(logo->image.pixelColor(logo->image.width() / 2, logo->image.height() / 2), QColor(200, 30, 30));
}

// Follows the operator's own clicks from the main window to the password window, so it covers the
// handing over as well as the change itself.
void TstAdminWindows::passwordButtonHandsOverCurrentOperator()
{
    test::TestEnv env;
    env.db().exec(QStringLiteral("INSERT INTO 用户表 (YongHuMing, MiMa) VALUES (?, ?)"),
                  {QStringLiteral("张三"), QStringLiteral("736")});
    // The database assigns the id, so it is read back instead of assumed.
    const QString id = env.db().scalar(QStringLiteral("SELECT YongHuID FROM 用户表 WHERE YongHuMing = ?"),
                                       {QStringLiteral("张三")}).toString();
    // The logged-in operator is in place before the main window is built and before the password
    // button is clicked.
    mainState().strYongHuID = id;
    mainState().strYongHuMing = QStringLiteral("张三");
    MainForm f;
    f.show();
    QTest::mouseClick(f.leftButton(mainleft::System), Qt::LeftButton);
    QString name, shownId, old;
    // The handler is set up before the click because a modal window holds the click until it
    // closes. The values are copied out to be checked afterwards, as a failing check inside the
    // lambda would leave just the lambda. The old password is taken before Ok is pressed.
    auto ran = test::onModal<MiMa>([&](MiMa& m) {
        name = m.label4()->text();
        shownId = m.text(passwordbox::Id)->text();
        old = m.text(passwordbox::Old)->text();
        m.text(passwordbox::New)->setText(QStringLiteral("新密码"));
        m.text(passwordbox::Confirm)->setText(QStringLiteral("新密码"));
        QTest::mouseClick(m.command(passwordcmd::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(f.navButton(mainnav::Password), Qt::LeftButton);
    // Without this a window that never opened would show up merely as empty texts below.
    QVERIFY(*ran);
    QCOMPARE(name, QStringLiteral("张三"));
    QCOMPARE(shownId, id);
    // The window opens with the stored password already in the box for the old one.
    QCOMPARE(old, QStringLiteral("736"));
    QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("密码修改成功！")});
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT MiMa FROM 用户表 WHERE YongHuID = ?"), {id}).toString(),
             QStringLiteral("新密码"));
}

QTEST_MAIN(TstAdminWindows)
#include "tst_adminwindows.moc"
