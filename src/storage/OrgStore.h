#pragma once
// Adding, changing and deleting organizations in the working database.
#include "GuardedUpdate.h"
#include "Requisites.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

namespace orgs {

// Inserts an organization with this name and returns its key. Two organizations may share a
// name: the newest key is the new one.
QVariant add(QSqlDatabase db, const QString &name);
// Deletes the organization with its years, their yearly and quarterly rows, quarter objects and
// objects, and its own waste list, in one transaction: a failure leaves everything as it was.
void remove(QSqlDatabase db, int orgId);
// The organization's row as its requisites dialog edits it (read it with the organization's key).
RowEdit requisitesRow();
// Every stored field of the organization's requisites, with the value the form gives it: the
// columns its requisites dialog writes.
FieldValues requisiteValues(const OrgRequisites &r);

} // namespace orgs
