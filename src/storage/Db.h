#pragma once
// Database access shared by the whole program: one exception type for failures (it carries
// the statement), one transaction guard, and helpers that run a statement and throw on error.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <stdexcept>

class DbError : public std::runtime_error {
public:
    DbError(const QString &message, const QString &statement = {});
    QString message() const { return m_message; }
    QString statement() const { return m_statement; }

private:
    QString m_message;
    QString m_statement;
};

// Rolls back in its destructor unless commit() was called. Nested guards on a connection that
// already runs a transaction join it: only the outermost guard commits or rolls back.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    QSqlDatabase m_db;
    bool m_owner = false;
    bool m_done = false;
};

// Runs an INSERT, UPDATE, DELETE or DDL statement; throws DbError on failure.
void execSql(QSqlDatabase db, const QString &statement);
// Runs a statement with positional (?) bound values.
void execSql(QSqlDatabase db, const QString &statement, const QVariantList &values);
// Runs a SELECT and returns the query positioned before its first row; throws on failure.
QSqlQuery selectSql(QSqlDatabase db, const QString &statement, const QVariantList &values = {});
// The first column of the first row, or an invalid QVariant when there is no row.
QVariant selectValue(QSqlDatabase db, const QString &statement, const QVariantList &values = {});

// Opens a Firebird database file with the embedded engine (no host in the name) as connection
// `connectionName`, replacing an earlier connection of that name. Returns false on failure and
// puts the driver's text into *error.
bool openFirebird(const QString &connectionName, const QString &path, QString *error = nullptr);
// True when another process holds the database file open: the engine that opens a file locks it
// for its process.
bool databaseHeldElsewhere(const QString &path);
// Creates an empty database file (dialect 3, UTF8). Throws DbError on failure.
void createFirebirdDatabase(const QString &path);
// Runs every statement of a script (see splitSqlScript). Throws DbError on the first failure.
void runSqlScript(QSqlDatabase db, const QString &script);
