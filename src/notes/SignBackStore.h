#pragma once
#include <QList>
#include <QString>

namespace orl {
class Database;

// The SQL of batch sign-back: the look-up of one scanned number and the
// writing of a whole batch.
class SignBackStore {
public:
    explicit SignBackStore(Database& db) : m_db(db) {}

    enum class Verdict { Accepted, NotFound, SignedBack, Paid, Void };
    struct Lookup {
        Verdict verdict = Verdict::NotFound;
        QString deliveryDate;   // 送货日期 of the note found
    };
    // Looks the number up (compared without regard to case). Any text is
    // safe: quotes or scanner noise simply find no note. Throws DbError.
    Lookup lookup(const QString& danHao);
    // The refusal shown for a verdict ("" for Accepted).
    static QString refusalText(Verdict verdict);

    struct Row {
        QString danHao;
        QString date;       // sign-back date, yyyy-MM-dd
    };
    // Marks every row's note 已签回 with its date and the operator, in one
    // transaction. On failure nothing is written, *failedRow is the index of
    // the row that failed and *error says why. A number that no longer
    // matches a note is a failure too.
    bool signBack(const QList<Row>& rows, const QString& operatorName, int* failedRow, QString* error);

    // "yyyy-MM-dd" of a typed date (yyyy-M-d, yyyy/M/d, yyyy.M.d, yyyyMMdd);
    // empty when it is not a valid date.
    static QString normalisedDate(const QString& text);

private:
    Database& m_db;
};

} // namespace orl
