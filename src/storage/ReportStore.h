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
struct StoredYear {
    int key = -1;
    YearRequisites requisites;
};
// The organization's requisites as stored; nullopt when no organization has this key.
std::optional<OrgRequisites> storedOrgRequisites(QSqlDatabase db, int orgId);
// The organization's reporting year `year` (YEAR) with its stored requisites; nullopt when it has none.
std::optional<StoredYear> storedYear(QSqlDatabase db, int orgId, int year);
// The key of the year the object belongs to (-1 when it has none); nullopt when there is no object.
std::optional<int> objectYear(QSqlDatabase db, int objectId);

// One organization, one of its years and one of the year's objects; an organization without years
// or a year without objects has one entry with the missing keys at -1.
struct ListedObject {
    int orgId = -1;
    QString orgName, inn, kpp;
    int yearId = -1;
    QString year;
    int objectId = -1;
    QString objectName;
};
// Every organization, year and object, by organization name, year and object key.
QList<ListedObject> listing(QSqlDatabase db);

// The rows the checks decide on: the object's rows of hazard class 0, and the rows of every object
// of the year whose graphs 3, 4 and 15 could be inadmissible (the others cannot change a check).
QList<report::CheckRow> checkRows(QSqlDatabase db, int yearId, int objectId);
// The object with this key, or nullopt.
std::optional<report::EmissionObject> emissionObject(QSqlDatabase db, int objectId);
// The year's burial figures; a column without a value reads as 0.
void readBurialFigures(QSqlDatabase db, int yearId, report::Year &year);
// The object's rows of the year, in the order the database returns them, with the graphs of
// `form` read from its columns.
QList<WasteRow> wasteRows(QSqlDatabase db, int yearId, int objectId,
                          const wasteform::Form &form = wasteform::standard());
// Every row of the year, each with its object, in the order the database returns them.
QList<WasteRow> yearWasteRows(QSqlDatabase db, int yearId,
                              const wasteform::Form &form = wasteform::standard());

} // namespace reportdata
