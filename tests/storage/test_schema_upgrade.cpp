// The working database's schema version: a register of an earlier release is backed up and
// upgraded, a current one left alone, a newer one refused untouched; backups of either kind.
#include "Backup.h"
#include "Databases.h"
#include "Db.h"
#include "DbBuild.h"
#include "SchemaUpgrade.h"
#include "support/OldRegister.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// A fixed time is passed to bringAlong, so its behaviour does not depend on the clock.
const QDateTime kMade(QDate(2026, 12, 13), QTime(12, 0, 5));

// SHA-256 of the whole file, to show a file was left byte for byte; an empty array when the file
// cannot be opened.
QByteArray digest(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Reads the schema version through a connection that exists only for this call.
int versionOfFile(const QString &path) {
    const oldregister::Connection c(path);
    return schema::versionOf(c.db());
}

class Register : public ::testing::Test {
protected:
    QString dataPath() const { return t.file(QStringLiteral("2TP_DATA.FDB")); }
    // Backup folder derived from the test folder; tests expect it not to exist when no backup was
    // made.
    QString folder() const { return backup::folder(t.dir()); }
    QStringList backups() const { return QDir(folder()).entryList(QDir::Files); }
    // The program folder's working database replaced by one of the earlier releases.
    void makeOld() {
        // ASSERT in this void helper returns only from makeOld, not from the test that calls it.
        ASSERT_TRUE(QFile::remove(dataPath()));
        oldregister::build(dataPath());
    }
    QMap<QString, QStringList> contents(const QString &path) {
        const oldregister::Connection c(path);
        return oldregister::contents(c.db());
    }
    TestEnv t;
};
} // namespace

TEST_F(Register, ANewDatabaseRecordsTheVersionTheStepsEndAt) {
    EXPECT_EQ(versionOfFile(dataPath()), schema::currentVersion());
}

TEST_F(Register, AnOldOneIsBackedUpThenUpgradedWithEveryRowKept) {
    makeOld();
    const QMap<QString, QStringList> before = contents(dataPath());
    // Every table must hold rows, or "every row kept" below would prove nothing for it.
    for (const auto &[table, rows] : before.asKeyValueRange())
        ASSERT_FALSE(rows.isEmpty()) << "the fixture has no rows in " << table.toStdString();
    ASSERT_EQ(versionOfFile(dataPath()), 1);

    // The start's opening: the same as every terminal command's.
    Databases starting;
    OpenFailure failure;
    ASSERT_TRUE(starting.openDatabases(t.dir(), &failure))
        << failure.summary.toStdString() << failure.engine.toStdString();
    // Taken before the connections are closed; a second take must then return empty.
    const QString notice = starting.takeUpgradeNotice();
    starting.closeConnections();

    // Exactly one backup file for one upgrade.
    ASSERT_EQ(backups().size(), 1);
    const QString made = QDir(folder()).filePath(backups().first());
    // %1 is the version reached and %2 the backup's full path.
    EXPECT_EQ(notice, QStringLiteral("Рабочая база данных обновлена с версии схемы 1 до версии %1. Резервная "
                                     "копия до обновления: %2")
                          .arg(schema::currentVersion())
                          .arg(made));
    EXPECT_TRUE(starting.takeUpgradeNotice().isEmpty()) << "told once";
    // The backup is the register as it was; the register has every row and this release's schema.
    EXPECT_EQ(versionOfFile(made), 1);
    EXPECT_EQ(contents(made), before);
    EXPECT_EQ(versionOfFile(dataPath()), schema::currentVersion());
    EXPECT_EQ(contents(dataPath()), before);
    // A database this release builds (a copy: opening a file writes into it).
    const QString fresh = t.file(QStringLiteral("fresh.FDB"));
    ASSERT_TRUE(QFile::copy(TestEnv::templatePath(QStringLiteral("2TP_DATA.FDB")), fresh));
    // Owner read and write, so the copy can be opened and written to.
    ASSERT_TRUE(QFile::setPermissions(fresh, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const oldregister::Connection upgraded(dataPath()), built(fresh);
    EXPECT_EQ(oldregister::columns(upgraded.db()), oldregister::columns(built.db()));
    // The triggers too: without those that announce changes, other workstations would not follow.
    const auto triggers = [](QSqlDatabase db) {
        QStringList names;
        // Only user triggers (system flag 0 or null), trimmed because the engine stores names
        // padded, and ordered so the lists compare.
        QSqlQuery q = selectSql(db, QStringLiteral("select trim(rdb$trigger_name) from rdb$triggers where "
                                                   "coalesce(rdb$system_flag, 0) = 0 order by 1"));
        while (q.next())
            names << q.value(0).toString();
        return names;
    };
    EXPECT_EQ(triggers(upgraded.db()), triggers(built.db()));
    EXPECT_TRUE(triggers(upgraded.db()).contains(QStringLiteral("T2TP_LIVE")));
}

TEST_F(Register, ACurrentOneIsLeftAsItWasWithoutABackup) {
    const QByteArray before = digest(dataPath());
    const schema::Outcome outcome = schema::bringAlong(dataPath(), folder(), kMade);
    EXPECT_EQ(outcome.found, schema::currentVersion());
    EXPECT_FALSE(outcome.upgraded());
    EXPECT_TRUE(outcome.refusal.isEmpty());
    // The file's hash must not change although its version was read.
    EXPECT_EQ(digest(dataPath()), before) << "the version is read from a copy";
    EXPECT_FALSE(QDir(folder()).exists());
}

TEST_F(Register, ANewerOneIsRefusedNamingBothVersionsAndUntouched) {
    // Writes a version one past the current one into the working file.
    oldregister::recordVersion(dataPath(), schema::currentVersion() + 1);
    const QByteArray before = digest(dataPath());
    Databases starting;
    OpenFailure failure;
    EXPECT_FALSE(starting.openDatabases(t.dir(), &failure));
    EXPECT_EQ(failure.summary, QStringLiteral("База данных %1 создана более новой версией программы (версия "
                                              "схемы %2), эта программа работает с версией %3. Обновите "
                                              "программу.")
                                   .arg(dataPath())
                                   .arg(schema::currentVersion() + 1)
                                   .arg(schema::currentVersion()));
    EXPECT_FALSE(starting.dataConnected());
    EXPECT_EQ(digest(dataPath()), before);
    EXPECT_FALSE(QDir(folder()).exists());
    // Only the data file and its lock file: no backup, copy or partial file beside it.
    EXPECT_EQ(QDir(t.dir()).entryList({QStringLiteral("2TP_DATA*")}, QDir::Files),
              (QStringList{QStringLiteral("2TP_DATA.FDB"), QStringLiteral("2TP_DATA.FDB.lock")}));
}

TEST_F(Register, AFailingStepChangesNothingOfItsOwn) {
    // Steps of a later release, the second of which fails: each step commits with its version.
    const QString bad = QStringLiteral("alter table NO_SUCH_TABLE add B integer");
    // As the cases expect, the step numbered n raises version n to n + 1; versionAfter is the
    // version left once the failing step is undone.
    const struct {
        const char *what;
        QList<schema::Step> steps;
        int versionAfter;
    } cases[] = {
        {"the first step fails", {{1, {QStringLiteral("create table EXTRA (A integer)"), bad}}}, 1},
        {"the second step fails", {{1, {}}, {2, {QStringLiteral("create table EXTRA (A integer)"), bad}}}, 2},
    };
    for (const auto &c : cases) {
        TestEnv env;
        const QString path = env.file(QStringLiteral("2TP_DATA.FDB"));
        ASSERT_TRUE(QFile::remove(path));
        oldregister::build(path);
        const QMap<QString, QStringList> before = contents(path);
        // bringAlong must throw DbError rather than return an outcome.
        EXPECT_THROW(schema::bringAlong(path, backup::folder(env.dir()), kMade, c.steps), DbError) << c.what;
        EXPECT_EQ(versionOfFile(path), c.versionAfter) << c.what;
        // Rows and columns are compared so that the EXTRA table made earlier in the failing step
        // is shown undone with it.
        EXPECT_EQ(contents(path), before) << c.what;
        EXPECT_FALSE(
            oldregister::columns(oldregister::Connection(path).db()).contains(QStringLiteral("EXTRA.A")))
            << c.what;
        // The backup came first.
        EXPECT_EQ(QDir(backup::folder(env.dir())).entryList(QDir::Files).size(), 1) << c.what;
    }
}

// tablesOf(version, steps) gives the schema at a version by leaving out what later steps add;
// column names come as TABLE.COLUMN in upper case.
TEST(SchemaSteps, AnOlderVersionLacksOnlyWhatLaterStepsAdd) {
    // A made-up step 2 → 3 that adds a table and columns this schema already has.
    const QList<schema::Step> steps = {
        {1, {}},
        {2,
         {QStringLiteral(
              "CREATE TABLE FILES (\"_ID_FILE\" INTEGER NOT NULL PRIMARY KEY, FILENAME VARCHAR(255))"),
          QStringLiteral("alter table Organizations add OKTMO varchar(255)"),
          QStringLiteral("ALTER TABLE \"2TP\" ADD ID_OBJECT INTEGER"),
          QStringLiteral("ALTER TABLE YEARS ADD CONSTRAINT YEARS_UNIQUE UNIQUE (ID_ORG, \"YEAR\")")}},
    };
    const auto columnsOf = [](const QList<SchemaTable> &tables) {
        QStringList names;
        for (const SchemaTable &t : tables)
            for (const QString &c : t.columns)
                names << t.name + u'.' + c;
        return names;
    };
    const QStringList all = columnsOf(workingSchemaTables());
    QStringList older = all;
    // The whole FILES table goes; the unique constraint adds no column, so nothing is removed for
    // it.
    older.removeIf([](const QString &c) { return c.startsWith(QStringLiteral("FILES.")); });
    older.removeAll(QStringLiteral("ORGANIZATIONS.OKTMO"));
    older.removeAll(QStringLiteral("2TP.ID_OBJECT"));
    const struct {
        int version;
        QStringList expected;
    } cases[] = {{1, older}, {2, older}, {3, all}};
    for (const auto &c : cases)
        EXPECT_EQ(columnsOf(schema::tablesOf(c.version, steps)), c.expected) << c.version;
    // The current version is one past the last step number: 2 gives 3.
    EXPECT_EQ(schema::currentVersion(steps), 3);
}

TEST_F(Register, ARestoreTakesAnOlderBackupAndRefusesANewerOne) {
    const QString older = t.file(QStringLiteral("older.FDB"));
    oldregister::build(older);
    const QString newer = t.file(QStringLiteral("newer.FDB"));
    ASSERT_TRUE(QFile::copy(TestEnv::templatePath(QStringLiteral("2TP_DATA.FDB")), newer));
    ASSERT_TRUE(QFile::setPermissions(newer, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    oldregister::recordVersion(newer, schema::currentVersion() + 1);

    // Accepted: the next start upgrades it.
    const QString prepared = backup::prepareRestore(older, dataPath());
    EXPECT_EQ(versionOfFile(prepared), 1);
    QFile::remove(prepared);
    // try/catch rather than EXPECT_THROW so the exception's message can be compared.
    try {
        backup::prepareRestore(newer, dataPath());
        ADD_FAILURE() << "a newer backup was accepted";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), schema::newerMessage(newer, schema::currentVersion() + 1));
    }
    // A refused restore must leave no partial file beside the working database.
    EXPECT_FALSE(QFile::exists(dataPath() + QStringLiteral(".restore.part")));
}
