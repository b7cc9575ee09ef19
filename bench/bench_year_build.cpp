// Building the year from its quarters and the carry-over from the previous year, next to the raw
// database cost of the same rows:
// - four quarters of 5 000 rows each (5 000 kinds, each on one of two objects of negative impact
//   or entered by hand): the command "Сформировать таблицу" as pressed, merged and split, against
//   the raw DELETE and INSERT … SELECT … GROUP BY statements that make the same yearly rows;
// - 5 000 rows with one counterpart each in the previous year: the command "Остаток с прошлого
//   года" as pressed against one raw join that pairs the rows with their counterparts.
#include "AppWindows.h"
#include "Backup.h"
#include "BalanceRules.h"
#include "BenchSupport.h"
#include "Databases.h"
#include "Db.h"
#include "MainWindow.h"
#include "Selection.h"
#include "YearBuild.h"
#include "YearTable.h"
#include "common/Commands.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kKinds = 5000;

struct Fixture : bench::ProgramWindows {
    Fixture() : ProgramWindows(true) {
        QSqlDatabase db = w.DM->dataConnection();
        const QString cols = wasteform::standard().columns().join(QLatin1Char(','));
        const QString marks =
            QStringList(wasteform::standard().size(), QStringLiteral("?")).join(QLatin1Char(','));
        Transaction tx(db);
        execSql(db, QStringLiteral(
                        "insert into Organizations (\"_ID_ORG\", Name, SName) values (1, 'Бенч', 'Бенч')"));
        execSql(db, QStringLiteral("insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (6, 1, 2024)"));
        execSql(db, QStringLiteral("insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (7, 1, 2025)"));
        execSql(db,
                QStringLiteral("insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (61, 6, 'Цех')"));
        // Year 7's quarters: kind i in every quarter, on object of negative impact 50, 60 or none.
        for (int quarter = 1; quarter <= 4; ++quarter)
            for (const int idNv : {50, 60})
                execSql(db,
                        QStringLiteral(
                            "insert into OBJECTSNV (\"_ID_OBJECTNV\", NAMENV, ID_NV, ID_YEAR, QUARTER, "
                            "NAME, ADDRESS) values (?, ?, ?, 7, ?, ?, ?)"),
                        {idNv * 10 + quarter, QStringLiteral("НВ %1").arg(idNv), idNv, quarter,
                         QStringLiteral("Площадка %1").arg(idNv), QStringLiteral("ул. %1").arg(idNv)});
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("insert into \"2TP_QUARTERS\" (ID_ORG, ID_YEAR, QUARTER, ID_OBJECTNV, NAME, FKKO, "
                           "DANGERCLASS, %1) values (1, 7, ?, ?, ?, ?, ?, %2)")
                .arg(cols, marks));
        for (int quarter = 1; quarter <= 4; ++quarter)
            for (int i = 0; i < kKinds; ++i) {
                const int nv = i % 3 == 2 ? 0 : (i % 3 == 0 ? 50 : 60) * 10 + quarter;
                q.addBindValue(quarter);
                q.addBindValue(nv);
                q.addBindValue(QStringLiteral("Отход %1").arg(i));
                q.addBindValue(QStringLiteral("4%1").arg(i, 10, 10, QLatin1Char('0')));
                q.addBindValue(i % 6);
                for (int g = 0; g < wasteform::standard().size(); ++g)
                    q.addBindValue((i % 97) * 0.0125 + g * 0.0001);
                q.exec();
            }
        // Year 6: one counterpart of every kind.
        q.prepare(
            QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, %1) "
                           "values (1, 6, 61, ?, ?, ?, %2)")
                .arg(cols, marks));
        for (int i = 0; i < kKinds; ++i) {
            q.addBindValue(QStringLiteral("Отход %1").arg(i));
            q.addBindValue(QStringLiteral("4%1").arg(i, 10, 10, QLatin1Char('0')));
            q.addBindValue(i % 6);
            for (int g = 0; g < wasteform::standard().size(); ++g)
                q.addBindValue((i % 89) * 0.25 + g);
            q.exec();
        }
        tx.commit();
        w.DM->organizations()->open();
        w.currentSelection->chooseOrg(); // year 7, the latest
        // The build makes a backup first, a copy of the whole register: the backups' folder taken
        // by a file makes it fail at once (and the build goes on), so that the build is measured.
        QFile blocker(backup::folder(dir.path()));
        blocker.open(QIODevice::WriteOnly);
    }
    QSqlDatabase db() { return w.DM->dataConnection(); }
    // Runs a command as pressed, to its end: the build goes on after a backup on a thread.
    void press(const char *id) {
        w.MF->commands().run(QLatin1String(id));
        while (w.MF->commands().longRunActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // The year's rows the carry-over fills, built from the quarters when there are none yet.
    void ensureYearRows() {
        if (selectValue(db(), QStringLiteral("select count(*) from \"2TP\" where ID_YEAR = 7")).toInt() == 0)
            press("sSB_MakeTable2TP");
    }
};

std::unique_ptr<Fixture> g_fixture;
Fixture &fixture() {
    if (!g_fixture) g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

QString sums(const QString &prefix) {
    QString s;
    for (int i = 0; i < wasteform::standard().size(); ++i)
        s += QStringLiteral(", round(Sum(%1%2),3)").arg(prefix, wasteform::standard().columns()[i]);
    return s;
}

const QString kInsert = QStringLiteral("insert into \"2TP\" (ID_Org, ID_Year, Name, FKKO, DangerClass, ") +
                        wasteform::standard().columns().join(QLatin1Char(',')) +
                        QStringLiteral(", ID_Object) ");

void Build(benchmark::State &state, bool split) {
    Fixture &f = fixture();
    f.boxes.yes = split; // Yes splits by object
    for (auto _ : state)
        f.press("sSB_MakeTable2TP");
    state.counters["rows"] = f.w.currentSelection->yearTable().count();
}

// The statements that make the same yearly rows, in one transaction, without objects or the
// computed graphs.
void RawBuild(benchmark::State &state, bool split) {
    Fixture &f = fixture();
    QSqlDatabase db = f.db();
    const QString merge = kInsert + QStringLiteral("select ID_Org, ID_Year, Name, FKKO, DangerClass") +
                          sums({}) +
                          QStringLiteral(", 1 from \"2TP_QUARTERS\" where ID_Year = 7 "
                                         "group by FKKO, ID_Org, ID_Year, Name, DangerClass");
    const QString bySplit =
        kInsert + QStringLiteral("select q.ID_Org, q.ID_Year, q.Name, q.FKKO, q.DangerClass") +
        sums(QStringLiteral("q.")) +
        QStringLiteral(", nv.ID_NV from \"2TP_QUARTERS\" q left join OBJECTSNV nv on nv.\"_ID_OBJECTNV\" = "
                       "q.ID_OBJECTNV where q.ID_Year = 7 group by q.ID_Org, q.ID_Year, q.FKKO, q.Name, "
                       "q.DangerClass, nv.ID_NV");
    for (auto _ : state) {
        Transaction tx(db);
        execSql(db, QStringLiteral("delete from \"2TP\" where ID_Year = 7"));
        execSql(db, split ? bySplit : merge);
        tx.commit();
    }
    state.counters["rows"] =
        selectValue(db, QStringLiteral("select count(*) from \"2TP\" where ID_Year = 7")).toDouble();
}

void RawBuildMerge(benchmark::State &state) {
    RawBuild(state, false);
}
void BuildMerge(benchmark::State &state) {
    Build(state, false);
}
void RawBuildSplit(benchmark::State &state) {
    RawBuild(state, true);
}
void BuildSplit(benchmark::State &state) {
    Build(state, true);
}

// One join that pairs every row of the year with its counterpart of the previous year.
void RawCarryOverJoin(benchmark::State &state) {
    Fixture &f = fixture();
    f.ensureYearRows();
    int pairs = 0;
    for (auto _ : state) {
        QSqlQuery q =
            selectSql(f.db(), QStringLiteral("select c.\"_ID_2TP\", p.GARBAGEONENDPERIOD from \"2TP\" c "
                                             "join \"2TP\" p on p.FKKO = c.FKKO and p.DANGERCLASS = "
                                             "c.DANGERCLASS where c.ID_YEAR = 7 and p.ID_YEAR = 6"));
        pairs = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(1));
            ++pairs;
        }
    }
    state.counters["pairs"] = pairs;
}

// The least a carry-over that stores its rows costs: one MERGE that pairs the rows and writes
// graph 1, committed.
void RawCarryOverMerge(benchmark::State &state) {
    Fixture &f = fixture();
    f.ensureYearRows();
    QSqlDatabase db = f.db();
    for (auto _ : state) {
        Transaction tx(db);
        execSql(db, QStringLiteral(
                        "merge into \"2TP\" c using (select FKKO, DANGERCLASS, GARBAGEONENDPERIOD from "
                        "\"2TP\" where ID_YEAR = 6) p on c.ID_YEAR = 7 and c.FKKO = p.FKKO and "
                        "c.DANGERCLASS = p.DANGERCLASS when matched then update set "
                        "GARBAGEONSTARTPERIOD = p.GARBAGEONENDPERIOD"));
        tx.commit();
    }
}

void CarryOver(benchmark::State &state) {
    Fixture &f = fixture();
    f.ensureYearRows();
    for (auto _ : state)
        f.press("sSB_fillFromPrevYear");
    state.counters["rows"] = f.w.currentSelection->yearTable().count();
}

BENCHMARK(RawBuildMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(RawBuildSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(RawCarryOverJoin)->Unit(benchmark::kMillisecond);
BENCHMARK(RawCarryOverMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(CarryOver)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) {
    return bench::runWithWindows(argc, argv, [] { g_fixture.reset(); });
}
