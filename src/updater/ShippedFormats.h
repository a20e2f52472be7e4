#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

namespace orl {
class Database;

// Formats a fresh database ships with: name, template bytes and whether it is
// the default. The first one is the default delivery note with prices, the
// second the same note without unit prices and amounts.
struct ShippedFormat {
    QString name;
    QByteArray bytes;
    bool isDefault = false;
};
QList<ShippedFormat> shippedFormats();
// Inserts the shipped formats (the caller holds the transaction).
void insertShippedFormats(Database& db);

} // namespace orl
