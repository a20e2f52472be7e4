// The older entry window's line sheet and the rules it works by.
#include "entry/SongHuoDan.h"

#include "masterdata/ChanPinStore.h"
#include "platform/text/VbNumber.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace orl {

namespace songhuodan {

// The list is built on the first call and shared afterwards, so the returned reference stays valid
// and its order is the same for each caller.
const QList<ColumnSpec>& columnSpecs()
{
    static const QList<ColumnSpec> specs{
        {QStringLiteral("产品编号"), 10}, {QStringLiteral("拼音码"), 10}, {QStringLiteral("产品名称"), 25},
        {QStringLiteral("规格"), 15},     {QStringLiteral("单位"), 10},   {QStringLiteral("数量"), 10},
        {QStringLiteral("单价"), 10},     {QStringLiteral("金额"), 15},   {QStringLiteral("备注"), 10},
    };
    return specs;
}

QString lineAmount(const QString& quantity, const QString& price)
{
    // Both texts go through vbVal, and if either yields no figure the result is an empty text
    // rather than a zero amount.
    const std::optional<double> q = vbVal(quantity);
    const std::optional<double> p = vbVal(price);
    // A figure too large to read or a product past the largest number gives
    // an empty amount: the line cannot be priced, and the window goes on.
    if (!q || !p)
        return QString();
    const double amount = *q * *p;
    // Two readable figures can still overflow: 1e200 x 1e200 gives infinity, which must not be
    // written into the line as an amount.
    if (!std::isfinite(amount))
        return QString();
    if (amount == 0.0)
        return QStringLiteral("0"); // also for -0 (-3 x 0)
    // 15 significant digits hide binary noise (3 x 1.1 = 3.3); large values
    // are written with an upper-case exponent ("1.5E+20").
    return QString::number(amount, 'g', 15).toUpper();
}

// Joined with tabs because LineSheet::setComboList splits its argument at tabs.
QString unitList(Database& db)
{
    return ChanPinStore(db).pickList(QStringLiteral("计量单位")).join(QLatin1Char('\t'));
}

// The first rectangle starts 150 units to the right of where the second ends: 60 + 11700 + 150 =
// 11910. loadLayout and resizeLayout subtract the same 150 from the sheet's width.
Layout designLayout()
{
    return {QRect(11910, 2900, 1290, 4200), QRect(60, 2900, 11700, 4200), QRect(100, 7350, 13000, 500)};
}

// Works on a copy, and the sizes of both frames are kept: frame1 is pushed to the right edge and
// frame2 to the bottom.
Layout loadLayout(int W, int H, const Layout& current)
{
    Layout l = current;
    l.frame1.moveLeft(W - current.frame1.width());
    // A window narrower than frame1 plus the gap would give a negative width, so the sheet stops
    // at zero.
    l.sheet.setWidth(qMax(0, W - current.frame1.width() - 150));
    l.frame2.moveTop(H - current.frame2.height());
    l.sheet.setHeight(qMax(0, H - current.frame1.height() - 150));
    return l;
}

Layout resizeLayout(int W, int H, const Layout& current)
{
    Layout l = current;
    l.frame1.moveLeft(W - current.frame1.width());
    l.sheet.setWidth(qMax(0, W - current.frame1.width() - 150));
    l.frame2.moveTop(H - current.frame2.height() - 550);
    // The sheet ends where frame2 begins. With H = 8400, frame2 500 high and the sheet's top at
    // 2900, frame2 moves to 7350 and the sheet becomes 4450 high, and 2900 + 4450 = 7350.
    l.sheet.setHeight(qMax(0, H - current.frame2.height() - current.sheet.top() - 550));
    // Has to follow the line above, since it copies the sheet's new height.
    l.frame1.setHeight(l.sheet.height());
    l.frame2.setWidth(qMax(0, W - 200));
    return l;
}

} // namespace songhuodan

// ---- LineSheet ----

LineSheet::LineSheet(QWidget* parent) : QTableWidget(parent)
{
    // setItemDelegate does not take ownership; the delegate is deleted with the sheet because the
    // sheet is its parent.
    setItemDelegate(new LineSheetDelegate(this));
    // Qt counts cells from 0, while this class takes and reports columns and rows from 1. The
    // signal also fires for text set through SetText, so a handler that writes to the sheet can
    // trigger itself.
    connect(this, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { emit cellTextChanged(item->column() + 1, item->row() + 1); });
}

// A cell that was never written has no item and reads as empty, as does a position outside the
// sheet.
QString LineSheet::GetText(int column, int row) const
{
    const QTableWidgetItem* it = item(row - 1, column - 1);
    return it ? it->text() : QString();
}

void LineSheet::SetText(int column, int row, const QString& text)
{
    // A position outside the sheet is ignored; the sheet does not grow to fit it.
    if (row < 1 || row > rowCount() || column < 1 || column > columnCount())
        return;
    if (QTableWidgetItem* it = item(row - 1, column - 1))
        it->setText(text);
    else
        setItem(row - 1, column - 1, new QTableWidgetItem(text));
}

QString LineSheet::header(int column) const
{
    const QTableWidgetItem* it = horizontalHeaderItem(column - 1);
    return it ? it->text() : QString();
}

void LineSheet::setHeader(int column, const QString& text)
{
    setHorizontalHeaderItem(column - 1, new QTableWidgetItem(text));
}

// Never below 1, because ColWidth divides by it.
double LineSheet::charWidth() const
{
    return qMax(1, fontMetrics().horizontalAdvance(QLatin1Char('0')));
}

double LineSheet::ColWidth(int column) const
{
    return columnWidth(column - 1) / charWidth();
}

// Rounds to whole pixels, so ColWidth may read back slightly less or more: with an 8-pixel "0",
// 10.3 characters become 82 pixels, which read back as 10.25.
void LineSheet::setColWidth(int column, double characters)
{
    setColumnWidth(column - 1, qRound(characters * charWidth()));
}

void LineSheet::setComboList(int column, const QString& tabSeparated)
{
    // Splitting an empty text would give one blank item, so it is turned into an empty list
    // instead.
    m_combo.insert(column, tabSeparated.isEmpty() ? QStringList() : tabSeparated.split(QLatin1Char('\t')));
}

QStringList LineSheet::comboItems(int column) const
{
    return m_combo.value(column);
}

// Adds a row when Down is pressed in the last row, or when a key other than a bare modifier is
// pressed in its last column. It must run before the cursor moves, so that the new row is there to
// move into.
void LineSheet::keyRules(int key)
{
    const int last = rowCount();
    if (last == 0 || currentRow() < 0)
        return;
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return; // a modifier alone is not a key of its own yet
    default: break;
    }
    const bool lastRow = ActiveRow() == last;
    if (key == Qt::Key_Down && lastRow)
        setMaxRows(last + 1);
    else if (lastRow && ActiveCol() == columnCount())
        setMaxRows(last + 1);
}

void LineSheet::moveNext()
{
    // From the last cell this relies on keyRules having just added a row.
    const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
    if (next.isValid())
        setCurrentIndex(next);
}

void LineSheet::keyPressEvent(QKeyEvent* event)
{
    // While an editor is open its delegate has applied the rules already; a
    // key the editor leaves alone arrives here too.
    if (state() != EditingState)
        keyRules(event->key());
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        moveNext();
        // Accepting the event keeps Return from going on to the parent window, where it could
        // press a default button.
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// ---- LineSheetDelegate ----

LineSheetDelegate::LineSheetDelegate(LineSheet* sheet) : QStyledItemDelegate(sheet), m_sheet(sheet) {}

QWidget* LineSheetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    const int column = index.column() + 1;
    if (!m_sheet->isComboColumn(column))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    box->setEditable(false); // a list column takes only its items
    box->addItems(m_sheet->comboItems(column));
    return box;
}

void LineSheetDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // A text that is not in the list gives index -1, so the box opens with nothing selected.
        box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void LineSheetDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // With nothing selected the cell keeps its old text, so opening and leaving the editor
        // does not erase a value missing from the list.
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// Sees the editor's keys before the editor does, which is how the row rules also apply while a
// cell is being edited.
bool LineSheetDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* editor = qobject_cast<QWidget*>(object);
        const int key = static_cast<QKeyEvent*>(event)->key();
        m_sheet->keyRules(key);
        if (editor && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // The text is committed before the editor closes, as closing discards it. EditNextItem
            // then opens the next cell, which exists even after the last one because keyRules ran
            // first.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace orl
