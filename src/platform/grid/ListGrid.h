#pragma once
#include "platform/grid/ListGridModel.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QTableView>
#include <QTimer>
#include <memory>
#include <vector>

namespace orl {

class FigureBound;

// The width a cell of view needs to show text whole, in font (the view's
// font when none): the text's advance, the style's text margin on both
// sides, the grid line, and a few pixels of air.
int cellWidthFor(const QTableView& view, const QString& text, const QFont* font = nullptr);

// The list grid of every list window: a read-only table over a
// ListGridModel that selects whole rows, one at a time. After every load the
// first row is the current row; the view reads further blocks of the result
// as the user scrolls towards its end.
class ListGrid : public QTableView {
    Q_OBJECT
public:
    explicit ListGrid(QWidget* parent = nullptr);
    ~ListGrid() override;

    ListGridModel* gridModel() const { return m_model; }

    // Shorthands for the model.
    [[nodiscard]] bool bind(Database& db, const QString& statement, const Params& params = {},
                            QString* error = nullptr);
    int rowCount() const { return m_model->rowCount(); }
    int columnCount() const { return m_model->columnCount(); }
    QString text(int row, int column) const { return m_model->text(row, column); }
    QString text(int row, const QString& column) const { return m_model->text(row, column); }
    QString headerText(int column) const { return m_model->headerText(column); }

    // The current (selected) row; -1 when the list is empty.
    int currentRow() const;
    // Makes a row current and selects it, as a click would.
    void setCurrentRow(int row);

    // Column width in twips (15 twips per pixel); kept by the model, so it
    // holds across reloads.
    void setColumnWidthTwips(int column, int twips);
    // Row heights in the grid's row-height units (points: 13 -> 17 px).
    void setDataRowHeight(double units);
    void setHeaderRowHeight(double units);
    static int unitsToPixels(double units);

    // Columns of figures widen to their longest figure, never below their
    // set width: a figure cut to "1234568…" is no figure. A column counts its
    // numeric cells only (a tick column none). Rows are measured as they are
    // read and as cells change; a large read (fetchAll) is measured in
    // passes of the event loop of a few milliseconds each, so that frames
    // still come between them, the rows on screen at once. A new result
    // starts from the set widths again. True when no row read so far waits
    // to be measured.
    bool figuresFitted() const { return m_unfitted >= m_model->rowCount(); }

    // Columns shown: the model's visible columns.
    QList<int> visibleColumns() const;

    // Painting stops until as many resumePainting() calls as suspends.
    void suspendPainting();
    void resumePainting();
    bool isPaintingSuspended() const { return m_suspended > 0; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Ctrl+End goes to the last row of the whole result, not of the rows
    // read so far.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

signals:
    void cellClicked(int row, int column);
    void cellDoubleClicked(int row, int column);
    // The user toggled a check-box cell.
    void checkClicked(int row, int column, bool checked);
    void currentRowChanged(int row);
    // Every fitting ends with one, sent from the event loop once no row
    // waits (figuresFitted()), whether its rows were measured at once or in
    // passes, so a waiter may connect after the call that read or changed
    // the rows. Fittings that follow each other before it comes share one.
    void fittingDone();

private:
    void applyColumnLook();
    void afterReset();
    int fitFigures(int first, int last, QDeadlineTimer until = QDeadlineTimer(QDeadlineTimer::Forever));
    void fitPending();
    void fitShownRows();
    void scheduleFit();
    void fitPass();
    const FigureBound& lookBound(const QFont& font);

    ListGridModel* m_model;
    int m_suspended = 0;
    // Pixels the widest figure read so far needs, by column name (the names
    // outlast a column inserted in front).
    QHash<QString, int> m_figureWidth;
    // Rows from this one on are read but not measured yet.
    int m_unfitted = 0;
    QTimer m_fitTimer;
    // Figure bounds in the grid's font and in the fonts of row looks.
    std::unique_ptr<FigureBound> m_bound;
    std::vector<std::unique_ptr<FigureBound>> m_lookBounds;
};

// Suspends a grid's painting for the life of the object.
class PaintSuspender {
public:
    explicit PaintSuspender(ListGrid& grid) : m_grid(grid) { m_grid.suspendPainting(); }
    ~PaintSuspender() { m_grid.resumePainting(); }
    PaintSuspender(const PaintSuspender&) = delete;
    PaintSuspender& operator=(const PaintSuspender&) = delete;
private:
    ListGrid& m_grid;
};

} // namespace orl
