// The XML export and the workbook of one object of 5 000 rows, next to the raw database cost of the same
// rows: a plain SELECT of the object's rows reading every column. The export runs as the terminal command
// runs it: the checks over the year, the object, the rows, the document and the file. The XML
// document's and the workbook's writing alone are measured too, to tell the floor under each.
#include "BalanceRules.h"
#include "Db.h"
#include "PaperOutputs.h"
#include "ReportOutput.h"
#include "RpnTable.h"
#include "SqlText.h"
#include "Workbook.h"
#include "XmlReport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 5000;
const QLatin1String kConnection("Bench");

struct Fixture {
    QTemporaryDir dir;
    QSqlDatabase db;
    RpnTable authorities;
    report::ExportSubject subject;

    Fixture() {
        const QString path = dir.filePath(QStringLiteral("2TP_DATA.FDB"));
        QFile::copy(QStringLiteral(VALDOR_TEMPLATE_DIR "/2TP_DATA.FDB"), path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        openFirebird(kConnection, path);
        db = QSqlDatabase::database(kConnection);
        const QString authority = authorities.rows().first().shortName;
        execSql(db, QStringLiteral("insert into Organizations (\"_ID_ORG\", NAME, SNAME, INN, KPP) values "
                                   "(1, 'ООО \"Бенч\"', 'Бенч', '7707083893', '773601001')"));
        execSql(db, QStringLiteral(
                        "insert into Years (\"_ID_YEAR\", ID_ORG, \"YEAR\", ROSPRIR) values (7, 1, 2025, ") +
                        quoteSqlText(authority) + u')');
        execSql(db,
                QStringLiteral("insert into OBJECTS (\"_ID_OBJECT\", ID_YEAR, NAME, ADDRESS, OKATO, OKTMO) "
                               "values (3, 7, 'Цех', 'г. Москва', '45286590000', '45382000')"));
        Transaction tx(db);
        QSqlQuery q(db);
        const QStringList cols = wasteform::standard().columns();
        q.prepare(
            QStringLiteral("insert into \"2TP\" (ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, DANGERCLASS, %1) "
                           "values (1, 7, 3, ?, ?, ?, %2)")
                .arg(cols.join(QLatin1Char(',')),
                     QStringList(wasteform::standard().size(), QStringLiteral("?")).join(QLatin1Char(','))));
        for (int i = 0; i < kRows; ++i) {
            q.addBindValue(QStringLiteral("Отход & остаток %1").arg(i));
            q.addBindValue(QStringLiteral("4%1").arg(i, 10, 10, QLatin1Char('0')));
            q.addBindValue(1 + i % 5);
            for (int g = 0; g < wasteform::standard().size(); ++g)
                q.addBindValue((i % 97) * 0.125 +
                               (wasteform::standard().size() - g)); // graph 3 above graph 4
            q.exec();
        }
        tx.commit();

        subject.orgId = 1;
        subject.org.name = QStringLiteral("ООО \"Бенч\"");
        subject.org.shortName = QStringLiteral("Бенч");
        subject.org.inn = QStringLiteral("7707083893");
        subject.org.kpp = QStringLiteral("773601001");
        subject.yearId = 7;
        subject.year = 2025;
        YearRequisites &y = subject.yearRequisites;
        y.okato = QStringLiteral("45286590000");
        y.index = QStringLiteral("101000");
        y.address = QStringLiteral("г. Москва");
        y.street = QStringLiteral("ул. Тверская, 1");
        y.authority = authority;
        y.okved = QStringLiteral("36.00");
        y.compilerPost = QStringLiteral("Эколог");
        y.compilerName = QStringLiteral("Иванова А. А.");
        y.compilerPhone = QStringLiteral("+7 495 000-00-00");
        y.documentDate = QDate(2026, 3, 1);
        subject.objectId = 3;
    }
};

std::unique_ptr<Fixture> g_fixture;
Fixture &fixture() {
    if (!g_fixture) g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void RawSelect(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        QSqlQuery q =
            selectSql(f.db, QStringLiteral("select * from \"2TP\" where ID_Year=7 and ID_OBJECT = 3"));
        const int columns = q.record().count();
        int n = 0;
        while (q.next()) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++n;
        }
        if (n != kRows) state.SkipWithError("the object's rows are missing");
    }
}

void ExportObject(benchmark::State &state) {
    Fixture &f = fixture();
    report::ExportSetup setup{f.db, f.dir.path(), {}, [] { return QDateTime::currentDateTime(); }};
    setup.authorities = &f.authorities;
    for (auto _ : state) {
        const report::ExportResult result = outputs::runOutput(
            outputs::xmlReport(), f.subject, setup, [](const report::ExportStep &) { return true; });
        if (result.outcome != report::ExportOutcome::Written) state.SkipWithError("the export did not write");
    }
}

// The same object's workbook ("Сформировать отчет в Excel"), checks and totals included.
void ExportWorkbook(benchmark::State &state) {
    Fixture &f = fixture();
    const report::ExportSetup setup{f.db, f.dir.path(), {}, [] { return QDateTime::currentDateTime(); }};
    for (auto _ : state) {
        const report::ExportResult result = outputs::runOutput(
            outputs::workbook(), f.subject, setup, [](const report::ExportStep &) { return true; });
        if (result.outcome != report::ExportOutcome::Written)
            state.SkipWithError("the workbook was not written");
    }
}

// The workbook library's own share: the same form, already read and laid out, written to a file.
// Its compression and number formatting are fixed, so this is the floor of ExportWorkbook.
void WriteWorkbookOnly(benchmark::State &state) {
    Fixture &f = fixture();
    const paper::Form form = outputs::paperForm(f.subject, f.db);
    const QString path = f.dir.filePath(QStringLiteral("only.xlsx"));
    for (auto _ : state)
        paper::writeWorkbook(form, path);
}

// The XML document and its file alone, from the rows already read: with RawSelect, the least
// the export can cost. Not synced to the disk, which ExportObject does once.
void WriteDocumentOnly(benchmark::State &state) {
    Fixture &f = fixture();
    report::ExportSetup setup{f.db, f.dir.path(), {}, [] { return QDateTime::currentDateTime(); }};
    setup.authorities = &f.authorities;
    const auto content = outputs::xmlReport().read(f.subject, setup);
    const outputs::Writer *write = std::get_if<outputs::Writer>(&content);
    if (!write) {
        state.SkipWithError("the rows were refused");
        return;
    }
    const QString path = f.dir.filePath(QStringLiteral("only.xml"));
    for (auto _ : state)
        (*write)(path, QDateTime::currentDateTime());
}

BENCHMARK(RawSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportObject)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteDocumentOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportWorkbook)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteWorkbookOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_fixture.reset();
    QSqlDatabase::removeDatabase(kConnection);
    return 0;
}
