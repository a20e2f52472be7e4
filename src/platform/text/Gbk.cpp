/*
 * Converts between QString and GBK bytes, through Qt's codec when it has one and through iconv
 * otherwise. The iconv loops feed one character per call, so a failure costs a single replacement
 * mark and the rest of the text still converts. If iconv cannot open the conversion at all, both
 * directions fall back to Latin-1.
 */
#include "platform/text/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <iconv.h>

namespace orl {

namespace {

// Qt offers GBK when it was built with ICU; glibc's iconv always does.
bool qtHasGbk()
{
    // Both directions are required, so that encoding and decoding go through the same library; the
    // answer is worked out once and kept.
    static const bool has = QStringEncoder("GBK").isValid() && QStringDecoder("GBK").isValid();
    return has;
}

// Converts with iconv, one code point at a time where the input cannot be
// converted: an unmappable character becomes one "?" (encoding) or U+FFFD
// (decoding), so neither direction ever stops part-way.
QByteArray iconvEncode(const QString& text)
{
    QByteArray out;
    if (text.isEmpty())
        return out;
    // Naming the byte order keeps a byte order mark out of the conversion.
    iconv_t cd = iconv_open("GBK", "UTF-16LE");
    if (cd == iconv_t(-1))
        return text.toLatin1();
    out.reserve(text.size() * 2);
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    char buf[8];
    for (qsizetype i = 0; i < n;) {
        qsizetype len = 1;
        // A surrogate pair goes in whole and so yields at most one "?"; a lone surrogate goes in
        // by itself and is rejected.
        if (QChar::isHighSurrogate(units[i]) && i + 1 < n && QChar::isLowSurrogate(units[i + 1]))
            len = 2;
        char16_t tmp[2] = {units[i], len == 2 ? units[i + 1] : char16_t(0)};
        char* in = reinterpret_cast<char*>(tmp);
        size_t inLeft = size_t(len) * 2;
        char* o = buf;
        size_t outLeft = sizeof buf;
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1) || inLeft != 0) {
            // Puts the descriptor back in its initial state, so the failed character cannot affect
            // the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            out.append('?');
        } else {
            out.append(buf, o - buf);
        }
        i += len;
    }
    iconv_close(cd);
    return out;
}

QString iconvDecode(const QByteArray& bytes)
{
    QString out;
    if (bytes.isEmpty())
        return out;
    iconv_t cd = iconv_open("UTF-16LE", "GBK");
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes);
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // A lead byte at the very end has no partner; it is passed alone, fails as incomplete and
        // becomes U+FFFD.
        const qsizetype len = (lead >= 0x81 && lead <= 0xFE && i + 1 < n) ? 2 : 1;
        char tmp[2] = {bytes[i], len == 2 ? bytes[i + 1] : char(0)};
        char* in = tmp;
        size_t inLeft = size_t(len);
        char16_t buf[4];
        char* o = reinterpret_cast<char*>(buf);
        size_t outLeft = sizeof buf;
        // After a failed pair only the lead byte is skipped: 81 20 gives U+FFFD and then a space,
        // not one mark for both.
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1) || inLeft != 0) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            out.append(QChar(QChar::ReplacementCharacter));
            i += 1; // resynchronise on the next byte
        } else {
            out.append(QStringView(buf, (reinterpret_cast<char16_t*>(o) - buf)));
            i += len;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray toGbkIconv(const QString& text) { return iconvEncode(text); }
QString fromGbkIconv(const QByteArray& bytes) { return iconvDecode(bytes); }

QByteArray toGbk(const QString& text)
{
    if (qtHasGbk()) {
        QStringEncoder enc("GBK");
        return enc.encode(text);
    }
    return iconvEncode(text);
}

QString fromGbk(const QByteArray& bytes)
{
    if (qtHasGbk()) {
        QStringDecoder dec("GBK");
        return dec.decode(bytes);
    }
    return iconvDecode(bytes);
}

} // namespace orl
