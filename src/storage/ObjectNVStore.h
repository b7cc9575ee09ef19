#pragma once
// The objects of negative impact a quarter's rows refer to (ObjectsNV). One row describes one
// object for one quarter; ID_NV names the object across the quarters.
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace objectsNV {

struct ObjectNV {
    int key = 0;  // _ID_OBJECTNV
    int idNV = 0; // the same object in every quarter
    QString name; // NAMENV, the name the quarterly table shows
    QString address;
};

// The quarter's objects in key order.
QList<ObjectNV> ofQuarter(QSqlDatabase db, int yearId, int quarter);
// Adds an object to the quarter, named and addressed exactly as typed; it is a new object, so its
// ID_NV is its own key. Returns the key.
int add(QSqlDatabase db, int yearId, int quarter, const QString &name, const QString &address);
// Stores a new name and address of the object.
void update(QSqlDatabase db, int key, const QString &name, const QString &address);
// How many quarterly rows refer to the object.
int rowsReferring(QSqlDatabase db, int key);
// Deletes the object unless a quarterly row refers to it (checked in the same transaction);
// false when it was kept.
bool removeUnreferenced(QSqlDatabase db, int key);
// Copies into the quarter the objects of the quarter before it that it lacks (by ID_NV), in one
// transaction. Returns how many were copied.
int copyFromQuarter(QSqlDatabase db, int yearId, int fromQuarter, int toQuarter);

} // namespace objectsNV
