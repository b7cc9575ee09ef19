// One keystroke in the waste picker's name search over the whole waste catalogue the program ships
// (data/fkko.tsv, 9 083 rows once the damaged ones are skipped), next to the raw cost of the same
// "containing" statement read with a plain query in the same run.
#include "CatalogueStore.h"
#include "Databases.h"
#include "Db.h"
#include "DbBuild.h"
#include "Selection.h"
#include "YearTable.h"
#include "common/Env.h"
#include "tables/BaseCodePicker.h"
#include "tables/CatalogueDialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

const QString kCatalogueFile = QStringLiteral(VALDOR_SOURCE_DATA_DIR "/fkko.tsv");

// Typical beginnings of a name; each keystroke changes the text, so each one searches.
const QStringList kTexts = {QStringLiteral("отх"), QStringLiteral("лампы"), QStringLiteral("масл"),
                            QStringLiteral("шин"), QStringLiteral("осад")};

// A reference database with the full catalogue; built once for the run.
struct Reference {
    QTemporaryDir dir;
    QString path;
    int rows = 0;
    Reference() {
        path = dir.filePath(QStringLiteral("2TP_SERVICE.FDB"));
        buildReferenceDatabase(path, QStringLiteral(VALDOR_SOURCE_DATA_DIR), kCatalogueFile);
        openFirebird(QStringLiteral("count"), path);
        {
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("count")));
            q.exec(QStringLiteral("select count(*) from ") + Databases::catalogueTableName());
            q.next();
            rows = q.value(0).toInt();
        }
        QSqlDatabase::database(QStringLiteral("count")).close();
        QSqlDatabase::removeDatabase(QStringLiteral("count"));
        if (rows < 5000) qFatal("only %d catalogue rows", rows);
    }
};

Reference &reference() {
    static Reference r;
    return r;
}

// setText on the name box: the statement, the dataset filled, the grid model reset and the grid
// repainted on the (offscreen) screen.
void PickerKeystroke(benchmark::State &state) {
    Reference &ref = reference();
    qint64 shown = 0;
    {
        Env env;
        Databases databases;
        if (!databases.openService(ref.path, nullptr)) qFatal("cannot open %s", qPrintable(ref.path));
        Selection selection(databases);
        YearTable table(databases, selection);
        CatalogueDialog form(env, databases, table, YearSelection{});
        form.show();
        QApplication::processEvents();
        if (form.catalogueGrid->model()->rowCount() != ref.rows)
            qFatal("the picker lists %d of %d rows", form.catalogueGrid->model()->rowCount(), ref.rows);
        int i = 0;
        for (auto _ : state) {
            form.nameFilter->setText(kTexts[i++ % kTexts.size()]);
            QApplication::processEvents();
            shown += form.catalogueGrid->model()->rowCount();
        }
        form.hide();
    }
    state.counters["rows"] = double(shown) / double(state.iterations());
    state.counters["table"] = ref.rows;
}
BENCHMARK(PickerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(200);

// The same statements with a plain forward-only query, every value read.
void RawContaining(benchmark::State &state) {
    Reference &ref = reference();
    qint64 shown = 0;
    openFirebird(QStringLiteral("raw"), ref.path);
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("raw"));
        int i = 0;
        for (auto _ : state) {
            QSqlQuery q = catalogue::search(db, QString(), kTexts[i++ % kTexts.size()]);
            const int columns = q.record().count();
            while (q.next()) {
                for (int c = 0; c < columns; ++c)
                    benchmark::DoNotOptimize(q.value(c));
                ++shown;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    state.counters["rows"] = double(shown) / double(state.iterations());
    state.counters["table"] = ref.rows;
}
BENCHMARK(RawContaining)->Unit(benchmark::kMillisecond)->Iterations(200);

// Prints the picker's cost as a multiple of the raw cost after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs)
            perIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perIteration;
};

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!QFileInfo::exists(kCatalogueFile)) {
        std::printf("skipped: no catalogue at %s\n", qPrintable(kCatalogueFile));
        return 0;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto picker = reporter.perIteration.find("PickerKeystroke/iterations:200");
    const auto raw = reporter.perIteration.find("RawContaining/iterations:200");
    if (picker != reporter.perIteration.end() && raw != reporter.perIteration.end() && raw->second > 0)
        std::printf("picker keystroke / raw containing: %.2f\n", picker->second / raw->second);
    return 0;
}
