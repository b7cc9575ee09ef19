#include "CarryOver.h"

#include "Db.h"
#include "GuardedUpdate.h"

#include <QSqlError>

using namespace balance;

namespace carryover {

std::optional<int> yearKey(QSqlDatabase db, int orgId, int year) {
    const QVariant key =
        selectValue(db, QStringLiteral("select \"_ID_YEAR\" from Years where ID_ORG = ? and \"YEAR\" = ?"),
                    {orgId, year});
    if (!key.isValid() || key.isNull()) return std::nullopt;
    return key.toInt();
}

Run::Run(QSqlDatabase db, int previousYearId) : m_db(db) {
    QSqlQuery q = selectSql(db,
                            QStringLiteral("select \"_ID_2TP\", NAME, FKKO, DANGERCLASS, GARBAGEONENDPERIOD "
                                           "from \"2TP\" where ID_YEAR = ? order by \"_ID_2TP\""),
                            {previousYearId});
    while (q.next()) {
        if (q.value(2).isNull() || q.value(3).isNull()) continue;
        const Candidate c{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3),
                          q.value(4)};
        m_candidates[{c.fkko, c.dangerClass.toInt()}].append(c);
    }
}

Run::~Run() = default;

QList<Candidate> Run::candidates(const QVariant &fkko, const QVariant &dangerClass) const {
    if (fkko.isNull() || dangerClass.isNull()) return {};
    return m_candidates.value({fkko.toString(), dangerClass.toInt()});
}

namespace {
// Graph 1 and the computed graphs of a row; the rest stays as stored.
const int kStartGraphs[] = {1, 7, 12, 15};
constexpr int kPerRow = 9; // key, four graphs to write, the same four as read
const QString kTable = QStringLiteral("2TP");
const QString kKey = QStringLiteral("_ID_2TP");

QStringList startColumns() {
    QStringList columns;
    for (const int graph : kStartGraphs)
        columns << graphColumns()[graph - 1];
    return columns;
}

bool sameStored(const QVariant &stored, double value) {
    return !stored.isNull() && stored.toDouble() == value;
}
} // namespace

Graphs Run::fill(int key, const QVariantList &stored, double start) {
    Graphs graphs{};
    bool rounded = false; // an entered graph other than graph 1 changes when stored
    for (int graph = 1; graph <= kGraphs; ++graph) {
        const QVariant value = stored.value(graph - 1);
        graphs[graph - 1] = value.toDouble();
        if (graph == 1 || isComputed(graph)) continue;
        // An empty entered graph is stored as 0, as storing the row in the table would.
        const double kept = roundTo3(graphs[graph - 1]);
        rounded = rounded || value.isNull() || kept != graphs[graph - 1];
        graphs[graph - 1] = kept;
    }
    graphs[0] = roundTo3(start);
    recalc(graphs);
    if (!m_tx) m_tx = std::make_unique<Transaction>(m_db);
    if (!rounded) {
        // Rows stored through the table hold their entered graphs rounded already: only graph 1
        // and the computed graphs change, written many rows to a statement.
        m_pending << key;
        for (const int graph : kStartGraphs)
            m_pending << graphs[graph - 1];
        for (const int graph : kStartGraphs)
            m_pending << stored.value(graph - 1);
        if (m_pending.size() >= kBatch * kPerRow) flush();
        return graphs;
    }
    QList<FieldChange> changes;
    for (int graph = 1; graph <= kGraphs; ++graph)
        if (!sameStored(stored.value(graph - 1), graphs[graph - 1]))
            changes.append({graphColumns()[graph - 1], stored.value(graph - 1), graphs[graph - 1]});
    if (!updateWhereUnchanged(m_db, kTable, kKey, key, changes)) m_changedElsewhere << key;
    return graphs;
}

void Run::flush() {
    const int rows = int(m_pending.size()) / kPerRow;
    if (rows == 0) return;
    // One EXECUTE BLOCK of `rows` guarded updates; it returns the keys of rows that no longer
    // held what was read.
    QSqlQuery &q = m_blocks[rows];
    if (q.lastQuery().isEmpty()) {
        QStringList params, body;
        for (int r = 0; r < rows; ++r) {
            params << QStringLiteral("k%1 integer = ?").arg(r);
            for (const int graph : kStartGraphs)
                params << QStringLiteral("g%1_%2 double precision = ?").arg(graph).arg(r);
            for (const int graph : kStartGraphs)
                params << QStringLiteral("s%1_%2 double precision = ?").arg(graph).arg(r);
            const auto mark = [r](const char *prefix) {
                return [r, prefix](int i) {
                    return QStringLiteral(":%1%2_%3").arg(QLatin1String(prefix)).arg(kStartGraphs[i]).arg(r);
                };
            };
            body << guardedUpdateSql(kTable, kKey, startColumns(), QStringLiteral(":k%1").arg(r), mark("g"),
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
