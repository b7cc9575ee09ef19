#pragma once
// Adding and deleting reporting years in the working database. Each runs in one transaction:
// a year never exists without its first object, and a deletion never stops half-way.
#include <QSqlDatabase>

namespace years {

// Whether the organization already has this year.
bool exists(QSqlDatabase db, int orgId, int year);
// Inserts the year (with the organization's requisites when `copyFromOrg`) and its first object,
// named after the organization's short name. Returns the new year's key.
int add(QSqlDatabase db, int orgId, int year, bool copyFromOrg, int objectKey);
// Removes the year with its yearly and quarterly rows, quarter objects and objects.
void remove(QSqlDatabase db, int yearId);

} // namespace years
