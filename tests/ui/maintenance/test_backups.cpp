// Backups as the program makes them: the day's one at start, the service window, a restore.
#include "Backup.h"
#include "maintenance/Backups.h"
#include "maintenance/BackupsDialog.h"
#include "maintenance/DailyBackup.h"
#include "support/AppFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <optional>

namespace {
// The expected backup names below spell this moment as date_hour-minute-second; offsets from it
// produce the later stamps.
const QDateTime kNow(QDate(2026, 12, 13), QTime(9, 30, 0));

// ASSERT_TRUE inside a helper returns only from the helper, so the calling test continues even
// after a failed open.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class BackupsTest : public AppFixture {
protected:
    void SetUp() override {
        // The clock is set before the fixture starts anything that reads it; the lambda reads the
        // member, so changing now later moves the clock.
        now = kNow;
        t.env.clock = [this] { return now; };
        AppFixture::SetUp();
    }
    QString folder() const { return backup::folder(t.dir()); }
    QStringList names() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }
    // The manager opened the databases: the day's backup starts once the manager is done.
    void openedAndWaited() {
        // Pending events are handled first, so the deferred backup has begun before wait() is
        // asked to block until it ends.
        QCoreApplication::processEvents();
        mf().dailyBackup().wait();
    }
    QString orgName() {
        return selectValue(data(), QStringLiteral("select NAME from ORGANIZATIONS")).toString();
    }
    QDateTime now;
};

TEST_F(BackupsTest, TheDaysBackupIsMadeOnceADayInTheBackgroundAndLeftoversGo) {
    connectDatabases({QStringLiteral("insert into ORGANIZATIONS (NAME) values ('Утро')")});
    openedAndWaited();
    EXPECT_EQ(names(), QStringList{QStringLiteral("2TP_DATA_2026-12-13_09-30-00.FDB")});

    // Another start the same day makes none; a killed run's unfinished copy is cleared.
    writeFile(QDir(folder()).filePath(QStringLiteral("2TP_DATA_2026-12-13_10-00-00.FDB.part")), "half");
    // An hour later on the same day: no second backup, and the leftover .part file must be gone.
    now = kNow.addSecs(3600);
    connectDatabases();
    openedAndWaited();
    EXPECT_EQ(names(), QStringList{QStringLiteral("2TP_DATA_2026-12-13_09-30-00.FDB")});

    // The next day adds one backup and keeps the earlier one.
    now = kNow.addDays(1);
    connectDatabases();
    openedAndWaited();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("2TP_DATA_2026-12-13_09-30-00.FDB"),
                                    QStringLiteral("2TP_DATA_2026-12-14_09-30-00.FDB")}));
}

TEST_F(BackupsTest, TheWindowListsMakesAndRestores) {
    connectDatabases({QStringLiteral("insert into ORGANIZATIONS (NAME) values ('Как было')")});
    openedAndWaited();
    int reopened = 0;
    // Stands in for reopening after a restore: it reconnects so later queries work and counts
    // calls, so the test can check there was exactly one.
    BackupsDialog form(t.env, databases(), sel(), [&] {
        ++reopened;
        connectDatabases();
    });

    // 125 seconds after kNow gives the 09:32:05 stamp that the list is expected to show.
    now = kNow.addSecs(125);
    // The name changes after the first backup, so restoring that backup must bring back the old
    // name.
    execSql(data(), QStringLiteral("update ORGANIZATIONS set NAME = 'Позже'"));
    t.boxes.answers = {QMessageBox::Ok};
    QSignalSpy made(&form, &BackupsDialog::backupEnded);
    form.findChild<QPushButton *>(QStringLiteral("b_makeNow"))->click();
    ASSERT_TRUE(made.wait(10000));
    ASSERT_EQ(t.boxes.shown.size(), 1u);
    EXPECT_TRUE(t.boxes.shown[0].text.startsWith(QStringLiteral("Резервная копия создана:")));
    QTreeWidget *list = form.list();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("13.12.2026")); // newest first
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("09:32:05"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("09:30:00"));
    EXPECT_TRUE(list->topLevelItem(1)->text(2).endsWith(QStringLiteral(" МБ")));

    // The older backup; the question names what is replaced and where the current file goes.
    execSql(data(), QStringLiteral("update ORGANIZATIONS set NAME = 'Испорчено'"));
    // An organization is chosen, so the test can see a successful restore clear the choice.
    sel().chooseOrg();
    list->setCurrentItem(list->topLevelItem(1));
    // 600 seconds after kNow gives the 09-40-00 stamp in the name of the before-restore copy.
    now = kNow.addSecs(600);
    t.boxes.shown.clear();
    // Cancel on the confirmation: restoreSelected returns false and the data is left as it was.
    t.boxes.answers = {QMessageBox::Cancel};
    EXPECT_FALSE(form.restoreSelected());
    EXPECT_EQ(orgName(), QStringLiteral("Испорчено"));
    EXPECT_TRUE(sel().hasOrg());
    ASSERT_EQ(t.boxes.shown.size(), 1u);
    EXPECT_TRUE(t.boxes.shown[0].text.contains(QStringLiteral("от 13.12.2026 09:30:00")));
    EXPECT_TRUE(
        t.boxes.shown[0].text.contains(QDir::toNativeSeparators(t.file(QStringLiteral("2TP_DATA.FDB")))));
    EXPECT_TRUE(
        t.boxes.shown[0].text.contains(QStringLiteral("2TP_DATA_before-restore_2026-12-13_09-40-00.FDB")));

    // One Ok for the confirmation and one for the box that reports the result.
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Ok};
    QSignalSpy restored(&form, &BackupsDialog::restoreEnded);
    ASSERT_TRUE(form.restoreSelected());
    ASSERT_TRUE(restored.wait(10000));
    EXPECT_EQ(restored[0][0].toBool(), true);
    EXPECT_EQ(reopened, 1);
    EXPECT_FALSE(sel().hasOrg());
    EXPECT_EQ(orgName(), QStringLiteral("Как было"));
    const QString kept =
        QDir(folder()).filePath(QStringLiteral("2TP_DATA_before-restore_2026-12-13_09-40-00.FDB"));
    ASSERT_TRUE(QFile::exists(kept));
    // Through a connection of its own: the program's stays open.
    ASSERT_TRUE(openFirebird(QStringLiteral("kept"), kept));
    EXPECT_EQ(selectValue(QSqlDatabase::database(QStringLiteral("kept"), false),
                          QStringLiteral("select NAME from ORGANIZATIONS"))
                  .toString(),
              QStringLiteral("Испорчено"));
    closeFirebird(QStringLiteral("kept"));
    EXPECT_EQ(orgName(), QStringLiteral("Как было"));
}

TEST_F(BackupsTest, AForeignFileIsRefusedAndTheDatabasesStayOpen) {
    connectDatabases({QStringLiteral("insert into ORGANIZATIONS (NAME) values ('Своя')")});
    openedAndWaited();
    // The reference database under a backup's name: a sound database, but not a register.
    ASSERT_TRUE(QFile::copy(t.file(QStringLiteral("2TP_SERVICE.FDB")),
                            QDir(folder()).filePath(QStringLiteral("2TP_DATA_2026-12-14_08-00-00.FDB"))));
    sel().chooseOrg();
    int reopened = 0;
    BackupsDialog form(t.env, databases(), sel(), [&] { ++reopened; });
    ASSERT_EQ(form.list()->currentItem()->text(0), QStringLiteral("14.12.2026"));
    // One Ok for the confirmation and one for the critical error box.
    t.boxes.answers = {QMessageBox::Ok, QMessageBox::Ok};
    QSignalSpy restored(&form, &BackupsDialog::restoreEnded);
    ASSERT_TRUE(form.restoreSelected());
    ASSERT_TRUE(restored.wait(10000));
    EXPECT_EQ(restored[0][0].toBool(), false);
    ASSERT_EQ(t.boxes.shown.size(), 2u);
    EXPECT_EQ(t.boxes.shown[1].icon, QMessageBox::Critical);
    EXPECT_TRUE(t.boxes.shown[1].text.contains(QStringLiteral("Рабочая база данных не изменена.")));
    EXPECT_EQ(reopened, 0);
    EXPECT_TRUE(databases().dataConnected());
    EXPECT_TRUE(sel().hasOrg());
    EXPECT_EQ(orgName(), QStringLiteral("Своя"));
    // A refused restore leaves no before-restore copy behind.
    EXPECT_FALSE(QDir(folder()).entryList({QStringLiteral("*before-restore*")}).size() > 0);
}

TEST_F(BackupsTest, OnAServerTheProgramMakesNoneAndSaysSo) {
    // The Server key in settings is what makes configure() treat the databases as served.
    writeFile(t.file(QStringLiteral("settings.ini")),
              "[Database]\r\nServer=db.example\r\nData=register\r\nService=reference\r\n");
    databases().configure(t.dir());
    ASSERT_TRUE(databases().served());
    t.boxes.answers = {QMessageBox::Ok};
    press("sB_Backups");
    ASSERT_EQ(t.boxes.shown.size(), 1u);
    EXPECT_EQ(t.boxes.shown[0].text, backup::servedMessage());
    // A change that replaces data goes on: the server's administrator keeps the backups.
    std::optional<bool> proceed;
    backupBeforeChangeThen(t.env, databases(), &mf(), QStringLiteral("обновление"), &mf(),
                           [&proceed](bool p) { proceed = p; });
    ASSERT_TRUE(QTest::qWaitFor([&proceed] { return proceed.has_value(); }));
    EXPECT_TRUE(*proceed);
    // On a server not even the backup folder is created.
    EXPECT_FALSE(QDir(folder()).exists());
}
