/*
 * Reads the yearly totals for the dynamics view and lists object names. readYears runs one
 * statement grouped by year and hazard class and folds its rows into one entry per year. Classes 1
 * to 5 go to totals[0] to totals[4]. Every row, of any class, adds to the overall line totals[5],
 * which close writes when the year changes and after the last row.
 */
#include "YearlyTotals.h"

#include "Db.h"

#include <QSqlQuery>
#include <QVarLengthArray>
#include <algorithm>

namespace dynamics {

Years readYears(QSqlDatabase db, const wasteform::Form &form, int orgId, const QString &objectName) {
    const QList<int> graphs = mainGraphs(form);
    QStringList sums;
    for (int g : graphs)
        sums << QStringLiteral("SUM(t.%1)").arg(form.columns()[g]);
    // Years without rows come along through the outer join, with their class null.
    QString join = QStringLiteral(" left join \"2TP\" t on t.ID_YEAR = y.\"_ID_YEAR\"");
    QVariantList values;
    // The object filter sits in the join, not in where, so a year without that object still
    // appears, with zeros.
    if (!objectName.trimmed().isEmpty()) {
        join +=
            QStringLiteral(" and t.ID_OBJECT in (select o.\"_ID_OBJECT\" from OBJECTS o where o.ID_YEAR = "
                           "y.\"_ID_YEAR\" and trim(o.NAME) = ?)");
        values << objectName.trimmed();
    }
    // orgId goes last because the join's placeholder comes before the where's.
    values << orgId;
    const QString statement =
        QStringLiteral("select y.\"YEAR\", y.\"_ID_YEAR\", t.DANGERCLASS, ") +
        sums.join(QStringLiteral(", ")) + QStringLiteral(" from YEARS y") + join +
        QStringLiteral(" where y.ID_ORG = ? group by y.\"YEAR\", y.\"_ID_YEAR\", t.DANGERCLASS"
                       " order by y.\"YEAR\", y.\"_ID_YEAR\"");
    Years years;
    // The overall line adds the class lines up in extended precision, as the grid's footers do.
    QVarLengthArray<long double, 16> overall;
    auto close = [&] {
        if (years.isEmpty()) return;
        for (int k = 0; k < graphs.size(); ++k)
            years.last().totals[5].set(graphs[k], static_cast<double>(overall[k]));
    };
    QSqlQuery q = selectSql(db, statement, values);
    while (q.next()) {
        const int yearId = q.value(1).toInt();
        // Rows arrive ordered by year, so a new yearId means the previous year is complete.
        if (years.isEmpty() || years.last().yearId != yearId) {
            close();
            years.append({q.value(0).toInt(), yearId, balance::zeroTotals(form)});
            overall.clear();
            overall.resize(graphs.size());
            std::fill(overall.begin(), overall.end(), 0.0L);
        }
        // A null class counts only toward the overall line. That covers a year without rows and a
        // row without a class. A class outside 1 to 5, such as 7, also counts only there.
        const int c = q.value(2).isNull() ? 0 : q.value(2).toInt();
        for (int k = 0; k < graphs.size(); ++k) {
            const double sum = q.value(3 + k).isNull() ? 0.0 : q.value(3 + k).toDouble();
            overall[k] += sum;
            if (c >= 1 && c <= 5) years.last().totals[size_t(c - 1)].set(graphs[k], sum);
        }
    }
    close();
    return years;
}

QStringList objectNames(QSqlDatabase db, int orgId) {
    QStringList names;
    QSqlQuery q =
        selectSql(db,
                  QStringLiteral("select distinct trim(o.NAME) from OBJECTS o join YEARS y on "
                                 "y.\"_ID_YEAR\" = o.ID_YEAR where y.ID_ORG = ? and o.NAME is not null"),
                  {orgId});
    while (q.next()) {
        const QString name = q.value(0).toString();
        // Names that are empty after trimming are dropped.
        if (!name.isEmpty() && !names.contains(name)) names << name;
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString objectName(QSqlDatabase db, int objectId) {
    return selectValue(db, QStringLiteral("select trim(NAME) from OBJECTS where \"_ID_OBJECT\" = ?"),
                       {objectId})
        .toString();
}

} // namespace dynamics
