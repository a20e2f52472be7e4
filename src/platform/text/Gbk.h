#pragma once
#include <QByteArray>
#include <QString>

namespace orl {

// The system's 8-bit code page (GBK) for the exchange file, the format list
// page, pinyin initials and the log.
QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);

// The same conversions through glibc's iconv, which toGbk/fromGbk use when Qt
// was built without a GBK codec. A character without a GBK code becomes one
// "?" per code point; an undecodable byte becomes U+FFFD.
QByteArray toGbkIconv(const QString& text);
QString fromGbkIconv(const QByteArray& bytes);

} // namespace orl
