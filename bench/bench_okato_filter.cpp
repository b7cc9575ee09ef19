// One keystroke in the territory picker's name filter over a territory table of real size, next
// to the raw cost of the same "containing" statement read with a plain query in the same run.
//
// The table: every row of ../shared/data/oktmo_mo.tsv (73 644 OKTMO positions: subjects, their
// groups, municipal formations and settlements), named as the classifier names them. That list
// has no OKATO codes; each row gets its OKTMO code widened to 11 digits in their place, which has
// the length and the spread of a real OKATO column (the statement orders by it). Without the file
// the benchmark says so and measures nothing.
#include "Databases.h"
#include "Db.h"
#include "SqlText.h"
#include "common/Env.h"
#include "orgs/TerritoryPicker.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

const QString kTerritoryFile = QStringLiteral(VALDOR_SHARED_DATA_DIR "/oktmo_mo.tsv");

// Typical beginnings of a place name, from a few hundred to several thousand rows found; each
// keystroke changes the text, so each one filters.
const QStringList kTexts = {QStringLiteral("ново"), QStringLiteral("мур"), QStringLiteral("красн"),
                            QStringLiteral("берез"), QStringLiteral("сельсовет")};

QList<QVariantList> territories() {
    QFile file(kTerritoryFile);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(kTerritoryFile));
    QList<QVariantList> rows;
    file.readLine(); // header: code, name, section, kind, parent, center
    while (!file.atEnd()) {
        const QStringList f = QString::fromUtf8(file.readLine()).chopped(1).split(QLatin1Char('\t'));
        if (f.size() < 2) continue;
        const QString oktmo = f[0];
        const QString okato = oktmo.size() == 8 ? oktmo + QStringLiteral("000") : oktmo;
        rows << QVariantList{f[1], okato, oktmo};
    }
    return rows;
}

// A reference database whose OKTMO table holds the rows above; built once for the run.
struct Reference {
    QTemporaryDir dir;
    QString path;
    int rows = 0;
    Reference() {
        path = dir.filePath(QStringLiteral("2TP_SERVICE.FDB"));
        QFile::copy(QStringLiteral(VALDOR_TEMPLATE_DIR "/2TP_SERVICE.FDB"), path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        const QList<QVariantList> all = territories();
        rows = int(all.size());
        if (rows < 70000) qFatal("only %d territories", rows);
        {
            openFirebird(QStringLiteral("seed"), path);
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("seed"));
            Transaction tx(db);
            execSql(db, QStringLiteral("delete from OKTMO"));
            QSqlQuery q(db);
            q.prepare(
                QStringLiteral("insert into OKTMO (OKATO_NAME, OKATO_CODE, OKTMO_CODE) values (?, ?, ?)"));
            for (const QVariantList &r : all) {
                for (int i = 0; i < 3; ++i)
                    q.bindValue(i, r[i]);
                if (!q.exec()) qFatal("insert failed");
            }
            q.finish();
            tx.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("seed"));
    }
};

Reference &reference() {
    static Reference r;
    return r;
}

QString statement(const QString &text) {
    return QStringLiteral(
               "select OKATO_NAME, OKATO_CODE, OKTMO_CODE  from OKTMO where OKATO_NAME containing ") +
           quoteSqlText(text) + QStringLiteral(" order by OKATO_CODE");
}

// setText on the name filter: the statement, the dataset filled, the grid model reset and the
// grid repainted on the (offscreen) screen.
void PickerKeystroke(benchmark::State &state) {
    Reference &ref = reference();
    qint64 shown = 0;
    {
        Databases databases;
        if (!databases.openService(ref.path, nullptr)) qFatal("cannot open %s", qPrintable(ref.path));
        Env env; // no message boxes: a failing keystroke stops the benchmark at its row check
        TerritoryPicker picker(env, databases);
        picker.show();
        QApplication::processEvents();
        if (picker.territoryGrid->model()->rowCount() != ref.rows)
            qFatal("the picker lists %d of %d rows", picker.territoryGrid->model()->rowCount(), ref.rows);
        int i = 0;
        for (auto _ : state) {
            picker.filterOKATOName->setText(kTexts[i++ % kTexts.size()]);
            QApplication::processEvents();
            shown += picker.territoryGrid->model()->rowCount();
        }
        picker.hide();
    }
    state.counters["rows"] = double(shown) / double(state.iterations());
    state.counters["table"] = ref.rows;
}
BENCHMARK(PickerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(100);

// The same statements with a plain forward-only query, every value read.
void RawContaining(benchmark::State &state) {
    Reference &ref = reference();
    qint64 shown = 0;
    openFirebird(QStringLiteral("raw"), ref.path);
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("raw"));
        int i = 0;
        for (auto _ : state) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.exec(statement(kTexts[i++ % kTexts.size()]))) qFatal("select failed");
            while (q.next()) {
                for (int c = 0; c < 3; ++c)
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
BENCHMARK(RawContaining)->Unit(benchmark::kMillisecond)->Iterations(100);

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
    if (!QFileInfo::exists(kTerritoryFile)) {
        std::printf("skipped: no territory list at %s\n", qPrintable(kTerritoryFile));
        return 0;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto picker = reporter.perIteration.find("PickerKeystroke/iterations:100");
    const auto raw = reporter.perIteration.find("RawContaining/iterations:100");
    if (picker != reporter.perIteration.end() && raw != reporter.perIteration.end() && raw->second > 0)
        std::printf("picker keystroke / raw containing: %.2f\n", picker->second / raw->second);
    return 0;
}
