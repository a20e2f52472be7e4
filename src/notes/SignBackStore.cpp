/*
 * Judges a delivery note by its stored state and writes a batch of sign-backs as all or nothing.
 * The state is weighed in lookup, while signBack requires only that each number still matches a
 * note. Both use the same table and key column, and normalisedDate yields the yyyy-MM-dd form that
 * a Row carries.
 */
#include "notes/SignBackStore.h"

#include "platform/db/Database.h"
#include "services/StateStamps.h"

#include <QDate>
#include <QRegularExpression>

namespace orl {

SignBackStore::Lookup SignBackStore::lookup(const QString& danHao)
{
    // 送货单号 is a NOCASE column, so its index serves the case-blind match.
    const QList<QSqlRecord> found = m_db.rows(
        QStringLiteral("SELECT 送货日期, 单据状态 FROM T_开单_主信息 WHERE 送货单号 = ? LIMIT 1"), {danHao});
    Lookup out;
    // A fresh Lookup already says NotFound with an empty date, so it can be returned as it is.
    if (found.isEmpty())
        return out;
    out.deliveryDate = valueText(found.first(), QStringLiteral("送货日期"));
    const QString state = valueText(found.first(), QStringLiteral("单据状态"));
    // Three states lead to a refusal; any other text, an empty one included, counts as Accepted.
    if (state == zhuangtai::YiQianHui)
        out.verdict = Verdict::SignedBack;
    else if (state == zhuangtai::YiShouKuan)
        out.verdict = Verdict::Paid;
    else if (state == zhuangtai::YiZuoFei)
        out.verdict = Verdict::Void;
    else
        out.verdict = Verdict::Accepted;
    return out;
}

QString SignBackStore::refusalText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::NotFound: return QStringLiteral("不存在的单号");
    case Verdict::SignedBack: return QStringLiteral("该单号已签回");
    case Verdict::Paid: return QStringLiteral("该单号已收款");
    case Verdict::Void: return QStringLiteral("该单号已作废");
    case Verdict::Accepted: break;
    }
    return QString();
}

bool SignBackStore::signBack(const QList<Row>& rows, const QString& operatorName, int* failedRow, QString* error)
{
    int current = -1;
    try {
        Transaction tx(m_db);
        for (current = 0; current < rows.size(); ++current) {
            const Row& r = rows.at(current);
            const int changed = m_db.exec(
                QStringLiteral("UPDATE T_开单_主信息 SET 单据状态 = ?, 签回时间 = ?, 签回人 = ? WHERE 送货单号 = ?"),
                {zhuangtai::YiQianHui, r.date, operatorName, r.danHao});
            // An update that matches no note is no database error, so it is raised as one here:
            // both kinds then leave through the same catch and undo the rows before.
            if (changed == 0)
                throw DbError(QStringLiteral("不存在的单号"));
        }
        // Past the loop no single row is to blame, so a failing commit reports -1, as does a
        // transaction that cannot start.
        current = -1;
        tx.commit();
        return true;
    } catch (const DbError& e) {
        if (failedRow)
            *failedRow = current;
        if (error)
            *error = e.text();
        return false;
    }
}

QString SignBackStore::normalisedDate(const QString& text)
{
    // Separated dates fill groups 2 and 3, packed ones groups 4 and 5: 2024-3-7 gives "3" and "7",
    // 20240307 gives "03" and "07". The two separators need not be alike.
    static const QRegularExpression re(QStringLiteral("^(\\d{4})(?:[-/.](\\d{1,2})[-/.](\\d{1,2})|(\\d{2})(\\d{2}))$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return QString();
    const bool separated = m.capturedLength(2) > 0;
    const QDate d(m.captured(1).toInt(), m.captured(separated ? 2 : 4).toInt(),
                  m.captured(separated ? 3 : 5).toInt());
    // The pattern checks digits only; QDate rejects days such as 2023-02-29. 2024-3-7 comes out as
    // 2024-03-07.
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace orl
