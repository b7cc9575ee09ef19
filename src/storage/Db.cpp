#include "Db.h"

#include "SqlText.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <ibase.h>
#include <mutex>
#include <type_traits>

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
// A statement stopped by another workstation's unfinished change of the same rows is a conflict
// the user can act on (try again), not a fault.
[[noreturn]] void fail(const QSqlQuery &q, const QString &statement) {
    if (isConflict(q.lastError())) throw ConflictError(kBusyMessage(), statement);
    throw DbError(q.lastError().text(), statement);
}

QSqlQuery prepared(QSqlDatabase db, const QString &statement, const QVariantList &values) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (values.isEmpty()) {
        if (!q.exec(statement)) fail(q, statement);
        return q;
    }
    if (!q.prepare(statement)) throw DbError(q.lastError().text(), statement);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) fail(q, statement);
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

QString filledText(const QString &text) {
    return text.isNull() ? QStringLiteral("") : text;
}

namespace {
// Database handles of served connections: their transactions get kServedTpb.
std::mutex servedMutex;
QSet<isc_db_handle> servedHandles;

bool isServedHandle(isc_db_handle handle) {
    const std::lock_guard<std::mutex> lock(servedMutex);
    return servedHandles.contains(handle);
}

isc_db_handle driverHandle(const QSqlDatabase &db) {
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    return v.isValid() ? isc_db_handle(v.toUInt()) : isc_db_handle(0);
}

std::atomic<int> lockTimeoutSeconds{kLockTimeoutSeconds};

// The client library's status vector as text.
QString statusText(const ISC_STATUS *status) {
    char buffer[512];
    const ISC_STATUS *pvector = status;
    QString message;
    while (fb_interpret(buffer, sizeof buffer, &pvector))
        message += QString::fromLocal8Bit(buffer) + QLatin1Char('\n');
    return message.trimmed();
}

bool hasCode(const ISC_STATUS *status, ISC_STATUS code) {
    // Clusters of (kind, value[, ...]); error codes come as isc_arg_gds.
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end;) {
        const ISC_STATUS kind = status[i];
        if (kind == isc_arg_gds && status[i + 1] == code) return true;
        i += kind == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

QByteArray dpbString(char item, const QString &value) {
    const QByteArray bytes = value.toUtf8().left(255);
    return QByteArray(1, item) + char(bytes.size()) + bytes;
}

// After the driver failed to open a served database: attaches once through the client library to
// learn what exactly fails (the driver only gives the text): the password, the server or the
// database. Empty when the attach succeeds after all.
OpenFailure probeServed(const FirebirdTarget &target) {
    QByteArray dpb(1, char(isc_dpb_version1));
    dpb += dpbString(isc_dpb_user_name, target.user);
    dpb += dpbString(isc_dpb_password, target.password);
    dpb += dpbString(isc_dpb_lc_ctype, QStringLiteral("UTF8"));
    const QByteArray name = target.displayName().toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    if (!isc_attach_database(status, short(name.size()), name.constData(), &handle, short(dpb.size()),
                             dpb.constData())) {
        ISC_STATUS_ARRAY ignored{};
        isc_detach_database(ignored, &handle);
        return {};
    }
    const QString server =
        target.port > 0 ? target.host + QLatin1Char('/') + QString::number(target.port) : target.host;
    OpenFailure f;
    f.engine = statusText(status);
    if (hasCode(status, isc_login))
        f.summary = QStringLiteral("Сервер Firebird %1 не принял имя пользователя или пароль. Проверьте их и "
                                   "введите снова.")
                        .arg(server);
    else if (hasCode(status, isc_network_error) || hasCode(status, isc_net_connect_err) ||
             hasCode(status, isc_net_lookup_err) || hasCode(status, isc_unavailable))
        f.summary = QStringLiteral("Сервер Firebird %1 недоступен. Проверьте имя сервера и порт (раздел "
                                   "[Database] файла settings.ini), сеть и работу сервера.")
                        .arg(server);
    else if (hasCode(status, isc_io_error) || hasCode(status, isc_io_open_err) ||
             hasCode(status, isc_bad_db_format))
        f.summary =
            QStringLiteral("На сервере Firebird %1 не найдена база данных %2 (или она не открывается). "
                           "Проверьте путь или псевдоним в разделе [Database] файла settings.ini.")
                .arg(server, target.database);
    else if (hasCode(status, isc_no_priv))
        f.summary = QStringLiteral("У пользователя %1 нет доступа к базе данных %2 на сервере Firebird %3.")
                        .arg(target.user, target.database, server);
    else
        f.summary = QStringLiteral("Не удалось подключиться к базе данных %1 на сервере Firebird %2.")
                        .arg(target.database, server);
    return f;
}
} // namespace

// Qt's driver starts every transaction with the engine's default parameters (snapshot, wait
// without limit) and has no way to pass others. The program therefore provides this entry of the
// client library itself (the executables export it, so the driver's calls arrive here) and gives
// transactions of served connections their parameters; everything else is passed on unchanged.
extern "C" ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS *status, isc_tr_handle *transaction,
                                                              short count, ...) {
    struct Teb { // the client library's transaction existence block
        isc_db_handle *database;
        int tpbLength;
        const char *tpb;
    };
    QVarLengthArray<Teb, 2> tebs(std::max<short>(count, 0));
    va_list ap;
    va_start(ap, count);
    for (Teb &t : tebs) {
        t.database = va_arg(ap, isc_db_handle *);
        t.tpbLength = va_arg(ap, int);
        t.tpb = va_arg(ap, const char *);
    }
    va_end(ap);
    // Read committed, seeing the newest committed version of a row; a row another transaction is
    // changing is waited for at most the lock timeout, then the statement fails with a conflict.
    const char servedTpb[] = {isc_tpb_version3,
                              isc_tpb_write,
                              isc_tpb_read_committed,
                              isc_tpb_rec_version,
                              isc_tpb_wait,
                              isc_tpb_lock_timeout,
                              1,
                              char(std::clamp(lockTimeoutSeconds.load(), 1, 127))};
    for (Teb &t : tebs)
        if (t.tpbLength == 0 && t.database && isServedHandle(*t.database)) {
            t.tpb = servedTpb;
            t.tpbLength = int(sizeof servedTpb);
        }
    return isc_start_multiple(status, transaction, count, tebs.data());
}

QString FirebirdTarget::displayName() const {
    if (!served()) return database;
    return host + (port > 0 ? QLatin1Char('/') + QString::number(port) : QString()) + QLatin1Char(':') +
           database;
}

void closeFirebird(const QString &connectionName) {
    if (!QSqlDatabase::contains(connectionName)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (const isc_db_handle handle = driverHandle(db)) {
            const std::lock_guard<std::mutex> lock(servedMutex);
            servedHandles.remove(handle);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

bool openFirebird(const QString &connectionName, const FirebirdTarget &target, OpenFailure *failure) {
    closeFirebird(connectionName);
    auto fail = [failure](const QString &summary, const QString &engine) {
        if (failure) *failure = {summary, engine};
        return false;
    };
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    if (!db.isValid()) return fail(QStringLiteral("Драйвер QIBASE недоступен"), {});
    if (target.served()) {
        db.setHostName(target.host);
        db.setPort(target.port);
        db.setPassword(target.password);
    } else if (!QFileInfo(target.database).isFile()) {
        // A missing file must not be created by the engine, and a folder is not a database.
        return fail(QStringLiteral("Файл не найден: ") + target.database, {});
    }
    db.setDatabaseName(target.database);
    db.setUserName(target.user);
    db.setConnectOptions(target.served() ? QStringLiteral("ISC_DPB_LC_CTYPE=UTF8;ISC_DPB_SQL_ROLE_NAME=") +
                                               QLatin1String(kServedRole)
                                         : QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open()) {
        if (target.served()) {
            const OpenFailure probe = probeServed(target);
            if (!probe.summary.isEmpty()) return fail(probe.summary, probe.engine);
        }
        return fail(db.lastError().text(), db.lastError().text());
    }
    if (target.served()) {
        {
            const std::lock_guard<std::mutex> lock(servedMutex);
            servedHandles.insert(driverHandle(db));
        }
        QString problem;
        try {
            problem = servedConnectionProblem(db, target);
        } catch (const DbError &e) {
            problem = e.message();
        }
        if (!problem.isEmpty()) {
            db = QSqlDatabase();
            closeFirebird(connectionName);
            return fail(problem, {});
        }
    }
    return true;
}

QString servedConnectionProblem(QSqlDatabase db, const FirebirdTarget &target) {
    const QString server =
        target.port > 0 ? target.host + QLatin1Char('/') + QString::number(target.port) : target.host;
    // The engine ignores a role the user was not granted and connects without it; the owner of
    // the database and the server's administrator need none. A database made before the role
    // existed has none and is open to every user, as it always was.
    QSqlQuery q = selectSql(db,
                            QStringLiteral("select current_role, current_user, mon$owner, (select count(*) "
                                           "from rdb$roles where rdb$role_name = ?) from mon$database"),
                            {QLatin1String(kServedRole)});
    if (q.next()) {
        const QString role = q.value(0).toString().trimmed();
        const QString user = q.value(1).toString().trimmed();
        const QString owner = q.value(2).toString().trimmed();
        const bool roleExists = q.value(3).toInt() > 0;
        if (roleExists && role != QLatin1String(kServedRole) && user != owner &&
            user != QLatin1String("SYSDBA"))
            return QStringLiteral("У пользователя %1 нет роли %2 для работы с базой данных %3 на сервере "
                                  "Firebird %4. Попросите администратора сервера выполнить: grant %2 to %1")
                .arg(user, QLatin1String(kServedRole), target.database, server);
    }
    q.finish();
    const QString parameters = transactionParametersProblem(db);
    if (parameters.isEmpty()) return {};
    return QStringLiteral("Подключение к серверу Firebird %1 отклонено: транзакции этой рабочей станции "
                          "идут не в нужном режиме (%2). С такими транзакциями изменения нескольких "
                          "рабочих мест могли бы ждать друг друга без конца или затирать друг друга. "
                          "Сообщите об этом разработчикам программы.")
        .arg(server, parameters);
}

QString transactionParametersProblem(QSqlDatabase db) {
    // MON$ISOLATION_MODE 2 is read committed reading the newest committed version; MON$LOCK_TIMEOUT
    // is in seconds, -1 for waiting without limit.
    QSqlQuery q = selectSql(db, QStringLiteral("select mon$isolation_mode, mon$lock_timeout from "
                                               "mon$transactions where mon$transaction_id = "
                                               "current_transaction"));
    if (!q.next()) return QStringLiteral("монитор сервера не сообщает параметры транзакции");
    const int isolation = q.value(0).toInt();
    const int timeout = q.value(1).toInt();
    const int expected = std::clamp(lockTimeoutSeconds.load(), 1, 127);
    if (isolation == 2 && timeout == expected) return {};
    return QStringLiteral("режим изоляции %1 вместо 2, ожидание блокировки %2 вместо %3 с")
        .arg(isolation)
        .arg(timeout)
        .arg(expected);
}

bool openFirebird(const QString &connectionName, const QString &path, QString *error) {
    OpenFailure failure;
    const bool ok = openFirebird(connectionName, FirebirdTarget::file(path), &failure);
    if (!ok && error) *error = failure.summary;
    return ok;
}

void setLockTimeoutSeconds(int seconds) {
    lockTimeoutSeconds = seconds;
}

QString kBusyMessage() {
    return QStringLiteral(
        "Эти данные сейчас изменяет другой пользователь. Повторите действие немного позже.");
}

bool isConflict(const QSqlError &error) {
    // The driver gives the SQL code: -913 is an update conflict or deadlock, -901 with these
    // texts a lock conflict or an expired lock wait.
    const QString code = error.nativeErrorCode();
    const QString text = error.databaseText();
    return code == QLatin1String("-913") ||
           (code == QLatin1String("-901") &&
            (text.contains(QLatin1String("lock conflict"), Qt::CaseInsensitive) ||
             text.contains(QLatin1String("lock time-out"), Qt::CaseInsensitive)));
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

namespace {
const QLatin1String kValidationHeading("Summary of validation errors");

// One run of the engine's validation: the lines that are faults, and whether warnings came.
struct Validation {
    QStringList faults;
    bool warned = false;
};

Validation validateOnce(const QString &path) {
    ISC_STATUS_ARRAY status{};
    isc_svc_handle service = 0;
    QByteArray spb;
    spb += char(isc_spb_version);
    spb += char(isc_spb_current_version);
    spb += dpbString(isc_spb_user_name, FirebirdTarget::file(path).user);
    char manager[] = "service_mgr";
    if (isc_service_attach(status, 0, manager, &service, static_cast<unsigned short>(spb.size()), spb.data()))
        return {{statusText(status)}, false};
    const auto detach = [&service] {
        ISC_STATUS_ARRAY ignored{};
        isc_service_detach(ignored, &service);
    };
    const QByteArray name = QFile::encodeName(path);
    QByteArray request(1, char(isc_action_svc_repair));
    request += char(isc_spb_dbname);
    request += char(name.size() & 0xFF);
    request += char((name.size() >> 8) & 0xFF);
    request += name;
    const quint32 options = isc_spb_rpr_validate_db | isc_spb_rpr_full;
    request += char(isc_spb_options);
    for (int shift = 0; shift < 32; shift += 8)
        request += char((options >> shift) & 0xFF);
    // The validation says nothing about a sound file; otherwise it gives a summary of counts, in
    // its output or as the failure of starting or querying the service (the embedded engine may run
    // it within the start), as it gives a failure that stopped it. A copy of a database in use may
    // have warnings (row versions of transactions still running when it was made, a page the
    // engine was filling), which the engine sets right by itself: only errors count.
    static const QRegularExpression warnings(QStringLiteral("^Number of .* warnings\\s*:\\s*\\d+$"));
    Validation found;
    const auto collect = [&](const QString &text) {
        for (const QString &piece : text.split(QLatin1Char('\n'))) {
            const QString line = piece.trimmed();
            if (warnings.match(line).hasMatch())
                found.warned = true;
            else if (!line.isEmpty())
                found.faults << line;
        }
    };
    const auto result = [&] {
        detach();
        return found;
    };
    if (isc_service_start(status, &service, nullptr, static_cast<unsigned short>(request.size()),
                          request.data())) {
        collect(statusText(status));
        return result();
    }
    char items[] = {isc_info_svc_line};
    QByteArray buffer(16384, Qt::Uninitialized);
    for (;;) {
        if (isc_service_query(status, &service, nullptr, 0, nullptr, sizeof items, items,
                              static_cast<unsigned short>(buffer.size()), buffer.data())) {
            collect(statusText(status));
            break;
        }
        const char *p = buffer.constData();
        if (*p != isc_info_svc_line) break;
        const int length = quint8(p[1]) | (quint8(p[2]) << 8);
        if (length == 0) break;
        collect(QString::fromUtf8(p + 3, length));
    }
    return result();
}
} // namespace

QString validateDatabaseFile(const QString &path) {
    // Now and then the engine gives the summary's heading without the counts under it, for a sound
    // copy of a database in use as for a damaged file. The validation only reads the file, so it is
    // asked again; a heading that stays alone is a fault, the engine giving no details.
    for (int attempt = 1;; ++attempt) {
        const Validation v = validateOnce(path);
        const bool headingOnly = v.faults == QStringList{kValidationHeading};
        if (headingOnly && v.warned) return {};
        if (headingOnly && attempt < 3) continue;
        return v.faults.join(QLatin1Char('\n'));
    }
}

void createFirebirdDatabase(const FirebirdTarget &target) {
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    isc_tr_handle tr = 0;
    // CREATE DATABASE takes no parameters: the file, user and password go in as quoted literals.
    QString statement = QStringLiteral("CREATE DATABASE ") + quoteSqlText(target.displayName()) +
                        QStringLiteral(" USER ") + quoteSqlText(target.user);
    if (!target.password.isEmpty()) statement += QStringLiteral(" PASSWORD ") + quoteSqlText(target.password);
    statement += QStringLiteral(" PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8");
    const QByteArray bytes = statement.toUtf8();
    if (isc_dsql_execute_immediate(status, &handle, &tr, 0, bytes.constData(), 3, nullptr)) {
        // The statement carries the password: it stays out of the message.
        throw DbError(statusText(status).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                      QStringLiteral("CREATE DATABASE ") + quoteSqlText(target.displayName()));
    }
    isc_detach_database(status, &handle);
}

void createFirebirdDatabase(const QString &path) {
    createFirebirdDatabase(FirebirdTarget::file(path));
}

static_assert(std::is_same_v<isc_db_handle, unsigned int>,
              "DirectAttachment keeps the handle as unsigned int");

DirectAttachment::DirectAttachment(const QString &path) {
    QByteArray dpb(1, char(isc_dpb_version1));
    dpb += dpbString(isc_dpb_user_name, FirebirdTarget::file(path).user);
    const QByteArray name = QFile::encodeName(path);
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    if (isc_attach_database(status, short(name.size()), name.constData(), &handle, short(dpb.size()),
                            dpb.constData()))
        m_error = statusText(status);
    else
        m_handle = handle;
}

DirectAttachment::~DirectAttachment() {
    if (!m_handle) return;
    ISC_STATUS_ARRAY status{};
    isc_detach_database(status, &m_handle);
}

bool DirectAttachment::run(const char *statement) {
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    if (isc_start_transaction(status, &tr, 1, &m_handle, 0, nullptr)) {
        m_error = statusText(status);
        return false;
    }
    if (isc_dsql_execute_immediate(status, &m_handle, &tr, 0, statement, 3, nullptr)) {
        m_error = statusText(status);
        ISC_STATUS_ARRAY ignored{};
        isc_rollback_transaction(ignored, &tr);
        return false;
    }
    if (isc_commit_transaction(status, &tr)) {
        m_error = statusText(status);
        return false;
    }
    return true;
}

void runSqlScript(QSqlDatabase db, const QString &script) {
    for (const QString &statement : splitSqlScript(script))
        execSql(db, statement);
}

void lockParent(QSqlDatabase db, const ParentRow &parent, const QVariant &key) {
    const QString statement = QStringLiteral("select 1 from %1 where \"%2\" = ? with lock")
                                  .arg(QLatin1String(parent.table), QLatin1String(parent.keyField));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(statement)) throw DbError(q.lastError().text(), statement);
    q.addBindValue(key);
    // The lock is taken when the row is fetched: a conflict may come from either step.
    const bool found = q.exec() && q.next();
    if (q.lastError().isValid()) {
        if (isConflict(q.lastError())) throw ConflictError(kBusyMessage());
        throw DbError(q.lastError().text(), statement);
    }
    if (!found) throw ConflictError(QString::fromUtf8(parent.goneMessage));
}

QString failureText(const std::exception &e) {
    // A change another workstation made first is no fault: its message says it all.
    if (const auto *conflict = dynamic_cast<const ConflictError *>(&e)) return conflict->message();
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return QStringLiteral("Ошибка базы данных: ") + db->message() +
               (db->statement().isEmpty() ? QString() : QStringLiteral("\n\n") + db->statement());
    return QString::fromUtf8(e.what());
}
