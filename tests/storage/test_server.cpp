// Several workstations on one register: the program against a Firebird server that the test run
// starts on 127.0.0.1 (scripts/firebird-server.sh). Without that server every case skips and says
// why.
#include "CommandLine.h"
#include "DataGrid.h"
#include "Databases.h"
#include "Db.h"
#include "DbBuild.h"
#include "IniFile.h"
#include "LiveChanges.h"
#include "MainWindow.h"
#include "MemTable.h"
#include "QuarterTable.h"
#include "SchemaUpgrade.h"
#include "Selection.h"
#include "YearStore.h"
#include "YearTable.h"
#include "orgs/OrgRequisitesDialog.h"
#include "support/AppFixture.h"
#include "support/OldRegister.h"
#include "support/ServerState.h"
#include "tables/YearGrid.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>

namespace {
// The three server users this file works with. The constructor below grants the register's role to
// A and B on both databases and never to the third. All three share kPassword.
const char *kUserA = "VALDOR_TEST_A";
const char *kUserB = "VALDOR_TEST_B";
const char *kUserWithoutRole = "VALDOR_TEST_C";
// Several cases check that this text never appears in a failure summary, in the settings file or
// in the program's output. It works as a probe for password leaks.
const char *kPassword = "pw-4tests";

// Both databases, built once on the server by SYSDBA with the program's builder, two users of the
// server who are not their owner and were granted the register's role, as the README tells the
// administrator, and a third one who was not.
struct ServerDatabases {
    // Read once, in the constructor. A non-empty skip means there is no server, and the
    // constructor then builds nothing, leaving data, service and failure empty.
    ServerState state;
    // Holds both database files and the classifier TSV. It lives as long as the function-local
    // static in server(), so the files last for the whole run.
    QTemporaryDir dir;
    QString data, service;
    // Empty when the build succeeded. Otherwise it holds the first DbError's message and
    // statement, and REQUIRE_SERVER turns it into a failed assertion in every case that needs the
    // server.
    QString failure;

    // Every connection in this file is made through here, so all of them reach the host and port
    // the test run started. Only the database path and login vary.
    FirebirdTarget target(const QString &database, const QString &user, const QString &password) const {
        FirebirdTarget t;
        t.host = state.host;
        t.port = state.port;
        t.database = database;
        t.user = user;
        t.password = password;
        return t;
    }
    // The server's administrator, with the password from the server state. It is used to build,
    // create users, grant and revoke, and for the upgrade via the terminal command.
    FirebirdTarget sysdba(const QString &database) const {
        return target(database, QStringLiteral("SYSDBA"), state.password);
    }

    // Runs in order: write the TSV, build the working database, build the reference database,
    // create the users through one SYSDBA connection, then grant the role per database. Users
    // belong to the server, so they are created once. Grants belong to each database, hence the
    // second loop.
    ServerDatabases() : state(readServerState()) {
        // No server: the object stays empty, and every REQUIRE_SERVER skips with the state's
        // reason.
        if (!state.skip.isEmpty()) return;
        try {
            // The server process writes the files.
            QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
            // Both files go in the temporary directory, so a later run builds fresh databases
            // rather than reusing old ones.
            data = dir.filePath(QStringLiteral("2TP_DATA.FDB"));
            service = dir.filePath(QStringLiteral("2TP_SERVICE.FDB"));
            // A header line and two tab-separated rows, handed to buildReferenceDatabase along
            // with the source tree's data folder.
            const QString fkko = dir.filePath(QStringLiteral("fkko.tsv"));
            QFile f(fkko);
            // A local file error is reported through the same DbError path as a server error, so
            // it ends up in failure too.
            if (!f.open(QIODevice::WriteOnly)) throw DbError(QStringLiteral("cannot write ") + fkko);
            f.write("code\tname\tlink\n"
                    "4 02 110 01 62 4\tспецодежда из хлопчатобумажного волокна\t\n"
                    "7 33 100 01 72 4\tмусор от офисных помещений\t\n");
            f.close();
            // Built by SYSDBA, so SYSDBA owns them. A and B reach them only through the granted
            // role, which is the situation the tests exercise.
            buildWorkingDatabase(sysdba(data));
            buildReferenceDatabase(sysdba(service), QStringLiteral(VALDOR_SOURCE_DIR "/data"), fkko);
            const QString admin = QStringLiteral("server-admin");
            OpenFailure openFailure;
            // openFirebird reports failure by returning false and filling openFailure. It is
            // rethrown here so the catch below records it.
            if (!openFirebird(admin, sysdba(data), &openFailure))
                throw DbError(openFailure.summary, openFailure.engine);
            // "create or alter" resets the password of a user that already exists on the server.
            // Without it, a second run against the same server would fail at this step. The
            // password goes through quoteSqlText; the user names are inserted as they stand.
            for (const char *user : {kUserA, kUserB, kUserWithoutRole})
                execSql(QSqlDatabase::database(admin),
                        QStringLiteral("create or alter user %1 password %2")
                            .arg(QLatin1String(user), quoteSqlText(QLatin1String(kPassword))));
            closeFirebird(admin);
            // The same admin connection name is reused. Each pass closes it before the next opens
            // it.
            for (const QString &database : {data, service}) {
                if (!openFirebird(admin, sysdba(database), &openFailure))
                    throw DbError(openFailure.summary, openFailure.engine);
                // The third user is left out here. AUserWithoutTheRoleIsRefusedAndToldWhatToAsk
                // depends on that, and it revokes the grant it adds.
                for (const char *user : {kUserA, kUserB})
                    execSql(QSqlDatabase::database(admin),
                            QStringLiteral("grant %1 to %2")
                                .arg(QLatin1String(kServedRole), QLatin1String(user)));
                closeFirebird(admin);
            }
        } catch (const DbError &e) {
            failure = e.message() + QLatin1Char(' ') + e.statement();
        }
    }
};

// A function-local static: built on the first call from any case and shared by all cases after it.
// Rows inserted by one case stay for the next, which is why names below carry a fresh UUID.
ServerDatabases &server() {
    static ServerDatabases databases;
    return databases;
}

// Skips first, then asserts. Both GTEST_SKIP and ASSERT leave only the function they appear in, so
// a SetUp that calls a base SetUp containing this must check IsSkipped or HasFailure itself, as
// LiveApp does.
#define REQUIRE_SERVER()                                                                                     \
    do {                                                                                                     \
        if (!server().state.skip.isEmpty()) GTEST_SKIP() << server().state.skip.toStdString();               \
        ASSERT_TRUE(server().failure.isEmpty()) << server().failure.toStdString();                           \
    } while (false)

void writeServerSettings(const QString &dir, int port, const QString &data, const QString &service) {
    IniFile ini;
    ini.setValue(QStringLiteral("Database"), QStringLiteral("Server"),
                 server().state.host + (port > 0 ? QStringLiteral("/") + QString::number(port) : QString()));
    ini.setValue(QStringLiteral("Database"), QStringLiteral("Data"), data);
    ini.setValue(QStringLiteral("Database"), QStringLiteral("Service"), service);
    // A failed save marks the case failed, but the ASSERT returns only from this helper; the
    // caller goes on.
    ASSERT_TRUE(ini.save(QDir(dir).filePath(QStringLiteral("settings.ini"))));
}
} // namespace

// --- connecting -------------------------------------------------------------------------------

TEST(ServerConnect, FailuresSayWhatFailedAndLeaveNothingOpen) {
    REQUIRE_SERVER();
    const ServerState &s = server().state;
    // Never created. The last check of each case shows that a failed open does not create a
    // missing database file.
    const QString none = server().dir.filePath(QStringLiteral("NONE.FDB"));
    // One failing configuration: a label for SCOPED_TRACE, the port, both database paths, the
    // password, and the fragment of the expected summary.
    struct Case {
        const char *what;
        int port;
        QString data, service;
        const char *password;
        const char *summary;
    } cases[] = {
        {"wrong password", s.port, server().data, server().service, "wrong",
         "не принял имя пользователя или пароль"},
        {"nothing listens on the port", 1, server().data, server().service, kPassword, "недоступен"},
        {"no such database", s.port, none, server().service, kPassword, "не найдена база данных"},
        {"reference database missing", s.port, server().data, none, kPassword, "не найдена база данных"},
    };
    // Each case changes exactly one thing from a working setup. For example, the port-1 case keeps
    // the right password, so only the unreachable port can cause the failure.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh program folder per case, so settings from one case never reach the next.
        QTemporaryDir program;
        writeServerSettings(program.path(), c.port, c.data, c.service);
        Databases databases;
        databases.configure(program.path());
        // The Server entry written above is what the configured Databases must treat as served.
        ASSERT_TRUE(databases.served());
        // Always user A. Only the password and the places the settings point to vary.
        databases.setLogin(QLatin1String(kUserA), QLatin1String(c.password));
        OpenFailure failure;
        EXPECT_FALSE(databases.openDatabases(program.path(), &failure));
        EXPECT_TRUE(failure.summary.contains(QString::fromUtf8(c.summary))) << failure.summary.toStdString();
        // The summary is checked for the password too. In the wrong-password case that is the
        // literal "wrong".
        EXPECT_FALSE(failure.summary.contains(QLatin1String(c.password)));
        // Neither connection stays open, even when only the reference database is missing and the
        // working one could have been reached.
        EXPECT_FALSE(databases.dataConnected());
        EXPECT_FALSE(databases.serviceConnected());
        EXPECT_FALSE(QFileInfo::exists(none));
    }
}

TEST(ServerConnect, AUserWithoutTheRoleIsRefusedAndToldWhatToAsk) {
    REQUIRE_SERVER();
    OpenFailure failure;
    const QString name = QStringLiteral("without-role");
    // The third user exists on the server but has no role on this database, so the open is
    // refused.
    EXPECT_FALSE(openFirebird(
        name, server().target(server().data, QLatin1String(kUserWithoutRole), QLatin1String(kPassword)),
        &failure));
    // No connection is left registered under the name after a refusal, so the same name can be
    // opened again below.
    EXPECT_FALSE(QSqlDatabase::contains(name));
    // The summary names the missing role and gives the exact grant statement an administrator must
    // run for this user.
    EXPECT_TRUE(failure.summary.contains(QStringLiteral("нет роли VALDOR_USER")))
        << failure.summary.toStdString();
    EXPECT_TRUE(failure.summary.contains(QStringLiteral("grant VALDOR_USER to VALDOR_TEST_C")));
    // With the role the same user works with the register.
    ASSERT_TRUE(openFirebird(name, server().sysdba(server().data), &failure));
    execSql(QSqlDatabase::database(name), QStringLiteral("grant VALDOR_USER to VALDOR_TEST_C"));
    closeFirebird(name);
    ASSERT_TRUE(openFirebird(
        name, server().target(server().data, QLatin1String(kUserWithoutRole), QLatin1String(kPassword)),
        &failure))
        << failure.summary.toStdString();
    // Reading a table proves the role's rights reach the register, not just the login.
    EXPECT_NO_THROW(
        selectValue(QSqlDatabase::database(name), QStringLiteral("select count(*) from Organizations")));
    closeFirebird(name);
    ASSERT_TRUE(openFirebird(name, server().sysdba(server().data), &failure));
    // Revoking restores the shared database's state for every later case, which expects the third
    // user to be without the role.
    execSql(QSqlDatabase::database(name), QStringLiteral("revoke VALDOR_USER from VALDOR_TEST_C"));
    closeFirebird(name);
}

TEST(ServerConnect, ADatabaseMadeBeforeTheRoleStaysOpenUntilTheBuilderPutsItUnderTheRole) {
    REQUIRE_SERVER();
    // As an earlier version made it: no role, the tables granted to every user.
    const QString old = server().dir.filePath(QStringLiteral("OLD_DATA.FDB"));
    buildWorkingDatabase(server().sysdba(old));
    const QString admin = QStringLiteral("old-admin");
    OpenFailure failure;
    ASSERT_TRUE(openFirebird(admin, server().sysdba(old), &failure));
    // Dropping the role and granting the table to PUBLIC reproduces the earlier layout. Only
    // ORGANIZATIONS is granted, and it is the only table the user then reads.
    execSql(QSqlDatabase::database(admin), QStringLiteral("drop role VALDOR_USER"));
    execSql(QSqlDatabase::database(admin), QStringLiteral("grant all on ORGANIZATIONS to public"));
    closeFirebird(admin);
    const QString name = QStringLiteral("old-user");
    const FirebirdTarget user =
        server().target(old, QLatin1String(kUserWithoutRole), QLatin1String(kPassword));
    // With no role in the database, the role check has nothing to demand, and the user without the
    // role opens it.
    ASSERT_TRUE(openFirebird(name, user, &failure)) << failure.summary.toStdString();
    EXPECT_NO_THROW(
        selectValue(QSqlDatabase::database(name), QStringLiteral("select count(*) from Organizations")));
    closeFirebird(name);

    // The builder's step, run as SYSDBA. Afterwards the same target is refused with the same
    // message as a database built with the role.
    restrictToRole(server().sysdba(old));
    EXPECT_FALSE(openFirebird(name, user, &failure));
    EXPECT_TRUE(failure.summary.contains(QStringLiteral("нет роли VALDOR_USER")))
        << failure.summary.toStdString();
    ASSERT_TRUE(openFirebird(admin, server().sysdba(old), &failure));
    // Reads the system privilege table as SYSDBA. Zero PUBLIC rows on ORGANIZATIONS means
    // restrictToRole withdrew the public grant, not just added the role.
    EXPECT_EQ(
        selectValue(QSqlDatabase::database(admin),
                    QStringLiteral("select count(*) from rdb$user_privileges where rdb$user = 'PUBLIC' and "
                                   "rdb$relation_name = 'ORGANIZATIONS'"))
            .toInt(),
        0);
    closeFirebird(admin);
}

TEST(ServerConnect, AnOldRegisterIsUpgradedByTheAdministratorAndANewerOneRefused) {
    REQUIRE_SERVER();
    // A register of an earlier release, under the role, as the administrator keeps it.
    const QString old = server().dir.filePath(QStringLiteral("V1_DATA.FDB"));
    createFirebirdDatabase(server().sysdba(old));
    const QString admin = QStringLiteral("v1-admin");
    OpenFailure failure;
    ASSERT_TRUE(openFirebird(admin, server().sysdba(old), &failure)) << failure.summary.toStdString();
    // The schema is created before the rows are loaded. Both go through the SYSDBA connection
    // before the database is put under the role.
    runSqlScript(QSqlDatabase::database(admin), oldregister::readScript("data_schema.sql"));
    runSqlScript(QSqlDatabase::database(admin), oldregister::readScript("rows.sql"));
    closeFirebird(admin);
    // The role is then granted to A and B on this file, as the constructor does for the shared
    // databases.
    restrictToRole(server().sysdba(old));
    ASSERT_TRUE(openFirebird(admin, server().sysdba(old), &failure));
    for (const char *user : {kUserA, kUserB})
        execSql(QSqlDatabase::database(admin),
                QStringLiteral("grant %1 to %2").arg(QLatin1String(kServedRole), QLatin1String(user)));
    closeFirebird(admin);

    QTemporaryDir program;
    // The program folder points at the old working file but keeps the shared reference database.
    writeServerSettings(program.path(), server().state.port, old, server().service);
    // The display name of the server and file, taken from a target with an empty login. The engine
    // part of a failure must begin with it, so a user can tell which database was refused.
    const QString shownAs = server().target(old, {}, {}).displayName();
    // A fresh Databases on each call, so no state carries over between attempts. Every open made
    // by a role user also asserts that no upgrade notice was produced.
    const auto open = [&](const char *user, OpenFailure *why) {
        Databases databases;
        databases.configure(program.path());
        databases.setLogin(QLatin1String(user), QLatin1String(kPassword));
        const bool opened = databases.openDatabases(program.path(), why);
        EXPECT_TRUE(databases.takeUpgradeNotice().isEmpty())
            << "a served upgrade is only the administrator's";
        return opened;
    };
    // A user of the role may not change the schema: told who may, nothing changed.
    EXPECT_FALSE(open(kUserA, &failure));
    EXPECT_TRUE(
        failure.summary.startsWith(QStringLiteral("Рабочая база данных на сервере создана предыдущей версией "
                                                  "программы (версия схемы 1) и не обновлена")))
        << failure.summary.toStdString();
    EXPECT_TRUE(failure.engine.startsWith(shownAs)) << failure.engine.toStdString();

    // The administrator's terminal command upgrades it; every user of the role then reads it.
    qputenv("ISC_USER", "SYSDBA");
    qputenv("ISC_PASSWORD", server().state.password.toUtf8());
    QString out, err;
    QTextStream o(&out), e(&err);
    // The list command opens the databases like any other command. The clock lambda supplies the
    // current time. Output and errors are collected in the two strings.
    const int status = cli::run(
        {QStringLiteral("list")}, program.path(), [] { return QDateTime::currentDateTime(); }, o, e);
    qunsetenv("ISC_USER");
    qunsetenv("ISC_PASSWORD");
    ASSERT_EQ(status, cli::Written) << err.toStdString();
    // The upgrade notice goes to the error stream, naming versions 1 and schema::currentVersion().
    // The listing on the output shows an organization from the old rows.
    EXPECT_EQ(err, QStringLiteral("Рабочая база данных обновлена с версии схемы 1 до версии %1.\n")
                       .arg(schema::currentVersion()));
    EXPECT_TRUE(out.contains(QStringLiteral("ООО \"Водоканал\"")));
    // After the administrator's upgrade, user B, who never opened this file before, opens it
    // without being refused.
    EXPECT_TRUE(open(kUserB, &failure)) << failure.summary.toStdString() << failure.engine.toStdString();

    ASSERT_TRUE(openFirebird(admin, server().sysdba(old), &failure));
    // Redefining the SCHEMA_VERSION view to answer currentVersion() + 1 makes the file look like
    // it came from a newer release.
    execSql(QSqlDatabase::database(admin),
            QStringLiteral("create or alter view SCHEMA_VERSION (VERSION) as select %1 from RDB$DATABASE")
                .arg(schema::currentVersion() + 1));
    closeFirebird(admin);
    EXPECT_FALSE(open(kUserA, &failure));
    // The refusal text is exactly what schema::newerMessage builds for this display name and
    // version.
    EXPECT_EQ(failure.summary, schema::newerMessage(shownAs, schema::currentVersion() + 1));
}

TEST(ServerConnect, TheMonitorTellsWhetherTransactionsHaveTheServedParameters) {
    REQUIRE_SERVER();
    OpenFailure failure;
    const QString served = QStringLiteral("served-parameters");
    // User A on the served data database. An empty problem text means the transaction parameters
    // this test checks are the served ones.
    ASSERT_TRUE(openFirebird(
        served, server().target(server().data, QLatin1String(kUserA), QLatin1String(kPassword)), &failure));
    EXPECT_EQ(transactionParametersProblem(QSqlDatabase::database(served)), QString());
    closeFirebird(served);
    // A connection whose transactions keep the engine's defaults (snapshot, waiting without
    // limit), as a served one would where the stand-in is not used, is named.
    QTemporaryDir dir;
    // A local file, not on the server: created and opened by path only, without a target or
    // failure record.
    const QString file = dir.filePath(QStringLiteral("defaults.fdb"));
    createFirebirdDatabase(file);
    const QString plain = QStringLiteral("engine-defaults");
    ASSERT_TRUE(openFirebird(plain, file));
    const QString problem = transactionParametersProblem(QSqlDatabase::database(plain));
    // Both parameters are checked in the text, so each deviation is named in the problem, not just
    // one of them.
    EXPECT_TRUE(problem.contains(QStringLiteral("режим изоляции 1"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QStringLiteral("ожидание блокировки -1"))) << problem.toStdString();
    closeFirebird(plain);
}

class ServerApp : public AppFixture {
protected:
    // If REQUIRE_SERVER skips or fails, it leaves before AppFixture::SetUp, so the fixture is
    // never built. Otherwise the settings are written into the fixture's folder before any case
    // connects.
    void SetUp() override {
        REQUIRE_SERVER();
        AppFixture::SetUp();
        writeServerSettings(t.dir(), server().state.port, server().data, server().service);
    }
    // The login dialog, scripted: each call takes the next password; none left cancels.
    QStringList passwords;
    // One entry per dialog shown. Its size counts how often the program asked.
    QStringList askedServers;
    // Must be called before connectDatabases. The user is always A. An empty password list answers
    // as a cancelled dialog, returning false.
    void scriptLogin() {
        t.env.login = [this](QWidget *, const QString &address, QString &user, QString &password) {
            askedServers << address;
            if (passwords.isEmpty()) return false;
            user = QLatin1String(kUserA);
            password = passwords.takeFirst();
            return true;
        };
    }
};

TEST_F(ServerApp, LoginAgainAfterAWrongPasswordThenRunsTheStartupChecks) {
    scriptLogin();
    // The first attempt fails and the second succeeds. The single box answer acknowledges the
    // error shown in between.
    passwords = {QStringLiteral("wrong"), QLatin1String(kPassword)};
    t.boxes.answers = {QMessageBox::Ok};
    connectDatabases();
    // Exactly one message box, the critical one for the refused login. The dialog was shown twice,
    // once per password.
    ASSERT_EQ(t.boxes.shown.size(), 1);
    EXPECT_TRUE(t.boxes.shown[0].text.contains(QStringLiteral("не принял имя пользователя или пароль")));
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Critical);
    EXPECT_EQ(askedServers.size(), 2);
    ASSERT_TRUE(databases().dataConnected());
    ASSERT_TRUE(databases().serviceConnected());
    EXPECT_TRUE(databases().organizations()->isOpen());
    // The start-up checks recorded the program's version in the served database.
    EXPECT_GE(count(QStringLiteral("select count(*) from FILES")), 1);
    // The user name is remembered, the password is not.
    QFile settings(t.file(QStringLiteral("settings.ini")));
    // The settings file in the fixture's folder, rewritten by the program after the login
    // succeeded.
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(settings.readAll());
    EXPECT_TRUE(text.contains(QLatin1String(kUserA)));
    EXPECT_FALSE(text.contains(QLatin1String(kPassword)));
    // A served program never installs a delivered reference database.
    EXPECT_FALSE(QFileInfo::exists(t.file(QStringLiteral("2TP_SERVICE.FDB.old"))));
}

TEST_F(ServerApp, CancelledLoginLeavesTheProgramUnconnected) {
    // No passwords are scripted, so the first dialog answers as cancelled.
    scriptLogin();
    connectDatabases();
    // Asked once, with no error box: a cancel is not reported as a failure.
    EXPECT_EQ(askedServers.size(), 1);
    EXPECT_FALSE(databases().dataConnected());
    EXPECT_TRUE(t.boxes.shown.isEmpty());
}

TEST_F(ServerApp, TheRequisitesDialogNamesAFieldAnotherWorkstationChangedAndKeepsTheTypedText) {
    scriptLogin();
    // One correct password, so the program logs in at the first dialog.
    passwords = {QLatin1String(kPassword)};
    connectDatabases();
    ASSERT_TRUE(databases().dataConnected());
    // The other workstation: user B on a connection of its own.
    const QString other = QStringLiteral("workstation-b");
    OpenFailure failure;
    ASSERT_TRUE(openFirebird(
        other, server().target(server().data, QLatin1String(kUserB), QLatin1String(kPassword)), &failure));
    const QSqlDatabase b = QSqlDatabase::database(other);
    // The UUID keeps the name unique in the shared database, so highlight finds only this row.
    const QString name = QStringLiteral("ООО «Диалог» ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The key comes from the insert's returning clause, read through selectValue.
    const int key =
        selectValue(
            b,
            QStringLiteral("insert into Organizations (Name, SName, PhoneNumber) values (?, 'Диалог', "
                           "'10-10') returning \"_ID_ORG\""),
            {name})
            .toInt();
    // Reopening the organizations table makes the program read the row B just inserted. Then the
    // row is highlighted and chosen.
    databases().organizations()->close();
    databases().organizations()->open();
    highlight(name);
    manager().chooseOrg();
    ASSERT_EQ(sel().orgId(), key);

    // The dialog is built before B's update, so it holds the values it was opened with ('Диалог',
    // '10-10').
    OrgRequisitesDialog d(t.env, databases(), sel());
    // B changes the short name and the phone. A changes the short name and the director and leaves
    // the phone alone.
    execSql(b,
            QStringLiteral("update Organizations set SName = 'Диалог B', PhoneNumber = '20-20' where "
                           "\"_ID_ORG\" = ?"),
            {key});
    d.shortNameEdit->setText(QStringLiteral("Диалог A"));
    d.directorEdit->setText(QStringLiteral("Иванов И. И."));
    // The first save shows two boxes: one about gaps in the requisites, answered Yes, and then the
    // conflict, answered Ok.
    t.boxes.answers = {QMessageBox::Yes, QMessageBox::Ok}; // the requisites' gaps, then the conflict
    d.acceptButton->click();
    // The second box names the short-name field with B's value. The dialog stays open, A's typed
    // text stays, and nothing of A's reaches the server.
    ASSERT_EQ(t.boxes.shown.size(), 2);
    EXPECT_TRUE(t.boxes.shown[1].text.contains(QStringLiteral("Краткое наименование: «Диалог B»")))
        << t.boxes.shown[1].text.toStdString();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.shortNameEdit->text(), QStringLiteral("Диалог A"));
    // Reads what the server holds through B's connection, for one column of this organization.
    const auto stored = [&](const char *column) {
        return selectValue(b,
                           QStringLiteral("select %1 from Organizations where \"_ID_ORG\" = ?")
                               .arg(QLatin1String(column)),
                           {key})
            .toString();
    };
    EXPECT_EQ(stored("SNAME"), QStringLiteral("Диалог B"));
    EXPECT_EQ(stored("DIRECTOR"), QString());
    // Saved again: A's typed values go in; B's phone, which A never touched, stays.
    t.boxes.answers = {QMessageBox::Yes};
    d.acceptButton->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(stored("SNAME"), QStringLiteral("Диалог A"));
    EXPECT_EQ(stored("DIRECTOR"), QStringLiteral("Иванов И. И."));
    // B's phone survives the save because A's dialog never changed that field.
    EXPECT_EQ(stored("PHONENUMBER"), QStringLiteral("20-20"));
    closeFirebird(other);
}

// --- live changes ------------------------------------------------------------------------------

namespace {
// The program of workstation A, logged in and showing one object of a fresh organization, and
// workstation B as a connection of its own that stores what another program would.
class LiveApp : public ServerApp {
protected:
    // ServerApp::SetUp can skip or fail and return early. This guard keeps this SetUp from going
    // on in that case.
    void SetUp() override {
        ServerApp::SetUp();
        if (IsSkipped() || HasFailure()) return;
        scriptLogin();
        passwords = {QLatin1String(kPassword)};
        connectDatabases();
        ASSERT_TRUE(databases().dataConnected());
        OpenFailure failure;
        // B's connection is opened once here and closed in TearDown. insert() and b() reach it by
        // the name kOther.
        ASSERT_TRUE(openFirebird(
            kOther, server().target(server().data, QLatin1String(kUserB), QLatin1String(kPassword)),
            &failure));
        const QString name =
            QStringLiteral("ООО «Живые» ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The organization, a 2026 year, an object and three waste rows are all inserted through
        // B, under a fresh UUID name.
        org = insert(QStringLiteral("insert into Organizations (Name) values (?) returning \"_ID_ORG\""),
                     {name});
        year = insert(
            QStringLiteral("insert into Years (ID_ORG, \"YEAR\") values (?, 2026) returning \"_ID_YEAR\""),
            {org});
        object = insert(QStringLiteral("insert into OBJECTS (ID_YEAR, NAME) values (?, 'Цех') returning "
                                       "\"_ID_OBJECT\""),
                        {year});
        // Each row gets DANGERCLASS 4 and a GARBAGEFORPERIOD of 1. The footer totals checked later
        // build on these numbers.
        for (const char *waste : {"первые", "вторые", "третьи"})
            rows << insert(
                QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, DANGERCLASS, "
                               "GARBAGEFORPERIOD, GARBAGEFROMOTHERORGIMPORT) values (?, ?, ?, ?, 4, 1, 0) "
                               "returning \"_ID_2TP\""),
                {org, year, object, QString::fromUtf8(waste)});
        // Reopening the organizations makes the program see the new organization. Choosing it and
        // then the object opens the yearly table with the three rows.
        databases().organizations()->close();
        databases().organizations()->open();
        highlight(name);
        manager().chooseOrg();
        sel().setObject(object);
        ASSERT_EQ(table().count(), 3);
        // Opening stored the rows' computed graphs: their echo is heard before B starts.
        QTest::qWait(3 * LiveChanges::kPauseMs);
    }
    // B's connection is closed before the base teardown.
    void TearDown() override {
        closeFirebird(kOther);
        ServerApp::TearDown();
    }
    static constexpr const char *kOther = "live-b";
    static constexpr int kGeneratedColumn = 8; // the grid's column of graph 2
    // The false argument asks for the registered connection without opening it. The connection
    // opened in SetUp is returned as it stands.
    QSqlDatabase b() const { return QSqlDatabase::database(QLatin1String(kOther), false); }
    // Runs a statement with a returning clause on B's connection and gives back the returned key
    // as an int.
    int insert(const QString &sql, const QVariantList &values) {
        return selectValue(b(), sql, values).toInt();
    }
    YearTable &table() { return sel().yearTable(); }
    // The program's own event loop until what B committed has been read again (the server tells
    // A at once; the bound only keeps a broken delivery from hanging the run).
    bool followed() {
        // The spy is attached before waiting, so an application that happens during the wait is
        // counted. The wait ends when at least one application happened and nothing is pending, or
        // after 5000 ms with false.
        LiveChanges &live = sel().liveChanges();
        QSignalSpy applied(&live, &LiveChanges::applied);
        return QTest::qWaitFor([&] { return applied.count() > 0 && !live.hasPending(); }, 5000);
    }
    // graphs.value(1) is graph 2, the column kGeneratedColumn points at. Graph n sits at index n -
    // 1, as graph 15 at value(14) below.
    double generated(int index) { return table().row(index).graphs.value(1); }
    int org = 0, year = 0, object = 0;
    QList<int> rows;
};
} // namespace

TEST_F(LiveApp, WasteRowsStoredElsewhereAppearRowByRowWithoutReopening) {
    // EXPECT_EQ on the lists also checks the order: requisites, years, objects, waste, quarters,
    // all for this one organization.
    EXPECT_EQ(sel().liveChanges().subscribed(),
              (QStringList{LiveChanges::eventName(org, LiveChanges::Topic::Requisites),
                           LiveChanges::eventName(org, LiveChanges::Topic::Years),
                           LiveChanges::eventName(org, LiveChanges::Topic::Objects),
                           LiveChanges::eventName(org, LiveChanges::Topic::Waste),
                           LiveChanges::eventName(org, LiveChanges::Topic::Quarters)}));
    DataGrid *grid = mf().yearGrid().grid();
    // Row 2 (the third row), column 3. The cursor is expected to stay on that row after row 1 is
    // deleted.
    grid->setCurrentCell(2, 3);
    // A model reset would mean the table was reread whole. The case expects row-by-row changes
    // only.
    QSignalSpy resets(&table(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(&table(), &QAbstractItemModel::dataChanged);

    // B updates the first row, deletes the second and adds a fourth, so the count goes 3 - 1 + 1 =
    // 3.
    execSql(b(), QStringLiteral("update \"2TP\" set GARBAGEFORPERIOD = 5 where \"_ID_2TP\" = ?"), {rows[0]});
    execSql(b(), QStringLiteral("delete from \"2TP\" where \"_ID_2TP\" = ?"), {rows[1]});
    // The new row sets no GARBAGEFORPERIOD, so the class IV footer of 6 comes from 5 (updated row)
    // + 1 (third row).
    execSql(
        b(),
        QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, DANGERCLASS) values (?, ?, ?, "
                       "'четвертые', 4)"),
        {org, year, object});
    ASSERT_TRUE(followed());
    ASSERT_EQ(table().count(), 3);
    EXPECT_EQ(generated(0), 5);
    EXPECT_EQ(table().rowOfId(rows[1]), -1);
    // The names are collected to show that the inserted row is present, not just that the count is
    // right.
    QStringList names;
    for (const WasteRow &row : table().rows())
        names << row.name;
    EXPECT_EQ(names.size(), 3);
    EXPECT_TRUE(names.contains(QStringLiteral("четвертые"))) << names.join(u',').toStdString();
    EXPECT_EQ(resets.count(), 0) << "read row by row, not reset";
    // The cursor stays on the row it was on (the third row, now the second).
    EXPECT_EQ(grid->currentSourceRow(), table().rowOfId(rows[2]));
    // The footers follow: 5 + 1 of class IV.
    EXPECT_EQ(table().totals()[3].value(1), 6);

    // A's own store comes back as an event: nothing on the screen changes for it.
    WasteRow mine = table().row(0);
    // A stores through its own table. changed is cleared after the store, so only the echo of that
    // store can add to it.
    mine.graphs.set(1, 7);
    ASSERT_TRUE(table().store(0, mine).isStored());
    changed.clear();
    ASSERT_TRUE(followed());
    // No dataChanged for the echo: the value 7 was already on screen from A's own store.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(generated(0), 7);
}

TEST_F(LiveApp, ARowBeingEditedKeepsTheTypedValueAndFollowsWhenTheEditEnds) {
    DataGrid *grid = mf().yearGrid().grid();
    // The window must be active for the F2 key click to start an edit in the grid and give focus
    // to the editor.
    mf().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mf()));
    grid->setFocus();
    // Row 0 in graph 2's column. The typed 9 is not yet stored when B writes.
    grid->setCurrentCell(0, kGeneratedColumn);
    QTest::keyClick(grid->tableView(), Qt::Key_F2);
    ASSERT_TRUE(grid->isEditing());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("9"));

    // B changes the edited row (another field, one no computed graph uses) and the next row.
    execSql(b(), QStringLiteral("update \"2TP\" set GARBAGEFROMOTHERORGIMPORT = 3 where \"_ID_2TP\" = ?"),
            {rows[0]});
    execSql(b(), QStringLiteral("update \"2TP\" set GARBAGEFORPERIOD = 4 where \"_ID_2TP\" = ?"), {rows[1]});
    // One wait covers both rows: the second follows now, and the edited one is marked stale
    // instead.
    ASSERT_TRUE(followed());
    EXPECT_EQ(generated(1), 4) << "a row not being edited follows at once";
    // Index 3 still shows 0 on the edited row. B's 3 arrives only after the edit ends.
    EXPECT_EQ(table().row(0).graphs.value(3), 0) << "the edited one waits";
    EXPECT_TRUE(table().staleEditedRow());
    ASSERT_TRUE(grid->isEditing());
    EXPECT_EQ(editor->text(), QStringLiteral("9"));

    // Enter stores the typed value; then the row is read again with B's value beside it.
    QTest::keyClick(editor, Qt::Key_Return);
    // Enter stores the typed 9. Then the stale row is reread and staleEditedRow clears, with A's 9
    // and B's 3 both in the row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !table().staleEditedRow(); }, 5000));
    EXPECT_EQ(generated(0), 9);
    EXPECT_EQ(table().row(0).graphs.value(3), 3);

    // The same field changed by both: A's store is refused as a conflict and shows B's value.
    execSql(b(), QStringLiteral("update \"2TP\" set GARBAGEFORPERIOD = 11 where \"_ID_2TP\" = ?"), {rows[2]});
    // A copy of row 2 taken before A has heard B's update, so it still carries the old value of
    // graph 2.
    WasteRow stale = table().row(2);
    stale.graphs.set(1, 12);
    const StoreResult result = table().store(2, stale);
    // The refused store leaves B's 11 in the table at once, without waiting for the event. The
    // later wait shows the event does not change it again.
    EXPECT_EQ(result.outcome, StoreResult::Outcome::ChangedElsewhere);
    EXPECT_EQ(generated(2), 11);
    ASSERT_TRUE(followed());
    EXPECT_EQ(generated(2), 11);
}

// Workstation B is the real program in a process of its own: its terminal commands write the
// object's report and load it back, which replaces the object's rows.
TEST_F(LiveApp, RowsTheRealProgramReplacesInAnotherProcessAppearHere) {
    // The requisites a report needs, and an authority that still acts.
    const QString authority = actingAuthority();
    // All requisites are written by B, so A follows them through live changes before the other
    // process starts.
    execSql(b(),
            QStringLiteral("update Organizations set SName = 'Живые', INN = '7707083893', KPP = '773601001' "
                           "where \"_ID_ORG\" = ?"),
            {org});
    execSql(
        b(),
        QStringLiteral("update Years set OKATO = '45286590000', ADDJ_INDEX = 101000, ADDRESS = 'г. Москва', "
                       "ADDJ_STREET = 'ул. Тверская, 1', ROSPRIR = ?, OKVED = '36.00', COMPILEDFORMPOST = "
                       "'Эколог', COMPILEDFORMNAME = 'Иванова А. А.', COMPILERPHONE = '+7 495 000-00-00', "
                       "DOCUMENTDATE = '2027-03-01' where \"_ID_YEAR\" = ?"),
        {authority, year});
    execSql(
        b(),
        QStringLiteral("update OBJECTS set ADDRESS = 'г. Москва', OKATO = '45286590000', OKTMO = '45382000' "
                       "where \"_ID_OBJECT\" = ?"),
        {object});
    // Every row of the object gets the same code and class 1.
    execSql(b(),
            QStringLiteral("update \"2TP\" set FKKO = '47110101521', DANGERCLASS = 1 where ID_OBJECT = ?"),
            {object});
    // Waiting here clears A's pending changes, so the later wait counts only what the other
    // process does.
    ASSERT_TRUE(followed());
    const QTemporaryDir folder;
    // The executable is copied into its own folder with a settings.ini beside it, pointing at the
    // shared server.
    const QString program = QDir(folder.path()).filePath(QStringLiteral("valdor2tp"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VALDOR_EXECUTABLE), program));
    writeServerSettings(folder.path(), server().state.port, server().data, server().service);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing the display variables leaves the child process no display to reach. It runs as a
    // terminal program.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    // The child logs in as B through Firebird's variables, as
    // TerminalCommandsTakeTheLoginFromFirebirdsVariables shows the commands do.
    environment.insert(QStringLiteral("ISC_USER"), QLatin1String(kUserB));
    environment.insert(QStringLiteral("ISC_PASSWORD"), QLatin1String(kPassword));
    process.setProcessEnvironment(environment);
    // Waits up to 60 seconds and expects exit code 0, showing stderr otherwise. It returns trimmed
    // stdout; for export-xml that is the report's path.
    const auto runProgram = [&](const QStringList &args) {
        process.start(program, args);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    const QString report =
        runProgram({QStringLiteral("export-xml"), QStringLiteral("--org"), QString::number(org),
                    QStringLiteral("--year"), QStringLiteral("2026"), QStringLiteral("--object"),
                    QString::number(object), QStringLiteral("--yes")});
    ASSERT_TRUE(QFile::exists(report)) << report.toStdString();
    // Attached before the import, so a reset caused by it would be counted.
    QSignalSpy resets(&table(), &QAbstractItemModel::modelReset);
    runProgram({QStringLiteral("import-xml"), report, QStringLiteral("--yes")});

    // The rows are B's new ones, read row by row: the same wastes under new keys.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return table().count() == 3 && table().rowOfId(rows[0]) == -1 &&
                   !sel().liveChanges().hasPending();
        },
        5000));
    // No original key remains: every shown row is one of the rows the import created.
    for (const WasteRow &row : table().rows())
        EXPECT_FALSE(rows.contains(row.id));
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(LiveApp, RequisitesYearsAndObjectsFollowAndOnlyTheShownOrganizationIsHeard) {
    // A change to the organization's own row follows into the selection's name.
    execSql(b(), QStringLiteral("update Organizations set Name = 'ООО «Новое имя»' where \"_ID_ORG\" = ?"),
            {org});
    ASSERT_TRUE(followed());
    EXPECT_EQ(sel().orgName(), QStringLiteral("ООО «Новое имя»"));

    // An object added by B is found in the program's table of all objects after following.
    const int added =
        insert(QStringLiteral("insert into OBJECTS (ID_YEAR, NAME) values (?, 'Склад') returning "
                              "\"_ID_OBJECT\""),
               {year});
    ASSERT_TRUE(followed());
    EXPECT_TRUE(databases().allObjects()->locate(QStringLiteral("_ID_OBJECT"), added));

    // The change is checked in the year table's current record.
    execSql(b(), QStringLiteral("update Years set PhoneNumber = '30-30' where \"_ID_YEAR\" = ?"), {year});
    ASSERT_TRUE(followed());
    EXPECT_EQ(databases().years()->value(QStringLiteral("PHONENUMBER")).toString(), QStringLiteral("30-30"));

    // The quarterly table of the quarter shown.
    execSql(
        b(),
        QStringLiteral("insert into \"2TP_QUARTERS\" (ID_ORG, ID_YEAR, QUARTER, NAME, DANGERCLASS) values "
                       "(?, ?, 1, 'квартальные', 4)"),
        {org, year});
    // The quarterly table the selection shows has only the row B inserted for quarter 1.
    ASSERT_TRUE(followed());
    ASSERT_EQ(sel().quarterTable().count(), 1);
    EXPECT_EQ(sel().quarterTable().row(0).name, QStringLiteral("квартальные"));

    // Another organization's change is not listened to.
    const int otherOrg =
        insert(QStringLiteral("insert into Organizations (Name) values ('ООО «Чужие»') returning "
                              "\"_ID_ORG\""),
               {});
    execSql(b(), QStringLiteral("update Organizations set Name = 'ООО «Чужие 2»' where \"_ID_ORG\" = ?"),
            {otherOrg});
    // Two pauses with no wait condition. If the rename had been heard, hasPending would still be
    // true or the change applied.
    QTest::qWait(2 * LiveChanges::kPauseMs);
    EXPECT_FALSE(sel().liveChanges().hasPending());

    // The year deleted elsewhere is forgotten at once, and the user told.
    QSignalSpy notices(&sel(), &Selection::noticePosted);
    // The rows and objects go before the year itself.
    execSql(b(), QStringLiteral("delete from \"2TP\" where ID_YEAR = ?"), {year});
    execSql(b(), QStringLiteral("delete from OBJECTS where ID_YEAR = ?"), {year});
    execSql(b(), QStringLiteral("delete from Years where \"_ID_YEAR\" = ?"), {year});
    // The year is dropped from the selection. The last notice carries the year's gone message, and
    // the yearly table is closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sel().hasYear(); }, 5000));
    ASSERT_GE(notices.count(), 1);
    EXPECT_EQ(notices.last().at(0).toString(), QString::fromUtf8(kYearParent.goneMessage));
    EXPECT_FALSE(table().isOpen());
}

// --- two workstations -------------------------------------------------------------------------

namespace {
// One workstation: its own connection to the served working database and the yearly table of one
// year, set up as the program sets up its own.
struct Workstation {
    // Unique per instance, so two workstations never share a QSqlDatabase connection name, even
    // for the same user.
    QString connection;
    // Owned here and reset before the connection is closed, so the table never outlives its
    // connection.
    std::unique_ptr<MemTable> rows;

    // A failed open is recorded with EXPECT. The table below is still set up on that name.
    Workstation(const char *user, int year) {
        connection = QStringLiteral("ws-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        OpenFailure failure;
        const bool opened = openFirebird(
            connection, server().target(server().data, QLatin1String(user), QLatin1String(kPassword)),
            &failure);
        EXPECT_TRUE(opened) << failure.summary.toStdString() << failure.engine.toStdString();
        rows = std::make_unique<MemTable>(QStringLiteral("rows"));
        rows->setConnection(connection);
        // Ordered by key, so names() lists rows in insertion order. A year of -1, as the admin in
        // SetUp uses, matches nothing.
        rows->setSelectSql(QStringLiteral("select * from \"2TP\" where ID_YEAR = ? order by \"_ID_2TP\""));
        rows->setParams({year});
        // The posts write to 2TP by its key. The parent entry ties ID_YEAR to kYearParent, so a
        // post under a deleted year raises ConflictError with its gone message.
        rows->setUpdateTable(QStringLiteral("2TP"), QStringLiteral("_ID_2TP"));
        rows->setParents({{kYearParent, QStringLiteral("ID_YEAR")}});
        rows->open();
    }
    // The table goes first, then the connection it used.
    ~Workstation() {
        rows.reset();
        closeFirebird(connection);
    }
    // Returns the registered connection without opening it again.
    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }
    // append, setValue and post write the row to the server at once. The other workstation sees it
    // after reopening.
    void add(int year, const QString &name) {
        rows->append();
        rows->setValue(QStringLiteral("ID_YEAR"), year);
        rows->setValue(QStringLiteral("NAME"), name);
        rows->post();
    }
    // Reads NAME from every loaded record in the table's order.
    QStringList names() const {
        QStringList list;
        for (int i = 0; i < rows->recordCount(); ++i)
            list << rows->valueAt(i, QStringLiteral("NAME")).toString();
        return list;
    }
};

class TwoWorkstations : public ::testing::Test {
protected:
    // The admin workstation is used only for its connection. Year -1 loads no rows. It is
    // destroyed at the end of SetUp, closing its connection. Each case gets a new organization and
    // year, so earlier cases' rows do not count.
    void SetUp() override {
        REQUIRE_SERVER();
        Workstation admin(kUserA, -1);
        const QSqlDatabase db = admin.db();
        const int org = selectValue(db,
                                    QStringLiteral("insert into Organizations (Name) values (?) returning "
                                                   "\"_ID_ORG\""),
                                    {QStringLiteral("ООО «Общий реестр»")})
                            .toInt();
        year = selectValue(db,
                           QStringLiteral("insert into Years (ID_ORG, \"YEAR\") values (?, 2026) returning "
                                          "\"_ID_YEAR\""),
                           {org})
                   .toInt();
        ASSERT_GT(year, 0);
        // Both workstations are opened on the new year, each on its own connection and user.
        a = std::make_unique<Workstation>(kUserA, year);
        b = std::make_unique<Workstation>(kUserB, year);
    }
    // Several cases lower the lock timeout to 1 second. This restores kLockTimeoutSeconds for
    // every later case.
    void TearDown() override { setLockTimeoutSeconds(kLockTimeoutSeconds); }
    // What the server holds for a row, read on a fresh statement of A's connection.
    QVariant stored(int row, const char *field) {
        // Looks up the key of A's loaded row at that index, then reads the field on A's connection
        // in a new statement, so the value is what the server holds.
        return selectValue(
            a->db(), QStringLiteral("select %1 from \"2TP\" where \"_ID_2TP\" = ?").arg(QLatin1String(field)),
            {a->rows->valueAt(row, QStringLiteral("_ID_2TP"))});
    }
    int year = 0;
    std::unique_ptr<Workstation> a, b;
};
} // namespace

TEST_F(TwoWorkstations, EachSeesTheOthersRowsOnReopen) {
    // Each post reaches the server, but A's table is not reread, so it still shows only its own
    // row.
    a->add(year, QStringLiteral("строка A"));
    b->add(year, QStringLiteral("строка B"));
    EXPECT_EQ(a->names(), QStringList{QStringLiteral("строка A")});
    a->rows->open();
    b->rows->open();
    const QStringList both{QStringLiteral("строка A"), QStringLiteral("строка B")};
    EXPECT_EQ(a->names(), both);
    EXPECT_EQ(b->names(), both);
}

TEST_F(TwoWorkstations, AConflictingStoreIsRefusedAndTheRowReloaded) {
    // A's row is on the server before B opens, so B loads one record.
    a->add(year, QStringLiteral("отходы"));
    b->rows->open();
    ASSERT_EQ(b->rows->recordCount(), 1);

    // Different fields of one row: both changes stay.
    a->rows->edit();
    // A changes GARBAGEFORPERIOD and B changes GARBAGEUSING on the same row. B's post keeps A's
    // field instead of overwriting it.
    a->rows->setValue(QStringLiteral("GARBAGEFORPERIOD"), 1.5);
    a->rows->post();
    b->rows->edit();
    b->rows->setValue(QStringLiteral("GARBAGEUSING"), 0.5);
    EXPECT_NO_THROW(b->rows->post());
    EXPECT_EQ(stored(0, "GARBAGEFORPERIOD").toDouble(), 1.5);
    EXPECT_EQ(stored(0, "GARBAGEUSING").toDouble(), 0.5);

    // The same field: the second store is refused, shows the first one's value, and the server
    // keeps it.
    a->rows->edit();
    a->rows->setValue(QStringLiteral("NAME"), QStringLiteral("отходы A"));
    // A stores first. B's post of the same field is then refused with ConflictError.
    a->rows->post();
    b->rows->edit();
    b->rows->setValue(QStringLiteral("NAME"), QStringLiteral("отходы B"));
    try {
        b->rows->post();
        ADD_FAILURE() << "the second store went through";
    } catch (const ConflictError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Запись изменена другим пользователем")));
    }
    // After the refusal, B's table is back in Browse with the row reread: A's name and A's earlier
    // 1.5 both show.
    EXPECT_EQ(b->rows->state(), MemTable::State::Browse);
    EXPECT_EQ(b->rows->value(QStringLiteral("NAME")).toString(), QStringLiteral("отходы A"));
    EXPECT_EQ(stored(0, "NAME").toString(), QStringLiteral("отходы A"));
    EXPECT_EQ(b->rows->value(QStringLiteral("GARBAGEFORPERIOD")).toDouble(), 1.5);
    // Stored again after the reload, the change goes through.
    b->rows->edit();
    b->rows->setValue(QStringLiteral("NAME"), QStringLiteral("отходы B"));
    // The repeated post now goes through, because B's base is the reread row.
    b->rows->post();
    EXPECT_EQ(stored(0, "NAME").toString(), QStringLiteral("отходы B"));

    // Deleted by the other: the row goes from the table, nothing is written.
    a->rows->remove();
    b->rows->edit();
    b->rows->setValue(QStringLiteral("NAME"), QStringLiteral("после удаления"));
    EXPECT_THROW(b->rows->post(), ConflictError);
    EXPECT_EQ(b->rows->recordCount(), 0);
    EXPECT_EQ(selectValue(a->db(), QStringLiteral("select count(*) from \"2TP\" where ID_YEAR = ?"), {year})
                  .toInt(),
              0);
}

TEST_F(TwoWorkstations, ARowBeingChangedElsewhereIsReportedNotWaitedOn) {
    a->add(year, QStringLiteral("отходы"));
    b->rows->open();
    // A 1-second lock wait, so a held lock is reported fast instead of stalling the case.
    setLockTimeoutSeconds(1);
    {
        // A changes the row in a transaction it has not finished (rolled back at the brace).
        Transaction busy(a->db());
        // A's uncommitted update holds the lock on every row of this year.
        execSql(a->db(), QStringLiteral("update \"2TP\" set NAME = ? where ID_YEAR = ?"),
                {QStringLiteral("A"), year});
        b->rows->edit();
        b->rows->setValue(QStringLiteral("NAME"), QStringLiteral("B"));
        try {
            // B's post does not wait past the short timeout. It reports the busy message instead.
            b->rows->post();
            ADD_FAILURE() << "the store did not wait for the lock";
        } catch (const ConflictError &e) {
            EXPECT_EQ(e.message(), kBusyMessage());
        }
        // The edit stays, to be stored once the other workstation is done.
        EXPECT_EQ(b->rows->state(), MemTable::State::Edit);
        // A store's own statement says the same.
        EXPECT_THROW(execSql(b->db(), QStringLiteral("delete from \"2TP\" where ID_YEAR = ?"), {year}),
                     ConflictError);
    }
    // After A's transaction ended, the same edit posts and stores B's value.
    b->rows->post();
    EXPECT_EQ(stored(0, "NAME").toString(), QStringLiteral("B"));
}

TEST_F(TwoWorkstations, NoRowIsAddedUnderADeletedYear) {
    // A deletes the year itself, which has no rows yet.
    execSql(a->db(), QStringLiteral("delete from Years where \"_ID_YEAR\" = ?"), {year});
    try {
        // B's post is refused through the kYearParent entry of its table, and nothing is written.
        b->add(year, QStringLiteral("строка"));
        ADD_FAILURE() << "a row went in under a deleted year";
    } catch (const ConflictError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(kYearParent.goneMessage));
    }
    EXPECT_EQ(selectValue(a->db(), QStringLiteral("select count(*) from \"2TP\" where ID_YEAR = ?"), {year})
                  .toInt(),
              0);
}

TEST_F(TwoWorkstations, ADeletionIsRefusedWhileAnotherAddsThenDoneWhole) {
    a->add(year, QStringLiteral("строка A"));
    // Only A's row is committed. B's insert below stays uncommitted until commit().
    setLockTimeoutSeconds(1);
    {
        // B is adding a row to the year right now.
        Transaction adding(b->db());
        // lockParent marks the year as being added to inside B's transaction, so years::remove
        // hits the lock.
        lockParent(b->db(), kYearParent, year);
        execSql(b->db(), QStringLiteral("insert into \"2TP\" (ID_YEAR, NAME) values (?, 'строка B')"),
                {year});
        try {
            years::remove(a->db(), year);
            ADD_FAILURE() << "the year went while rows were being added to it";
        } catch (const ConflictError &e) {
            EXPECT_EQ(e.message(), kBusyMessage());
        }
        // A sees one row: its own. B's uncommitted one is not counted, and the year is still
        // there.
        EXPECT_EQ(
            selectValue(a->db(), QStringLiteral("select count(*) from \"2TP\" where ID_YEAR = ?"), {year})
                .toInt(),
            1);
        EXPECT_EQ(
            selectValue(a->db(), QStringLiteral("select count(*) from Years where \"_ID_YEAR\" = ?"), {year})
                .toInt(),
            1);
        // Committing releases the lock, so the remove after the brace goes through.
        adding.commit();
    }
    // The remove deletes the year with both rows, so no row of it is left.
    years::remove(a->db(), year);
    EXPECT_EQ(selectValue(a->db(), QStringLiteral("select count(*) from \"2TP\" where ID_YEAR = ?"), {year})
                  .toInt(),
              0);
}

TEST_F(TwoWorkstations, TerminalCommandsTakeTheLoginFromFirebirdsVariables) {
    QTemporaryDir program;
    writeServerSettings(program.path(), server().state.port, server().data, server().service);
    // Sets Firebird's variables for one run of the list command, then unsets them, so each call
    // uses only the password it is given.
    const auto list = [&](const char *password, QString *out, QString *err) {
        qputenv("ISC_USER", kUserB);
        qputenv("ISC_PASSWORD", password);
        QTextStream o(out), e(err);
        const int status = cli::run(
            {QStringLiteral("list")}, program.path(), [] { return QDateTime::currentDateTime(); }, o, e);
        qunsetenv("ISC_USER");
        qunsetenv("ISC_PASSWORD");
        return status;
    };
    QString out, err;
    // With the right password, the listing shows the organization this fixture's SetUp inserted.
    ASSERT_EQ(list(kPassword, &out, &err), cli::Written) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("ООО «Общий реестр»")));
    out.clear();
    err.clear();
    // The wrong password gives Refused. The error text names ISC_PASSWORD, the place the login
    // came from.
    EXPECT_EQ(list("wrong", &out, &err), cli::Refused);
    EXPECT_TRUE(err.contains(QStringLiteral("не принял имя пользователя или пароль"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("ISC_PASSWORD")));
}

TEST_F(TwoWorkstations, OpeningAViewWhileARowIsBeingChangedShowsWhatIsStored) {
    // A row whose stored total (graph 15) is stale; opening a view stores the fresh one.
    execSql(
        a->db(),
        QStringLiteral("insert into \"2TP\" (ID_YEAR, ID_OBJECT, NAME, GARBAGEFORPERIOD, GARBAGEONENDPERIOD) "
                       "values (?, 0, 'отходы', 2, 0)"),
        {year});
    QTemporaryDir program;
    writeServerSettings(program.path(), server().state.port, server().data, server().service);
    // A full Databases as user B, opened like the program's own, with a Selection giving the
    // yearly view.
    Databases databases;
    databases.configure(program.path());
    databases.setLogin(QLatin1String(kUserB), QLatin1String(kPassword));
    OpenFailure failure;
    ASSERT_TRUE(databases.openDatabases(program.path(), &failure)) << failure.summary.toStdString();
    Selection selection(databases);
    YearTable &view = selection.yearTable();
    setLockTimeoutSeconds(1);
    {
        // A holds the lock on the row, so the view cannot store the fresh total.
        Transaction busy(a->db());
        execSql(a->db(), QStringLiteral("update \"2TP\" set NAME = 'A' where ID_YEAR = ?"), {year});
        // Opening does not throw. The view shows the row with graph 15 at value(14) as stored: 0.
        EXPECT_NO_THROW(view.open(year, 0));
        ASSERT_EQ(view.count(), 1);
        // The fresh total could not be stored: the view shows the stored one, as the database has it.
        EXPECT_EQ(view.row(0).graphs.value(14), 0.0);
    }
    // With the lock released, opening stores the fresh total: 2 both in the view and on the
    // server.
    view.open(year, 0);
    EXPECT_EQ(view.row(0).graphs.value(14), 2.0);
    EXPECT_EQ(selectValue(a->db(), QStringLiteral("select GARBAGEONENDPERIOD from \"2TP\" where ID_YEAR = ?"),
                          {year})
                  .toDouble(),
              2.0);
}

// A window's save (requisites, burial figures, objects: they share one mechanism) on two
// workstations that read the same year.
TEST_F(TwoWorkstations, WindowSavesKeepTheOthersFieldsAndNameTheFieldsBothChanged) {
    // Two fields with their labels. The label is what a conflict message names, for example
    // "Руководитель организации: «Петров»".
    const auto fields = [](const char *director, const char *phone) {
        return FieldValues{
            {QStringLiteral("DIRECTOR"), QStringLiteral("Руководитель организации"),
             QString::fromUtf8(director)},
            {QStringLiteral("PHONENUMBER"), QStringLiteral("Телефон"), QString::fromUtf8(phone)}};
    };
    // Reads a Years column on A's connection.
    const auto stored = [this](const char *column) {
        return selectValue(
                   a->db(),
                   QStringLiteral("select %1 from Years where \"_ID_YEAR\" = ?").arg(QLatin1String(column)),
                   {year})
            .toString();
    };
    // Each RowEdit reads the year on its own workstation. setShown gives the values each window
    // displayed, both fields empty, as the base for later saves.
    RowEdit onA = years::row(), onB = years::row();
    onA.readOrThrow(a->db(), year);
    onB.readOrThrow(b->db(), year);
    onA.setShown(fields("", ""));
    onB.setShown(fields("", ""));

    // Different fields: both stay.
    onA.save(a->db(), fields("Иванов", ""));
    EXPECT_NO_THROW(onB.save(b->db(), fields("", "22-33")));
    EXPECT_EQ(stored("DIRECTOR"), QStringLiteral("Иванов"));
    EXPECT_EQ(stored("PHONENUMBER"), QStringLiteral("22-33"));

    // The same field: B is told A's value and nothing of B's is written.
    onA.save(a->db(), fields("Петров", ""));
    try {
        onB.save(b->db(), fields("Сидоров", "44-55"));
        ADD_FAILURE() << "B overwrote A's change";
    } catch (const FieldsConflict &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Руководитель организации: «Петров»")))
            << e.message().toStdString();
        // Only the director is in conflict. B's phone change is not written either: the phone
        // stays 22-33.
        ASSERT_EQ(e.stored().size(), 1);
        EXPECT_EQ(e.stored()[0].column, QStringLiteral("DIRECTOR"));
    }
    EXPECT_EQ(stored("DIRECTOR"), QStringLiteral("Петров"));
    EXPECT_EQ(stored("PHONENUMBER"), QStringLiteral("22-33"));
    // B, told, saves again: its values replace A's.
    onB.save(b->db(), fields("Сидоров", "44-55"));
    EXPECT_EQ(stored("DIRECTOR"), QStringLiteral("Сидоров"));
    EXPECT_EQ(stored("PHONENUMBER"), QStringLiteral("44-55"));

    // Deleted by A: B's save says so.
    execSql(a->db(), QStringLiteral("delete from Years where \"_ID_YEAR\" = ?"), {year});
    try {
        onB.save(b->db(), fields("Кузнецов", "44-55"));
        ADD_FAILURE() << "a save of a deleted year reported success";
    } catch (const ConflictError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(kYearParent.goneMessage));
    }
}
