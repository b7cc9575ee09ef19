// What a start does to the databases: delivered files, versions, required tables.
#include "Databases.h"
#include "Db.h"
#include "IniFile.h"
#include "StartupChecks.h"
#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace startup;

TEST(RequiredTables, NamesAreComparedWithoutLetterCase) {
    const QStringList reported = {"2TP", "2TP_QUARTERS", "OBJECTSNV", "ORGANIZATIONS", "YEARS", "FILES"};
    EXPECT_EQ(firstMissingTable(requiredDataTables(), reported), QString());
    EXPECT_EQ(firstMissingTable(requiredDataTables(), QStringList{"2TP", "YEARS"}),
              QStringLiteral("2tp_Quarters"));
    EXPECT_EQ(firstMissingTable(requiredServiceTables(), QStringList{}), QStringLiteral("DangerGroup"));
}

namespace {
class Start : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(databases.openData(t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
    }
    QSqlDatabase data() { return databases.dataConnection(); }
    QString filesVersion(const QString &file) {
        return selectValue(data(), QStringLiteral("select VERSION from FILES where FILENAME = ?"), {file})
            .toString();
    }
    TestEnv t;
    Databases databases;
};
} // namespace

TEST_F(Start, WorkingVersionRowIsInsertedOnceAndNotedInAnExistingSettingsFile) {
    EXPECT_EQ(recordWorkingVersion(data(), t.dir()), QStringLiteral("6.0.0.0"));
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("settings.ini")))); // never created
    QFile settings(t.file(QStringLiteral("settings.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Common]\r\nX=1\r\n");
    settings.close();
    EXPECT_EQ(recordWorkingVersion(data(), t.dir()), QStringLiteral("6.0.0.0"));
    EXPECT_EQ(selectValue(data(), QStringLiteral("select count(*) from FILES")).toInt(), 1);
    EXPECT_EQ(
        IniFile::load(settings.fileName()).value(QStringLiteral("LastExecution"), QStringLiteral("Version")),
        QStringLiteral("6.0.0.0"));
}

TEST_F(Start, VersionsAreWrittenOnlyIntoExistingRows) {
    ASSERT_TRUE(databases.openService(t.file(QStringLiteral("2TP_SERVICE.FDB")), nullptr));
    files::VersionBook book(data(), t.dir(), false);
    recordProgramVersion(book, QStringLiteral("1.2.3.4"));
    recordReferenceVersion(data(), databases.serviceConnection());
    EXPECT_EQ(selectValue(data(), QStringLiteral("select count(*) from FILES")).toInt(), 0);

    execSql(data(),
            QStringLiteral("insert into FILES (FILENAME, FILEPATH, VERSION) values ('VALDOR2TP', '', '0')"));
    execSql(data(), QStringLiteral(
                        "insert into FILES (FILENAME, FILEPATH, VERSION) values ('valdor2tp', 'bin', '0')"));
    execSql(data(), QStringLiteral("insert into FILES (FILENAME, VERSION) values ('2tp_service.fdb', '0')"));
    recordProgramVersion(book, QStringLiteral("1.2.3.4"));
    const QString reference = recordReferenceVersion(data(), databases.serviceConnection());
    EXPECT_EQ(filesVersion(QStringLiteral("VALDOR2TP")), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(filesVersion(QStringLiteral("valdor2tp")), QStringLiteral("0")); // another folder's file
    EXPECT_EQ(filesVersion(QStringLiteral("2tp_service.fdb")), reference);
    EXPECT_FALSE(reference.isEmpty());
}

TEST_F(Start, DeliveredReferenceDatabaseIsInstalledWithTheManifestVersion) {
    execSql(data(),
            QStringLiteral("insert into FILES (FILENAME, VERSION) values ('2TP_SERVICE.FDB', 'old')"));
    QFile::copy(TestEnv::templatePath(QStringLiteral("2TP_SERVICE.FDB")),
                t.file(QStringLiteral("2TP_SERVICE.FDB.new")));
    QFile manifest(t.file(QStringLiteral("updates.ini")));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write("[2TP_Service]\r\nVersion= 2027.01 \r\n");
    manifest.close();
    QFile(t.file(QStringLiteral("2TP_SERVICE.FDB"))).resize(12345); // tell the old file from the new
    QFile manual(t.file(QStringLiteral("Руководство по Valdor-2ТП (отходы).pdf.new")));
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.close();

    EXPECT_EQ(installDeliveredFiles(t.dir(), data()), DeliveryResult::Installed);
    files::VersionBook book(data(), t.dir(), false);
    installDeliveredProgramFiles(t.dir(), book);
    EXPECT_EQ(QFileInfo(t.file(QStringLiteral("2TP_SERVICE.FDB.OLD"))).size(), 12345);
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("2TP_SERVICE.FDB.new"))));
    EXPECT_EQ(QFileInfo(t.file(QStringLiteral("2TP_SERVICE.FDB"))).size(),
              QFileInfo(TestEnv::templatePath(QStringLiteral("2TP_SERVICE.FDB"))).size());
    EXPECT_EQ(filesVersion(QStringLiteral("2TP_SERVICE.FDB")), QStringLiteral("2027.01"));
    EXPECT_TRUE(QFile::exists(t.file(QStringLiteral("Руководство по Valdor-2ТП (отходы).pdf"))));
}

TEST_F(Start, DamagedDeliveryIsPutAsideAndTheCurrentDatabaseStays) {
    const struct {
        const char *what;
        QByteArray content; // empty: a valid database lacking a required table
    } deliveries[] = {{"partial download", QByteArray("not a database at all")},
                      {"missing table", QByteArray()}};
    for (const auto &d : deliveries) {
        const QString delivered = t.file(QStringLiteral("2TP_SERVICE.FDB.new"));
        if (d.content.isEmpty()) {
            QFile::copy(TestEnv::templatePath(QStringLiteral("2TP_DATA.FDB")), delivered);
            QFile(delivered).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        } else {
            QFile f(delivered);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(d.content);
        }
        const qint64 size = QFileInfo(t.file(QStringLiteral("2TP_SERVICE.FDB"))).size();
        EXPECT_EQ(installDeliveredFiles(t.dir(), data()), DeliveryResult::Rejected) << d.what;
        EXPECT_EQ(QFileInfo(t.file(QStringLiteral("2TP_SERVICE.FDB"))).size(), size) << d.what;
        EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("2TP_SERVICE.FDB.OLD")))) << d.what;
        EXPECT_TRUE(QFile::exists(delivered + QStringLiteral(".damaged"))) << d.what;
        EXPECT_FALSE(QFile::exists(delivered)) << d.what;
    }
}
