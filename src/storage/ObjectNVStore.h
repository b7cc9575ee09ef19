#pragma once
// The objects of negative impact a quarter's rows refer to (ObjectsNV). One row describes one
// object for one quarter; ID_NV names the object across the quarters.
#include "GuardedUpdate.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace impactobjects {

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
// The object's row as its dialog edits it (read it with the object's key).
RowEdit row();
// The name and address as the object's row stores them.
FieldValues fields(const QString &name, const QString &address);
// Stores the name and address the user changed (see RowEdit::save) and carries those changes to
// the same object (ID_NV) in the year's other quarters, in one transaction: a year built from the
// quarters then never holds one object twice because it was renamed in one quarter only.
void update(QSqlDatabase db, RowEdit &row, const QString &name, const QString &address);
// How many quarterly rows refer to the object.
int rowsReferring(QSqlDatabase db, int key);
// Deletes the object unless a quarterly row refers to it (checked in the same transaction);
// false when it was kept.
bool removeUnreferenced(QSqlDatabase db, int key);
// Copies into the quarter the objects of the quarter before it that it lacks (by ID_NV), in one
// transaction. Returns how many were copied.
int copyFromQuarter(QSqlDatabase db, int yearId, int fromQuarter, int toQuarter);

} // namespace impactobjects
