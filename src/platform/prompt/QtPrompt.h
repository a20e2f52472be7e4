/*
 * Declares the Prompt that asks the user through Qt dialogs; Prompt::get() answers a static
 * instance of it while no other is installed.
 */
#pragma once
#include "platform/prompt/Prompt.h"

namespace orl {

// The real prompt service: Qt dialogs.
class QtPrompt : public Prompt {
public:
    // Default arguments follow the static type, so a caller who leaves out icon, buttons or parent
    // must call through a Prompt reference.
    Answer message(const QString& text, const QString& title, Icon icon, Buttons buttons,
                   QWidget* parent) override;
    std::optional<QString> input(const QString& text, const QString& title, const QString& defaultText,
                                 QWidget* parent) override;
    QString openFile(const QString& title, const QString& startPath, const QString& filter,
                     QWidget* parent) override;
    QString saveFile(const QString& title, const QString& startPath, const QString& filter,
                     QWidget* parent) override;
    QString chooseFolder(const QString& title, const QString& startPath, QWidget* parent) override;
    void exitProgram(int code) override;
};

} // namespace orl
