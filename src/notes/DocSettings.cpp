/*
 * Loads and stores the values behind the document settings window, and builds the texts its tabs
 * show before a save. The writing methods each put their statements in one Transaction and commit
 * last, so an exception on the way stores nothing. The text builders are static and read no
 * database; for the refusal and question builders an empty result means there is nothing to refuse
 * or ask.
 */
#include "notes/DocSettings.h"

#include "platform/db/Database.h"
#include "platform/text/NumberFormat.h"
#include "services/Settings.h"
#include "services/TextServices.h"

#include <QSqlRecord>

namespace orl {

void DocSettings::save(const SettingPairs& pairs)
{
    Transaction tx(m_db);
    for (const auto& [name, value] : pairs)
        setDanJuCanShu(m_db, name, value);
    tx.commit();
}

QList<FieldLayoutRow> DocSettings::fieldRows(const QString& table)
{
    QList<FieldLayoutRow> out;
    // The values below are read by position, so the order of this select list and the indexes 0 to
    // 4 must change together.
    const QList<QSqlRecord> rows =
        m_db.rows(QStringLiteral("select 序号, 字段名, 显示名, 显示, 列宽 from DT_表字段 where 表名 = ? order by 序号"),
                  {table});
    for (const QSqlRecord& r : rows) {
        FieldLayoutRow f;
        f.xuHao = r.value(0).toLongLong();
        f.field = r.value(1).toString();
        f.caption = r.value(2).toString();
        // Only "1", with or without blanks around it, counts as shown; an empty, Null or other
        // value reads as hidden.
        f.shown = r.value(3).toString().trimmed() == QLatin1String("1");
        f.width = r.value(4).toString();
        out << f;
    }
    return out;
}

void DocSettings::saveFieldRows(const QString& table, const QList<FieldLayoutRow>& rows, bool replaceBadWidths)
{
    Transaction tx(m_db);
    // Has to run before the loop: it hides all rows of the table, and the loop then turns the
    // given ones on again. The other order would hide them all.
    m_db.exec(QStringLiteral("UPDATE DT_表字段 SET 显示 = '' WHERE 表名 = ?"), {table});
    for (const FieldLayoutRow& f : rows) {
        QString width = f.width;
        if (replaceBadWidths) {
            // The width is cleaned before it is tested, so "abc" or blank text ends as "0" while a
            // number is kept in its cleaned form. Without replaceBadWidths the text is stored as
            // typed.
            width = clean_input(width);
            if (width.isEmpty() || !check_num(width))
                width = QStringLiteral("0");
        }
        // The row is found by 序号 alone, so xuHao must be the value fieldRows delivered; table
        // plays no part here.
        m_db.exec(QStringLiteral("UPDATE DT_表字段 SET 显示名 = ?, 列宽 = ?, 显示 = ? WHERE 序号 = ?"),
                  {f.caption, width, f.shown ? QStringLiteral("1") : QString(), f.xuHao});
    }
    tx.commit();
}

QString DocSettings::numberingRefusal(const QString& start, const QString& rule)
{
    // Without a [NUM] the start number is not used.
    if (!rule.contains(QStringLiteral("[NUM]")))
        return QString();
    if (start.isEmpty())
        return QStringLiteral("起始编号不能为空。\r\n请填写流水号的起始数字，例如 001（位数即流水号的位数）。");
    return QString();
}

QString DocSettings::numberingQuestion(const QString& rule, const QString& number, bool editable)
{
    if (rule.contains(QStringLiteral("[NUM]")))
        return QString();
    QString text = QStringLiteral("组合规则中没有流水号 [NUM]：每张新单据都会得到同一个送货单号“%1”，"
                                  "除非开单时在单号框里改成别的单号；已经存在的单号不能再次保存。")
                       .arg(number);
    if (!editable)
        text += QStringLiteral("\r\n现在没有勾选“允许手动修改【送货单号】”，开单时不能修改单号。");
    return text + QStringLiteral("\r\n\r\n确定要保存这个规则吗？");
}

QString DocSettings::emptyFormatsQuestion(const QStringList& labels)
{
    if (labels.isEmpty())
        return QString();
    // Both texts go into one arg call, which fills %1 and %2 in a single pass, so a "%2" inside a
    // label stays as it is. Two labels are joined as "数量、单价".
    return QStringLiteral("%1的格式为空：这些数值将按保存的原值显示和打印，不按位数四舍五入（例如 %2）。"
                          "\r\n\r\n确定要保存吗？")
        .arg(labels.join(QStringLiteral("、")), formatStored(kSampleValue));
}

QString DocSettings::formatSample(const QString& format)
{
    return QStringLiteral("范例：%1").arg(formatNumber(kSampleValue, format));
}

} // namespace orl
