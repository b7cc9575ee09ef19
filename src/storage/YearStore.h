#pragma once
// Adding and deleting reporting years in the working database. Each runs in one transaction:
// a year never exists without its first object, and a deletion never stops half-way.
#include "GuardedUpdate.h"
#include "Requisites.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

namespace years {

// Whether the organization already has this year.
bool exists(QSqlDatabase db, int orgId, int year);
// Inserts the year (with the organization's requisites when `copyFromOrg`) and its first object,
// named after the organization's short name. Returns the new year's key.
int add(QSqlDatabase db, int orgId, int year, bool copyFromOrg, int objectKey);
// Removes the year with its yearly and quarterly rows, quarter objects and objects.
void remove(QSqlDatabase db, int yearId);

} // namespace years

namespace years {
// The year's row as its requisites dialog and the burial figures edit it (read it with the year's
// key).
RowEdit row();
// Every stored field of the year's requisites, with the value the form gives it: the columns its
// requisites dialog writes.
FieldValues requisiteValues(const YearRequisites &r);

// The year's burial figures: its objects, those of them that do not meet the standards, and the
// area they take in hectares (each null when not given).
struct BurialFigures {
    QVariant number, notStandard, area;
};
BurialFigures burialFigures(const RowEdit &year);       // as read
FieldValues burialValues(const BurialFigures &figures); // as the figures are stored
} // namespace years

namespace years {
// Deletes every row of the year's table.
void clearTable(QSqlDatabase db, int yearId);
} // namespace years

namespace years {
// Whether the year's table (one object's part of it, or with objectId 0 the whole table) already
// lists this catalogue code.
bool listsWaste(QSqlDatabase db, int yearId, int objectId, const QString &code);
} // namespace years
