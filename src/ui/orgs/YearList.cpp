/*
 * Wraps the years dataset in a read-only list view that shows only its YEAR column through a
 * ColumnProxy. It maps between the view's highlight and the year key _ID_YEAR by source row, so
 * callers deal in keys, not rows.
 */
#include "orgs/YearList.h"

#include "ColumnProxy.h"
#include "Databases.h"

#include <QListView>

YearList::YearList(Databases &databases, QObject *owner) : m_databases(databases) {
    view = new QListView;
    view->setObjectName(QStringLiteral("DBLookupListYears"));
    view->setAccessibleName(QStringLiteral("Год отчетности"));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setStyleSheet(QStringLiteral("QListView::item { padding: 3px 6px; }"));
    proxy = new ColumnProxy(QStringLiteral("YEAR"), owner);
    proxy->setSourceModel(databases.years());
    view->setModel(proxy);
}

QVariant YearList::highlightedKey() const {
    // A negative source row yields an invalid QVariant instead of a key.
    const int row = proxy->sourceRow(view->currentIndex());
    return row >= 0 ? m_databases.years()->valueAt(row, QStringLiteral("_ID_YEAR")) : QVariant();
}

void YearList::highlightKey(const QVariant &key) {
    const MemTable *years = m_databases.years();
    // An invalid key, a closed table or a key found in no row falls through to clearing both the
    // highlight and the selection.
    for (int row = 0; years->isOpen() && row < years->recordCount(); ++row) {
        if (key.isValid() && years->valueAt(row, QStringLiteral("_ID_YEAR")) == key) {
            view->setCurrentIndex(proxy->indexOfRow(row));
            return;
        }
    }
    view->setCurrentIndex({});
    view->clearSelection();
}
