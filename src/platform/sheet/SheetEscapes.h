#pragma once
#include <QString>

namespace orl {

// Spreadsheet files (.xlsx) write a character that XML cannot carry (CR,
// control characters) as "_xHHHH_", and a text that itself reads like such
// an escape with its underscore escaped ("_x005F_x000D_" is the text
// "_x000D_").
QString decodeSheetEscapes(const QString& text);
// Escapes the underscore of every "_xHHHH_" already in a text, so that the
// writer's escapes of control characters are the only ones a reader decodes.
QString protectSheetEscapes(const QString& text);

} // namespace orl
