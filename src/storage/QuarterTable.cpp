/*
 * Sets up a WasteTable over "2TP_QUARTERS" (key _ID_2TPQ, objects through ID_OBJECTNV) for one
 * year and quarter. open stores both values and reloads. condition and conditionValues give a
 * filter with two placeholders, year then quarter, in that order. applyRules fills a row's missing
 * keys from the Selection and recomputes its graphs. newRow attaches a new row to the object of
 * the row the user was on. The quarters functions clear a whole quarter or look for a catalogue
 * code in it.
 */
#include "QuarterTable.h"

#include "Db.h"
#include "Selection.h"

#include <QSqlQuery>

using namespace balance;

QuarterTable::QuarterTable(Databases &databases, Selection &selection, QObject *parent)
    : WasteTable(databases, selection,
                 {wasteform::TableKind::Quarter, QStringLiteral("2TP_QUARTERS"), QStringLiteral("_ID_2TPQ"),
                  QStringLiteral("ID_OBJECTNV"), QStringLiteral("OBJECTNV"), Databases::Generator::QuarterRow,
                  true},
                 parent) {}

void QuarterTable::open(int yearId, int quarter) {
    // Both values are stored before load(), so from then on conditionValues() and shows() answer
    // for the new quarter.
    m_yearId = yearId;
    m_quarter = quarter;
    load();
}

QString QuarterTable::condition() const {
    // The placeholders are bound in the order conditionValues() gives them. For year 12 and
    // quarter 3, this means ID_Year = 12 AND Quarter = 3.
    return QStringLiteral("ID_Year = ? AND Quarter = ?");
}

QVariantList QuarterTable::conditionValues() const {
    return {m_yearId, m_quarter};
}

bool QuarterTable::typedGraph(int graphIndex) const {
    // Graph 1 comes from the previous period, never from typing.
    return graphIndex != 0 && !m_form.isComputed(graphIndex);
}

void QuarterTable::applyRules(WasteRow &row, bool) const {
    // A row stored without its keys still belongs to the quarter shown, or it would never be
    // seen again.
    if (row.orgId == 0) row.orgId = m_sel.orgId();
    if (row.yearId == 0) row.yearId = m_sel.yearId();
    if (row.quarter == 0) row.quarter = m_sel.quarter();
    // The computed graphs are recalculated with the quarterly rules once the keys are set.
    recalc(m_form, row.graphs, wasteform::TableKind::Quarter);
}

WasteRow QuarterTable::newRow(int index, const YearSelection &where) const {
    WasteRow row(m_form.size());
    row.orgId = where.orgId;
    row.yearId = where.yearId;
    // The organization and year come from `where`, but the quarter comes from this table.
    row.quarter = m_quarter;
    // An index outside the table, such as -1 or count(), gives objectId 0. Otherwise the new row
    // takes the object of the row at that index.
    row.objectId = index >= 0 && index < count() ? this->row(index).objectId : 0;
    return row;
}

namespace quarters {
void clear(QSqlDatabase db, int yearId, int quarter) {
    Transaction tx(db);
    // The rows are deleted first, then the quarter's objects. The shared transaction removes both
    // or neither.
    execSql(db, QStringLiteral("DELETE FROM \"2TP_QUARTERS\" WHERE ID_Year = ? AND Quarter = ?"),
            {yearId, quarter});
    execSql(db, QStringLiteral("DELETE FROM ObjectsNV WHERE ID_Year = ? AND Quarter = ?"), {yearId, quarter});
    tx.commit();
}

bool listsWaste(QSqlDatabase db, int yearId, int quarter, const QString &code) {
    // The query returns at most one row, so next() is true as soon as any row matches. The values
    // are bound as year, code, quarter, matching the order of the placeholders.
    return selectSql(db,
                     QStringLiteral("select first 1 1 From \"2TP_QUARTERS\" where ID_Year = ? and FKKO = ? "
                                    "and Quarter = ?"),
                     {yearId, code, quarter})
        .next();
}
} // namespace quarters
