/*
 * Brings a working database's schema up to the version this program expects, through a list of
 * numbered steps. The version is read from the SCHEMA_VERSION view, and a database without that
 * view counts as version 1. upgrade runs each step whose `from` matches the current version inside
 * a transaction, records from + 1, and grants what the step created to the served role when that
 * role exists. The file form of bringAlong probes a temporary copy, refuses a newer schema and
 * makes a backup before it upgrades over a connection of its own; the connection form upgrades in
 * place and explains which rights are needed when that fails.
 */
#include "SchemaUpgrade.h"

#include "Backup.h"
#include "Db.h"
#include "SqlText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

namespace schema {

namespace {
// The triggers that tell other workstations what changed (LiveChanges), as the script for new
// databases creates them: one text for both.
QStringList liveTriggers() {
    QStringList triggers;
    // Matches statements that start with CREATE TRIGGER and a name ending in _LIVE; the regex is
    // compiled once.
    static const QRegularExpression live(QStringLiteral("^CREATE TRIGGER \\w+_LIVE "));
    for (const QString &statement : splitSqlScript(workingSchemaScript()))
        if (live.match(statement).hasMatch()) triggers << statement;
    return triggers;
}
} // namespace

// Kept in ascending `from` order: each step with `from` n brings a database from version n to n +
// 1.
QList<Step> steps() {
    return {
        // Databases of earlier releases have every table and column of this schema; they lack only
        // the version record, which the step's new version creates.
        {1, {}},
        // Changes stored by one workstation are announced to the others.
        {2, liveTriggers()},
    };
}

int currentVersion(const QList<Step> &steps) {
    // Example: with steps from 1 and 2 the current version is 3; with no steps it is 1.
    return steps.isEmpty() ? 1 : steps.last().from + 1;
}

namespace {
const QLatin1String kVersionView("SCHEMA_VERSION");

// Data definition, so that it commits with the step's own statements.
QString versionStatement(int version) {
    return QStringLiteral("create or alter view SCHEMA_VERSION (VERSION) as select %1 from RDB$DATABASE")
        .arg(version);
}

bool hasRelation(QSqlDatabase db, const QString &name) {
    return selectValue(db, QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = ?"),
                       {name})
               .toInt() > 0;
}

// A database on a server lets the register's role use every table (DbBuild's grantToRole); what a
// step creates belongs to whoever ran it, and is granted the same way.
void grantCreated(QSqlDatabase db, const Step &step, bool createsVersion) {
    // Without the role, for example on a database with no served role, nothing is granted.
    if (selectValue(db, QStringLiteral("select count(*) from RDB$ROLES where RDB$ROLE_NAME = ?"),
                    {QLatin1String(kServedRole)})
            .toInt() == 0)
        return;
    QStringList created;
    // Only the step that runs on version 1 creates the view, so only that step grants it.
    if (createsVersion) created << kVersionView;
    for (const SchemaTable &table : schemaTables(step.statements.join(QStringLiteral(";\n"))))
        created << table.name;
    for (const QString &name : created)
        execSql(db, QStringLiteral("grant all on \"%1\" to %2")
                        .arg(QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")),
                             QLatin1String(kServedRole)));
}

// A connection of its own on a database file; closed when it goes.
class FileConnection {
public:
    // A fresh UUID in the name keeps this connection from clashing with others that are open; a
    // failure throws with the path and the engine's text.
    explicit FileConnection(const QString &path)
        : m_name(QStringLiteral("schema-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
        OpenFailure failure;
        if (!openFirebird(m_name, FirebirdTarget::file(path), &failure))
            throw DbError(failure.summary,
                          QDir::toNativeSeparators(path) + QLatin1Char('\n') + failure.engine);
    }
    // Copying is deleted so that the named connection is closed exactly once.
    ~FileConnection() { closeFirebird(m_name); }
    FileConnection(const FileConnection &) = delete;
    FileConnection &operator=(const FileConnection &) = delete;
    // Passing false returns the connection without opening it again.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};
} // namespace

int versionOf(QSqlDatabase db) {
    // No view means a database from before versioning, taken as version 1.
    if (!hasRelation(db, kVersionView)) return 1;
    const QVariant version = selectValue(db, QStringLiteral("select VERSION from SCHEMA_VERSION"));
    // The view exists but returned no value.
    if (!version.isValid()) throw DbError(QStringLiteral("Версия схемы рабочей базы данных не записана."));
    return version.toInt();
}

void upgrade(QSqlDatabase db, const QList<Step> &steps) {
    for (const Step &step : steps) {
        // The version is read again before each step, so one call runs every step in a row.
        // Example: a database at 2 skips step 1 and runs step 2, ending at 3.
        const int found = versionOf(db);
        if (step.from != found) continue;
        Transaction tx(db);
        for (const QString &statement : step.statements)
            execSql(db, statement);
        // Written in the same transaction as the step, so the changes and the new version are
        // committed together.
        execSql(db, versionStatement(step.from + 1));
        grantCreated(db, step, found == 1);
        tx.commit();
    }
}

// Starts from the full current schema and removes what steps at or above `version` create or add,
// which leaves what a database of `version` already has. Example: for version 1, the tables and
// columns that step 2 creates are removed.
QList<SchemaTable> tablesOf(int version, const QList<Step> &steps) {
    QList<SchemaTable> tables = workingSchemaTables();
    for (const Step &step : steps) {
        // Steps below `version` have already run on such a database, so their tables are kept.
        if (step.from < version) continue;
        const QString script = step.statements.join(QStringLiteral(";\n"));
        for (const SchemaTable &created : schemaTables(script))
            tables.removeIf([&](const SchemaTable &t) { return t.name == created.name; });
        for (const SchemaTable &added : addedColumns(script))
            for (SchemaTable &t : tables)
                if (t.name == added.name)
                    for (const QString &column : added.columns)
                        t.columns.removeAll(column);
    }
    return tables;
}

QString newerMessage(const QString &path, int found, int current) {
    return QStringLiteral("База данных %1 создана более новой версией программы (версия схемы %2), эта "
                          "программа работает с версией %3. Обновите программу.")
        .arg(QDir::toNativeSeparators(path), QString::number(found), QString::number(current));
}

QString Outcome::notice() const {
    QString text = QStringLiteral("Рабочая база данных обновлена с версии схемы %1 до версии %2.")
                       .arg(found)
                       .arg(current);
    // The backup path is named only when the file form made a backup; the server form leaves it
    // empty.
    if (!backupPath.isEmpty())
        text +=
            QStringLiteral(" Резервная копия до обновления: %1").arg(QDir::toNativeSeparators(backupPath));
    return text;
}

int storedVersion(const QString &path) {
    // The probe opens a copy in a temporary folder, so the working file itself is never opened
    // here; the copy is made owner-readable and -writable first.
    const QTemporaryDir dir;
    if (!dir.isValid()) throw UnreadableVersion(dir.errorString());
    const QString copy = dir.filePath(QStringLiteral("probe.FDB"));
    QFile source(path);
    if (!source.copy(copy) || !QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw UnreadableVersion(source.errorString());
    const QString name = QStringLiteral("schema-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString error;
    int version = 0;
    if (openFirebird(name, copy, &error)) {
        try {
            version = versionOf(QSqlDatabase::database(name, false));
        } catch (const DbError &e) {
            error = e.message();
        }
    }
    // Closed even when opening failed, so the named connection never stays registered.
    closeFirebird(name);
    // The user knows the file, not its copy.
    if (version == 0) throw UnreadableVersion(error.replace(copy, path));
    return version;
}

Outcome bringAlong(const QString &dataPath, const QString &backupFolder, const QDateTime &now,
                   const QList<Step> &steps) {
    Outcome outcome;
    outcome.current = currentVersion(steps);
    outcome.found = storedVersion(dataPath);
    // A newer schema is refused before anything is written or backed up.
    if (outcome.found > outcome.current) {
        outcome.refusal = newerMessage(dataPath, outcome.found, outcome.current);
        return outcome;
    }
    // An up-to-date database is neither backed up nor opened.
    if (outcome.found == outcome.current) return outcome;
    try {
        // The backup comes before any change; its failure is reported with the version that was
        // aimed at.
        outcome.backupPath = backup::make(dataPath, backupFolder, now);
    } catch (const DbError &e) {
        throw DbError(QStringLiteral("Рабочая база данных не обновлена до версии схемы %1: %2")
                          .arg(QString::number(outcome.current), e.message()),
                      e.statement());
    }
    // Opened only after the backup exists, and closed when the function returns or throws.
    const FileConnection data(dataPath);
    try {
        upgrade(data.db(), steps);
    } catch (const DbError &e) {
        // The message names the backup, so the user can restore from it.
        throw DbError(
            QStringLiteral("Не удалось обновить рабочую базу данных до версии схемы %1. Резервная "
                           "копия до обновления: %2")
                .arg(QString::number(outcome.current), QDir::toNativeSeparators(outcome.backupPath)),
            e.message() + QLatin1Char('\n') + e.statement());
    }
    return outcome;
}

// Used for a database on a server: no copy is probed and no backup is made; the given connection
// is upgraded in place.
Outcome bringAlong(QSqlDatabase db, const QString &displayName, const QList<Step> &steps) {
    Outcome outcome;
    outcome.current = currentVersion(steps);
    outcome.found = versionOf(db);
    if (outcome.found > outcome.current)
        outcome.refusal = newerMessage(displayName, outcome.found, outcome.current);
    else if (outcome.found < outcome.current) {
        try {
            upgrade(db, steps);
        } catch (const DbError &e) {
            // Users of the register's role may not change the schema (Firebird 3 gives that right
            // to the database's owner and the server's administrator).
            throw DbError(
                QStringLiteral("Рабочая база данных на сервере создана предыдущей версией программы "
                               "(версия схемы %1) и не обновлена до версии %2. Обновить ее может "
                               "владелец базы данных или администратор сервера (SYSDBA), например "
                               "командой «valdor2tp list» с его именем и паролем в переменных "
                               "окружения ISC_USER и ISC_PASSWORD.")
                    .arg(QString::number(outcome.found), QString::number(outcome.current)),
                displayName + QStringLiteral("\n\n") + e.message() + QLatin1Char('\n') + e.statement());
        }
    }
    return outcome;
}

} // namespace schema
