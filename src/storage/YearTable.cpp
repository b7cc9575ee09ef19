#include "YearTable.h"

#include "Db.h"
#include "TDM.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

using namespace balance;

namespace {
const QString kKey = QStringLiteral("_ID_2TP");

double number(const QVariant &v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

Graphs graphsOf(const MemTable &t, int row) {
    Graphs g{};
    for (int i = 0; i < kGraphs; ++i)
        g[i] = number(row < 0 ? t.value(graphColumns()[i]) : t.valueAt(row, graphColumns()[i]));
    return g;
}

// The field indexes of graphs 1..15, resolved once for loops over every row.
std::array<int, kGraphs> graphIndexes(const MemTable &t) {
    std::array<int, kGraphs> columns{};
    for (int i = 0; i < kGraphs; ++i)
        columns[i] = t.fieldIndex(graphColumns()[i]);
    return columns;
}

// The totals as one grouped statement: one scan of the rows, aggregated by the database; the
// overall row is the sum of the class groups (class 0 and empty included).
QString totalsStatement(int yearId, int objectId) {
    QStringList sums;
    for (int i = 0; i < kGraphs; ++i)
        sums << QStringLiteral("SUM(%1) AS S%2").arg(graphColumns()[i]).arg(i + 1);
    return QStringLiteral("select DangerClass AS C, ") + sums.join(QStringLiteral(", ")) +
           QStringLiteral(" from \"2TP\" where ID_Year=") + QString::number(yearId) +
           (objectId != 0 ? QStringLiteral(" and ID_Object = ") + QString::number(objectId) : QString()) +
           QStringLiteral(" group by DangerClass");
}
} // namespace

YearTable::YearTable(TDM &dm, Context context) : m_dm(dm), m_ctx(std::move(context)) {}

MemTable &YearTable::table() const {
    return *m_dm.MemTableEh2TP();
}

void YearTable::attach() {
    MemTable &t = table();
    t.BeforePost = [this](MemTable &table) { beforePost(table); };
    t.AfterPost = [this](MemTable &) {
        if (!m_opening) m_ctx.afterPost();
    };
    t.AfterInsert = [this](MemTable &) { m_dm.setInsertPending(true); };
    t.AfterCancel = [this](MemTable &) { m_dm.setInsertPending(false); };
    t.BeforeInsert = [this](MemTable &) {
        m_dm.log.Write(QStringLiteral(">MemTableEh2TPQBeforeInsert"));
        m_dm.log.Write(QStringLiteral("<MemTableEh2TPQBeforeInsert"));
    };
    // Quantities are typed as text: a number (comma or point), empty for 0, anything else dropped.
    t.SetText = [](const FieldDef &field, QVariant &value) {
        if (field.type != QMetaType::Double || value.typeId() != QMetaType::QString) return true;
        const std::optional<double> parsed = parseQuantity(value.toString());
        if (!parsed) return false;
        value = *parsed;
        return true;
    };
}

void YearTable::RecalcRow() {
    MemTable &t = table();
    if (t.state() != MemTable::State::Edit && t.state() != MemTable::State::Insert) return;
    const QString selected = m_ctx.selectedField();
    if (!selected.isEmpty() && t.fieldIndex(selected) >= 0 && t.value(selected).isNull() &&
        !t.fieldReadOnly(selected))
        t.setValue(selected, 0.0);
    Graphs g = graphsOf(t, -1);
    recalc(g);
    for (const int graph : {7, 12, 15}) {
        const QString field = graphColumns()[graph - 1];
        const bool readOnly = t.fieldReadOnly(field);
        t.setFieldReadOnly(field, false);
        t.setValue(field, g[graph - 1]);
        t.setFieldReadOnly(field, readOnly);
    }
}

void YearTable::beforePost(MemTable &t) {
    if (m_opening) return;
    m_dm.drawKey(t, kKey, TDM::Generator::T2TP);
    if (t.value(QStringLiteral("ID_ORG")).isNull()) t.setValue(QStringLiteral("ID_ORG"), m_ctx.orgId());
    if (t.value(QStringLiteral("ID_YEAR")).isNull()) t.setValue(QStringLiteral("ID_YEAR"), m_ctx.yearId());
    if (t.value(QStringLiteral("DANGERCLASS")).isNull()) t.setValue(QStringLiteral("DANGERCLASS"), 0);
    for (const QString &field : graphColumns())
        if (!t.fieldReadOnly(field)) t.setValue(field, roundTo3(number(t.value(field))));
    RecalcRow();
}

void YearTable::open(int yearId, int objectId) {
    // The row rules stay out of the rows that opening itself rewrites.
    m_opening = true;
    const auto reset = qScopeGuard([this] { m_opening = false; });
    MemTable &t = table();
    t.close();
    t.setSelectSql(
        QStringLiteral("select * from \"2TP\" where ID_Year = ") + QString::number(yearId) +
        (objectId != 0 ? QStringLiteral(" and ID_Object = ") + QString::number(objectId) : QString()));
    t.open();
    for (const int graph : {7, 12, 15})
        t.setFieldReadOnly(graphColumns()[graph - 1], true);
    t.setFieldReadOnly(kKey, true);

    // Rows whose stored computed graphs are stale; only those are written, all in one go.
    QList<QVariantList> updates;
    const std::array<int, kGraphs> columns = graphIndexes(t);
    const int key = t.fieldIndex(kKey);
    for (int row = 0; row < t.recordCount(); ++row) {
        Graphs g{};
        for (int i = 0; i < kGraphs; ++i)
            g[i] = number(t.valueAt(row, columns[i]));
        const Graphs stored = g;
        recalc(g);
        bool changed = false;
        for (const int graph : {7, 12, 15}) {
            if (t.valueAt(row, columns[graph - 1]).isNull() || stored[graph - 1] != g[graph - 1]) {
                t.setStoredValue(row, graphColumns()[graph - 1], g[graph - 1]);
                changed = true;
            }
        }
        if (changed) updates << QVariantList{g[6], g[11], g[14], t.valueAt(row, key)};
    }
    storeComputed(m_dm.ConnectionData(), updates);
}

void YearTable::storeComputed(QSqlDatabase db, const QList<QVariantList> &updates) {
    if (updates.isEmpty()) return;
    Transaction tx(db);
    QSqlQuery q(db);
    const QString statement =
        QStringLiteral("update \"2TP\" set GARBAGETOOTHERORGTOTAL = ?, GARBAGEONOWNOBJECTSTOTAL = ?, "
                       "GARBAGEONENDPERIOD = ? where \"_ID_2TP\" = ?");
    if (!q.prepare(statement)) throw DbError(q.lastError().text(), statement);
    for (const QVariantList &u : updates) {
        for (int i = 0; i < u.size(); ++i)
            q.bindValue(i, u[i]);
        if (!q.exec()) throw DbError(q.lastError().text(), statement);
    }
    tx.commit();
}

YearTable::Totals YearTable::totals(int yearId, int objectId) const {
    Totals totals{};
    std::array<long double, kGraphs> overall{};
    QSqlQuery q = selectSql(m_dm.ConnectionData(), totalsStatement(yearId, objectId));
    while (q.next()) {
        const int c = q.value(0).isNull() ? 0 : q.value(0).toInt();
        for (int i = 0; i < kGraphs; ++i) {
            const double sum = number(q.value(i + 1));
            overall[i] += sum;
            if (c >= 1 && c <= 5) totals[c - 1][i] = sum;
        }
    }
    for (int i = 0; i < kGraphs; ++i)
        totals[5][i] = static_cast<double>(overall[i]);
    return totals;
}
