#pragma once
#include <QList>
#include <QString>

namespace orl {
class Database;

// The denials in 权限表: a row (operator, function number) means the
// operator may not use that function of 软件功能表.
class RightsStore {
public:
    explicit RightsStore(Database& db) : m_db(db) {}

    // The rights grid of one operator: every catalogue row ordered by area,
    // with the columns YongHuID, 模块编号, 功能模块, 权限名称, 不允许 ("1"
    // where the operator has a denial row, Null otherwise). Bind it with the
    // operator's id as its one value.
    static QString gridStatement();

    // Replaces the operator's denials by the given function numbers, in one
    // transaction: on failure the old denials stay. Throws DbError.
    void save(const QString& yongHuId, const QList<qint64>& deniedNumbers);
    // The operator's denied function numbers.
    QList<qint64> denied(const QString& yongHuId);

private:
    Database& m_db;
};

} // namespace orl
