#pragma once
// A working database as the releases before schema versions made it (version 1), built from their
// schema script and a few rows in every table kept in tests/support/schema1; and the whole
// content of a database file, to compare one before and after.
#include "Db.h"
#include "DbBuild.h"

#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

namespace oldregister {

inline QString readScript(const char *name) {
    QFile f(QStringLiteral(VALDOR_SOURCE_DIR "/tests/support/schema1/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("Нет файла ") + f.fileName());
    return QString::fromUtf8(f.readAll());
}

// A connection of its own on a database file for the length of a test step.
class Connection {
public:
    explicit Connection(const QString &path)
        : m_name(QStringLiteral("old-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
        QString error;
        if (!openFirebird(m_name, path, &error)) throw DbError(error, path);
    }
    ~Connection() { closeFirebird(m_name); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// Creates `path` as a version-1 working database with the fixture's rows: a copy of one built
// once per test program. Throws DbError.
inline void build(const QString &path) {
    static const QTemporaryDir dir;
    static const QString built = [] {
        const QString file = dir.filePath(QStringLiteral("2TP_DATA_1.FDB"));
        createFirebirdDatabase(file);
        const Connection c(file);
        runSqlScript(c.db(), readScript("data_schema.sql"));
        runSqlScript(c.db(), readScript("rows.sql"));
        return file;
    }();
    if (!QFile::copy(built, path) ||
        !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw DbError(QStringLiteral("Не удалось скопировать ") + built, path);
}

// Makes the database at `path` say it was made by a program of schema `version`.
inline void recordVersion(const QString &path, int version) {
    const Connection c(path);
    execSql(c.db(),
            QStringLiteral("create or alter view SCHEMA_VERSION (VERSION) as select %1 from RDB$DATABASE")
                .arg(version));
}

// Every user table's rows, each row its values joined, in key order: what a register holds.
inline QMap<QString, QStringList> contents(QSqlDatabase db) {
    QMap<QString, QStringList> tables;
    QSqlQuery names =
        selectSql(db, QStringLiteral("select trim(rdb$relation_name) from rdb$relations where "
                                     "coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null"));
    while (names.next()) {
        const QString table = names.value(0).toString();
        QSqlQuery rows = selectSql(db, QStringLiteral("select * from \"%1\" order by 1").arg(table));
        QStringList &list = tables[table];
        while (rows.next()) {
            QStringList values;
            for (int i = 0; i < rows.record().count(); ++i)
                values << rows.value(i).toString();
            list << values.join(QLatin1Char('|'));
        }
    }
    return tables;
}

// Every user table and view with its columns, "TABLE.COLUMN", sorted.
inline QStringList columns(QSqlDatabase db) {
    QStringList names;
    QSqlQuery q =
        selectSql(db, QStringLiteral("select trim(rdb$relation_name) || '.' || trim(rdb$field_name) "
                                     "from rdb$relation_fields where coalesce(rdb$system_flag, 0) = 0"));
    while (q.next())
        names << q.value(0).toString();
    names.sort();
    return names;
}

} // namespace oldregister
