/*
 * Builds the shared window of the small master lists: a button bar with a record count above a
 * grid. Derived windows supply the loading, the entry dialogs and the delete statement. Button
 * clicks and double-clicks on the grid all pass through command1Click, which guards against an
 * empty list and reports database errors in one place.
 */
#include "masterdata/SmallListWindow.h"

#include "platform/db/Database.h"
#include "platform/grid/ListGrid.h"
#include "platform/prompt/Prompt.h"
#include "platform/Twips.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl::masterdata {

SmallListWindow::SmallListWindow(Database& db, const QString& source, QWidget* parent)
    : QDialog(parent), m_db(db), m_source(source)
{
    setObjectName(source);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(px(9000), px(6600));

    m_frame1 = new QFrame(this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    auto* bar = new QHBoxLayout(m_frame1);
    bar->setContentsMargins(4, 4, 4, 4);
    // Creates, wires and registers a button under its masterlistcmd index; placing it is left to
    // the caller. The index is captured by value because the lambda outlives this call.
    auto makeButton = [this](int index, const QString& caption) {
        auto* b = new QPushButton(caption, m_frame1);
        b->setObjectName(QStringLiteral("Command1_%1").arg(index));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, index] { command1Click(index); });
        m_command1.insert(index, b);
        return b;
    };
    bar->addWidget(makeButton(masterlistcmd::Add, QStringLiteral("新增")));
    bar->addWidget(makeButton(masterlistcmd::Edit, QStringLiteral("修改")));
    bar->addWidget(makeButton(masterlistcmd::Delete, QStringLiteral("删除")));
    bar->addStretch(1);
    // Empty here; it reserves a place between the buttons and the count label.
    m_titleArea = new QHBoxLayout;
    bar->addLayout(m_titleArea);
    m_label1 = new QLabel(m_frame1);
    m_label1->setObjectName(QStringLiteral("Label1"));
    bar->addWidget(m_label1);
    bar->addStretch(1);
    bar->addWidget(makeButton(masterlistcmd::Close, QStringLiteral("关闭")));

    m_grid1 = new ListGrid(this);
    m_grid1->setObjectName(QStringLiteral("Grid1"));
    m_grid1->setAlternatingRowColors(true);
    // Uses the same route as the 修改 button, so the empty check and the error handling apply here
    // too. The clicked cell's position is not passed on; editing works on the current row.
    connect(m_grid1, &ListGrid::cellDoubleClicked, this, [this](int, int) { command1Click(masterlistcmd::Edit); });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(m_frame1);
    outer->addWidget(m_grid1, 1);
}

SmallListWindow::~SmallListWindow() = default;

// On false the grid, the label and m_recordCount may disagree only when the rows were shown but
// could not be counted.
bool SmallListWindow::bind_list(const BoundSql& q)
{
    return bindList(*m_grid1, m_db, q, *m_label1, m_recordCount);
}

int SmallListWindow::currentRow() const
{
    if (m_grid1->rowCount() == 0)
        return -1;
    // With rows present but none current, the grid's negative index becomes 0, so the first row is
    // used. Callers therefore see -1 only for an empty list.
    return std::max(m_grid1->currentRow(), 0);
}

void SmallListWindow::command1Click(int index)
{
    // Covers the whole action, including the reload after a delete, so a DbError from any of these
    // steps ends in the message below and the window stays open.
    try {
        switch (index) {
        case masterlistcmd::Add: addEntry(); break;
        case masterlistcmd::Edit:
            // Edit and delete need a row to work on; on an empty list the click is ignored without
            // a message.
            if (!isEmpty())
                editEntry();
            break;
        case masterlistcmd::Delete:
            if (!isEmpty())
                deleteCurrent();
            break;
        case masterlistcmd::Close: reject(); break;
        default: break;
        }
    } catch (const DbError& e) {
        prompt().message(QStringLiteral("出错了位置是") + m_source + QStringLiteral(".frm  ") + e.text(),
                         programTitle(), Prompt::NoIcon, Prompt::Ok, this);
    }
}

void SmallListWindow::deleteCurrent()
{
    // The question comes from the derived window. Any answer but yes leaves the record untouched.
    if (prompt().message(deleteQuestion(), QStringLiteral("提示"), Prompt::Information, Prompt::YesNo, this)
        != Prompt::AnswerYes)
        return;
    // A del that returns false gets this general message, while one that throws DbError skips it
    // and is reported by command1Click with the error text.
    if (!del()) {
        prompt().message(QStringLiteral("操作失败"), programTitle(), Prompt::Exclamation, Prompt::Ok, this);
        return;
    }
    prompt().message(QStringLiteral("删除成功"), programTitle(), Prompt::NoIcon, Prompt::Ok, this);
    // Reloaded only after a successful delete, so the grid and the count drop the removed record.
    jiazai();
}

} // namespace orl::masterdata
