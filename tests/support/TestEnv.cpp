#include "TestEnv.h"

#include "updater/Schema.h"

#include <QDir>
#include <stdexcept>

namespace orl::test {

TestEnv::TestEnv(bool withDatabase)
{
    m_oldHome = qgetenv("ORLESKNOTE_HOME");
    qputenv("ORLESKNOTE_HOME", m_dir.path().toLocal8Bit());
    if (withDatabase) {
        const QString file = path(QStringLiteral("db.mdb"));
        QString error;
        if (!schema::createFreshDatabase(file, &error) || !conn().open(file, &error))
            throw std::runtime_error(error.toStdString());
    }
}

TestEnv::~TestEnv()
{
    conn().close();
    if (m_oldHome.isEmpty())
        qunsetenv("ORLESKNOTE_HOME");
    else
        qputenv("ORLESKNOTE_HOME", m_oldHome);
}

QString TestEnv::path(const QString& relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

std::unique_ptr<Database> freshDatabase(const QString& path)
{
    QString error;
    if (!schema::createFreshDatabase(path, &error))
        throw std::runtime_error(error.toStdString());
    auto db = std::make_unique<Database>();
    if (!db->open(path, &error))
        throw std::runtime_error(error.toStdString());
    return db;
}

} // namespace orl::test
