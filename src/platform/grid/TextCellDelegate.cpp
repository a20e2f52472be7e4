#include "platform/grid/TextCellDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QWidget>

namespace orl {

namespace {

// The cases in which the style's item painting reduces to a background, a
// pen and one line of text over the whole cell.
bool plainCell(const QStyleOptionViewItem& o)
{
    constexpr auto extras = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    return !(o.features & extras) && o.showDecorationSelected && o.direction == Qt::LeftToRight
           && o.decorationPosition == QStyleOptionViewItem::Left
           && !(o.state & (QStyle::State_HasFocus | QStyle::State_Editing)) && o.icon.isNull()
           && !o.text.contains(QLatin1Char('\n')) && !o.text.contains(QChar::LineSeparator);
}

} // namespace

void TextCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    if (!plainCell(o)) {
        QStyledItemDelegate::paint(p, option, index);
        return;
    }
    const bool selected = o.state & QStyle::State_Selected;
    if (o.text.isEmpty() && !selected && o.backgroundBrush.style() == Qt::NoBrush)
        return; // the style would paint nothing
    const QWidget* widget = o.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();

    // The text as the style lays it out: inside the focus margins, one line
    // as wide as the cell, placed by the alignment's vertical part.
    QTextLayout layout(o.text, o.font);
    QPointF at;
    if (!o.text.isEmpty()) {
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = o.rect.adjusted(margin, 0, -margin, 0);
        QTextOption textOption;
        textOption.setWrapMode(o.features & QStyleOptionViewItem::WrapText ? QTextOption::WordWrap
                                                                           : QTextOption::ManualWrap);
        textOption.setTextDirection(o.direction);
        textOption.setAlignment(QStyle::visualAlignment(o.direction, o.displayAlignment));
        layout.setTextOption(textOption);
        layout.setCacheEnabled(true); // drawn right after: not shaped a second time
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(textRect.width());
        line.setPosition(QPointF(0, 0));
        const bool more = layout.createLine().isValid();
        layout.endLayout();
        if (more || line.naturalTextWidth() > textRect.width()) {
            QStyledItemDelegate::paint(p, option, index); // elided or several lines
            return;
        }
        const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, o.displayAlignment,
                                                 layout.boundingRect().size().toSize(), textRect);
        at = QPointF(textRect.x(), placed.top());
    }

    p->save();
    p->setClipRegion(p->hasClipping() ? (p->clipRegion() & o.rect) : QRegion(o.rect));
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &o, p, widget);
    if (!o.text.isEmpty()) {
        QPalette::ColorGroup group = o.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(o.state & QStyle::State_Active))
            group = QPalette::Inactive;
        p->setPen(o.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        layout.draw(p, at);
    }
    p->restore();
}

} // namespace orl
