#pragma once
// The objects of a reporting year in the working database.
#include "GuardedUpdate.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace objects {

struct ObjectRow {
    int key = 0;
    QString name;
};

// An object with everything the objects manager and the report show of it.
struct ObjectDetails {
    int key = 0;
    QString name, address, okato, oktmo;
};

// The year's objects in key order.
QList<ObjectRow> ofYear(QSqlDatabase db, int yearId);
// One object; nullopt when it no longer exists.
std::optional<ObjectDetails> find(QSqlDatabase db, int objectId);
// Adds an object with this key (drawn by the caller from the objects' generator) and name, stored
// exactly as typed.
void add(QSqlDatabase db, int objectId, int yearId, const QString &name);
// The object's row as its parameters dialog edits it (read it with the object's key).
RowEdit row();
// The object's stored fields (name, address, OKATO, OKTMO exactly as typed) as its row is
// saved; the key is not among them.
FieldValues fields(const ObjectDetails &object);
// The details of an object's row as read.
ObjectDetails details(const RowEdit &row);
// Deletes the object with its waste rows of the year, in one transaction: a failure leaves both.
void remove(QSqlDatabase db, int yearId, int objectId);

} // namespace objects
