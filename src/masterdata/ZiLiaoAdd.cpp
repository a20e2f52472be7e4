/*
 * Adds an entry to a pick list or renames one. The open methods set caption, mode and LeiBie
 * before exec; the save overrides pass the texts to ZiLiaoStore and answer false after reporting a
 * DbError.
 */
#include "masterdata/ZiLiaoAdd.h"

#include "masterdata/ZiLiao.h"
#include "masterdata/ZiLiaoStore.h"
#include "platform/db/Database.h"

#include <QLineEdit>

namespace orl {

ZiLiaoAdd::ZiLiaoAdd(QWidget* parent) : ZiLiaoAdd(conn(), parent) {}

ZiLiaoAdd::ZiLiaoAdd(Database& db, QWidget* parent)
    : SmallEntryDialog(db, QStringLiteral("ZiLiaoAdd"), QStringLiteral("新增基础资料"), 2700,
                       {QStringLiteral("编号："), QStringLiteral("名称：")}, parent)
{
}

ZiLiaoAdd::~ZiLiaoAdd() = default;

void ZiLiaoAdd::openForAdd(const QString& leiBie)
{
    LeiBie = leiBie;
    setCaption(QStringLiteral("新增") + leiBie);
    showAddMode();
}

void ZiLiaoAdd::openForEdit(const QString& leiBie, const QString& xuHao, const QString& name)
{
    setCaption(QStringLiteral("修改") + leiBie);
    showEditMode();
    text1(picklistbox::Id)->setText(xuHao);
    text1(picklistbox::Name)->setText(name);
    LeiBie = leiBie;
}

bool ZiLiaoAdd::save_add()
{
    try {
        // The kind comes from LeiBie, not from a box, so it must still be set when the save runs.
        ZiLiaoStore(m_db).add(text1(picklistbox::Name)->text(), LeiBie);
    } catch (const DbError& e) {
        reportFailure(e.text());
        return false;
    }
    return true;
}

bool ZiLiaoAdd::save_edit()
{
    try {
        // The kind is not passed, so a rename cannot move an entry to another list.
        ZiLiaoStore(m_db).rename(text1(picklistbox::Id)->text(), text1(picklistbox::Name)->text());
    } catch (const DbError& e) {
        reportFailure(e.text());
        return false;
    }
    return true;
}

void ZiLiaoAdd::reloadList()
{
    if (m_list)
        m_list->jiazai();
}

void ZiLiaoAdd::done(int result)
{
    // QDialog's accept and reject both end in done, so the kind is emptied whether the user saved
    // or cancelled.
    LeiBie.clear();
    QDialog::done(result);
}

} // namespace orl
