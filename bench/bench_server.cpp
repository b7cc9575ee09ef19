// The yearly table of several workstations: opening one object's view of 5 000 rows through a
// Firebird server (the program's own connection setup, login and transaction parameters) against
// a plain SELECT of those rows through the same server, in the same run.
// Needs a server on 127.0.0.1 started as root:
//   bash scripts/firebird-server.sh start /tmp/fb.state
//   VALDOR_SERVER_STATE=/tmp/fb.state build/bench/bench_server
//   bash scripts/firebird-server.sh stop /tmp/fb.state
#include "AppWindows.h"
#include "BalanceRules.h"
#include "BenchSupport.h"
#include "Databases.h"
#include "Db.h"
#include "DbBuild.h"
#include "IniFile.h"
#include "MainWindow.h"
#include "Selection.h"
#include "ServerFixture.h"
#include "YearTable.h"
#include "support/ServerState.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kRows = 5000;
constexpr int kObject = 3;

struct Fixture : bench::ServerFixture {
    explicit Fixture(const ServerState &state) : ServerFixture(state, kRows, kObject) {}
};

std::unique_ptr<Fixture> g_fixture;

void RawSelectThroughServer(benchmark::State &state) {
    for (auto _ : state) {
        QSqlQuery q = selectSql(g_fixture->w.DM->dataConnection(),
                                QStringLiteral("select * from \"2TP\" where ID_Year = 7 and ID_Object = 3"));
        bench::drain(q, 23);
    }
}

void OpenObjectViewThroughServer(benchmark::State &state) {
    for (auto _ : state) {
        g_fixture->w.currentSelection->setObject(kObject);
        benchmark::DoNotOptimize(g_fixture->w.currentSelection->yearTable().count());
    }
    state.counters["rows"] = g_fixture->w.currentSelection->yearTable().count();
}

BENCHMARK(RawSelectThroughServer)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenObjectViewThroughServer)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    benchmark::Initialize(&argc, argv);
    const ServerState state = readServerState();
    if (!state.skip.isEmpty()) {
        std::fprintf(stderr, "bench_server skipped: %s\n", state.skip.toLocal8Bit().constData());
        return 0;
    }
    try {
        g_fixture = std::make_unique<Fixture>(state);
    } catch (const DbError &e) {
        std::fprintf(stderr, "bench_server: %s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    g_fixture.reset();
    return 0;
}
