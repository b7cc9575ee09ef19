// The two database files as the build makes them, against the real embedded engine.
#include "Databases.h"
#include "Db.h"
#include "DbBuild.h"
#include "SqlText.h"
#include "StartupChecks.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {
// Fixture for every DatabasesTest case: each test gets its own TestEnv and a Databases object
// holding the working-data and service connections. Because t is declared before databases, C++
// destroys databases first, so the connections go away while t still exists.
class DatabasesTest : public ::testing::Test {
protected:
    // Both opens must succeed, or gtest skips the test body. The same error string receives the
    // message from whichever open failed, and the assertion prints it.
    void SetUp() override {
        QString error;
        ASSERT_TRUE(databases.openData(t.file(QStringLiteral("2TP_DATA.FDB")), &error))
            << error.toStdString();
        ASSERT_TRUE(databases.openService(t.file(QStringLiteral("2TP_SERVICE.FDB")), &error))
            << error.toStdString();
    }
    // Every use asks Databases for the working connection again rather than keeping a copy in the
    // fixture.
    QSqlDatabase data() { return databases.dataConnection(); }
    TestEnv t;
    Databases databases;
};

// Returns the field names in record order. For a table that does not exist, QSqlDatabase::record
// gives an empty record, so the list is empty and each expected column of that table fails on its
// own line.
QStringList columns(QSqlDatabase db, const QString &table) {
    QStringList names;
    const QSqlRecord rec = db.record(table);
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}
} // namespace

// Each listed column only has to be present, so extra columns pass. For 2TP, 11 columns are listed
// here, but the exact count of 23 below also pins down the 12 columns not named.
TEST_F(DatabasesTest, WorkingDatabaseHasEveryTableAndColumnTheProgramUses) {
    // Table names are plain char strings because they are turned into QString through
    // QLatin1String, so they must stay Latin-1.
    const struct {
        const char *table;
        QStringList columns;
    } expected[] = {
        {"ORGANIZATIONS", {"_ID_ORG",    "NAME",        "SNAME",       "INN",      "KPP",       "ADDRESS",
                           "ADDJ_INDEX", "ADDJ_STREET", "PHONENUMBER", "DIRECTOR", "ORG_SCALE", "REG_DATE",
                           "FINDIVID",   "SEP_DIV",     "OKPO",        "OKVED",    "OKONH",     "OKATO",
                           "OKOGU",      "OKOPF",       "OKFS",        "OKTMO"}},
        {"YEARS",
         {"_ID_YEAR", "ID_ORG", "YEAR", "EDOC_ID", "ROSPRIR", "COMPILEDFORMPOST", "COMPILEDFORMNAME",
          "COMPILERPHONE", "DOCUMENTDATE", "NUMBEROFBURIALOBJECTS", "NUMBEROFBURIALOBJECTSNOTSTD",
          "AREAOFBURIALOBJETS"}},
        {"2TP",
         {"_ID_2TP", "ID_ORG", "ID_YEAR", "NAME", "FKKO", "DANGERCLASS", "GARBAGEONSTARTPERIOD",
          "GARBAGEONOWNOBJECTSTOBURIAL", "GARBAGEONENDPERIOD", "ID_DANGERGROUP", "ID_OBJECT"}},
        {"2TP_QUARTERS", {"_ID_2TPQ", "QUARTER", "ID_ROW", "ID_OBJECTNV", "GARBAGETOOTHERORGTOBURIAL"}},
        {"OBJECTS", {"_ID_OBJECT", "ID_YEAR", "NAME", "ADDRESS", "OKATO", "OKTMO", "IDP", "HASH"}},
        {"OBJECTSNV", {"_ID_OBJECTNV", "NAMENV", "ID_NV", "ID_YEAR", "QUARTER", "IMPORT"}},
        {"GARBAGE", {"_ID_GARBAGE", "ID_ORG", "FKKO", "NAME", "CLASS_DANGER"}},
        {"FILES", {"_ID_FILE", "FILENAME", "FILEPATH", "VERSION"}},
    };
    for (const auto &e : expected) {
        // The connection is requested afresh for every table, and the check goes by name against
        // the live schema.
        const QStringList actual = columns(data(), QLatin1String(e.table));
        for (const QString &c : e.columns)
            EXPECT_TRUE(actual.contains(c)) << e.table << "." << c.toStdString();
    }
    // This is the only exact column count, and it catches added or dropped columns in 2TP.
    EXPECT_EQ(columns(data(), QStringLiteral("2TP")).size(), 23);
}

// Draws a key through newKey, inserts a row that lets the database assign its key, then draws
// again. The database-made key must fall between the two draws. For example, draws of 5 and 7
// require the inserted row to get 6.
TEST_F(DatabasesTest, DrawnAndDatabaseMadeKeysShareOneGenerator) {
    const struct {
        Databases::Generator generator;
        const char *insertWithoutKey;
        const char *key;
    } tables[] = {
        {Databases::Generator::YearRow, "insert into \"2TP\" (ID_YEAR) values (1) returning \"_ID_2TP\"",
         "_ID_2TP"},
        {Databases::Generator::QuarterRow,
         "insert into \"2TP_QUARTERS\" (ID_YEAR) values (1) returning \"_ID_2TPQ\"", ""},
        {Databases::Generator::Garbage, "insert into GARBAGE (ID_ORG) values (1) returning \"_ID_GARBAGE\"",
         ""},
        {Databases::Generator::Files, "insert into FILES (FILENAME) values ('x') returning \"_ID_FILE\"", ""},
        {Databases::Generator::Object, "insert into OBJECTS (ID_YEAR) values (1) returning \"_ID_OBJECT\"",
         ""},
    };
    // Each insert fills one column and reads the assigned key back with "returning", so the
    // table's own key assignment is what gets compared.
    for (const auto &entry : tables) {
        const int first = databases.newKey(entry.generator);
        const int made = selectValue(data(), QLatin1String(entry.insertWithoutKey)).toInt();
        const int second = databases.newKey(entry.generator);
        // made equal to first + 1 holds only if nothing else advances the generator between the
        // draws.
        EXPECT_EQ(made, first + 1) << entry.insertWithoutKey;
        EXPECT_EQ(second, first + 2) << entry.insertWithoutKey;
    }
    // Organizations and years get keys from the database as well.
    const int org =
        selectValue(data(),
                    QStringLiteral("insert into Organizations (Name) values ('A') returning \"_ID_ORG\""))
            .toInt();
    const int org2 =
        selectValue(data(),
                    QStringLiteral("insert into Organizations (Name) values ('B') returning \"_ID_ORG\""))
            .toInt();
    EXPECT_GT(org, 0);
    EXPECT_EQ(org2, org + 1);
    // Years get a key from the database too; only a positive value is required.
    EXPECT_GT(selectValue(data(),
                          QStringLiteral(
                              "insert into Years (ID_ORG, \"YEAR\") values (1, 2020) returning \"_ID_YEAR\""))
                  .toInt(),
              0);
}

// The statement text is compared character for character, including the double space before From.
TEST_F(DatabasesTest, GeneratorStatementsAreTheOnesThePeersUse) {
    EXPECT_EQ(Databases::generatorStatement(Databases::Generator::YearRow),
              QStringLiteral("select GEN_ID(GEN_ID_2TP, 1)  From RDB$DATABASE"));
    EXPECT_EQ(Databases::generatorStatement(Databases::Generator::Object),
              QStringLiteral("select GEN_ID(GEN_ID_OBJECT, 1)  From RDB$DATABASE"));
    // The query's single column is named GEN_ID.
    QSqlQuery q = selectSql(data(), Databases::generatorStatement(Databases::Generator::Files));
    // Callers can read the drawn value by the column label GEN_ID as well as by position.
    EXPECT_EQ(q.record().fieldName(0), QStringLiteral("GEN_ID"));
}

// Quoted identifiers are case-sensitive, so "_ID_Org" does not match the stored upper-case name.
// selectSql reports the failure by throwing DbError.
TEST_F(DatabasesTest, NamesAreStoredInUpperCase) {
    EXPECT_NO_THROW(selectSql(data(), QStringLiteral("select \"_ID_ORG\" from Organizations")));
    EXPECT_THROW(selectSql(data(), QStringLiteral("select \"_ID_Org\" from Organizations")), DbError);
}

// The names cover embedded double quotes, an apostrophe, text that would close the literal and
// start a second statement, and a semicolon with a comment marker. Each must round-trip through
// quoteSqlText unchanged.
TEST_F(DatabasesTest, QuotedTextIsStoredExactlyAsTyped) {
    const QString names[] = {QStringLiteral("ООО \"Ромашка\""), QStringLiteral("д'Артаньян и К°"),
                             QStringLiteral("x'); DELETE FROM Organizations; --"),
                             QStringLiteral("a;b -- c")};
    for (const QString &name : names) {
        execSql(data(), QStringLiteral("INSERT INTO Organizations(Name) values(") + quoteSqlText(name) +
                            QStringLiteral(")"));
        // Exactly one match per name shows the text was stored as typed and found again by
        // equality.
        EXPECT_EQ(selectValue(data(), QStringLiteral("select count(*) from Organizations where Name=") +
                                          quoteSqlText(name))
                      .toInt(),
                  1)
            << name.toStdString();
    }
    // A total of 4 shows no extra statement ran: nothing was deleted and nothing else was
    // inserted.
    EXPECT_EQ(selectValue(data(), QStringLiteral("select count(*) from Organizations")).toInt(), 4);
}

TEST_F(DatabasesTest, ReferenceDatabaseIsFilledFromTheShippedData) {
    QSqlDatabase service = databases.serviceConnection();
    // An empty result means every required service table exists.
    EXPECT_TRUE(startup::firstMissingTable(service, startup::requiredServiceTables()).isEmpty());
    // A lower bound, so a newer catalogue with more rows still passes.
    EXPECT_GE(selectValue(service, QStringLiteral("select count(*) from FKKO_2014")).toInt(), 9000);
    EXPECT_EQ(
        selectValue(service, QStringLiteral("select count(distinct CLASS_DANGER) from FKKO_2014")).toInt(),
        6);
    EXPECT_GE(selectValue(service, QStringLiteral("select count(*) from OKTMO")).toInt(), 86);
    EXPECT_FALSE(startup::referenceVersion(service).isEmpty());
    // The picker's search: "containing" ignores letter case for Cyrillic.
    EXPECT_GT(
        selectValue(service, QStringLiteral("select count(*) from FKKO_2014 where NAME containing 'ЛАМПЫ'"))
            .toInt(),
        0);
    // The expected class is the last digit of the code, the same rule the catalogue test checks
    // for every row.
    EXPECT_EQ(
        selectValue(service, QStringLiteral("select CLASS_DANGER from FKKO_2014 where FKKO = '47110101521'"))
            .toString(),
        QStringLiteral("1"));

    // OKOGU positions as the picker shows them: section, code, name, short name, caption.
    const struct {
        int section;
        const char *code, *name, *shortName;
    } okogu[] = {
        {1, "1323020", "Федеральная служба по надзору в сфере природопользования", "Росприроднадзор"},
        {1, "4210014",
         "Организации, учрежденные юридическими лицами или гражданами, или юридическими лицами и гражданами "
         "совместно",
         ""},
        {2, "5100018", "Организация Договора о коллективной безопасности", "ОДКБ"},
    };
    for (const auto &o : okogu) {
        // Labels any failure in this iteration with the code being checked.
        SCOPED_TRACE(o.code);
        QSqlQuery q = selectSql(
            service,
            QStringLiteral("select SECTION, NAME, SHORTNAME, CAPTION from OKOGU where POSITIONCODE = ?"),
            {QString::fromUtf8(o.code)});
        // A missing code stops the test here instead of reading values from an invalid row.
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), o.section);
        EXPECT_EQ(q.value(1).toString(), QString::fromUtf8(o.name));
        EXPECT_EQ(q.value(2).toString(), QString::fromUtf8(o.shortName));
        // The caption column is expected to come back as a null QString for all three positions.
        EXPECT_EQ(q.value(3).toString(), QString());
        EXPECT_FALSE(q.next()) << "one position per code";
    }
}

// Reads the catalogue shipped in the source tree directly, without a database. Every data line is
// either a kept row or a skipped entry, and the two must add up to 9100.
TEST(ReferenceBuild, LoadsTheCatalogueSkippingAndListingDamagedCodes) {
    const QString shipped = QStringLiteral(VALDOR_SOURCE_DIR "/data/fkko.tsv");
    const CatalogueFile file = readCatalogueFile(shipped);
    EXPECT_EQ(file.rows.size() + file.skipped.size(), 9100);
    // The publisher's file has a no-break space in place of a digit in a few codes.
    ASSERT_FALSE(file.skipped.isEmpty());
    EXPECT_LT(file.skipped.size(), 50);
    // A skipped entry records the line number and the raw code, so the damaged character stays
    // visible.
    EXPECT_EQ(file.skipped.first(), QStringLiteral("строка 271: 2 21 \u00A02 11 20 5"));
    bool unquoted = false;
    for (const CatalogueRow &r : file.rows) {
        // ASSERT stops at the first bad row, so one broken code does not flood the output.
        ASSERT_EQ(r.code.size(), 11);
        ASSERT_EQ(r.dangerClass, r.code.right(1));
        // For this code the name must keep its inner quotes, and the quote around the whole field
        // must be removed.
        if (r.code == QLatin1String("31913112203"))
            unquoted = r.name.contains(QStringLiteral("\"солевым\"")) && !r.name.startsWith(QLatin1Char('"'));
    }
    EXPECT_TRUE(unquoted);
}

// A fuller territory list given to the build replaces the shipped one; codes printed in groups
// are stored as digits.
TEST(ReferenceBuild, LoadsATerritoryFileInsteadOfTheShippedList) {
    TestEnv t(false);
    const QString territories = t.file(QStringLiteral("oktmo.tsv"));
    const QString catalogue = t.file(QStringLiteral("fkko.tsv")); // a small one: the territories matter
    {
        QFile c(catalogue);
        ASSERT_TRUE(c.open(QIODevice::WriteOnly));
        // The catalogue code is printed in groups, "4 71 101 01 52 1", which becomes 47110101521
        // once the spaces are dropped.
        c.write("code\tname\tlink\n4 71 101 01 52 1\tЛампы\t/fkko/47110101521/\n");
        QFile f(territories);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first row has an OKATO code split by spaces and an OKTMO code split by UTF-8
        // no-break spaces. The literal is cut after each \xC2\xA0 because a hex escape would
        // otherwise swallow the digits that follow.
        f.write("okato_name\tokato_code\toktmo_code\n"
                "Вологодская обл, Шекснинский р-н, с Чуровское\t19 256 816 001\t19\xC2\xA0"
                "656\xC2\xA0"
                "416\xC2\xA0"
                "101\n"
                "Вологодская обл, г Череповец\t19430000000\t19730000\n");
        // Official names run past 255 characters.
        f.write(QString(300, QChar(u'я')).toUtf8() + "\t30000000000\t30000000\n");
    }
    const QString path = t.file(QStringLiteral("territories.FDB"));
    // The territory file is passed explicitly, so the build must use it instead of the shipped
    // list.
    buildReferenceDatabase(path, QStringLiteral(VALDOR_SOURCE_DIR "/data"), catalogue, territories);
    // Registers a separate named connection, so the fixture-free test can query the new file.
    ASSERT_TRUE(openFirebird(QStringLiteral("territories"), path));
    {
        // Ordering by OKATO_CODE puts the rows as 19256816001, 19430000000, then 30000000000,
        // whichever way the codes compare.
        QSqlQuery q = selectSql(QSqlDatabase::database(QStringLiteral("territories")),
                                QStringLiteral("select OKATO_NAME, OKATO_CODE, OKTMO_CODE from OKTMO "
                                               "order by OKATO_CODE"));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') +
                        q.value(2).toString();
        // Exactly these three rows must appear: grouped codes become digits, the 300-character
        // name is kept whole, and no shipped territory remains.
        EXPECT_EQ(rows,
                  QStringList({QStringLiteral("Вологодская обл, Шекснинский р-н, с Чуровское|19256816001|"
                                              "19656416101"),
                               QStringLiteral("Вологодская обл, г Череповец|19430000000|19730000"),
                               QString(300, QChar(u'я')) + QStringLiteral("|30000000000|30000000")}));
    }
    // The query lived in the block above and is already destroyed. Closing and then removing the
    // named connection leaves no query still using it.
    QSqlDatabase::database(QStringLiteral("territories")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("territories"));
}

// TestEnv has already made the data file, so the build has to refuse it.
TEST(ReferenceBuild, NeverOverwritesAnExistingFile) {
    TestEnv t;
    const QString path = t.file(QStringLiteral("2TP_DATA.FDB"));
    // The size is taken before the attempt so any partial write would show up as a change.
    const qint64 size = QFileInfo(path).size();
    EXPECT_THROW(buildWorkingDatabase(path), DbError);
    EXPECT_EQ(QFileInfo(path).size(), size);
}

TEST(Transaction, RollsBackUnlessCommitted) {
    TestEnv t;
    Databases databases;
    ASSERT_TRUE(databases.openData(t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
    QSqlDatabase db = databases.dataConnection();
    {
        // This Transaction leaves scope without commit, so its insert must be undone.
        Transaction tx(db);
        execSql(db, QStringLiteral("insert into Organizations (Name) values ('rolled back')"));
    }
    {
        Transaction tx(db);
        execSql(db, QStringLiteral("insert into Organizations (Name) values ('kept')"));
        tx.commit();
    }
    // LIST joins every Name in the table, so the result "kept" shows the rolled-back row is gone
    // and the table held nothing else.
    EXPECT_EQ(selectValue(db, QStringLiteral("select list(Name) from Organizations")).toString(),
              QStringLiteral("kept"));
}
