#include "services/Pinyin.h"

#include "platform/text/Gbk.h"

#include <QByteArray>
#include <array>
#include <memory>

namespace orl {

namespace {

// First GBK code of each initial's range, in code order.
struct Boundary {
    quint16 code;
    char16_t letter;
};
constexpr Boundary kBoundaries[] = {
    {0xB0A1, u'A'}, {0xB0C5, u'B'}, {0xB2C1, u'C'}, {0xB4EE, u'D'}, {0xB6EA, u'E'},
    {0xB7A2, u'F'}, {0xB8C1, u'G'}, {0xB9FE, u'H'}, {0xBBF7, u'J'}, {0xBFA6, u'K'},
    {0xC0AC, u'L'}, {0xC2E8, u'M'}, {0xC4C3, u'N'}, {0xC5B6, u'O'}, {0xC5BE, u'P'},
    {0xC6DA, u'Q'}, {0xC8BB, u'R'}, {0xC8F6, u'S'}, {0xCBFA, u'T'}, {0xCDDA, u'W'},
    {0xCEF4, u'X'}, {0xD1B9, u'Y'}, {0xD4D1, u'Z'},
};

char16_t letterOfCode(quint16 code)
{
    if (code < kBoundaries[0].code)
        return u'0';
    char16_t letter = kBoundaries[0].letter;
    for (const Boundary& b : kBoundaries) {
        if (b.code > code)
            break;
        letter = b.letter;
    }
    return letter;
}

// Initial of every character of the basic plane; 0 means "the character
// itself". Built once from the GBK codec by encoding the whole plane in one
// go: GBK is stateless and gives each character one or two bytes (or one
// "?" when it has no code).
using Table = std::array<char16_t, 0x10000>;

Table* buildTable()
{
    auto* table = new Table();
    table->fill(0);
    QString plane;
    plane.reserve(0x10000);
    for (char32_t c = 1; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            plane.append(QChar(char16_t(c)));
    const QByteArray bytes = toGbk(plane);

    auto classify = [&](char16_t c, const uchar* p, qsizetype len) {
        if (len == 2)
            (*table)[c] = letterOfCode(quint16((p[0] << 8) | p[1]));
        else if (c >= u'a' && c <= u'z')
            (*table)[c] = char16_t(c - u'a' + u'A');
    };

    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype pos = 0;
    bool aligned = true;
    for (const QChar ch : std::as_const(plane)) {
        const qsizetype len = (pos < n && p[pos] >= 0x81 && p[pos] <= 0xFE) ? 2 : 1;
        if (pos + len > n) {
            aligned = false;
            break;
        }
        classify(ch.unicode(), p + pos, len);
        pos += len;
    }
    if (!aligned || pos != n) {
        // The codec did not give one unit per character: classify each
        // character on its own instead.
        table->fill(0);
        for (const QChar ch : std::as_const(plane)) {
            const QByteArray one = toGbk(QString(ch));
            classify(ch.unicode(), reinterpret_cast<const uchar*>(one.constData()),
                     one.size() == 2 ? 2 : 1);
        }
    }
    return table;
}

const Table& table()
{
    static const std::unique_ptr<Table> t(buildTable());
    return *t;
}

} // namespace

QString getPY(const QString& text)
{
    const Table& t = table();
    QString out;
    out.resize(text.size());
    QChar* o = out.data();
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            // Outside the basic plane: no GBK code, the pair passes through whole.
            *o++ = s[i];
            *o++ = s[++i];
            continue;
        }
        const char16_t r = t[u];
        *o++ = r ? QChar(r) : s[i];
    }
    return out;
}

QString getPY_char(const QString& oneChar)
{
    if (oneChar.isEmpty())
        return QStringLiteral("0");
    const qsizetype len = (oneChar.size() > 1 && oneChar.at(0).isHighSurrogate()
                           && oneChar.at(1).isLowSurrogate()) ? 2 : 1;
    return getPY(oneChar.left(len));
}

} // namespace orl
