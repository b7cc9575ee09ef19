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

namespace {

// Sums per class 0..5 (0: none, or a class out of range), each in row order as the database adds
// them; the overall row is their sum, as with the statement. `classOf(row)` and `graph(row, i)`
// read one row; an empty quantity reads as 0, as the statement's sum skips it.
template <class ClassOf, class Graph> Totals sumByClass(int rowCount, ClassOf classOf, Graph graph) {
    std::array<balance::Graphs, 6> byClass{};
    std::array<bool, 6> present{};
    for (int row = 0; row < rowCount; ++row) {
        const int cls = classOf(row);
        const int slot = cls >= 1 && cls <= 5 ? cls : 0;
        present[slot] = true;
        for (int i = 0; i < kGraphs; ++i)
            byClass[slot][i] += graph(row, i);
    }
    Totals totals{};
    std::array<long double, kGraphs> overall{};
    for (int slot = 0; slot < 6; ++slot) {
        if (!present[slot]) continue;
        for (int i = 0; i < kGraphs; ++i) {
            overall[i] += byClass[slot][i];
            if (slot >= 1) totals[slot - 1][i] = byClass[slot][i];
        }
    }
    for (int i = 0; i < kGraphs; ++i)
        totals[5][i] = static_cast<double>(overall[i]);
    return totals;
}

} // namespace

Totals classTotals(const MemTable &table) {
    std::array<int, kGraphs> columns{};
    for (int i = 0; i < kGraphs; ++i)
        columns[i] = table.fieldIndex(graphColumns()[i]);
    const int classColumn = table.fieldIndex(QStringLiteral("DANGERCLASS"));
    return sumByClass(
        table.recordCount(),
        [&](int row) {
            return classColumn < 0 || table.valueAt(row, classColumn).isNull()
                       ? 0
                       : table.valueAt(row, classColumn).toInt();
        },
        [&](int row, int i) { return columns[i] < 0 ? 0.0 : table.valueAt(row, columns[i]).toDouble(); });
}

bool quantityFromText(const FieldDef &field, QVariant &value) {
    if (field.type != QMetaType::Double || value.typeId() != QMetaType::QString) return true;
    const std::optional<double> parsed = parseQuantity(value.toString());
    if (!parsed) return false;
    value = *parsed;
    return true;
}

} // namespace wastetables
