#pragma once
#include "platform/db/BoundSql.h"

class QLabel;

namespace orl {
class ListGrid;

namespace vip {

// Loads a list with every row of the query and writes its count
// ("n条记录"). A query that fails leaves the list and the count as they
// were and answers false with the reason in *error; a query whose reading
// stops part-way empties both (no part of the records is counted or
// uploaded) and answers false likewise.
bool loadList(ListGrid& grid, QLabel& count, const BoundSql& q, QString* error = nullptr);

// Widths of the record lists' columns, wide enough for a whole record
// number, time and a few items.
void setRecordColumnWidths(ListGrid& grid);

} // namespace vip
} // namespace orl
