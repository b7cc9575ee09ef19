#include "YearTable.h"

#include "Db.h"
#include "Logging.h"
#include "Selection.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace balance;

YearTable::YearTable(Databases &databases, Selection &selection, QObject *parent)
    : WasteTable(databases, selection,
                 {wasteform::TableKind::Year, QStringLiteral("2TP"), QStringLiteral("_ID_2TP"),
                  QStringLiteral("ID_OBJECT"), QStringLiteral("OBJECT_NAME"), Databases::Generator::YearRow,
                  false},
                 parent) {}

void YearTable::open(int yearId, int objectId) {
    m_yearId = yearId;
    m_objectId = objectId;
    load();
}

QString YearTable::condition() const {
    return m_objectId != 0 ? QStringLiteral("ID_Year = ? and ID_Object = ?") : QStringLiteral("ID_Year = ?");
}

QVariantList YearTable::conditionValues() const {
    return m_objectId != 0 ? QVariantList{m_yearId, m_objectId} : QVariantList{m_yearId};
}

void YearTable::applyRules(WasteRow &row, bool) const {
    if (row.orgId == 0) row.orgId = m_sel.orgId();
    if (row.yearId == 0) row.yearId = m_sel.yearId();
    // Typed quantities are kept to three places; an empty one is 0.
    for (int i = 0; i < m_form.size(); ++i)
        if (!m_form.isComputed(i)) row.graphs.set(i, roundTo3(row.graphs.value(i)));
    recalc(m_form, row.graphs, wasteform::TableKind::Year);
}

WasteRow YearTable::newRow(int, const YearSelection &where) const {
    WasteRow row(m_form.size());
    row.orgId = where.orgId;
    row.yearId = where.yearId;
    row.objectId = where.objectId;
    return row;
}

void YearTable::afterRead(std::vector<WasteRow> &rows) {
    // Rows whose stored computed graphs are stale; only those are written, all in one go.
    QList<QVariantList> updates;
    struct Shown {
        size_t row;
        Quantities graphs;
    };
    QList<Shown> before; // what the rows held, should the fresh graphs not be stored
    for (size_t r = 0; r < rows.size(); ++r) {
        WasteRow &row = rows[r];
        Quantities fresh = row.graphs;
        recalc(m_form, fresh, wasteform::TableKind::Year);
        bool changed = false;
        for (const int i : m_form.computed())
            changed = changed || row.graphs.isEmpty(i) || row.graphs.value(i) != fresh.value(i);
        if (!changed) continue;
        QVariantList update;
        for (const int i : m_form.computed())
            update << fresh.value(i);
        update << row.id;
        before << Shown{r, row.graphs};
        updates << update;
        for (const int i : m_form.computed())
            row.graphs.set(i, fresh.value(i));
    }
    // Rows another workstation is changing right now keep what the database holds, so that a
    // later store of this view compares against the database's values; a later opening stores them.
    if (!storeComputed(db(), updates)) {
        qCDebug(lcTables) << "computed graphs of" << updates.size() << "rows left for a later opening";
        for (const Shown &s : std::as_const(before))
            rows[s.row].graphs = s.graphs;
    }
}

bool YearTable::storeComputed(QSqlDatabase db, const QList<QVariantList> &updates) {
    if (updates.isEmpty()) return true;
    const wasteform::Form &form = wasteform::standard();
    QStringList sets;
    for (const int i : form.computed())
        sets << form.columns()[i] + QStringLiteral(" = ?");
    const QString statement = QStringLiteral("update \"2TP\" set ") + sets.join(QStringLiteral(", ")) +
                              QStringLiteral(" where \"_ID_2TP\" = ?");
    Transaction tx(db);
    QSqlQuery q(db);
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
