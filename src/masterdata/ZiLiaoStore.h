#pragma once
#include "masterdata/MasterCommon.h"

#include <QString>
#include <QStringList>

namespace orl {
class Database;

// The pick lists (DT_基础资料): one row per entry, the list it belongs to
// (its kind) in 类别. Entries are stored trimmed of blanks; nothing else is
// checked. Every value is bound; failures throw DbError.
class ZiLiaoStore {
public:
    explicit ZiLiaoStore(Database& db) : m_db(db) {}

    // The nine kinds, in the order of the main window's buttons.
    static const QStringList& kinds();

    // 序号, 名称, 类别 of the entries of one kind (trimmed), in table order.
    static BoundSql listQuery(const QString& kind);

    qint64 add(const QString& name, const QString& kind);
    // Changes the entry's text only; key is the 编号 box's text.
    void rename(const QString& key, const QString& name);
    void remove(qint64 xuHao);

private:
    Database& m_db;
};

} // namespace orl
