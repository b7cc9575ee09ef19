// The reference lists the pickers read whole, and the database's own catalogue search.
#include "CatalogueStore.h"
#include "Databases.h"
#include "Db.h"
#include "MemTable.h"
#include "OkoguStore.h"
#include "TerritoryStore.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
class ReferenceLists : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(databases.openService(t.file(QStringLiteral("2TP_SERVICE.FDB")), &error))
            << error.toStdString();
        // A small catalogue, so it is read whole quickly.
        for (const char *statement : {
                 "delete from FKKO_2014",
                 "insert into FKKO_2014 (FKKO, NAME) values ('4 11 --', 'Отходы \"д''Арк\"; --')",
                 "insert into FKKO_2014 (FKKO, NAME) values ('41100000000', 'Отходы бумаги')",
                 "insert into FKKO_2014 (FKKO, NAME) values ('73100000000', 'Мусор')",
             })
            execSql(service(), QString::fromUtf8(statement));
    }
    QSqlDatabase service() { return databases.serviceConnection(); }
    QStringList found(const QString &code, const QString &name) {
        QSqlQuery q = catalogue::search(service(), code, name);
        QStringList codes;
        while (q.next())
            codes << q.value(QStringLiteral("FKKO")).toString();
        codes.sort();
        return codes;
    }
    TestEnv t;
    Databases databases;
};
} // namespace

TEST_F(ReferenceLists, TheDatabasesCatalogueSearchTakesTextsLiterally) {
    const struct {
        const char *code, *name;
        QStringList codes;
    } cases[] = {
        {"", "", {QStringLiteral("4 11 --"), QStringLiteral("41100000000"), QStringLiteral("73100000000")}},
        {"", "ОТХОДЫ", {QStringLiteral("4 11 --"), QStringLiteral("41100000000")}},
        {"", "д'Арк\"; --", {QStringLiteral("4 11 --")}},
        {"", "'", {QStringLiteral("4 11 --")}},
        {"", "' or ''='", {}},
        {"7 31", "", {QStringLiteral("73100000000")}}, // blanks in a typed code are dropped
        {"411", "бумаг", {QStringLiteral("41100000000")}},
        {"411", "Мусор", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(found(QString::fromUtf8(c.code), QString::fromUtf8(c.name)), c.codes)
            << c.code << " " << c.name;
    EXPECT_EQ(found(QString(), QString()).size(), 3); // no text at all matches all, as an empty one
}

TEST_F(ReferenceLists, ThePickersListsAreReadWholeAndKnownAsSuch) {
    MemTable *base = databases.baseCodes();
    catalogue::selectAll(*base);
    EXPECT_FALSE(catalogue::allOpen(*base)); // not yet read
    base->open();
    EXPECT_TRUE(catalogue::allOpen(*base));
    EXPECT_EQ(base->recordCount(), 3);

    MemTable *okoguCodes = databases.okoguCodes();
    okogu::selectAll(*okoguCodes);
    okoguCodes->open();
    EXPECT_EQ(okoguCodes->recordCount(),
              selectValue(service(), QStringLiteral("select count(*) from OKOGU")).toInt());
    EXPECT_FALSE(catalogue::allOpen(*okoguCodes)); // another list
    EXPECT_FALSE(territories::allOpen(*okoguCodes));
}
