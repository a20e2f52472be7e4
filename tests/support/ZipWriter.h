#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace orl::test {

// Writes a zip package from (name, content) pairs, each part deflated.
bool writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts);

} // namespace orl::test
