#pragma once

namespace orl {
class Database;

// Empties the business data in one transaction: products, customers,
// salespeople, note lines, staged lines, note headers, rights, and every
// operator but the administrator (YongHuID 1). Settings, print formats,
// company data, pick lists, customer prices, the function catalogue and the
// schema version stay. True when committed; on any failure everything is
// rolled back, the error is shown and the result is false.
bool sys_init(Database& db);

} // namespace orl
