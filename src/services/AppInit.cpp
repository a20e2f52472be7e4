#include "services/AppInit.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orl {

void initApplication(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("OrleskNote"));
    QApplication::setOrganizationName(QStringLiteral("OrleskNote"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* tr = new QTranslator(&app);
    if (tr->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(tr);
}

} // namespace orl
