#pragma once
#include <QByteArray>
#include <QString>

namespace orl {

// The system's 8-bit code page (GBK) for the exchange file, the format list
// page, pinyin initials and the log.
QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);

} // namespace orl
