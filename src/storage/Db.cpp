#include "Db.h"

#include "SqlText.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <ibase.h>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

DbError::DbError(const QString &message, const QString &statement)
    : std::runtime_error(
          (statement.isEmpty() ? message : message + QStringLiteral("\n") + statement).toStdString()),
      m_message(message), m_statement(statement) {}

Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db)) {
    // QSqlDatabase has no "in transaction" query; the driver refuses a second begin, which
    // tells us an outer guard owns the transaction.
    m_owner = m_db.transaction();
}

Transaction::~Transaction() {
    if (m_owner && !m_done) m_db.rollback();
}

void Transaction::commit() {
    if (m_owner && !m_done && !m_db.commit())
        throw DbError(m_db.lastError().text(), QStringLiteral("COMMIT"));
    m_done = true;
}

namespace {
QSqlQuery prepared(QSqlDatabase db, const QString &statement, const QVariantList &values) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (values.isEmpty()) {
        if (!q.exec(statement)) throw DbError(q.lastError().text(), statement);
        return q;
    }
    if (!q.prepare(statement)) throw DbError(q.lastError().text(), statement);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) throw DbError(q.lastError().text(), statement);
    return q;
}
} // namespace

void execSql(QSqlDatabase db, const QString &statement) {
    prepared(db, statement, {});
}

void execSql(QSqlDatabase db, const QString &statement, const QVariantList &values) {
    prepared(db, statement, values);
}

QSqlQuery selectSql(QSqlDatabase db, const QString &statement, const QVariantList &values) {
    return prepared(db, statement, values);
}

QVariant selectValue(QSqlDatabase db, const QString &statement, const QVariantList &values) {
    QSqlQuery q = prepared(db, statement, values);
    return q.next() ? q.value(0) : QVariant();
}

bool openFirebird(const QString &connectionName, const QString &path, QString *error) {
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase::database(connectionName, false).close();
        QSqlDatabase::removeDatabase(connectionName);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    if (!db.isValid()) {
        if (error) *error = QStringLiteral("Драйвер QIBASE недоступен");
        return false;
    }
    // A missing file must not be created by the engine, and a folder is not a database.
    if (!QFileInfo(path).isFile()) {
        if (error) *error = QStringLiteral("Файл не найден: ") + path;
        return false;
    }
    db.setDatabaseName(path);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open()) {
        if (error) *error = db.lastError().text();
        return false;
    }
    return true;
}

bool databaseHeldElsewhere(const QString &path) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The engine holds an exclusive lock; a shared one is refused while it does.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // also gives back a lock that was granted
    return held;
#else
    Q_UNUSED(path);
    return false;
#endif
}

void createFirebirdDatabase(const QString &path) {
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    isc_tr_handle tr = 0;
    const QByteArray statement = (QStringLiteral("CREATE DATABASE ") + QuoteSqlText(path) +
                                  QStringLiteral(" USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8"))
                                     .toUtf8();
    if (isc_dsql_execute_immediate(status, &handle, &tr, 0, statement.constData(), 3, nullptr)) {
        char buffer[512];
        const ISC_STATUS *pvector = status;
        QString message;
        while (fb_interpret(buffer, sizeof buffer, &pvector))
            message += QString::fromLocal8Bit(buffer) + QLatin1Char(' ');
        throw DbError(message.trimmed(), QString::fromUtf8(statement));
    }
    isc_detach_database(status, &handle);
}

void runSqlScript(QSqlDatabase db, const QString &script) {
    for (const QString &statement : splitSqlScript(script))
        execSql(db, statement);
}
