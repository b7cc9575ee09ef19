#pragma once
// The yearly and the quarterly waste tables' totals by hazard class, summed by the database.
#include "BalanceRules.h"
#include "WasteForm.h"

#include <QSqlDatabase>
#include <QVariantList>

namespace wastetables {

// One grouped statement over `table` (a quoted name, whose columns are `form`'s) where `condition`
// holds (with ? marks for `values`): one scan of the rows, aggregated by the database. Lines 0..4
// are classes I..V; the overall line is the sum of the class groups (class 0 and empty included)
// in extended precision.
balance::ClassTotals classTotals(QSqlDatabase db, const wasteform::Form &form, const QString &table,
                                 const QString &condition, const QVariantList &values);

} // namespace wastetables
