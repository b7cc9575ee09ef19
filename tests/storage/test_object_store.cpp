// The year's objects in the working database: adding, changing and deleting them.
#include "Db.h"
#include "ObjectStore.h"
#include "TDM.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
class ObjectStore : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(dm.openData(t.file(QStringLiteral("2TP_DATA.FDB")), &error)) << error.toStdString();
        for (const char *statement :
             {"insert into Organizations (\"_ID_ORG\", Name) values (1, 'A')",
              "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (7, 1, 2025)",
              "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (3, 7, 'Цех 1')",
              "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (4, 7, 'Цех 2')",
              "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME) values (1, 7, 3, 'Мусор')",
              "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME) values (1, 7, 4, 'Шины')"})
            execSql(data(), QString::fromUtf8(statement));
    }
    QSqlDatabase data() { return dm.ConnectionData(); }
    int count(const char *sql) { return selectValue(data(), QString::fromUtf8(sql)).toInt(); }
    TestEnv t;
    TDM dm;
};
} // namespace

TEST_F(ObjectStore, TextsAreStoredExactlyAsTyped) {
    const QString name = QStringLiteral("  Цех \"Север\" д'Арк; DROP TABLE OBJECTS; --");
    objects::add(data(), 20, 7, name);
    objects::update(data(), {20, name, QStringLiteral("162600, г Череповец, "), QStringLiteral("19430000000"),
                             QStringLiteral("19730000")});
    const std::optional<objects::ObjectDetails> stored = objects::find(data(), 20);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, name);
    EXPECT_EQ(stored->address, QStringLiteral("162600, г Череповец, "));
    EXPECT_EQ(stored->okato, QStringLiteral("19430000000"));
    EXPECT_EQ(stored->oktmo, QStringLiteral("19730000"));
    EXPECT_EQ(objects::ofYear(data(), 7).last().name, name); // the newest object comes last
    EXPECT_FALSE(objects::find(data(), 99));
}

TEST_F(ObjectStore, DeletingTakesTheObjectWithItsRowsOnly) {
    objects::remove(data(), 7, 3);
    EXPECT_FALSE(objects::find(data(), 3));
    EXPECT_EQ(count("select count(*) from \"2TP\" where ID_OBJECT = 3"), 0);
    EXPECT_EQ(count("select count(*) from \"2TP\" where ID_OBJECT = 4"), 1);
    EXPECT_TRUE(objects::find(data(), 4));
}

TEST_F(ObjectStore, AFailedDeletionLeavesTheObjectWithItsRows) {
    // The database refuses to delete objects: the rows deleted first must come back.
    execSql(data(), QStringLiteral("create exception REFUSED 'отказано'"));
    execSql(data(), QStringLiteral("create trigger KEEP_OBJECTS for OBJECTS before delete as "
                                   "begin exception REFUSED; end"));
    EXPECT_THROW(objects::remove(data(), 7, 3), DbError);
    EXPECT_TRUE(objects::find(data(), 3));
    EXPECT_EQ(count("select count(*) from \"2TP\" where ID_OBJECT = 3"), 1);
}
