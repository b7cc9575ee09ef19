#include "WasteTotals.h"

#include "Db.h"

#include <QSqlQuery>

using namespace balance;

namespace wastetables {

Totals classTotals(QSqlDatabase db, const QString &table, const QString &condition,
                   const QVariantList &values) {
    QStringList sums;
    for (int i = 0; i < kGraphs; ++i)
        sums << QStringLiteral("SUM(%1) AS S%2").arg(graphColumns()[i]).arg(i + 1);
    const QString statement = QStringLiteral("select DangerClass AS C, ") + sums.join(QStringLiteral(", ")) +
                              QStringLiteral(" from ") + table + QStringLiteral(" where ") + condition +
                              QStringLiteral(" group by DangerClass");
    Totals totals{};
    std::array<long double, kGraphs> overall{};
    QSqlQuery q = selectSql(db, statement, values);
    while (q.next()) {
        const int c = q.value(0).isNull() ? 0 : q.value(0).toInt();
        for (int i = 0; i < kGraphs; ++i) {
            const double sum = q.value(i + 1).isNull() ? 0.0 : q.value(i + 1).toDouble();
            overall[i] += sum;
            if (c >= 1 && c <= 5) totals[c - 1][i] = sum;
        }
    }
    for (int i = 0; i < kGraphs; ++i)
        totals[5][i] = static_cast<double>(overall[i]);
    return totals;
}

bool quantityFromText(const FieldDef &field, QVariant &value) {
    if (field.type != QMetaType::Double || value.typeId() != QMetaType::QString) return true;
    const std::optional<double> parsed = parseQuantity(value.toString());
    if (!parsed) return false;
    value = *parsed;
    return true;
}

} // namespace wastetables
