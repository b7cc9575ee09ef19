#pragma once
// Graph 1 of the yearly rows from graph 15 of the previous year's rows of the same code and
// class. The previous year's rows are read once; rows are stored as the yearly table stores a
// row, in transactions the caller closes with commit().
#include "BalanceRules.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <memory>
#include <optional>

class Transaction;

namespace carryover {

// The organization's year numbered `year`; nullopt when it has none.
std::optional<int> yearKey(QSqlDatabase db, int orgId, int year);

// A row of the previous year that a row of this year may take its start from.
struct Candidate {
    int key = 0;
    QString name, fkko;
    QVariant dangerClass, end; // graph 15
};

class Run {
public:
    Run(QSqlDatabase db, int previousYearId);
    ~Run();
    // The previous year's rows (of any object) with this code and class, in key order. A null
    // code or class matches nothing.
    QList<Candidate> candidates(const QVariant &fkko, const QVariant &dangerClass) const;
    // Graph 1 := start, entered graphs kept to three places (empty ones 0), graphs 7, 12 and 15
    // computed from the row's graphs as read (`stored`, graphs 1 to 15, null when empty); they are
    // returned and written into the row `key` at the latest by commit(), where those it changes
    // still hold what was read.
    balance::Graphs fill(int key, const QVariantList &stored, double start);
    // Makes the rows filled so far permanent.
    void commit();
    // Rows another workstation changed since they were read: nothing was written into them. Known
    // for the rows filled before the last commit().
    const QList<int> &changedElsewhere() const { return m_changedElsewhere; }

    static constexpr int kBatch = 100; // rows written by one statement

private:
    QSqlDatabase m_db;
    QHash<QPair<QString, int>, QList<Candidate>> m_candidates;
    void flush();
    QVariantList m_pending; // key, graphs 1, 7, 12, 15 and the same as read, of rows not yet written
    QList<int> m_changedElsewhere;
    QHash<int, QSqlQuery> m_blocks; // prepared statements by the number of rows they write
    std::unique_ptr<Transaction> m_tx;
};

} // namespace carryover
