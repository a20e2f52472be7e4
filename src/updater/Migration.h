#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace orl {
class Database;

namespace schema {

// The schema version this program builds and migrates to: "2.4".
QString currentVersion();

// True for the empty text and for dot-separated non-negative numbers.
bool isVersionText(const QString& version);

// The recorded schema version: BanBenHao of the first row of 版本号 (a Null
// value reads as ""), or fallback when the table has no row (the updater
// passes the database version of update.ini). Throws DbError, e.g. when the
// table is missing.
QString readVersion(Database& db, const QString& fallback = QString());

// Sets every row of 版本号 to version, inserting the row when there is none.
void writeVersion(Database& db, const QString& version);

// The migration steps. Each runs its statements and its version update in
// one transaction (inside the caller's when one is open, as updateDatabase
// holds): true when done, false when rolled back (the reason goes to
// *error; nothing of the step stays, nor of the caller's transaction).
bool update_db_20(Database& db, QString* error = nullptr);
bool update_db_22(Database& db, QString* error = nullptr);
bool update_db_23(Database& db, QString* error = nullptr);
bool update_db_24(Database& db, QString* error = nullptr);

struct MigrationStep {
    QString version;
    bool (*run)(Database& db, QString* error);
};
// The steps in the order they apply: 2.0, 2.2, 2.3, 2.4.
const QList<MigrationStep>& migrationSteps();

struct UpdateResult {
    bool ok = false;
    QString versionBefore;   // as read before the first step
    QString versionAfter;    // as recorded when the migration ended
    QStringList stepsRun;    // versions of the steps that were committed
    QString failedStep;      // version of the step that failed, if any
    QString error;           // why it failed
};

// Brings the database to the current version in one transaction: reads the
// recorded version, runs every later step in order, drops and recreates the
// two views, adds missing indexes (also when no step ran) and, when a step
// ran and the database holds no print format, the shipped formats. Any
// failure rolls all of it back: the database keeps its old version and
// shape (versionAfter then equals versionBefore), and a later run starts
// again from there. A version newer than the current one is left alone (no
// step, success).
UpdateResult updateDatabase(Database& db, const QString& fallbackVersion = QString());

// The updater's driver: updateDatabase, reduced to success and the reason.
bool update_db(Database& db, QString* error = nullptr, const QString& fallbackVersion = QString());

} // namespace schema
} // namespace orl
