// What the XML export reads: the rows its checks decide on are found by the database, and none
// that would block the export may be left out.
#include "Databases.h"
#include "Db.h"
#include "ReportStore.h"
#include "support/TestEnv.h"

#include <algorithm>
#include <gtest/gtest.h>

TEST(ReportStore, TheChecksSeeEveryRowThatCouldStopTheExport) {
    TestEnv t;
    Databases databases;
    ASSERT_TRUE(databases.openData(t.file(QStringLiteral("2TP_DATA.FDB")), nullptr));
    QSqlDatabase db = databases.dataConnection();
    const QVariant none;
    // Graphs 3, 4 and 15 of one row of object 3 or 4 of year 7; the export is for object 3.
    const struct {
        const char *what;
        int object;
        QVariant dangerClass, received, imported, endStock;
        bool blocks, classZero;
    } cases[] = {
        {"a plain row", 3, 1, 2.0, 1.0, 5.0, false, false},
        {"graph 3 below graph 4", 3, 1, 1.0, 1.0006, 5.0, true, false},
        {"below only before rounding", 3, 1, 1.0001, 1.0004, 5.0, false, false},
        {"equal after ties go to even", 3, 1, 0.0621, 0.0625, 5.0, false, false},
        {"graph 3 empty, graph 4 given", 3, 1, none, 5.0, 5.0, true, false},
        {"graph 15 negative", 3, 1, 2.0, 1.0, -0.0006, true, false},
        {"graph 15 a negative zero after rounding", 3, 1, 2.0, 1.0, -0.0004, false, false},
        {"another object's row blocks too", 4, 1, 1.0, 2.0, 5.0, true, false},
        {"class 0 of the object", 3, 0, 2.0, 1.0, 5.0, false, true},
        {"no class of the object", 3, none, 2.0, 1.0, 5.0, false, true},
        {"class 0 of another object", 4, 0, 2.0, 1.0, 5.0, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        execSql(db, QStringLiteral("delete from \"2TP\""));
        execSql(db,
                QStringLiteral(
                    "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, DANGERCLASS, GARBAGEFROMOTHERORGTOTAL, "
                    "GARBAGEFROMOTHERORGIMPORT, GARBAGEONENDPERIOD) values (1, 7, ?, ?, ?, ?, ?)"),
                {c.object, c.dangerClass, c.received, c.imported, c.endStock});
        // A row of another year never counts.
        execSql(db, QStringLiteral(
                        "insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, DANGERCLASS, "
                        "GARBAGEFROMOTHERORGTOTAL, GARBAGEFROMOTHERORGIMPORT) values (1, 8, 3, 0, 1, 2)"));
        const QList<report::CheckRow> rows = reportdata::checkRows(db, 7, 3);
        EXPECT_EQ(std::any_of(rows.begin(), rows.end(), report::inadmissibleRow), c.blocks);
        EXPECT_EQ(
            std::any_of(rows.begin(), rows.end(),
                        [](const report::CheckRow &r) { return r.objectId == 3 && r.dangerClass == 0; }),
            c.classZero);
    }
}
