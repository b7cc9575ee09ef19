// From the end of the splash wait to the organization manager on screen, with a working
// database of 100 organizations, next to the raw cost of reading those organizations.
#include "AppWindows.h"
#include "BenchSupport.h"
#include "Databases.h"
#include "Db.h"
#include "MainWindow.h"
#include "orgs/OrganizationsDialog.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Holds a temporary copy of the template databases with 100 organizations added through a separate
// connection named "seed". That connection is closed and removed before any benchmark opens the
// files.
struct Folder {
    QTemporaryDir dir;
    Folder() {
        bench::copyTemplateDatabases(dir.path());
        openFirebird(QStringLiteral("seed"), dir.filePath(QStringLiteral("2TP_DATA.FDB")));
        {
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("seed"));
            // All 100 organizations share one INN and differ only in their numbered names.
            for (int i = 0; i < 100; ++i)
                execSql(db, QStringLiteral("insert into Organizations (Name, INN) values (?, '7707083893')"),
                        {QStringLiteral("Организация %1").arg(i)});
            // The inner scope drops the last QSqlDatabase handle before removeDatabase, which Qt
            // warns about while a handle is still alive.
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("seed"));
    }
};

void ManagerShown(benchmark::State &state) {
    // Copied and seeded once, outside the timed loop, so that setup is not measured.
    Folder folder;
    bench::SilentBoxes boxes;
    bench::NoShell shell;
    Env env;
    env.boxes = &boxes;
    env.shell = &shell;
    env.programDir = folder.dir.path();
    for (auto _ : state) {
        // A fresh AppWindows in every iteration, so each iteration measures a first showing of the
        // dialog.
        AppWindows w;
        createWindows(env, w);
        w.organizationsDialog->show(); // its first showing connects and checks
        // Runs the events that the showing queued before the record count is read.
        QApplication::processEvents();
        benchmark::DoNotOptimize(w.DM->organizations()->recordCount());
        w.organizationsDialog->hide();
    }
}
BENCHMARK(ManagerShown)->Unit(benchmark::kMillisecond);

void RawOpenAndSelect(benchmark::State &state) {
    Folder folder;
    for (auto _ : state) {
        // Both files are opened in every iteration, and their connections are closed and removed
        // at its end, so the same names can be reused.
        openFirebird(QStringLiteral("raw"), folder.dir.filePath(QStringLiteral("2TP_DATA.FDB")));
        openFirebird(QStringLiteral("raw2"), folder.dir.filePath(QStringLiteral("2TP_SERVICE.FDB")));
        QSqlQuery q = selectSql(QSqlDatabase::database(QStringLiteral("raw")),
                                QStringLiteral("select * from Organizations order by \"_ID_ORG\""));
        int n = 0;
        while (q.next())
            ++n;
        benchmark::DoNotOptimize(n);
        // Releases the result before the connections it reads from are closed.
        q.finish();
        for (const char *c : {"raw", "raw2"}) {
            QSqlDatabase::database(QLatin1String(c)).close();
            QSqlDatabase::removeDatabase(QLatin1String(c));
        }
    }
}
BENCHMARK(RawOpenAndSelect)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) {
    // The offscreen platform lets widgets be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
