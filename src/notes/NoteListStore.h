#pragma once
#include "platform/db/BoundSql.h"

#include <QString>
#include <QStringList>

namespace orl {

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
    // transaction: all are changed or none. A failure throws StampError once
    // the transaction is rolled back.
    void setStates(const QStringList& danHaos, const QString& state);

private:
    Database& m_db;
};

} // namespace orl
