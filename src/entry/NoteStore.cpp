/*
 * Keeps delivery notes: a header row in T_开单_主信息 and its lines in T_开单_明细, which reach that table
 * through the staging table. saveDanJu recomputes the totals from the grid, writes the header,
 * moves the staged lines over and commits only if the stored lines then match the grid.
 * rewriteHeader refreshes the header of a stored note under the same comparison, without touching
 * the staging. Neither calls check_input; they run only headerProblem, so row checks belong before
 * them. The rest remembers customers and products, finds and steps through notes, and tells how a
 * state is displayed.
 */
#include "entry/NoteStore.h"

#include "entry/LineCalc.h"
#include "platform/db/BoundSql.h"
#include "platform/db/Database.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/VbNumber.h"
#include "services/DaXie.h"
#include "services/Permission.h"
#include "services/Pinyin.h"
#include "services/DateText.h"
#include "services/Settings.h"
#include "services/StateStamps.h"
#include "services/TextServices.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace orl {

namespace {


// The order is a contract with headerValues, which binds by position, and with headerChanged,
// which reads the selected row by index. There are 25 names: 17 fixed ones, seven 预备字段 and 送货方式.
// update_Main splits the text at the commas, so no blanks may be put between names.
const QString kHeaderColumns = QStringLiteral(
    "送货单号,数量,金额,金额大写,制单时间,制单人,客户编号,客户名称,客户地址,联系人,联系电话,送货车号,"
    "送货日期,业务员,付款方式,合同号码,备注,预备字段1,预备字段2,预备字段3,预备字段4,预备字段5,"
    "预备字段6,预备字段7,送货方式");

QString cell(const GridRow& row, int column)
{
    // A row may be shorter than the grid; a cell past its end reads as empty.
    return column < row.size() ? row.at(column).trimmed() : QString();
}

// The columns that make a grid row a line, each required on a line.
const int kLineRequired[] = {col::ChanPinBianHao, col::ChanPinMingCheng, col::DanWei,
                             col::ShuLiang, col::DanJia, col::JinE};

// Two cells in the form a line keeps them (StagingStore::storedForm) are the
// same value; numbers that differ only past the twelfth digit are the same.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // A text is not equal to a number even if it reads the same: the text "12" and the double 12
    // differ.
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // The tolerance grows with the larger value but does not fall below 1e-12: around 1000000
        // it is 1e-6, while for 0.001 it stays 1e-12.
        return std::abs(x - y) <= 1e-12 * std::max({1.0, std::abs(x), std::abs(y)});
    }
    return a.toString() == b.toString();
}

// A number where the text reads as one (full-width digits and Unicode
// blanks as plain ones), else the text as it is.
QVariant numberOrText(const QString& text)
{
    const QString plain = plainFigure(text).trimmed();
    // Text that is no number goes back untouched, not in its plain or trimmed form.
    return check_num(plain) ? QVariant(plain.toDouble()) : QVariant(text);
}

// A total as the label shows it; an empty label is 0.
QVariant total(const QString& text)
{
    const QString t = text.trimmed();
    // The 0 is a double and not a text, so headerChanged compares it with the stored total as a
    // number.
    return t.isEmpty() ? QVariant(0.0) : numberOrText(t);
}

// 制单时间 normalised to "yyyy-MM-dd HH:mm:ss" where it reads as a time.
QString normalisedTime(const QString& text)
{
    const QString t = text.trimmed();
    // The first format that fits wins: "2024/3/5 9:07:02" becomes "2024-03-05 09:07:02", and a
    // time without seconds gets ":00". Text that fits none is kept, trimmed.
    for (const QString& f : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-M-d H:m:s"),
                             QStringLiteral("yyyy/M/d H:m:s"), QStringLiteral("yyyy-MM-dd HH:mm")}) {
        const QDateTime dt = QDateTime::fromString(t, f);
        if (dt.isValid())
            return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return t;
}

} // namespace

// Only a reference is held, so the database must outlive the store.
NoteStore::NoteStore(Database& db) : m_db(db) {}

// An empty number would file every such note under one key, and a date that
// is not a date breaks every query by period.
std::optional<InputProblem> NoteStore::headerProblem(const NoteHeader& h)
{
    if (h.number.trimmed().isEmpty())
        return InputProblem{QStringLiteral("请填写送货单号!"), InputProblem::Number};
    if (normalisedDate(h.deliveryDate).isEmpty())
        return InputProblem{QStringLiteral("送货日期“%1”不是有效的日期，请按 yyyy-mm-dd 填写。").arg(h.deliveryDate.trimmed()),
                            InputProblem::Date};
    // The stored amount in capitals must be one: the capitals service's
    // refusal text is no value to keep.
    if (h.capitals == daXieTooLongText() || getDaXie(linecell::value(h.amount)) == daXieTooLongText())
        return InputProblem{QStringLiteral("合计金额的整数部分不能超过12位，无法写成大写金额。"), InputProblem::Amount};
    return std::nullopt;
}

// ---- validation ----

bool NoteStore::isLine(const GridRow& row)
{
    // One filled cell among the six is enough. A row holding just a 规格 or a 备注 is no line, and the
    // totals, the checks and the comparison with the stored lines skip it.
    for (int c : kLineRequired)
        if (!cell(row, c).isEmpty())
            return true;
    return false;
}

// Replaces quantity, amount and capitals, whatever the header passed in holds for them, and leaves
// its other fields alone. Both saving paths call it first, so the checks and the write see the
// recomputed figures.
NoteHeader NoteStore::withLineTotals(const NoteHeader& header, const QList<GridRow>& rows)
{
    QList<GridRow> lines;
    for (const GridRow& r : rows)
        if (isLine(r))
            lines << r;
    const linecalc::Totals t = linecalc::totals(lines);
    NoteHeader h = header;
    // The quantity delivered is the exact sum of the lines (without the
    // binary noise of the addition, nor cut to 15 digits); the amount is
    // money, kept to the fen.
    h.quantity = t.quantityText;
    // A sum of 12.5 is kept as "12.50". The capitals are made from the sum itself, not from this
    // text.
    h.amount = formatNumber(t.amount, QStringLiteral("#0.00"));
    h.capitals = getDaXie(t.amount);
    return h;
}

// Returns the first problem found, in the order customer name, rows from the top, then the header,
// so a bad cell is reported before a missing note number or a bad date.
std::optional<InputProblem> NoteStore::check_input(const NoteHeader& h, const QList<GridRow>& rows) const
{
    if (h.customerName.trimmed().isEmpty())
        return InputProblem{QStringLiteral("请填写客户名称!"), InputProblem::CustomerName};

    bool anyLine = false;
    for (int i = 0; i < rows.size(); ++i) {
        const GridRow& r = rows.at(i);
        // Rows are numbered from 1 for the message and the cursor. Skipped rows count too, so the
        // number is the row's place in the grid: a line after two blank rows is reported as row 3.
        const int j = i + 1;
        if (!isLine(r))
            continue;
        anyLine = true;
        for (int c : kLineRequired) {
            // The message gives the grid column by its number, so a missing 数量 in row 3 reads
            // "第3行,第5列不能为空".
            if (cell(r, c).isEmpty())
                return InputProblem{QStringLiteral("第%1行,第%2列不能为空").arg(j).arg(c), InputProblem::Cell, j, c};
        }
        // 成本价 may be empty (it is stored as 0); what it holds is staged as
        // a number like the others.
        const std::pair<int, QString> numbers[] = {{col::DanJia, QStringLiteral("单价")},
                                                   {col::ShuLiang, QStringLiteral("数量")},
                                                   {col::JinE, QStringLiteral("金额")},
                                                   {col::ChengBenJia, QStringLiteral("成本价")}};
        // Two passes over the same four figures: a figure that is no number is reported before one
        // that is too large, even if the oversized one comes earlier in the list. Within a pass
        // the order is 单价, 数量, 金额, 成本价.
        for (const auto& [c, name] : numbers) {
            if (c == col::ChengBenJia && cell(r, c).isEmpty())
                continue;
            if (linecell::numberFault(cell(r, c)) == linecell::NumberFault::NotANumber)
                return InputProblem{QStringLiteral("第%1行,%2必须为数字").arg(j).arg(name), InputProblem::Cell, j, c};
        }
        for (const auto& [c, name] : numbers) {
            if (c == col::ChengBenJia && cell(r, c).isEmpty())
                continue;
            if (linecell::numberFault(cell(r, c)) == linecell::NumberFault::TooLarge)
                return InputProblem{QStringLiteral("第%1行,%2").arg(j).arg(noteFigureTooLargeText(name)),
                                    InputProblem::Cell, j, c};
        }
    }
    if (!anyLine)
        return InputProblem{QStringLiteral("请输入至少一行产品信息。"), InputProblem::Cell, 1, col::ChanPinBianHao};
    return headerProblem(h);
}

// ---- saving ----

Params NoteStore::headerValues(const NoteHeader& h) const
{
    // The values must stand in the order of kHeaderColumns, and h.spare must supply exactly seven
    // of them, or the later columns shift. Totals go in as doubles where they read as numbers, and
    // time and date in normalised form, so that headerChanged can compare them with what a save
    // wrote.
    Params v{h.number.trimmed(), total(h.quantity), total(h.amount), h.capitals, normalisedTime(h.createdAt),
             h.creator, h.customerId, h.customerName, h.address, h.contact, h.phone, h.vehicle,
             normalisedDate(h.deliveryDate), h.salesman, h.payment, h.contract, h.remark};
    for (const QString& s : h.spare)
        v << s.trimmed();
    v << h.deliveryMethod.trimmed();
    return v;
}

void NoteStore::insert_Main(const NoteHeader& h)
{
    Params v = headerValues(h);
    // The state is not among kHeaderColumns. It is appended last to match the extra column in the
    // statement, and a new note starts as WeiDaYin.
    v << zhuangtai::WeiDaYin;
    m_db.exec(QStringLiteral("insert into T_开单_主信息 (%1,单据状态) values(%2)")
                  .arg(kHeaderColumns, placeholders(int(v.size()))),
              v);
}

// Returns the number of rows changed; rewriteHeader takes 0 to mean that the note is not stored.
int NoteStore::update_Main(const NoteHeader& h)
{
    // The state and its stamps are never changed by a save.
    QStringList sets;
    for (const QString& c : kHeaderColumns.split(QLatin1Char(',')))
        sets << c + QStringLiteral("=?");
    Params v = headerValues(h);
    // The number is bound twice, first as a value and last as the key. Both are the same trimmed
    // text, so an update cannot give a note another number.
    v << h.number.trimmed();
    return m_db.exec(QStringLiteral("update T_开单_主信息 set %1 where 送货单号=?").arg(sets.join(QLatin1Char(','))),
                     v);
}

// Applies the staged rows of one note to the line table, then empties its staging. The result maps
// the negative key of each inserted line to its new 序号: if the staged line -3 is stored as 58, it
// holds -3 → 58. linesDiffer needs this because the grid rows still carry the negative keys. It
// must run inside the caller's transaction, since it does not open one.
QHash<qint64, qint64> NoteStore::saveMX(const QString& no)
{
    QHash<qint64, qint64> inserted;
    // One list of 20 columns, the note number and the 19 kept grid columns, serves the insert, the
    // update and the reading of the staged row, so names, placeholders and values stay in step.
    const QStringList columns = QStringList{QStringLiteral("送货单号")} + linecell::keptColumnNames();
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral("=?");
    const QString insert = QStringLiteral("insert into T_开单_明细(%1) values(%2)")
                               .arg(columns.join(QLatin1Char(',')), placeholders(columns.size()));
    const QString update = QStringLiteral("update T_开单_明细 set %1 where 序号 = ?").arg(sets.join(QLatin1Char(',')));

    for (const QSqlRecord& r : StagingStore(m_db).rows(no)) {
        const qint64 xh = r.value(QStringLiteral("序号")).toLongLong();
        // A row number of -1 marks a line deleted in the grid. It is tested before the sign of the
        // key, so a new line that was deleted again is not inserted.
        if (r.value(QStringLiteral("行号")).toLongLong() == -1) {
            m_db.exec(QStringLiteral("delete from T_开单_明细 where 序号 = ?"), {xh});
            continue;
        }
        Params v;
        for (const QString& c : columns)
            v << r.value(c);
        // A negative key belongs to a line that has no stored row yet; otherwise the key is the 序号
        // of the row to update.
        if (xh <= -1) {
            m_db.exec(insert, v);
            inserted.insert(xh, m_db.lastInsertId());
        } else {
            v << xh;
            m_db.exec(update, v);
        }
    }
    // This belongs to the caller's transaction as well: when the save is refused or fails later,
    // the rollback brings the staged lines back.
    m_db.exec(QStringLiteral("DELETE FROM T_开单_明细_temp where 送货单号 = ?"), {no});
    return inserted;
}

// Compares the grid with the stored lines in both directions and returns the message for the first
// difference, or nullopt when they agree. In saveDanJu it must follow saveMX, because it reads the
// line table and not the staging.
std::optional<QString> NoteStore::linesDiffer(const QString& no, const QList<GridRow>& rows,
                                              const QSet<qint64>& unstaged, const QHash<qint64, qint64>& inserted)
{
    QHash<qint64, QSqlRecord> stored;
    for (const QSqlRecord& r : m_db.rows(QStringLiteral("select * from T_开单_明细 where 送货单号 = ?"), {no}))
        stored.insert(r.value(QStringLiteral("序号")).toLongLong(), r);
    // The stored 序号 of the line a grid row carries (its key, or the 序号 a
    // new line has just been given), if any.
    const auto storedKey = [&](const GridRow& row) -> std::optional<qint64> {
        bool ok = false;
        const qint64 key = cell(row, col::XuHao).toLongLong(&ok);
        // An empty, unreadable or zero key points to no stored line.
        if (!ok || key == 0)
            return std::nullopt;
        if (key > 0)
            return key;
        // A negative key is resolved through the lines just inserted. rewriteHeader passes an
        // empty map, so there a line still carrying a negative key is refused as not staged.
        const auto it = inserted.find(key);
        return it == inserted.end() ? std::nullopt : std::optional<qint64>(*it);
    };

    QSet<qint64> shown;
    bool anyLine = false;
    for (int i = 0; i < rows.size(); ++i) {
        const GridRow& row = rows.at(i);
        if (!isLine(row))
            continue;
        anyLine = true;
        const int j = i + 1;
        bool ok = false;
        const qint64 key = cell(row, col::XuHao).toLongLong(&ok);
        // This asks for the raw key, before it is resolved: an edit whose staging failed may have
        // left an older version of the line stored, and the user gets this message rather than one
        // about a differing column.
        if (ok && unstaged.contains(key))
            return QStringLiteral("第%1行的明细没有暂存成功，请改正该行后再保存。").arg(j);
        const auto at = storedKey(row);
        // Three cases share the message: the row has no usable key, its line is not stored under
        // this note, or an earlier grid row has already claimed the same line.
        if (!at || !stored.contains(*at) || shown.contains(*at))
            return QStringLiteral("第%1行的明细没有暂存，请重新输入该行后再保存。").arg(j);
        shown.insert(*at);
        const QSqlRecord& line = stored[*at];
        for (int c = col::ChanPinBianHao; c < col::Count; ++c) {
            if (c == col::XuHao)
                continue;
            const QString column = linecell::columnName(c);
            const QString text = c < row.size() ? row.at(c) : QString();
            // Both sides pass through storedForm, so the typed text is compared in the form the
            // table keeps and not by its spelling.
            if (!sameValue(StagingStore::storedForm(c, text), StagingStore::storedForm(c, line.value(column))))
                return QStringLiteral("第%1行的%2与暂存的明细不一致，请重新输入该行后再保存。").arg(j).arg(column);
        }
    }
    if (!anyLine)
        return QStringLiteral("请输入至少一行产品信息。");
    // The other direction: a stored line that no grid line has claimed would be kept and printed
    // unseen.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (shown.contains(it.key()))
            continue;
        // The key may still sit in a row that isLine no longer accepts, for example after its six
        // required cells were emptied. The message then names that row; otherwise it can only name
        // the product.
        for (int i = 0; i < rows.size(); ++i)
            if (storedKey(rows.at(i)) == it.key())
                return QStringLiteral("第%1行已不是完整的一行，它原来的明细还在暂存中，请补全或删除该行后再保存。").arg(i + 1);
        return QStringLiteral("明细“%1”不在表格中，请重新打开这张单据。")
            .arg(valueText(it.value(), QStringLiteral("产品名称")));
    }
    return std::nullopt;
}

// Exactly one outcome applies: a refusal text, noRight, an error, or success, where notRemembered
// may still list customers or products that were not filed. storedNote says whether the caller is
// editing a note that was already stored.
SaveResult NoteStore::saveDanJu(const NoteHeader& header, const QList<GridRow>& rows, bool storedNote,
                                const QString& operatorId, const QSet<qint64>& unstaged)
{
    SaveResult result;
    const NoteHeader h = withLineTotals(header, rows);
    const QString no = h.number.trimmed();
    if (const auto problem = headerProblem(h)) {
        result.refusal = problem->message;
        return result;
    }
    // The right is asked before the transaction opens: its check may show a
    // message, which must not wait while the write lock is held.
    const bool mayChange =
        !storedNote || PanDuanQX(m_db, operatorId, QStringLiteral("送货单列表"), QStringLiteral("修改单据"));
    // While procedure is empty, a database error is reported under plainProcedure. Both names are
    // moved along before each step, so the report names the step that failed.
    QString procedure;
    QString plainProcedure = QStringLiteral("saveDanJu");
    try {
        // The existence check runs inside the write's transaction, which
        // BEGIN IMMEDIATE opens with the write lock: no other connection can
        // store this number between the check and the commit.
        Transaction tx(m_db);
        plainProcedure = QStringLiteral("YesNoDanHao");
        // Together with storedNote this picks the path: a new note whose number is taken is
        // refused, a stored one is updated if the right is there, and a note that is no longer
        // stored is inserted again.
        const bool stored = YesNoDanHao(no);
        plainProcedure = QStringLiteral("saveDanJu");
        if (stored && !storedNote) {
            // Saving would merge this new note into the stored one.
            result.refusal = QStringLiteral("送货单号“%1”已经存在，请换一个单号再保存。").arg(no);
        } else if (stored && !mayChange) {
            result.noRight = true;
        } else {
            procedure = stored ? QStringLiteral("update_Main") : QStringLiteral("insert_Main");
            if (stored)
                update_Main(h);
            else
                insert_Main(h);
            procedure = QStringLiteral("saveMX");
            const QHash<qint64, qint64> inserted = saveMX(no);
            // What the staging holds must be what the grid shows: a line
            // whose staging failed or fell behind is never stored unseen.
            procedure.clear();
            // Checked after the write but before the commit. On a difference the block ends
            // without a commit, so the header, the lines and the emptied staging all return to
            // their former state.
            if (const auto differs = linesDiffer(no, rows, unstaged, inserted)) {
                result.refusal = *differs;
            } else {
                // A customer or product that could not be remembered does not
                // stop the save.
                if (getDanJuCanShu(m_db, QStringLiteral("记忆客户")) == QStringLiteral("-1"))
                    result.notRemembered += remember_kehu(h);
                if (getDanJuCanShu(m_db, QStringLiteral("记忆产品")) == QStringLiteral("-1"))
                    result.notRemembered += remember_cp(rows);
                // The only commit here. The remembered customer and products are part of the same
                // transaction, so they are filed only together with the note.
                tx.commit();
            }
        }
    } catch (const DbError& e) {
        // tx has rolled back here.
        if (procedure.isEmpty())
            result.error = StoreError{plainProcedure, e.text()};
        else
            result.error = StoreError{procedure, e.text(), true};
    }
    return result;
}

bool NoteStore::mayStore(const QString& operatorId, bool storedNote)
{
    // The second right is asked only once the first is granted, so a user lacking both meets one
    // refusal, not two.
    return PanDuanQX(m_db, operatorId, QStringLiteral("送货开单"), QStringLiteral("填制单据"))
        && (!storedNote || PanDuanQX(m_db, operatorId, QStringLiteral("送货单列表"), QStringLiteral("修改单据")));
}

// Returns nullopt when no such note is stored, else whether a save would alter its header. Values
// come from headerValues, so a stored time such as "2024-3-5 9:07:02" counts as changed against
// its normalised form.
std::optional<bool> NoteStore::headerChanged(const NoteHeader& h)
{
    const auto rows = m_db.rows(
        QStringLiteral("select %1 from T_开单_主信息 where 送货单号 = ?").arg(kHeaderColumns), {h.number.trimmed()});
    if (rows.isEmpty())
        return std::nullopt;
    const QSqlRecord& stored = rows.first();
    const Params values = headerValues(h);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& now = values.at(i);
        const QVariant then = stored.value(i);
        // An empty text and a Null are the same empty box.
        if (now.typeId() == QMetaType::QString && now.toString().isEmpty() && (then.isNull() || then.toString().isEmpty()))
            continue;
        if (now.typeId() == QMetaType::Double) {
            bool ok = false;
            const double x = then.toDouble(&ok);
            // A Null or unreadable stored total counts as changed even when the new one is 0, so
            // the rewrite puts a number there.
            if (then.isNull() || !ok || !sameValue(now, QVariant(x)))
                return true;
            continue;
        }
        if (then.isNull() || now.toString() != then.toString())
            return true;
    }
    return false;
}

// Works in two stages: the comparison with the stored header and the question of rights run
// outside the transaction, then the write and the line check run inside it. Since saveMX is not
// called, staged edits are not applied; a grid that shows them is refused as differing.
SaveResult NoteStore::rewriteHeader(const NoteHeader& header, const QList<GridRow>& rows,
                                    const QString& operatorId, const QSet<qint64>& unstaged)
{
    SaveResult result;
    const NoteHeader h = withLineTotals(header, rows);
    const QString no = h.number.trimmed();
    if (const auto problem = headerProblem(h)) {
        result.refusal = problem->message;
        return result;
    }
    // A header that would change asks the rights a save asks, before the
    // transaction opens (the check may show a message); one that stays as
    // stored is not written at all.
    std::optional<bool> changed;
    try {
        changed = headerChanged(h);
    } catch (const DbError& e) {
        result.error = StoreError{QStringLiteral("update_Main"), e.text(), true};
        return result;
    }
    // A note that is not stored has nothing to print: changing no row is no
    // success.
    const QString notStored = QStringLiteral("送货单号“%1”的单据还没有保存，请先保存单据。").arg(no);
    if (!changed) {
        result.refusal = notStored;
        return result;
    }
    if (*changed && !mayStore(operatorId, true)) {
        result.noRight = true;
        return result;
    }
    try {
        Transaction tx(m_db);
        // The note may have been deleted since headerChanged read it, so its presence is confirmed
        // again under the transaction: by the count of updated rows, or by a lookup when there is
        // nothing to write.
        if (*changed ? update_Main(h) == 0 : !YesNoDanHao(no)) {
            result.refusal = notStored;
        } else if (const auto differs = linesDiffer(no, rows, unstaged, {})) {
            result.refusal = *differs;
        } else {
            if (getDanJuCanShu(m_db, QStringLiteral("记忆客户")) == QStringLiteral("-1"))
                result.notRemembered = remember_kehu(h);
            // Committed even when the header stayed the same, since remember_kehu may have added a
            // customer.
            tx.commit();
        }
    } catch (const DbError& e) {
        result.error = StoreError{QStringLiteral("update_Main"), e.text(), true};
    }
    return result;
}

// ---- remembering ----

QList<StoreError> NoteStore::remember_kehu(const NoteHeader& h)
{
    // The cleaned name is used for both the lookup and the insert, so a customer filed here is
    // found again next time. One already on file is left as it is, even if the address or phone on
    // this note differs.
    const QString name = clean_input(h.customerName);
    try {
        if (m_db.rows(QStringLiteral("select 编号 from DT_客户档案 where 客户名称=?"), {name}).size() > 0)
            return {};
    } catch (const DbError& e) {
        // Database errors are returned instead of thrown; thrown, they would end the caller's
        // transaction and lose the note over a customer entry.
        return {StoreError{QStringLiteral("check_kehu_exit"), e.text()}};
    }
    try {
        m_db.exec(QStringLiteral("insert into DT_客户档案 (客户名称,地址,联系人,联系电话,送货车号,业务员,付款方式,备注,拼音码) "
                                 "values(?,?,?,?,?,?,?,?,?)"),
                  {name, clean_input(h.address), clean_input(h.contact), clean_input(h.phone),
                   clean_input(h.vehicle), clean_input(h.salesman), clean_input(h.payment), h.remark.trimmed(),
                   getPY(name)});
    } catch (const DbError& e) {
        return {StoreError{QStringLiteral("insertKeHu"), e.text()}};
    }
    return {};
}

QList<StoreError> NoteStore::remember_cp(const QList<GridRow>& rows)
{
    QList<StoreError> failures;
    for (const GridRow& r : rows) {
        // Only the product name decides whether a row is considered. If two rows name the same new
        // product, the second finds the entry made by the first and is skipped, so the first row's
        // price stays.
        const QString name = clean_input(cell(r, col::ChanPinMingCheng));
        if (name.isEmpty())
            continue;
        try {
            if (m_db.rows(QStringLiteral("select 序号 from DT_产品档案 where 产品名称=?"), {name}).size() > 0)
                continue;
        } catch (const DbError& e) {
            failures << StoreError{QStringLiteral("check_CP_exit"), e.text()};
            // A failure costs this product only; the remaining rows are still tried.
            continue;
        }
        const QString price = clean_input(cell(r, col::DanJia));
        QString cost = clean_input(cell(r, col::ChengBenJia));
        if (cost.isEmpty())
            cost = QStringLiteral("0");
        try {
            m_db.exec(QStringLiteral("insert into DT_产品档案 (产品编号,拼音码,产品名称,规格,单位,单价,成本价,产品类别,备注,状态) "
                                     "values(?,?,?,?,?,?,?,?,?,?)"),
                      {clean_input(cell(r, col::ChanPinBianHao)), getPY(name), name,
                       clean_input(cell(r, col::GuiGe)), clean_input(cell(r, col::DanWei)),
                       numberOrText(price), numberOrText(cost),
                       clean_input(cell(r, col::ChanPinLeiBie)), clean_input(cell(r, col::BeiZhu)),
                       QStringLiteral("有效")});
        } catch (const DbError& e) {
            failures << StoreError{QStringLiteral("insertCP"), e.text()};
        }
    }
    return failures;
}

// ---- loading and browsing ----

bool NoteStore::YesNoDanHao(const QString& number)
{
    // An empty number counts as not stored, without a query.
    if (number.isEmpty())
        return false;
    return !m_db.rows(QStringLiteral("select 送货单号 from T_开单_主信息 where 送货单号 = ? limit 1"), {number})
                .isEmpty();
}

bool NoteStore::check_dh(const QString& number)
{
    // Unlike YesNoDanHao, this also looks up an empty number.
    return !m_db.rows(QStringLiteral("select 序号 from T_开单_主信息 where 送货单号 = ?"), {number}).isEmpty();
}

bool NoteStore::header(const QString& number, QSqlRecord* row)
{
    const auto r = m_db.rows(QStringLiteral("select * from T_开单_主信息 where 送货单号 = ?"), {number});
    if (r.isEmpty())
        return false;
    // The row is optional: callers may pass null to ask only whether the note exists. It is left
    // unchanged when nothing is found.
    if (row)
        *row = r.first();
    return true;
}

QList<QSqlRecord> NoteStore::lines(const QString& number)
{
    return m_db.rows(QStringLiteral("select * from T_开单_明细 where 送货单号 = ? order by 序号 asc"), {number});
}

// Steps by 序号, the order of storing, not by the note number. With notes stored as 3, 7 and 9, the
// one before 7 is 3; a number that is not stored yet, as on a new note, leads to 9, the latest.
// Before the first note the result is empty.
QString NoteStore::previousNumber(const QString& number)
{
    const auto self = m_db.rows(QStringLiteral("select 序号 from T_开单_主信息 where 送货单号 = ?"), {number});
    const auto r = self.isEmpty()
        ? m_db.rows(QStringLiteral("select 送货单号 from T_开单_主信息 where 序号 > 0 order by 序号 desc limit 1"))
        : m_db.rows(QStringLiteral("select 送货单号 from T_开单_主信息 where 序号 < ? order by 序号 desc limit 1"),
                    {self.first().value(0)});
    return r.isEmpty() ? QString() : r.first().value(0).toString();
}

QString NoteStore::nextNumber(const QString& number)
{
    const auto self = m_db.rows(QStringLiteral("select 序号 from T_开单_主信息 where 送货单号 = ?"), {number});
    // A note that is not stored has no place in the order, so nothing follows it.
    if (self.isEmpty())
        return QString();
    const auto r = m_db.rows(QStringLiteral("select 送货单号 from T_开单_主信息 where 序号 > ? order by 序号 limit 1"),
                             {self.first().value(0)});
    return r.isEmpty() ? QString() : r.first().value(0).toString();
}

StateDisplay NoteStore::stateDisplay(const QString& state)
{
    // Buttons: i is Command1(notecmd::SignBack + i): 签回, 反签, 作废, 弃废, 收款, 反收款.
    struct Row {
        // A reference, so the static table relies on the zhuangtai constants existing as long as
        // it is used.
        const QString& state;
        bool blue;
        bool qh, sk, zf;
        bool shown[notecmd::StateCount];
        bool enabled[notecmd::StateCount];
    };
    // The four flags are the blue colour and the 签回, 收款 and 作废 panels; then come the shown and the
    // enabled buttons in Command1 order. A button can be shown but disabled: YiShouKuan shows 反签,
    // 作废 and 反收款 but enables only 反收款, so a payment must be taken back before the signing can be.
    static const Row table[] = {
        {zhuangtai::WeiDaYin, false, false, false, false, {1, 0, 1, 0, 1, 0}, {1, 0, 1, 0, 0, 0}},
        {zhuangtai::YiDaYin, false, false, false, false, {1, 0, 1, 0, 1, 0}, {1, 0, 1, 0, 0, 0}},
        {zhuangtai::YiQianHui, true, true, false, false, {0, 1, 1, 0, 1, 0}, {0, 1, 0, 0, 1, 0}},
        {zhuangtai::YiShouKuan, true, true, true, false, {0, 1, 1, 0, 0, 1}, {0, 0, 0, 0, 0, 1}},
        {zhuangtai::YiZuoFei, true, false, false, true, {1, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 0, 0}},
    };
    // A state that is not in the table returns this object as constructed, without a stamp set
    // here.
    StateDisplay d;
    for (const Row& r : table) {
        if (r.state != state)
            continue;
        d.known = true;
        d.stamp = state;
        d.color = r.blue ? QColor(0, 0, 255) : QColor(255, 0, 0);
        d.panelQianHui = r.qh;
        d.panelShouKuan = r.sk;
        d.panelZuoFei = r.zf;
        for (int i = 0; i < notecmd::StateCount; ++i) {
            d.shown[i] = r.shown[i];
            d.enabled[i] = r.enabled[i];
        }
    }
    return d;
}

} // namespace orl
