// A register of an earlier release, or of a newer program, met by the window's start and by the
// real program's terminal commands.
#include "AppWindows.h"
#include "Backup.h"
#include "CommandLine.h"
#include "Cp1251.h"
#include "Databases.h"
#include "MainWindow.h"
#include "SchemaUpgrade.h"
#include "orgs/OrganizationsDialog.h"
#include "support/OldRegister.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// An empty result stands for a file that cannot be opened; the tests compare digests taken before
// and after a run to prove the register's bytes were not touched.
QByteArray digest(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class Schema : public ::testing::Test {
protected:
    QString dataPath() const { return t.file(QStringLiteral("2TP_DATA.FDB")); }
    QStringList backups() const { return QDir(backup::folder(t.dir())).entryList(QDir::Files); }
    // Replaces the register with one built in the old layout; its schema version is 1, as the
    // upgrade messages below show.
    void makeOld() {
        ASSERT_TRUE(QFile::remove(dataPath()));
        oldregister::build(dataPath());
    }
    // Records a schema version one above the current one, which both the window and the terminal
    // must refuse.
    void makeNewer() { oldregister::recordVersion(dataPath(), schema::currentVersion() + 1); }
    QString newerMessage() const { return schema::newerMessage(dataPath(), schema::currentVersion() + 1); }
    // The connection lives only for this call, so the version is read after the window has closed
    // its own connections.
    int version() {
        const oldregister::Connection c(dataPath());
        return schema::versionOf(c.db());
    }

    // The real program in the program folder, without a display, as a script runs it.
    struct Run {
        int exitCode = -1;
        QString out, err;
    };
    // The executable is copied once into the test folder, so it keeps its data beside itself and
    // works on this test's register. The display variables are removed so it runs headless, as
    // from a script, and the wait is up to 60 seconds.
    Run runProgram(const QStringList &args) {
        const QString program = t.file(QStringLiteral("valdor2tp"));
        if (!QFile::exists(program)) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(VALDOR_EXECUTABLE), program));
        }
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        process.setProcessEnvironment(environment);
        process.start(program, args);
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    TestEnv t;
};

} // namespace

TEST_F(Schema, TheWindowsStartUpgradesAnOldRegisterAndSaysSoInTheStatusBar) {
    makeOld();
    AppWindows w;
    // Connecting with an old register must upgrade it without any box and make exactly one backup,
    // while the two organisations stay readable.
    createWindows(t.env, w);
    w.MF->eventLog().enabled = true;
    w.organizationsDialog->connectToBase();
    EXPECT_TRUE(t.boxes.shown.isEmpty()) << t.boxes.texts().join(u'\n').toStdString();
    ASSERT_EQ(backups().size(), 1);
    EXPECT_EQ(w.DM->organizations()->recordCount(), 2);
    w.organizationsDialog->chooseOrg();
    // After an organisation is chosen, the status panel gives the notice from version 1 to the
    // current one and ends with the backup's full path; the same text is found in the event log,
    // which is decoded from CP1251.
    const QString notice = w.MF->findChild<QLabel *>(QStringLiteral("statusPanel1"))->text();
    EXPECT_TRUE(
        notice.startsWith(QStringLiteral("Рабочая база данных обновлена с версии схемы 1 до версии %1.")
                              .arg(schema::currentVersion())))
        << notice.toStdString();
    EXPECT_TRUE(notice.endsWith(QDir(backup::folder(t.dir())).filePath(backups().first())))
        << notice.toStdString();
    QFile log(w.MF->eventLog().filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fromCp1251(log.readAll()).contains(notice));
    w.DM->closeConnections();
    EXPECT_EQ(version(), schema::currentVersion());
}

TEST_F(Schema, TheWindowsStartRefusesANewerRegisterInTheErrorBox) {
    makeNewer();
    const QByteArray before = digest(dataPath());
    AppWindows w;
    createWindows(t.env, w);
    // Ok closes the one critical "Ошибка" box whose text is the newer-version message; the data
    // stays unconnected, the bytes are unchanged and no backup folder is created.
    t.boxes.answers = {QMessageBox::Ok};
    w.organizationsDialog->connectToBase();
    ASSERT_EQ(t.boxes.texts(), QStringList{newerMessage()});
    EXPECT_EQ(t.boxes.shown[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(t.boxes.shown[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(w.DM->dataConnected());
    EXPECT_EQ(digest(dataPath()), before);
    EXPECT_FALSE(QDir(backup::folder(t.dir())).exists());
}

TEST_F(Schema, ATerminalCommandUpgradesAnOldRegisterOnce) {
    makeOld();
    // The first "list" upgrades the register, reports the upgrade and the backup path on stderr,
    // still lists the organisation on stdout and exits with cli::Written.
    Run run = runProgram({QStringLiteral("list")});
    EXPECT_EQ(run.exitCode, cli::Written) << run.err.toStdString();
    ASSERT_EQ(backups().size(), 1);
    EXPECT_EQ(run.err,
              QStringLiteral("Рабочая база данных обновлена с версии схемы 1 до версии %1. Резервная "
                             "копия до обновления: %2\n")
                  .arg(schema::currentVersion())
                  .arg(QDir(backup::folder(t.dir())).filePath(backups().first())));
    EXPECT_TRUE(run.out.contains(
        QStringLiteral("1\tООО \"Водоканал\"\t7707083893\t773601001\t7\t2025\t3\tПлощадка № 1\n")))
        << run.out.toStdString();
    EXPECT_EQ(version(), schema::currentVersion());

    // A second run finds the register current, so stderr is empty and no second backup is made.
    run = runProgram({QStringLiteral("list")});
    EXPECT_EQ(run.exitCode, cli::Written);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_EQ(backups().size(), 1);
}

TEST_F(Schema, TerminalCommandsRefuseANewerRegisterUntouched) {
    makeNewer();
    const QByteArray before = digest(dataPath());
    // Reading, and a backup, which would otherwise lock the file for its copy.
    for (const QStringList &args :
         {QStringList{QStringLiteral("list")}, QStringList{QStringLiteral("backup")}}) {
        const Run run = runProgram(args);
        EXPECT_EQ(run.exitCode, cli::Refused) << args[0].toStdString();
        EXPECT_EQ(run.err, newerMessage() + u'\n') << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    // Neither command changed the register or created a backup folder.
    EXPECT_EQ(digest(dataPath()), before);
    EXPECT_FALSE(QDir(backup::folder(t.dir())).exists());
}
