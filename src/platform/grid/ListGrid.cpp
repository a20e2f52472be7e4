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

} // namespace

// The widest a figure's text can be in one font: the sum of its
// characters' advances, with room for the widest kerning of a pair of them
// between each two (fonts rarely kern figures; where one widens a pair the
// bound still holds). Only the characters a formatted figure holds have an
// advance here (digits, minus, point and grouping need not be equally
// wide); a text with any other character has no bound: 0.
class FigureBound {
public:
    explicit FigureBound(const QFont& font) : m_font(font)
    {
        const QFontMetricsF fm(font);
        for (const QChar c : kFigureChars)
            m_advance[c.unicode()] = fm.horizontalAdvance(QString(c));
        for (const QChar a : kFigureChars)
            for (const QChar b : kFigureChars) {
                const QChar both[] = {a, b};
                const QString pair(both, 2);
                m_kerning = qMax(m_kerning, fm.horizontalAdvance(pair) - m_advance[a.unicode()] - m_advance[b.unicode()]);
            }
    }
    const QFont& font() const { return m_font; }

    int operator()(const QString& text) const
    {
        qreal sum = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= std::size(m_advance) || m_advance[u] <= 0)
                return 0;
            sum += m_advance[u];
        }
        // Rounded up: the text's advance is rounded to the nearest pixel.
        return int(std::ceil(sum + m_kerning * qMax(0, int(text.size()) - 1)));
    }

private:
    static constexpr QStringView kFigureChars = u"0123456789-.,";
    QFont m_font;
    qreal m_advance['9' + 1] = {};
    qreal m_kerning = 0;
};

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
// Either way fittingDone() follows from the event loop.
void ListGrid::fitPending()
{
    const int rows = m_model->rowCount();
    if (rows - m_unfitted <= kFitAtOnce) {
        fitFigures(m_unfitted, rows - 1);
        m_unfitted = qMax(m_unfitted, rows);
    } else {
        fitShownRows();
    }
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
    if (!figuresFitted()) {
        // A frame asked for since the last pass is painted first: posted, it
        // could wait behind the next pass as well.
        QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
        m_unfitted = fitFigures(m_unfitted, m_model->rowCount() - 1, QDeadlineTimer(kFitPass, Qt::PreciseTimer));
    }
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
    if (!m_bound || m_bound->font() != font())
        m_bound = std::make_unique<FigureBound>(font());
    int r = first;
    for (; r <= last; ++r) {
        // A pass measures some rows however late it starts.
        if (r > first && (r - first) % kFitStride == 0 && until.hasExpired())
            break;
        // A row of its own look (bold, larger) is measured in its own font.
        const QVariant look = m_model->data(m_model->index(r, 0), Qt::FontRole);
        const FigureBound* bound = m_bound.get();
        QFont rowFont;
        if (look.isValid()) {
            rowFont = look.value<QFont>().resolve(font());
            bound = &lookBound(rowFont);
        }
        for (Column& col : columns) {
            const QString t = m_model->figureText(r, col.index);
            if (t.isEmpty())
                continue;
            const int most = (*bound)(t);
            if (most > 0 && frame + most <= col.width)
                continue;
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

// The bounds of a row look's font, kept for the few looks a list has.
const FigureBound& ListGrid::lookBound(const QFont& font)
{
    for (const auto& b : m_lookBounds)
        if (b->font() == font)
            return *b;
    if (m_lookBounds.size() >= 8)
        m_lookBounds.clear();
    m_lookBounds.push_back(std::make_unique<FigureBound>(font));
    return *m_lookBounds.back();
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
