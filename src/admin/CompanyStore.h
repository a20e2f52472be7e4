#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace orl {
class Database;

// The user's own company: the one row 序号 = 1 of DT_公司资料 with eleven
// texts and the logo, the bytes of a picture file exactly as they stood in
// the file. Every print takes its header from here.
class CompanyStore {
public:
    explicit CompanyStore(Database& db) : m_db(db) {}

    // The eleven text columns, in the order of the window's boxes 0..10.
    static const QStringList& textColumns();
    // The largest logo the system ever stored (32,767 pieces of 1000 bytes
    // plus a remainder).
    static constexpr qint64 maxLogoBytes = 32767999;

    // The texts of row 1 (a Null column reads as ""); nullopt without a row.
    // Throws DbError.
    std::optional<QStringList> loadTexts();
    // The stored logo of row 1; an empty array when there is none.
    QByteArray logo();

    // Stores the texts, trimmed, in row 1; creates the row when it is missing.
    void saveTexts(const QStringList& texts);
    // Puts the row in again with the texts and the logo in one transaction:
    // a failure leaves the old row (and logo) in place.
    void saveWithLogo(const QStringList& texts, const QByteArray& logo);
    // Every row loses its logo; the texts stay.
    void deleteLogo();

    // Reads a picture file to be stored as the logo. False with a message
    // for a missing, empty, unreadable or oversized file.
    static bool readLogoFile(const QString& path, QByteArray* bytes, QString* error);

private:
    Database& m_db;
};

} // namespace orl
