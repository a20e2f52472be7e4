#pragma once

class QString;

namespace orl {
class Database;

// Empties the business data in one transaction: products, customers,
// salespeople, note lines, staged lines, note headers, rights, and every
// operator but the administrator (YongHuID 1). Settings, print formats,
// company data, pick lists, customer prices, the function catalogue and the
// schema version stay. True when committed; on any failure everything is
// rolled back and the result is false with the driver's description in
// *error (the caller shows it as "出错:my_mod.frm，过程：sys_init,...").
[[nodiscard]] bool sys_init(Database& db, QString* error = nullptr);

} // namespace orl
