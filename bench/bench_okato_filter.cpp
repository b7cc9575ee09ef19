// One keystroke in the territory picker's name filter over a territory table of some 5 700 rows,
// next to the raw cost of the same "containing" statement read with a plain query.
//
// The table: every federal subject of region.csv (name_with_type, okato, oktmo) and every city of
// city.csv (its address, e.g. "Респ Адыгея, г Адыгейск", okato, oktmo), about 1 200 rows. Each
// city then also gives four derived municipalities, so the table has the size of a real one:
//   "<city> (городской округ)"            OKATO as is,            OKTMO in 11 digits;
//   "<city> (городское поселение)"        OKATO ...500,           OKTMO ...051;
//   "<address> (муниципальный район)"     OKATO of its district,  OKTMO of its district;
//   "<address> (внутригородская территория)" OKATO ...700,        OKTMO ...071.
#include "Db.h"
#include "SqlText.h"
#include "TDM.h"
#include "common/Env.h"
#include "orgs/TFormOKATOPick.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <map>

namespace {

// Typical first letters of a name; each keystroke changes the text, so each one filters.
const QStringList kTexts = {QStringLiteral("ново"), QStringLiteral("мур"), QStringLiteral("горс"),
                            QStringLiteral("край")};

QStringList splitCsv(const QString &line) {
    QStringList fields(1);
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
            fields.last() += c;
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            fields << QString();
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

// Rows of a CSV file with a header line, each as column name -> text.
QList<std::map<QString, QString>> readCsv(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    QTextStream in(&file);
    const QStringList header = splitCsv(in.readLine());
    QList<std::map<QString, QString>> rows;
    while (!in.atEnd()) {
        const QStringList f = splitCsv(in.readLine());
        std::map<QString, QString> row;
        for (qsizetype i = 0; i < header.size(); ++i)
            row[header[i]] = f.value(i);
        rows << row;
    }
    return rows;
}

QList<QVariantList> territories() {
    const QString dir = QStringLiteral(VALDOR_SHARED_DATA_DIR "/");
    QList<QVariantList> rows;
    for (const auto &r : readCsv(dir + QStringLiteral("region.csv")))
        rows << QVariantList{r.at(QStringLiteral("name_with_type")), r.at(QStringLiteral("okato")),
                             r.at(QStringLiteral("oktmo"))};
    for (const auto &c : readCsv(dir + QStringLiteral("city.csv"))) {
        const QString address = c.at(QStringLiteral("address"));
        const QString okato = c.at(QStringLiteral("okato"));
        const QString oktmo = c.at(QStringLiteral("oktmo"));
        const QString oktmo11 = oktmo.size() == 8 ? oktmo + QStringLiteral("000") : oktmo;
        const QString city = address.section(QStringLiteral(", "), -1);
        rows << QVariantList{address, okato, oktmo};
        rows << QVariantList{city + QStringLiteral(" (городской округ)"), okato, oktmo11};
        rows << QVariantList{city + QStringLiteral(" (городское поселение)"),
                             okato.left(8) + QStringLiteral("500"), oktmo11.left(8) + QStringLiteral("051")};
        rows << QVariantList{address + QStringLiteral(" (муниципальный район)"),
                             okato.left(5) + QStringLiteral("000000"),
                             oktmo11.left(5) + QStringLiteral("000")};
        rows << QVariantList{address + QStringLiteral(" (внутригородская территория)"),
                             okato.left(8) + QStringLiteral("700"), oktmo11.left(8) + QStringLiteral("071")};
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
        if (rows < 5000) qFatal("only %d territories", rows);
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
           QuoteSqlText(text) + QStringLiteral(" order by OKATO_CODE");
}

// setText on the name filter: the statement, the dataset filled, the grid model reset and the
// grid repainted on the (offscreen) screen.
void PickerKeystroke(benchmark::State &state) {
    Reference &ref = reference();
    qint64 shown = 0;
    {
        TDM dm;
        if (!dm.openService(ref.path, nullptr)) qFatal("cannot open %s", qPrintable(ref.path));
        Env env; // no message boxes: a failing keystroke stops the benchmark at its row check
        TFormOKATOPick picker(env, dm);
        picker.show();
        QApplication::processEvents();
        if (picker.DBGridEh1->model()->rowCount() != ref.rows)
            qFatal("the picker lists %d of %d rows", picker.DBGridEh1->model()->rowCount(), ref.rows);
        int i = 0;
        for (auto _ : state) {
            picker.filterOKATOName->setText(kTexts[i++ % kTexts.size()]);
            QApplication::processEvents();
            shown += picker.DBGridEh1->model()->rowCount();
        }
        picker.hide();
    }
    state.counters["rows"] = double(shown) / double(state.iterations());
    state.counters["table"] = ref.rows;
}
BENCHMARK(PickerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(400);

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
BENCHMARK(RawContaining)->Unit(benchmark::kMillisecond)->Iterations(400);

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
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto picker = reporter.perIteration.find("PickerKeystroke/iterations:400");
    const auto raw = reporter.perIteration.find("RawContaining/iterations:400");
    if (picker != reporter.perIteration.end() && raw != reporter.perIteration.end() && raw->second > 0)
        std::printf("picker keystroke / raw containing: %.2f\n", picker->second / raw->second);
    return 0;
}
