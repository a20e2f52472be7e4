#pragma once
#include <QList>
#include <QString>
#include <optional>

namespace orl {
class Database;

// The operator accounts in 用户表. Ids are AUTOINCREMENT, so a deleted
// operator's id (and the rights rows left under it) never passes to a new
// operator. Every value is bound; a quote in a name or password is stored
// like any other character.
class OperatorStore {
public:
    explicit OperatorStore(Database& db) : m_db(db) {}

    static QString initialPassword() { return QStringLiteral("736"); }
    static QString administratorName() { return QStringLiteral("系统管理员"); }

    // The list's query: 编号 and 姓名 in table order.
    static QString listStatement();

    // Inserts an operator with the trimmed name and the initial password;
    // returns the new id. Throws DbError.
    qint64 add(const QString& name);
    // Gives the operator the trimmed name. Throws DbError.
    void rename(const QString& id, const QString& name);
    // Deletes the operator; false (nothing deleted) for the administrator,
    // id numerically 1. Their rights rows stay, as the system kept them.
    bool remove(const QString& id);

    // Stored password of the operator with that id / the first with that
    // name; nullopt when there is none.
    std::optional<QString> passwordOf(const QString& id);
    std::optional<QString> passwordByName(const QString& name);
    // True when the trimmed entry equals the stored password exactly.
    bool checkOld(const QString& id, const QString& oldPassword);
    // Stores the trimmed password. Throws DbError; false when no such operator.
    bool setPassword(const QString& id, const QString& password);

private:
    Database& m_db;
};

} // namespace orl
