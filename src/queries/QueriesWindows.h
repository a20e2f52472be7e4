#pragma once

namespace orl {
class WindowRegistry;

// Registers the query windows: ChaXunTJ (argument Mode: "filter",
// "statement" or "statistics") and DuiZhangDan (Where: the statement's
// BoundSql; From, To: the period).
void registerQueriesWindows(WindowRegistry& registry);

} // namespace orl
