/*
 * Reads organizations, years, objects and waste rows into the structures the report rules take,
 * from the working database and from the selection and the year list held in memory. The
 * requisites go through one set of templates that accept any callable from a column name to a
 * QVariant, so a selection, a MemTable and a QSqlQuery row fill the same fields alike. A NULL text
 * reads as an empty string and a NULL quantity as nullopt, so an empty graph stays apart from 0.
 * Keys are bound as parameters; only column names taken from the form are spliced into the SQL
 * text.
 */
#include "ReportStore.h"

#include "Db.h"
#include "MemTable.h"
#include "Selection.h"

#include <QSqlQuery>

namespace reportdata {

namespace {
// A NULL column and an empty one both become an empty QString.
QString text(const QVariant &v) {
    return v.isNull() ? QString() : v.toString();
}
// Keeps NULL apart from 0: a missing graph is nullopt, while a stored 0 is 0.0.
std::optional<double> quantity(const QVariant &v) {
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

// The address, the head and the form codes: organizations and years keep them in columns of the
// same names.
template <class Requisites, class Text> void readShared(Requisites &r, Text t) {
    // `t` takes a column name and returns its text; both requisite kinds must have every field set
    // here.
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

namespace {
// The organization's requisites from any source of its columns.
template <class Value> OrgRequisites readOrg(Value v) {
    // Text columns go through `text` so NULL reads empty; scale, dates and flags read the raw
    // value, where NULL gives 0, an invalid date or false.
    auto t = [&v](const char *field) { return text(v(field)); };
    OrgRequisites r;
    r.name = t("NAME");
    r.shortName = t("SNAME");
    r.inn = t("INN");
    r.kpp = t("KPP");
    readShared(r, t);
    r.scale = v("ORG_SCALE").toInt();
    r.regDate = v("REG_DATE").toDate();
    // Any nonzero stored value counts as set, not only 1.
    r.individual = v("FINDIVID").toInt() != 0;
    r.separateDivision = v("SEP_DIV").toInt() != 0;
    return r;
}

template <class Value> YearRequisites readYear(Value v) {
    auto t = [&v](const char *field) { return text(v(field)); };
    YearRequisites r;
    readShared(r, t);
    r.edocId = t("EDOC_ID");
    r.authority = t("ROSPRIR");
    r.compilerPost = t("COMPILEDFORMPOST");
    r.compilerName = t("COMPILEDFORMNAME");
    r.compilerPhone = t("COMPILERPHONE");
    r.documentDate = v("DOCUMENTDATE").toDate();
    return r;
}

// The returned lambda holds a reference to `q`, so it is used only within the same statement that
// reads the current row.
auto columnsOf(const QSqlQuery &q) {
    return [&q](const char *field) { return q.value(QLatin1String(field)); };
}
} // namespace

OrgRequisites orgRequisites(const Selection &s) {
    return readOrg([&s](const char *field) { return s.org(QLatin1String(field)); });
}

YearRequisites yearRequisites(const MemTable &years) {
    return readYear([&years](const char *field) { return years.value(QLatin1String(field)); });
}

std::optional<OrgRequisites> storedOrgRequisites(QSqlDatabase db, int orgId) {
    QSqlQuery q = selectSql(db, QStringLiteral("select * from ORGANIZATIONS where \"_ID_ORG\" = ?"), {orgId});
    // Only the first row is read; with no matching row the result is nullopt.
    if (!q.next()) return std::nullopt;
    return readOrg(columnsOf(q));
}

std::optional<StoredYear> storedYear(QSqlDatabase db, int orgId, int year) {
    QSqlQuery q =
        selectSql(db, QStringLiteral("select * from YEARS where ID_ORG = ? and \"YEAR\" = ?"), {orgId, year});
    if (!q.next()) return std::nullopt;
    return StoredYear{q.value(QStringLiteral("_ID_YEAR")).toInt(), readYear(columnsOf(q))};
}

std::optional<int> objectYear(QSqlDatabase db, int objectId) {
    // An invalid value means no object row, while a NULL ID_YEAR means an object without a year:
    // for example, a missing key gives nullopt and an object whose ID_YEAR is NULL gives -1.
    const QVariant year =
        selectValue(db, QStringLiteral("select ID_YEAR from OBJECTS where \"_ID_OBJECT\" = ?"), {objectId});
    if (!year.isValid()) return std::nullopt;
    return year.isNull() ? -1 : year.toInt();
}

QList<ListedObject> listing(QSqlDatabase db) {
    // The left joins keep an organization without years, and a year without objects, as one row
    // with NULL keys there.
    QSqlQuery q = selectSql(
        db, QStringLiteral("select o.\"_ID_ORG\", o.NAME, o.INN, o.KPP, y.\"_ID_YEAR\", y.\"YEAR\", "
                           "b.\"_ID_OBJECT\", b.NAME from ORGANIZATIONS o "
                           "left join YEARS y on y.ID_ORG = o.\"_ID_ORG\" "
                           "left join OBJECTS b on b.ID_YEAR = y.\"_ID_YEAR\" "
                           "order by o.NAME, o.\"_ID_ORG\", y.\"YEAR\", b.\"_ID_OBJECT\""));
    QList<ListedObject> list;
    while (q.next()) {
        ListedObject row;
        row.orgId = q.value(0).toInt();
        row.orgName = text(q.value(1));
        row.inn = text(q.value(2));
        row.kpp = text(q.value(3));
        // A NULL key leaves the field at -1; the year and object name read as empty text.
        if (!q.value(4).isNull()) row.yearId = q.value(4).toInt();
        row.year = text(q.value(5));
        if (!q.value(6).isNull()) row.objectId = q.value(6).toInt();
        row.objectName = text(q.value(7));
        list.append(row);
    }
    return list;
}

QList<report::CheckRow> checkRows(QSqlDatabase db, int yearId, int objectId) {
    // The received, imported and end-stock graphs of the form this program reports on.
    const wasteform::Form &form = wasteform::standard();
    // Graph keys are looked up in the standard form, so a renamed column changes the query without
    // any edit here.
    const auto column = [&form](const char *key) {
        return form.graph(form.indexOfKey(QLatin1String(key))).column;
    };
    const QString receivedColumn = column("received");
    const QString importedColumn = column("receivedByImport");
    const QString endColumn = column("stockAtEnd");
    // The database leaves out the rows that cannot change a check: rounding never puts a smaller
    // value above a larger one, so a row whose graph 3 is not below graph 4 and whose graph 15 is not
    // below 0 passes after rounding too. The rules decide on the rest exactly.
    const QString received = QStringLiteral("coalesce(%1, 0)").arg(receivedColumn);
    const QString imported = QStringLiteral("coalesce(%1, 0)").arg(importedColumn);
    const QString endStock = QStringLiteral("coalesce(%1, 0)").arg(endColumn);
    // The positional args fill %1..%6 in order: the three raw columns are selected, and the
    // coalesced forms are compared. Example: a row of any object with graph 3 = 2 and graph 4 = 5
    // is returned, while one with 5 and 3 and an end stock of 2 is returned only if it belongs to
    // this object and has class 0 or NULL.
    QSqlQuery q =
        selectSql(db,
                  QStringLiteral("select ID_OBJECT, DANGERCLASS, %1, %2, %3 from \"2TP\" where ID_Year = ? "
                                 "and ((ID_OBJECT = ? and coalesce(DANGERCLASS, 0) = 0) or "
                                 "%4 < %5 or %6 < 0)")
                      .arg(receivedColumn, importedColumn, endColumn, received, imported, endStock),
                  {yearId, objectId});
    QList<report::CheckRow> rows;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toInt(), quantity(q.value(2)), quantity(q.value(3)),
                     quantity(q.value(4))});
    return rows;
}

std::optional<report::EmissionObject> emissionObject(QSqlDatabase db, int objectId) {
    QSqlQuery q = selectSql(db, QStringLiteral("select * from OBJECTS where \"_ID_OBJECT\" = ?"), {objectId});
    if (!q.next()) return std::nullopt;
    auto t = [&q](const char *field) { return text(q.value(QLatin1String(field))); };
    // The object's text fields, with NULLs read as empty.
    return report::EmissionObject{objectId, t("NAME"), t("ADDRESS"), t("OKATO"), t("OKTMO")};
}

void readBurialFigures(QSqlDatabase db, int yearId, report::Year &year) {
    QSqlQuery q = selectSql(db,
                            QStringLiteral("select NumberOfBurialObjects, NumberOfBurialObjectsNotStd, "
                                           "AreaOfBurialObjets from Years\nwhere \"_ID_YEAR\"=?"),
                            {yearId});
    if (!q.next()) return;
    year.burialObjects = q.value(0).toDouble();
    year.burialObjectsNotStd = q.value(1).toDouble();
    year.burialArea = q.value(2).toDouble();
}

namespace {
// The rows of `condition`: keys, waste, then the form's graphs in its order.
QList<WasteRow> readWasteRows(QSqlDatabase db, const QString &condition, const QVariantList &values,
                              const wasteform::Form &form) {
    // The form's columns follow the seven fixed ones, in the form's own order, so graph g is at
    // result index 7 + g.
    QSqlQuery q = selectSql(db,
                            QStringLiteral("select \"_ID_2TP\", ID_ORG, ID_YEAR, ID_OBJECT, NAME, FKKO, "
                                           "DANGERCLASS, %1 from \"2TP\" where %2")
                                .arg(form.columns().join(u','), condition),
                            values);
    // Indices 0 to 6 hold the key, organization, year, object, name, FKKO code and class.
    constexpr int kFirstGraph = 7;
    QList<WasteRow> rows;
    while (q.next()) {
        // The row is built with one slot per graph of the form and filled in place before the next
        // emplace.
        WasteRow &row = rows.emplace_back(form.size());
        row.id = q.value(0).toInt();
        row.orgId = q.value(1).toInt();
        row.yearId = q.value(2).toInt();
        row.objectId = q.value(3).toInt();
        row.name = text(q.value(4));
        row.code = text(q.value(5));
        row.dangerClass = q.value(6).toInt();
        for (int g = 0; g < form.size(); ++g)
            row.graphs.set(g, quantity(q.value(kFirstGraph + g)));
    }
    return rows;
}
} // namespace

// The same reader as yearWasteRows, narrowed to one object.
QList<WasteRow> wasteRows(QSqlDatabase db, int yearId, int objectId, const wasteform::Form &form) {
    return readWasteRows(db, QStringLiteral("ID_Year=? and ID_OBJECT = ?"), {yearId, objectId}, form);
}

QList<WasteRow> yearWasteRows(QSqlDatabase db, int yearId, const wasteform::Form &form) {
    return readWasteRows(db, QStringLiteral("ID_Year=?"), {yearId}, form);
}

} // namespace reportdata
