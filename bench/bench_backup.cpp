// A backup of a register of 100 000 yearly rows, made while the program holds it open, next to a
// plain copy of the same file in the same run, and to that copy written to disk. The backup includes
// what makes it one: the engine's backup lock, writing to disk, marking the copy's header and
// opening the copy to check it.
#include "Backup.h"
#include "BenchSupport.h"
#include "Databases.h"
#include "Db.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kRows = 100000;

struct Fixture {
    QTemporaryDir dir;
    Databases databases;
    QString data;
    Fixture() {
        bench::copyTemplateDatabases(dir.path());
        data = dir.filePath(QStringLiteral("2TP_DATA.FDB"));
        databases.openData(data, nullptr);
        QSqlDatabase db = databases.dataConnection();
        Transaction tx(db);
        execSql(db, QStringLiteral(
                        "insert into Organizations (\"_ID_ORG\", Name, SName) values (1, 'Бенч', 'Бенч')"));
        execSql(db, QStringLiteral("insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\") values (7, 1, 2025)"));
        execSql(db,
                QStringLiteral("insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME) values (71, 7, 'Цех')"));
        bench::insertYearRows(db, 7, 71, kRows);
        tx.commit();
    }
};

std::unique_ptr<Fixture> g_fixture;
Fixture &fixture() {
    if (!g_fixture) g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void PlainCopy(benchmark::State &state) {
    Fixture &f = fixture();
    const QString target = f.dir.filePath(QStringLiteral("copy.FDB"));
    for (auto _ : state) {
        QFile::copy(f.data, target);
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
    state.counters["MB"] = double(QFileInfo(f.data).size()) / (1024 * 1024);
}

// The same copy written to disk before it counts as made, as a backup must be.
void PlainCopyOnDisk(benchmark::State &state) {
    Fixture &f = fixture();
    const QString target = f.dir.filePath(QStringLiteral("copy.FDB"));
    for (auto _ : state) {
        QFile::copy(f.data, target);
        QFile written(target);
        written.open(QIODevice::ReadWrite);
        ::fsync(written.handle());
        written.close();
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
}

void Backup(benchmark::State &state) {
    Fixture &f = fixture();
    const QString folder = f.dir.filePath(QStringLiteral("Резервные копии"));
    QDateTime made(QDate(2026, 12, 13), QTime(12, 0, 0));
    for (auto _ : state) {
        const QString path = backup::make(f.data, folder, made);
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
}

BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainCopyOnDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(Backup)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_fixture.reset();
    return 0;
}
