#pragma once
// The data module: owner of the two connections and of the datasets that several windows share.
// Windows get it passed in; nothing reaches it through a global.
#include "Db.h"
#include "FileStore.h"
#include "MemTable.h"
#include "UserSettings.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace schema {
struct Outcome;
}

class OwnWasteList;

class Databases : public QObject {
    Q_OBJECT
public:
    enum class Generator { YearRow, QuarterRow, Garbage, Files, Object };

    explicit Databases(QObject *parent = nullptr);
    ~Databases() override;

    QSqlDatabase dataConnection() const;
    QSqlDatabase serviceConnection() const;
    // Opens one connection on a database file with the embedded engine; false and *error on failure.
    bool openData(const QString &path, QString *error);
    bool openService(const QString &path, QString *error);

    // The connection setup, the one place that knows where the databases are: configure() reads
    // [Database] of settings.ini in the program folder; without a server the embedded engine opens
    // the files beside the program, as it always did.
    void configure(const QString &programDir);
    const DatabaseServer &server() const { return m_server; }
    bool served() const { return m_server.served(); }
    // Where one of the databases is for `server` (configure() reads it): the file in the program
    // folder, or the database on the server with this login.
    enum class Database { Data, Service };
    static FirebirdTarget target(const DatabaseServer &server, const QString &programDir, Database which,
                                 const QString &user, const QString &password);
    // The Firebird login for a server; kept in memory only.
    void setLogin(const QString &user, const QString &password);
    // Opens both databases. An embedded program first installs a reference database an update
    // left beside it; a served one never replaces databases. Either puts the other files an update
    // left for the next start in place. On failure both stay closed and
    // *failure says what failed (`engine` holds the details: the database and the cause).
    // Before the working database is worked on, its schema is brought to this program's
    // (SchemaUpgrade): an older one after a backup, a newer one is refused untouched.
    bool openDatabases(const QString &programDir, OpenFailure *failure);
    // What the last opening upgraded, for the status bar once; empty when nothing was upgraded.
    QString takeUpgradeNotice();
    // The record of the versions installed in `programDir`: FILES of the working database, or
    // the program folder's own record when the databases are on a server (FILES is shared then).
    files::VersionBook versions(const QString &programDir) const;
    bool dataConnected() const;
    bool serviceConnected() const;
    void closeConnections();

    // One new key from a generator, through the generator statement the program has always used.
    int newKey(Generator generator);
    static QString generatorStatement(Generator generator);
    // The key rule of every table whose keys the program draws: an empty key field gets the next
    // generator value; a filled one is kept and no value is drawn.
    void drawKey(MemTable &table, const QString &keyField, Generator generator);

    // The waste catalogue the yearly report is coded by, on the reference database.
    static QString catalogueTableName() { return QStringLiteral("FKKO_2014"); }

    // Record rules of the organization's own waste list (ownWastes), attached by the owner of
    // the current selection: a new entry gets its key, class 0 and the organization; the hazard
    // class may be changed by hand for a base code ending in 0, or for any code when
    // enableChangeNotZero() says so.
    void attachOwnListRules(std::function<int()> currentOrgId, std::function<bool()> enableChangeNotZero);

    // Shared datasets (see the constructor for their queries).
    MemTable *organizations() const { return m_organizations; }
    MemTable *years() const { return m_years; }
    MemTable *ownWastes() const;
    MemTable *allObjects() const { return m_allObjects; }
    MemTable *impactObjects() const { return m_impactObjects; }
    MemTable *fileList() const { return m_fileList; }
    // On the reference database.
    MemTable *territories() const { return m_territories; }
    MemTable *okoguCodes() const { return m_okoguCodes; }
    MemTable *catalogue() const { return m_catalogue; } // the catalogue page of the waste picker
    MemTable *baseCodes() const { return m_baseCodes; } // the base-code picker of the own list

    static constexpr const char *kDataConnection = "ConnectionData";
    static constexpr const char *kServiceConnection = "ConnectionService";

private:
    MemTable *m_organizations = nullptr;
    MemTable *m_years = nullptr;
    OwnWasteList *m_ownWastes = nullptr;
    MemTable *m_allObjects = nullptr;
    MemTable *m_impactObjects = nullptr;
    MemTable *m_fileList = nullptr;
    MemTable *m_territories = nullptr;
    MemTable *m_okoguCodes = nullptr;
    MemTable *m_catalogue = nullptr;
    MemTable *m_baseCodes = nullptr;
    void noteUpgrade(const schema::Outcome &outcome);

    DatabaseServer m_server;
    QString m_user, m_password;
    QString m_upgradeNotice;
};
