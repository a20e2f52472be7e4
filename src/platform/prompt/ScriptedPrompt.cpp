/*
 * Stands in for the dialogs: it records each request in shown and answers from prepared queues
 * instead of asking. Messages, inputs and file dialogs have a queue each, used from the front. An
 * empty queue still gives an answer, so a script needs entries only where the default does not
 * fit.
 */
#include "platform/prompt/ScriptedPrompt.h"

#include <QCoreApplication>

namespace orl {

QStringList ScriptedPrompt::texts() const
{
    QStringList out;
    for (const Shown& s : shown)
        out << s.text;
    return out;
}

// The kinds recorded here are "message", "input", "open", "save", "folder" and "exit".
QStringList ScriptedPrompt::texts(const QString& kind) const
{
    QStringList out;
    for (const Shown& s : shown)
        if (s.kind == kind)
            out << s.text;
    return out;
}

Prompt::Answer ScriptedPrompt::message(const QString& text, const QString& title, Icon icon, Buttons buttons,
                                       QWidget*)
{
    shown.append({QStringLiteral("message"), title, text, icon, buttons});
    if (!m_answers.empty()) {
        Answer a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    // With no scripted answer the consenting button is taken: YesNo gives AnswerYes, OkCancel
    // gives AnswerOk.
    switch (buttons) {
    case YesNo:
    case YesNoCancel: return AnswerYes;
    case RetryCancel: return AnswerRetry;
    default: return AnswerOk;
    }
}

std::optional<QString> ScriptedPrompt::input(const QString& text, const QString& title, const QString&, QWidget*)
{
    shown.append({QStringLiteral("input"), title, text, NoIcon, OkCancel});
    // Unlike a message, an input without a script counts as cancelled; a nullopt in the queue
    // cancels one input on purpose.
    if (m_inputs.empty())
        return std::nullopt;
    const std::optional<QString> v = m_inputs.front();
    m_inputs.pop_front();
    return v ? std::optional<QString>(*v) : std::nullopt;
}

// Open, save and folder dialogs share this queue, so their paths must be queued in the order the
// dialogs come. An empty queue answers an empty text, as a cancel does.
QString ScriptedPrompt::nextFile()
{
    if (m_files.empty())
        return QString();
    QString f = m_files.front();
    m_files.pop_front();
    return f;
}

QString ScriptedPrompt::openFile(const QString& title, const QString& startPath, const QString&, QWidget*)
{
    // For file dialogs the text field of the record holds the start path.
    shown.append({QStringLiteral("open"), title, startPath, NoIcon, OkCancel});
    return nextFile();
}

QString ScriptedPrompt::saveFile(const QString& title, const QString& startPath, const QString&, QWidget*)
{
    shown.append({QStringLiteral("save"), title, startPath, NoIcon, OkCancel});
    return nextFile();
}

QString ScriptedPrompt::chooseFolder(const QString& title, const QString& startPath, QWidget*)
{
    shown.append({QStringLiteral("folder"), title, startPath, NoIcon, OkCancel});
    return nextFile();
}

void ScriptedPrompt::exitProgram(int code)
{
    // Only notes the exit and returns, so the caller's code after it still runs.
    shown.append({QStringLiteral("exit"), QString(), QString(), NoIcon, Ok});
    exited = true;
    exitCode = code;
}

} // namespace orl
