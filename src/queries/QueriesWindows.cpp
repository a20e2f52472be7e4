/*
 * Registers three factories with the window registry, each keyed by a window name. A factory takes
 * a parent and a map of arguments, builds the dialog, copies the arguments into it and returns it.
 * The two that show query results also set their caption or period, maximise the window and start
 * its loading last, once the WHERE or SQL is in place.
 */
#include "queries/QueriesWindows.h"

#include "queries/ChaXunTJ.h"
#include "queries/DuiZhangDan.h"
#include "queries/Statistics.h"
#include "queries/TongJiList.h"
#include "services/WindowRegistry.h"

namespace orl {

void registerQueriesWindows(WindowRegistry& r)
{
    r.add(QStringLiteral("ChaXunTJ"), [](QWidget* parent, const QVariantMap& args) {
        auto* w = new ChaXunTJ(parent);
        w->setMode(ChaXunTJ::modeNamed(args.value(QStringLiteral("Mode")).toString()).value_or(QueryMode::Filter));
        return w;
    });
    r.add(QStringLiteral("DuiZhangDan"), [](QWidget* parent, const QVariantMap& args) {
        auto* w = new DuiZhangDan(parent);
        w->setShiJian(args.value(QStringLiteral("From")).toDate(), args.value(QStringLiteral("To")).toDate());
        w->sql_where = args.value(QStringLiteral("Where")).value<BoundSql>();
        w->setWindowState(Qt::WindowMaximized);
        w->load();
        return w;
    });
    r.add(QStringLiteral("TongJiList"), [](QWidget* parent, const QVariantMap& args) -> QDialog* {
        const int index = args.value(QStringLiteral("Statistic"), -1).toInt();
        // A missing Statistic reads as -1 and is refused here, before a dialog exists, so nothing
        // has to be deleted.
        if (index < 0 || index >= statistics::kCount)
            return nullptr;
        auto* w = new TongJiList(parent);
        w->sql = statistics::query(index, args.value(QStringLiteral("Where")).value<BoundSql>());
        w->setWindowTitle(statistics::caption(index));
        w->setWindowState(Qt::WindowMaximized);
        w->jiazai();
        return w;
    });
}

} // namespace orl
