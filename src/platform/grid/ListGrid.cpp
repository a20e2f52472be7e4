#include "platform/grid/ListGrid.h"

#include "platform/Twips.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

namespace orl {

namespace {
// A pass of the event loop measures rows for this long, then yields, so
// that a frame still comes every 16 ms however slow a row is to measure (a
// statistic's bold rows, long figures): a pass and the paint of a large
// statistic's screen (up to some 9 ms) between two frames.
constexpr std::chrono::milliseconds kFitPass{4};
// Rows measured between two looks at the clock.
constexpr int kFitStride = 32;

// Rows measured at once when they change or arrive: a few rows cost less
// than deferring them, while a block read as the view scrolls (some hundred
// rows, each figure formatted to be measured) would cost more than painting
// the screen, so its rows on screen are measured at once, the rest after.
constexpr int kFitAtOnce = 64;

// The widest a figure's text can be: each character as wide as the widest
// of the characters a formatted figure holds (digits, minus, point and
// grouping need not be equally wide: "-1234567.89" may outgrow
// "12345678901"). A text with any other character has no such bound: 0.
constexpr QStringView kFigureChars = u"0123456789-.,";

qreal widestFigureChar(const QFontMetricsF& fm)
{
    qreal widest = 0;
    for (const QChar c : kFigureChars)
        widest = qMax(widest, fm.horizontalAdvance(c));
    return widest;
}

int figureBound(const QString& text, qreal widestChar)
{
    for (const QChar c : text)
        if (!kFigureChars.contains(c))
            return 0;
    // Rounded as the text's advance is: a figure as long as the widest one
    // and of equally wide characters is not measured again.
    return qRound(text.size() * widestChar);
}
} // namespace

int cellWidthFor(const QTableView& view, const QString& text, const QFont* font)
{
    // The style draws a cell's text inside a margin of the focus frame's
    // width and one pixel on either side; the grid line takes one more.
    const int textMargin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const int gridLine = view.showGrid() ? 1 : 0;
    const QFontMetrics fm(font ? *font : view.font());
    return fm.horizontalAdvance(text) + 2 * textMargin + gridLine + 4;
}

ListGrid::ListGrid(QWidget* parent) : QTableView(parent), m_model(new ListGridModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_fitTimer.setSingleShot(true);
    m_fitTimer.setInterval(0);
    connect(&m_fitTimer, &QTimer::timeout, this, &ListGrid::fitPass);

    connect(m_model, &ListGridModel::modelReset, this, &ListGrid::afterReset);
    connect(m_model, &ListGridModel::columnLookChanged, this, &ListGrid::applyColumnLook);
    connect(m_model, &ListGridModel::checkToggled, this, &ListGrid::checkClicked);
    connect(m_model, &ListGridModel::rowsInserted, this, [this](const QModelIndex&, int, int) { fitPending(); });
    connect(m_model, &ListGridModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // A few cells are measured at once; a change of many (a column's
        // format) measures its rows again, pass by pass.
        if (to.row() - from.row() < kFitAtOnce)
            fitFigures(from.row(), to.row());
        else
            m_unfitted = qMin(m_unfitted, from.row());
        fitPending();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fitShownRows(); });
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
    m_figureWidth.clear();
    m_unfitted = 0;
    fitPending();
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
        const int figures = m_figureWidth.value(m_model->columnName(c), 0);
        if (twips > 0)
            setColumnWidth(c, qMax(px(twips), figures));
        else if (columnWidth(c) < figures)
            setColumnWidth(c, figures);
    }
}

// Measures the rows read and not measured yet: at once when they are few,
// else the rows on screen at once and the rest in passes of the event loop.
void ListGrid::fitPending()
{
    if (figuresFitted())
        return;
    const int rows = m_model->rowCount();
    if (rows - m_unfitted <= kFitAtOnce) {
        fitFigures(m_unfitted, rows - 1);
        m_unfitted = rows;
        return;
    }
    fitShownRows();
    scheduleFit();
}

// A pass runs from a zero timer: the event loop is free between passes.
void ListGrid::scheduleFit()
{
    if (!m_fitTimer.isActive())
        m_fitTimer.start();
}

void ListGrid::fitPass()
{
    if (figuresFitted())
        return;
    // A frame asked for since the last pass is painted first: posted, it
    // could wait behind the next pass as well.
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
    m_unfitted = fitFigures(m_unfitted, m_model->rowCount() - 1, QDeadlineTimer(kFitPass, Qt::PreciseTimer));
    if (figuresFitted())
        emit fittingDone();
    else
        scheduleFit();
}

// The rows on screen never wait for their pass.
void ListGrid::fitShownRows()
{
    if (figuresFitted())
        return;
    const int first = rowAt(0);
    if (first < 0)
        return;
    const int last = rowAt(viewport()->height() - 1);
    fitFigures(qMax(first, m_unfitted), last < 0 ? m_model->rowCount() - 1 : last);
}

void ListGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fitShownRows();
}

// Rows first..last may hold a wider figure than the rows before them. A
// figure is measured unless even its widest possible advance fits the
// widest measured so far: measuring every one would cost a large read
// several times its reading. Stops at the first look at the clock past
// until; the row after the last one measured.
int ListGrid::fitFigures(int first, int last, QDeadlineTimer until)
{
    first = qMax(0, first);
    last = qMin(last, m_model->rowCount() - 1);
    if (first > last)
        return first;
    struct Column {
        int index;
        int width = 0;
    };
    QList<Column> columns;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (!m_model->isColumnHidden(c) && !m_model->isCheckBoxColumn(c))
            columns.append({c, m_figureWidth.value(m_model->columnName(c), 0)});
    }
    // What a cell takes besides its text's advance.
    const int frame = cellWidthFor(*this, QString());
    const qreal widestChar = widestFigureChar(QFontMetricsF(font()));
    int r = first;
    for (; r <= last; ++r) {
        // A pass measures some rows however late it starts.
        if (r > first && (r - first) % kFitStride == 0 && until.hasExpired())
            break;
        // A row of its own look (bold, larger) is measured in its own font.
        const QVariant look = m_model->data(m_model->index(r, 0), Qt::FontRole);
        const QFont rowFont = look.isValid() ? look.value<QFont>().resolve(font()) : QFont();
        for (Column& col : columns) {
            if (!m_model->isNumeric(r, col.index))
                continue;
            const QString t = m_model->text(r, col.index);
            if (!look.isValid()) {
                const int bound = figureBound(t, widestChar);
                if (bound > 0 && frame + bound <= col.width)
                    continue;
            }
            col.width = qMax(col.width, cellWidthFor(*this, t, look.isValid() ? &rowFont : nullptr));
        }
    }
    for (const Column& col : columns) {
        const QString name = m_model->columnName(col.index);
        if (col.width <= m_figureWidth.value(name, 0))
            continue;
        m_figureWidth.insert(name, col.width);
        if (columnWidth(col.index) < col.width)
            setColumnWidth(col.index, col.width);
    }
    return r;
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
