// Organizations and years in the working database: texts reach the statements as bound values,
// and the requisites each table stores.
#include "Databases.h"
#include "Db.h"
#include "OrgStore.h"
#include "YearStore.h"
#include "support/TestEnv.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
class OrgYearStore : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(databases.openData(t.file(QStringLiteral("2TP_DATA.FDB")), &error))
            << error.toStdString();
    }
    QSqlDatabase data() { return databases.dataConnection(); }
    QVariant value(const QString &statement, const QVariantList &values) {
        return selectValue(data(), statement, values);
    }
    TestEnv t;
    Databases databases;
};

// Texts that would end or comment out a statement that carried them as literals.
const QString kTricky[] = {QStringLiteral("ООО \"Ромашка\""), QStringLiteral("д'Артаньян и К°"),
                           QStringLiteral("x'); DELETE FROM Organizations; --"), QStringLiteral("a;b -- c"),
                           QStringLiteral("'")};

QVariant valueOf(const FieldValues &fields, const char *column) {
    for (const FieldValue &f : fields)
        if (f.column == QLatin1String(column)) return f.value;
    ADD_FAILURE() << "no field " << column;
    return {};
}
} // namespace

TEST_F(OrgYearStore, NamesAreStoredAndFoundExactlyAsTyped) {
    QVariantList keys;
    for (const QString &name : kTricky) {
        const QVariant key = orgs::add(data(), name);
        ASSERT_TRUE(key.isValid()) << name.toStdString();
        EXPECT_EQ(
            value(QStringLiteral("select Name from Organizations where \"_ID_ORG\" = ?"), {key}).toString(),
            name);
        keys << key;
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from Organizations"), {}).toInt(),
              int(std::size(kTricky)));

    // A second organization of the same name gets its own, newer key; an empty name is stored as
    // empty, not as nothing.
    const QVariant again = orgs::add(data(), kTricky[2]);
    EXPECT_GT(again.toInt(), keys.last().toInt());
    const QVariant empty = orgs::add(data(), QString());
    EXPECT_EQ(value(QStringLiteral("select count(*) from Organizations where \"_ID_ORG\" = ? and Name = ''"),
                    {empty})
                  .toInt(),
              1);
}

TEST_F(OrgYearStore, RequisitesWithQuotesAndCommentsAreStoredAsTyped) {
    const int org = orgs::add(data(), QStringLiteral("A")).toInt();
    RowEdit row = orgs::requisitesRow();
    row.readOrThrow(data(), org);
    row.setShown(orgs::requisiteValues(OrgRequisites{}));
    OrgRequisites r;
    r.name = kTricky[1];
    r.shortName = kTricky[2];
    r.address = kTricky[3];
    r.director = kTricky[0];
    r.okato = QStringLiteral("19'430 --");
    row.save(data(), orgs::requisiteValues(r));
    QSqlQuery q = selectSql(data(),
                            QStringLiteral("select NAME, SNAME, ADDRESS, DIRECTOR, OKATO from "
                                           "Organizations where \"_ID_ORG\" = ?"),
                            {org});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), r.name);
    EXPECT_EQ(q.value(1).toString(), r.shortName);
    EXPECT_EQ(q.value(2).toString(), r.address);
    EXPECT_EQ(q.value(3).toString(), r.director);
    EXPECT_EQ(q.value(4).toString(), r.okato);
}

TEST_F(OrgYearStore, OrganizationValuesCoverEveryColumnAsStored) {
    OrgRequisites r;
    r.name = QStringLiteral("д'Артаньян");
    r.index = QStringLiteral("012345");
    r.scale = 3;
    r.separateDivision = true;
    r.okato = QStringLiteral("19430000000");
    FieldValues v = orgs::requisiteValues(r);
    EXPECT_EQ(v.size(), 21);
    for (const FieldValue &f : v)
        EXPECT_FALSE(f.label.isEmpty()) << f.column.toStdString();
    EXPECT_EQ(valueOf(v, "NAME").toString(), QStringLiteral("д'Артаньян")); // bound as typed
    EXPECT_EQ(valueOf(v, "ADDJ_INDEX").toLongLong(), 12345);
    EXPECT_EQ(valueOf(v, "ORG_SCALE").toInt(), 3);
    EXPECT_TRUE(valueOf(v, "REG_DATE").isNull()); // a cleared date is cleared in the table too
    EXPECT_EQ(valueOf(v, "FINDIVID").toInt(), 0);
    EXPECT_EQ(valueOf(v, "SEP_DIV").toInt(), 1);
    EXPECT_EQ(valueOf(v, "OKATO").toString(), QStringLiteral("19430000000"));

    r.index = QStringLiteral("  ");
    r.regDate = QDate(2003, 5, 14);
    v = orgs::requisiteValues(r);
    EXPECT_TRUE(valueOf(v, "ADDJ_INDEX").isNull());
    EXPECT_EQ(valueOf(v, "REG_DATE").toDate(), QDate(2003, 5, 14));

    // Every column names one the table has.
    const QSqlRecord columns = data().record(QStringLiteral("ORGANIZATIONS"));
    for (const FieldValue &f : v)
        EXPECT_GE(columns.indexOf(f.column), 0) << f.column.toStdString();
}

TEST_F(OrgYearStore, YearValuesCoverEveryColumnAsStored) {
    YearRequisites r;
    r.authority = QStringLiteral("УРПН по Тульской области");
    r.compilerName = QStringLiteral("О'Нил");
    FieldValues v = years::requisiteValues(r);
    EXPECT_EQ(v.size(), 19);
    EXPECT_EQ(valueOf(v, "ADDRESS").toString(), QString());
    EXPECT_TRUE(valueOf(v, "ADDJ_INDEX").isNull());
    EXPECT_EQ(valueOf(v, "ROSPRIR").toString(), QStringLiteral("УРПН по Тульской области"));
    EXPECT_EQ(valueOf(v, "COMPILEDFORMNAME").toString(), QStringLiteral("О'Нил"));
    EXPECT_TRUE(valueOf(v, "DOCUMENTDATE").isNull());
    r.documentDate = QDate(2026, 1, 20);
    v = years::requisiteValues(r);
    EXPECT_EQ(valueOf(v, "DOCUMENTDATE").toDate(), QDate(2026, 1, 20));

    const QSqlRecord columns = data().record(QStringLiteral("YEARS"));
    for (const FieldValue &f : v + years::burialValues({}))
        EXPECT_GE(columns.indexOf(f.column), 0) << f.column.toStdString();
}

TEST_F(OrgYearStore, ANewYearTakesTheRequisitesBothKeepAndItsFirstObjectTheShortName) {
    execSql(
        data(),
        QStringLiteral("insert into Organizations (\"_ID_ORG\", NAME, SNAME, INN, ADDJ_INDEX, ADDRESS, "
                       "ADDJ_STREET, PHONENUMBER, DIRECTOR, OKPO, OKVED, OKONH, OKATO, OKTMO, OKOGU, OKOPF, "
                       "OKFS) values (1, 'Полное', ?, '7707083893', 162600, ?, 'ул. Мира, 30', '22-33', "
                       "'Иванов', '1', '2', '3', '19430000000', '19730000', '6', '7', '8')"),
        {kTricky[1], kTricky[3]});
    const int copied = years::add(data(), 1, 2025, true, 501);
    QSqlQuery y = selectSql(data(), QStringLiteral("select * from Years where \"_ID_YEAR\" = ?"), {copied});
    ASSERT_TRUE(y.next());
    const struct {
        const char *column;
        QVariant expected;
    } shared[] = {
        {"ADDJ_INDEX", 162600},
        {"ADDRESS", kTricky[3]},
        {"ADDJ_STREET", QStringLiteral("ул. Мира, 30")},
        {"PHONENUMBER", "22-33"},
        {"DIRECTOR", "Иванов"},
        {"OKPO", "1"},
        {"OKVED", "2"},
        {"OKONH", "3"},
        {"OKATO", "19430000000"},
        {"OKTMO", "19730000"},
        {"OKOGU", "6"},
        {"OKOPF", "7"},
        {"OKFS", "8"},
    };
    for (const auto &c : shared)
        EXPECT_EQ(y.value(QLatin1String(c.column)).toString(), c.expected.toString()) << c.column;
    y.finish();

    QSqlQuery o = selectSql(data(), QStringLiteral("select NAME, ADDRESS, OKATO, OKTMO, ID_YEAR from OBJECTS "
                                                   "where \"_ID_OBJECT\" = 501"));
    ASSERT_TRUE(o.next());
    EXPECT_EQ(o.value(0).toString(), kTricky[1]);
    EXPECT_EQ(o.value(1).toString(),
              QStringLiteral("162600, ") + kTricky[3] + QStringLiteral(", ул. Мира, 30"));
    EXPECT_EQ(o.value(2).toString(), QStringLiteral("19430000000"));
    EXPECT_EQ(o.value(3).toString(), QStringLiteral("19730000"));
    EXPECT_EQ(o.value(4).toInt(), copied);
    o.finish();

    // Without copying the year keeps nothing of the organization; its first object's texts are
    // empty rather than missing.
    const int bare = years::add(data(), 1, 2026, false, 502);
    EXPECT_TRUE(value(QStringLiteral("select OKATO from Years where \"_ID_YEAR\" = ?"), {bare}).isNull());
    EXPECT_EQ(value(QStringLiteral("select count(*) from OBJECTS where \"_ID_OBJECT\" = 502 and ADDRESS = '' "
                                   "and OKATO = '' and OKTMO = ''"),
                    {})
                  .toInt(),
              1);
    EXPECT_TRUE(years::exists(data(), 1, 2026));
    EXPECT_FALSE(years::exists(data(), 1, 2027));
}

TEST_F(OrgYearStore, AListedWasteIsFoundByItsCodeExactly) {
    execSql(data(), QStringLiteral("insert into Organizations (\"_ID_ORG\", Name) values (1, 'A')"));
    const int year = years::add(data(), 1, 2025, false, 501);
    execSql(data(),
            QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, FKKO) values (1, ?, 501, ?)"),
            {year, QStringLiteral("4'11 --")});
    EXPECT_TRUE(years::listsWaste(data(), year, 0, QStringLiteral("4'11 --")));
    EXPECT_TRUE(years::listsWaste(data(), year, 501, QStringLiteral("4'11 --")));
    EXPECT_FALSE(years::listsWaste(data(), year, 502, QStringLiteral("4'11 --")));
    EXPECT_FALSE(years::listsWaste(data(), year, 0, QStringLiteral("4'11")));
    EXPECT_FALSE(years::listsWaste(data(), year, 0, QStringLiteral("' or ''='")));
}
