#pragma once
#include <QString>
#include <QStringView>

namespace orl {

// Qt holds text as UTF-16, the database as UTF-8. Half of a surrogate pair
// standing alone (only a paste or an imported file brings one) has no UTF-8
// form: SQLite's conversion would join it with the next character into
// another one, so the text would come back changed. Such a text is refused,
// never stored.
bool hasLoneSurrogate(QStringView text);

// The message that refuses such a text in field (a column or a caption; the
// empty field for a text whose place is not known).
QString unstorableTextMessage(const QString& field);

// The column that the index-th "?" (from 0) of an INSERT or UPDATE statement
// writes to: the column list of "INSERT INTO t (a, b) VALUES (?, ?)", the
// name before "= ?" of "UPDATE t SET a = ?". Empty when the statement does
// not say.
QString placeholderColumn(const QString& statement, int index);

// True for a statement that stores values (INSERT, UPDATE, REPLACE).
bool isStoringStatement(const QString& statement);

} // namespace orl
