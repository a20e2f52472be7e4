#pragma once
#include "platform/db/BoundSql.h"
#include "services/StateStamps.h"

#include <QString>
#include <QStringList>

namespace orl {

// A state change on many notes that one note refused: the whole batch is
// rolled back, no note changed. The state's error, and the note it stopped at.
class BatchStateError : public StampError {
public:
    BatchStateError(const StampError& cause, const QString& danHao)
        : StampError(cause.procedure(), cause.text()), m_danHao(danHao)
    {
    }
    QString danHao() const { return m_danHao; }

private:
    QString m_danHao;
};

// The SQL behind the note list: its default query, deleting a note and
// setting a state on many notes. Failures throw DbError unless said
// otherwise.
class NoteListStore {
public:
    explicit NoteListStore(Database& db) : m_db(db) {}

    // The eight list columns, in the order every list query yields them.
    static QStringList columns();
    // Every note that is not 已作废, newest first. Dates come as the stored
    // ISO text.
    static BoundSql defaultQuery();

    // Deletes the note's header and its lines in one transaction; a failure
    // keeps both.
    void removeNote(const QString& danHao);

    // Sets state (with its stamp, see setNoteState) on every note in one
    // transaction: all are changed or none. A note that cannot take it throws
    // BatchStateError, a transaction that cannot begin or commit DbError,
    // each once the transaction is rolled back.
    void setStates(const QStringList& danHaos, const QString& state);

private:
    Database& m_db;
};

} // namespace orl
