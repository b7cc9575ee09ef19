#pragma once
// What the yearly and the quarterly waste tables share: their totals by hazard class, summed by
// the database, and the rule for a quantity typed as text.
#include "BalanceRules.h"
#include "MemTable.h"
#include "ReportDocument.h"

#include <QSqlDatabase>
#include <QVariantList>
#include <array>

namespace wastetables {

// Totals of graphs 1..15 per hazard class I..V (rows 0..4) and of every row (row 5), class 0
// and empty included.
using Totals = std::array<balance::Graphs, 6>;

// One grouped statement over `table` (a quoted name) where `condition` holds (with ? marks for `values`): one
// scan of the rows, aggregated by the database; the overall row is the sum of the class groups.
Totals classTotals(QSqlDatabase db, const QString &table, const QString &condition,
                   const QVariantList &values);
// The same totals of the rows `table` holds, added up as the statement does (in the order read).
// Right after opening these are the rows the statement would sum, without a second scan.
Totals classTotals(const MemTable &table);

// A quantity typed as text: a number (comma or point) is stored as a number, empty as 0; any
// other text is refused and the field keeps its value. Other fields and values pass unchanged.
bool quantityFromText(const FieldDef &field, QVariant &value);

} // namespace wastetables
