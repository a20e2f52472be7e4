#pragma once
#include "masterdata/MasterCommon.h"

#include <QString>

namespace orl {
class Database;

// The salesperson file (DT_业务员). Names and telephones are stored trimmed
// of blanks; nothing else is checked. Every value is bound; failures throw
// DbError.
class YeWuYuanStore {
public:
    explicit YeWuYuanStore(Database& db) : m_db(db) {}

    // 编号, 姓名, 电话 of every salesperson, in table order.
    static BoundSql listQuery();

    qint64 add(const QString& name, const QString& phone);
    // key is the 编号 box's text; a text that is not a key throws.
    void update(const QString& key, const QString& name, const QString& phone);
    void remove(qint64 bianHao);

private:
    Database& m_db;
};

} // namespace orl
