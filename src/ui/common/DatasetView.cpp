/*
 * Binds a view's current row to a MemTable's current row in both directions: a dataset move sets
 * the view's index, and a view move calls moveTo, unless the dataset is closed or changing rows.
 */
#include "common/DatasetView.h"

#include "FieldColumns.h"
#include "MemTable.h"

#include <QAbstractItemView>

void followCurrentRow(QAbstractItemView *view, FieldColumns *columns, MemTable *table) {
    QObject::connect(table, &MemTable::currentChanged, view, [view, columns](int row) {
        // The view's column is kept; with no current index (column -1), column 0 is used. An equal
        // index is not set again.
        const QModelIndex index = columns->index(row, std::max(0, view->currentIndex().column()));
        if (view->currentIndex() != index) view->setCurrentIndex(index);
    });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                     [columns, table](const QModelIndex &current) {
                         // The recNo comparison stops the echo of the first connection from moving
                         // the dataset again.
                         if (current.isValid() && table->isOpen() && !columns->changingRows() &&
                             current.row() != table->recNo())
                             table->moveTo(current.row());
                     });
}
