/*
 * Gives tests a program home of their own, with a database if wanted, and the helpers to fill,
 * drive and inspect it. TestEnv points ORLESKNOTE_HOME at a temporary folder and opens the shared
 * conn() there; the helpers that take a Database work on whichever connection they are given. The
 * set-up helpers throw when a step fails, while the inspecting ones return text or lists in which
 * empty mostly means nothing to report. cutCell paints a view into a recorder and compares the
 * drawn text with the model's.
 */
#include "TestEnv.h"

#include "platform/grid/ListGrid.h"
#include "platform/text/NumberFormat.h"
#include "services/DanHaoRule.h"
#include "services/MainModule.h"
#include "services/Permission.h"
#include "services/VersionInfo.h"
#include "updater/Migration.h"
#include "updater/Schema.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <stdexcept>

namespace orl::test {

TestEnv::TestEnv(bool withDatabase)
{
    m_oldHome = qgetenv("ORLESKNOTE_HOME");
    qputenv("ORLESKNOTE_HOME", m_dir.path().toLocal8Bit());
    if (withDatabase) {
        const QString file = path(QStringLiteral("db.mdb"));
        QString error;
        // Each step runs after the one before it has succeeded, so error holds the text of the
        // first that failed. The SQL function can be registered once the connection is open.
        if (!schema::createFreshDatabase(file, &error) || !conn().open(file, &error)
            || !DanHaoRule::registerSqlFunction(conn(), &error))
            throw std::runtime_error(error.toStdString());
    }
}

TestEnv::~TestEnv()
{
    // The connection is closed here, before m_dir is destroyed after this body, so the folder is
    // removed with no database open in it.
    conn().close();
    // qgetenv gives an empty value for a variable that is not set, so empty is put back as unset.
    if (m_oldHome.isEmpty())
        qunsetenv("ORLESKNOTE_HOME");
    else
        qputenv("ORLESKNOTE_HOME", m_oldHome);
}

QString TestEnv::path(const QString& relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

// SQLite's -wal and -shm companions come and go with the connection, so they are left out. Hidden
// files count, folders do not, and the order by name lets a test compare the whole list.
QStringList TestEnv::files() const
{
    QStringList out;
    for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm")))
            out << name;
    return out;
}

// Call it before the code that opens the dialog: exec() blocks its caller, but its event loop
// still runs this timer, which looks every 10 ms. A modal widget that is no QDialog is passed over
// and the polling goes on. The timer deletes itself once a dialog has come, so the returned
// pointer is good until then.
QTimer* onNextModal(std::function<void(QDialog*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Stopped before the action, since an action that runs an event loop of its own would
            // otherwise be started again by the next tick.
            timer->stop();
            timer->deleteLater();
            action(d);
        }
    });
    timer->start();
    return timer;
}

void rejectNextModal()
{
    onNextModal([](QDialog* d) { d->reject(); });
}

// Lets the event loop turn until a zero timer posted now has fired, and so gives events already
// waiting their turn. The flag is shared with the timer because the wait can time out, returning
// false, before the timer fires.
bool settle()
{
    auto done = std::make_shared<bool>(false);
    QTimer::singleShot(0, [done] { *done = true; });
    return QTest::qWaitFor([done] { return *done; });
}

// Deleting first leaves one row for the name whether or not the setting was there before.
void setSetting(Database& db, const QString& name, const QString& value)
{
    db.exec(QStringLiteral("DELETE FROM DT_单据参数 WHERE 参数名称 = ?"), {name});
    db.exec(QStringLiteral("INSERT INTO DT_单据参数 (参数名称, 参数值) VALUES (?, ?)"), {name, value});
}

QStringList notesNotMatchingTheirLines(Database& db)
{
    // The quantity is the lines' exact sum (as stored: past the fifteenth
    // significant digit an addition's binary noise is no figure); the amount
    // is money, rounded to the fen.
    QStringList out;
    // The left join keeps a note without lines, whose count l.n is then null. Amounts may differ
    // by half a fen and a little slack: lines of 12.345 against 12.35 pass, against 12.36 they do
    // not.
    const auto rows = db.rows(QStringLiteral(
        "select h.送货单号, h.数量, l.q, l.n, abs(h.金额 - l.a) > 0.0051 from T_开单_主信息 h left join "
        "(select 送货单号, count(*) n, sum(数量) q, sum(金额) a from T_开单_明细 group by 送货单号) l "
        "on l.送货单号 = h.送货单号 order by h.序号"));
    for (const QSqlRecord& r : rows) {
        // Lines of 0.1 and 0.2 add up in binary to 0.30000000000000004, so both quantities go
        // through storedNumber before they are compared.
        if (r.value(3).isNull() || r.value(4).toBool()
            || storedNumber(r.value(1).toDouble()) != storedNumber(r.value(2).toDouble()))
            out << r.value(0).toString();
    }
    return out;
}

void addPickEntry(Database& db, const QString& name, const QString& kind)
{
    db.exec(QStringLiteral("INSERT INTO DT_基础资料 (名称, 类别) VALUES (?, ?)"), {name, kind});
}

QStringList columnTexts(const ListGrid& grid, const QString& column)
{
    QStringList out;
    for (int r = 0; r < grid.rowCount(); ++r)
        out << grid.text(r, column);
    return out;
}

namespace {

// A run of text as the painter drew it: where it starts on its baseline,
// how far it advances, and its characters. A text in two fonts (Chinese and
// Latin) comes in several runs.
struct DrawnRun {
    QPointF at;
    qreal width = 0;
    QString text;
};

// A paint engine that draws nothing and keeps the text runs drawn through it,
// placed in the device's coordinates.
class TextRunRecorder final : public QPaintEngine {
public:
    // Claiming every feature makes QPainter hand its calls on as they are, with the transform left
    // to the engine, instead of emulating some of them by other drawing.
    TextRunRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override
    {
        // The painter reports just what has changed, so the last transform is kept for the runs
        // that follow.
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        // The start is mapped to device coordinates but the width is not, which holds as long as
        // the painting is shifted and not scaled.
        runs.append({m_transform.map(at), item.width(), item.text()});
    }
    // Shapes and pictures are swallowed from here on; a cell's background or grid line has no part
    // in the text.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}

    QList<DrawnRun> runs;

private:
    QTransform m_transform;
};

// A device of a widget's size and resolution (so fonts come out as on
// screen) that records what is painted on it.
class RecordingDevice final : public QPaintDevice {
public:
    // Keeps a reference, so the widget must outlive the device.
    explicit RecordingDevice(const QWidget& like) : m_like(like) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QList<DrawnRun>& runs() const { return m_engine.runs; }

protected:
    // The logical resolution decides how many pixels a point size takes: at 96 dpi a 9 pt font is
    // 12 pixels. Passing on the widget's own values makes the recorded widths those of the screen,
    // and a pixel ratio of 1 keeps the coordinates in the widget's pixels.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_like.width();
        case PdmHeight: return m_like.height();
        case PdmWidthMM: return m_like.widthMM();
        case PdmHeightMM: return m_like.heightMM();
        case PdmNumColors: return std::numeric_limits<int>::max();
        case PdmDepth: return 32;
        case PdmDpiX: return m_like.logicalDpiX();
        case PdmDpiY: return m_like.logicalDpiY();
        case PdmPhysicalDpiX: return m_like.physicalDpiX();
        case PdmPhysicalDpiY: return m_like.physicalDpiY();
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    const QWidget& m_like;
    mutable TextRunRecorder m_engine;
};

// The text runs a widget draws itself (its children, such as an editor over
// a cell, left out).
QList<DrawnRun> drawnRuns(QWidget& widget)
{
    RecordingDevice device(widget);
    // The empty flags leave out DrawChildren, which render() would otherwise include by default.
    widget.render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    return device.runs();
}

// The text drawn inside a rectangle: the runs on a baseline within it that
// start and end within it, left to right. A run that spills over the edge
// (clipped there) is no part of it.
QString drawnWithin(const QList<DrawnRun>& runs, const QRect& rect)
{
    // QRectF's right edge is left plus width, one more than QRect's. For a cell at 100 that is 50
    // wide it is 150: a run at 104 advancing 46 fits, one advancing 47 is dropped. The 0.01 allows
    // for rounding in fractional widths.
    const QRectF r(rect);
    QList<DrawnRun> inside;
    for (const DrawnRun& run : runs)
        if (run.at.y() >= r.top() && run.at.y() <= r.bottom() && run.at.x() >= r.left()
            && run.at.x() + run.width <= r.right() + 0.01)
            inside << run;
    // Runs come in the order they were painted, so they are put in order by x before their texts
    // are joined.
    std::sort(inside.begin(), inside.end(), [](const DrawnRun& a, const DrawnRun& b) { return a.at.x() < b.at.x(); });
    QString out;
    for (const DrawnRun& run : inside)
        out += run.text;
    return out;
}

} // namespace

// Returns a description of the first cell whose painted text differs from the model's, or an empty
// string when all match or there are no rows to look at.
QString cutCell(const QTableView& shownView, const QList<int>& columns, int firstRow, int lastRow)
{
    // A cell is judged by what the view paints, so it is scrolled into the
    // viewport first; the scroll position is put back at the end.
    auto& view = const_cast<QTableView&>(shownView);
    QScrollBar* across = view.horizontalScrollBar();
    QScrollBar* down = view.verticalScrollBar();
    const int acrossWas = across->value();
    const int downWas = down->value();
    // A guard, because the loop returns from its middle when it finds a cut cell.
    const auto restore = qScopeGuard([&] {
        across->setValue(acrossWas);
        down->setValue(downWas);
    });
    // A negative lastRow means through to the model's last row.
    if (lastRow < 0)
        lastRow = view.model()->rowCount() - 1;
    QList<DrawnRun> runs;
    // One painting serves all the cells in sight; a new one is made when the view has been
    // scrolled.
    bool painted = false;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column : columns) {
            const QModelIndex cell = view.model()->index(row, column);
            const QString text = cell.data().toString();
            // Asked first, since a hidden column has no rectangle to judge.
            if (view.isColumnHidden(column))
                return QStringLiteral("row %1: “%2” is in a hidden column").arg(row).arg(text);
            // Painting runs the header's pending layout (a fitting that just
            // widened a column), so the cell's rectangle is read after it.
            if (!painted) {
                runs = drawnRuns(*view.viewport());
                painted = true;
            }
            QRect rect = view.visualRect(cell);
            // A cell partly out of sight is scrolled too, as its text would be clipped by the
            // viewport and look cut. Scrolling moves every cell, so both the runs and the
            // rectangle must be taken again.
            if (!view.viewport()->rect().contains(rect)) {
                view.scrollTo(cell, QAbstractItemView::PositionAtTop);
                runs = drawnRuns(*view.viewport());
                rect = view.visualRect(cell);
            }
            const QString shown = drawnWithin(runs, rect);
            // The match is exact: a text shortened with an ellipsis differs, and so does one whose
            // run was dropped for spilling over. An empty cell matches when nothing is drawn in
            // it.
            if (shown != text)
                return QStringLiteral("row %1: “%2” shows as “%3” in a cell %4 px wide")
                    .arg(row)
                    .arg(text, shown)
                    .arg(rect.width());
        }
    }
    return QString();
}

// Turns column names into the model's indexes and leaves the row range at its default.
QString cutCell(const ListGrid& grid, const QStringList& columns)
{
    QList<int> indexes;
    for (const QString& c : columns)
        indexes << grid.gridModel()->columnOf(c);
    return cutCell(grid, indexes);
}

// Builds an SQL expression that makes a query fail in the middle of its rows. For failingKey 5 the
// sum is 5 - 9223372036854775807 - 6, which is -9223372036854775808, and SQLite raises an integer
// overflow for its abs(). On other rows CASE takes the ELSE branch and gives value. Both key and
// value are put in as SQL text, not as bound values.
QString unreadableAt(const QString& key, qint64 failingKey, const QString& value)
{
    // key - INT64_MAX - (failingKey + 1) is INT64_MIN on that row only, and
    // abs() of it overflows.
    return QStringLiteral("CASE WHEN %1 = %2 THEN abs(%1 - 9223372036854775807 - %3) ELSE %4 END")
        .arg(key).arg(failingKey).arg(failingKey + 1).arg(value);
}

// Makes id the current user in the shared main state, which stays so after the call, and then
// stores a refusal for that user. An unknown right throws, so a misspelt name cannot pass for a
// right denied.
void denyRight(Database& db, const QString& area, const QString& right, int id)
{
    mainState().strYongHuID = QString::number(id);
    const QString number = getMoKuaiBianHao(db, area, right);
    if (number.isEmpty())
        throw std::runtime_error("no such right in 软件功能表");
    db.exec(QStringLiteral("INSERT INTO 权限表 (YongHuID, 模块编号, 允许) VALUES (?, ?, '0')"), {id, number.toInt()});
}

// A file that cannot be opened gives an empty array, while an empty file has a full 32-byte hash.
// Check that a hash is not empty before comparing two of them.
QByteArray hashOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Replaces any net.ini in the test's home, other settings in it included, so call it before adding
// to that file.
void pointMakerHostAt(const TestEnv& env, const QString& baseUrl)
{
    writeFile(env.path(QStringLiteral("net.ini")), "[Net]\r\nhost=" + baseUrl.toUtf8() + "\r\n");
}

void writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions mode)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    f.close();
    // The mode is set last, after closing, so that one without write permission does not hinder
    // the writing itself.
    QFile::setPermissions(path, mode);
}

// Opens a connection apart from the shared conn(), owned by the caller. The file is created first
// and then opened like any existing database.
std::unique_ptr<Database> freshDatabase(const QString& path)
{
    QString error;
    if (!schema::createFreshDatabase(path, &error))
        throw std::runtime_error(error.toStdString());
    auto db = std::make_unique<Database>();
    if (!db->open(path, &error) || !DanHaoRule::registerSqlFunction(*db, &error))
        throw std::runtime_error(error.toStdString());
    return db;
}

QString pdfText(const QString& pdf)
{
    QProcess proc;
    // The final "-" sends the text to standard output, and -layout keeps the columns of the page
    // side by side. A program that does not start or finish within 30 seconds gives an empty text.
    proc.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!proc.waitForFinished(30000))
        return {};
    return QString::fromUtf8(proc.readAllStandardOutput());
}

bool havePdfToText()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QByteArray pngBytes(const QColor& colour, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file ending to tell it by. RGB32 has no alpha
    // channel, so the picture is opaque.
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds a database as it stood at an earlier version: the base schema, then the migration steps
// up to and including that version.
void writeOldDatabase(const QString& path, const QString& version)
{
    Database db;
    QString error;
    if (!db.create(path, &error))
        throw std::runtime_error(error.toStdString());
    schema::createBaseSchema(db);
    for (const schema::MigrationStep& step : schema::migrationSteps()) {
        // Stopping at the first later step relies on the steps being in ascending order. With
        // steps 1.1, 1.2 and 1.3 and version 1.2, the first two run.
        if (compareVersions(step.version, version) > 0)
            break;
        if (!step.run(db, &error))
            throw std::runtime_error(error.toStdString());
    }
    // Leaving WAL mode folds the log into the database, so that after closing it is a single file
    // a test can copy or open on its own.
    db.run(QStringLiteral("PRAGMA journal_mode=DELETE"));
    db.close();
}

// Adds a picture item to each pageHeader band and leaves the other bands as they were. Text that
// is no JSON object gives a template with nothing but an empty bands array.
QByteArray withPictureFile(const QByteArray& templateJson, const QString& file)
{
    QJsonObject tpl = QJsonDocument::fromJson(templateJson).object();
    QJsonArray bands = tpl.value(QStringLiteral("bands")).toArray();
    for (int i = 0; i < bands.size(); ++i) {
        QJsonObject band = bands.at(i).toObject();
        if (band.value(QStringLiteral("type")).toString() != QLatin1String("pageHeader"))
            continue;
        QJsonArray items = band.value(QStringLiteral("items")).toArray();
        items.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("picture")},
                                 {QStringLiteral("name"), QStringLiteral("STAMP")},
                                 {QStringLiteral("x"), 120}, {QStringLiteral("y"), 0},
                                 {QStringLiteral("w"), 20}, {QStringLiteral("h"), 15},
                                 {QStringLiteral("file"), file}});
        // Qt's JSON values are copies, so each changed level is written back into the one above:
        // the items into the band, the band into bands, and bands into the template. Skip one and
        // the picture is lost.
        band.insert(QStringLiteral("items"), items);
        bands.replace(i, band);
    }
    tpl.insert(QStringLiteral("bands"), bands);
    return QJsonDocument(tpl).toJson();
}

} // namespace orl::test
