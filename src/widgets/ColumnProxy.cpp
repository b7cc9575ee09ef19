#include "ColumnProxy.h"

ColumnProxy::ColumnProxy(const QString &header, QObject *parent)
    : QSortFilterProxyModel(parent), m_header(header) {}

void ColumnProxy::setSourceModel(QAbstractItemModel *model) {
    if (sourceModel()) disconnect(sourceModel(), nullptr, this, nullptr);
    // Find the column before the proxy rebuilds its mapping after a reset.
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, &ColumnProxy::findColumn, Qt::DirectConnection);
    QSortFilterProxyModel::setSourceModel(model);
    findColumn();
}

void ColumnProxy::findColumn() {
    int column = -1;
    if (QAbstractItemModel *m = sourceModel()) {
        for (int c = 0; c < m->columnCount(); ++c) {
            if (m->headerData(c, Qt::Horizontal).toString().compare(m_header, Qt::CaseInsensitive) == 0) {
                column = c;
                break;
            }
        }
    }
    if (column != m_column) {
        m_column = column;
        invalidateFilter();
    }
}

bool ColumnProxy::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const {
    return sourceColumn == m_column;
}

QModelIndex ColumnProxy::indexOfRow(int sourceRow) const {
    if (!sourceModel() || m_column < 0 || sourceRow < 0) return {};
    return mapFromSource(sourceModel()->index(sourceRow, m_column));
}

int ColumnProxy::sourceRow(const QModelIndex &proxyIndex) const {
    return proxyIndex.isValid() ? mapToSource(proxyIndex).row() : -1;
}
