#include "SpecialFiles.h"
#include "TestEnv.h"

#include "notes/FormatStore.h"
#include "notes/GeShiGL.h"
#include "notes/GeShiList.h"
#include "platform/grid/ListGrid.h"
#include "services/MainModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QStyle>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace orl;

namespace {

QByteArray bytesOf(int n, quint32 seed)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator g(seed);
    for (int i = 0; i < n; ++i)
        b[i] = char(g.bounded(256));   // includes NUL and invalid UTF-8
    return b;
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(bytes);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A fresh database with the store emptied: tests add their own formats.
struct Env : test::TestEnv {
    Env()
    {
        db().exec(QStringLiteral("delete from DT_打印格式"));
        mainState().strTemplatePath = path(QStringLiteral("template888/"));
    }
    QString working(const QString& name) const { return QDir(mainState().strTemplatePath).filePath(name); }
    void setShowPrices(const QString& v)
    {
        db().exec(QStringLiteral("update DT_打印参数 set 参数值=? where 参数名称='显示单价'"), {v});
    }
};

QStringList marks(Database& db)
{
    QStringList out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("select 格式名称, ifnull(默认,'<null>') from DT_打印格式 order by 编号")))
        out << r.value(0).toString() + QLatin1Char('=') + r.value(1).toString();
    return out;
}

} // namespace

class TstFormats : public QObject {
    Q_OBJECT
private slots:
    // ----- store ---------------------------------------------------------
    void blobRoundTrip_data()
    {
        QTest::addColumn<int>("size");
        for (int n : {0, 1, 999, 1000, 1001, 2500})
            QTest::addRow("%d bytes", n) << n;
    }
    void blobRoundTrip()
    {
        QFETCH(int, size);
        Env env;
        const QByteArray bytes = bytesOf(size, quint32(size) + 7);

        // Through the manager's import (an empty file is not imported) ...
        GeShiGL gl(env.db());
        const QString file = writeFile(env.path(QStringLiteral("in/格式.v1/模板%1.grf").arg(size)), bytes);
        const bool imported = gl.load_new_gs(file);
        QCOMPARE(imported, size > 0);
        FormatStore store(env.db());
        if (size > 0) {
            const auto f = store.findByName(QStringLiteral("模板%1").arg(size));
            QVERIFY(f);
            QCOMPARE(*store.readFile(f->id), bytes);
        } else {
            QVERIFY(store.list().isEmpty());
            QVERIFY(env.prompt.shown.isEmpty());   // no success message, no other message
        }

        // ... and through the store; the working file holds exactly the blob,
        // also when an earlier, longer working file of that name exists.
        const qint64 id = store.insert(QStringLiteral("直接"), bytes);
        QCOMPARE(*store.readFile(id), bytes);
        writeFile(env.working(QStringLiteral("直接")), bytesOf(3000, 1));
        QVERIFY(GeShiList::tiquFile(env.db(), id));
        QCOMPARE(readFile(env.working(QStringLiteral("直接"))), bytes);

        // Save to the template folder from the manager.
        GeShiGL gl2(env.db());
        gl2.grid1()->setCurrentRow(0);   // newest first: 直接
        QFile::remove(env.working(QStringLiteral("直接")));
        gl2.commandClick(formatcmd::SaveAsFile);
        QCOMPARE(env.prompt.last()->text, QStringLiteral("格式保存成功！"));
        QCOMPARE(readFile(env.working(QStringLiteral("直接"))), bytes);
    }

    void namesOfImportedFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("extension") << "C:\\格式.dir\\送货单A.grf" << "送货单A";
        QTest::newRow("unix path, dotted folder") << "/tmp/a.b/送货单B.json" << "送货单B";
        QTest::newRow("no extension") << "/tmp/a.b/送货单C" << "送货单C";
        QTest::newRow("two dots") << "x/a.b.grf" << "a.b";
        QTest::newRow("blanks trimmed") << "/tmp/  名称 .grf" << "名称";
        QTest::newRow("dot dot") << "/tmp/...grf" << "..";
        QTest::newRow("bare") << "name" << "name";
    }
    void namesOfImportedFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(formatNameOfFile(path), name);
    }

    void unsafeNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "送货单" << true;
        QTest::newRow("inner dots") << "a..b" << true;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("dot dot blanks") << " .. " << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("slash") << "../x" << false;
        QTest::newRow("backslash") << "..\\x" << false;
        QTest::newRow("empty") << "  " << false;
    }
    void unsafeNamesAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(isSafeFormatName(name), safe);
        QCOMPARE(workingFilePath(QStringLiteral("/t/"), name).isEmpty(), !safe);
        if (!safe)
            return;
        QCOMPARE(workingFilePath(QStringLiteral("/t/"), QStringLiteral("  ") + name + QStringLiteral(" ")),
                 QStringLiteral("/t/") + name.trimmed());
    }

    void unsafeStoredNameWritesNothing()
    {
        Env env;
        FormatStore store(env.db());
        const qint64 id = store.insert(QStringLiteral("../逃出"), "x");
        store.setDefault(id);
        QString name = QStringLiteral("old"), flag = QStringLiteral("old");
        GeShiList::jk2(env.db(), nullptr, name, flag);
        QVERIFY(name.isEmpty());
        QCOMPARE(flag, QStringLiteral("old"));
        QVERIFY(!QFile::exists(env.path(QStringLiteral("逃出"))));
        QVERIFY(env.prompt.last()->text.startsWith(QStringLiteral("出错:GeShiList.frm，过程：tiquFile,")));
        QCOMPARE(env.prompt.last()->icon, Prompt::Critical);

        // The manager refuses to import such a name.
        GeShiGL gl(env.db());
        env.prompt.clear();
        QVERIFY(!gl.load_new_gs(writeFile(env.path(QStringLiteral("in/...grf")), "abc")));
        QVERIFY(env.prompt.last()->text.startsWith(QStringLiteral("出错:GeShiGL.frm，过程：load_new_gs,")));
        QCOMPARE(store.list().size(), 1);
    }

    void setDefaultIsOneTransaction()
    {
        Env env;
        FormatStore store(env.db());
        const qint64 a = store.insert(QStringLiteral("A"), "a");
        const qint64 b = store.insert(QStringLiteral("B"), "b");
        store.setDefault(a);
        QCOMPARE(marks(env.db()), (QStringList{"A=1", "B="}));
        // A failure while setting the new mark leaves the old marks.
        env.db().exec(QStringLiteral("create trigger nomark before update of 默认 on DT_打印格式 "
                                     "when new.默认 = '1' begin select raise(abort, '不能标记'); end"));
        QVERIFY_THROWS_EXCEPTION(DbError, store.setDefault(b));
        QCOMPARE(marks(env.db()), (QStringList{"A=1", "B="}));
        QVERIFY(!env.db().inTransaction());
    }

    // ----- picker --------------------------------------------------------
    void pickerWithDefaultReturnsAtOnce_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("flag");
        QTest::newRow("-1") << "-1" << "-1";
        QTest::newRow("0") << "0" << "0";
        QTest::newRow("other") << "1" << "0";
        QTest::newRow("missing row") << "<none>" << "0";
    }
    void pickerWithDefaultReturnsAtOnce()
    {
        QFETCH(QString, setting);
        QFETCH(QString, flag);
        Env env;
        if (setting == QLatin1String("<none>"))
            env.db().exec(QStringLiteral("delete from DT_打印参数 where 参数名称='显示单价'"));
        else
            env.setShowPrices(setting);
        FormatStore store(env.db());
        store.insert(QStringLiteral("甲"), "first");
        const qint64 def = store.insert(QStringLiteral("默认格式"), bytesOf(2500, 3));
        store.insert(QStringLiteral("丙"), "third");
        store.setDefault(def);
        QDir(mainState().strTemplatePath).removeRecursively();   // folder created on demand

        QString name, xs;
        bool dialogShown = false;
        QTimer* guard = test::onNextModal([&](QDialog* d) { dialogShown = true; d->reject(); });
        GeShiList::jk2(env.db(), nullptr, name, xs);
        QVERIFY(!dialogShown);
        delete guard;
        QCOMPARE(name, QStringLiteral("默认格式"));
        QCOMPARE(xs, flag);
        QCOMPARE(readFile(env.working(name)), bytesOf(2500, 3));
        QVERIFY(env.prompt.shown.isEmpty());
    }

    void pickerDialog()
    {
        Env env;
        env.setShowPrices(QStringLiteral("-1"));
        FormatStore store(env.db());
        store.insert(QStringLiteral("旧格式"), "old");
        store.insert(QStringLiteral("新格式 "), "new bytes");   // trailing blank in the stored name

        // The list shows the newest first; the check box follows 显示单价;
        // unticking it gives "0" for this print without changing the setting.
        QString name = QStringLiteral("x"), xs;
        test::onNextModal([&](QDialog* d) {
            auto* list = qobject_cast<GeShiList*>(d);
            QVERIFY(list);
            QCOMPARE(list->label3()->text(), QStringLiteral("目前共2种格式"));
            // 更多送货单格式 offers nothing and says so.
            auto* more = list->findChild<QPushButton*>(QStringLiteral("SSCommand2"));
            QVERIFY(more && !more->isEnabled());
            QCOMPARE(more->toolTip(), QStringLiteral("此功能未提供"));
            QCOMPARE(list->grid1()->text(0, 1), QStringLiteral("新格式 "));
            QVERIFY(list->ssCheck()->isChecked());
            list->ssCheck()->setChecked(false);
            list->grid1()->setCurrentRow(0);
            list->commandClick(pickformatcmd::Ok);
        });
        GeShiList::jk2(env.db(), nullptr, name, xs);
        QCOMPARE(name, QStringLiteral("新格式"));       // the working file's name
        QCOMPARE(xs, QStringLiteral("0"));
        QCOMPARE(readFile(env.working(name)), QByteArray("new bytes"));
        QCOMPARE(env.db().scalar(QStringLiteral("select 参数值 from DT_打印参数 where 参数名称='显示单价'")).toString(),
                 QStringLiteral("-1"));

        // Cancel gives an empty name; the flag keeps the last confirmed one.
        test::onNextModal([](QDialog* d) { qobject_cast<GeShiList*>(d)->commandClick(pickformatcmd::Cancel); });
        GeShiList::jk2(env.db(), nullptr, name, xs);
        QVERIFY(name.isEmpty());
        QCOMPARE(xs, QStringLiteral("0"));

        // Closing the window any other way: empty name too.
        name = QStringLiteral("x");
        test::onNextModal([](QDialog* d) { d->close(); });
        GeShiList::jk2(env.db(), nullptr, name, xs);
        QVERIFY(name.isEmpty());

        // A double-click on a row confirms it, ticked box = "-1".
        test::onNextModal([](QDialog* d) {
            auto* list = qobject_cast<GeShiList*>(d);
            list->grid1()->setCurrentRow(1);
            emit list->grid1()->cellDoubleClicked(1, 1);
        });
        GeShiList::jk2(env.db(), nullptr, name, xs);
        QCOMPARE(name, QStringLiteral("旧格式"));
        QCOMPARE(xs, QStringLiteral("-1"));
        QVERIFY(env.prompt.shown.isEmpty());
    }

    void pickerWithEmptyStore()
    {
        Env env;
        QString name = QStringLiteral("x"), xs;
        test::onNextModal([](QDialog* d) {
            auto* list = qobject_cast<GeShiList*>(d);
            QCOMPARE(list->label3()->text(), QStringLiteral("目前共0种格式"));
            list->commandClick(pickformatcmd::Ok); // nothing to confirm: stays open
            QVERIFY(list->isVisible());
            list->commandClick(pickformatcmd::Cancel);
        });
        GeShiList::jk2(env.db(), nullptr, name, xs);
        QVERIFY(name.isEmpty());
        QVERIFY(env.prompt.shown.isEmpty());
    }

    void pickerWriteFailureKeepsDialogOpen()
    {
        Env env;
        FormatStore store(env.db());
        store.insert(QStringLiteral("甲"), "bytes");
        // A folder where the working file should be: it cannot be written.
        QDir().mkpath(env.working(QStringLiteral("甲")));
        QString name, xs;
        bool stayedOpen = false;
        test::onNextModal([&](QDialog* d) {
            auto* list = qobject_cast<GeShiList*>(d);
            list->commandClick(pickformatcmd::Ok);
            stayedOpen = list->isVisible();
            list->commandClick(pickformatcmd::Cancel);
        });
        GeShiList::jk2(env.db(), nullptr, name, xs);
        QVERIFY(stayedOpen);
        QVERIFY(name.isEmpty());
        QVERIFY(env.prompt.last()->text.startsWith(QStringLiteral("出错:GeShiList.frm，过程：WriteFile,")));
    }

    // ----- manager -------------------------------------------------------
    void replaceKeepsIdAndMark()
    {
        Env env;
        GeShiGL gl(env.db());
        const QString v1 = writeFile(env.path(QStringLiteral("a/格式.grf")), bytesOf(1500, 1));
        QVERIFY(gl.load_new_gs(v1));
        FormatStore store(env.db());
        store.insert(QStringLiteral("其它"), "x");
        const qint64 id = store.findByName(QStringLiteral("格式"))->id;
        store.setDefault(id);

        // Same name from another folder, answered Yes: bytes replaced only.
        const QString v2 = writeFile(env.path(QStringLiteral("b/格式.json")), bytesOf(999, 2));
        env.prompt.answer(Prompt::AnswerYes);
        QVERIFY(gl.load_new_gs(v2));
        QCOMPARE(env.prompt.shown[0].text, QStringLiteral("该格式名称已经存在，是否替换掉？"));
        QCOMPARE(env.prompt.shown[0].buttons, Prompt::YesNo);
        const auto after = store.findByName(QStringLiteral("格式"));
        QCOMPARE(after->id, id);
        QVERIFY(after->isDefault());
        QCOMPARE(*store.readFile(id), bytesOf(999, 2));
        QCOMPARE(store.list().size(), 2);
        QCOMPARE(gl.grid1()->rowCount(), 2);           // list reloaded

        // Answered No: nothing changes, no second row of that name.
        env.prompt.answer(Prompt::AnswerNo);
        QVERIFY(!gl.load_new_gs(v1));
        QCOMPARE(*store.readFile(id), bytesOf(999, 2));
        QCOMPARE(store.list().size(), 2);
    }

    void importFailures()
    {
        Env env;
        GeShiGL gl(env.db());
        // Empty path.
        QVERIFY(!gl.load_new_gs(QString()));
        QCOMPARE(env.prompt.last()->text, QStringLiteral("未选择文件.!!"));
        QCOMPARE(env.prompt.last()->title, QStringLiteral("保存出错"));
        env.prompt.clear();
        // Missing file: nothing said, nothing stored.
        QVERIFY(!gl.load_new_gs(env.path(QStringLiteral("nothing.grf"))));
        QVERIFY(env.prompt.shown.isEmpty());
        // A name with a quote is an ordinary name.
        QVERIFY(gl.load_new_gs(writeFile(env.path(QStringLiteral("it's.grf")), "q")));
        QCOMPARE(FormatStore(env.db()).list().first().name, QStringLiteral("it's"));

        // The open button: a cancelled dialog does nothing, a chosen file is
        // imported and "加载成功！" shown.
        env.prompt.clear();
        gl.commandClick(formatcmd::OpenLocal);
        QCOMPARE(env.prompt.shown.size(), 1);
        QCOMPARE(env.prompt.shown[0].kind, QStringLiteral("open"));
        env.prompt.answerFile(writeFile(env.path(QStringLiteral("新的.grf")), "n"));
        gl.commandClick(formatcmd::OpenLocal);
        QCOMPARE(env.prompt.last()->text, QStringLiteral("加载成功！"));
        QCOMPARE(gl.grid1()->text(0, 1), QStringLiteral("新的"));

        // A named pipe without a writer is refused by name, never opened
        // (the open would wait forever); nothing is stored.
        const qsizetype stored = FormatStore(env.db()).list().size();
        const QString pipe = env.path(QStringLiteral("管道.grf"));
        QVERIFY(test::makeSpecialFile(QStringLiteral("fifo"), pipe));
        env.prompt.clear();
        env.prompt.answerFile(pipe);
        gl.commandClick(formatcmd::OpenLocal);
        QCOMPARE(env.prompt.last()->text, QStringLiteral("“%1”是一个命名管道，不是文件。").arg(QDir::toNativeSeparators(pipe)));
        QCOMPARE(FormatStore(env.db()).list().size(), stored);
    }

    void deleteAndSave()
    {
        Env env;
        FormatStore store(env.db());
        const qint64 a = store.insert(QStringLiteral("A"), "a");
        store.insert(QStringLiteral("B"), "b");
        store.setDefault(a);
        GeShiGL gl(env.db());
        QCOMPARE(gl.grid1()->gridModel()->rowTextColor(1), QColor(255, 0, 0));   // default row red

        // Delete of the default row (answered No first: nothing happens).
        gl.grid1()->setCurrentRow(1);
        env.prompt.answer(Prompt::AnswerNo);
        gl.commandClick(formatcmd::Delete);
        QCOMPARE(store.list().size(), 2);
        QCOMPARE(env.prompt.last()->text, QStringLiteral("删除后不能恢复！\r\n\r\n确定要删除吗？"));
        gl.grid1()->setCurrentRow(1);
        env.prompt.answer(Prompt::AnswerYes);
        gl.commandClick(formatcmd::Delete);
        QCOMPARE(env.prompt.last()->text, QStringLiteral("操作成功！"));
        QCOMPARE(gl.grid1()->rowCount(), 1);
        QVERIFY(!store.defaultFormat());

        // Save to folder: asks before replacing; No saves nothing.
        writeFile(env.working(QStringLiteral("B")), "older");
        env.prompt.clear();
        env.prompt.answer(Prompt::AnswerNo);
        gl.commandClick(formatcmd::SaveAsFile);
        QCOMPARE(env.prompt.texts(), (QStringList{QStringLiteral("文件“%1”已经存在，是否替换？").arg(env.working("B")),
                                                  QStringLiteral("Operation Failed"),
                                                  QStringLiteral("保存失败！,操作已取消")}));
        QCOMPARE(readFile(env.working(QStringLiteral("B"))), QByteArray("older"));

        // Empty list: delete does nothing after Yes, save says "没有找到格式".
        gl.grid1()->setCurrentRow(0);
        env.prompt.answer(Prompt::AnswerYes);
        gl.commandClick(formatcmd::Delete);
        QCOMPARE(gl.grid1()->rowCount(), 0);
        env.prompt.clear();
        gl.commandClick(formatcmd::SaveAsFile);
        QCOMPARE(env.prompt.texts(), QStringList{QStringLiteral("没有找到格式")});
        QCOMPARE(env.prompt.last()->title, QStringLiteral("错误"));
    }

    void defaultMarksOnClose()
    {
        Env env;
        FormatStore store(env.db());
        const qint64 a = store.insert(QStringLiteral("A"), "a");
        store.insert(QStringLiteral("B"), "b");
        store.insert(QStringLiteral("C"), "c");
        store.setDefault(a);

        auto* gl = new GeShiGL(env.db());
        ListGridModel* m = gl->grid1()->gridModel();   // rows: C, B, A
        // Ticking B clears the others and draws them black, not bold.
        QVERIFY(m->setData(m->index(1, 2), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(m->text(2, 2), QString());
        QCOMPARE(m->rowTextColor(2), QColor(0, 0, 0));
        QCOMPARE(m->text(1, 2), QStringLiteral("1"));
        gl->reject();
        QCOMPARE(marks(env.db()), (QStringList{"A=", "B=1", "C="}));
        delete gl;

        // Unticking the only ticked row leaves no default.
        gl = new GeShiGL(env.db());
        m = gl->grid1()->gridModel();
        QVERIFY(m->setData(m->index(1, 2), Qt::Unchecked, Qt::CheckStateRole));
        gl->accept();
        QCOMPARE(marks(env.db()), (QStringList{"A=", "B=", "C="}));
        delete gl;
    }

    void failingMarksKeepOldOnesAndMayStillClose()
    {
        Env env;
        FormatStore store(env.db());
        const qint64 a = store.insert(QStringLiteral("A"), "a");
        store.insert(QStringLiteral("B"), "b");
        store.setDefault(a);
        GeShiGL gl(env.db());
        gl.show();
        ListGridModel* m = gl.grid1()->gridModel();   // rows: B, A
        QVERIFY(m->setData(m->index(0, 2), Qt::Checked, Qt::CheckStateRole));
        env.db().exec(QStringLiteral("create trigger nomark before update of 默认 on DT_打印格式 "
                                     "when new.默认 = '1' begin select raise(abort, '不能标记'); end"));
        // Answer No: the window stays open, the old mark stays.
        env.prompt.answer(Prompt::AnswerNo);
        gl.reject();
        QVERIFY(gl.isVisible());
        QVERIFY(env.prompt.last()->text.startsWith(QStringLiteral("出错:GeShiGL.frm，过程：insert_MoRen,")));
        QVERIFY(env.prompt.last()->text.contains(QStringLiteral("原来的默认格式不变")));
        QCOMPARE(marks(env.db()), (QStringList{"A=1", "B="}));
        // Answer Yes: it closes, still with the old mark.
        env.prompt.answer(Prompt::AnswerYes);
        gl.reject();
        QVERIFY(!gl.isVisible());
        QCOMPARE(marks(env.db()), (QStringList{"A=1", "B="}));
    }

    void freshDatabaseFormats()
    {
        test::TestEnv env;
        mainState().strTemplatePath = env.path(QStringLiteral("template888/"));
        QString name, xs;
        GeShiList::jk2(env.db(), nullptr, name, xs);
        QCOMPARE(name, QStringLiteral("送货单"));
        QCOMPARE(xs, QStringLiteral("0"));
        const auto formats = FormatStore(env.db()).list();
        QCOMPARE(formats.size(), 2);
        QCOMPARE(formats.first().name, QStringLiteral("送货单(不含价格)"));
    }

    // The shipped names stand whole in the manager's list, the default's in
    // its bold red too.
    void shippedNamesFitTheirColumn()
    {
        test::TestEnv env;
        const auto formats = FormatStore(env.db()).list();
        FormatStore(env.db()).setDefault(formats.first().id);
        GeShiGL gl(env.db());
        gl.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gl));
        ListGrid* grid = gl.grid1();
        QCOMPARE(grid->rowCount(), 2);
        const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QModelIndex cell = grid->model()->index(row, 1);
            const QFont font = cell.data(Qt::FontRole).isValid() ? cell.data(Qt::FontRole).value<QFont>() : grid->font();
            const int needed = QFontMetrics(font).horizontalAdvance(cell.data().toString()) + margin;
            QVERIFY2(grid->columnWidth(1) >= needed,
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(cell.data().toString()).arg(grid->columnWidth(1)).arg(needed)));
        }
        QVERIFY(grid->columnViewportPosition(2) + grid->columnWidth(2) <= grid->viewport()->width());
    }
};

QTEST_MAIN(TstFormats)
#include "tst_formats.moc"
