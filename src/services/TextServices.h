#pragma once
#include <QByteArray>
#include <QString>

namespace orl {

// True when the text is an acceptable number: its first "-" and its first ","
// are each absent or at the first position, and the whole text is numeric
// (blanks at both ends, a sign, digits with at most one point, an exponent;
// see vbIsNumeric). -5, 5., .5 and 1e3 pass; 1,000, 5-3, nan and "" fail.
bool check_num(const QString& text);

// The leading number of text (read leniently: "12.5kg" -> 12.5, "abc" -> 0)
// formatted with the format text ("#0.00", "#0", ...; see formatNumber). The
// empty text when the number cannot be read (too large).
QString format_val(const QString& text, const QString& format);
// The same for 数量 and 单价: the format's decimals are a minimum
// (formatAtLeast).
QString format_val_at_least(const QString& text, const QString& format);

// Removes every CR LF pair (a lone CR or LF stays), cuts the text at its first
// NUL and removes ASCII spaces at both ends. The first form cleans the
// caller's variable too; both return the cleaned text.
QString clean_input(QString& text);
QString clean_input(const QString& text);

// The text before its first NUL character; the whole text without one.
QString cut_null(const QString& text);

// The part of text after the first occurrence of startMarker and before the
// first occurrence of endMarker (both searched from the start; an absent start
// marker makes the part begin at the position equal to its length). When the
// end marker is missing, or stands before the end of the start marker, the
// result is the empty text and *ok is false, so callers can tell it from an
// empty part.
QString getMidStr(const QString& text, const QString& startMarker, const QString& endMarker,
                  bool* ok = nullptr);

// Bytes decoded as UTF-8 (invalid sequences become U+FFFD); "" for none.
QString Utf8ToStr(const QByteArray& bytes);

// Bytes decoded from the system's 8-bit code page (GBK).
QString BytesToStr(const QByteArray& bytes);

} // namespace orl
