#pragma once
#include <QString>

namespace orl {

// The refusal text of getDaXie.
inline QString daXieTooLongText() { return QStringLiteral("需转换的金额整数长度超过了12位！"); }

// An amount in capital numerals for the total label: rounded to fen (halves
// away from zero), every digit written with its unit, zeros included
// (123.45 -> "壹佰贰拾叁元 肆角伍分"), "负" in front of a negative amount that
// does not round to zero. An amount whose rounded absolute value has more than
// 12 integer digits (either sign), or that is not finite, gives the refusal
// text daXieTooLongText() instead; no message box is shown.
QString getDaXie(double amount);

} // namespace orl
