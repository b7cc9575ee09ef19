/*
 * Builds both databases on the server in a folder of its own, writes a settings file in the
 * program folder that points at them, and opens them the way the program does. The base windows
 * are made without template copies. The constructor then adds one organization, year and object,
 * commits the yearly rows in one transaction, and reopens the organizations before the current
 * selection chooses one.
 */
#pragma once
// A program whose databases are on the Firebird server that scripts/firebird-server.sh started
// (its state file named by VALDOR_SERVER_STATE, as for the tests): organization 1, year 7 and one
// object of `rows` yearly rows, logged in as SYSDBA through the program's own connection setup.
#include "BenchSupport.h"
#include "Databases.h"
#include "Db.h"
#include "DbBuild.h"
#include "IniFile.h"
#include "Selection.h"
#include "support/ServerState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace bench {

struct ServerFixture : ProgramWindows {
    ServerState server;
    QTemporaryDir databases; // where the server keeps the two databases

    // Throws DbError with the failure's summary and engine text when the program's own open fails.
    explicit ServerFixture(const ServerState &state, int rows, int object)
        : ProgramWindows(false), server(state) {
        // 0x7777 sets every read, write and execute flag, so the server process can create the
        // database files in this folder.
        QFile::setPermissions(databases.path(), QFileDevice::Permissions(0x7777));
        FirebirdTarget target;
        target.host = server.host;
        target.port = server.port;
        target.password = server.password;
        target.database = databases.filePath(QStringLiteral("2TP_DATA.FDB"));
        buildWorkingDatabase(target);
        const QString fkko = databases.filePath(QStringLiteral("fkko.tsv"));
        QFile f(fkko);
        f.open(QIODevice::WriteOnly);
        // The reference database is built from this one-row catalogue, header line first.
        f.write("code\tname\tlink\n7 33 100 01 72 4\tмусор от офисных помещений\t\n");
        f.close();
        target.database = databases.filePath(QStringLiteral("2TP_SERVICE.FDB"));
        buildReferenceDatabase(target, QStringLiteral(VALDOR_SOURCE_DATA_DIR), fkko);

        IniFile ini;
        ini.setValue(QStringLiteral("Database"), QStringLiteral("Server"),
                     server.host + QLatin1Char('/') + QString::number(server.port));
        ini.setValue(QStringLiteral("Database"), QStringLiteral("Data"),
                     databases.filePath(QStringLiteral("2TP_DATA.FDB")));
        ini.setValue(QStringLiteral("Database"), QStringLiteral("Service"),
                     databases.filePath(QStringLiteral("2TP_SERVICE.FDB")));
        ini.save(dir.filePath(QStringLiteral("settings.ini")));
        // configure reads the settings.ini just saved, and the login is set before openDatabases
        // connects.
        w.DM->configure(dir.path());
        w.DM->setLogin(QStringLiteral("SYSDBA"), server.password);
        OpenFailure failure;
        if (!w.DM->openDatabases(dir.path(), &failure)) throw DbError(failure.summary, failure.engine);

        QSqlDatabase db = w.DM->dataConnection();
        execSql(db, QStringLiteral("insert into Organizations (\"_ID_ORG\", Name) values (1, 'Бенч')"));
        execSql(db, QStringLiteral("insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (7, 1, 2025)"));
        execSql(db,
                QStringLiteral("insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (?, 7, 'Цех')"),
                {object});
        // insertYearRows leaves the transaction to its caller, so all rows commit at once here.
        Transaction tx(db);
        insertYearRows(db, 7, object, rows);
        tx.commit();
        // Reopened after the inserts so organization 1 is listed before chooseOrg runs.
        w.DM->organizations()->open();
        w.currentSelection->chooseOrg();
    }
};

} // namespace bench
