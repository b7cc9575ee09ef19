// Importing a report file of 5 000 rows into an empty register, next to the raw database cost of
// the same rows: a prepared INSERT of each row in one transaction. The import runs as the window
// and the terminal command run it: reading the file, finding or creating the organization, year
// and object, and storing the rows. Each run is rolled back, so every one starts from the same
// register.
#include "BalanceRules.h"
#include "Db.h"
#include "ReportDocument.h"
#include "RpnTable.h"
#include "report/ImportXml.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 5000;
const QLatin1String kConnection("Bench");

struct Fixture {
    QTemporaryDir dir;
    QSqlDatabase db;
    RpnTable authorities;
    report::Input doc;
    QString file;

    Fixture() {
        const QString path = dir.filePath(QStringLiteral("2TP_DATA.FDB"));
        QFile::copy(QStringLiteral(VALDOR_TEMPLATE_DIR "/2TP_DATA.FDB"), path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        openFirebird(kConnection, path);
        db = QSqlDatabase::database(kConnection);

        doc.org.id = 1;
        doc.org.requisites.name = QStringLiteral("ООО \"Бенч\"");
        doc.org.requisites.shortName = QStringLiteral("Бенч");
        doc.org.requisites.inn = QStringLiteral("7707083893");
        doc.org.requisites.kpp = QStringLiteral("773601001");
        doc.org.requisites.okato = QStringLiteral("45286590000");
        doc.year.year = 2025;
        doc.year.requisites.index = QStringLiteral("101000");
        doc.year.requisites.address = QStringLiteral("г. Москва");
        doc.year.requisites.street = QStringLiteral("ул. Тверская, 1");
        doc.authority = authorities.rows().first();
        doc.object = {3, QStringLiteral("Цех"), QStringLiteral("г. Москва"), QStringLiteral("45286590000"),
                      QStringLiteral("45382000")};
        const int graphs = wasteform::standard().size();
        for (int i = 0; i < kRows; ++i) {
            WasteRow row(graphs);
            row.name = QStringLiteral("Отход & остаток %1").arg(i);
            row.code = QStringLiteral("4%1").arg(i, 10, 10, QLatin1Char('0'));
            row.dangerClass = 1 + i % 5;
            for (int g = 0; g < graphs; ++g)
                row.graphs.set(g, (i % 97) * 0.125 + (graphs - g));
            doc.rows.append(row);
        }
        doc.exportTime = QDateTime(QDate(2026, 3, 1), QTime(12, 0));
        file = dir.filePath(QStringLiteral("report.xml"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(report::reportDocument(doc));
    }
};

std::unique_ptr<Fixture> g_fixture;
Fixture &fixture() {
    if (!g_fixture) g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void PlainInserts(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        Transaction tx(f.db); // rolled back: the next run starts from the same register
        QSqlQuery q(f.db);
        const wasteform::Form &form = wasteform::standard();
        q.prepare(
            QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, %1) "
                           "values (1, 7, 3, ?, ?, ?, %2)")
                .arg(form.columns().join(QLatin1Char(',')),
                     QStringList(form.size(), QStringLiteral("?")).join(QLatin1Char(','))));
        for (const WasteRow &row : f.doc.rows) {
            q.bindValue(0, row.name);
            q.bindValue(1, row.code);
            q.bindValue(2, row.dangerClass);
            for (int g = 0; g < form.size(); ++g)
                q.bindValue(3 + g, row.graphs.value(g));
            if (!q.exec()) state.SkipWithError("an insert failed");
        }
    }
}

void ImportFile(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        Transaction tx(f.db); // the import joins it; rolled back as above
        const report::ImportedFile imported =
            report::importFile(f.db, f.file, f.authorities, [](const QString &) { return true; });
        if (imported.kind != report::ImportedFile::Kind::Imported || imported.stored.rowsWritten != kRows)
            state.SkipWithError("the import did not store the rows");
    }
}

BENCHMARK(PlainInserts)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_fixture.reset();
    QSqlDatabase::removeDatabase(kConnection);
    return 0;
}
