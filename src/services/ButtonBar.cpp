/*
 * Lines up command buttons in a framed row; the order of the add() and addStretch() calls is the
 * order on screen.
 */
#include "services/ButtonBar.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace orl {

ButtonBar::ButtonBar(QWidget* parent) : QFrame(parent), m_layout(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("Frame1"));
    setFrameShape(QFrame::StyledPanel);
}

QPushButton* ButtonBar::add(const QString& caption, const QString& objectName)
{
    // The bar is the parent and deletes the button; callers only borrow the pointer.
    auto* b = new QPushButton(caption, this);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    m_layout->addWidget(b);
    return b;
}

void ButtonBar::addStretch()
{
    m_layout->addStretch();
}

} // namespace orl
