#pragma once
// The stock at the start of the yearly rows from the stock at the end of the previous year's rows
// of the same code and class. The previous year's rows are read once; rows are stored as the yearly table
// stores a row, in transactions the caller closes with commit().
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
    // The yearly rows have the graphs of `form`, which outlives the run.
    Run(QSqlDatabase db, int previousYearId, const wasteform::Form &form);
    ~Run();
    // The previous year's rows (of any object) with this code and class, in key order. A null
    // code or class matches nothing.
    QList<Candidate> candidates(const QVariant &fkko, const QVariant &dangerClass) const;
    // The stock at the start := start, the other entered graphs kept to three places (empty ones
    // 0), the computed graphs computed from the row's graphs as read (`stored`, the form's
    // graphs); they are returned, none empty, and written into the row `key` at the latest by
    // commit(), where those it changes still hold what was read.
    Quantities fill(int key, const Quantities &stored, double start);
    // Makes the rows filled so far permanent.
    void commit();
    // Rows another workstation changed since they were read: nothing was written into them. Known
    // for the rows filled before the last commit().
    const QList<int> &changedElsewhere() const { return m_changedElsewhere; }

    // Rows written by one statement. The block is prepared once per transaction and its
    // compilation grows with its size: 25 rows cost about a tenth less in all than 100.
    static constexpr int kBatch = 25;

private:
    QSqlDatabase m_db;
    const wasteform::Form &m_form;
    int m_start = 0; // the graph a row's start is carried into
    // The graphs a carried start changes: the start and the computed graphs it enters, in the
    // form's order.
    QList<int> m_written;
    QHash<QPair<QString, int>, QList<Candidate>> m_candidates;
    void flush();
    int perRow() const { return 1 + 2 * int(m_written.size()); } // key, graphs to write, as read
    QVariantList m_pending; // key, the graphs written and the same as read, of rows not yet written
    QList<int> m_changedElsewhere;
    QHash<int, QSqlQuery> m_blocks; // prepared statements by the number of rows they write
    std::unique_ptr<Transaction> m_tx;
};

} // namespace carryover
