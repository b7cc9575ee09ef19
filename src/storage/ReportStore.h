#pragma once
// What the XML export reads from the working database and the data module, in the shapes the
// report rules take.
#include "ReportChecks.h"
#include "ReportDocument.h"

#include <QSqlDatabase>

class MemTable;
class Selection;

namespace reportdata {

// The current organization's requisites, as loaded by the selection.
OrgRequisites orgRequisites(const Selection &selection);
// The requisites of the year under the year list's cursor (the current year).
YearRequisites yearRequisites(const MemTable &years);
// The rows of every object of the year, as far as the checks look at them.
QList<report::CheckRow> checkRows(QSqlDatabase db, int yearId);
// The object with this key, or nullopt.
std::optional<report::EmissionObject> emissionObject(QSqlDatabase db, int objectId);
// The year's burial figures; a column without a value reads as 0.
void readBurialFigures(QSqlDatabase db, int yearId, report::Year &year);
// The object's rows of the year, in the order the database returns them.
QList<report::WasteRow> wasteRows(QSqlDatabase db, int yearId, int objectId);

} // namespace reportdata
