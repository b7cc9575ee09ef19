// The yearly table next to the raw database cost of the same rows:
// - a year of 5 000 rows: opening one object's view (every row recomputed, stale computed graphs
//   written back) against a plain SELECT of those rows; storing one edited row with the totals
//   refreshed against one aggregate statement over the year;
// - the same 5 000 rows through a Firebird server (*ThroughServer): opening the view against the
//   plain SELECT over the same connection; needs VALDOR_SERVER_STATE as the tests do (README,
//   "Benchmarks") and skips saying why without it;
// - a year of 100 000 rows (20 objects of 5 000): opening the whole-organization view (rows,
//   object names, two levels of groups, totals) against a plain SELECT of the year's rows. The
//   process's resident memory after that opening is reported as the counter rss_mb, the memory
//   the opened view holds (malloc's bytes in use after opening less those before) as MiB.
#include "AppWindows.h"
#include "BalanceRules.h"
#include "BenchSupport.h"
#include "Databases.h"
#include "Db.h"
#include "MainWindow.h"
#include "Selection.h"
#include "ServerFixture.h"
#include "YearTable.h"
#include "tables/YearGrid.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

constexpr int kRows = 5000; // per object
constexpr int kYear = 7;
constexpr int kObject = 3;

struct Fixture : bench::ProgramWindows {
    // objects of kRows rows each, keys kObject, kObject + 1, ...
    explicit Fixture(int objects) : ProgramWindows(true) {
        QSqlDatabase db = w.DM->dataConnection();
        Transaction tx(db);
        for (int o = 0; o < objects; ++o) {
            execSql(db,
                    QStringLiteral("insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (?, 7, ?)"),
                    {kObject + o, QStringLiteral("Цех %1").arg(o + 1)});
            bench::insertYearRows(db, kYear, kObject + o, kRows);
        }
        tx.commit();
        execSql(db, QStringLiteral("insert into Organizations (\"_ID_ORG\", Name) values (1, 'Бенч')"));
        execSql(db, QStringLiteral("insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (7, 1, 2025)"));
        w.DM->organizations()->open();
        w.currentSelection->chooseOrg();
    }
};

// Built on first use and destroyed before the application object; one at a time, since each
// holds its own copy of the databases.
std::unique_ptr<Fixture> g_fixture;
std::unique_ptr<bench::ServerFixture> g_server; // the server's, by serverFixture()
int g_objects = 0;
Fixture &fixture(int objects = 1) {
    if (!g_fixture || g_objects != objects) {
        g_fixture.reset();
        g_server.reset();
        g_fixture = std::make_unique<Fixture>(objects);
        g_objects = objects;
    }
    return *g_fixture;
}

bench::ServerFixture *serverFixture(benchmark::State &state) {
    static const ServerState server = readServerState();
    if (!server.skip.isEmpty()) {
        state.SkipWithError(("no server: " + server.skip).toStdString().c_str());
        return nullptr;
    }
    if (!g_server) {
        g_fixture.reset();
        g_objects = 0;
        g_server = std::make_unique<bench::ServerFixture>(server, kRows, kObject);
    }
    return g_server.get();
}

void RawSelectThroughServer(benchmark::State &state) {
    bench::ServerFixture *f = serverFixture(state);
    if (!f) return;
    for (auto _ : state) {
        QSqlQuery q = selectSql(f->w.DM->dataConnection(),
                                QStringLiteral("select * from \"2TP\" where ID_Year = 7 and ID_Object = 3"));
        bench::drain(q, 23);
    }
}

void OpenObjectViewThroughServer(benchmark::State &state) {
    bench::ServerFixture *f = serverFixture(state);
    if (!f) return;
    for (auto _ : state) {
        f->w.currentSelection->setObject(kObject);
        benchmark::DoNotOptimize(f->w.currentSelection->yearTable().count());
    }
    state.counters["rows"] = f->w.currentSelection->yearTable().count();
}

constexpr int kOrgObjects = 20;

double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void RawSelectWholeYear(benchmark::State &state) {
    Fixture &f = fixture(kOrgObjects);
    for (auto _ : state) {
        QSqlQuery q =
            selectSql(f.w.DM->dataConnection(), QStringLiteral("select * from \"2TP\" where ID_Year = 7"));
        bench::drain(q, 23);
    }
}

void OpenWholeOrganization(benchmark::State &state) {
    Fixture &f = fixture(kOrgObjects);
    for (auto _ : state) {
        f.w.currentSelection->setObject(0);
        benchmark::DoNotOptimize(f.w.currentSelection->yearTable().count());
    }
    state.counters["rows"] = f.w.currentSelection->yearTable().count();
    state.counters["rss_mb"] = residentMegabytes();
    f.w.currentSelection->yearTable().close();
    malloc_trim(0);
    const size_t before = mallinfo2().uordblks;
    f.w.currentSelection->setObject(0);
    state.counters["MiB"] = double(mallinfo2().uordblks - before) / (1024.0 * 1024.0);
}

void OpenObjectView(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        f.w.currentSelection->setObject(kObject);
        benchmark::DoNotOptimize(f.w.currentSelection->yearTable().count());
    }
}

void OpenObjectViewWithStaleRows(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        execSql(f.w.DM->dataConnection(),
                QStringLiteral("update \"2TP\" set GARBAGEONENDPERIOD = -1 where ID_YEAR = 7"));
        state.ResumeTiming();
        f.w.currentSelection->setObject(kObject);
    }
}

void RawSelect(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        QSqlQuery q = selectSql(f.w.DM->dataConnection(),
                                QStringLiteral("select * from \"2TP\" where ID_Year = 7 and ID_Object = 3"));
        bench::drain(q, 23);
    }
}

void StoreOneRow(benchmark::State &state) {
    Fixture &f = fixture();
    f.w.currentSelection->setObject(kObject);
    YearTable &t = f.w.currentSelection->yearTable();
    // Counted on over repetitions: a repetition that typed what an earlier one stored would
    // store nothing.
    static int i = 0;
    for (auto _ : state) {
        const int row = ++i % kRows;
        // rules, one UPDATE, the totals
        t.setData(t.index(row, t.graphColumn(1)), 1.0 + (i % 7));
    }
}

void RawAggregate(benchmark::State &state) {
    Fixture &f = fixture();
    QStringList sums;
    for (int g = 0; g < wasteform::standard().size(); ++g)
        sums << QStringLiteral("SUM(%1) AS S%2").arg(wasteform::standard().columns()[g]).arg(g + 1);
    const QString sql = QStringLiteral("select ") + sums.join(QStringLiteral(", ")) +
                        QStringLiteral(" from \"2TP\" where ID_Year=7 and ID_Object = 3");
    for (auto _ : state) {
        QSqlQuery q = selectSql(f.w.DM->dataConnection(), sql);
        q.next();
        benchmark::DoNotOptimize(q.value(0));
    }
}

// What storing a row costs the database at least: the row's UPDATE with its commit (the file
// is written through to disk on every commit) and the aggregate over the year.
void RawUpdateAndAggregate(benchmark::State &state) {
    Fixture &f = fixture();
    QSqlDatabase db = f.w.DM->dataConnection();
    QStringList sums;
    for (int g = 0; g < wasteform::standard().size(); ++g)
        sums << QStringLiteral("SUM(%1) AS S%2").arg(wasteform::standard().columns()[g]).arg(g + 1);
    const QString sql = QStringLiteral("select ") + sums.join(QStringLiteral(", ")) +
                        QStringLiteral(" from \"2TP\" where ID_Year=7 and ID_Object = 3");
    const int key = selectValue(db, QStringLiteral("select min(\"_ID_2TP\") from \"2TP\"")).toInt();
    int i = 0;
    for (auto _ : state) {
        execSql(db, QStringLiteral("update \"2TP\" set GARBAGEFORPERIOD = ? where \"_ID_2TP\" = ?"),
                {1.0 + (++i % 7), key});
        QSqlQuery q = selectSql(db, sql);
        q.next();
        benchmark::DoNotOptimize(q.value(0));
    }
}

BENCHMARK(RawSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenObjectView)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenObjectViewWithStaleRows)->Unit(benchmark::kMillisecond);
BENCHMARK(RawAggregate)->Unit(benchmark::kMillisecond);
BENCHMARK(RawUpdateAndAggregate)->Unit(benchmark::kMillisecond);
BENCHMARK(StoreOneRow)->Unit(benchmark::kMillisecond);
BENCHMARK(RawSelectThroughServer)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenObjectViewThroughServer)->Unit(benchmark::kMillisecond);
BENCHMARK(RawSelectWholeYear)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenWholeOrganization)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) {
    return bench::runWithWindows(argc, argv, [] {
        g_fixture.reset();
        g_server.reset();
    });
}
