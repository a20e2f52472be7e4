#pragma once
#include "platform/db/Database.h"
#include "platform/grid/GridRows.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace orl {

// A Windows colour value (&HBBGGRR): 0xFF0000 is blue, 255 is red.
QColor colorFromBgr(quint32 bgr);

// The look of one whole row; an invalid text colour keeps the colour the
// row would otherwise have, a point size of 0 keeps the grid's font size.
struct RowLook {
    QColor text;
    bool bold = false;
    qreal pointSize = 0;
};

// The rows of one query, shown as a list: one column per field in query
// order, the field names as header captions. Rows are read from the query
// in blocks (canFetchMore/fetchMore), so a large result shows its first rows
// at once and the rest as the view scrolls or as fetchAll() drains it.
//
// Rows and columns count from 0 (data row 0 is the first row of the result).
// Column settings (caption, number format, check-box kind, hidden, width)
// are kept by column name, so they survive every reload of a query that
// yields the same columns; the int overloads name the column at that index
// at the time of the call.
class ListGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListGridModel(QObject* parent = nullptr);
    ~ListGridModel() override;

    // Runs the statement with its bound parameters and shows its rows (the
    // first block is read at once). On failure the rows shown before stay,
    // *error gets the reason and the answer is false.
    [[nodiscard]] bool bind(Database& db, const QString& statement, const Params& params = {},
                            QString* error = nullptr);
    // Runs the statement of the last bind() again with the same parameters.
    [[nodiscard]] bool rebind(QString* error = nullptr);
    // Shows a table of values that does not come from a query.
    void setTable(const QStringList& columnNames, const QList<QVariantList>& rows);
    void setTable(const QStringList& columnNames, GridRows&& rows);
    // No rows and no columns; the statement is forgotten.
    void clear();
    QString statement() const { return m_statement; }
    Params params() const { return m_params; }

    // Rows read per block (at least 1; 256 unless set).
    void setBlockSize(int rows);
    int blockSize() const { return m_blockSize; }
    // True when every row of the result has been read.
    bool isComplete() const;
    // Reads the remaining rows of the result. True when every row of the
    // result has been read; false when an error stopped the reading part-way
    // (the reason in *error and in lastError()): the rows shown are then
    // only some of the result, and nothing that acts on "all rows" may go on.
    [[nodiscard]] bool fetchAll(QString* error = nullptr);
    // Error that stopped reading the current result before its end (empty
    // when none); the rows read until then stay.
    QString lastError() const { return m_lastError; }

    // Rows read so far and columns of the result.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;

    // Columns.
    QString columnName(int column) const;
    int columnOf(const QString& name) const;   // -1 when the list has no such column
    QString headerText(int column) const;
    QStringList headerTexts() const;           // every column, hidden ones included
    void setHeaderText(const QString& column, const QString& caption);
    void setHeaderText(int column, const QString& caption);
    // Inserts a column whose values the grid keeps itself (not from the
    // query), e.g. a tick column; it is empty in every row and is dropped
    // by the next bind.
    void insertColumn(int position, const QString& name, const QString& caption = QString());

    // Number format text ("#0.00", ...) of a column; numeric values of that
    // column are shown through formatNumber, or with atLeast (数量, 单价)
    // through formatAtLeast: never fewer decimals than the value holds.
    void setColumnFormat(const QString& column, const QString& format, bool atLeast = false);
    void setColumnFormat(int column, const QString& format);
    QString columnFormat(int column) const;
    bool isColumnFormatAtLeast(int column) const;

    // A column of numbers kept as text (a price typed as text): its texts
    // that are numbers (vbIsNumeric) count as figures, as numeric values do
    // (right-aligned, fitted, exported as numbers), yet show as stored.
    void setFigureTextColumn(const QString& column, bool on = true);

    // Check-box cells: the text reads "1" when ticked and "" when not; the
    // user toggles them by clicking. A value counts as ticked when it is
    // not empty, not 0 and not false.
    void setCheckBoxColumn(const QString& column, bool on = true);
    void setCheckBoxColumn(int column, bool on = true);
    bool isCheckBoxColumn(int column) const;

    void setColumnHidden(const QString& column, bool hidden);
    void setColumnHidden(int column, bool hidden);
    bool isColumnHidden(int column) const;
    QList<int> visibleColumns() const;

    // Column width in twips (15 twips per pixel); 0 = not set.
    void setColumnWidthTwips(const QString& column, int twips);
    void setColumnWidthTwips(int column, int twips);
    int columnWidthTwips(int column) const;

    // Cells.
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& column) const;
    // The text the cell shows.
    QString text(int row, int column) const;
    QString text(int row, const QString& column) const;
    // Changes what a cell shows (the database is not written). On a
    // check-box cell "1" ticks and "" clears it.
    void setText(int row, int column, const QString& text);
    void setValue(int row, int column, const QVariant& value);
    bool isChecked(int row, int column) const;
    void setChecked(int row, int column, bool checked);
    // True when the value is numeric (or a numeric text in a formatted or
    // figure-text column).
    bool isNumeric(int row, int column) const;
    // The text a figure cell shows (isNumeric); a null string for any other
    // cell. One look at the column's settings for both answers.
    QString figureText(int row, int column) const;

    // Looks. The text colour of a row follows the value of one column
    // (e.g. a state column) through a table; other values take `otherwise`.
    void setTextColorRule(const QString& column, const QHash<QString, QColor>& colors,
                          const QColor& otherwise = QColor(Qt::black));
    void clearTextColorRule();
    // Look of one row; overrides the colour rule. Cleared by every bind.
    void setRowLook(int row, const RowLook& look);
    void clearRowLooks();
    QColor rowTextColor(int row) const;
    // Background of alternating rows: the first, third, ... row take `odd`,
    // the others `even` (invalid colours = no alternating background).
    void setAlternatingColors(const QColor& odd, const QColor& even);
    QColor rowBackground(int row) const;

    // QAbstractItemModel.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

signals:
    // A check-box cell was toggled through setData (the user's click).
    void checkToggled(int row, int column, bool checked);
    // Hidden columns or widths changed; the view applies them.
    void columnLookChanged();

private:
    struct ColumnSpec {
        QString caption;        // empty = the column name
        QString format;
        bool atLeast = false;
        bool checkBox = false;
        bool figureText = false;
        bool hidden = false;
        int widthTwips = 0;
    };
    struct Column {
        QString name;
        int field = -1;         // index in the query record; -1 = kept by the grid
    };
    const ColumnSpec* spec(int column) const;
    ColumnSpec& specFor(const QString& name);
    void linkSpecs();
    bool isNumeric(int row, int column, const ColumnSpec* s) const;
    QString displayText(int row, int column, const ColumnSpec* s) const;
    void readRows(int max);
    void showReadRows();
    void finishQuery();
    bool validCell(int row, int column) const;
    QString displayText(int row, int column) const;
    void refreshColumnLook();

    QList<Column> m_columns;
    GridRows m_rows;    // rows read; the first m_shown of them are the model's rows
    int m_shown = 0;
    QHash<QString, ColumnSpec> m_specs;     // by lower-case column name
    // Each column's settings (null: none), found once per column and not per
    // cell. Values of a QHash stay where they are until an insertion, after
    // which they are found again; nothing is ever erased from m_specs.
    QList<const ColumnSpec*> m_columnSpecs;
    std::unique_ptr<QSqlQuery> m_query;
    Database* m_db = nullptr;
    QString m_statement;
    Params m_params;
    bool m_more = false;
    int m_blockSize = 256;
    QString m_lastError;

    QString m_ruleColumn;
    QHash<QString, QColor> m_ruleColors;
    QColor m_ruleOtherwise;
    QHash<int, RowLook> m_rowLooks;
    QColor m_oddBackground;
    QColor m_evenBackground;
};

} // namespace orl
