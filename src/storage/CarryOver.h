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
    // Graph 1 := start, entered graphs kept to three places, graphs 7, 12 and 15 computed; the
    // row `key` is written with them (at the latest by commit()) and they are returned.
    // `anyEmpty`: an entered graph of the row is empty, which storing the row writes as 0.
    balance::Graphs fill(int key, balance::Graphs graphs, double start, bool anyEmpty = false);
    // Makes the rows filled so far permanent.
    void commit();

    static constexpr int kBatch = 100; // rows written by one statement

private:
    QSqlDatabase m_db;
    QHash<QPair<QString, int>, QList<Candidate>> m_candidates;
    void flush();
    QVariantList m_pending;         // key and graphs 1, 7, 12, 15 of rows not yet written
    QHash<int, QSqlQuery> m_blocks; // prepared statements by the number of rows they write
    std::unique_ptr<Transaction> m_tx;
};

} // namespace carryover
