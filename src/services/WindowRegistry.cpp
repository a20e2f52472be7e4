/*
 * Maps names to factories and to the live dialogs those factories made. showModal() drives the
 * full cycle: get() finds or builds the dialog, exec() runs it, and unload() deletes it. Instances
 * are held through QPointer, so a dialog deleted elsewhere reads as absent and the next get()
 * builds a new one.
 */
#include "services/WindowRegistry.h"

#include "services/FrmCalendar.h"
#include "platform/prompt/Prompt.h"

#include <QDialog>

namespace orl {

void WindowRegistry::add(const QString& name, Factory factory)
{
    m_factories.insert(name, std::move(factory));
}

void WindowRegistry::remove(const QString& name)
{
    m_factories.remove(name);
}

bool WindowRegistry::has(const QString& name) const
{
    return m_factories.contains(name);
}

QStringList WindowRegistry::names() const
{
    QStringList out = m_factories.keys();
    out.sort();
    return out;
}

QDialog* WindowRegistry::instance(const QString& name) const
{
    // Null both for a name never opened and for a dialog that has since been deleted.
    return m_instances.value(name).data();
}

QDialog* WindowRegistry::get(const QString& name, QWidget* parent, const QVariantMap& args)
{
    if (QDialog* existing = instance(name)) {
        // The factory is not run again for a live dialog, so new arguments reach it only as
        // properties; properties set earlier and not named in args keep their values.
        for (auto it = args.begin(); it != args.end(); ++it)
            existing->setProperty(it.key().toUtf8().constData(), it.value());
        return existing;
    }
    const auto f = m_factories.constFind(name);
    // An empty std::function may have been registered; calling it would throw, so it is treated
    // like an unknown name.
    if (f == m_factories.constEnd() || !*f)
        return nullptr;
    QDialog* w = (*f)(parent, args);
    if (w) {
        if (w->objectName().isEmpty())
            w->setObjectName(name);
        m_instances.insert(name, w);
    }
    return w;
}

void showNotProvided(QWidget* parent)
{
    prompt().message(QStringLiteral("此功能尚未提供。"), QStringLiteral("提示"), Prompt::Information, Prompt::Ok, parent);
}

int WindowRegistry::showModal(const QString& name, QWidget* parent, const QVariantMap& args)
{
    // A window that is not in the program yet says so: a press never passes
    // in silence.
    if (!has(name)) {
        showNotProvided(parent);
        return -1;
    }
    // Running exec() again on a visible dialog would nest a second event loop on it, so it is only
    // brought to the front. A hidden instance passes on and is shown again.
    if (QDialog* existing = instance(name); existing && existing->isVisible()) {
        existing->raise();
        existing->activateWindow();
        return -1;
    }
    // Guarded because the dialog may be deleted while exec() runs; a plain pointer would dangle in
    // the check that follows.
    QPointer<QDialog> w = get(name, parent, args);
    if (!w)
        return -1;
    w->setWindowModality(Qt::ApplicationModal);
    const int result = w->exec();
    // Unload on close (unless the window already deleted itself).
    if (w && m_instances.value(name) == w)
        unload(name);
    return result;
}

void WindowRegistry::unload(const QString& name)
{
    // Taken out of the map before the delete, so code running in the dialog's destructor no longer
    // finds it under this name.
    QPointer<QDialog> w = m_instances.take(name);
    delete w.data();
}

WindowRegistry& windows()
{
    // Allocated once and never deleted, so the reference stays valid even while other static
    // objects are destroyed at exit.
    static WindowRegistry* r = new WindowRegistry;
    return *r;
}

void registerServiceWindows(WindowRegistry& r)
{
    r.add(QStringLiteral("frmcalendar"),
          [](QWidget* parent, const QVariantMap&) { return new frmcalendar(parent); });
}

} // namespace orl
