// Every window of the catalogue, pressed as a new user would: each enabled
// button and menu item, once, on a freshly opened window over a small
// business's data in a program folder as shipped (the report templates and
// the print-format folder), with every question answered by the scripted
// prompt's first button and every file dialog cancelled; printing goes to a
// PDF file there. A press must do what a control is for: open a window, a
// dialog or a menu, close its own window, or change what the user sees or
// keeps (a list, the database, a file). A message alone answers only when it
// is a notice to the user; a question whose "Yes" leads to nothing, or an
// error (the walk's own folder or data failing the press), does not.
// Greyed controls are never pressed, and the ones the program offers no
// function for say so in their tooltip.
#include "TestEnv.h"

#include "platform/report/Report.h"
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
#include <QDesktopServices>
#include <QDialog>
#include <QDirIterator>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

using namespace orl;

namespace {

// How a window of the catalogue is opened for the walk: the arguments its
// callers hand over and the windows that must be open beneath it.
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

// The program folder as shipped: the list report templates in report/ and
// the print-format folder holding the shipped formats.
void shipFolder(const test::TestEnv& env)
{
    const QDir source(QStringLiteral(ORL_SOURCE_DIR "/resources"));
    QDir().mkpath(env.path(QStringLiteral("report")));
    for (const QFileInfo& f : QDir(source.filePath(QStringLiteral("report"))).entryInfoList(QDir::Files))
        QFile::copy(f.filePath(), env.path(QStringLiteral("report/") + f.fileName()));
    const QString formats = env.path(QStringLiteral("template888/"));
    QDir().mkpath(formats);
    for (const QFileInfo& f : QDir(source.filePath(QStringLiteral("templates"))).entryInfoList(QDir::Files))
        QFile::copy(f.filePath(), formats + f.completeBaseName());
    mainState().strTemplatePath = formats;
    report::Report::setPrintRedirect(env.path(QStringLiteral("printed.pdf")));
}

// Why the messages of a press that did nothing else do not answer it; empty
// when they do (a notice: a choice to make first, a rule that forbids it).
// A question answered "Yes" must lead somewhere, and a failure of the
// walk's own folder or machine is no answer.
QString messagesFail(const ScriptedPrompt& prompt, const QString& folder)
{
    const ScriptedPrompt::Shown& last = prompt.shown.last();
    if (last.buttons != Prompt::Ok)
        return QStringLiteral("asked \"%1\" and then did nothing").arg(last.text);
    for (const ScriptedPrompt::Shown& m : prompt.shown)
        if (m.text.contains(folder) || m.text.contains(QStringLiteral("无法载入")) ||
            m.text.contains(QStringLiteral("没有安装打印机")))
            return QStringLiteral("failed on the walk's set-up: \"%1\"").arg(m.text);
    return {};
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
    if (name == QLatin1String("DanJiaSheZhi"))
        args.insert(QStringLiteral("ChanPin"), QVariant::fromValue<QObject*>(windows().instance(QStringLiteral("ChanPin"))));
    o.window = windows().get(name, nullptr, args);
    if (o.window) {
        o.window->show();
        QTest::qWait(30); // what the window does on opening (a page fetch, a message) is done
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

    // The controls as the window is built; each is pressed on a window of its own.
    QStringList names;
    {
        Open first = open(name, how);
        QVERIFY2(first.window, qPrintable(name + QStringLiteral(" does not open")));
        for (QObject* c : controlsOf(first.window))
            names << describe(c);
        closeAll();
    }
    QStringList silent;
    QStringList refused; // answered by a message that does not count, and why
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
        QTest::qWait(5);
        o.env->prompt.clear();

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
            for (int k = 0; k < 6; ++k) {
                QTest::qWait(5);
                watcher.sweepTopLevels();
            }
            opened = watcher.opened;
        }
        ++pressed;
        for (const QMetaObject::Connection& c : watches)
            QObject::disconnect(c);
        const bool gone = !o.window || !o.window->isVisible();
        // A dialog through the prompt other than a message (a file or text
        // asked for) is a window opened.
        bool dialog = false;
        for (const ScriptedPrompt::Shown& m : o.env->prompt.shown)
            dialog = dialog || m.kind != QLatin1String("message");
        const bool effect = dialog || !opened.isEmpty() || gone || modelSignals > 0 || !desktop.opened.isEmpty() ||
                            looks(o.window) != looksBefore || files(o.env->folder()) != filesBefore ||
                            databaseChanges() != changesBefore;
        if (!effect && o.env->prompt.shown.isEmpty())
            silent << names[i];
        else if (!effect)
            if (const QString why = messagesFail(o.env->prompt, o.env->folder()); !why.isEmpty())
                refused << names[i] + QStringLiteral(" ") + why;
        closeAll();
    }
    QVERIFY2(silent.isEmpty(), qPrintable(name + QStringLiteral(": pressed in silence: ") + silent.join(QStringLiteral(", "))));
    QVERIFY2(refused.isEmpty(), qPrintable(name + QStringLiteral(": pressed without effect: ") + refused.join(QStringLiteral("; "))));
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
