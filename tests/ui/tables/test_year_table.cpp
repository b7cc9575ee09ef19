// The yearly table's record rules, its stores' results and its totals against the real engine.
#include "Databases.h"
#include "Db.h"
#include "Selection.h"
#include "YearTable.h"
#include "support/TestEnv.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace balance;

namespace {
class YearTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(databases.openData(t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
        // The rows' parents: new rows are refused under a year or an object that is gone.
        execSql(db(), QStringLiteral("insert into Organizations (\"_ID_ORG\", Name) values (1, 'ООО')"));
        execSql(db(),
                QStringLiteral("insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (7, 1, 2026)"));
        execSql(db(),
                QStringLiteral("insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (3, 7, 'Цех')"));
        // The rules take a new row's organization and year from the selection.
        databases.organizations()->open();
        selection.chooseOrg();
        QObject::connect(&table, &YearTable::rowStored, [this] { ++posts; });
        QObject::connect(&table, &YearTable::totalsChanged, [this] { ++totalsChanges; });
    }
    QSqlDatabase db() { return databases.dataConnection(); }
    // Inserts a stored row: class, then graphs as {graph, value} pairs.
    int insertRow(int object, int dangerClass, std::initializer_list<std::pair<int, double>> graphs) {
        QStringList columns{"ID_ORG", "ID_YEAR", "ID_OBJECT", "DANGERCLASS"};
        QVariantList values{1, 7, object, dangerClass};
        for (const auto &[graph, value] : graphs) {
            columns << wasteform::standard().columns()[graph - 1];
            values << value;
        }
        QStringList marks(columns.size(), QStringLiteral("?"));
        return selectValue(db(),
                           QStringLiteral("insert into \"2TP\" (%1) values (%2) returning \"_ID_2TP\"")
                               .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                           values)
            .toInt();
    }
    double stored(int key, int graph) {
        return selectValue(db(), QStringLiteral("select %1 from \"2TP\" where \"_ID_2TP\" = %2")
                                     .arg(wasteform::standard().columns()[graph - 1])
                                     .arg(key))
            .toDouble();
    }
    TestEnv t;
    Databases databases;
    int posts = 0, totalsChanges = 0;
    Selection selection{databases};
    YearTable &table = selection.yearTable();
};
} // namespace

TEST_F(YearTableTest, StoredRowGetsKeyDefaultsRoundingAndComputedGraphs) {
    table.open(7, 3);
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::Warning);
    // The key is expected to be the generator's next value, so one store must draw exactly one key
    // after this read.
    const int next = databases.newKey(Databases::Generator::YearRow) + 1;
    WasteRow fresh;
    fresh.objectId = 3;
    fresh.graphs.set(0, 0.0625); // graph 1
    fresh.graphs.set(1, 0.1875); // graph 2
    fresh.graphs.set(7, 0.0004); // graph 8
    fresh.graphs.set(13, 0.1);   // graph 14
    // Inserting at count() appends; the result must be stored before the row is read back as the
    // last one.
    ASSERT_TRUE(table.add(table.count(), fresh).isStored());
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(totalsChanges, 1);
    const WasteRow &row = table.row(table.count() - 1);
    EXPECT_EQ(row.id, next);
    EXPECT_EQ(row.dangerClass, 0);
    EXPECT_EQ(row.orgId, 1);
    EXPECT_EQ(row.yearId, 7);
    EXPECT_DOUBLE_EQ(stored(next, 1), 0.062);
    EXPECT_DOUBLE_EQ(stored(next, 2), 0.188);
    EXPECT_DOUBLE_EQ(stored(next, 8), 0.0);
    EXPECT_DOUBLE_EQ(stored(next, 3), 0.0); // empty quantities are stored as 0
    // The row held in memory mirrors what was written, so graph 3 is no longer empty even though
    // nothing was typed there.
    EXPECT_FALSE(row.graphs.isEmpty(2));
    EXPECT_DOUBLE_EQ(stored(next, 12), 0.1);
    EXPECT_DOUBLE_EQ(stored(next, 15), 0.15); // 0.062 + 0.188 - 0.1
    EXPECT_DOUBLE_EQ(row.graphs.value(14), 0.15);
}

// Cases run in order on one cell, so a rejected text is checked against the value the case before
// it left: "abc" keeps 2.5, and "inf" keeps 3.25.
TEST_F(YearTableTest, TypedTextIsANumberOrIsDropped) {
    insertRow(3, 4, {{2, 1.0}});
    table.open(7, 3);
    const QModelIndex g2 = table.index(0, table.graphColumn(1));
    const struct {
        const char *text;
        bool accepted;
        double value;
    } cases[] = {
        {"2,5", true, 2.5}, {"abc", false, 2.5}, {"3.25", true, 3.25}, {"inf", false, 3.25}, {"", true, 0.0}};
    for (const auto &c : cases) {
        EXPECT_EQ(table.setData(g2, QString::fromUtf8(c.text)), c.accepted) << c.text;
        EXPECT_DOUBLE_EQ(table.row(0).graphs.value(1), c.value) << c.text;
    }
    // Only the last accepted text, the empty one, decides what is in the database, and empty is
    // written as 0.
    EXPECT_DOUBLE_EQ(stored(table.row(0).id, 2), 0.0);
}

// What may be typed: entered graphs of an object's rows, the class only for a code ending in 0,
// never a computed graph, nothing in the whole organization.
TEST_F(YearTableTest, FlagsSayWhatMayBeTyped) {
    // Graph 2 is given so that the row exists; the code set next ends in 0, which is what lets the
    // class column take input.
    insertRow(3, 4, {{2, 1.0}});
    execSql(db(), QStringLiteral("update \"2TP\" set FKKO = '73310001720'"));
    // Object 0 opens the whole organization; graph index 6 is graph 7, one of the computed graphs.
    const struct {
        int object, column;
        bool editable;
    } cases[] = {
        {3, WasteTable::NameColumn, false}, {3, WasteTable::ClassColumn, true},
        {3, table.graphColumn(1), true},    {3, table.graphColumn(6), false},
        {0, table.graphColumn(1), false},   {0, WasteTable::ClassColumn, false},
    };
    for (const auto &c : cases) {
        table.open(7, c.object);
        EXPECT_EQ(table.flags(table.index(0, c.column)).testFlag(Qt::ItemIsEditable), c.editable)
            << "object " << c.object << ", column " << c.column;
    }
}

// Graph 15 should be graph 1 + graph 2 - graph 14, and graph 12 should equal graph 14: the fresh
// row already holds 10 + 5 - 0 = 15 and 0, the stale row holds 99 and 0 instead of 13 and 2, and
// the empty row has none of its computed graphs written.
TEST_F(YearTableTest, OpeningWritesOnlyStaleComputedGraphs) {
    const int fresh = insertRow(3, 2, {{1, 10}, {2, 5}, {7, 0}, {12, 0}, {15, 15}});
    const int stale = insertRow(3, 2, {{1, 10}, {2, 5}, {14, 2}, {7, 0}, {12, 0}, {15, 99}});
    const int empty = insertRow(4, 1, {});
    // The trigger logs the key of every row that is updated, so the test can tell which rows
    // opening rewrote.
    execSql(db(), QStringLiteral("create table WRITES (ID integer)"));
    execSql(db(), QStringLiteral("create trigger COUNT_WRITES for \"2TP\" after update as begin insert into "
                                 "WRITES values (old.\"_ID_2TP\"); end"));
    // Opening with object 0 reads the rows of every object, including the one under object 4.
    table.open(7, 0);
    EXPECT_EQ(table.count(), 3);
    EXPECT_DOUBLE_EQ(stored(stale, 15), 13.0);
    EXPECT_DOUBLE_EQ(stored(stale, 12), 2.0);
    EXPECT_EQ(selectValue(db(), QStringLiteral("select list(ID) from WRITES")).toString(),
              QStringLiteral("%1,%2").arg(stale).arg(empty));
    EXPECT_EQ(
        selectValue(db(), QStringLiteral("select count(*) from WRITES where ID = %1").arg(fresh)).toInt(), 0);
    EXPECT_DOUBLE_EQ(table.row(table.rowOfId(stale)).graphs.value(14), 13.0);
    // Rewriting stale graphs while opening emits neither rowStored nor totalsChanged.
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(totalsChanges, 0) << "opening brings its own totals";
}

TEST_F(YearTableTest, TotalsByClassCountClassZeroOnlyOverall) {
    insertRow(3, 2, {{2, 1.5}});
    insertRow(3, 2, {{2, 2.25}});
    insertRow(3, 0, {{2, 7}});
    insertRow(4, 5, {{2, 1}, {1, 4}});
    table.open(7, 3);
    const ClassTotals one = table.totals();
    EXPECT_DOUBLE_EQ(one[1].value(1), 3.75);
    // The class 5 row belongs to object 4, so with object 3 open its entry stays 0.
    EXPECT_DOUBLE_EQ(one[4].value(1), 0.0);
    EXPECT_DOUBLE_EQ(one[5].value(1), 10.75);
    for (int c : {0, 2, 3})
        EXPECT_DOUBLE_EQ(one[c].value(1), 0.0);
    table.open(7, 0);
    const ClassTotals all = table.totals();
    EXPECT_DOUBLE_EQ(all[4].value(1), 1.0);
    EXPECT_DOUBLE_EQ(all[4].value(0), 4.0);
    EXPECT_DOUBLE_EQ(all[5].value(1), 11.75);
    // Year 8 has no rows, so every entry is 0.
    table.open(8, 0);
    EXPECT_DOUBLE_EQ(table.totals()[5].value(1), 0.0);
}

// At opening the footers are summed from the rows just read instead of a second scan: the same
// figures as the statement, whatever the class (none, 0, out of range) and with empty quantities.
TEST_F(YearTableTest, TotalsOfTheRowsReadAreTheStatementsTotals) {
    insertRow(3, 2, {{2, 1.5}, {1, 0.1}});
    insertRow(3, 2, {{2, 2.25}, {1, 0.2}});
    insertRow(3, 0, {{2, 7}});
    insertRow(3, 9, {{2, 0.3}, {5, 1.125}});
    insertRow(3, 1, {});
    insertRow(4, 5, {{2, 1}, {1, 4}});
    // This row has no class at all, only a quantity in graph 2.
    execSql(db(), QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, %1) values (1, 7, 4, 2.5)")
                      .arg(wasteform::standard().columns()[1]));
    // Each case pits the totals summed from the rows read against totals the table counts itself,
    // over all six entries and every graph.
    const struct { int year, object; } cases[] = {{7, 3}, {7, 4}, {7, 0}, {8, 0}};
    for (const auto &c : cases) {
        table.open(c.year, c.object);
        const ClassTotals read = table.shownTotals(), counted = table.totals();
        for (int row = 0; row < 6; ++row)
            for (int g = 0; g < wasteform::standard().size(); ++g)
                EXPECT_DOUBLE_EQ(read[row].value(g), counted[row].value(g))
                    << "year " << c.year << ", object " << c.object << ", row " << row << ", graph " << g + 1;
    }
    table.open(7, 0);
    // The overall graph 2 for year 7 takes every row, whatever its class: 1.5 + 2.25 + 7 + 0.3 + 1
    // + 2.5 = 14.55.
    EXPECT_DOUBLE_EQ(table.shownTotals()[5].value(1), 14.55);
    EXPECT_DOUBLE_EQ(table.shownTotals()[1].value(1), 3.75);
}

// A store the database refuses is a value, not an exception: setData says false, the reason and
// the statement come with the signal, and the table keeps what is stored.
TEST_F(YearTableTest, ARefusedStoreKeepsTheRowAndSaysWhy) {
    const int key = insertRow(3, 4, {{2, 1.0}});
    table.open(7, 3);
    // From here on the trigger raises this exception on every insert, update and delete of the
    // table's rows.
    execSql(db(), QStringLiteral("create exception REFUSED 'отказано'"));
    execSql(db(), QStringLiteral("create trigger REFUSE_2TP for \"2TP\" before update or delete or insert as "
                                 "begin exception REFUSED; end"));
    // Index 0 of each recorded emission holds the StoreResult, taken out with
    // value<StoreResult>().
    QSignalSpy failed(&table, &WasteTable::storeFailed);
    EXPECT_FALSE(table.setData(table.index(0, table.graphColumn(1)), QStringLiteral("5")));
    ASSERT_EQ(failed.size(), 1);
    const auto result = failed[0][0].value<StoreResult>();
    EXPECT_EQ(result.outcome, StoreResult::Outcome::Refused);
    EXPECT_TRUE(result.reason.contains(QStringLiteral("отказано"))) << result.reason.toStdString();
    EXPECT_TRUE(result.statement.startsWith(QStringLiteral("update"))) << result.statement.toStdString();
    // Neither the row in memory nor the database takes the refused 5.
    EXPECT_DOUBLE_EQ(table.row(0).graphs.value(1), 1.0);
    EXPECT_DOUBLE_EQ(stored(key, 2), 1.0);
    // Adding and deleting are refused the same way, and the rows stay as they were.
    EXPECT_EQ(
        table.putChoice({QStringLiteral("Ветошь"), QStringLiteral("91920401603"), 3}, 0, false, {1, 7, 3})
            .outcome,
        StoreResult::Outcome::Refused);
    EXPECT_EQ(table.remove(0).outcome, StoreResult::Outcome::Refused);
    EXPECT_EQ(table.count(), 1);
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(totalsChanges, 0);
}

// Another workstation changed the row since it was read: nothing of this store is written, the
// table shows the other's values and the result carries them; a deleted row goes.
TEST_F(YearTableTest, ARowChangedElsewhereComesBackAsStoredThere) {
    // The two rows are changed behind the table's back after it has read them, the way another
    // workstation would change them.
    const int changed = insertRow(3, 4, {{2, 1.0}});
    const int deleted = insertRow(3, 4, {{2, 2.0}});
    table.open(7, 3);
    // GARBAGEFORPERIOD is read back below as graph 2.
    execSql(db(), QStringLiteral("update \"2TP\" set GARBAGEFORPERIOD = 9 where \"_ID_2TP\" = ?"), {changed});
    execSql(db(), QStringLiteral("delete from \"2TP\" where \"_ID_2TP\" = ?"), {deleted});

    WasteRow mine = table.row(table.rowOfId(changed));
    mine.graphs.set(1, 5.0);
    // The edit of graph 2 to 5 is discarded; the result carries the 9 that is stored, and the
    // table shows it too.
    const StoreResult result = table.store(table.rowOfId(changed), mine);
    EXPECT_EQ(result.outcome, StoreResult::Outcome::ChangedElsewhere);
    ASSERT_TRUE(result.stored.has_value());
    EXPECT_DOUBLE_EQ(result.stored->graphs.value(1), 9.0);
    EXPECT_TRUE(result.reason.startsWith(QStringLiteral("Запись изменена другим пользователем")));
    EXPECT_DOUBLE_EQ(table.row(table.rowOfId(changed)).graphs.value(1), 9.0);
    EXPECT_DOUBLE_EQ(stored(changed, 2), 9.0);

    WasteRow gone = table.row(table.rowOfId(deleted));
    gone.graphs.set(1, 5.0);
    // For a row that is gone, the result carries no stored values, and the row leaves the table.
    const StoreResult lost = table.store(table.rowOfId(deleted), gone);
    EXPECT_EQ(lost.outcome, StoreResult::Outcome::ChangedElsewhere);
    EXPECT_FALSE(lost.stored.has_value());
    EXPECT_TRUE(lost.reason.startsWith(QStringLiteral("Запись удалена другим пользователем")));
    EXPECT_EQ(table.rowOfId(deleted), -1);
    EXPECT_EQ(table.count(), 1);
    // A store that was not written emits no rowStored.
    EXPECT_EQ(posts, 0);
}

// Stores, deletions and openings are announced; opening brings its own totals.
TEST_F(YearTableTest, ChangesAreAnnouncedBySignals) {
    // The spies are attached before opening so that they catch the signals of open itself.
    insertRow(3, 4, {{2, 1.0}});
    QSignalSpy stored(&table, &WasteTable::rowStored), removed(&table, &WasteTable::rowRemoved),
        refreshed(&table, &WasteTable::refreshed), totals(&table, &WasteTable::totalsChanged);
    table.open(7, 3);
    EXPECT_EQ(refreshed.size(), 1);
    // Opening emits refreshed but not totalsChanged, because the totals come with it.
    EXPECT_EQ(totals.size(), 0);
    ASSERT_TRUE(
        table.putChoice({QStringLiteral("Ветошь"), QStringLiteral("91920401603"), 3}, 0, false, {1, 7, 3})
            .isStored());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0][0].toInt(), 1); // a new yearly row goes to the end
    EXPECT_EQ(table.row(1).name, QStringLiteral("Ветошь"));
    EXPECT_EQ(table.row(1).objectId, 3);
    ASSERT_TRUE(table.remove(0).isStored());
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][0].toInt(), 0);
    // Each of the two changes, the added row and the removal, announces new totals once.
    EXPECT_EQ(totals.size(), 2);
    // Closing emits refreshed again and leaves the table not open.
    table.close();
    EXPECT_EQ(refreshed.size(), 2);
    EXPECT_FALSE(table.isOpen());
}
