/*
 * Builds a search key and a missing flag for every row as opened, for each searched column, then
 * filters the table to the rows whose keys contain every condition's key. The keys are rebuilt
 * only when a different table or a new opening is seen.
 */
#include "MemorySearch.h"

#include "ClassifierCodes.h"

void MemorySearch::index(const MemTable &table) {
    const int rows = table.openedRowCount();
    m_keys.clear();
    m_missing.clear();
    for (const Column &c : std::as_const(m_columns)) {
        // When the table lacks a field, every row is marked missing for it, so a condition on that
        // column matches nothing.
        const int field = table.fieldIndex(c.field);
        QStringList keys;
        QList<bool> missing;
        keys.reserve(rows);
        missing.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            const QVariant &v = field >= 0 ? table.openedValueAt(r, field) : QVariant();
            missing << v.isNull();
            keys << searchKey(v.toString(), c.code);
        }
        m_keys << keys;
        m_missing << missing;
    }
    m_indexed = &table;
    m_indexedOpening = table.openings();
    m_indexedRows = rows;
}

void MemorySearch::show(MemTable &table, const QList<Condition> &conditions) {
    if (!table.isOpen()) return;
    if (conditions.isEmpty()) {
        table.showAllRows();
        return;
    }
    // A table reopened since the keys were made has other rows.
    if (m_indexed != &table || m_indexedOpening != table.openings()) index(table);
    QList<std::pair<int, QString>> wanted;
    for (const Condition &c : conditions)
        wanted.append({c.column, searchKey(c.text, m_columns[c.column].code)});
    QList<int> found;
    for (int r = 0; r < m_indexedRows; ++r) {
        bool all = true;
        for (const auto &[column, key] : std::as_const(wanted))
            if (m_missing[column][r] || !m_keys[column][r].contains(key)) {
                all = false;
                break;
            }
        if (all) found << r;
    }
    table.showRows(found);
}
