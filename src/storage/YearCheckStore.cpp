/*
 * Compares an organization's reporting year with its nearest earlier year by reading both years'
 * yearly rows and handing the two lists to compare. check finds the earlier year and turns an
 * object key into a trimmed object name. lines reads each year's rows limited to that name, so an
 * object is matched across years by its name, not by its key.
 */
#include "YearCheckStore.h"

#include "Db.h"

#include <QSqlQuery>

namespace yearcheck {

namespace {

QList<KindLine> lines(QSqlDatabase db, const wasteform::Form &form, int orgId, int year,
                      const QString &objectName) {
    // Gives the qualified column of a graph key: "stockAtStart" becomes "t." followed by that
    // graph's column in the form.
    const auto column = [&form](const char *key) {
        return QStringLiteral("t.") + form.columns()[form.indexOfKey(QLatin1String(key))];
    };
    QString statement =
        QStringLiteral("select trim(o.NAME), t.ID_OBJECT, t.\"_ID_2TP\", t.FKKO, t.NAME, %1, %2, %3 "
                       "from YEARS y join \"2TP\" t on t.ID_YEAR = y.\"_ID_YEAR\" "
                       "left join OBJECTS o on o.\"_ID_OBJECT\" = t.ID_OBJECT "
                       "where y.ID_ORG = ? and y.\"YEAR\" = ?")
            .arg(column("stockAtStart"), column("generated"), column("stockAtEnd"));
    QVariantList values{orgId, year};
    // A null name reads every object. An empty name matches only rows whose object is missing or
    // has a blank name, because coalesce turns a missing name into ''.
    if (!objectName.isNull()) {
        statement += QStringLiteral(" and coalesce(trim(o.NAME), '') = ?");
        values << objectName;
    }
    // Ordering by the row key keeps each year's lines in the order they were entered.
    statement += QStringLiteral(" order by t.\"_ID_2TP\"");
    QList<KindLine> found;
    QSqlQuery q = selectSql(db, statement, values);
    while (q.next())
        found.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString(),
                      q.value(4).toString(), q.value(5).toDouble(), q.value(6).toDouble(),
                      q.value(7).toDouble()});
    return found;
}

} // namespace

Comparison check(QSqlDatabase db, const wasteform::Form &form, int orgId, int year, int objectId) {
    Comparison result;
    const QVariant previous =
        selectValue(db, QStringLiteral("select max(\"YEAR\") from YEARS where ID_ORG = ? and \"YEAR\" < ?"),
                    {orgId, year});
    // The organization's first year has no earlier one, so previousYear stays nullopt and there
    // are no findings.
    if (previous.isNull()) return result;
    result.previousYear = previous.toInt();
    QString objectName;
    if (objectId != 0)
        objectName = selectValue(db,
                                 QStringLiteral("select coalesce(trim(NAME), '') from OBJECTS where "
                                                "\"_ID_OBJECT\" = ?"),
                                 {objectId})
                         .toString();
    // An object gone meanwhile: nothing of it is compared, rather than every object.
    if (objectId != 0 && objectName.isNull()) objectName = QLatin1String("");
    result.findings = compare(lines(db, form, orgId, *result.previousYear, objectName),
                              lines(db, form, orgId, year, objectName));
    return result;
}

} // namespace yearcheck
