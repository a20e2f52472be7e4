/*
 * Plays the operator: a prompt is recorded, checked against an open write transaction and answered
 * at once from the front of a queue. The check comes before the answer and does not stop it, so
 * the code under test runs on after a failure. Messages and inputs have a queue each, while the
 * open, save and folder dialogs share one, so paths must be queued in the order in which those
 * dialogs come.
 */
#include "ScriptedPrompt.h"

#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QtTest>
#include <sqlite3.h>

namespace orl {

QStringList ScriptedPrompt::texts() const
{
    QStringList out;
    for (const Shown& s : shown)
        out << s.text;
    return out;
}

QStringList ScriptedPrompt::texts(const QString& kind) const
{
    QStringList out;
    for (const Shown& s : shown)
        if (s.kind == kind)
            out << s.text;
    return out;
}

bool ScriptedPrompt::writeTransactionOpen()
{
    Database& db = conn();
    if (!db.isOpen())
        return false;
    if (db.inTransaction())
        return true;
    // A transaction begun in SQL text rather than through begin().
    sqlite3* handle = db.nativeHandle();
    // With no schema named, SQLite gives the highest state among all attached databases. A
    // transaction that has only read so far is below SQLITE_TXN_WRITE and does not count.
    return handle && sqlite3_txn_state(handle, nullptr) == SQLITE_TXN_WRITE;
}

void ScriptedPrompt::record(Shown s)
{
    // The exit is left out of the check because it does not wait for an answer.
    s.inWriteTransaction = s.kind != QLatin1String("exit") && writeTransactionOpen();
    if (s.inWriteTransaction) {
        const QByteArray why = QStringLiteral("%1 \"%2\" (%3) shown while a write transaction is open")
                                   .arg(s.kind, s.text, s.title)
                                   .toUtf8();
        // qFail marks the running test as failed but returns here, so the prompt is still
        // recorded. The place it reports is this helper, which is why the message names the prompt
        // itself.
        if (QTest::currentTestFunction())
            QTest::qFail(why.constData(), __FILE__, __LINE__);
        else
            qWarning("%s", why.constData());
    }
    shown.append(std::move(s));
}

Prompt::Answer ScriptedPrompt::message(const QString& text, const QString& title, Icon icon, Buttons buttons,
                                       QWidget*)
{
    record({QStringLiteral("message"), title, text, icon, buttons});
    // A queued answer is given as it is, whichever buttons the prompt offers.
    if (!m_answers.empty()) {
        Answer a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    switch (buttons) {
    case YesNo:
    case YesNoCancel: return AnswerYes;
    case RetryCancel: return AnswerRetry;
    default: return AnswerOk;
    }
}

// The default text is not used: an empty queue and a queued nullopt both cancel, while a queued
// empty string is an input accepted empty.
std::optional<QString> ScriptedPrompt::input(const QString& text, const QString& title, const QString&, QWidget*)
{
    record({QStringLiteral("input"), title, text, NoIcon, OkCancel});
    if (m_inputs.empty())
        return std::nullopt;
    const std::optional<QString> v = m_inputs.front();
    m_inputs.pop_front();
    return v ? std::optional<QString>(*v) : std::nullopt;
}

// An empty string means a cancelled dialog, whether the queue has run out or an empty path was
// queued.
QString ScriptedPrompt::nextFile()
{
    if (m_files.empty())
        return QString();
    QString f = m_files.front();
    m_files.pop_front();
    return f;
}

// The start path is recorded as the text, so texts("open") lists the paths the dialogs were
// offered.
QString ScriptedPrompt::openFile(const QString& title, const QString& startPath, const QString&, QWidget*)
{
    record({QStringLiteral("open"), title, startPath, NoIcon, OkCancel});
    return nextFile();
}

QString ScriptedPrompt::saveFile(const QString& title, const QString& startPath, const QString&, QWidget*)
{
    record({QStringLiteral("save"), title, startPath, NoIcon, OkCancel});
    return nextFile();
}

QString ScriptedPrompt::chooseFolder(const QString& title, const QString& startPath, QWidget*)
{
    record({QStringLiteral("folder"), title, startPath, NoIcon, OkCancel});
    return nextFile();
}

// Returns to the caller instead of ending the process, so the code after the call still runs; the
// test reads exited and exitCode.
void ScriptedPrompt::exitProgram(int code)
{
    record({QStringLiteral("exit"), QString(), QString(), NoIcon, Ok});
    exited = true;
    exitCode = code;
}

} // namespace orl
