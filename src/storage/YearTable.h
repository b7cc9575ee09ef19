#pragma once
// The yearly waste table's record rules on the data module's yearRows: keys, defaults,
// rounding and the computed graphs when a row is stored; the opening that brings every stored
// row's computed graphs up to date; and the totals by hazard class. No widgets here.
#include "BalanceRules.h"
#include "WasteTotals.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <array>
#include <functional>

class Databases;
class MemTable;

class YearTable {
public:
    struct Context {
        std::function<int()> orgId;
        std::function<int()> yearId;
        // The field of the grid's selected column, empty when none.
        std::function<QString()> selectedField = [] { return QString(); };
        // After every stored row (unless the rules are suspended): refresh the totals.
        std::function<void()> afterPost = [] {};
    };

    YearTable(Databases &databases, Context context);
    // Installs the record rules on yearRows and its text-entry rule.
    void attach();

    MemTable &table() const;

    // The row arithmetic on the current row; only in edit or insert state.
    void RecalcRow();
    // Opens the year's rows (objectId 0: every object) and stores fresh graphs 7, 12 and 15 where
    // they differ from the stored ones, in one transaction.
    void open(int yearId, int objectId);
    // Writes fresh graphs 7, 12 and 15, each update given as {graph 7, graph 12, graph 15, key},
    // in one transaction (joining the caller's when one runs). False when another workstation is
    // changing one of the rows right now; a transaction of its own is then rolled back.
    static bool storeComputed(QSqlDatabase db, const QList<QVariantList> &updates);

    // Totals of graphs 1..15 per hazard class I..V (rows 0..4) and of every row (row 5).
    using Totals = wastetables::Totals;
    Totals totals(int yearId, int objectId) const;
    // The same totals of the rows the table holds: right after open(), what totals() would give.
    Totals shownTotals() const;

private:
    void beforePost(MemTable &t);
    Databases &m_databases;
    Context m_ctx;
    bool m_opening = false;
};
