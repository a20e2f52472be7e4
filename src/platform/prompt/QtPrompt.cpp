/*
 * Carries out the prompt service with modal Qt dialogs and ends the program on request. A message
 * is translated twice: icon and buttons into QMessageBox values before it is shown, the pressed
 * button back into an Answer afterwards. The exit flag kept here links exitProgram() with windows
 * that look at programExitRequested() while they close.
 */
#include "platform/prompt/QtPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QWidget>

namespace orl {

Prompt::Answer QtPrompt::message(const QString& text, const QString& title, Icon icon, Buttons buttons,
                                 QWidget* parent)
{
    // Without a parent the box attaches to the active window, so it stays in front of the window
    // the user works in.
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case Information: box.setIcon(QMessageBox::Information); break;
    case Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Critical: box.setIcon(QMessageBox::Critical); break;
    case Question: box.setIcon(QMessageBox::Question); break;
    case NoIcon: box.setIcon(QMessageBox::NoIcon); break;
    }
    // Each button offered here needs its case in the switch on exec() below, Cancel excepted,
    // which is the default there.
    switch (buttons) {
    case Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case YesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case RetryCancel: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return AnswerOk;
    case QMessageBox::Yes: return AnswerYes;
    case QMessageBox::No: return AnswerNo;
    case QMessageBox::Retry: return AnswerRetry;
    default: return AnswerCancel;
    }
}

std::optional<QString> QtPrompt::input(const QString& text, const QString& title, const QString& defaultText,
                                       QWidget* parent)
{
    bool ok = false;
    QString t = QInputDialog::getText(parent, title, text, QLineEdit::Normal, defaultText, &ok);
    // ok tells a cancel from an empty text that was confirmed: the first gives nullopt, the second
    // an empty string.
    if (!ok)
        return std::nullopt;
    return t;
}

QString QtPrompt::openFile(const QString& title, const QString& startPath, const QString& filter, QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, title, startPath, filter);
}

QString QtPrompt::saveFile(const QString& title, const QString& startPath, const QString& filter, QWidget* parent)
{
    return QFileDialog::getSaveFileName(parent, title, startPath, filter);
}

QString QtPrompt::chooseFolder(const QString& title, const QString& startPath, QWidget* parent)
{
    return QFileDialog::getExistingDirectory(parent, title, startPath);
}

namespace {
// Nothing sets this back to false, so a request to exit holds for the rest of the process.
bool g_exitRequested = false;
}

bool programExitRequested()
{
    return g_exitRequested;
}

void QtPrompt::exitProgram(int code)
{
    // The flag must be up before closeAllWindows(), because the windows get their close events
    // during that call.
    g_exitRequested = true;
    QApplication::closeAllWindows();
    // Leaves the event loop with the code even when a window has refused to close.
    QCoreApplication::exit(code);
}

} // namespace orl
