/*
 * Shows delivery notes in a grid and carries out the button commands on them. Loads go through
 * bind_list: jiazai repeats the current query, and loadData adopts a new one only once it has
 * bound. up_zt and pl_up_zt write the database first and then set the grid's state cells, which
 * recolours the rows without a new query. Single-note commands take the current row, or the first
 * when none is current. The entry, batch and filter windows are reached by name through the window
 * registry.
 */
#include "notes/SongHuoDanList.h"

#include "notes/GeShiList.h"
#include "notes/NoteListStore.h"
#include "notes/NotePrintJob.h"
#include "platform/grid/ListGrid.h"
#include "platform/prompt/Prompt.h"
#include "services/SheetExportDialog.h"
#include "services/Permission.h"
#include "services/Settings.h"
#include "services/StateStamps.h"
#include "services/WindowRegistry.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {

const QString kSource = QStringLiteral("SongHuoDanList");
const QString kArea = QStringLiteral("送货单列表");
const QString kCaption = QStringLiteral("送货单列表");
constexpr int kNumberColumn = 1;

} // namespace

// m_db is a reference fixed here, to the database given or else to conn(), so that database must
// outlive the window.
SongHuoDanList::SongHuoDanList(QWidget* parent, Database* db)
    : QDialog(parent), m_db(db ? *db : conn())
{
    setObjectName(kSource);
    setWindowTitle(kCaption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1000, 620);

    m_frame1 = new QFrame(this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFrameShape(QFrame::StyledPanel);
    auto* bar = new QHBoxLayout(m_frame1);
    // The order follows the notelistcmd values: the position of a caption is the index its button
    // sends to Command1_Click. Moving a caption without its constant would attach it to another
    // command.
    const QString captions[kButtonCount] = {
        QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除"),     QStringLiteral("批量处理"),
        QStringLiteral("刷新"), QStringLiteral("预览"), QStringLiteral("打印"),     QStringLiteral("导出EXCEL"),
        QStringLiteral("查找/筛选"), QStringLiteral("关闭")};
    for (int i = 0; i < kButtonCount; ++i) {
        m_command1[i] = new QPushButton(captions[i], m_frame1);
        m_command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        m_command1[i]->setAutoDefault(false);
        connect(m_command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        bar->addWidget(m_command1[i]);
    }
    bar->addStretch();

    m_grid = new ListGrid(this);
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->setDataRowHeight(15);
    m_grid->setHeaderRowHeight(17);
    // Colour numbers hold blue in the high byte and red in the low one: 0xFF0000 is blue, 255 is
    // red, 0 is black.
    ListGridModel* model = m_grid->gridModel();
    // The rule recolours a row as soon as its state cell changes.
    model->setTextColorRule(QStringLiteral("单据状态"),
                            {{zhuangtai::YiQianHui, colorFromBgr(0xFF0000)},
                             {zhuangtai::YiShouKuan, colorFromBgr(255)}},
                            colorFromBgr(0));
    // 金额 shows as stored, unformatted: the total the note was saved with.
    const int widths[] = {800, 2000, 1400, 3400, 1100, 1400, 2600, 1100};
    // Widths are matched to the columns by position. The loop runs over the columns, so widths
    // needs at least as many entries as columns() returns; the eighth, 1100, belongs to the state
    // column.
    const QStringList cols = NoteListStore::columns();
    for (int c = 0; c < cols.size(); ++c)
        model->setColumnWidthTwips(cols.at(c), widths[c]);
    connect(m_grid, &ListGrid::cellDoubleClicked, this, [this](int, int) { Grid1_DblClick(); });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(m_frame1);
    outer->addWidget(m_grid, 1);

    // The first load comes last because binding needs the grid, and a failure is reported with
    // this window as parent.
    jiazai();
}

SongHuoDanList::~SongHuoDanList() = default;

QPushButton* SongHuoDanList::command1(int index) const
{
    return index >= 0 && index < kButtonCount ? m_command1[index] : nullptr;
}

bool SongHuoDanList::isEmptyList() const
{
    return m_grid->rowCount() == 0;
}

QString SongHuoDanList::currentDanHao() const
{
    if (isEmptyList())
        return QString();
    // A negative current row becomes row 0, so a list with rows gives a note even before the user
    // has picked one.
    return m_grid->text(qMax(0, m_grid->currentRow()), kNumberColumn);
}

void SongHuoDanList::jiazai()
{
    setWindowTitle(kCaption);
    // The default query is stored before it is bound, so it stays current even if the first load
    // fails and a refresh tries it again. A filter taken over by loadData is not replaced here.
    if (m_listSql.isEmpty())
        m_listSql = NoteListStore::defaultQuery();
    bind_list(m_listSql);
}

bool SongHuoDanList::loadData(const BoundSql& q)
{
    setWindowTitle(kCaption);
    if (!bind_list(q))
        return false;
    m_listSql = q;
    return true;
}

// A failing query leaves the rows shown before, and says so.
bool SongHuoDanList::bind_list(const BoundSql& q)
{
    // A note's total quantity is shown like a line quantity: in 数量格式,
    // never with fewer decimals than it holds.
    m_grid->gridModel()->setColumnFormat(QStringLiteral("数量"), getGeShi(m_db, QStringLiteral("数量格式")), true);
    QString error;
    if (m_grid->bind(m_db, q.sql, q.params, &error))
        return true;
    showError(kSource, QStringLiteral("bind_list"),
              error + QStringLiteral("\r\n列表未更新，仍显示原来的单据。"), this);
    return false;
}

// Changes the grid only and writes nothing to the database.
void SongHuoDanList::setStateCell(int row, const QString& state)
{
    m_grid->gridModel()->setText(row, kStateColumn, state);
}

bool SongHuoDanList::up_zt(const QString& zt)
{
    if (isEmptyList())
        return false;
    // The row is settled once, so the note that is stamped and the cell that is changed afterwards
    // belong together.
    const int row = qMax(0, m_grid->currentRow());
    const QString n = m_grid->text(row, kNumberColumn);
    try {
        setNoteState(m_db, zt, n);
    } catch (const StampError& e) {
        showError(StampError::source(), e.procedure(), e.text(), this);
        return false;
    }
    // Reached only when the stamp was written; after a StampError the row keeps its old state and
    // colour.
    setStateCell(row, zt);
    return true;
}

bool SongHuoDanList::pl_up_zt(const QString& zt)
{
    if (isEmptyList())
        return false;
    ListGridModel* model = m_grid->gridModel();
    // "All listed notes" are the notes of the whole result: a read that
    // stops part-way changes none of them.
    QString error;
    // The model may hold only part of the result so far, and the loops below go by rowCount.
    // Without this call the later notes would be left out of the batch.
    if (!model->fetchAll(&error)) {
        showError(kSource, QStringLiteral("pl_up_zt"),
                  QStringLiteral("单据列表没有读完（%1），没有改变任何单据的状态。").arg(error), this);
        return false;
    }
    QStringList numbers;
    numbers.reserve(model->rowCount());
    for (int r = 0; r < model->rowCount(); ++r)
        numbers << model->text(r, kNumberColumn);
    // The system's error leads; the second line says what became of the batch.
    try {
        // All numbers go over in a single call, which is what lets the batch succeed or fail as a
        // whole. A BatchStateError knows the note that stopped it and the message names it; a
        // plain DbError does not, so its message says only that nothing changed.
        NoteListStore(m_db).setStates(numbers, zt);
    } catch (const BatchStateError& e) {
        showError(StampError::source(), e.procedure(),
                  e.text() + QStringLiteral("\r\n送货单%1未能改为[%2]，所有单据均未更改。").arg(e.danHao(), zt), this);
        return false;
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("pl_up_zt"), e.text() + QStringLiteral("\r\n所有单据均未更改。"), this);
        return false;
    }
    // Held until the function returns, so the state cells changed in the loop appear together
    // instead of row by row.
    PaintSuspender suspend(*m_grid);
    for (int r = 0; r < model->rowCount(); ++r)
        setStateCell(r, zt);
    return true;
}

// The entry window lives in a higher subsystem: it is reached by name, and
// the note handed over through its invokable load_data.
void SongHuoDanList::open_note()
{
    const QString n = currentDanHao();
    if (n.isEmpty())
        return;
    // The window is fetched first without being shown, so that the note can be loaded into it
    // before the user sees it.
    QDialog* w = windows().get(QStringLiteral("SongHuoDan2"), this);
    if (!w)
        return;
    // The call fails when the window has no invokable load_data taking a QString. Success means
    // that the method was found and called, and says nothing about how the loading went.
    if (!QMetaObject::invokeMethod(w, "load_data", Q_ARG(QString, n))) {
        // Takes the window out of the registry again, so that the next request does not meet this
        // instance.
        windows().unload(QStringLiteral("SongHuoDan2"));
        showError(kSource, QStringLiteral("open_note"), QStringLiteral("送货单窗口不能载入单据。"), this);
        return;
    }
    windows().showModal(QStringLiteral("SongHuoDan2"), this);
}

void SongHuoDanList::Grid1_DblClick()
{
    if (!isEmptyList())
        open_note();
}

// False when the delete failed (after showing the error).
bool SongHuoDanList::del()
{
    try {
        // The number is read at this moment from the current row, so the list must not be empty;
        // Command1_Click checks that before it calls delete_note.
        NoteListStore(m_db).removeNote(currentDanHao());
        return true;
    } catch (const DbError& e) {
        showError(kSource, QStringLiteral("del"), e.text(), this);
        return false;
    }
}

void SongHuoDanList::delete_note()
{
    // Any answer other than Yes, closing the box included, leaves the note alone.
    if (prompt().message(QStringLiteral("确实要删除此单吗？删除后将不能恢复！"), QStringLiteral("提示"),
                         Prompt::Information, Prompt::YesNo, this) != Prompt::AnswerYes)
        return;
    if (!del())
        return;
    prompt().message(QStringLiteral("删除成功"), QString(), Prompt::NoIcon, Prompt::Ok, this);
    // Repeats the current query, so a filter stays in force after the deletion.
    jiazai();
}

void SongHuoDanList::print_note(bool preview)
{
    QString geShi, xs;
    // jk2 returns its results through geShi and xs. An empty geShi ends the command without a
    // message; xs serves only to decide whether prices are hidden.
    GeShiList::jk2(m_db, this, geShi, xs);
    if (geShi.isEmpty())
        return;
    // The row is captured by value for the handler below: the state belongs to the row that was
    // printed, even if the current row moves meanwhile.
    const int row = qMax(0, m_grid->currentRow());
    NotePrintJob job(m_db, m_grid->text(row, kNumberColumn).trimmed(), geShi, NotePrintJob::hidesPrices(xs));
    job.setSource(kSource);
    // Only 未打印 -> 已打印 comes back; the row keeps its colour (black).
    connect(&job, &NotePrintJob::stateChanged, this, [this, row](const QString&, const QString& state) {
        // The list may have become shorter while the job was busy, so the remembered row is tested
        // before its cell is written. The job is a local object, and the connection ends with it.
        if (row < m_grid->rowCount())
            setStateCell(row, state);
    });
    if (preview)
        job.preview(this);
    else
        job.print(true, this);
}

void SongHuoDanList::Command1_Click(int index)
{
    // Handlers run from Qt's event loop, which exceptions must not cross. What the commands do not
    // catch themselves is therefore shown here, and the window stays usable.
    try {
        switch (index) {
        case notelistcmd::Add:
            windows().showModal(QStringLiteral("SongHuoDan2"), this);
            break;
        case notelistcmd::Edit:
            // The right is tested before the list, so a user without it gets the refusal even when
            // there is no note to edit. Delete and Export keep the same order.
            if (checkRightOrRefuse(kArea, QStringLiteral("修改单据"), this) && !isEmptyList())
                open_note();
            break;
        case notelistcmd::Delete:
            if (checkRightOrRefuse(kArea, QStringLiteral("删除单据"), this) && !isEmptyList())
                delete_note();
            break;
        case notelistcmd::Batch:
            if (!isEmptyList())
                windows().showModal(QStringLiteral("PiLiangCL"), this);
            break;
        case notelistcmd::Refresh:
            jiazai();
            break;
        case notelistcmd::Preview:
        case notelistcmd::Print:
            if (!isEmptyList())
                print_note(index == notelistcmd::Preview);
            break;
        case notelistcmd::Export:
            if (checkRightOrRefuse(kArea, QStringLiteral("导出EXCEL"), this) && !isEmptyList())
                exportGridToExcel(*m_grid, QStringLiteral("送货单列表.xls"), kSource, this);
            break;
        case notelistcmd::Find:
            // The filter does not come back as a result of this call: the query window hands it
            // over by invoking loadData.
            windows().showModal(QStringLiteral("ChaXunTJ"), this, {{QStringLiteral("Mode"), QStringLiteral("filter")}});
            break;
        case notelistcmd::Close:
            reject();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        showError(kSource, QStringLiteral("Command1_Click"), QString::fromUtf8(e.what()), this);
    }
}

} // namespace orl
