#include "tables/TableHistory.h"

#include "WasteTable.h"

namespace {
// The stack keeps the steps and their order; the database work is the history's, which can
// refuse a step (a QUndoCommand cannot).
class TableStep : public QUndoCommand {
public:
    explicit TableStep(RowChanges changes) : m_changes(std::move(changes)) {}
    const RowChanges &changes() const { return m_changes; }
    void undo() override {}
    void redo() override {}

private:
    RowChanges m_changes;
};
} // namespace

TableHistory::TableHistory(WasteTable &table, std::function<QList<int>()> shownFor, QObject *parent)
    : QObject(parent), m_table(table), m_shownFor(std::move(shownFor)) {
    connect(&m_table, &WasteTable::stepStored, this, &TableHistory::record);
    connect(&m_table, &WasteTable::refreshed, this, &TableHistory::follow);
}

void TableHistory::follow() {
    // Reading the same rows again (F5, a waste moved away) keeps the history; another object does not.
    const QList<int> shown = m_table.isOpen() ? m_shownFor() : QList<int>();
    if (shown == m_shown) return;
    m_shown = shown;
    m_stack.clear();
}

void TableHistory::record(const RowChanges &changes) {
    follow();
    m_stack.push(new TableStep(changes));
}

void TableHistory::clear() {
    m_stack.clear();
}

StoreResult TableHistory::undo() {
    return step(true);
}

StoreResult TableHistory::redo() {
    return step(false);
}

StoreResult TableHistory::step(bool back) {
    if (back ? !m_stack.canUndo() : !m_stack.canRedo()) return {};
    const auto *done =
        static_cast<const TableStep *>(m_stack.command(back ? m_stack.index() - 1 : m_stack.index()));
    RowChanges changes = back ? reversed(done->changes()) : done->changes();
    StoreResult result = m_table.apply(changes);
    if (!result.isStored()) {
        m_stack.clear();
        return result;
    }
    if (back)
        m_stack.undo();
    else
        m_stack.redo();
    return result;
}
