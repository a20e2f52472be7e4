#pragma once
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QDialog;
class QWidget;

namespace orl {

// The program's single-instance windows, reached by the names the system
// gives them ("ChanPin", "KeHu", "ZiLiao", "TuiChu", ...). A window is
// created on first use, shown modally with exec(), and unloaded (deleted)
// when it closes, so the next use builds it afresh.
//
// Each subsystem registers its own windows (registerEntryWindows, ...);
// the shell's window catalogue registers them all at start-up, so a lower
// subsystem can open a higher one's window by name without including it. Arguments a caller hands over (a pick-list kind, a query mode) come
// as a QVariantMap; the factory receives them when it creates the window, and
// an instance that already exists gets them as Qt properties.
class WindowRegistry {
public:
    using Factory = std::function<QDialog*(QWidget* parent, const QVariantMap& args)>;

    // Registers (or replaces) the factory for a name.
    void add(const QString& name, Factory factory);
    void remove(const QString& name);
    bool has(const QString& name) const;
    // The registered names, sorted.
    QStringList names() const;

    // The existing instance, or nullptr.
    QDialog* instance(const QString& name) const;
    template <typename T> T* instance(const QString& name) const { return qobject_cast<T*>(instance(name)); }
    // The instance, created when needed (nullptr for an unknown name).
    QDialog* get(const QString& name, QWidget* parent = nullptr, const QVariantMap& args = {});
    template <typename T> T* get(const QString& name, QWidget* parent = nullptr, const QVariantMap& args = {})
    {
        return qobject_cast<T*>(get(name, parent, args));
    }

    // Creates the window when needed, shows it modally and unloads it when it
    // closes. Returns the dialog's result, or -1 when it is already on screen
    // or no window of that name is registered (the operator is told that the
    // function is not provided yet).
    int showModal(const QString& name, QWidget* parent = nullptr, const QVariantMap& args = {});

    // Deletes the instance, if any.
    void unload(const QString& name);

private:
    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QDialog>> m_instances;
};

// The program's registry (empty until the window catalogue fills it).
WindowRegistry& windows();

// "此功能尚未提供。" (提示): what a press on a function not built yet shows.
void showNotProvided(QWidget* parent = nullptr);

// Registers the shared services' windows (the calendar picker).
void registerServiceWindows(WindowRegistry& registry);

} // namespace orl
