// Every window of the catalogue, pressed as a new user would: each enabled
// button and menu item, once, on a freshly opened window over a small
// business's data in a program folder as shipped (the report templates and
// the print-format folder), with every question answered by the scripted
// prompt's first button and every file dialog cancelled (but an export's,
// which gets a file of the walk's folder); printing goes to a PDF file
// there. A press must do what a control is for: open a window, a dialog or a
// menu, close its own window, or change what the user sees or keeps (a
// list, the database, a file). A question whose "Yes" leads to nothing, or
// an error of the walk's own folder or machine, never answers.
// Greyed controls are never pressed, and the ones the program offers no
// function for say so in their tooltip.
//
// A control whose purpose is an effect on the data or the files is judged by
// that effect alone (the table effects() below): a print must leave the
// printed note 已打印, a state button must set the state and stamp it, a
// save must store, a delete remove, an export write a file that reads back
// with the rows shown. A press answered by a message alone passes only when
// the table names that message as the one the window owes the walk's data
// (a refusal the rules prescribe for it, a notice).
#include "TestEnv.h"

#include "masterdata/DanJiaByKeHuAdd.h"
#include "platform/grid/ListGrid.h"
#include "platform/net/Downloader.h"
#include "platform/report/Report.h"
#include "platform/sheet/SheetReader.h"
#include "notes/PrinterService.h"
#include "queries/QueryConditions.h"
#include "services/MainModule.h"
#include "services/NotProvided.h"
#include "services/WindowRegistry.h"
#include "shell/TuiChu.h"
#include "shell/WindowCatalog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

using namespace orl;

namespace {

// How a window of the catalogue is opened for the walk: the arguments its
// callers hand over and the windows that must be open beneath it.
// "load_data" in args is no argument of the window: the stored note it is
// to show, loaded as the note list loads it.
struct Opening {
    QVariantMap args;
    QStringList beneath;
};

// Callers' arguments by window; a window not listed opens without any.
// ChaXunTJ is walked in each of its three modes.
QList<std::pair<QString, Opening>> openings(const QString& name)
{
    const auto one = [&](const Opening& o) { return QList<std::pair<QString, Opening>>{{name, o}}; };
    if (name == QLatin1String("ChaXunTJ"))
        return {{QStringLiteral("ChaXunTJ filter"), {{{QStringLiteral("Mode"), QStringLiteral("filter")}}, {QStringLiteral("SongHuoDanList")}}},
                {QStringLiteral("ChaXunTJ statement"), {{{QStringLiteral("Mode"), QStringLiteral("statement")}}, {}}},
                {QStringLiteral("ChaXunTJ statistics"), {{{QStringLiteral("Mode"), QStringLiteral("statistics")}}, {}}}};
    // The entry window with a new note, and with the business's stored note.
    if (name == QLatin1String("SongHuoDan2"))
        return {{name, {}}, {QStringLiteral("SongHuoDan2 KD-0001"), {{{QStringLiteral("load_data"), QStringLiteral("KD-0001")}}, {}}}};
    if (name == QLatin1String("ZiLiao"))
        return one({{{QStringLiteral("LeiBie"), QStringLiteral("计量单位")}}, {}});
    if (name == QLatin1String("MiMa"))
        return one({{{QStringLiteral("Label4"), QStringLiteral("系统管理员")}, {QStringLiteral("text3"), QStringLiteral("1")}}, {}});
    if (name == QLatin1String("TongJiList"))
        return one({{{QStringLiteral("Statistic"), 1},
                     {QStringLiteral("Where"), QVariant::fromValue(where_stats(QueryConditions{}))}},
                    {}});
    if (name == QLatin1String("DuiZhangDan"))
        return one({{{QStringLiteral("Where"), QVariant::fromValue(where_statement(QueryConditions{}))},
                     {QStringLiteral("From"), QDate::currentDate().addDays(-30)},
                     {QStringLiteral("To"), QDate::currentDate()}},
                    {}});
    if (name == QLatin1String("DanJiaSheZhi"))
        return one({{{QStringLiteral("产品编号"), QStringLiteral("P-01")},
                     {QStringLiteral("产品名称"), QStringLiteral("螺丝")},
                     {QStringLiteral("规格"), QStringLiteral("M6")},
                     {QStringLiteral("单价"), QStringLiteral("2.5")},
                     {QStringLiteral("成本价"), QStringLiteral("1.2")}},
                    {QStringLiteral("ChanPin")}});
    if (name == QLatin1String("PiLiangCL"))
        return one({{}, {QStringLiteral("SongHuoDanList")}});
    if (name == QLatin1String("XiaZaiGeShi"))
        return one({{}, {QStringLiteral("GeShiGL")}});
    return one({});
}

// A small business: one of everything, a note with a line, a member, an
// item and a consumption record, and a second operator.
void seed(Database& db)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    db.exec(QStringLiteral("insert into DT_客户档案 (客户编码, 客户名称, 拼音码, 联系人) values ('C001', '甲公司', 'JGS', '王五')"));
    db.exec(QStringLiteral("insert into DT_产品档案 (产品编号, 产品名称, 拼音码, 规格, 单位, 单价, 成本价, 状态) "
                           "values ('P-01', '螺丝', 'LS', 'M6', '个', 2.5, 1.2, '有效'), "
                           "('P-02', '螺母', 'LM', 'M6', '个', 0.5, 0.2, '有效')"));
    db.exec(QStringLiteral("insert into DT_客户单价 (产品编号, 客户编码, 单价) values ('P-01', 'C001', '2.3')"));
    db.exec(QStringLiteral("insert into DT_业务员 (姓名, 电话) values ('张三', '138')"));
    test::addPickEntry(db, QStringLiteral("个"), QStringLiteral("计量单位"));
    db.exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 送货日期, 客户名称, 单据状态, 数量, 金额, 制单人, 制单时间) "
                           "values ('KD-0001', ?, '甲公司', '未打印', 4, 10, '系统管理员', ?)"),
            {today, today + QStringLiteral(" 09:00:00")});
    db.exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品编号, 产品名称, 规格, 单位, 数量, 单价, 金额) "
                           "values ('KD-0001', 'P-01', '螺丝', 'M6', '个', 4, 2.5, 10)"));
    db.exec(QStringLiteral("insert into 用户表 (YongHuMing, MiMa) values ('李四', '')"));
    db.exec(QStringLiteral("insert into 客户 (Kid, XingMing, XingBie, DianHua, Yid, JiFen) values ('V001', '赵六', '男', '139', 1, 10)"));
    db.exec(QStringLiteral("insert into 消费项目表 (XiangMuId, XiangMuMC, PYM) values ('X1', '洗头', 'XT')"));
    db.exec(QStringLiteral("insert into 消费概表 (id, MingCheng, JinE, ShiJian, Kid, XingMing, YongHuMing, YongHuID) "
                           "values ('1201509261', '洗头', 20, '2015-09-26 10:00:00', 'V001', '赵六', '系统管理员', '1')"));
}

// What a press must do beyond being seen.
enum class Must {
    Print,   // the shown 未打印 note KD-0001 is 已打印 after the job
    Stamp,   // KD-0001 moves to the state and the stamp column is filled
    Store,   // the table's rows change (a row added or rewritten)
    Remove,  // the table holds fewer rows
    Export,  // a file is written that reads back with the rows of the list
    Tell,    // the message the window owes the walk's data (a refusal, a notice), and nothing else
};

struct Effect {
    const char* window;  // the walk's row: the window, with its mode or note
    const char* control; // as describe() names it
    Must must;
    const char* what;    // Stamp: "state|stamp column"; Store, Remove: the table; Refuse: the message
};

const QList<Effect>& effects()
{
    static const QList<Effect> table = {
        // Printing, and the state buttons of the note shown.
        {"SongHuoDan2 KD-0001", " \"直接打印\"", Must::Print, ""},
        {"SongHuoDan2 KD-0001", " \"签回\"", Must::Stamp, "已签回|签回人"},
        {"SongHuoDan2 KD-0001", " \"作废\"", Must::Stamp, "已作废|作废人"},
        {"SongHuoDan2 KD-0001", " \"< 前一单\"", Must::Tell, "目前已经是第一条单据了！"},
        {"SongHuoDan2", " \"打印预览\"", Must::Tell, "请填写客户名称!"},
        {"SongHuoDan2", " \"直接打印\"", Must::Tell, "请填写客户名称!"},
        {"SongHuoDan2", " \"保存\"", Must::Tell, "请填写客户名称!"},
        {"SongHuoDanList", "Command1_2 \"删除\"", Must::Remove, "T_开单_主信息"},
        {"SongHuoDanList", "Command1_6 \"打印\"", Must::Print, ""},
        {"SongHuoDanList", "Command1_7 \"导出EXCEL\"", Must::Export, ""},
        {"PiLiangDaYin", "Button1_1 \"立即打印\"", Must::Print, ""},
        {"PiLiangHK", "Command_0 \"确定\"", Must::Tell, "本次共处理0张单据"},
        {"Printer_set", "Command_0 \"设为默认\"", Must::Tell, "设置成功,重启本软件后有效！"},
        // Master data.
        {"KeHu", "Command1_2 \"删除\"", Must::Remove, "DT_客户档案"},
        {"KeHu", "Command1_3 \"导出EXCEL\"", Must::Export, ""},
        {"ChanPin", "Command1_2 \"删除\"", Must::Remove, "DT_产品档案"},
        {"ChanPin", "menu item  \"导出EXCEL\"", Must::Export, ""},
        {"YeWuYuan", "Command1_2 \"删除\"", Must::Remove, "DT_业务员"},
        {"ZiLiao", "Command1_2 \"删除\"", Must::Remove, "DT_基础资料"},
        {"DanJiaSheZhi", "PushButton1_0 \"删除\"", Must::Remove, "DT_客户单价"},
        {"DanJiaByKeHuAdd", "PushButton1_1 \"保存修改\"", Must::Store, "DT_客户单价"},
        {"DaoRuExcel", "Command1_1 \"开始执行！\"", Must::Tell, "产品编号不能为空"},
        {"DaoRuKeHuExcel", "Command1_1 \"开始执行！\"", Must::Tell, "客户名称不能为空"},
        {"GeShiGL", "Command_1 \"删除\"", Must::Remove, "DT_打印格式"},
        {"DanJuSheZhi", "Command_5 \"帮助\"", Must::Tell, "送货单号按“组合规则”生成"},
        {"DanJuSheZhi", "Command_6 \"帮助\"", Must::Tell, "开单表格和打印的单据按这里的格式显示"},
        // Queries.
        {"TongJiList", "Command1_2 \"导出EXCEL\"", Must::Export, ""},
        {"DuiZhangDan", "Command1_2 \"导出EXCEL\"", Must::Export, ""},
        // Administration: the walk's operator is the system administrator.
        {"CaoZuoYuan", "PushButton_1 \"修改\"", Must::Tell, "不允许修改[系统管理员]这个用户名！"},
        {"CaoZuoYuan", "PushButton_2 \"删除\"", Must::Tell, "系统管理员不能删除！"},
        {"CaoZuoYuan", "PushButton_3 \"权限\"", Must::Tell, "[系统管理员]拥有所有权限，无需设置！"},
        {"HuiFuDB", "PushButton_0 \"开始恢复！\"", Must::Tell, "恢复文件，不能为空！"},
        {"MiMa", "Command_0 \"确定\"", Must::Store, "用户表"},
        {"xiaofei", "SSCommand1 \"提交！保存！\"", Must::Store, "消费概表"},
    };
    return table;
}

const Effect* effectOf(const QString& window, const QString& control)
{
    for (const Effect& e : effects())
        if (window == QLatin1String(e.window) && control == QString::fromUtf8(e.control))
            return &e;
    return nullptr;
}

QString mustText(const Effect& e)
{
    switch (e.must) {
    case Must::Print: return QStringLiteral("KD-0001 printed and 已打印");
    case Must::Stamp: return QStringLiteral("KD-0001 %1, stamped in %2")
                          .arg(QString::fromUtf8(e.what).section(QLatin1Char('|'), 0, 0),
                               QString::fromUtf8(e.what).section(QLatin1Char('|'), 1, 1));
    case Must::Store: return QStringLiteral("a row stored in %1").arg(QString::fromUtf8(e.what));
    case Must::Remove: return QStringLiteral("a row removed from %1").arg(QString::fromUtf8(e.what));
    case Must::Export: return QStringLiteral("a sheet written with the rows shown");
    case Must::Tell: return QStringLiteral("the message \"%1\"").arg(QString::fromUtf8(e.what));
    }
    return {};
}

// Every row of a table, as text (the walk's tables are small).
QString tableText(const QString& table)
{
    QString out;
    for (const QSqlRecord& r : conn().rows(QStringLiteral("select * from ") + table)) {
        for (int i = 0; i < r.count(); ++i)
            out += r.value(i).toString() + QLatin1Char('|');
        out += QLatin1Char('\n');
    }
    return out;
}

qint64 tableRows(const QString& table)
{
    return conn().scalar(QStringLiteral("select count(*) from ") + table).toLongLong();
}

QStringList noteState(const QString& stampColumn = QString())
{
    const QString stamp = stampColumn.isEmpty() ? QStringLiteral("''") : stampColumn;
    const QList<QSqlRecord> rows =
        conn().rows(QStringLiteral("select 单据状态, %1 from T_开单_主信息 where 送货单号 = 'KD-0001'").arg(stamp));
    if (rows.isEmpty())
        return {};
    return {rows[0].value(0).toString(), rows[0].value(1).toString()};
}

// The list a window shows: its visible view with the most rows.
const QAbstractItemView* shownList(QWidget* window)
{
    const QAbstractItemView* best = nullptr;
    for (const QAbstractItemView* v : window->findChildren<QAbstractItemView*>())
        if (v->isVisible() && v->model() && (!best || v->model()->rowCount() > best->model()->rowCount()))
            best = v;
    return best;
}

// Why the exported sheet does not read back as the list: a header row, then
// the list's rows, each text cell as shown (totals may follow).
QString sheetDiffers(const QString& file, const QAbstractItemView* list)
{
    SheetReader sheet;
    QString error;
    if (!sheet.open(file, &error))
        return QStringLiteral("no sheet: ") + error;
    if (!list)
        return QStringLiteral("no list shown");
    const QAbstractItemModel* m = list->model();
    auto* table = qobject_cast<const QTableView*>(list);
    // A statement adds its total lines below the rows.
    if (sheet.rowCount() < m->rowCount() + 1)
        return QStringLiteral("%1 rows read back, the list shows %2").arg(sheet.rowCount() - 1).arg(m->rowCount());
    int k = 0;
    for (int c = 0; c < m->columnCount(); ++c) {
        if (table && table->isColumnHidden(c))
            continue;
        const QString header = m->headerData(c, Qt::Horizontal).toString();
        if (sheet.text(0, k) != header)
            return QStringLiteral("column %1 headed \"%2\", the list \"%3\"").arg(k).arg(sheet.text(0, k), header);
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString shown = m->index(r, c).data().toString();
            bool number = false;
            shown.toDouble(&number);
            if (!number && sheet.text(r + 1, k) != shown)
                return QStringLiteral("row %1 column %2 reads \"%3\", the list shows \"%4\"")
                    .arg(r + 1).arg(k).arg(sheet.text(r + 1, k), shown);
        }
        ++k;
    }
    return {};
}

// Before a press: what its effect is measured against.
struct Baseline {
    QStringList note;
    QString rows;
    qint64 count = 0;
    QString exportFile;
};

Baseline baselineFor(const Effect& e, test::TestEnv& env)
{
    Baseline b;
    switch (e.must) {
    case Must::Print: b.note = noteState(); break;
    case Must::Stamp: b.note = noteState(QString::fromUtf8(e.what).section(QLatin1Char('|'), 1, 1)); break;
    case Must::Store:
    case Must::Remove:
        b.rows = tableText(QString::fromUtf8(e.what));
        b.count = tableRows(QString::fromUtf8(e.what));
        break;
    case Must::Export:
        // The save dialog is answered with a file of the walk's folder.
        b.exportFile = env.path(QStringLiteral("walk-export.xlsx"));
        env.prompt.answerFile(b.exportFile);
        break;
    case Must::Tell: break;
    }
    return b;
}

// Empty when the press had its effect, else what is missing.
QString effectMissing(const Effect& e, const Baseline& b, const ScriptedPrompt& prompt, QWidget* window)
{
    const QString what = QString::fromUtf8(e.what);
    switch (e.must) {
    case Must::Print: {
        const QStringList now = noteState();
        if (b.note.value(0) != QStringLiteral("未打印"))
            return QStringLiteral("the walk's note was %1 before").arg(b.note.value(0));
        return now.value(0) == QStringLiteral("已打印") ? QString() : QStringLiteral("KD-0001 is %1").arg(now.value(0));
    }
    case Must::Stamp: {
        const QStringList now = noteState(what.section(QLatin1Char('|'), 1, 1));
        if (now.value(0) != what.section(QLatin1Char('|'), 0, 0))
            return QStringLiteral("KD-0001 is %1").arg(now.value(0));
        return now.value(1).trimmed().isEmpty() || now.value(1) == b.note.value(1)
                   ? QStringLiteral("%1 holds \"%2\"").arg(what.section(QLatin1Char('|'), 1, 1), now.value(1))
                   : QString();
    }
    case Must::Store:
        return tableRows(what) >= b.count && tableText(what) != b.rows ? QString() : QStringLiteral("%1 unchanged").arg(what);
    case Must::Remove:
        return tableRows(what) < b.count ? QString() : QStringLiteral("%1 still holds %2 rows").arg(what).arg(b.count);
    case Must::Export:
        return QFileInfo::exists(b.exportFile) ? sheetDiffers(b.exportFile, window ? shownList(window) : nullptr)
                                               : QStringLiteral("no file written");
    case Must::Tell:
        for (const ScriptedPrompt::Shown& m : prompt.shown)
            if (m.text.contains(what))
                return {};
        return QStringLiteral("no such message");
    }
    return {};
}

// A shipped file, dated an hour back: a press that writes it again (with
// the same bytes) changes its time even within the file system's clock tick.
void ship(const QString& from, const QString& to)
{
    QFile::copy(from, to);
    QFile f(to);
    if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                                        QFileDevice::FileModificationTime))
        QTest::qFail(qPrintable(QStringLiteral("cannot ship ") + to), __FILE__, __LINE__);
}

// The program folder as shipped: the list report templates in report/ and
// the print-format folder holding the shipped formats.
void shipFolder(const test::TestEnv& env)
{
    const QDir source(QStringLiteral(ORL_SOURCE_DIR "/resources"));
    QDir().mkpath(env.path(QStringLiteral("report")));
    for (const QFileInfo& f : QDir(source.filePath(QStringLiteral("report"))).entryInfoList(QDir::Files))
        ship(f.filePath(), env.path(QStringLiteral("report/") + f.fileName()));
    const QString formats = env.path(QStringLiteral("template888/"));
    QDir().mkpath(formats);
    for (const QFileInfo& f : QDir(source.filePath(QStringLiteral("templates"))).entryInfoList(QDir::Files))
        ship(f.filePath(), formats + f.completeBaseName());
    mainState().strTemplatePath = formats;
    report::Report::setPrintRedirect(env.path(QStringLiteral("printed.pdf")));
}

// A failure of the walk's own folder or machine among the messages: no
// press passes on it.
QString setUpFailure(const ScriptedPrompt& prompt, const QString& folder)
{
    for (const ScriptedPrompt::Shown& m : prompt.shown) {
        if (m.text.startsWith(QStringLiteral("操作成功")))
            continue;   // a success names the file it wrote
        if (m.text.contains(folder) || m.text.contains(QStringLiteral("无法载入")) ||
            m.text.contains(QStringLiteral("没有安装打印机")))
            return QStringLiteral("failed on the walk's set-up: \"%1\"").arg(m.text);
    }
    return {};
}

// Why the messages of a press that did nothing else do not answer it: a
// question answered "Yes" must lead somewhere, a set-up failure is no
// answer, and a message alone answers only where the table names it.
QString messagesFail(const ScriptedPrompt& prompt, const QString& folder)
{
    const ScriptedPrompt::Shown& last = prompt.shown.last();
    if (last.buttons != Prompt::Ok)
        return QStringLiteral("asked \"%1\" and then did nothing").arg(last.text);
    if (const QString why = setUpFailure(prompt, folder); !why.isEmpty())
        return why;
    return QStringLiteral("answered only by \"%1\"").arg(last.text);
}

// A user picks a row before acting on it: a list with rows and no current
// one gets its first.
void pickFirstRows(QWidget* window)
{
    for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>()) {
        if (!v->isVisible() || !v->model() || v->model()->rowCount() == 0 || v->currentIndex().isValid())
            continue;
        v->setCurrentIndex(v->model()->index(0, 0));
    }
}

// Qt's own parts of composite widgets (a table's corner button, a
// calendar's month menu, a line edit's clear action) are not the window's
// controls.
bool insideQtPart(const QObject* o, const QWidget* window)
{
    if (o->objectName().startsWith(QLatin1String("qt_")))
        return true;
    for (const QObject* p = o; p && p != window; p = p->parent()) {
        if (p != o && (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QCalendarWidget*>(p) ||
                       qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
                       qobject_cast<const QTabBar*>(p) || qobject_cast<const QScrollBar*>(p) ||
                       qobject_cast<const QLineEdit*>(p)))
            return true;
    }
    return false;
}

QString describe(const QObject* o)
{
    if (auto* b = qobject_cast<const QAbstractButton*>(o))
        return QStringLiteral("%1 \"%2\"").arg(b->objectName(), b->text());
    auto* a = qobject_cast<const QAction*>(o);
    return QStringLiteral("menu item %1 \"%2\"").arg(a->objectName(), a->text());
}

// The window's buttons and menu items, in a fixed order.
QList<QObject*> controlsOf(QWidget* window)
{
    QList<QObject*> out;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (!insideQtPart(b, window))
            out << b;
    for (QAction* a : window->findChildren<QAction*>()) {
        if (a->isSeparator() || a->menu() || insideQtPart(a, window))
            continue;
        // Only items a user can reach: in a menu of the window.
        bool inMenu = false;
        for (QObject* o : a->associatedObjects())
            inMenu = inMenu || qobject_cast<QMenu*>(o);
        if (inMenu)
            out << a;
    }
    return out;
}

// Brings the pages holding a control to the front (tabs the user would pick).
void bringForward(QWidget* w, QWidget* window)
{
    for (QWidget* child = w; child && child != window; child = child->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget()))
            stack->setCurrentWidget(child);
}

bool reachable(QObject* control, QWidget* window)
{
    if (auto* b = qobject_cast<QAbstractButton*>(control)) {
        bringForward(b, window);
        return b->isVisible();
    }
    return qobject_cast<QAction*>(control)->isVisible();
}

bool enabled(QObject* control)
{
    if (auto* b = qobject_cast<QAbstractButton*>(control))
        return b->isEnabled();
    return qobject_cast<QAction*>(control)->isEnabled();
}

QString tooltip(QObject* control)
{
    if (auto* b = qobject_cast<QAbstractButton*>(control))
        return b->toolTip();
    return qobject_cast<QAction*>(control)->toolTip();
}

QString modelText(const QAbstractItemModel* m)
{
    if (!m)
        return QStringLiteral("no model");
    QString out = QStringLiteral("%1x%2:").arg(m->rowCount()).arg(m->columnCount());
    const int rows = qMin(m->rowCount(), 200);
    const int cols = qMin(m->columnCount(), 40);
    for (int c = 0; c < cols; ++c)
        out += m->headerData(c, Qt::Horizontal).toString() + QLatin1Char('|');
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const QModelIndex i = m->index(r, c);
            out += i.data().toString() + QLatin1Char('|') + i.data(Qt::BackgroundRole).toString() +
                   i.data(Qt::CheckStateRole).toString() + QLatin1Char('|');
        }
    return out;
}

// What a user can see of every widget of the window: shown or hidden,
// greyed or not, its text, tick, choice, value, colours, picture and, for
// lists, every cell, the current cell and the selection.
QMap<QString, QString> looks(QWidget* window)
{
    QMap<QString, QString> out;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    int n = 0;
    for (QWidget* w : all) {
        if (qobject_cast<QMenu*>(w))
            continue; // a menu popping up is an opening, seen by the watcher
        QString s = QStringLiteral("%1%2").arg(w->isHidden() ? 'h' : 's').arg(w->isEnabled() ? 'e' : 'd');
        for (const char* p : {"text", "plainText", "checked", "currentIndex", "currentText", "value", "title",
                              "windowTitle", "date", "dateTime", "styleSheet", "readOnly"}) {
            const QVariant v = w->property(p);
            if (v.isValid())
                s += QLatin1Char(' ') + QLatin1String(p) + QLatin1Char('=') + v.toString();
        }
        s += w->palette().color(QPalette::Window).name() + w->palette().color(QPalette::Base).name() +
             w->palette().color(QPalette::WindowText).name() + w->palette().color(QPalette::Text).name();
        if (auto* l = qobject_cast<QLabel*>(w))
            s += QString::number(l->pixmap().cacheKey());
        if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
            s += modelText(v->model());
            s += QStringLiteral(" at %1,%2").arg(v->currentIndex().row()).arg(v->currentIndex().column());
            if (v->selectionModel())
                for (const QModelIndex& i : v->selectionModel()->selectedIndexes())
                    s += QStringLiteral(" sel %1,%2").arg(i.row()).arg(i.column());
        }
        out.insert(QStringLiteral("%1 %2 %3").arg(n++).arg(QString::fromLatin1(w->metaObject()->className()),
                                                         w->objectName()),
                   s);
    }
    return out;
}

// The files of the program folder a press may write (the diagnostic log,
// which no user reads, and SQLite's own companions left out).
QMap<QString, QString> files(const QString& folder)
{
    QMap<QString, QString> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(folder).relativeFilePath(path);
        if (rel.startsWith(QLatin1String("Log/")) || rel.endsWith(QLatin1String("-wal")) ||
            rel.endsWith(QLatin1String("-shm")) || rel.endsWith(QLatin1String(".lock")))
            continue;
        const QFileInfo fi(path);
        out.insert(rel, QStringLiteral("%1 %2").arg(fi.size()).arg(fi.lastModified().toMSecsSinceEpoch()));
    }
    return out;
}

qint64 databaseChanges()
{
    try {
        return conn().isOpen() ? conn().scalar(QStringLiteral("select total_changes()")).toLongLong() : -1;
    } catch (const DbError&) {
        return -2;
    }
}

// Links a press hands to the desktop.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    LinkCatcher()
    {
        for (const char* scheme : {"http", "https", "file", "mailto", "tencent"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~LinkCatcher() override
    {
        for (const char* scheme : {"http", "https", "file", "mailto", "tencent"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Closes whatever a press brings up over the window (a dialog, a menu, a
// preview) and remembers what it was.
class Watcher {
public:
    explicit Watcher(QWidget* home) : m_home(home)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                m_before.insert(w);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sweep(); });
        m_timer.start();
    }
    void sweep()
    {
        if (QWidget* p = QApplication::activePopupWidget()) {
            take(p);
            return;
        }
        QWidget* m = QApplication::activeModalWidget();
        if (m && m != m_home && m->isVisible())
            take(m);
    }
    // After the press: windows that came up without being modal.
    void sweepTopLevels()
    {
        sweep();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != m_home && w->isVisible() && !m_before.contains(w) && !w->isAncestorOf(m_home))
                take(w);
    }
    QStringList opened;

private:
    void take(QWidget* w)
    {
        opened << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
        if (w->isVisible())
            w->hide();
    }

    QWidget* m_home;
    QSet<QWidget*> m_before;
    QTimer m_timer;
};

// The work a window's opening or a press set off is done: what it deferred,
// the pages any window fetches (the host refuses at once) and what follows
// them, a message or a window. False when it did not end.
bool workDone()
{
    const auto fetching = [] {
        for (const QWidget* w : QApplication::topLevelWidgets())
            for (const Downloader* d : w->findChildren<Downloader*>())
                if (d->isRunning())
                    return true;
        return false;
    };
    return test::settle() && QTest::qWaitFor([&] { return !fetching(); }, test::kTimeoutEndsWithinMs)
           && test::settle();
}

} // namespace

class TstEveryWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void everyControlAnswers_data();
    void everyControlAnswers();
    void greyedControlsSayWhy_data();
    void greyedControlsSayWhy();

private:
    // A fresh program folder with the business's data, the window (and
    // those beneath it) opened and settled.
    struct Open {
        std::unique_ptr<test::TestEnv> env;
        std::unique_ptr<FakePrinterService> printers; // the machine has one printer
        QPointer<QDialog> window;
    };
    Open open(const QString& name, const Opening& how);
    void closeAll();
};

void TstEveryWindow::initTestCase()
{
    registerKnownWindows(windows());
    QVERIFY(!windows().names().isEmpty());
}

void TstEveryWindow::cleanup()
{
    closeAll();
}

void TstEveryWindow::closeAll()
{
    for (const QString& n : windows().names())
        windows().unload(n);
    resetProgramEnding();
    report::Report::setPrintRedirect(QString());
    mainState().strTemplatePath.clear();
}

TstEveryWindow::Open TstEveryWindow::open(const QString& name, const Opening& how)
{
    Open o;
    o.env = std::make_unique<test::TestEnv>();
    seed(o.env->db());
    shipFolder(*o.env);
    o.printers = std::make_unique<FakePrinterService>();
    o.printers->list = {{QStringLiteral("Office"), QStringLiteral("Generic PCL"), QStringLiteral("socket://127.0.0.1:9100")}};
    // The maker's host refuses at once: the pages a window fetches fail fast.
    test::pointMakerHostAt(*o.env, QStringLiteral("http://127.0.0.1:9"));
    mainState().strYongHuID = QStringLiteral("1");
    mainState().strYongHuMing = QStringLiteral("系统管理员");
    for (const QString& b : how.beneath)
        if (QDialog* w = windows().get(b))
            w->show();
    QVariantMap args = how.args;
    const QString note = args.take(QStringLiteral("load_data")).toString();
    if (name == QLatin1String("DanJiaSheZhi"))
        args.insert(QStringLiteral("ChanPin"), QVariant::fromValue<QObject*>(windows().instance(QStringLiteral("ChanPin"))));
    o.window = windows().get(name, nullptr, args);
    if (o.window && !note.isEmpty())
        QMetaObject::invokeMethod(o.window, "load_data", Q_ARG(QString, note));
    // The price dialog opens, as the price list opens it, on the customer's
    // price, and the user types a new one.
    if (auto* price = qobject_cast<DanJiaByKeHuAdd*>(o.window.data())) {
        price->openForEdit({QStringLiteral("P-01"), QStringLiteral("C001"), QStringLiteral("甲公司"), QStringLiteral("2.3"), {}});
        price->text1(custpricebox::Price)->setText(QStringLiteral("2.4"));
    }
    // Batch printing: the user ticks the note to print.
    if (o.window && name == QLatin1String("PiLiangDaYin"))
        for (ListGrid* grid : o.window->findChildren<ListGrid*>())
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->headerText(c) == QStringLiteral("选择") && grid->rowCount() > 0)
                    grid->gridModel()->setChecked(0, c, true);
    if (o.window) {
        o.window->show();
        if (!workDone())
            QTest::qFail(qPrintable(name + QStringLiteral(": the window's opening work did not end")), __FILE__,
                         __LINE__);
    }
    // The member window's clearing asks first: there is something to clear.
    if (o.window && name == QLatin1String("xiaofei"))
        for (QLineEdit* e : o.window->findChildren<QLineEdit*>())
            if (e->isVisible() && e->isEnabled() && !e->isReadOnly() && e->text().isEmpty() && !insideQtPart(e, o.window))
                e->setText(QStringLiteral("1"));
    o.env->prompt.clear();
    return o;
}

void TstEveryWindow::everyControlAnswers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("args");
    QTest::addColumn<QStringList>("beneath");
    for (const QString& name : windows().names())
        for (const auto& [label, how] : openings(name))
            QTest::newRow(qPrintable(label)) << name << how.args << how.beneath;
}

void TstEveryWindow::everyControlAnswers()
{
    QFETCH(QString, name);
    QFETCH(QVariantMap, args);
    QFETCH(QStringList, beneath);
    const Opening how{args, beneath};
    const QString row = QString::fromUtf8(QTest::currentDataTag());

    // The controls as the window is built; each is pressed on a window of its own.
    QStringList names;
    {
        Open first = open(name, how);
        QVERIFY2(first.window, qPrintable(name + QStringLiteral(" does not open")));
        for (QObject* c : controlsOf(first.window))
            names << describe(c);
        closeAll();
    }
    // The table names controls the window has.
    for (const Effect& e : effects())
        if (row == QLatin1String(e.window))
            QVERIFY2(names.contains(QString::fromUtf8(e.control)),
                     qPrintable(row + QStringLiteral(" has no control ") + QString::fromUtf8(e.control)));
    QStringList silent;
    QStringList refused; // answered by a message that does not count, and why
    QStringList missing; // a control's own effect missing, and what it is
    int pressed = 0;
    for (int i = 0; i < names.size(); ++i) {
        Open o = open(name, how);
        QVERIFY(o.window);
        const QList<QObject*> controls = controlsOf(o.window);
        QCOMPARE(controls.size(), names.size());
        QObject* control = controls[i];
        QCOMPARE(describe(control), names[i]);
        if (!reachable(control, o.window) || !enabled(control)) {
            closeAll();
            continue;
        }
        // A chosen option cannot be chosen again.
        if (auto* r = qobject_cast<QRadioButton*>(control); r && r->isChecked()) {
            closeAll();
            continue;
        }
        pickFirstRows(o.window);
        QVERIFY(test::settle()); // what a picked row sets off is done
        o.env->prompt.clear();
        const Effect* own = effectOf(row, names[i]);
        const Baseline baseline = own ? baselineFor(*own, *o.env) : Baseline{};

        QList<QAbstractItemModel*> models;
        int modelSignals = 0;
        for (QAbstractItemView* v : o.window->findChildren<QAbstractItemView*>())
            if (v->model() && !models.contains(v->model()))
                models << v->model();
        // A list reloaded or edited by the press counts as changed.
        QList<QMetaObject::Connection> watches;
        for (QAbstractItemModel* m : models) {
            const auto count = [&modelSignals] { ++modelSignals; };
            watches << QObject::connect(m, &QAbstractItemModel::modelReset, count)
                  << QObject::connect(m, &QAbstractItemModel::layoutChanged, count)
                  << QObject::connect(m, &QAbstractItemModel::dataChanged, count)
                  << QObject::connect(m, &QAbstractItemModel::rowsInserted, count)
                  << QObject::connect(m, &QAbstractItemModel::rowsRemoved, count);
        }
        const QMap<QString, QString> looksBefore = looks(o.window);
        const QMap<QString, QString> filesBefore = files(o.env->folder());
        const qint64 changesBefore = databaseChanges();
        LinkCatcher desktop;
        QStringList opened;
        bool done = false;
        {
            Watcher watcher(o.window);
            QVERIFY(enabled(control)); // never a greyed one
            // A tick box or option is pressed on its box, as a user does.
            if (auto* b = qobject_cast<QAbstractButton*>(control); b && b->isCheckable() &&
                                                                   (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)))
                QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
            else if (b)
                QTest::mouseClick(b, Qt::LeftButton);
            else
                qobject_cast<QAction*>(control)->trigger();
            done = workDone();
            watcher.sweepTopLevels();
            opened = watcher.opened;
        }
        ++pressed;
        for (const QMetaObject::Connection& c : watches)
            QObject::disconnect(c);
        QVERIFY2(done, qPrintable(row + QStringLiteral(": the work of ") + names[i] + QStringLiteral(" did not end")));
        const bool gone = !o.window || !o.window->isVisible();
        // A dialog through the prompt other than a message (a file or text
        // asked for) is a window opened.
        bool dialog = false;
        for (const ScriptedPrompt::Shown& m : o.env->prompt.shown)
            dialog = dialog || m.kind != QLatin1String("message");
        const bool effect = dialog || !opened.isEmpty() || gone || modelSignals > 0 || !desktop.opened.isEmpty() ||
                            looks(o.window) != looksBefore || files(o.env->folder()) != filesBefore ||
                            databaseChanges() != changesBefore;
        if (own) {
            // Judged by its own effect; the walk's set-up failing it fails it too.
            if (const QString why = effectMissing(*own, baseline, o.env->prompt, o.window); !why.isEmpty())
                missing << QStringLiteral("%1 must leave %2: %3").arg(names[i], mustText(*own), why);
            else if (const QString failed = setUpFailure(o.env->prompt, o.env->folder()); !failed.isEmpty())
                refused << names[i] + QStringLiteral(" ") + failed;
        } else if (!effect && o.env->prompt.shown.isEmpty()) {
            silent << names[i];
        } else if (!effect) {
            refused << names[i] + QStringLiteral(" ") + messagesFail(o.env->prompt, o.env->folder());
        }
        closeAll();
    }
    QVERIFY2(silent.isEmpty(), qPrintable(row + QStringLiteral(": pressed in silence: ") + silent.join(QStringLiteral(", "))));
    QVERIFY2(refused.isEmpty(), qPrintable(row + QStringLiteral(": pressed without effect: ") + refused.join(QStringLiteral("; "))));
    QVERIFY2(missing.isEmpty(), qPrintable(row + QStringLiteral(": ") + missing.join(QStringLiteral("; "))));
    qInfo("%s: %d of %lld controls pressed", qPrintable(name), pressed, qlonglong(names.size()));
}

void TstEveryWindow::greyedControlsSayWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("args");
    QTest::addColumn<QStringList>("notProvided"); // the controls the program offers no function for
    QTest::newRow("XiTongSheZhi") << "XiTongSheZhi" << QVariantMap{}
                                << QStringList{"SSCheck1 \"启用自动备份功能\"", "Command1_0 \"选择...\"",
                                               "Command1_1 \"确定\"", "Command1_2 \"取消\"", "Command_0 \"设为默认\""};
    QTest::newRow("TongJiList") << "TongJiList"
                              << QVariantMap{{"Statistic", 0}, {"Where", QVariant::fromValue(where_stats(QueryConditions{}))}}
                              << QStringList{"Command1_0 \"预览\"", "Command1_1 \"打印\""};
    QTest::newRow("ChanPin") << "ChanPin" << QVariantMap{} << QStringList{"PushButton1_2 \"界面设置\""};
    QTest::newRow("SongHuoDan2") << "SongHuoDan2" << QVariantMap{}
                               << QStringList{"menu item  \"\"", "menu item  \"\"", "menu item 插入一行 \"插入一行\"",
                                              "menu item  \"\"", "menu item  \"\"", "menu item  \"\"",
                                              "menu item  \"\"", "menu item  \"\""};
}

// The controls that carry "此功能未提供" are exactly the greyed ones the
// program offers no function for.
void TstEveryWindow::greyedControlsSayWhy()
{
    QFETCH(QString, name);
    QFETCH(QVariantMap, args);
    QFETCH(QStringList, notProvided);
    Open o = open(name, {args, {}});
    QVERIFY(o.window);
    QStringList marked;
    for (QObject* c : controlsOf(o.window))
        if (tooltip(c) == notProvidedTip()) {
            QVERIFY2(!enabled(c), qPrintable(describe(c)));
            marked << describe(c);
        }
    marked.sort();
    notProvided.sort();
    QCOMPARE(marked, notProvided);
}

QTEST_MAIN(TstEveryWindow)
#include "tst_everywindow.moc"
