#pragma once
// The objects of a reporting year in the working database.
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace objects {

struct ObjectRow {
    int key = 0;
    QString name;
};

// The year's objects in key order.
QList<ObjectRow> ofYear(QSqlDatabase db, int yearId);

} // namespace objects
