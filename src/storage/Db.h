#pragma once
// Database access shared by the whole program: one exception type for failures (it carries
// the statement), one transaction guard, and helpers that run a statement and throw on error.
#include <QSqlDatabase>
#include <QSqlError>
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

// Another workstation changed or deleted what this one was about to store. The message is for the
// user as it stands; nothing was written.
class ConflictError : public DbError {
public:
    using DbError::DbError;
};

// What the user is told about this failure: the standard error box's text, a terminal command's
// last line (a database error with its statement).
QString failureText(const std::exception &e);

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

// A text as a bound value: empty, never null, as a quoted literal in a statement always gave it
// (the driver binds a null QString as NULL, and "containing NULL" finds nothing).
QString filledText(const QString &text);

// Where a connection goes: a database file opened by the embedded engine in this process (no
// host, the default), or a database on a Firebird server that several workstations share.
struct FirebirdTarget {
    QString host;     // empty: the embedded engine opens `database`, a file path
    int port = -1;    // -1: the server's own port
    QString database; // the file, or the path or alias on the server
    QString user = QStringLiteral("SYSDBA");
    QString password;
    bool served() const { return !host.isEmpty(); }
    // A database file for the embedded engine.
    static FirebirdTarget file(const QString &path) {
        FirebirdTarget t;
        t.database = path;
        return t;
    }
    // "host/port:database" as the client library takes it, or the file path.
    QString displayName() const;
};

// Why a connection did not open: `summary` says in Russian what failed (the password, the
// server, the database), `engine` is the client library's own text.
struct OpenFailure {
    QString summary;
    QString engine;
};

// Opens `target` as connection `connectionName`, replacing an earlier connection of that name.
// Returns false on failure and fills *failure. Transactions on a served connection are read
// committed and wait at most the lock timeout for a row another workstation is changing, so a
// conflict is reported instead of waited on; embedded connections keep the engine's defaults.
bool openFirebird(const QString &connectionName, const FirebirdTarget &target, OpenFailure *failure);
inline constexpr int kLockTimeoutSeconds = 5;
// The role that may use the register's databases on a server; the server's administrator grants
// it to each person who keeps the register. Served connections ask for it.
inline constexpr char kServedRole[] = "VALDOR_USER";
// Why a served connection must not be worked with, empty when it may: its user lacks the role (and
// owns nothing), or its transactions are not read committed with the lock timeout (then a row
// another workstation changes would be waited on forever, or overwritten from a stale snapshot).
QString servedConnectionProblem(QSqlDatabase db, const FirebirdTarget &target);
// The transaction parameters the monitoring tables report for the connection's current
// transaction, empty when they are the ones served connections need.
QString transactionParametersProblem(QSqlDatabase db);
// For transactions started from now on (1 to 127 seconds; tests shorten it).
void setLockTimeoutSeconds(int seconds);
// Embedded shorthand; puts the driver's text into *error.
bool openFirebird(const QString &connectionName, const QString &path, QString *error = nullptr);
// Closes and forgets a connection opened by openFirebird.
void closeFirebird(const QString &connectionName);
// True when the failure is a conflict with another connection's change of the same rows (an
// update conflict, a lock conflict or an expired lock wait).
bool isConflict(const QSqlError &error);
// What the user is told when such a conflict stops a change: try again a little later.
QString kBusyMessage();
// True when another process holds the database file open: the engine that opens a file locks it
// for its process.
bool databaseHeldElsewhere(const QString &path);
// Runs the engine's full validation of a database file no one has open (every page read and
// checked, as `gfix -v -full` does) through the embedded engine's service manager. Returns the
// errors the engine found, empty when the file is sound (warnings are none).
QString validateDatabaseFile(const QString &path);
// Creates an empty database (dialect 3, UTF8): a file, or a database on a server. Throws DbError
// on failure.
void createFirebirdDatabase(const QString &path);
void createFirebirdDatabase(const FirebirdTarget &target);
// An attachment of the calling thread's own to a database file, straight through the client
// library with the embedded engine's login, for statements no Qt connection should run (the
// backup lock's: they must end on the thread that began them, whatever the program's connections do).
class DirectAttachment {
public:
    explicit DirectAttachment(const QString &path);
    ~DirectAttachment();
    DirectAttachment(const DirectAttachment &) = delete;
    DirectAttachment &operator=(const DirectAttachment &) = delete;
    bool attached() const { return m_handle != 0; }
    // The client library's text of the last failure.
    QString error() const { return m_error; }
    // Runs one statement in a transaction of its own; false and error() on failure.
    bool run(const char *statement);

private:
    unsigned int m_handle = 0; // the client library's database handle
    QString m_error;
};

// Runs every statement of a script (see splitSqlScript). Throws DbError on the first failure.
void runSqlScript(QSqlDatabase db, const QString &script);

// A row other rows belong to: an organization (its years, its own waste list), a year (its
// objects, its yearly and quarterly rows, its objects of negative impact), an object (its rows).
// A transaction that adds rows under a parent, or deletes the parent, first takes the parent's row
// lock with lockParent: an addition and a deletion by two workstations then run one after the
// other, and no row is ever left under a parent that is gone.
struct ParentRow {
    const char *table;
    const char *keyField;
    const char *goneMessage; // UTF-8
};
inline constexpr ParentRow kOrganizationParent{"ORGANIZATIONS", "_ID_ORG",
                                               "Организация удалена другим пользователем."};
inline constexpr ParentRow kYearParent{"YEARS", "_ID_YEAR", "Отчетный год удален другим пользователем."};
inline constexpr ParentRow kObjectParent{"OBJECTS", "_ID_OBJECT", "Объект удален другим пользователем."};
// Locks the parent's row until the caller's transaction ends; throws ConflictError with the
// parent's message when it no longer exists. Needs a transaction (a Transaction guard) to be useful.
void lockParent(QSqlDatabase db, const ParentRow &parent, const QVariant &key);
