// A report file read into the register: what is found, what is created, what is kept, and that
// nothing is doubled or left half-written.
#include "Databases.h"
#include "Db.h"
#include "ImportStore.h"
#include "ReportReader.h"
#include "ReportStore.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using importing::ExistingRows;
using importing::Outcome;

namespace {

class ImportStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(databases.openData(t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
        db = databases.dataConnection();
        QFile file(QStringLiteral(VALDOR_SOURCE_DIR "/tests/rules/golden/full_report.xml"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const report::ReadReport read = report::readReportDocument(file.readAll(), file.fileName());
        ASSERT_TRUE(read.input) << read.refusal.toStdString();
        doc = *read.input;
        // An authority the table knows.
        acting = authorities.rows().front();
        doc.authority = {acting.fullName, {}, acting.code};
    }
    importing::Result run(ExistingRows onExisting = ExistingRows::Keep) {
        return importing::importReport(db, doc, authorities, onExisting);
    }
    int count(const char *table) {
        return selectValue(db, QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt();
    }
    void seed(const QString &statement) { execSql(db, statement); }

    TestEnv t;
    Databases databases;
    QSqlDatabase db;
    report::Input doc;
    const RpnTable authorities;
    RpnRow acting;
};

} // namespace

TEST_F(ImportStore, AnEmptyRegisterGetsTheOrganizationYearObjectAndRowsAsWritten) {
    const importing::Result r = run();
    ASSERT_EQ(r.outcome, Outcome::Imported) << r.refusal.toStdString();
    EXPECT_TRUE(r.orgCreated && r.yearCreated && r.objectCreated);
    EXPECT_TRUE(r.differingOrgFields.isEmpty());
    EXPECT_TRUE(r.unknownAuthority.isEmpty());
    EXPECT_EQ(r.rowsWritten, doc.rows.size());

    const std::optional<OrgRequisites> org = reportdata::storedOrgRequisites(db, r.orgId);
    ASSERT_TRUE(org);
    EXPECT_EQ(org->name, doc.org.requisites.name);
    EXPECT_EQ(org->kpp, doc.org.requisites.kpp);
    EXPECT_EQ(org->regDate, doc.org.requisites.regDate);
    EXPECT_EQ(org->scale, 2);
    EXPECT_EQ(org->director, doc.year.requisites.director); // a new organization takes the year's head
    const std::optional<reportdata::StoredYear> year = reportdata::storedYear(db, r.orgId, 2016);
    ASSERT_TRUE(year);
    EXPECT_EQ(year->key, r.yearId);
    EXPECT_EQ(year->requisites.authority, acting.shortName);
    EXPECT_EQ(year->requisites.compilerName, doc.year.requisites.compilerName);
    EXPECT_EQ(objectAddress(year->requisites.index, year->requisites.address, year->requisites.street),
              QStringLiteral("125009, г. Москва, ул. Тверская, д. 7"));
    report::Year burial;
    reportdata::readBurialFigures(db, r.yearId, burial);
    EXPECT_EQ(burial.burialArea, 3.5);

    const QList<WasteRow> rows = reportdata::wasteRows(db, r.yearId, r.objectId);
    ASSERT_EQ(rows.size(), doc.rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, doc.rows[i].name);
        EXPECT_EQ(rows[i].code, doc.rows[i].code);
        EXPECT_EQ(rows[i].dangerClass, doc.rows[i].dangerClass);
        EXPECT_EQ(rows[i].graphs, doc.rows[i].graphs) << "row " << i; // graph 7 as written, not recomputed
    }
    // The first row's graph 7 does not follow from graphs 8 to 11.
    EXPECT_GE(r.rowsOffRules, 1);
}

TEST_F(ImportStore, TheSameFileTwiceDoublesNothing) {
    ASSERT_EQ(run().outcome, Outcome::Imported);
    const int orgs = count("ORGANIZATIONS"), years = count("YEARS"), objects = count("OBJECTS");
    const int rows = count("\"2TP\"");

    const importing::Result kept = run(ExistingRows::Keep);
    EXPECT_EQ(kept.outcome, Outcome::RowsExist);
    EXPECT_EQ(kept.rowsBefore, rows);
    EXPECT_FALSE(kept.orgCreated || kept.yearCreated || kept.objectCreated);

    const importing::Result replaced = run(ExistingRows::Replace);
    EXPECT_EQ(replaced.outcome, Outcome::Replaced);
    EXPECT_EQ(replaced.objectId, kept.objectId);
    EXPECT_EQ(count("ORGANIZATIONS"), orgs);
    EXPECT_EQ(count("YEARS"), years);
    EXPECT_EQ(count("OBJECTS"), objects);
    EXPECT_EQ(count("\"2TP\""), rows);
}

TEST_F(ImportStore, ReplacingTouchesOnlyTheObjectsRows) {
    seed("insert into Organizations (\"_ID_ORG\", Name, SName, INN, KPP, ADDRESS, ADDJ_STREET, ADDJ_INDEX, "
         "OKATO, "
         "ORG_SCALE, REG_DATE, FINDIVID, SEP_DIV) values (5, 'Старое имя', 'O''Reilly & Co', '7707083893', "
         "'770701001', 'г. Москва', 'ул. Мира, д. 1', 101000, '45286555000', 2, '2003-02-14', 0, 1)");
    seed("insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\", ROSPRIR) values (6, 5, 2016, 'свое')");
    seed(QStringLiteral("insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME, ADDRESS) values (7, 6, %1, %2)")
             .arg(QStringLiteral("'Площадка №1 «Север»'"), QStringLiteral("'г. Москва, ул. Мира, д. 1'")));
    seed("insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME, ADDRESS) values (8, 6, 'Другая', 'там же')");
    seed("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME) values (5, 6, 7, 'старая строка')");
    seed("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME) values (5, 6, 8, 'чужая строка')");

    const importing::Result r = run(ExistingRows::Replace);
    ASSERT_EQ(r.outcome, Outcome::Replaced) << r.refusal.toStdString();
    EXPECT_EQ(std::tuple(r.orgId, r.yearId, r.objectId), std::tuple(5, 6, 7));
    EXPECT_EQ(r.rowsBefore, 1);
    // The register's requisites stay; the file only says which differ.
    EXPECT_EQ(r.differingOrgFields, QStringList{QStringLiteral("Наименование организации")});
    EXPECT_EQ(reportdata::storedOrgRequisites(db, 5)->name, QStringLiteral("Старое имя"));
    EXPECT_EQ(reportdata::storedYear(db, 5, 2016)->requisites.authority, QStringLiteral("свое"));
    EXPECT_EQ(reportdata::wasteRows(db, 6, 7).size(), doc.rows.size());
    ASSERT_EQ(reportdata::wasteRows(db, 6, 8).size(), 1);
}

TEST_F(ImportStore, OrganizationsAreFoundByInnAndKppOrByAnInnOfTwelveDigits) {
    seed("insert into Organizations (\"_ID_ORG\", Name, INN, KPP) values (5, 'Другой КПП', '7707083893', "
         "'770702002')");
    seed("insert into Organizations (\"_ID_ORG\", Name, INN, KPP) values (6, 'ИП', '500100732259', '')");
    const struct {
        const char *what, *inn, *kpp;
        int found; // -1: created
    } cases[] = {
        {"same INN, other KPP", "7707083893", "770701001", -1},
        {"INN and KPP", "7707083893", "770702002", 5},
        {"12-digit INN, KPP ignored", "500100732259", "", 6},
        {"KPP with a trailing blank", "7707083893", "770702002 ", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        doc.org.requisites.inn = QLatin1String(c.inn);
        doc.org.requisites.kpp = QLatin1String(c.kpp);
        doc.year.year = 2030 + int(&c - cases); // a year of its own, so no rows are met
        const importing::Result r = run();
        ASSERT_EQ(r.outcome, Outcome::Imported) << r.refusal.toStdString();
        EXPECT_EQ(r.orgCreated, c.found == -1);
        if (c.found != -1) {
            EXPECT_EQ(r.orgId, c.found);
        }
    }
}

TEST_F(ImportStore, AnObjectOfTheSameNameElsewhereIsAnotherObject) {
    ASSERT_EQ(run().outcome, Outcome::Imported);
    doc.object.address = QStringLiteral("г. Москва, ул. Мира, д. 1 ");
    const importing::Result r = run();
    EXPECT_EQ(r.outcome, Outcome::Imported);
    EXPECT_TRUE(r.objectCreated);
    EXPECT_FALSE(r.yearCreated);
    EXPECT_EQ(count("OBJECTS"), 2);
}

TEST_F(ImportStore, AnAuthorityTheTableDoesNotKnowLeavesTheYearWithout) {
    doc.authority = {QStringLiteral("Департамент по ЦФО"), {}, QStringLiteral("77")};
    const importing::Result r = run();
    ASSERT_EQ(r.outcome, Outcome::Imported);
    EXPECT_EQ(r.unknownAuthority, QStringLiteral("код 77, «Департамент по ЦФО»"));
    EXPECT_TRUE(reportdata::storedYear(db, r.orgId, 2016)->requisites.authority.isEmpty());
}

TEST_F(ImportStore, AValueTooLongForTheRegisterWritesNothing) {
    const struct {
        const char *what;
        void (*spoil)(report::Input &);
        const char *refusal;
    } cases[] = {
        {"organization name", [](report::Input &d) { d.org.requisites.name = QString(151, u'я'); },
         "Организация: значение поля «Наименование организации» длиннее 150 символов, его нельзя сохранить."},
        {"object address", [](report::Input &d) { d.object.address = QString(256, u'я'); },
         "Объект: значение поля «Адрес объекта» длиннее 255 символов, его нельзя сохранить."},
        {"a row's name", [](report::Input &d) { d.rows[1].name = QString(1025, u'я'); },
         "Строка отхода 2 (код ФККО 73310001720): наименование длиннее 1024 символов, его нельзя сохранить."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        report::Input spoilt = doc;
        c.spoil(spoilt);
        const importing::Result r = importing::importReport(db, spoilt, authorities, ExistingRows::Keep);
        EXPECT_EQ(r.outcome, Outcome::Refused);
        EXPECT_EQ(r.refusal, QString::fromUtf8(c.refusal));
        EXPECT_EQ(count("ORGANIZATIONS") + count("YEARS") + count("OBJECTS") + count("\"2TP\""), 0);
    }
}

namespace {

// The digests of database keys differ from register to register.
QByteArray withoutKeys(const QByteArray &document) {
    static const QRegularExpression keys(QStringLiteral("<(ID_ORG|ID_EO)>[0-9a-f]{32}</"));
    return QString::fromUtf8(document).replace(keys, QStringLiteral("<\\1>…</")).toUtf8();
}

// The document the export writes for an object, read from the register as the export reads it.
QByteArray exported(QSqlDatabase db, const importing::Result &r, const QDateTime &exportTime) {
    report::Input in;
    in.org = {r.orgId, *reportdata::storedOrgRequisites(db, r.orgId)};
    const reportdata::StoredYear year = *reportdata::storedYear(db, r.orgId, r.year);
    in.year.year = r.year;
    in.year.requisites = year.requisites;
    reportdata::readBurialFigures(db, year.key, in.year);
    const RpnTable authorities;
    if (const RpnRow *authority = authorities.find(year.requisites.authority)) in.authority = *authority;
    in.object = *reportdata::emissionObject(db, r.objectId);
    in.rows = reportdata::wasteRows(db, year.key, r.objectId);
    in.exportTime = exportTime;
    return report::reportDocument(in);
}

} // namespace

// Exporting an imported object writes the document that was imported, but for the digests of the
// keys. The golden files name an authority of their own; here it is one the table knows.
TEST(ImportRoundTrip, ExportingAnImportedObjectWritesTheSameDocument) {
    const RpnTable authorities;
    const RpnRow &acting = authorities.rows().front();
    const RpnRow *inactive = nullptr;
    for (const RpnRow &row : authorities.rows())
        if (!RpnTable::isActing(row)) inactive = &row;
    ASSERT_TRUE(inactive);
    const QByteArray fake = "Департамент Росприроднадзора по Центральному федеральному округу";
    for (const char *name :
         {"full_report.xml", "empty_requisites.xml", "inactive_authority.xml", "object_without_rows.xml"}) {
        SCOPED_TRACE(name);
        QFile file(QStringLiteral(VALDOR_SOURCE_DIR "/tests/rules/golden/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray document = file.readAll();
        if (document.contains("RPN_TO=\"77\""))
            document.replace("RPN_TO=\"77\"", "RPN_TO=\"" + acting.code.toUtf8() + '"')
                .replace("<RPN_CODE>77<", "<RPN_CODE>" + acting.code.toUtf8() + '<')
                .replace(fake, acting.fullName.toUtf8());
        else
            document.replace(fake, inactive->fullName.toUtf8());

        TestEnv t;
        Databases databases;
        ASSERT_TRUE(databases.openData(t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
        const report::ReadReport read = report::readReportDocument(document, QLatin1String(name));
        ASSERT_TRUE(read.input) << read.refusal.toStdString();
        const importing::Result r =
            importing::importReport(databases.dataConnection(), *read.input, authorities, ExistingRows::Keep);
        ASSERT_EQ(r.outcome, Outcome::Imported) << r.refusal.toStdString();
        const QByteArray again = exported(databases.dataConnection(), r, read.input->exportTime);
        EXPECT_EQ(withoutKeys(again).toStdString(), withoutKeys(document).toStdString());
    }
}

// Rows copied in from elsewhere carry keys the generators have not reached yet.
TEST_F(ImportStore, NewKeysPassThoseTheRegisterAlreadyHas) {
    seed("insert into Organizations (\"_ID_ORG\", Name, INN) values (1, 'Другая', '500100732259')");
    seed("insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (1, 1, 2016)");
    seed("insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (1, 1, 'Другой')");
    const importing::Result r = run();
    ASSERT_EQ(r.outcome, Outcome::Imported) << r.refusal.toStdString();
    EXPECT_GT(r.orgId, 1);
    EXPECT_GT(r.yearId, 1);
    EXPECT_GT(r.objectId, 1);
}
