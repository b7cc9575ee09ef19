#include "YearsCommandLine.h"

#include "CommandKeys.h"
#include "ReportStore.h"
#include "YearCheckStore.h"
#include "YearlyTotals.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace cli::years {

namespace {

// Keys and their values; nullopt after telling what is wrong with this command's usage.
std::optional<QHash<QString, QString>> parse(const QStringList &args, const KeySpec &spec, QTextStream &err) {
    return parseKeys(args, spec, [&err](const QString &message) { err << message << '\n' << usage(); });
}

QString number(double value) {
    return QString::number(value, 'f', 3);
}

int check(const QStringList &args, const std::function<std::optional<QSqlDatabase>()> &openDatabase,
          QTextStream &out, QTextStream &err) {
    const auto keys =
        parse(args,
              {.valued = {QStringLiteral("--org"), QStringLiteral("--year"), QStringLiteral("--object")},
               .numbers = {QStringLiteral("--org"), QStringLiteral("--year"), QStringLiteral("--object")},
               .required = {QStringLiteral("--org"), QStringLiteral("--year")}},
              err);
    if (!keys) return Refused;
    const int orgId = keys->value(QStringLiteral("--org")).toInt();
    const int year = keys->value(QStringLiteral("--year")).toInt();
    const int objectId = keys->value(QStringLiteral("--object"), QStringLiteral("0")).toInt();
    const std::optional<QSqlDatabase> db = openDatabase();
    if (!db) return Refused;
    if (!reportdata::storedOrgRequisites(*db, orgId)) {
        err << QStringLiteral("Нет организации с ключом %1.\n").arg(orgId);
        return Refused;
    }
    const std::optional<reportdata::StoredYear> stored = reportdata::storedYear(*db, orgId, year);
    if (!stored) {
        err << QStringLiteral("У организации с ключом %1 нет отчетного года %2.\n").arg(orgId).arg(year);
        return Refused;
    }
    if (objectId != 0 && reportdata::objectYear(*db, objectId) != stored->key) {
        err << QStringLiteral(
                   "Объект с ключом %1 не относится к отчетному году %2 организации с ключом %3.\n")
                   .arg(objectId)
                   .arg(year)
                   .arg(orgId);
        return Refused;
    }
    const yearcheck::Comparison comparison =
        yearcheck::check(*db, wasteform::standard(), orgId, year, objectId);
    if (!comparison.previousYear) {
        err << QStringLiteral("У организации нет отчетного года раньше %1: сравнивать не с чем.\n").arg(year);
        return Written;
    }
    for (const yearcheck::Finding &f : comparison.findings)
        out << tableField(f.object) << '\t' << tableField(f.code) << '\t' << yearcheck::problemText(f.problem)
            << '\t' << number(f.previous) << '\t'
            << (f.problem == yearcheck::Problem::StockMissing ? QString() : number(f.current)) << '\n';
    return comparison.findings.empty() ? Written : Stopped;
}

int chart(const QStringList &args, const std::function<std::optional<QSqlDatabase>()> &openDatabase,
          const ChartWriter &writer, QTextStream &out, QTextStream &err) {
    const auto keys =
        parse(args,
              {.valued = {QStringLiteral("--org"), QStringLiteral("--object"), QStringLiteral("--graph"),
                          QStringLiteral("--out")},
               .numbers = {QStringLiteral("--org"), QStringLiteral("--object"), QStringLiteral("--graph")},
               .required = {QStringLiteral("--org"), QStringLiteral("--graph"), QStringLiteral("--out")}},
              err);
    if (!keys) return Refused;
    const wasteform::Form &form = wasteform::standard();
    const int number = keys->value(QStringLiteral("--graph")).toInt();
    const QList<int> shown = dynamics::mainGraphs(form);
    int graph = -1;
    for (int g : shown)
        if (form.graph(g).number == number) graph = g;
    if (graph < 0) {
        QStringList numbers;
        for (int g : shown)
            numbers << QString::number(form.graph(g).number);
        err << QStringLiteral("Ключ --graph принимает номер одной из граф: %1.\n")
                   .arg(numbers.join(QStringLiteral(", ")))
            << usage();
        return Refused;
    }
    const QString path = keys->value(QStringLiteral("--out"));
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg")) {
        err << QStringLiteral("Ключ --out должен называть файл .png или .svg: %1\n").arg(path) << usage();
        return Refused;
    }
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        err << QStringLiteral("Папка %1 не существует.\n")
                   .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
        return Refused;
    }
    if (!writer) {
        err << QStringLiteral("Диаграмму рисует только сама программа valdor2tp.\n");
        return Refused;
    }
    const std::optional<QSqlDatabase> db = openDatabase();
    if (!db) return Refused;
    const int orgId = keys->value(QStringLiteral("--org")).toInt();
    const std::optional<OrgRequisites> org = reportdata::storedOrgRequisites(*db, orgId);
    if (!org) {
        err << QStringLiteral("Нет организации с ключом %1.\n").arg(orgId);
        return Refused;
    }
    QString subject = org->shortName.isEmpty() ? org->name : org->shortName;
    QString objectName;
    if (keys->contains(QStringLiteral("--object")) && keys->value(QStringLiteral("--object")).toInt() != 0) {
        const int objectId = keys->value(QStringLiteral("--object")).toInt();
        const std::optional<int> yearId = reportdata::objectYear(*db, objectId);
        objectName = yearId ? dynamics::objectName(*db, objectId) : QString();
        if (!yearId || objectName.isEmpty()) {
            err << QStringLiteral("Нет объекта с названием и ключом %1.\n").arg(objectId);
            return Refused;
        }
        subject = objectName;
    }
    const dynamics::Years years = dynamics::readYears(*db, form, orgId, objectName);
    if (const QString why = writer(form, years, graph, subject, path); !why.isEmpty()) {
        err << QStringLiteral("Не удалось записать файл %1: %2\n").arg(QDir::toNativeSeparators(path), why);
        return Stopped;
    }
    out << QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) << '\n';
    return Written;
}

} // namespace

QString usage() {
    QStringList numbers;
    for (int g : dynamics::mainGraphs(wasteform::standard()))
        numbers << QString::number(wasteform::standard().graph(g).number);
    return QStringLiteral(
               "  valdor2tp check --org КЛЮЧ --year ГОД [--object КЛЮЧ]\n"
               "                            сравнить отчетный год с прошлым: строки с объектом, кодом ФККО,\n"
               "                            расхождением, значениями прошлого и этого года; код 0 — "
               "расхождений\n"
               "                            нет, 1 — есть\n"
               "  valdor2tp chart --org КЛЮЧ [--object КЛЮЧ] --graph ГРАФА --out ФАЙЛ.svg|ФАЙЛ.png\n"
               "                            диаграмма графы по отчетным годам (графы %1)\n")
        .arg(numbers.join(QStringLiteral(", ")));
}

bool handles(const QString &command) {
    return command == QLatin1String("check") || command == QLatin1String("chart");
}

int run(const QString &command, const QStringList &args,
        const std::function<std::optional<QSqlDatabase>()> &openDatabase, const ChartWriter &writer,
        QTextStream &out, QTextStream &err) {
    if (command == QLatin1String("check")) return check(args, openDatabase, out, err);
    return chart(args, openDatabase, writer, out, err);
}

} // namespace cli::years
