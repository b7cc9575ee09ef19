// The terminal's backup commands: what a script sees, and what a killed run leaves.
#include "Backup.h"
#include "CommandLine.h"
#include "Databases.h"
#include "Db.h"
#include "RegisterLock.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

class BackupCommands : public ::testing::Test {
protected:
    void SetUp() override {
        t.env.clock = [] { return QDateTime(QDate(2026, 12, 13), QTime(14, 3, 27)); };
        setName(QStringLiteral("Сначала"));
    }
    QString dataPath() const { return t.file(QStringLiteral("2TP_DATA.FDB")); }
    QString folder() const { return backup::folder(t.dir()); }
    void setName(const QString &name) {
        Databases raw;
        ASSERT_TRUE(raw.openData(dataPath(), nullptr));
        execSql(raw.dataConnection(), QStringLiteral("delete from ORGANIZATIONS"));
        execSql(raw.dataConnection(), QStringLiteral("insert into ORGANIZATIONS (NAME) values (?)"), {name});
    }
    QString name() {
        Databases raw;
        if (!raw.openData(dataPath(), nullptr)) return QStringLiteral("(не открывается)");
        return selectValue(raw.dataConnection(), QStringLiteral("select NAME from ORGANIZATIONS")).toString();
    }
    int run(const QStringList &args) { return t.runTerminal(args, out, err); }
    TestEnv t;
    QString out, err;
};

} // namespace

TEST_F(BackupCommands, BackupPrintsTheNewFilesPath) {
    ASSERT_EQ(run({QStringLiteral("backup")}), cli::Written) << err.toStdString();
    EXPECT_EQ(out, QDir::toNativeSeparators(
                       QDir(folder()).filePath(QStringLiteral("2TP_DATA_2026-12-13_14-03-27.FDB"))) +
                       u'\n');
    const QString elsewhere = t.file(QStringLiteral("flash"));
    ASSERT_EQ(run({QStringLiteral("backup"), QStringLiteral("--out"), elsewhere}), cli::Written)
        << err.toStdString();
    EXPECT_EQ(out,
              QDir::toNativeSeparators(elsewhere + QStringLiteral("/2TP_DATA_2026-12-13_14-03-27.FDB\n")));
    EXPECT_NO_THROW(backup::checkWorkingDatabase(out.trimmed()));
}

TEST_F(BackupCommands, UsageErrorsAndAHeldDatabaseAreRefused) {
    struct Case {
        QStringList args;
        const char *message;
    } cases[] = {
        {{QStringLiteral("backup"), QStringLiteral("--force")}, "Неизвестный ключ: --force"},
        {{QStringLiteral("backup"), QStringLiteral("--out")}, "После ключа --out не указано значение."},
        {{QStringLiteral("restore")}, "Не указан файл резервной копии."},
        {{QStringLiteral("restore"), QStringLiteral("a.FDB"), QStringLiteral("b.FDB")},
         "Указано больше одного файла: b.FDB"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.args), cli::Refused) << c.message;
        EXPECT_TRUE(err.startsWith(QString::fromUtf8(c.message) + u'\n')) << err.toStdString();
    }
    // The program holds the database as long as it runs.
    Databases holder;
    ASSERT_TRUE(holder.openData(dataPath(), nullptr));
    EXPECT_EQ(run({QStringLiteral("backup")}), cli::Refused);
    EXPECT_TRUE(err.startsWith(QStringLiteral("Не удалось открыть рабочую базу данных ")))
        << err.toStdString();
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(QDir(folder()).exists());
}

TEST_F(BackupCommands, RestoreAsksAndADamagedFileChangesNothing) {
    ASSERT_EQ(run({QStringLiteral("backup")}), cli::Written) << err.toStdString();
    const QString made = out.trimmed();
    setName(QStringLiteral("Потом"));
    // Opening a database writes its header: what it holds is compared, and that nothing was kept
    // aside, as a replacement would have.
    const auto unchanged = [&] {
        EXPECT_EQ(name(), QStringLiteral("Потом"));
        EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("*before-restore*")}), QStringList());
        EXPECT_EQ(QDir(t.dir()).entryList({QStringLiteral("*.part")}), QStringList());
    };

    const QString junk = t.file(QStringLiteral("junk.FDB"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(50000, '\x01'));
    }
    EXPECT_EQ(run({QStringLiteral("restore"), junk, QStringLiteral("--yes")}), cli::Refused);
    EXPECT_TRUE(err.contains(QStringLiteral("Рабочая база данных не изменена."))) << err.toStdString();
    unchanged();

    // Without --yes the question is answered Cancel.
    EXPECT_EQ(run({QStringLiteral("restore"), made}), cli::Stopped);
    EXPECT_TRUE(err.contains(QStringLiteral("Ответ: Отмена"))) << err.toStdString();
    unchanged();

    EXPECT_EQ(run({QStringLiteral("restore"), made, QStringLiteral("--yes")}), cli::Written)
        << err.toStdString();
    EXPECT_EQ(name(), QStringLiteral("Сначала"));
    const QString kept =
        QDir(folder()).filePath(QStringLiteral("2TP_DATA_before-restore_2026-12-13_14-03-27.FDB"));
    Databases other;
    ASSERT_TRUE(other.openData(kept, nullptr));
    EXPECT_EQ(
        selectValue(other.dataConnection(), QStringLiteral("select NAME from ORGANIZATIONS")).toString(),
        QStringLiteral("Потом"));
}

TEST_F(BackupCommands, AnotherProgramsWorkOnTheRegisterIsWaitedForThenNamed) {
    ASSERT_EQ(run({QStringLiteral("backup")}), cli::Written) << err.toStdString();
    const QString made = out.trimmed();
    setName(QStringLiteral("Потом"));
    const struct ShortWait {
        ShortWait() { RegisterLock::setWaitMs(50); }
        ~ShortWait() { RegisterLock::setWaitMs(-1); }
    } shortWait;
    {
        const RegisterLock import(dataPath(), RegisterLock::Work::Import);
        ASSERT_TRUE(import.held());
        EXPECT_EQ(run({QStringLiteral("restore"), made, QStringLiteral("--yes")}), cli::Refused);
        EXPECT_TRUE(
            err.contains(QStringLiteral("Другая программа сейчас загружает отчеты в рабочую базу данных.")))
            << err.toStdString();
        EXPECT_EQ(name(), QStringLiteral("Потом"));
        EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("*before-restore*")}), QStringList());
    }
    EXPECT_EQ(run({QStringLiteral("restore"), made, QStringLiteral("--yes")}), cli::Written)
        << err.toStdString();
    EXPECT_EQ(name(), QStringLiteral("Сначала"));
}

TEST_F(BackupCommands, ACommandEndsTheBackupLockAKilledBackupLeft) {
    {
        Databases raw;
        ASSERT_TRUE(raw.openData(dataPath(), nullptr));
        execSql(raw.dataConnection(), QStringLiteral("alter database begin backup"));
        execSql(raw.dataConnection(), QStringLiteral("update ORGANIZATIONS set NAME = 'В дельте'"));
    }
    ASSERT_TRUE(QFile::exists(dataPath() + QStringLiteral(".delta")));
    ASSERT_EQ(run({QStringLiteral("list")}), cli::Written) << err.toStdString();
    EXPECT_FALSE(QFile::exists(dataPath() + QStringLiteral(".delta")));
    const QString copied = t.file(QStringLiteral("copied.FDB"));
    ASSERT_TRUE(QFile::copy(dataPath(), copied));
    Databases other;
    ASSERT_TRUE(other.openData(copied, nullptr));
    EXPECT_EQ(
        selectValue(other.dataConnection(), QStringLiteral("select NAME from ORGANIZATIONS")).toString(),
        QStringLiteral("В дельте"));
}

// The real executable killed at several moments of a backup and of a restore: the working database
// always opens and holds one whole content, and nothing unfinished carries a final name. Where the
// kill lands differs from run to run; what is checked holds wherever it lands.
TEST_F(BackupCommands, AKilledRunLeavesTheWorkingDatabaseWhole) {
    const QString program = t.file(QStringLiteral("valdor2tp"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VALDOR_EXECUTABLE), program));
    ASSERT_EQ(run({QStringLiteral("backup")}), cli::Written) << err.toStdString();
    const QString made = out.trimmed();
    setName(QStringLiteral("Потом"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(variable));
    for (const QStringList &args : {QStringList{QStringLiteral("backup")},
                                    QStringList{QStringLiteral("restore"), made, QStringLiteral("--yes")}}) {
        for (int delayMs : {20, 80, 160, 320}) {
            QProcess process;
            process.setProcessEnvironment(environment);
            process.start(program, args);
            ASSERT_TRUE(process.waitForStarted());
            QThread::msleep(delayMs);
            ::kill(pid_t(process.processId()), SIGKILL);
            process.waitForFinished();
            const QString what = args.first() + QStringLiteral(" after %1 ms").arg(delayMs);
            const QString held = name();
            EXPECT_TRUE(held == QStringLiteral("Сначала") || held == QStringLiteral("Потом"))
                << what.toStdString() << ": " << held.toStdString();
            EXPECT_NO_THROW(backup::checkWorkingDatabase(dataPath())) << what.toStdString();
            for (const backup::Entry &e : backup::list(folder()))
                EXPECT_NO_THROW(backup::checkWorkingDatabase(e.path)) << what.toStdString();
        }
    }
    // The next run clears what the killed ones left and works as ever.
    ASSERT_EQ(run({QStringLiteral("backup")}), cli::Written) << err.toStdString();
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("*.part")}), QStringList());
    EXPECT_FALSE(QFile::exists(dataPath() + QStringLiteral(".restore.part")));
}
