#pragma once
// The working database's schema version, and the steps that bring a database made by an earlier
// release to this program's schema. The version is the view SCHEMA_VERSION (one row, column
// VERSION) that src/storage/sql/data_schema.sql creates; a database without it was made before
// versions were recorded and is version 1. The script always builds the newest schema; the steps
// are how an existing register gets there.
#include "DbBuild.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace schema {

// One step: the statements that bring a database of version `from` to `from + 1`. They run in one
// transaction with the new version, so a step is done whole or not at all. The engine lets no
// statement use a table or column its own transaction created: a step that must fill what it adds
// fills it in the next step.
struct Step {
    int from = 1;
    QStringList statements;
};
// Every step, in order, from version 1 on.
QList<Step> steps();
// The version the steps end at: the one this program works with, and the one the script builds.
int currentVersion(const QList<Step> &steps = schema::steps());

// The version `db` records; 1 when it has no record.
int versionOf(QSqlDatabase db);
// Runs the steps from the database's version on, each in a transaction of its own that ends by
// recording its new version (and, on a server, grants the register's role what it created).
// Throws DbError; the step that failed changed nothing.
void upgrade(QSqlDatabase db, const QList<Step> &steps = schema::steps());
// The tables and columns a database of `version` has: the working schema's, less what the steps
// from `version` on add.
QList<SchemaTable> tablesOf(int version, const QList<Step> &steps = schema::steps());

// Why a database made by a newer program is not worked on.
QString newerMessage(const QString &path, int found, int current = currentVersion());

// What bringing a database along did.
struct Outcome {
    int found = 0;      // the version the database had
    int current = 0;    // the version it has now, unless refused
    QString backupPath; // the backup made before the upgrade (none on a server)
    QString refusal;    // set for a newer database: nothing was written into it
    bool upgraded() const { return refusal.isEmpty() && found < current; }
    // What the user is told after an upgrade (the status bar, a terminal, the event log).
    QString notice() const;
};

// A database file whose version could not be read: it did not open, or could not be copied. The
// message is the cause (the engine's text, naming the file itself).
class UnreadableVersion : public DbError {
public:
    using DbError::DbError;
};

// Reads the version of a database file without writing into it. The engine writes into a file's
// header at every attachment, so the version is read from a copy in a temporary folder.
// Throws UnreadableVersion.
int storedVersion(const QString &path);

// Brings the working database file `dataPath` (open nowhere, the register's lock held) to the
// current version: a newer one is refused untouched; an older one gets a backup in `backupFolder`
// first (named by `now`), then the steps. Throws UnreadableVersion, or DbError when the backup
// cannot be made (nothing upgraded then) or a step fails (that step changed nothing).
Outcome bringAlong(const QString &dataPath, const QString &backupFolder, const QDateTime &now,
                   const QList<Step> &steps = schema::steps());
// The same for a database on a server, through its open connection: the server's administrator
// keeps its backups, so none is made. Only the database's owner or the server's administrator may
// upgrade it; anyone else gets a DbError that says so, and nothing changes.
Outcome bringAlong(QSqlDatabase db, const QString &displayName, const QList<Step> &steps = schema::steps());

} // namespace schema
