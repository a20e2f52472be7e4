#pragma once
#include <QString>

namespace orl {

// Pinyin initials of a text, stored as 拼音码 and matched by the search boxes:
// one character per character (code point) of the text, in order. A Latin
// letter comes out in upper case; a character that is one byte in GBK (or has
// no GBK code, including every character outside the basic plane) comes out
// unchanged; a double-byte GBK character below 啊 (B0A1: full-width forms,
// symbols, extension characters) gives "0"; any other gives the letter of the
// GB2312 range its code falls in (啊 A, 芭 B, 擦 C, ... 匝 Z and above).
QString getPY(const QString& text);

// The initial of the first character (code point) of text; "0" for the
// empty text.
QString getPY_char(const QString& oneChar);

} // namespace orl
