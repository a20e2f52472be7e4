#pragma once
#include "entry/SongHuoDan2Controls.h"
#include "entry/StagingStore.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <optional>

namespace orl {

class Database;

// The header of a note as the entry window holds it (texts of its controls).
struct NoteHeader {
    QString number;         // notebox::Number
    QString quantity;       // notetotal::Quantity
    QString amount;         // notetotal::Amount
    QString capitals;       // notetotal::Capitals
    QString createdAt;      // notebox::CreatedAt
    QString creator;        // notebox::Creator
    QString customerId;     // notebox::CustomerId
    QString customerName;   // notebox::CustomerName
    QString address;        // notebox::Address
    QString contact;        // notebox::Contact
    QString phone;          // notebox::Phone
    QString vehicle;        // notelist::Vehicle
    QString deliveryDate;   // Text4 送货日期
    QString salesman;       // notelist::Salesman
    QString payment;        // notelist::Payment
    QString contract;       // notebox::Contract
    QString remark;         // notebox::Remark
    QString spare[7];       // notebox::kSpare: 预备字段1..7
    QString deliveryMethod; // notelist::DeliveryMethod
};

// What check_input found wrong and where the window puts the cursor.
struct InputProblem {
    enum Target { CustomerName, Cell, Number, Date, Amount };
    QString message;
    Target target = CustomerName;
    int row = 0;     // grid row (1-based) for Cell
    int column = 0;  // grid column for Cell
};

// How a stored note's state shows in the entry window: the stamp, the stamp
// panels and the six state buttons (签回, 反签, 作废, 弃废, 收款, 反收款);
// index i is Command1(notecmd::SignBack + i).
struct StateDisplay {
    bool known = false;   // one of the five states; otherwise leave all as is
    QString stamp;
    QColor color;
    bool panelQianHui = false, panelShouKuan = false, panelZuoFei = false;
    bool shown[notecmd::StateCount] = {};
    bool enabled[notecmd::StateCount] = {};
};

// A database failure as the system's error message names it: the
// procedure and the database's own text.
struct StoreError {
    QString procedure;
    QString text;
    bool withParams = false; // the write procedures' "…的<procedure>-参数:," form
};

// What a save or a header rewrite came to. The window shows it once the
// transaction has ended, in this order: the refusal (a warning), no right
// (修改单据), the failure; then, after a commit, each customer or product
// that could not be remembered.
struct [[nodiscard]] SaveResult {
    QString refusal;
    bool noRight = false;
    std::optional<StoreError> error;
    QList<StoreError> notRemembered; // saved all the same
    bool saved() const { return refusal.isEmpty() && !noRight && !error; }
};

// Saving, loading and browsing of delivery notes, without a window. Saving
// answers what went wrong as data, loading and browsing throw DbError, and
// the entry window shows either. The one message left is the rights check's
// own (PanDuanQX: an unknown operator or module), asked before a save's
// transaction opens.
class NoteStore {
public:
    explicit NoteStore(Database& db);

    // The input check before a save. rows[i] is grid row i + 1. Returns the
    // first problem, or nothing when the note may be saved.
    std::optional<InputProblem> check_input(const NoteHeader& header, const QList<GridRow>& rows) const;

    // Saves header, staged lines and (by setting) new customers and products
    // in one transaction. rows are the grid's rows (values, row i + 1 at
    // index i); storedNote: the window shows a note loaded from the database
    // (whose number it cannot change). A new note whose number a stored note
    // already has is refused; that check runs inside the transaction (BEGIN
    // IMMEDIATE), so two connections never both store one number. Rights:
    // 修改单据 for a stored note (the caller asks 填制单据 itself).
    // The note stored is the one the grid shows: before the commit its stored
    // lines are compared with the grid's lines (one for one, every stored
    // column), and the header's totals are the sums of those lines. A line
    // that differs, or whose key is among unstaged (its last staging write
    // failed), refuses the save with a message naming its row.
    // Not saved after a refusal or a failure, which leaves the database as
    // it was and the staged lines in place.
    SaveResult saveDanJu(const NoteHeader& header, const QList<GridRow>& rows, bool storedNote,
                   const QString& operatorId, const QSet<qint64>& unstaged = {});

    // Before printing a note without staged changes: rewrites its header from
    // the window (totals from its lines) and (by setting) remembers its
    // customer, in one transaction. Refused like saveDanJu when the stored
    // lines are not the grid's, and when no stored note has the number. A
    // header the window changed asks the rights of a save (mayStore); a
    // header as stored is not written and asks none.
    SaveResult rewriteHeader(const NoteHeader& header, const QList<GridRow>& rows, const QString& operatorId,
                             const QSet<qint64>& unstaged = {});

    // The rights a save asks: 填制单据 of 送货开单 for every note, and besides
    // 修改单据 of 送货单列表 for a stored one. May show the rights check's own
    // message (PanDuanQX): never inside a transaction.
    bool mayStore(const QString& operatorId, bool storedNote);
    // Whether the header (its totals as withLineTotals gives them) differs
    // from the stored one (an empty box and a Null are the same); nothing
    // when no note has the number. Throws DbError.
    std::optional<bool> headerChanged(const NoteHeader& header);

    // A grid row that is a line of the note: one of 产品编号, 产品名称, 单位,
    // 数量, 单价 and 金额 holds more than blanks.
    static bool isLine(const GridRow& row);
    // The header with its totals summed from the grid's lines: 数量 the
    // exact sum as stored, 金额 in "#0.00" and 金额大写.
    static NoteHeader withLineTotals(const NoteHeader& header, const QList<GridRow>& rows);

    // True when a stored note has this number (empty number: false); a
    // failing query throws DbError, so nothing is written over an unknown
    // state.
    bool YesNoDanHao(const QString& number);
    // The same for the find, the number taken as typed. Throws DbError.
    bool check_dh(const QString& number);

    // The header row of a note into *row; false when no note has the number.
    // Throws DbError, which is no answer to whether the note exists.
    bool header(const QString& number, QSqlRecord* row);
    // The note's lines by 序号 ascending. Throws DbError.
    QList<QSqlRecord> lines(const QString& number);

    // Browsing in creation order (序号). From an unsaved number, previous is
    // the newest note and there is no next. Empty when there is none. Throw
    // DbError.
    QString previousNumber(const QString& number);
    QString nextNumber(const QString& number);

    static StateDisplay stateDisplay(const QString& state);

    // Remembering (each in its own right; saveDanJu runs them inside its
    // transaction). A failure skips its customer or product and answers its
    // error, to be shown once no transaction is open.
    [[nodiscard]] QList<StoreError> remember_kehu(const NoteHeader& header);
    [[nodiscard]] QList<StoreError> remember_cp(const QList<GridRow>& rows);

private:
    // The number and date checks that every save repeats.
    static std::optional<InputProblem> headerProblem(const NoteHeader& h);
    void insert_Main(const NoteHeader& h);
    // The number of header rows changed.
    int update_Main(const NoteHeader& h);
    // Applies the staged rows; the stored 序号 each new line got, by its
    // temporary key.
    QHash<qint64, qint64> saveMX(const QString& no);
    // Why the stored lines of the note are not the grid's lines (a message
    // naming the row), or nothing when they are.
    std::optional<QString> linesDiffer(const QString& no, const QList<GridRow>& rows, const QSet<qint64>& unstaged,
                                       const QHash<qint64, qint64>& inserted);
    Params headerValues(const NoteHeader& h) const;

    Database& m_db;
};

} // namespace orl
