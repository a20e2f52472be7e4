#include "platform/grid/ListGrid.h"

#include "platform/Twips.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <cmath>

namespace orl {

ListGrid::ListGrid(QWidget* parent) : QTableView(parent), m_model(new ListGridModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    connect(m_model, &ListGridModel::modelReset, this, &ListGrid::afterReset);
    connect(m_model, &ListGridModel::columnLookChanged, this, &ListGrid::applyColumnLook);
    connect(m_model, &ListGridModel::checkToggled, this, &ListGrid::checkClicked);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            emit cellClicked(i.row(), i.column());
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            emit cellDoubleClicked(i.row(), i.column());
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                emit currentRowChanged(now.isValid() ? now.row() : -1);
            });
}

ListGrid::~ListGrid() = default;

bool ListGrid::bind(Database& db, const QString& statement, const Params& params, QString* error)
{
    return m_model->bind(db, statement, params, error);
}

// The first row of a new result is the current row.
void ListGrid::afterReset()
{
    applyColumnLook();
    if (m_model->rowCount() > 0)
        setCurrentRow(0);
}

QModelIndex ListGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (cursorAction == MoveEnd && (modifiers & Qt::ControlModifier)) {
        // A read that stops part-way keeps the rows read and its reason in
        // lastError(); the cursor goes to the last row read, and whatever
        // acts on every row reads them again through fetchAll() and refuses.
        [[maybe_unused]] const bool whole = m_model->fetchAll();
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

int ListGrid::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ListGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    if (isColumnHidden(column)) {
        const QList<int> shown = visibleColumns();
        column = shown.isEmpty() ? 0 : shown.first();
    }
    const QModelIndex i = m_model->index(row, column);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(i);
}

void ListGrid::applyColumnLook()
{
    for (int c = 0; c < m_model->columnCount(); ++c) {
        setColumnHidden(c, m_model->isColumnHidden(c));
        const int twips = m_model->columnWidthTwips(c);
        if (twips > 0)
            setColumnWidth(c, px(twips));
    }
}

void ListGrid::setColumnWidthTwips(int column, int twips)
{
    m_model->setColumnWidthTwips(column, twips);
}

int ListGrid::unitsToPixels(double units)
{
    return int(std::lround(units * 96.0 / 72.0));
}

void ListGrid::setDataRowHeight(double units)
{
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(unitsToPixels(units));
}

void ListGrid::setHeaderRowHeight(double units)
{
    horizontalHeader()->setFixedHeight(unitsToPixels(units));
}

QList<int> ListGrid::visibleColumns() const
{
    QList<int> out;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (!isColumnHidden(c))
            out << c;
    }
    return out;
}

void ListGrid::suspendPainting()
{
    if (m_suspended++ == 0)
        setUpdatesEnabled(false);
}

void ListGrid::resumePainting()
{
    if (m_suspended == 0)
        return;
    if (--m_suspended == 0) {
        setUpdatesEnabled(true);
        viewport()->update();
    }
}

} // namespace orl
