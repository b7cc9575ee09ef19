/*
 * Builds the data module: the shared MemTable datasets, their record rules, and the opening of
 * both connections. configure() must run before openDatabases(), which reads the server settings
 * it stores. For files beside the program, opening takes the register lock, clears backup
 * leftovers, brings the schema along, then opens the data connection and after it the reference
 * one. With a server it opens both with the stored login and brings the schema along over the
 * connection. A failure on either path closes both connections. Tables that draw keys call
 * drawKey() from prepareRow(), which draws only for an empty key.
 */
#include "Databases.h"

#include "Logging.h"

#include "Backup.h"
#include "Db.h"
#include "IniFile.h"
#include "RegisterLock.h"
#include "SchemaUpgrade.h"
#include "StartupChecks.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

namespace {
// Each dataset is a child of `owner`, so closeConnections() finds it through findChildren. It
// starts on the data connection; reference datasets switch with setConnection() afterwards.
template <class Table = MemTable, class... Args>
Table *dataSet(Databases *owner, const char *name, const QString &sql, Args &&...args) {
    auto *t = new Table(QLatin1String(name), owner, std::forward<Args>(args)...);
    t->setConnection(QLatin1String(Databases::kDataConnection));
    t->setSelectSql(sql);
    return t;
}

// A field holding an empty string counts as empty, just like a null one, so both get the default.
bool isEmptyValue(const QVariant &v) {
    return v.isNull() || v.toString().isEmpty();
}

// The register's record of its files: a new row draws its key.
class FileList final : public MemTable {
public:
    FileList(const QString &name, Databases *owner) : MemTable(name, owner), m_databases(*owner) {}

protected:
    void prepareRow() override {
        m_databases.drawKey(*this, QStringLiteral("_ID_FILE"), Databases::Generator::Files);
    }

private:
    Databases &m_databases;
};

} // namespace

// The organization's own waste list: a new entry gets its key, class 0 and the organization; the
// class is open to typing only where the rules allow it.
class OwnWasteList final : public MemTable {
public:
    OwnWasteList(const QString &name, Databases *owner) : MemTable(name, owner), m_databases(*owner) {}
    // Defaults until attachOwnListRules() replaces them: organization -1 and no free class choice.
    std::function<int()> currentOrgId = [] { return -1; };
    std::function<bool()> freeClassChoice = [] { return false; };

protected:
    void prepareRow() override {
        m_databases.drawKey(*this, QStringLiteral("_ID_GARBAGE"), Databases::Generator::Garbage);
        // A new entry with no class gets 0. One with no organization gets currentOrgId(), which is
        // -1 before the rules are attached.
        if (isEmptyValue(value(kClass))) setRuleValue(kClass, 0);
        if (isEmptyValue(value(QStringLiteral("ID_ORG"))))
            setRuleValue(QStringLiteral("ID_ORG"), currentOrgId());
    }
    // Entering an entry without a code leaves its class open; after a store only a code ending in
    // 0 (or the setting) does.
    void rowEntered() override {
        // For example, an entry with no code yet keeps its class open, code 12345670 leaves it
        // open, and 12345673 locks it unless freeClassChoice() is true.
        setFieldReadOnly(kClass, !(isEmptyValue(value(kCode)) || classOpenFor(value(kCode))));
    }
    void rowPosted() override { setFieldReadOnly(kClass, !classOpenFor(value(kCode))); }

private:
    bool classOpenFor(const QVariant &code) const {
        return freeClassChoice() || code.toString().endsWith(QLatin1Char('0'));
    }
    inline static const QString kClass = QStringLiteral("CLASS_DANGER");
    inline static const QString kCode = QStringLiteral("FKKO");
    Databases &m_databases;
};

Databases::Databases(QObject *parent) : QObject(parent) {
    setObjectName(QStringLiteral("DM"));
    m_organizations =
        dataSet(this, "DataSetOrg", QStringLiteral("select *  from Organizations order by \"_ID_ORG\" ASC"));
    m_organizations->setUpdateTable(QStringLiteral("ORGANIZATIONS"), QStringLiteral("_ID_ORG"));
    m_years = dataSet(this, "DataSetOrgYears", QStringLiteral("select * from Years"));
    m_years->setUpdateTable(QStringLiteral("YEARS"), QStringLiteral("_ID_YEAR"));
    m_ownWastes =
        dataSet<OwnWasteList>(this, "DataSetGarb", QStringLiteral("select * from GARBAGE where ID_ORG = ?"));
    // Bound to -1 before any organization is chosen, the same value currentOrgId() gives before
    // the rules are attached.
    m_ownWastes->setParams({-1});
    m_ownWastes->setUpdateTable(QStringLiteral("GARBAGE"), QStringLiteral("_ID_GARBAGE"));
    m_ownWastes->setParents({{kOrganizationParent, QStringLiteral("ID_ORG")}});
    m_allObjects = dataSet(this, "DataSetAllObjects", QStringLiteral("select * from OBJECTS"));
    m_impactObjects = dataSet(this, "DataSetObjectNV",
                              QStringLiteral("select * from ObjectsNV where ID_Year = ? and Quarter = ?"));
    m_fileList = dataSet<FileList>(this, "DataSetFiles", QStringLiteral("select * from FILES"));
    m_fileList->setUpdateTable(QStringLiteral("FILES"), QStringLiteral("_ID_FILE"));
    m_territories = dataSet(this, "DataSetOKTMO",
                            QStringLiteral("select OKATO_NAME, OKATO_CODE, OKTMO_CODE  from OKTMO"));
    m_territories->setConnection(QLatin1String(kServiceConnection));
    m_okoguCodes = dataSet(this, "DataSetOKOGU", QStringLiteral("select *  from OKOGU"));
    m_okoguCodes->setConnection(QLatin1String(kServiceConnection));
    m_catalogue = dataSet(this, "DataSetGarbSpr", QStringLiteral("select * from DirGarbage"));
    m_catalogue->setConnection(QLatin1String(kServiceConnection));
    // A second dataset over the same query, so the catalogue page and the base-code picker each
    // have their own table.
    m_baseCodes = dataSet(this, "DataSetGarbPick", QStringLiteral("select * from DirGarbage"));
    m_baseCodes->setConnection(QLatin1String(kServiceConnection));
}

// Closing here also closes every dataset, before the connections they read through.
Databases::~Databases() {
    closeConnections();
}

MemTable *Databases::ownWastes() const {
    return m_ownWastes;
}

void Databases::attachOwnListRules(std::function<int()> currentOrgId,
                                   std::function<bool()> enableChangeNotZero) {
    m_ownWastes->currentOrgId = std::move(currentOrgId);
    m_ownWastes->freeClassChoice = std::move(enableChangeNotZero);
}

QSqlDatabase Databases::dataConnection() const {
    // The false argument returns the named connection without opening it. A caller sees it closed
    // when openDatabases() has not succeeded.
    return QSqlDatabase::database(QLatin1String(kDataConnection), false);
}

QSqlDatabase Databases::serviceConnection() const {
    return QSqlDatabase::database(QLatin1String(kServiceConnection), false);
}

bool Databases::openData(const QString &path, QString *error) {
    return openFirebird(QLatin1String(kDataConnection), path, error);
}

bool Databases::openService(const QString &path, QString *error) {
    return openFirebird(QLatin1String(kServiceConnection), path, error);
}

void Databases::configure(const QString &programDir) {
    m_server = readDatabaseServer(IniFile::load(QDir(programDir).filePath(QStringLiteral("settings.ini"))));
}

void Databases::setLogin(const QString &user, const QString &password) {
    m_user = user;
    m_password = password;
}

// Without a server the target is the fixed file name in the program folder, and the login is
// unused. With one, host, port and database name come from the settings, and the login is the one
// passed in.
FirebirdTarget Databases::target(const DatabaseServer &server, const QString &programDir, Database which,
                                 const QString &user, const QString &password) {
    if (!server.served())
        return FirebirdTarget::file(
            QDir(programDir)
                .filePath(
                    QLatin1String(which == Database::Data ? startup::kDataFile : startup::kServiceFile)));
    FirebirdTarget t;
    t.host = server.host;
    t.port = server.port;
    t.database = which == Database::Data ? server.data : server.service;
    t.user = user;
    t.password = password;
    return t;
}

// Both connections are closed first, so every attempt starts from the same state.
bool Databases::openDatabases(const QString &programDir, OpenFailure *failure) {
    closeConnections();
    const auto fail = [&](const OpenFailure &f) {
        closeConnections(); // nothing was written to a database that failed to open
        if (failure) *failure = f;
        return false;
    };
    // A problem found while reading settings.ini is reported before anything is opened.
    if (!m_server.problem.isEmpty()) return fail({m_server.problem, {}});
    if (!m_server.served()) {
        const auto unopened = [&](const QString &path, const QString &cause) {
            return fail(
                {QStringLiteral("Не удалось установить соединение с базой данных. Проверьте правильность "
                                "имени и типа файла."),
                 startup::openFailureCause(path, cause)});
        };
        QString error;
        QString path = target(m_server, programDir, Database::Data, {}, {}).database;
        // Another program's backup, restore or command finishes first; what a killed run left is
        // cleared before the database is opened, and no other program's work starts meanwhile.
        const RegisterLock lock(path, RegisterLock::Work::OpeningDatabases);
        if (!lock.held()) return fail({lock.refusal(), QDir::toNativeSeparators(path)});
        backup::removeLeftovers(backup::folder(programDir), path);
        // Before anything is written into it: a newer register stays as it is, an older one is
        // brought along after a backup. A missing file, or one another program holds, is reported
        // by the opening below.
        if (QFileInfo::exists(path) && !databaseHeldElsewhere(path)) {
            try {
                const schema::Outcome outcome =
                    schema::bringAlong(path, backup::folder(programDir), QDateTime::currentDateTime());
                if (!outcome.refusal.isEmpty()) return fail({outcome.refusal, {}});
                noteUpgrade(outcome);
            } catch (const schema::UnreadableVersion &e) {
                // A version that cannot be read is reported with the same message as a file that
                // fails to open, with its cause.
                return unopened(path, e.message());
            } catch (const DbError &e) {
                return fail({e.message(), startup::openFailureCause(path, e.statement())});
            }
        }
        // The data connection opens first, because installDeliveredFiles() needs it and runs
        // before the reference database is opened. `path` is then reused for the reference file,
        // so a failure reports whichever file did not open.
        bool opened = openData(path, &error);
        if (opened) {
            startup::installDeliveredFiles(programDir, dataConnection());
            path = target(m_server, programDir, Database::Service, {}, {}).database;
            opened = openService(path, &error);
        }
        if (opened) {
            files::VersionBook book = versions(programDir);
            startup::installDeliveredProgramFiles(programDir, book);
            return true;
        }
        return unopened(path, error);
    }
    // The served path takes no register lock and removes no leftovers. A connection that fails is
    // reported with its display name, followed by the engine's text.
    for (const auto &[name, which] :
         {std::pair{kDataConnection, Database::Data}, std::pair{kServiceConnection, Database::Service}}) {
        const FirebirdTarget target = Databases::target(m_server, programDir, which, m_user, m_password);
        OpenFailure f;
        if (!openFirebird(QLatin1String(name), target, &f))
            return fail({f.summary, target.displayName() + QStringLiteral("\n\n") + f.engine});
    }
    const QString data = target(m_server, programDir, Database::Data, m_user, m_password).displayName();
    try {
        // Here the schema is brought along over the open connection; the server's display name
        // serves only for messages.
        const schema::Outcome outcome = schema::bringAlong(dataConnection(), data);
        if (!outcome.refusal.isEmpty()) return fail({outcome.refusal, {}});
        noteUpgrade(outcome);
    } catch (const DbError &e) {
        return fail({e.message(), e.statement()});
    }
    files::VersionBook book = versions(programDir);
    startup::installDeliveredProgramFiles(programDir, book);
    return true;
}

// Only an upgrade leaves a notice. takeUpgradeNotice() empties it, so the status bar shows it once
// per opening.
void Databases::noteUpgrade(const schema::Outcome &outcome) {
    if (!outcome.upgraded()) return;
    m_upgradeNotice = outcome.notice();
    qCInfo(lcStorage).noquote() << m_upgradeNotice;
}

QString Databases::takeUpgradeNotice() {
    return std::exchange(m_upgradeNotice, QString());
}

files::VersionBook Databases::versions(const QString &programDir) const {
    return files::VersionBook(dataConnection(), programDir, served());
}

bool Databases::dataConnected() const {
    return dataConnection().isOpen();
}

bool Databases::serviceConnected() const {
    return serviceConnection().isOpen();
}

void Databases::closeConnections() {
    // Datasets close before the connections they read through.
    for (MemTable *t : findChildren<MemTable *>())
        t->close();
    for (const char *name : {kDataConnection, kServiceConnection})
        closeFirebird(QLatin1String(name));
}

// Each statement advances its generator by one and returns the new value, so every call uses up a
// key even when the row is never stored.
QString Databases::generatorStatement(Generator generator) {
    switch (generator) {
    case Generator::YearRow:
        return QStringLiteral("select GEN_ID(GEN_ID_2TP, 1)  From RDB$DATABASE");
    case Generator::QuarterRow:
        return QStringLiteral("select GEN_ID(GEN_ID_2TPQ, 1) From RDB$DATABASE");
    case Generator::Garbage:
        return QStringLiteral("select GEN_ID(GEN_ID_GARBAGE, 1) From RDB$DATABASE");
    case Generator::Files:
        return QStringLiteral("select GEN_ID(GEN_ID_FILES, 1) From RDB$DATABASE");
    case Generator::Object:
        return QStringLiteral("select GEN_ID(GEN_ID_OBJECT, 1)  From RDB$DATABASE");
    }
    return {};
}

int Databases::newKey(Generator generator) {
    const QVariant v = selectValue(dataConnection(), generatorStatement(generator));
    // An empty result is an error rather than key 0.
    if (!v.isValid())
        throw DbError(QStringLiteral("Генератор не вернул значение"), generatorStatement(generator));
    return v.toInt();
}

void Databases::drawKey(MemTable &table, const QString &keyField, Generator generator) {
    // An already filled key, for example one set by hand or copied, is kept and uses up no
    // generator value.
    if (!table.value(keyField).isNull()) return;
    table.setRuleValue(keyField, newKey(generator));
}
