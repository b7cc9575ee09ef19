#pragma once
// The organization's reporting years summed for "Динамика": one aggregate statement over every
// year's rows, grouped by year and hazard class.
#include "YearDynamics.h"

#include <QSqlDatabase>
#include <QStringList>

namespace dynamics {

// Every year of the organization in order, the main graphs of `form` summed per class; a year
// without rows has zeros. With `objectName`, only the rows of that year's object of that name
// (objects belong to a year; a name is what stays the same), blanks around names ignored.
Years readYears(QSqlDatabase db, const wasteform::Form &form, int orgId, const QString &objectName = {});

// The objects' names over every year of the organization, sorted, each once.
QStringList objectNames(QSqlDatabase db, int orgId);

// The name of the object with this key; empty when there is none.
QString objectName(QSqlDatabase db, int objectId);

} // namespace dynamics
