#include "updater/ShippedFormats.h"

#include "platform/db/Database.h"
#include "platform/report/Report.h"

#include <QFile>

// The resource initialiser must be called from the global namespace; the
// static library would otherwise drop the compiled-in templates.
static void initShippedTemplates()
{
    Q_INIT_RESOURCE(updater_templates);
}

namespace orl {

QList<ShippedFormat> shippedFormats()
{
    initShippedTemplates();
    QList<ShippedFormat> out;
    out << ShippedFormat{QStringLiteral("送货单"), report::defaultDeliveryNoteTemplate(), true};
    QFile f(QStringLiteral(":/orl/updater/templates/delivery-note-without-prices.json"));
    if (f.open(QIODevice::ReadOnly))
        out << ShippedFormat{QStringLiteral("送货单(不含价格)"), f.readAll(), false};
    return out;
}

void insertShippedFormats(Database& db)
{
    for (const ShippedFormat& f : shippedFormats()) {
        if (f.bytes.isEmpty())
            throw DbError(QStringLiteral("缺少内置打印格式“%1”").arg(f.name));
        db.exec(QStringLiteral("insert into DT_打印格式 (格式名称, 文件, 默认) values (?, ?, ?)"),
                {f.name, f.bytes, f.isDefault ? QStringLiteral("1") : QStringLiteral("")});
    }
}

} // namespace orl
