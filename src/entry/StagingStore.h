#pragma once
#include "entry/LineCells.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace orl {

// The staging table T_开单_明细_temp: every completed line of the note being
// edited is written there at once under the note number, and the deletion
// of a stored line is recorded as a mark (行号 = -1). Nothing here touches
// T_开单_明细. A staged row is identified by (序号, 送货单号): the line key of
// grid column 9 (a stored line's 序号, or -1, -2, ... for a new line) and the
// trimmed note number. Statements that fail throw DbError.
class StagingStore {
public:
    explicit StagingStore(Database& db) : m_db(db) {}

    // The line key for a row entered without one: one less than the smallest
    // key in the grid, never above -1. keys are the column-9 texts of the
    // grid's rows; empty texts are skipped, a text that is not a whole
    // number throws DbError naming it.
    static qint64 newXuHao(const QStringList& keys);

    // True when 产品名称, 数量, 单价 and 金额 are all filled (blanks ignored).
    static bool check_line_full(const GridRow& row);
    // True when every cell of columns 1 to 8 is blank.
    static bool check_row_null(const GridRow& row);
    // The line key of a row: column 9 trimmed as a whole number; -1 when empty.
    // A text that is not a whole number throws DbError.
    static qint64 lineKey(const GridRow& row);

    // True when a staged row (xh, no) exists.
    bool check_temp_line(qint64 xh, const QString& no);

    // Writes the line of a grid row (gridRow is the row index, kept as 行号)
    // under the note number. Cells pass clean_input; an empty 成本价 is staged
    // as "0" and an empty 折扣 as "1". 数量, 单价, 金额 and 成本价 must be
    // numbers (linecell::numberFault: full-width digits and Unicode blanks
    // read as plain ones), else DbError; they are staged as the numbers. updateMX keeps 行号, except that a row marked
    // for deletion (行号 = -1) that is filled again takes gridRow and so
    // loses its mark. A write that fails leaves the line's key among
    // unstagedKeys until a later write of the line succeeds.
    void insertMX(const GridRow& row, int gridRow, const QString& no);
    void updateMX(const GridRow& row, int gridRow, const QString& no);

    enum class Staged { NotFull, Inserted, Updated };
    // czDB_Temp without the messages: stages a complete line (insert the
    // first time, update afterwards); an incomplete line is left alone.
    Staged stage(const GridRow& row, int gridRow, const QString& no);

    // Removes a line: a new line's staged row (key below zero) is deleted;
    // a stored line (key above zero) is marked 行号 = -1, by a marker row
    // when it has no staged row of this number yet. Key 0 does nothing.
    void del_line(qint64 xh, const QString& no);

    // Lines of a note (number trimmed) whose last staging write failed: what
    // is staged for them is not what the grid shows. Forgotten when a later
    // write of the line succeeds, when the line is withdrawn and when the
    // note's staged rows are dropped.
    QSet<qint64> unstagedKeys(const QString& no) const;
    void markUnstaged(qint64 xh, const QString& no);

    // Whether the note (number trimmed) has staged rows: unsaved changes.
    bool check_temp_db(const QString& no);
    // Drops the staged rows of the note (number trimmed); the number dropped.
    int noSave(const QString& no);

    // Moves the staged rows of one number to another (numbers trimmed),
    // dropping leftovers already filed under the new number first; one
    // transaction. Used when the number of a new note changes.
    void renumber(const QString& from, const QString& to);

    // The staged rows of a note, stored lines' marks included, in the order
    // they were staged.
    QList<QSqlRecord> rows(const QString& no);

    // A cell in the form a line column keeps it, for comparing stored lines
    // with the grid: cleaned, with the staged defaults (成本价 "0", 折扣 "1"),
    // a number column's number as a double. A text that is no number stays
    // text. Takes a stored value as well as a cell's text.
    static QVariant storedForm(int gridColumn, const QVariant& value);

private:
    Params lineValues(const GridRow& row) const;
    void forget(qint64 xh, const QString& no);
    Database& m_db;
    QHash<QString, QSet<qint64>> m_unstaged;
};

} // namespace orl
