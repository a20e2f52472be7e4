#pragma once
#include "platform/db/BoundSql.h"
#include "platform/odbc/RemoteDatabase.h"

#include <QDateTime>
#include <QVariantMap>
#include <QString>
#include <optional>

namespace orl::vip {

// The amount box read as the locale reads numbers, rounded to four decimal
// places (the currency's precision). nullopt when it is no number, or
// beyond what a currency amount holds.
std::optional<double> readAmount(const QString& text);

// What the register stores for one consumption.
struct Consumption {
    QString memberName;  // 客户名字
    QString memberId;    // 客户编号
    QString items;       // 消费项目
    double amount = 0;   // 消费金额, already read by readAmount
};

// The consumption records (消费概表) and the register's two pick lists.
class ConsumptionStore {
public:
    explicit ConsumptionStore(Database& db) : m_db(db) {}

    // One operator's records, newest record number first.
    static BoundSql recordList(const QString& operatorId);
    // Members and items; no search text lists them all, a search text
    // (even an empty one) those whose searched columns contain it.
    static BoundSql memberList(const std::optional<QString>& search = std::nullopt);
    static BoundSql itemList(const std::optional<QString>& search = std::nullopt);
    // Whether the head office's members (客户) and items (消费项目表) have
    // reached this database; nothing in the program fills them.
    bool hasMembers();
    bool hasItems();

    // One operator's records not yet uploaded, in the table's order.
    static BoundSql pendingList(const QString& operatorId);

    // Operator id, date as yyyyMMdd and counter value, nothing between.
    static QString recordNumber(const QString& operatorId, const QDate& date, int counter);

    // Advances the counter and stores one record stamped with the operator
    // and the moment; answers its record number. Throws DbError (the
    // counter has moved on when the insert fails).
    QString add(const Consumption& c, const QString& operatorId, const QString& operatorName,
                const QDateTime& now = QDateTime::currentDateTime());

    // Marks an uploaded record; throws DbError when no row took the mark.
    void markSent(const QString& recordNumber);
    // Makes every record of one operator unsent again (the upload test).
    int resetOperator(const QString& operatorId);

private:
    Database& m_db;
};

// The head office's procedure call for one row of the pending list (its
// values by column name).
ProcedureCall uploadCall(const QVariantMap& pendingRow);

} // namespace orl::vip
