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
// Each test opens a fresh service database in its own TestEnv folder and adds three marked rows; t
// is declared before databases, so databases is destroyed first.
class ReferenceLists : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        // ASSERT in SetUp stops the test before its body when the database does not open.
        ASSERT_TRUE(databases.openService(t.file(QStringLiteral("2TP_SERVICE.FDB")), &error))
            << error.toStdString();
        // Beside the shipped catalogue: names that begin with "QZX", which no shipped name has,
        // keep these rows apart.
        for (const char *statement : {
                 "insert into FKKO_2014 (FKKO, NAME) values ('991 --', 'QZXотходы \"д''Арк\"; --')",
                 "insert into FKKO_2014 (FKKO, NAME) values ('99100000000', 'QZXотходы бумаги')",
                 "insert into FKKO_2014 (FKKO, NAME) values ('99200000000', 'QZXмусор')",
             })
            execSql(service(), QString::fromUtf8(statement));
    }
    QSqlDatabase service() { return databases.serviceConnection(); }
    // Sorted so the comparison does not depend on the order the query returns rows in.
    QStringList found(const QString &code, const QString &name) {
        QSqlQuery q = catalogue::search(service(), code, name);
        QStringList codes;
        while (q.next())
            codes << q.value(QStringLiteral("FKKO")).toString();
        codes.sort();
        return codes;
    }
    int catalogueSize() {
        return selectValue(service(), QStringLiteral("select count(*) from FKKO_2014")).toInt();
    }
    TestEnv t;
    Databases databases;
};
} // namespace

// Each case expects exactly the listed codes: quotes and comment marks in the texts find only the
// row holding them, and a code and a name given together must both match.
TEST_F(ReferenceLists, TheDatabasesCatalogueSearchTakesTextsLiterally) {
    const struct {
        const char *code, *name;
        QStringList codes;
    } cases[] = {
        {"", "qzx", {QStringLiteral("991 --"), QStringLiteral("99100000000"), QStringLiteral("99200000000")}},
        {"", "QZXОТХОДЫ", {QStringLiteral("991 --"), QStringLiteral("99100000000")}}, // letter case ignored
        {"", "д'Арк\"; --", {QStringLiteral("991 --")}},
        {"", "' or ''='", {}},
        {"99 2000", "qzx", {QStringLiteral("99200000000")}}, // blanks in a typed code are dropped
        {"991", "qzxотходы бумаг", {QStringLiteral("99100000000")}},
        {"991", "qzxмусор", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(found(QString::fromUtf8(c.code), QString::fromUtf8(c.name)), c.codes)
            << c.code << " " << c.name;
    // Empty texts match every row, and no text at all the same.
    EXPECT_EQ(found(QStringLiteral(""), QStringLiteral("")).size(), catalogueSize());
    EXPECT_EQ(found(QString(), QString()).size(), catalogueSize());
}

TEST_F(ReferenceLists, ThePickersListsAreReadWholeAndKnownAsSuch) {
    MemTable *base = databases.baseCodes();
    catalogue::selectAll(*base);
    // selectAll alone does not count as read; allOpen turns true only once the table is opened.
    EXPECT_FALSE(catalogue::allOpen(*base)); // not yet read
    base->open();
    EXPECT_TRUE(catalogue::allOpen(*base));
    EXPECT_EQ(base->recordCount(), catalogueSize());

    MemTable *okoguCodes = databases.okoguCodes();
    okogu::selectAll(*okoguCodes);
    okoguCodes->open();
    EXPECT_EQ(okoguCodes->recordCount(),
              selectValue(service(), QStringLiteral("select count(*) from OKOGU")).toInt());
    // allOpen of another store is false for this list even though it is open and read whole.
    EXPECT_FALSE(catalogue::allOpen(*okoguCodes)); // another list
    EXPECT_FALSE(territories::allOpen(*okoguCodes));
}
