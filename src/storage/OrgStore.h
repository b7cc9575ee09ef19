#pragma once
// Adding, changing and deleting organizations in the working database.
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
// Runs the requisites update built by the requisites rules (one statement, given as its lines).
void updateRequisites(QSqlDatabase db, const QStringList &statementLines);

} // namespace orgs
