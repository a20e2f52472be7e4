#pragma once
#include <QString>
#include <QStringList>

class QDialog;
class QLineEdit;
class QPushButton;

namespace orl {

// The shared look of the backup and restore windows: a path row with its
// button, two hint lines, and the action buttons at the bottom.
struct MaintenanceLook {
    MaintenanceLook(QDialog* window, const QString& pathLabel, const QString& commandCaption,
                    const QStringList& pushCaptions, const QString& hint1, const QString& hint2);
    QLineEdit* path = nullptr;
    QPushButton* command = nullptr;
    QPushButton* push[2] = {};
};

} // namespace orl
