#pragma once
// The quarterly waste table's record rules on the data module's quarterRows: keys and the
// computed graphs when a row is stored, the object of negative impact a new row belongs to, the
// totals by hazard class, and the statements on a whole quarter. No widgets here.
#include "BalanceRules.h"
#include "WasteTotals.h"

#include <QSqlDatabase>
#include <QString>
#include <array>
#include <functional>

class Databases;
class MemTable;

class QuarterTable {
public:
    struct Context {
        std::function<int()> orgId;
        std::function<int()> yearId;
        std::function<int()> quarter;
        // After every stored row: refresh the totals.
        std::function<void()> afterPost = [] {};
    };

    QuarterTable(Databases &databases, Context context);
    // Installs the record rules on quarterRows and its text-entry rule.
    void attach();

    MemTable &table() const;

    // The row arithmetic on the current row; puts the row into edit state first.
    void recalc();
    // The object of negative impact of the row that was current when the last insert began
    // (0 when the table was empty): a new row joins the object the user was working on.
    int lastObjectNV() const { return m_lastObjectNV; }

    // Totals of graphs 1..15 per hazard class I..V (rows 0..4) and of every row (row 5) of the
    // quarter, over all objects of negative impact.
    using Totals = wastetables::Totals;
    Totals totals(int yearId, int quarter) const;
    // The same totals of the rows the table holds: right after opening, what totals() would give.
    Totals shownTotals() const;

private:
    void beforePost(MemTable &t);
    Databases &m_databases;
    Context m_ctx;
    int m_lastObjectNV = 0;
};

namespace quarters {
// Deletes the quarter's rows and its objects of negative impact, in one transaction.
void clear(QSqlDatabase db, int yearId, int quarter);
// Whether the quarter already lists this catalogue code.
bool listsWaste(QSqlDatabase db, int yearId, int quarter, const QString &code);
} // namespace quarters
