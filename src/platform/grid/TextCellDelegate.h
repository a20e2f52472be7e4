#pragma once
#include <QStyledItemDelegate>

namespace orl {

// Paints the cells of a plain text grid as QStyledItemDelegate does, pixel
// for pixel, with less work: a cell with nothing to show is not painted and
// a single line of text that fits its cell is laid out once (the style lays
// it out several times per paint). Cells with anything else (a check box, an
// icon, more than one line, text to elide or wrap, the focus frame) are left
// to QStyledItemDelegate.
// Trade: a second painter to keep equal to the style's, for the entry grid's
// keystroke-to-frame time (bench_entry_typing, goal p99 <= 16 ms); plain
// QStyledItemDelegate is the simple form. Both built from one tree, six runs
// each taken in turn at load 40 on 8 cores: p99 5.4 ms with this delegate,
// 6.1 ms with the plain one (medians of the runs; they ranged 4.2-7.9 ms and
// 5.5-10.6 ms). Both meet the goal.
class TextCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace orl
