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

Run::Run(QSqlDatabase db, int previousYearId) : m_db(db), m_update(db) {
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
    QStringList sets;
    for (const QString &column : graphColumns())
        sets << column + QStringLiteral(" = ?");
    const QString statement = QStringLiteral("update \"2TP\" set ") + sets.join(QStringLiteral(", ")) +
                              QStringLiteral(" where \"_ID_2TP\" = ?");
    if (!m_update.prepare(statement)) throw DbError(m_update.lastError().text(), statement);
}

Run::~Run() = default;

QList<Candidate> Run::candidates(const QVariant &fkko, const QVariant &dangerClass) const {
    if (fkko.isNull() || dangerClass.isNull()) return {};
    return m_candidates.value({fkko.toString(), dangerClass.toInt()});
}

Graphs Run::fill(int key, Graphs graphs, double start) {
    graphs[0] = start;
    for (int graph = 1; graph <= kGraphs; ++graph)
        if (!isComputed(graph)) graphs[graph - 1] = roundTo3(graphs[graph - 1]);
    recalc(graphs);
    if (!m_tx) m_tx = std::make_unique<Transaction>(m_db);
    for (int i = 0; i < kGraphs; ++i)
        m_update.bindValue(i, graphs[i]);
    m_update.bindValue(kGraphs, key);
    if (!m_update.exec()) throw DbError(m_update.lastError().text(), m_update.lastQuery());
    return graphs;
}

void Run::commit() {
    if (!m_tx) return;
    m_tx->commit();
    m_tx.reset();
}

} // namespace carryover
