#pragma once
// The yearly waste table's record rules on the data module's yearRows: keys, defaults from the
// selection, rounding and the computed graphs when a row is stored; putting a catalogue choice
// into the table; the opening that brings every stored row's computed graphs up to date; and the
// totals by hazard class. No widgets here: views follow its signals.
#include "BalanceRules.h"
#include "WasteChoice.h"
#include "WasteTotals.h"
#include "YearSelection.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <array>

class Databases;
class MemTable;
class Selection;

class YearTable : public QObject {
    Q_OBJECT
public:
    YearTable(Databases &databases, Selection &selection, QObject *parent = nullptr);
    // Installs the record rules on yearRows and its text-entry rule.
    void attach();

    // The field of the view's selected column, empty when none: a store fills it with 0 when empty.
    void setSelectedField(const QString &field) { m_selectedField = field; }
    // A row was inserted and not yet filled by a catalogue choice.
    bool insertPending() const { return m_insertPending; }
    // Puts the chosen waste into the table for `where`: a new row, or (replace) in place of the
    // current row's waste, its quantities kept. Stores the row.
    void putChoice(const WasteChoice &choice, bool replace, const YearSelection &where);

    MemTable &table() const;

    // The row arithmetic on the current row; only in edit or insert state.
    void recalcRow();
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

signals:
    // A row was stored by the user's work (not by opening).
    void rowStored();
    // The stored rows changed: totals read from the database are stale.
    void totalsChanged();

private:
    void beforePost(MemTable &t);
    Databases &m_databases;
    Selection &m_sel;
    QString m_selectedField;
    bool m_opening = false;
    bool m_insertPending = false;
};
