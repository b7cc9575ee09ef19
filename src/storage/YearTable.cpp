#include "YearTable.h"

#include "Databases.h"
#include "Db.h"
#include "Selection.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

using namespace balance;

namespace {
const QString kKey = QStringLiteral("_ID_2TP");

// An empty value reads as 0 (a null number holds 0), without asking twice in the loops over rows.
double number(const QVariant &v) {
    return v.toDouble();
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

} // namespace

YearTable::YearTable(Databases &databases, Selection &selection, QObject *parent)
    : QObject(parent), m_databases(databases), m_sel(selection) {}

MemTable &YearTable::table() const {
    return *m_databases.yearRows();
}

void YearTable::attach() {
    MemTable &t = table();
    t.beforePost = [this](MemTable &table) { beforePost(table); };
    t.afterPost = [this](MemTable &) {
        if (m_opening) return;
        emit rowStored();
        emit totalsChanged();
    };
    t.afterInsert = [this](MemTable &) { m_insertPending = true; };
    t.afterCancel = [this](MemTable &) { m_insertPending = false; };
    t.beforeInsert = [this](MemTable &) {
        m_databases.log.write(QStringLiteral(">MemTableEh2TPQBeforeInsert"));
        m_databases.log.write(QStringLiteral("<MemTableEh2TPQBeforeInsert"));
    };
    // Quantities are typed as text: a number (comma or point), empty for 0, anything else dropped.
    t.acceptTyped = wastetables::quantityFromText;
}

void YearTable::recalcRow() {
    MemTable &t = table();
    if (t.state() != MemTable::State::Edit && t.state() != MemTable::State::Insert) return;
    const QString &selected = m_selectedField;
    if (!selected.isEmpty() && t.fieldIndex(selected) >= 0 && t.value(selected).isNull() &&
        !t.fieldReadOnly(selected))
        t.setValue(selected, 0.0);
    Graphs g = graphsOf(t, -1);
    recalc(g);
    for (const int graph : {7, 12, 15})
        t.setRuleValue(graphColumns()[graph - 1], g[graph - 1]);
}

void YearTable::beforePost(MemTable &t) {
    if (m_opening) return;
    m_databases.drawKey(t, kKey, Databases::Generator::YearRow);
    if (t.value(QStringLiteral("ID_ORG")).isNull()) t.setValue(QStringLiteral("ID_ORG"), m_sel.orgId());
    if (t.value(QStringLiteral("ID_YEAR")).isNull()) t.setValue(QStringLiteral("ID_YEAR"), m_sel.yearId());
    if (t.value(QStringLiteral("DANGERCLASS")).isNull()) t.setValue(QStringLiteral("DANGERCLASS"), 0);
    for (const QString &field : graphColumns())
        if (!t.fieldReadOnly(field)) t.setValue(field, roundTo3(number(t.value(field))));
    recalcRow();
}

void YearTable::putChoice(const WasteChoice &choice, bool replace, const YearSelection &where) {
    wastetables::putChoice({table(),
                            {{QStringLiteral("ID_OBJECT"), where.objectId}},
                            [&where] {
                                return wastetables::FieldValues{{QStringLiteral("ID_ORG"), where.orgId},
                                                                {QStringLiteral("ID_YEAR"), where.yearId}};
                            },
                            true},
                           choice, replace, m_insertPending);
}

void YearTable::open(int yearId, int objectId) {
    // The row rules stay out of the rows that opening itself rewrites.
    m_opening = true;
    const auto reset = qScopeGuard([this] { m_opening = false; });
    MemTable &t = table();
    t.close();
    t.setSelectSql(QStringLiteral("select * from \"2TP\" where ID_Year = ?") +
                   (objectId != 0 ? QStringLiteral(" and ID_Object = ?") : QString()));
    t.setParams(objectId != 0 ? QVariantList{yearId, objectId} : QVariantList{yearId});
    t.open();
    for (const int graph : {7, 12, 15})
        t.setFieldReadOnly(graphColumns()[graph - 1], true);
    t.setFieldReadOnly(kKey, true);

    // Rows whose stored computed graphs are stale; only those are written, all in one go.
    QList<QVariantList> updates;
    struct Shown {
        int row;
        int graph;
        QVariant value;
    };
    QList<Shown> before; // what the rows held, should the fresh graphs not be stored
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
                before << Shown{row, graph, t.valueAt(row, columns[graph - 1])};
                t.setStoredValue(row, graphColumns()[graph - 1], g[graph - 1]);
                changed = true;
            }
        }
        if (changed) updates << QVariantList{g[6], g[11], g[14], t.valueAt(row, key)};
    }
    // Rows another workstation is changing right now keep what the database holds, so that a later
    // store of this view compares against the database's values; a later opening stores them.
    if (!storeComputed(m_databases.dataConnection(), updates))
        for (const Shown &s : std::as_const(before))
            t.setStoredValue(s.row, graphColumns()[s.graph - 1], s.value);
}

bool YearTable::storeComputed(QSqlDatabase db, const QList<QVariantList> &updates) {
    if (updates.isEmpty()) return true;
    Transaction tx(db);
    QSqlQuery q(db);
    const QString statement =
        QStringLiteral("update \"2TP\" set GARBAGETOOTHERORGTOTAL = ?, GARBAGEONOWNOBJECTSTOTAL = ?, "
                       "GARBAGEONENDPERIOD = ? where \"_ID_2TP\" = ?");
    if (!q.prepare(statement)) throw DbError(q.lastError().text(), statement);
    for (const QVariantList &u : updates) {
        for (int i = 0; i < u.size(); ++i)
            q.bindValue(i, u[i]);
        if (!q.exec()) {
            // Rows another workstation is changing right now: opening the view is no reason to
            // fail.
            if (isConflict(q.lastError())) return false;
            throw DbError(q.lastError().text(), statement);
        }
    }
    tx.commit();
    return true;
}

YearTable::Totals YearTable::shownTotals() const {
    return wastetables::classTotals(table());
}

YearTable::Totals YearTable::totals(int yearId, int objectId) const {
    // The footers total exactly the rows the grid shows: one object's, or every object's.
    if (objectId != 0)
        return wastetables::classTotals(m_databases.dataConnection(), QStringLiteral("\"2TP\""),
                                        QStringLiteral("ID_Year = ? and ID_Object = ?"), {yearId, objectId});
    return wastetables::classTotals(m_databases.dataConnection(), QStringLiteral("\"2TP\""),
                                    QStringLiteral("ID_Year = ?"), {yearId});
}
