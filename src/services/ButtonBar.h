#pragma once
#include <QFrame>

class QHBoxLayout;
class QPushButton;

namespace orl {

// The row of command buttons above a list window's grid (Frame1): buttons
// in the order they are added, a stretch where one is asked for.
class ButtonBar : public QFrame {
public:
    explicit ButtonBar(QWidget* parent);

    // Never an auto-default button, so Enter in the grid presses none.
    QPushButton* add(const QString& caption, const QString& objectName);
    void addStretch();

private:
    QHBoxLayout* m_layout;
};

} // namespace orl
