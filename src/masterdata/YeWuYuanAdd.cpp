/*
 * Serves both adding and editing a salesperson. openForAdd or openForEdit sets the mode before
 * exec, then save_add or save_edit hands the box texts to YeWuYuanStore and turns a DbError into a
 * reported failure and false.
 */
#include "masterdata/YeWuYuanAdd.h"

#include "masterdata/YeWuYuan.h"
#include "masterdata/YeWuYuanStore.h"
#include "platform/db/Database.h"

#include <QLineEdit>

namespace orl {

YeWuYuanAdd::YeWuYuanAdd(QWidget* parent) : YeWuYuanAdd(conn(), parent) {}

YeWuYuanAdd::YeWuYuanAdd(Database& db, QWidget* parent)
    : SmallEntryDialog(db, QStringLiteral("YeWuYuanAdd"), QStringLiteral("新增业务员"), 3300,
                       {QStringLiteral("编号："), QStringLiteral("姓名："), QStringLiteral("联系电话：")}, parent)
{
}

YeWuYuanAdd::~YeWuYuanAdd() = default;

void YeWuYuanAdd::openForAdd()
{
    showAddMode();
}

void YeWuYuanAdd::openForEdit(const QString& bianHao, const QString& name, const QString& phone)
{
    setCaption(QStringLiteral("修改业务员"));
    showEditMode();
    text1(salespersonbox::Id)->setText(bianHao);
    text1(salespersonbox::Name)->setText(name);
    text1(salespersonbox::Phone)->setText(phone);
}

bool YeWuYuanAdd::save_add()
{
    try {
        YeWuYuanStore(m_db).add(text1(salespersonbox::Name)->text(), text1(salespersonbox::Phone)->text());
    } catch (const DbError& e) {
        reportFailure(e.text());
        return false;
    }
    return true;
}

bool YeWuYuanAdd::save_edit()
{
    try {
        // The key travels as text and is parsed in the store; a text that is no number throws
        // DbError too, so it ends in the same catch as a failed statement.
        YeWuYuanStore(m_db).update(text1(salespersonbox::Id)->text(), text1(salespersonbox::Name)->text(),
                                   text1(salespersonbox::Phone)->text());
    } catch (const DbError& e) {
        reportFailure(e.text());
        return false;
    }
    return true;
}

void YeWuYuanAdd::reloadList()
{
    // The QPointer becomes null when the list window is destroyed, and without a setList call it
    // is null from the start.
    if (m_list)
        m_list->jiazai();
}

} // namespace orl
