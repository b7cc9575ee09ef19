#include "CarryOver.h"

#include "Db.h"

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

QString updateStatement(const QList<int> &graphNumbers, const QString &prefix) {
    QStringList sets;
    for (const int graph : graphNumbers)
        sets << graphColumns()[graph - 1] + QStringLiteral(" = ") + prefix;
    return QStringLiteral("update \"2TP\" set ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" where \"_ID_2TP\" = ") + prefix;
}
} // namespace

Graphs Run::fill(int key, Graphs graphs, double start, bool anyEmpty) {
    const Graphs stored = graphs;
    graphs[0] = roundTo3(start);
    bool rounded = anyEmpty; // an entered graph other than graph 1 changes when stored
    for (int graph = 2; graph <= kGraphs; ++graph) {
        if (isComputed(graph)) continue;
        graphs[graph - 1] = roundTo3(graphs[graph - 1]);
        rounded = rounded || graphs[graph - 1] != stored[graph - 1];
    }
    recalc(graphs);
    if (!m_tx) m_tx = std::make_unique<Transaction>(m_db);
    if (!rounded) {
        // Rows stored through the table hold their entered graphs rounded already: only graph 1
        // and the computed graphs change, written many rows to a statement.
        m_pending << key;
        for (const int graph : kStartGraphs)
            m_pending << graphs[graph - 1];
        if (m_pending.size() >= kBatch * 5) flush();
        return graphs;
    }
    QList<int> all;
    QVariantList values;
    for (int graph = 1; graph <= kGraphs; ++graph) {
        all << graph;
        values << graphs[graph - 1];
    }
    execSql(m_db, updateStatement(all, QStringLiteral("?")), values << key);
    return graphs;
}

void Run::flush() {
    const int rows = int(m_pending.size()) / 5;
    if (rows == 0) return;
    // One EXECUTE BLOCK of `rows` updates, its parameters (key, graphs 1, 7, 12, 15) per row.
    QSqlQuery &q = m_blocks[rows];
    if (q.lastQuery().isEmpty()) {
        QStringList params, body;
        for (int r = 0; r < rows; ++r) {
            params << QStringLiteral("k%1 integer = ?").arg(r);
            for (const int graph : kStartGraphs)
                params << QStringLiteral("g%1_%2 double precision = ?").arg(graph).arg(r);
            QStringList sets;
            for (const int graph : kStartGraphs)
                sets << graphColumns()[graph - 1] + QStringLiteral(" = :g%1_%2").arg(graph).arg(r);
            body << QStringLiteral("update \"2TP\" set ") + sets.join(QStringLiteral(", ")) +
                        QStringLiteral(" where \"_ID_2TP\" = :k%1;").arg(r);
        }
        const QString statement = QStringLiteral("execute block (") + params.join(QStringLiteral(", ")) +
                                  QStringLiteral(") as begin ") + body.join(QLatin1Char(' ')) +
                                  QStringLiteral(" end");
        q = QSqlQuery(m_db);
        if (!q.prepare(statement)) throw DbError(q.lastError().text(), statement);
    }
    for (int i = 0; i < m_pending.size(); ++i)
        q.bindValue(i, m_pending[i]);
    m_pending.clear();
    if (!q.exec()) throw DbError(q.lastError().text(), q.lastQuery());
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
