#include "ReportStore.h"

#include "Db.h"
#include "MemTable.h"
#include "Selection.h"

#include <QSqlQuery>

namespace reportdata {

namespace {
QString text(const QVariant &v) {
    return v.isNull() ? QString() : v.toString();
}
std::optional<double> quantity(const QVariant &v) {
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

// The address, the head and the form codes: organizations and years keep them in columns of the
// same names.
template <class Requisites, class Text> void readShared(Requisites &r, Text t) {
    r.index = t("ADDJ_INDEX");
    r.address = t("ADDRESS");
    r.street = t("ADDJ_STREET");
    r.director = t("DIRECTOR");
    r.phone = t("PHONENUMBER");
    r.okpo = t("OKPO");
    r.okved = t("OKVED");
    r.okonh = t("OKONH");
    r.okato = t("OKATO");
    r.oktmo = t("OKTMO");
    r.okogu = t("OKOGU");
    r.okopf = t("OKOPF");
    r.okfs = t("OKFS");
}
} // namespace

OrgRequisites orgRequisites(const Selection &s) {
    auto t = [&s](const char *field) { return text(s.org(QLatin1String(field))); };
    OrgRequisites r;
    r.name = t("NAME");
    r.shortName = t("SNAME");
    r.inn = t("INN");
    r.kpp = t("KPP");
    readShared(r, t);
    r.scale = s.org(QStringLiteral("ORG_SCALE")).toInt();
    r.regDate = s.org(QStringLiteral("REG_DATE")).toDate();
    r.individual = s.org(QStringLiteral("FINDIVID")).toInt() != 0;
    r.separateDivision = s.org(QStringLiteral("SEP_DIV")).toInt() != 0;
    return r;
}

YearRequisites yearRequisites(const MemTable &years) {
    auto t = [&years](const char *field) { return text(years.value(QLatin1String(field))); };
    YearRequisites r;
    readShared(r, t);
    r.edocId = t("EDOC_ID");
    r.authority = t("ROSPRIR");
    r.compilerPost = t("COMPILEDFORMPOST");
    r.compilerName = t("COMPILEDFORMNAME");
    r.compilerPhone = t("COMPILERPHONE");
    r.documentDate = years.value(QStringLiteral("DOCUMENTDATE")).toDate();
    return r;
}

QList<report::CheckRow> checkRows(QSqlDatabase db, int yearId) {
    const QStringList &g = balance::graphColumns();
    QSqlQuery q =
        selectSql(db, QStringLiteral("select ID_OBJECT, DANGERCLASS, %1, %2, %3 from \"2TP\" where ID_Year=")
                              .arg(g[2], g[3], g[14]) +
                          QString::number(yearId));
    QList<report::CheckRow> rows;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toInt(), quantity(q.value(2)), quantity(q.value(3)),
                     quantity(q.value(4))});
    return rows;
}

std::optional<report::EmissionObject> emissionObject(QSqlDatabase db, int objectId) {
    QSqlQuery q = selectSql(db, QStringLiteral("select * from OBJECTS where \"_ID_OBJECT\" = ") +
                                    QString::number(objectId));
    if (!q.next()) return std::nullopt;
    auto t = [&q](const char *field) { return text(q.value(QLatin1String(field))); };
    return report::EmissionObject{objectId, t("NAME"), t("ADDRESS"), t("OKATO"), t("OKTMO")};
}

void readBurialFigures(QSqlDatabase db, int yearId, report::Year &year) {
    QSqlQuery q = selectSql(db, QStringLiteral("select NumberOfBurialObjects, NumberOfBurialObjectsNotStd, "
                                               "AreaOfBurialObjets from Years\nwhere \"_ID_YEAR\"=") +
                                    QString::number(yearId));
    if (!q.next()) return;
    year.burialObjects = q.value(0).toDouble();
    year.burialObjectsNotStd = q.value(1).toDouble();
    year.burialArea = q.value(2).toDouble();
}

QList<report::WasteRow> wasteRows(QSqlDatabase db, int yearId, int objectId) {
    QSqlQuery q =
        selectSql(db, QStringLiteral("select * from \"2TP\" where ID_Year=") + QString::number(yearId) +
                          QStringLiteral(" and ID_OBJECT = ") + QString::number(objectId));
    QList<report::WasteRow> rows;
    while (q.next()) {
        report::WasteRow row;
        row.name = text(q.value(QStringLiteral("NAME")));
        row.fkko = text(q.value(QStringLiteral("FKKO")));
        row.dangerClass = q.value(QStringLiteral("DANGERCLASS")).toInt();
        for (int g = 0; g < balance::kGraphs; ++g)
            row.graphs[g] = quantity(q.value(balance::graphColumns()[g]));
        rows.append(row);
    }
    return rows;
}

} // namespace reportdata
