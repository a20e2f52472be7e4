/*
 * Keeps the company's texts and logo in one table row and vets a picture file before it becomes
 * the logo. The column list fixes the order in which texts are read, bound and written, so the
 * statements and their parameters are all built from it. Saving texts alone updates the row in
 * place, while saving with a logo replaces the table's content.
 */
#include "admin/CompanyStore.h"

#include "platform/db/Database.h"
#include "platform/paths/PickedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orl {

namespace {
// The result has one entry per column whatever the caller passes: with 3 texts the other eight
// become empty, and a twelfth is dropped. The bound values therefore match the placeholders.
QStringList trimmed(const QStringList& texts)
{
    QStringList out;
    for (int i = 0; i < CompanyStore::textColumns().size(); ++i)
        out << (i < texts.size() ? texts[i].trimmed() : QString());
    return out;
}

Params asParams(const QStringList& texts)
{
    Params p;
    for (const QString& t : texts)
        p << t;
    return p;
}

QString insertStatement(bool withLogo)
{
    const QStringList& cols = CompanyStore::textColumns();
    QString names = QStringLiteral("序号, ") + cols.join(QStringLiteral(", "));
    // The literal 1 fills 序号, so eleven columns give twelve values, or thirteen with the logo,
    // which must be bound last.
    QString marks = QStringLiteral("1") + QStringLiteral(", ?").repeated(cols.size());
    if (withLogo) {
        names += QStringLiteral(", 公司标志");
        marks += QStringLiteral(", ?");
    }
    return QStringLiteral("INSERT INTO DT_公司资料 (%1) VALUES (%2)").arg(names, marks);
}
} // namespace

const QStringList& CompanyStore::textColumns()
{
    static const QStringList cols = {
        QStringLiteral("公司全称"), QStringLiteral("公司简称"), QStringLiteral("英文名"),   QStringLiteral("地址"),
        QStringLiteral("主页"),     QStringLiteral("电话"),     QStringLiteral("传真"),     QStringLiteral("邮箱"),
        QStringLiteral("开户银行"), QStringLiteral("银行账户"), QStringLiteral("税务号")};
    return cols;
}

std::optional<QStringList> CompanyStore::loadTexts()
{
    const QList<QSqlRecord> rows =
        m_db.rows(QStringLiteral("SELECT %1 FROM DT_公司资料 WHERE 序号 = ?").arg(textColumns().join(QLatin1Char(','))),
                  {1});
    if (rows.isEmpty())
        return std::nullopt;
    QStringList texts;
    for (const QString& c : textColumns())
        texts << valueText(rows.first(), c);
    return texts;
}

// A missing row and a NULL logo both come back as an empty array.
QByteArray CompanyStore::logo()
{
    return m_db.scalar(QStringLiteral("SELECT 公司标志 FROM DT_公司资料 WHERE 序号 = ?"), {1}).toByteArray();
}

void CompanyStore::saveTexts(const QStringList& texts)
{
    const QStringList values = trimmed(texts);
    QStringList sets;
    for (const QString& c : textColumns())
        sets << c + QStringLiteral(" = ?");
    // The check and the write in one transaction, so the row cannot vanish
    // in between and leave the texts unsaved.
    Transaction tx(m_db);
    Params p = asParams(values);
    // Bound after the eleven texts because the WHERE placeholder comes last in the statement.
    p << 1;
    // The UPDATE leaves 公司标志 alone, so a stored logo survives; zero affected rows means there is
    // no row 1 yet.
    if (m_db.exec(QStringLiteral("UPDATE DT_公司资料 SET %1 WHERE 序号 = ?").arg(sets.join(QStringLiteral(", "))), p) == 0)
        m_db.exec(insertStatement(false), asParams(values));
    tx.commit();
}

void CompanyStore::saveWithLogo(const QStringList& texts, const QByteArray& logo)
{
    Transaction tx(m_db);
    // There is no WHERE, so rows with other numbers go too and only row 1 remains.
    m_db.exec(QStringLiteral("DELETE FROM DT_公司资料"));
    Params p = asParams(trimmed(texts));
    p << logo;
    m_db.exec(insertStatement(true), p);
    tx.commit();
}

void CompanyStore::deleteLogo()
{
    m_db.exec(QStringLiteral("UPDATE DT_公司资料 SET 公司标志 = NULL"));
}

bool CompanyStore::readLogoFile(const QString& path, QByteArray* bytes, QString* error)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo fi(path);
    // exists() follows links and is false for a dangling one, so such a link goes on to
    // openPickedFile instead of being reported as missing.
    if (!fi.exists() && !fi.isSymLink()) {
        *error = QStringLiteral("找不到图标文件“%1”。").arg(shown);
        return false;
    }
    // A folder, a pipe or a device is refused by name before anything
    // opens it.
    QFile f;
    if (!openPickedFile(path, f, error))
        return false;
    if (fi.size() == 0) {
        *error = QStringLiteral("图标文件“%1”是空的。").arg(shown);
        return false;
    }
    // Tested before readAll, so an oversized file is never loaded into memory; exactly 32767999
    // bytes still passes.
    if (fi.size() > maxLogoBytes) {
        *error = QStringLiteral("图标文件“%1”太大（%2 字节），图标不能超过 %3 字节。")
                     .arg(shown)
                     .arg(fi.size())
                     .arg(maxLogoBytes);
        return false;
    }
    *bytes = f.readAll();
    // A short read must not be stored as a logo. *bytes is already overwritten here, so callers
    // may use it only when the result is true.
    if (bytes->size() != fi.size()) {
        *error = QStringLiteral("无法完整读取图标文件“%1”。").arg(shown);
        return false;
    }
    return true;
}

} // namespace orl
