/*
 * Sums every graph of the form over the rows matching a condition in one statement grouped by
 * hazard class, then fills class lines I..V and an overall line of the totals.
 */
#include "WasteTotals.h"

#include "Db.h"

#include <QSqlQuery>
#include <QVarLengthArray>

using namespace balance;

namespace wastetables {

ClassTotals classTotals(QSqlDatabase db, const wasteform::Form &form, const QString &table,
                        const QString &condition, const QVariantList &values) {
    const int n = form.size();
    QStringList sums;
    for (int i = 0; i < n; ++i)
        sums << QStringLiteral("SUM(%1) AS S%2").arg(form.columns()[i]).arg(i + 1);
    const QString statement = QStringLiteral("select DangerClass AS C, ") + sums.join(QStringLiteral(", ")) +
                              QStringLiteral(" from ") + table + QStringLiteral(" where ") + condition +
                              QStringLiteral(" group by DangerClass");
    ClassTotals totals = zeroTotals(form);
    // Overall sums accumulate in long double across class groups, so groups with class 0 or a null
    // class still count here.
    QVarLengthArray<long double, 16> overall(n, 0.0L);
    QSqlQuery q = selectSql(db, statement, values);
    while (q.next()) {
        // A null class becomes 0, which reaches no class line.
        const int c = q.value(0).isNull() ? 0 : q.value(0).toInt();
        for (int i = 0; i < n; ++i) {
            const double sum = q.value(i + 1).isNull() ? 0.0 : q.value(i + 1).toDouble();
            overall[i] += sum;
            if (c >= 1 && c <= 5) totals[size_t(c - 1)].set(i, sum);
        }
    }
    for (int i = 0; i < n; ++i)
        totals[5].set(i, static_cast<double>(overall[i]));
    return totals;
}

} // namespace wastetables
