/*
 * Builds the widgets of a path-and-actions window and hands back pointers to them. It connects no
 * signals, so the window using it must do that itself.
 */
#include "admin/MaintenanceLook.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

// Each widget is created with window as its parent, which therefore deletes it; the struct's
// pointers do not own anything and are valid only while the window lives.
MaintenanceLook::MaintenanceLook(QDialog* window, const QString& pathLabel, const QString& commandCaption,
                                 const QStringList& pushCaptions, const QString& hint1, const QString& hint2)
{
    auto* root = new QVBoxLayout(window);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(pathLabel, window));
    path = new QLineEdit(window);
    path->setObjectName(QStringLiteral("txtFilePath"));
    row->addWidget(path, 1);
    command = new QPushButton(commandCaption, window);
    command->setObjectName(QStringLiteral("Command"));
    command->setAutoDefault(false);
    row->addWidget(command);
    root->addLayout(row);
    for (const QString& h : {hint1, hint2}) {
        auto* l = new QLabel(h, window);
        l->setWordWrap(true);
        root->addWidget(l);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 2; ++i) {
        // QStringList::value gives an empty string past the end, so a shorter list yields a button
        // without a caption, not an out-of-range access.
        push[i] = new QPushButton(pushCaptions.value(i), window);
        push[i]->setObjectName(QStringLiteral("PushButton_%1").arg(i));
        push[i]->setAutoDefault(false);
        push[i]->setMinimumHeight(30);
        buttons->addWidget(push[i]);
    }
    root->addLayout(buttons);
    window->resize(560, 220);
}

} // namespace orl
