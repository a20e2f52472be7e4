#pragma once
#include "platform/prompt/Prompt.h"
#include <QList>
#include <deque>

namespace orl {

// Test double: records every prompt and answers from queues. A message with
// no scripted answer gets the first button's answer (Ok or Yes); an input with
// none is cancelled; a file dialog with none is cancelled.
//
// A dialog waits for the operator; shown while a write transaction is open on
// the program's connection, it would hold the write lock for as long as the
// operator takes. Every dialog asked for is checked: one that comes inside a
// write transaction fails the running test (outside a test run, a benchmark,
// it is printed as a warning).
class ScriptedPrompt : public Prompt {
public:
    struct Shown {
        QString kind;   // "message", "input", "open", "save", "folder", "exit"
        QString title;
        QString text;
        Icon icon = NoIcon;
        Buttons buttons = Ok;
        bool inWriteTransaction = false;
    };

    ScriptedPrompt() { install(this); }
    ~ScriptedPrompt() override { install(nullptr); }

    void answer(Answer a) { m_answers.push_back(a); }
    void answerInput(std::optional<QString> t) { m_inputs.push_back(std::move(t)); }
    void answerFile(const QString& path) { m_files.push_back(path); }

    QList<Shown> shown;
    bool exited = false;
    int exitCode = 0;

    const Shown* last() const { return shown.isEmpty() ? nullptr : &shown.last(); }
    QStringList texts() const;
    QStringList texts(const QString& kind) const; // of one kind ("message", "save", ...)
    void clear() { shown.clear(); }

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

    // Whether a write transaction is open on the program's connection.
    static bool writeTransactionOpen();

private:
    void record(Shown s);
    QString nextFile();
    std::deque<Answer> m_answers;
    std::deque<std::optional<QString>> m_inputs;
    std::deque<QString> m_files;
};

} // namespace orl
