#include "CarryOver.h"

#include "Db.h"
#include "GuardedUpdate.h"

#include <QSqlError>

#include <algorithm>

using namespace balance;

namespace carryover {

std::optional<int> yearKey(QSqlDatabase db, int orgId, int year) {
    const QVariant key =
        selectValue(db, QStringLiteral("select \"_ID_YEAR\" from Years where ID_ORG = ? and \"YEAR\" = ?"),
                    {orgId, year});
    if (!key.isValid() || key.isNull()) return std::nullopt;
    return key.toInt();
}

Run::Run(QSqlDatabase db, int previousYearId, const wasteform::Form &form)
    : m_db(db), m_form(form), m_start(form.indexOfKey(QStringLiteral("stockAtStart"))) {
    const int end = form.indexOfKey(QStringLiteral("stockAtEnd"));
    Q_ASSERT_X(m_start >= 0 && end >= 0, "carryover::Run", "a form without stocks has nothing to carry");
    // The graphs the start enters, directly or through another computed graph: a row whose other
    // computed graphs are already right changes in these only.
    m_written << m_start;
    for (const int i : form.computed())
        for (const wasteform::Term &t : form.graph(i).sumOf)
            if (m_written.contains(t.graph - 1) && !m_written.contains(i)) m_written << i;
    std::sort(m_written.begin(), m_written.end());
    QSqlQuery q = selectSql(db,
                            QStringLiteral("select \"_ID_2TP\", NAME, FKKO, DANGERCLASS, %1 "
                                           "from \"2TP\" where ID_YEAR = ?")
                                .arg(form.graph(end).column),
                            {previousYearId});
    while (q.next()) {
        if (q.value(2).isNull() || q.value(3).isNull()) continue;
        const Candidate c{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3),
                          q.value(4)};
        m_candidates[{c.fkko, c.dangerClass.toInt()}].append(c);
    }
    // Ordered here rather than by the database: only a few codes have more than one row.
    for (QList<Candidate> &rows : m_candidates)
        if (rows.size() > 1)
            std::sort(rows.begin(), rows.end(),
                      [](const Candidate &a, const Candidate &b) { return a.key < b.key; });
}

Run::~Run() = default;

QList<Candidate> Run::candidates(const QVariant &fkko, const QVariant &dangerClass) const {
    if (fkko.isNull() || dangerClass.isNull()) return {};
    return m_candidates.value({fkko.toString(), dangerClass.toInt()});
}

namespace {
const QString kTable = QStringLiteral("2TP");
const QString kKey = QStringLiteral("_ID_2TP");

bool sameStored(const Quantities &stored, int i, double value) {
    return !stored.isEmpty(i) && stored.value(i) == value;
}

// A graph as read, for binding: null when empty.
QVariant asRead(const Quantities &stored, int i) {
    return stored.isEmpty(i) ? QVariant() : QVariant(stored.value(i));
}
} // namespace

Quantities Run::fill(int key, const Quantities &stored, double start) {
    const int n = m_form.size();
    Quantities graphs(n);
    bool rounded = false; // an entered graph other than the start changes when stored
    for (int i = 0; i < n; ++i) {
        graphs.set(i, stored.value(i));
        if (i == m_start || m_form.isComputed(i)) continue;
        // An empty entered graph is stored as 0, as storing the row in the table would.
        const double kept = roundTo3(graphs.value(i));
        rounded = rounded || stored.isEmpty(i) || kept != graphs.value(i);
        graphs.set(i, kept);
    }
    graphs.set(m_start, roundTo3(start));
    recalc(m_form, graphs, wasteform::TableKind::Year);
    if (!m_tx) m_tx = std::make_unique<Transaction>(m_db);
    // Computed graphs the start does not enter that were stored stale or empty.
    bool staleOther = false;
    for (const int i : m_form.computed())
        staleOther = staleOther || (!m_written.contains(i) && !sameStored(stored, i, graphs.value(i)));
    if (!rounded && !staleOther) {
        // Rows stored through the table hold their entered graphs rounded and the other computed
        // ones right already: only the start and the graphs it enters change, written many rows
        // to a statement.
        m_pending << key;
        for (const int i : m_written)
            m_pending << graphs.value(i);
        for (const int i : m_written)
            m_pending << asRead(stored, i);
        if (m_pending.size() >= kBatch * perRow()) flush();
        return graphs;
    }
    QList<FieldChange> changes;
    for (int i = 0; i < n; ++i)
        if (!sameStored(stored, i, graphs.value(i)))
            changes.append({m_form.graph(i).column, asRead(stored, i), graphs.value(i)});
    if (!updateWhereUnchanged(m_db, kTable, kKey, key, changes)) m_changedElsewhere << key;
    return graphs;
}

void Run::flush() {
    const int rows = int(m_pending.size()) / perRow();
    if (rows == 0) return;
    // One EXECUTE BLOCK of `rows` guarded updates; it returns the keys of rows that no longer
    // held what was read.
    QSqlQuery &q = m_blocks[rows];
    if (q.lastQuery().isEmpty()) {
        QStringList columns;
        for (const int i : m_written)
            columns << m_form.graph(i).column;
        QStringList params, body;
        for (int r = 0; r < rows; ++r) {
            params << QStringLiteral("k%1 integer = ?").arg(r);
            for (const int i : m_written)
                params << QStringLiteral("g%1_%2 double precision = ?").arg(i + 1).arg(r);
            for (const int i : m_written)
                params << QStringLiteral("s%1_%2 double precision = ?").arg(i + 1).arg(r);
            const auto mark = [this, r](const char *prefix) {
                return [this, r, prefix](int i) {
                    return QStringLiteral(":%1%2_%3").arg(QLatin1String(prefix)).arg(m_written[i] + 1).arg(r);
                };
            };
            body << guardedUpdateSql(kTable, kKey, columns, QStringLiteral(":k%1").arg(r), mark("g"),
                                     mark("s")) +
                        QStringLiteral("; if (row_count = 0) then begin k = :k%1; suspend; end").arg(r);
        }
        const QString statement = QStringLiteral("execute block (") + params.join(QStringLiteral(", ")) +
                                  QStringLiteral(") returns (k integer) as begin ") +
                                  body.join(QLatin1Char(' ')) + QStringLiteral(" end");
        q = QSqlQuery(m_db);
        q.setForwardOnly(true);
        if (!q.prepare(statement)) throw DbError(q.lastError().text(), statement);
    }
    for (int i = 0; i < m_pending.size(); ++i)
        q.bindValue(i, m_pending[i]);
    m_pending.clear();
    if (!q.exec()) {
        if (isConflict(q.lastError())) throw ConflictError(kBusyMessage());
        throw DbError(q.lastError().text(), q.lastQuery());
    }
    while (q.next())
        m_changedElsewhere << q.value(0).toInt();
    q.finish();
}

void Run::commit() {
    if (!m_tx) return;
    flush();
    // Prepared statements belong to the transaction that was open when they were prepared.
    m_blocks.clear();
    m_tx->commit();
    m_tx.reset();
}

} // namespace carryover
