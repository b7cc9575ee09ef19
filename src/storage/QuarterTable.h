#pragma once
// The quarterly waste table's record rules on the data module's quarterRows: keys, the
// selection's keys and the computed graphs when a row is stored, the object of negative impact a
// new row belongs to, putting a catalogue choice into the table, the totals by hazard class, and
// the statements on a whole quarter. No widgets here: views follow its signals.
#include "BalanceRules.h"
#include "WasteChoice.h"
#include "WasteTotals.h"
#include "YearSelection.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <array>

class Databases;
class MemTable;
class Selection;

class QuarterTable : public QObject {
    Q_OBJECT
public:
    QuarterTable(Databases &databases, Selection &selection, QObject *parent = nullptr);
    // Installs the record rules on quarterRows and its text-entry rule.
    void attach();

    MemTable &table() const;

    // The row arithmetic on the current row; puts the row into edit state first.
    void recalc();
    // The object of negative impact of the row that was current when the last insert began
    // (0 when the table was empty): a new row joins the object the user was working on.
    int lastObjectNV() const { return m_lastObjectNV; }
    // A row was inserted and not yet filled by a catalogue choice.
    bool insertPending() const { return m_insertPending; }
    // Puts the chosen waste into the quarter's table: a new row before the current one, or
    // (replace) in place of the current row's waste, its quantities kept. Stores the row.
    void putChoice(const WasteChoice &choice, bool replace, const YearSelection &where, int quarter);

    // Totals of graphs 1..15 per hazard class I..V (rows 0..4) and of every row (row 5) of the
    // quarter, over all objects of negative impact.
    using Totals = wastetables::Totals;
    Totals totals(int yearId, int quarter) const;
    // The same totals of the rows the table holds: right after opening, what totals() would give.
    Totals shownTotals() const;

signals:
    // A row was stored.
    void rowStored();
    // The stored rows changed: totals read from the database are stale.
    void totalsChanged();

private:
    void beforePost(MemTable &t);
    Databases &m_databases;
    Selection &m_sel;
    int m_lastObjectNV = 0;
    bool m_insertPending = false;
};

namespace quarters {
// Deletes the quarter's rows and its objects of negative impact, in one transaction.
void clear(QSqlDatabase db, int yearId, int quarter);
// Whether the quarter already lists this catalogue code.
bool listsWaste(QSqlDatabase db, int yearId, int quarter, const QString &code);
} // namespace quarters
