// Switching the quarterly table between two quarters of 5 000 rows each (the quarter's rows with
// their objects' names, its objects of negative impact, groups and totals) against a plain
// SELECT of one quarter's rows.
#include "AppWindows.h"
#include "BalanceRules.h"
#include "BenchSupport.h"
#include "Databases.h"
#include "Db.h"
#include "MainWindow.h"
#include "QuarterTable.h"
#include "Selection.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 5000;   // per quarter
constexpr int kObjectsNV = 5; // per quarter

// Creates the program's windows, then fills the data connection in one transaction: for each of
// quarters 1 and 2, five ObjectsNV rows and kRows quarter rows, 10 000 quarter rows in all. The
// organization and year rows are added after the commit, and only then are the organizations
// opened and the organization chosen.
struct Fixture : bench::ProgramWindows {
    Fixture() : ProgramWindows(true) {
        QSqlDatabase db = w.DM->dataConnection();
        Transaction tx(db);
        QSqlQuery q(db);
        const QStringList cols = wasteform::standard().columns();
        // Prepared once and rebound for every row, with seven fixed columns followed by one
        // placeholder per graph of the standard form; the bind calls below must follow that column
        // order.
        q.prepare(
            QStringLiteral("insert into \"2TP_QUARTERS\" (ID_ORG, ID_YEAR, QUARTER, ID_OBJECTNV, NAME, FKKO, "
                           "DANGERCLASS, %1) values (1, 7, ?, ?, ?, ?, ?, %2)")
                .arg(cols.join(QLatin1Char(',')),
                     QStringList(wasteform::standard().size(), QStringLiteral("?")).join(QLatin1Char(','))));
        for (int quarter = 1; quarter <= 2; ++quarter) {
            // The ObjectsNV keys are quarter * 100 + o, so quarter 2 gets keys 200 to 204, the
            // same keys that the quarter rows bind as ID_OBJECTNV.
            for (int o = 0; o < kObjectsNV; ++o)
                execSql(db,
                        QStringLiteral(
                            "insert into ObjectsNV (\"_ID_OBJECTNV\", NAMENV, ID_NV, ID_YEAR, QUARTER) "
                            "values (?, ?, ?, 7, ?)"),
                        {quarter * 100 + o, QStringLiteral("Объект НВ %1").arg(o + 1), o + 1, quarter});
            for (int i = 0; i < kRows; ++i) {
                q.addBindValue(quarter);
                // Spreads each quarter's rows evenly over its five objects, 1 000 rows each. For
                // example, row 7 of quarter 1 gets 100 + 7 % 5 = 102.
                q.addBindValue(quarter * 100 + i % kObjectsNV);
                q.addBindValue(QStringLiteral("Отход %1").arg(i));
                // FKKO is "4" followed by i padded to ten digits: i = 42 gives "40000000042",
                // unique within a quarter.
                q.addBindValue(QStringLiteral("4%1").arg(i, 10, 10, QLatin1Char('0')));
                q.addBindValue(i % 6);
                for (int g = 0; g < wasteform::standard().size(); ++g)
                    q.addBindValue((i % 97) * 0.125 + g);
                q.exec();
            }
        }
        tx.commit();
        execSql(db, QStringLiteral("insert into Organizations (\"_ID_ORG\", Name) values (1, 'Бенч')"));
        execSql(db, QStringLiteral("insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (7, 1, 2025)"));
        w.DM->organizations()->open();
        w.currentSelection->chooseOrg();
    }
};

// Built on first use by fixture() and destroyed by the lambda passed to runWithWindows.
std::unique_ptr<Fixture> g_fixture;
Fixture &fixture() {
    if (!g_fixture) g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void RawSelectQuarter(benchmark::State &state) {
    Fixture &f = fixture();
    int quarter = 1;
    for (auto _ : state) {
        // Starts at 1, so the first iteration reads quarter 2, then 1, then 2 again, matching the
        // switching benchmark.
        quarter = 3 - quarter;
        QSqlQuery q = selectSql(
            f.w.DM->dataConnection(),
            QStringLiteral("select * from \"2TP_QUARTERS\" where ID_Year = ? AND Quarter = ?"), {7, quarter});
        bench::drain(q, 26);
    }
}

void SwitchQuarter(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        // 3 - quarter maps 1 to 2 and 2 to 1, so every iteration is a real switch and never a
        // reselection of the quarter already shown.
        f.w.currentSelection->setQuarter(3 - f.w.currentSelection->quarter());
        benchmark::DoNotOptimize(f.w.currentSelection->quarterTable().count());
    }
    state.counters["rows"] = f.w.currentSelection->quarterTable().count();
}

BENCHMARK(RawSelectQuarter)->Unit(benchmark::kMillisecond);
BENCHMARK(SwitchQuarter)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) {
    return bench::runWithWindows(argc, argv, [] { g_fixture.reset(); });
}
