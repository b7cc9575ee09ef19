// The year's objects in the working database: adding, changing and deleting them.
#include "Databases.h"
#include "Db.h"
#include "ObjectStore.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
class ObjectStore : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(databases.openData(t.file(QStringLiteral("2TP_DATA.FDB")), &error))
            << error.toStdString();
        for (const char *statement :
             {"insert into Organizations (\"_ID_ORG\", Name) values (1, 'A')",
              "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (7, 1, 2025)",
              "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (3, 7, 'Цех 1')",
              "insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (4, 7, 'Цех 2')",
              "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME) values (1, 7, 3, 'Мусор')",
              "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME) values (1, 7, 4, 'Шины')"})
            execSql(data(), QString::fromUtf8(statement));
    }
    QSqlDatabase data() { return databases.dataConnection(); }
    int count(const char *sql) { return selectValue(data(), QString::fromUtf8(sql)).toInt(); }
    TestEnv t;
    Databases databases;
};
} // namespace

TEST_F(ObjectStore, TextsAreStoredExactlyAsTyped) {
    const QString name = QStringLiteral("  Цех \"Север\" д'Арк; DROP TABLE OBJECTS; --");
    objects::add(data(), 20, 7, name);
    RowEdit row = objects::row();
    row.readOrThrow(data(), 20);
    row.setShown(objects::fields(objects::details(row)));
    row.save(data(), objects::fields({20, name, QStringLiteral("162600, г Череповец, "),
                                      QStringLiteral("19430000000"), QStringLiteral("19730000")}));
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

// A window's save while another workstation changes or deletes the same row between the reading
// and the save (here: a statement on the same database, as the embedded engine has one process).
TEST_F(ObjectStore, ASaveWritesOnlyChangedFieldsAndNamesThoseChangedElsewhere) {
    struct Case {
        const char *what;
        const char *elsewhere; // the other workstation's statement, nullptr: none
        const char *name;      // typed by the user ("Цех 1" is what was read)
        const char *address;   // typed by the user ("" is what was shown for none)
        const char *refused;   // a text of the message, nullptr: saved
        const char *storedName, *storedAddress;
    } cases[] = {
        {"alone", nullptr, "Цех А", "ул. Мира", nullptr, "Цех А", "ул. Мира"},
        {"another field changed elsewhere",
         "update OBJECTS set ADDRESS = 'ул. Чужая' where \"_ID_OBJECT\" = 3", "Цех А", "", nullptr, "Цех А",
         "ул. Чужая"},
        {"the same field changed elsewhere: nothing of ours is written",
         "update OBJECTS set NAME = 'Цех Б' where \"_ID_OBJECT\" = 3", "Цех А", "ул. Мира",
         "Название: «Цех Б»", "Цех Б", nullptr},
        {"deleted elsewhere", "delete from OBJECTS where \"_ID_OBJECT\" = 3", "Цех А", "ул. Мира",
         "Объект удален другим пользователем.", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        execSql(data(), QStringLiteral("delete from OBJECTS where \"_ID_OBJECT\" = 3"));
        execSql(data(), QStringLiteral("insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (3, 7, "
                                       "'Цех 1')"));
        RowEdit row = objects::row();
        row.readOrThrow(data(), 3);
        row.setShown(objects::fields(objects::details(row)));
        if (c.elsewhere) execSql(data(), QString::fromUtf8(c.elsewhere));
        const auto typed = objects::fields(
            {3, QString::fromUtf8(c.name), QString::fromUtf8(c.address), QString(), QString()});
        try {
            row.save(data(), typed);
            EXPECT_EQ(c.refused, nullptr) << "saved";
        } catch (const ConflictError &e) {
            ASSERT_NE(c.refused, nullptr) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.refused))) << e.message().toStdString();
        }
        const std::optional<objects::ObjectDetails> stored = objects::find(data(), 3);
        ASSERT_EQ(stored.has_value(), c.storedName != nullptr);
        if (!stored) continue;
        EXPECT_EQ(stored->name, QString::fromUtf8(c.storedName));
        if (c.storedAddress)
            EXPECT_EQ(stored->address, QString::fromUtf8(c.storedAddress));
        else
            EXPECT_TRUE(
                selectValue(data(), QStringLiteral("select ADDRESS from OBJECTS where \"_ID_OBJECT\" = 3"))
                    .isNull());
        if (!c.refused) continue;
        // Told, the user saves again: now the typed values replace the other workstation's.
        row.save(data(), typed);
        EXPECT_EQ(objects::find(data(), 3)->name, QString::fromUtf8(c.name));
        EXPECT_EQ(objects::find(data(), 3)->address, QString::fromUtf8(c.address));
    }
}
