#pragma once
// The undo history of the waste table shown: every step the user's work stored (a cell, a row
// added or deleted, a paste, a waste moved to another object) with the rows before and after,
// undone and done again in the database. The history belongs to the object (or the quarter)
// shown: it is dropped when the table is opened for another one. A step that finds a row
// changed by another workstation is refused, and the history is dropped with it, since the
// steps before it no longer describe the rows.
#include "StoreResult.h"
#include "TableChanges.h"

#include <QList>
#include <QObject>
#include <QUndoStack>

#include <functional>

class WasteTable;

class TableHistory : public QObject {
    Q_OBJECT
public:
    // `shownFor` gives the keys of what the table shows (organization, year, object or quarter).
    TableHistory(WasteTable &table, std::function<QList<int>()> shownFor, QObject *parent = nullptr);

    bool canUndo() const { return m_stack.canUndo(); }
    bool canRedo() const { return m_stack.canRedo(); }
    int count() const { return m_stack.count(); }
    // Undoes the last step (redoes the next one); stored when there was none.
    StoreResult undo();
    StoreResult redo();
    void clear();

private:
    void record(const RowChanges &changes);
    void follow();
    StoreResult step(bool back);

    WasteTable &m_table;
    std::function<QList<int>()> m_shownFor;
    QList<int> m_shown;
    QUndoStack m_stack;
};
