#pragma once
// Building the two database files from the versioned scripts (compiled in as resources) and
// the reference data files. Used by the build step (valdor_makedb) and by test fixtures.
#include "Db.h"

#include <QList>
#include <QString>
#include <QStringList>

QString workingSchemaScript();
QString referenceSchemaScript();
// The tables of the working schema script with their columns, named as the engine stores them
// (unquoted names in capitals): what a working database must have for the program to work on it.
struct SchemaTable {
    QString name;
    QStringList columns;
};
QList<SchemaTable> workingSchemaTables();
// The tables and columns of `script`'s CREATE TABLE statements.
QList<SchemaTable> schemaTables(const QString &script);
// The columns `script`'s "ALTER TABLE … ADD …" statements add, one entry per statement.
QList<SchemaTable> addedColumns(const QString &script);

// Creates `path` (which must not exist) with the working schema. Throws DbError.
void buildWorkingDatabase(const QString &path);
// The same on a server: `target` names the new database there and the user who creates it.
void buildWorkingDatabase(const FirebirdTarget &target);
// Creates `path` with the reference schema and fills it from `dataDir` (oktmo.tsv, okogu.tsv,
// danger_group.tsv, service_version.txt) and the catalogue file `fkkoFile` (layout of
// data/fkko.tsv: code with blanks, name, link; header line). A territory file `oktmoFile` in the
// layout of data/oktmo.tsv (name, OKATO, OKTMO; header line) replaces dataDir's oktmo.tsv when
// given. Throws DbError. Returns the catalogue rows skipped as damaged.
QStringList buildReferenceDatabase(const QString &path, const QString &dataDir, const QString &fkkoFile,
                                   const QString &oktmoFile = {});
QStringList buildReferenceDatabase(const FirebirdTarget &target, const QString &dataDir,
                                   const QString &fkkoFile, const QString &oktmoFile = {});

// Puts an existing database on a server under the register's role (kServedRole): creates the
// role when it is missing, grants it every table, generator and procedure, and takes back what
// databases made before the role existed granted to every user of the server. Throws DbError.
void restrictToRole(const FirebirdTarget &target);

// A catalogue row as the reference tables keep it.
struct CatalogueRow {
    QString code; // 11 digits, blanks removed
    QString name;
    QString dangerClass; // the code's last digit
};
struct CatalogueFile {
    QList<CatalogueRow> rows;
    QStringList skipped; // "line N: code" of rows whose code is not 11 digits
};
// Parses a catalogue file. Blanks of any kind inside codes are dropped; a name in CSV-style
// quotes ("a ""b"" c") is unquoted. Rows whose code is damaged (not 11 digits) cannot be
// reported under any code and are skipped and listed. Throws DbError if the file can't be read.
CatalogueFile readCatalogueFile(const QString &path);
