#pragma once
#include "platform/db/BoundSql.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

namespace orl {

// One customer of DT_客户档案 as the customer windows read and write it.
// A column without a value reads as the empty text.
struct KeHuRecord {
    qint64 id = 0;            // 编号 (assigned by the database; 0 = not stored yet)
    QString code;             // 客户编码
    QString name;             // 客户名称
    QString address;          // 地址
    QString contact;          // 联系人
    QString phone;            // 联系电话
    QString vehicle;          // 送货车号
    QString salesperson;      // 业务员
    QString payment;          // 付款方式
    QString fax;              // 传真
    QString email;            // email
    QString mobile;           // 手机
    QString remark;           // 备注
    QString initials;         // 拼音码
    QString shortName;        // 简称
    QString kind;             // 客户类型 (read only: no customer window writes it)

    // 编号 as decimal digits, the way a picked customer hands it on.
    QString idText() const { return QString::number(id); }
    bool operator==(const KeHuRecord&) const = default;
};

// The SQL of the customer file: the list and its search, the pick lists of
// the customer dialog, insert, update and delete. Every value is bound;
// failures throw DbError.
class KeHuStore {
public:
    explicit KeHuStore(Database& db) : m_db(db) {}

    // The columns of the customer list, in list order.
    static QStringList listColumns();

    // The list query for a search text: customers whose 拼音码 or 客户名称
    // contains the text anywhere (searchPattern: % and _ are LIKE's
    // wildcards, a quote is an ordinary character), letters compared without
    // regard to case. The empty text lists every customer with a name or
    // initials. Rows in the order they were stored.
    static BoundSql listQuery(const QString& searchText);
    // The number of rows listQuery(searchText) yields.
    static BoundSql countQuery(const QString& searchText);

    QList<KeHuRecord> search(const QString& searchText);
    int count(const QString& searchText);
    std::optional<KeHuRecord> find(qint64 id);

    // Writes the fourteen columns the customer dialog edits (everything but
    // 编号 and 客户类型). insert answers the new 编号; update answers the
    // number of rows changed (0 when no row has that 编号).
    qint64 insert(const KeHuRecord& customer);
    int update(const KeHuRecord& customer);
    // Deletes one customer; its prices and notes stay. Answers rows deleted.
    int remove(qint64 id);

    // Entries of the customer dialog's drop-downs, blanks at both ends
    // removed, in table order: the pick lists 送货车号 and 付款方式 and the
    // salespeople's names.
    QStringList vehicles();
    QStringList salespeople();
    QStringList paymentMethods();

private:
    Database& m_db;
};

} // namespace orl

Q_DECLARE_METATYPE(orl::KeHuRecord)
