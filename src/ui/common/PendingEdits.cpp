/*
 * Flushes unconfirmed input in two passes. First, in each top-level window, the focused cell
 * editor is committed and closed through its view's delegate. Then every table of the data module
 * still in edit or insert mode is posted. A post that fails is reported through the error
 * boundary, and the table's state read afterwards decides the result.
 */
#include "common/PendingEdits.h"

#include "Databases.h"
#include "MemTable.h"
#include "common/ErrorBoundary.h"

#include <QAbstractItemView>
#include <QApplication>

bool storePendingEdits(const Env &env, Databases &databases, QWidget *parent) {
    for (QWidget *window : QApplication::topLevelWidgets()) {
        QWidget *editor = window->focusWidget();
        if (!editor) continue;
        // Walks up to the nearest item view whose viewport holds the editor; an ancestor view that
        // holds the editor elsewhere, outside its viewport, is passed over.
        for (QWidget *up = editor->parentWidget(); up; up = up->parentWidget()) {
            auto *view = qobject_cast<QAbstractItemView *>(up);
            if (!view || !view->viewport()->isAncestorOf(editor)) continue;
            const QModelIndex index = view->currentIndex();
            // The view's editor of its current cell (what indexWidget gives for an open editor).
            if (index.isValid() && view->indexWidget(index) == editor) {
                QAbstractItemDelegate *delegate = view->itemDelegateForIndex(index);
                emit delegate->commitData(editor);
                // Commit is emitted before close so that the value reaches the model before the
                // editor is gone.
                emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
            }
            // Only the nearest such view is looked at, whether or not its editor was committed.
            break;
        }
    }
    bool stored = true;
    for (MemTable *table : databases.findChildren<MemTable *>()) {
        if (table->state() != MemTable::State::Edit && table->state() != MemTable::State::Insert) continue;
        guarded(env, parent, [table] { table->post(); });
        // A post that threw leaves the table in edit or insert, and that is how a failure is
        // detected here.
        if (table->state() == MemTable::State::Edit || table->state() == MemTable::State::Insert)
            stored = false;
    }
    return stored;
}
