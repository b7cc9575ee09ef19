// "Динамика" next to the raw database cost of the same rows: an organization of 20 reporting years
// of 5 000 rows each; opening the window (the objects' names, the aggregate by year and class, the
// chart and the table) against the one aggregate statement over those rows, grouped the same way.
// The window should stay within 1.5 times the statement.
#include "BenchSupport.h"
#include "Selection.h"
#include "YearDynamics.h"
#include "YearlyTotals.h"
#include "dynamics/DynamicsWindow.h"

#include <QApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kYears = 20;
constexpr int kRows = 5000; // per year

struct Fixture : bench::ProgramWindows {
    Fixture() : ProgramWindows(true) {
        QSqlDatabase db = w.DM->dataConnection();
        execSql(db, QStringLiteral("insert into Organizations (\"_ID_ORG\", Name) values (1, 'Бенч')"));
        Transaction tx(db);
        for (int y = 0; y < kYears; ++y) {
            execSql(db, QStringLiteral("insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (?, 1, ?)"),
                    {100 + y, 2006 + y});
            execSql(
                db,
                QStringLiteral("insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (?, ?, 'Цех')"),
                {1000 + y, 100 + y});
            bench::insertYearRows(db, 100 + y, 1000 + y, kRows);
        }
        tx.commit();
        w.DM->organizations()->open();
        w.currentSelection->chooseOrg();
    }
};

std::unique_ptr<Fixture> g_fixture;
Fixture &fixture() {
    if (!g_fixture) g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void RawYearClassAggregate(benchmark::State &state) {
    Fixture &f = fixture();
    const wasteform::Form &form = wasteform::standard();
    QStringList sums;
    for (int g : dynamics::mainGraphs(form))
        sums << QStringLiteral("SUM(t.%1)").arg(form.columns()[g]);
    const QString sql =
        QStringLiteral("select y.\"YEAR\", t.DANGERCLASS, ") + sums.join(QStringLiteral(", ")) +
        QStringLiteral(" from \"2TP\" t join YEARS y on y.\"_ID_YEAR\" = t.ID_YEAR where y.ID_ORG = 1 "
                       "group by y.\"YEAR\", t.DANGERCLASS");
    for (auto _ : state) {
        QSqlQuery q = selectSql(f.w.DM->dataConnection(), sql, {});
        bench::drain(q, 2 + int(sums.size()));
    }
}

// The storage's part of the opening alone.
void ReadYears(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            dynamics::readYears(f.w.DM->dataConnection(), wasteform::standard(), 1).size());
}

void OpenDynamics(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        DynamicsWindow window(f.env, *f.w.DM, *f.w.currentSelection, nullptr);
        window.reload();
        benchmark::DoNotOptimize(window.years().size());
    }
    DynamicsWindow window(f.env, *f.w.DM, *f.w.currentSelection, nullptr);
    window.reload();
    state.counters["years"] = double(window.years().size());
}

BENCHMARK(RawYearClassAggregate)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadYears)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenDynamics)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return bench::runWithWindows(argc, argv, [] { g_fixture.reset(); });
}
