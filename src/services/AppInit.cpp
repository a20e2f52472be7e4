/*
 * Prepares the application object and keeps exceptions from leaving event delivery. Events pass
 * through notify(), which turns what a handler throws into a text for reportEscaped(); that one
 * names the window and object, logs the text and then shows it.
 */
#include "services/AppInit.h"

#include "platform/db/Database.h"
#include "platform/prompt/Prompt.h"
#include "services/Log.h"
#include "services/WindowPlacement.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QWidget>
#include <exception>

namespace orl {

void initApplication(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("OrleskNote"));
    QApplication::setOrganizationName(QStringLiteral("OrleskNote"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Owned by app, since an installed translator must live as long as it is in use. If loading
    // fails, Qt's own texts stay untranslated.
    auto* tr = new QTranslator(&app);
    if (tr->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(tr);
    installWindowPlacement(app);
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

namespace {
// Falls back from object name to class name without its namespace: "orl::TongJiList" has its last
// colon at 4, so mid(5) gives "TongJiList". Without a colon, -1 + 1 keeps the whole name.
QString nameOf(const QObject* o)
{
    if (!o)
        return QStringLiteral("Application");
    if (!o->objectName().isEmpty())
        return o->objectName();
    QString cls = QString::fromLatin1(o->metaObject()->className());
    return cls.mid(cls.lastIndexOf(QLatin1Char(':')) + 1);
}
} // namespace

void Application::reportEscaped(QObject* receiver, const QString& description)
{
    // A receiver that is gone or is no widget gives null here: the message then has no parent
    // window.
    auto* widget = qobject_cast<QWidget*>(receiver);
    const QString source = nameOf(widget ? widget->window() : receiver);
    const QString procedure = nameOf(receiver);
    write_log(source, procedure, description);
    showError(source, procedure, description, widget ? widget->window() : nullptr);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // The handler may have deleted the receiver before it threw.
    const QPointer<QObject> guard(receiver);
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError& e) {
        reportEscaped(guard.data(), e.text());
    } catch (const std::exception& e) {
        reportEscaped(guard.data(), QString::fromUtf8(e.what()));
    } catch (...) {
        reportEscaped(guard.data(), QStringLiteral("未知错误"));
    }
    // Reports the event as not handled, as the handler did not finish.
    return false;
}

} // namespace orl
