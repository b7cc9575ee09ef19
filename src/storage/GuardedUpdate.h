#pragma once
// Storing one row that another workstation may have changed since this one read it. Only the
// fields that were changed are written, and only while each still holds what was read: a field
// the other workstation changed and this one did not is kept, and a field both changed is never
// overwritten without a word. Embedded, with one workstation, the same statements simply store.
#include "Db.h"
#include "FieldValue.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>

// A column name as statements write it: upper case, quoted (names that begin with "_" or a digit,
// reserved words such as YEAR).
QString quotedName(const QString &name);

// One field to store: its column, the value read, the value to write.
struct FieldChange {
    QString column;
    QVariant read;
    QVariant written;
};

// "update T set a = <w0>, b = <w1> where K = <key> and a is not distinct from <r0> and …";
// the marks give each value's place holder ("?" for positional values bound in that order:
// written values, key, read values).
QString guardedUpdateSql(const QString &table, const QString &keyField, const QStringList &columns,
                         const QString &keyMark, const std::function<QString(int)> &writtenMark,
                         const std::function<QString(int)> &readMark);

// Writes the changes into the row `key` of `table` while every changed column still holds what
// was read. False when no row matched (one of those fields changed elsewhere, or the row is gone):
// nothing is written then. True without a statement when there is nothing to change. A row another
// workstation is changing right now throws ConflictError with kBusyMessage().
bool updateWhereUnchanged(QSqlDatabase db, const QString &table, const QString &keyField, const QVariant &key,
                          const QList<FieldChange> &changes);

// Fields both workstations changed: nothing was written. `fields` names them with the values the
// other workstation stored.
class FieldsConflict : public ConflictError {
public:
    FieldsConflict(const QString &message, FieldValues stored)
        : ConflictError(message), m_stored(std::move(stored)) {}
    const FieldValues &stored() const { return m_stored; }

private:
    FieldValues m_stored;
};

// One row a window edits: read when the window opens, stored when the user saves.
class RowEdit {
public:
    // `goneMessage`: what the user is told when the row was deleted elsewhere.
    RowEdit(QString table, QString keyField, QString goneMessage);

    // Reads the row afresh; false when it no longer exists.
    bool read(QSqlDatabase db, const QVariant &key);
    // Like read(), but a row that is gone throws ConflictError with the gone message.
    void readOrThrow(QSqlDatabase db, const QVariant &key);
    // A stored value as read (null for a column the table lacks).
    QVariant value(const QString &column) const;
    QVariant key() const { return m_key; }

    // The fields as the window shows them right after reading: a later save writes only those
    // whose value differs from these.
    void setShown(const FieldValues &fields);
    // Writes the fields the user changed and returns them (read and written values). When another
    // workstation changed one of them meanwhile, nothing is written and FieldsConflict names those
    // fields with their stored values; they count as read with those values from then on, so
    // saving again writes what the user typed over them. A row deleted meanwhile throws
    // ConflictError with the gone message. After a successful save the written values count as
    // read and shown.
    QList<FieldChange> save(QSqlDatabase db, const FieldValues &fields);

private:
    QSqlQuery selectRow(QSqlDatabase db) const;
    QString m_table, m_keyField, m_goneMessage;
    QVariant m_key;
    QSqlRecord m_record;
    FieldValues m_shown;
};

// A stored value as the user reads it in a message: a date as dd.MM.yyyy, nothing as "(пусто)".
QString storedValueText(const QVariant &value);
