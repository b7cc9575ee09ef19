// Backups of the working database: made while it is open, checked, thinned out, put back.
#include "Backup.h"
#include "Databases.h"
#include "Db.h"
#include "DbBuild.h"
#include "RegisterLock.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

namespace {
const QDateTime kMade(QDate(2026, 12, 13), QTime(12, 0, 5));

QByteArray digest(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Writes `count` pages of `fill` over the pages the rows the fixture added went to, right after
// the template database's pages, as a failing disk or a bad copy leaves them: the header and the
// engine's own pages stay sound, so the file still opens and lists its tables.
void damageRowPages(const QString &path, int count, char fill) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 pageSize = 8192;
    const qint64 first = QFileInfo(TestEnv::templatePath(QStringLiteral("2TP_DATA.FDB"))).size() / pageSize;
    ASSERT_GT(f.size() / pageSize, first + count) << path.toStdString();
    ASSERT_TRUE(f.seek(first * pageSize));
    for (int i = 0; i < count; ++i) {
        QByteArray page(pageSize, fill);
        if (fill != 0) // not one repeated byte: the engine must not mistake it for a blank page
            for (qint64 b = 0; b < pageSize; b += 7)
                page[b] = char(b * 31 + i);
        ASSERT_EQ(f.write(page), pageSize);
    }
}

// The organizations' names a database file holds, read through a connection of its own.
QStringList orgNames(const QString &path) {
    const QString name = QStringLiteral("test-read");
    QStringList names;
    if (openFirebird(name, path)) {
        QSqlQuery q = selectSql(QSqlDatabase::database(name, false),
                                QStringLiteral("select NAME from ORGANIZATIONS order by NAME"));
        while (q.next())
            names << q.value(0).toString();
    }
    closeFirebird(name);
    return names;
}

class Backups : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(databases.openData(dataPath(), nullptr));
        addOrg(QStringLiteral("Первая"));
    }
    QString dataPath() const { return t.file(QStringLiteral("2TP_DATA.FDB")); }
    QString folder() const { return backup::folder(t.dir()); }
    QStringList folderFiles() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden); }
    void addOrg(const QString &name) {
        execSql(databases.dataConnection(), QStringLiteral("insert into ORGANIZATIONS (NAME) values (?)"),
                {name});
    }
    // Rows enough for data and index pages all through the file.
    void addRows(int count) {
        QSqlDatabase db = databases.dataConnection();
        Transaction tx(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, NAME, FKKO) values (1, 1, ?, ?)"));
        for (int i = 0; i < count; ++i) {
            q.addBindValue(QStringLiteral("Отход номер %1 с длинным названием").arg(i));
            q.addBindValue(QString::number(47110101521LL + i));
            ASSERT_TRUE(q.exec());
        }
        tx.commit();
    }
    int backupState() {
        return selectValue(databases.dataConnection(),
                           QStringLiteral("select MON$BACKUP_STATE from MON$DATABASE"))
            .toInt();
    }
    TestEnv t;
    Databases databases;
};
} // namespace

TEST_F(Backups, MadeWhileOpenCheckedAndNamedByItsTime) {
    const QString path = backup::make(dataPath(), folder(), kMade);
    EXPECT_EQ(path,
              QDir(t.dir()).filePath(QStringLiteral("Резервные копии/2TP_DATA_2026-12-13_12-00-05.FDB")));
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("2TP_DATA_2026-12-13_12-00-05.FDB")});
    EXPECT_NO_THROW(backup::checkWorkingDatabase(path));
    // The working database left the backup lock and goes on working; its later changes are its own.
    EXPECT_EQ(backupState(), 0);
    addOrg(QStringLiteral("Вторая"));
    EXPECT_EQ(orgNames(path), QStringList{QStringLiteral("Первая")});

    // A second backup in the same second takes the next second's name instead of replacing one.
    const QString second = backup::make(dataPath(), folder(), kMade);
    EXPECT_TRUE(second.endsWith(QStringLiteral("2TP_DATA_2026-12-13_12-00-06.FDB"))) << second.toStdString();
    EXPECT_EQ(orgNames(second), (QStringList{QStringLiteral("Вторая"), QStringLiteral("Первая")}));

    const QList<backup::Entry> listed = backup::list(folder());
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].path, second); // newest first
    EXPECT_EQ(listed[1].made, kMade);
    EXPECT_EQ(listed[1].size, QFileInfo(path).size());
    EXPECT_TRUE(backup::madeOn(folder(), kMade.date()));
    EXPECT_FALSE(backup::madeOn(folder(), kMade.date().addDays(-1)));
}

TEST_F(Backups, FailureLeavesNothingUnderAFinalName) {
    std::atomic<bool> cancel{true};
    EXPECT_THROW(backup::make(dataPath(), folder(), kMade, &cancel), DbError);
    EXPECT_EQ(folderFiles(), QStringList());
    EXPECT_EQ(backupState(), 0); // the lock ended with the failed copy

    const QString junk = t.file(QStringLiteral("junk.FDB"));
    writeFile(junk, QByteArray(70000, 'x'));
    EXPECT_THROW(backup::make(junk, folder(), kMade), DbError);
    EXPECT_EQ(folderFiles(), QStringList());
}

TEST_F(Backups, RestoreBringsTheOldContentBackAndKeepsTheReplacedFile) {
    const QString made = backup::make(dataPath(), folder(), kMade);
    execSql(databases.dataConnection(), QStringLiteral("update ORGANIZATIONS set NAME = 'Изменена'"));

    const QString prepared = backup::prepareRestore(made, dataPath());
    databases.closeConnections();
    const QString keepAs = QDir(folder()).filePath(backup::beforeRestoreName(kMade.addSecs(60)));
    backup::putInPlace(prepared, dataPath(), keepAs);

    EXPECT_EQ(orgNames(dataPath()), QStringList{QStringLiteral("Первая")});
    EXPECT_EQ(orgNames(keepAs), QStringList{QStringLiteral("Изменена")});
    EXPECT_FALSE(QFile::exists(prepared));
    EXPECT_TRUE(keepAs.endsWith(QStringLiteral("2TP_DATA_before-restore_2026-12-13_12-01-05.FDB")));
    // A before-restore file is no backup: it is never listed or thinned out.
    EXPECT_EQ(backup::list(folder()).size(), 1);
    EXPECT_TRUE(databases.openData(dataPath(), nullptr));
}

TEST_F(Backups, DamagedOrForeignFileIsRefusedAndTheWorkingDatabaseStaysAsItWas) {
    const QString junk = t.file(QStringLiteral("junk.FDB"));
    writeFile(junk, QByteArray(100000, '\x5a'));
    const QString empty = t.file(QStringLiteral("empty.FDB"));
    writeFile(empty, {});
    // A sound Firebird database, but the reference one, not a register.
    const QString foreign = t.file(QStringLiteral("foreign.FDB"));
    ASSERT_TRUE(QFile::copy(t.file(QStringLiteral("2TP_SERVICE.FDB")), foreign));
    // A real backup cut short, as a bad copy to a flash drive would leave it.
    const QString cut = t.file(QStringLiteral("cut.FDB"));
    {
        const QString made = backup::make(dataPath(), folder(), kMade);
        QFile f(made);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        writeFile(cut, f.read(f.size() / 3));
    }

    // A real backup of a fuller register with pages in its middle overwritten or blanked: it
    // still opens and lists its tables, only reading every page shows the damage.
    addRows(3000);
    const QString sound = backup::make(dataPath(), folder(), kMade.addSecs(1));
    const QString garbled = t.file(QStringLiteral("garbled.FDB"));
    const QString blanked = t.file(QStringLiteral("blanked.FDB"));
    for (const auto &[file, fill] : {std::pair{garbled, 'x'}, std::pair{blanked, '\0'}}) {
        ASSERT_TRUE(QFile::copy(sound, file));
        damageRowPages(file, 30, fill);
    }
    // A register made elsewhere: every table of the same name, one column short.
    const QString lookalike = t.file(QStringLiteral("lookalike.FDB"));
    ASSERT_TRUE(QFile::copy(TestEnv::templatePath(QStringLiteral("2TP_DATA.FDB")), lookalike));
    ASSERT_TRUE(openFirebird(QStringLiteral("lookalike"), lookalike));
    execSql(QSqlDatabase::database(QStringLiteral("lookalike"), false),
            QStringLiteral("alter table YEARS drop OKTMO"));
    closeFirebird(QStringLiteral("lookalike"));

    databases.closeConnections();
    const QByteArray before = digest(dataPath());
    for (const QString &file :
         {junk, empty, foreign, cut, garbled, blanked, lookalike, t.file(QStringLiteral("missing.FDB"))}) {
        EXPECT_THROW(backup::prepareRestore(file, dataPath()), DbError) << file.toStdString();
        EXPECT_EQ(digest(dataPath()), before) << file.toStdString();
        EXPECT_FALSE(QFile::exists(dataPath() + QStringLiteral(".restore.part"))) << file.toStdString();
    }
    EXPECT_EQ(orgNames(dataPath()), QStringList{QStringLiteral("Первая")});
    EXPECT_NO_THROW(backup::prepareRestore(sound, dataPath())); // the check refuses the damage only
}

TEST_F(Backups, ADamagedRegisterIsNeverCopiedAsABackup) {
    addRows(3000);
    databases.closeConnections();
    damageRowPages(dataPath(), 30, 'x');
    EXPECT_THROW(backup::make(dataPath(), folder(), kMade), DbError);
    EXPECT_EQ(folderFiles(), QStringList());
}

TEST_F(Backups, CopiesKeepTheWorkingDatabasesPermissions) {
    constexpr QFileDevice::Permissions kMask =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
        QFileDevice::ExeOther;
    const QFileDevice::Permissions ownerAndGroup =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    const auto permissions = [&](const QString &path) { return QFileInfo(path).permissions() & kMask; };
    ASSERT_TRUE(QFile::setPermissions(dataPath(), ownerAndGroup));
    const QString made = backup::make(dataPath(), folder(), kMade);
    EXPECT_EQ(permissions(made), ownerAndGroup);

    // A backup that lay open to all (copied by hand) comes back as private as the register was.
    ASSERT_TRUE(QFile::setPermissions(made, ownerAndGroup | QFileDevice::ReadOther));
    const QString prepared = backup::prepareRestore(made, dataPath());
    EXPECT_EQ(permissions(prepared), ownerAndGroup);
    databases.closeConnections();
    const QString keepAs = QDir(folder()).filePath(backup::beforeRestoreName(kMade.addSecs(60)));
    backup::putInPlace(prepared, dataPath(), keepAs);
    EXPECT_EQ(permissions(dataPath()), ownerAndGroup);
    EXPECT_EQ(permissions(keepAs), ownerAndGroup);
}

// What the engine's own check and the schema check are for: found faults name the place.
TEST(SchemaTables, TheScriptsTablesAndColumnsAsTheEngineNamesThem) {
    const QList<SchemaTable> tables = schemaTables(
        QStringLiteral("CREATE GENERATOR G;\n"
                       "CREATE TABLE \"2tp\" (\"_ID\" INTEGER NOT NULL PRIMARY KEY, Amount NUMERIC(15, 2),\n"
                       "  name VARCHAR(10), CONSTRAINT U UNIQUE (name));\n"
                       "create table Years (Y integer);\n"
                       "CREATE INDEX I ON Years (Y);"));
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(tables[0].name, QStringLiteral("2tp"));
    EXPECT_EQ(tables[0].columns,
              (QStringList{QStringLiteral("_ID"), QStringLiteral("AMOUNT"), QStringLiteral("NAME")}));
    EXPECT_EQ(tables[1].name, QStringLiteral("YEARS"));
    EXPECT_EQ(tables[1].columns, QStringList{QStringLiteral("Y")});
}

TEST_F(Backups, OneWorkOnTheRegisterAtATime) {
    const struct NoWaiting {
        NoWaiting() { RegisterLock::setWaitMs(0); }
        ~NoWaiting() { RegisterLock::setWaitMs(-1); }
    } noWaiting;
    {
        const RegisterLock restore(dataPath(), RegisterLock::Work::Restore);
        ASSERT_TRUE(restore.held());
        // Two locks of one process conflict as two programs' do.
        const RegisterLock command(dataPath(), RegisterLock::Work::Reading);
        EXPECT_FALSE(command.held());
        EXPECT_TRUE(command.refusal().startsWith(
            QStringLiteral("Другая программа сейчас восстанавливает рабочую базу данных")))
            << command.refusal().toStdString();

        // A start meanwhile opens nothing and leaves the restore's unfinished copy alone.
        writeFile(dataPath() + QStringLiteral(".restore.part"), "half");
        Databases starting;
        OpenFailure failure;
        EXPECT_FALSE(starting.openDatabases(t.dir(), &failure));
        EXPECT_EQ(failure.summary, command.refusal());
        EXPECT_TRUE(QFile::exists(dataPath() + QStringLiteral(".restore.part")));
    }
    // Once the restore is over, the start clears what it would have left.
    Databases starting;
    OpenFailure failure;
    EXPECT_TRUE(starting.openDatabases(t.dir(), &failure)) << failure.summary.toStdString();
    EXPECT_FALSE(QFile::exists(dataPath() + QStringLiteral(".restore.part")));
}

TEST_F(Backups, ATerminalCommandDoesNotWaitForTheRunningProgram) {
    const RegisterLock window(dataPath(), RegisterLock::Work::WindowBackup);
    ASSERT_TRUE(window.held());
    QElapsedTimer waited;
    waited.start();
    const RegisterLock command(dataPath(), RegisterLock::Work::Import); // would wait a minute
    EXPECT_FALSE(command.held());
    EXPECT_LT(waited.elapsed(), 30000);
    EXPECT_TRUE(command.refusal().startsWith(QStringLiteral("Программа Valdor 2-ТП (отходы) сейчас создает")))
        << command.refusal().toStdString();
}

TEST_F(Backups, AStartEndsTheBackupLockAKilledBackupLeft) {
    // A backup killed inside the lock: later changes went to the delta file, and the file alone
    // does not open.
    execSql(databases.dataConnection(), QStringLiteral("alter database begin backup"));
    addOrg(QStringLiteral("После копии"));
    databases.closeConnections();
    ASSERT_TRUE(QFile::exists(dataPath() + QStringLiteral(".delta")));

    Databases starting;
    OpenFailure failure;
    ASSERT_TRUE(starting.openDatabases(t.dir(), &failure)) << failure.summary.toStdString();
    starting.closeConnections();
    EXPECT_FALSE(QFile::exists(dataPath() + QStringLiteral(".delta")));
    // The file alone is the whole register again.
    const QString copied = t.file(QStringLiteral("copied.FDB"));
    ASSERT_TRUE(QFile::copy(dataPath(), copied));
    EXPECT_EQ(orgNames(copied), (QStringList{QStringLiteral("Первая"), QStringLiteral("После копии")}));
}

TEST_F(Backups, LeftoversOfAKilledRunAreCleared) {
    // A run killed inside the backup lock leaves the database locked and its copy unfinished.
    execSql(databases.dataConnection(), QStringLiteral("alter database begin backup"));
    ASSERT_EQ(backupState(), 1);
    ASSERT_TRUE(QDir().mkpath(folder()));
    writeFile(QDir(folder()).filePath(QStringLiteral("2TP_DATA_2026-12-13_12-00-05.FDB.part")), "half");
    writeFile(dataPath() + QStringLiteral(".restore.part"), "half");
    const QString kept = QDir(folder()).filePath(QStringLiteral("2TP_DATA_2026-12-12_10-00-00.FDB"));
    writeFile(kept, "a finished backup");

    backup::removeLeftovers(folder(), dataPath());
    EXPECT_EQ(backupState(), 0);
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("2TP_DATA_2026-12-12_10-00-00.FDB")});
    EXPECT_FALSE(QFile::exists(dataPath() + QStringLiteral(".restore.part")));
    // The lock's end was not lost: a new backup can take it again.
    EXPECT_NO_THROW(backup::make(dataPath(), folder(), kMade));
}

TEST_F(Backups, PruneDeletesOnlyBackupsTheRuleDrops) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    QStringList names = {QStringLiteral("2TP_DATA_2024-01-01_09-00-00.FDB"),
                         QStringLiteral("2TP_DATA_2026-11-20_10-00-00.FDB"),
                         QStringLiteral("2TP_DATA_2026-11-25_10-00-00.FDB"),
                         QStringLiteral("2TP_DATA_2026-12-13_18-00-00.FDB"),
                         QStringLiteral("2TP_DATA_before-restore_2020-01-01_09-00-00.FDB"),
                         QStringLiteral("notes.txt")};
    for (int day = 4; day <= 13; ++day)
        names << QStringLiteral("2TP_DATA_2026-12-%1_09-00-00.FDB").arg(day, 2, 10, QLatin1Char('0'));
    for (const QString &n : names)
        writeFile(QDir(folder()).filePath(n), "x");
    QStringList deleted = backup::prune(folder(), QDate(2026, 12, 13));
    deleted.sort();
    EXPECT_EQ(deleted,
              (QStringList{QDir(folder()).filePath(QStringLiteral("2TP_DATA_2024-01-01_09-00-00.FDB")),
                           QDir(folder()).filePath(QStringLiteral("2TP_DATA_2026-11-20_10-00-00.FDB"))}));
    // What is no backup of this program stays whatever its date.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), names.size() - 2);
    EXPECT_TRUE(QFile::exists(
        QDir(folder()).filePath(QStringLiteral("2TP_DATA_before-restore_2020-01-01_09-00-00.FDB"))));
    EXPECT_TRUE(QFile::exists(QDir(folder()).filePath(QStringLiteral("notes.txt"))));
}
