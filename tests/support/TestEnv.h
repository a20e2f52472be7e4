#pragma once
#include "platform/db/Database.h"
#include "platform/prompt/ScriptedPrompt.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace orl::test {

// A program folder of its own (ORLESKNOTE_HOME), a scripted prompt, and,
// with withDatabase, a fresh db.mdb opened as the program's connection.
class TestEnv {
public:
    explicit TestEnv(bool withDatabase = true);
    ~TestEnv();
    QString folder() const { return m_dir.path(); }
    QString path(const QString& relative) const;
    Database& db() { return conn(); }
    ScriptedPrompt prompt;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
};

// A fresh database in a file of its own, opened on its own connection.
std::unique_ptr<Database> freshDatabase(const QString& path);

} // namespace orl::test
