// The yearly table's record rules and totals against the real engine.
#include "Databases.h"
#include "Db.h"
#include "Selection.h"
#include "YearTable.h"
#include "support/TestEnv.h"

#include <QAbstractItemModelTester>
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
        table.attach();
        QObject::connect(&table, &YearTable::rowStored, [this] { ++posts; });
        QObject::connect(&table, &YearTable::totalsChanged, [this] { ++totalsChanges; });
    }
    QSqlDatabase db() { return databases.dataConnection(); }
    // Inserts a stored row: class, then graphs as {graph, value} pairs.
    int insertRow(int object, int dangerClass, std::initializer_list<std::pair<int, double>> graphs) {
        QStringList columns{"ID_ORG", "ID_YEAR", "ID_OBJECT", "DANGERCLASS"};
        QVariantList values{1, 7, object, dangerClass};
        for (const auto &[graph, value] : graphs) {
            columns << graphColumns()[graph - 1];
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
                                     .arg(graphColumns()[graph - 1])
                                     .arg(key))
            .toDouble();
    }
    TestEnv t;
    Databases databases;
    int posts = 0, totalsChanges = 0;
    Selection selection{databases};
    YearTable table{databases, selection};
};
} // namespace

TEST_F(YearTableTest, StoredRowGetsKeyDefaultsRoundingAndComputedGraphs) {
    table.open(7, 3);
    QAbstractItemModelTester tester(&table.table(), QAbstractItemModelTester::FailureReportingMode::Warning);
    MemTable &m = table.table();
    const int next = databases.newKey(Databases::Generator::YearRow) + 1;
    m.append();
    m.setValue(QStringLiteral("ID_OBJECT"), 3);
    m.setValue(graphColumns()[0], 0.0625); // graph 1
    m.setValue(graphColumns()[1], 0.1875); // graph 2
    m.setValue(graphColumns()[7], 0.0004); // graph 8
    m.setValue(graphColumns()[13], 0.1);   // graph 14
    m.post();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(totalsChanges, 1);
    EXPECT_EQ(m.value(QStringLiteral("_ID_2TP")).toInt(), next);
    EXPECT_EQ(m.value(QStringLiteral("DANGERCLASS")).toInt(), 0);
    EXPECT_EQ(m.value(QStringLiteral("ID_ORG")).toInt(), 1);
    EXPECT_EQ(m.value(QStringLiteral("ID_YEAR")).toInt(), 7);
    EXPECT_DOUBLE_EQ(stored(next, 1), 0.062);
    EXPECT_DOUBLE_EQ(stored(next, 2), 0.188);
    EXPECT_DOUBLE_EQ(stored(next, 8), 0.0);
    EXPECT_DOUBLE_EQ(stored(next, 3), 0.0); // empty quantities are stored as 0
    EXPECT_DOUBLE_EQ(stored(next, 12), 0.1);
    EXPECT_DOUBLE_EQ(stored(next, 15), 0.15); // 0.062 + 0.188 - 0.1
    EXPECT_TRUE(table.insertPending());       // cleared by the catalogue picker once it fills the row
}

TEST_F(YearTableTest, TypedTextIsANumberOrIsDropped) {
    insertRow(3, 4, {{2, 1.0}});
    table.open(7, 3);
    MemTable &m = table.table();
    const int g2 = m.fieldIndex(graphColumns()[1]);
    const struct {
        const char *text;
        bool accepted;
        double value;
    } cases[] = {
        {"2,5", true, 2.5}, {"abc", false, 2.5}, {"3.25", true, 3.25}, {"inf", false, 3.25}, {"", true, 0.0}};
    for (const auto &c : cases) {
        EXPECT_EQ(m.setData(m.index(0, g2), QString::fromUtf8(c.text)), c.accepted) << c.text;
        EXPECT_DOUBLE_EQ(m.value(graphColumns()[1]).toDouble(), c.value) << c.text;
    }
}

TEST_F(YearTableTest, OpeningWritesOnlyStaleComputedGraphs) {
    const int fresh = insertRow(3, 2, {{1, 10}, {2, 5}, {7, 0}, {12, 0}, {15, 15}});
    const int stale = insertRow(3, 2, {{1, 10}, {2, 5}, {14, 2}, {7, 0}, {12, 0}, {15, 99}});
    const int empty = insertRow(4, 1, {});
    execSql(db(), QStringLiteral("create table WRITES (ID integer)"));
    execSql(db(), QStringLiteral("create trigger COUNT_WRITES for \"2TP\" after update as begin insert into "
                                 "WRITES values (old.\"_ID_2TP\"); end"));
    table.open(7, 0);
    EXPECT_EQ(table.table().recordCount(), 3);
    EXPECT_DOUBLE_EQ(stored(stale, 15), 13.0);
    EXPECT_DOUBLE_EQ(stored(stale, 12), 2.0);
    EXPECT_EQ(selectValue(db(), QStringLiteral("select list(ID) from WRITES")).toString(),
              QStringLiteral("%1,%2").arg(stale).arg(empty));
    EXPECT_EQ(
        selectValue(db(), QStringLiteral("select count(*) from WRITES where ID = %1").arg(fresh)).toInt(), 0);
    EXPECT_DOUBLE_EQ(table.table().valueAt(1, graphColumns()[14]).toDouble(), 13.0);
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(totalsChanges, 0) << "opening brings its own totals";
}

TEST_F(YearTableTest, TotalsByClassCountClassZeroOnlyOverall) {
    insertRow(3, 2, {{2, 1.5}});
    insertRow(3, 2, {{2, 2.25}});
    insertRow(3, 0, {{2, 7}});
    insertRow(4, 5, {{2, 1}, {1, 4}});
    const YearTable::Totals one = table.totals(7, 3);
    EXPECT_DOUBLE_EQ(one[1][1], 3.75);
    EXPECT_DOUBLE_EQ(one[4][1], 0.0);
    EXPECT_DOUBLE_EQ(one[5][1], 10.75);
    for (int c : {0, 2, 3})
        EXPECT_DOUBLE_EQ(one[c][1], 0.0);
    const YearTable::Totals all = table.totals(7, 0);
    EXPECT_DOUBLE_EQ(all[4][1], 1.0);
    EXPECT_DOUBLE_EQ(all[4][0], 4.0);
    EXPECT_DOUBLE_EQ(all[5][1], 11.75);
    const YearTable::Totals none = table.totals(8, 0);
    EXPECT_DOUBLE_EQ(none[5][1], 0.0);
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
    execSql(db(), QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, %1) values (1, 7, 4, 2.5)")
                      .arg(graphColumns()[1]));
    const struct { int year, object; } cases[] = {{7, 3}, {7, 4}, {7, 0}, {8, 0}};
    for (const auto &c : cases) {
        table.open(c.year, c.object);
        const YearTable::Totals read = table.shownTotals(), counted = table.totals(c.year, c.object);
        for (int row = 0; row < 6; ++row)
            for (int g = 0; g < kGraphs; ++g)
                EXPECT_DOUBLE_EQ(read[row][g], counted[row][g])
                    << "year " << c.year << ", object " << c.object << ", row " << row << ", graph " << g + 1;
    }
    table.open(7, 0);
    EXPECT_DOUBLE_EQ(table.shownTotals()[5][1], 14.55);
    EXPECT_DOUBLE_EQ(table.shownTotals()[1][1], 3.75);
}
