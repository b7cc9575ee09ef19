#include "FieldColumns.h"

#include <QHeaderView>
#include <QTableView>

#include <cmath>

FieldColumns::FieldColumns(const QList<Column> &columns, QObject *parent)
    : QAbstractProxyModel(parent), m_columns(columns), m_source(columns.size(), -1) {}

void FieldColumns::setSourceModel(QAbstractItemModel *model) {
    beginResetModel();
    if (sourceModel()) disconnect(sourceModel(), nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(model);
    if (model) {
        // Rows map one to one, so row changes pass straight through; anything that may move or
        // rename columns (a reopen with other fields) is a reset.
        auto beginReset = [this] { beginResetModel(); };
        auto endReset = [this] {
            findColumns();
            endResetModel();
        };
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, beginReset);
        connect(model, &QAbstractItemModel::modelReset, this, endReset);
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, beginReset);
        connect(model, &QAbstractItemModel::layoutChanged, this, endReset);
        connect(model, &QAbstractItemModel::columnsAboutToBeInserted, this, beginReset);
        connect(model, &QAbstractItemModel::columnsInserted, this, endReset);
        connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this, beginReset);
        connect(model, &QAbstractItemModel::columnsRemoved, this, endReset);
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex &, int first, int last) {
                    m_changingRows = true;
                    beginInsertRows({}, first, last);
                });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
            endInsertRows();
            m_changingRows = false;
        });
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex &, int first, int last) {
                    m_changingRows = true;
                    beginRemoveRows({}, first, last);
                });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
            endRemoveRows();
            m_changingRows = false;
        });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &from, const QModelIndex &to) {
                    if (!m_columns.isEmpty())
                        emit dataChanged(index(from.row(), 0), index(to.row(), int(m_columns.size()) - 1));
                });
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation) {
            if (orientation == Qt::Horizontal) {
                beginResetModel();
                findColumns();
                endResetModel();
            }
        });
    }
    findColumns();
    endResetModel();
}

void FieldColumns::findColumns() {
    QAbstractItemModel *m = sourceModel();
    const int count = m ? m->columnCount() : 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        m_source[i] = -1;
        for (int c = 0; c < count; ++c) {
            if (m->headerData(c, Qt::Horizontal)
                    .toString()
                    .compare(m_columns[i].field, Qt::CaseInsensitive) == 0) {
                m_source[i] = c;
                break;
            }
        }
    }
}

int FieldColumns::columnOf(const QString &field) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QModelIndex FieldColumns::index(int row, int column, const QModelIndex &parent) const {
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    return createIndex(row, column);
}

int FieldColumns::rowCount(const QModelIndex &parent) const {
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->rowCount();
}

int FieldColumns::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QModelIndex FieldColumns::mapToSource(const QModelIndex &proxyIndex) const {
    if (!proxyIndex.isValid() || !sourceModel() || m_source.value(proxyIndex.column(), -1) < 0) return {};
    return sourceModel()->index(proxyIndex.row(), m_source[proxyIndex.column()]);
}

QModelIndex FieldColumns::mapFromSource(const QModelIndex &sourceIndex) const {
    if (!sourceIndex.isValid()) return {};
    const int column = int(m_source.indexOf(sourceIndex.column()));
    return column < 0 ? QModelIndex() : index(sourceIndex.row(), column);
}

QVariant FieldColumns::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole) return {};
    const QModelIndex source = mapToSource(index);
    if (!source.isValid()) return {};
    QVariant v = sourceModel()->data(source, Qt::DisplayRole);
    if (m_columns[index.column()].integer && !v.isNull()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d)) v = qlonglong(d);
    }
    // Names run to a thousand characters; the tip shows what the column cuts off.
    if (role == Qt::ToolTipRole && v.toString().size() < 40) return {};
    return v;
}

QVariant FieldColumns::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
            return m_columns[section].title;
        return {};
    }
    return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
}

bool FieldColumns::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!(flags(index) & Qt::ItemIsEditable)) return false;
    return sourceModel()->setData(mapToSource(index), value, role);
}

Qt::ItemFlags FieldColumns::flags(const QModelIndex &index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_columns[index.column()].editable) {
        const QModelIndex source = mapToSource(index);
        if (source.isValid() && (sourceModel()->flags(source) & Qt::ItemIsEditable)) f |= Qt::ItemIsEditable;
    }
    return f;
}

void setUpPickerGrid(QTableView *grid, FieldColumns *columns) {
    grid->setModel(columns);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideRight);
    grid->setTabKeyNavigation(false); // Tab leaves the grid for the buttons
    grid->verticalHeader()->hide();
    // Fixed row heights: thousands of rows must not be measured at every keystroke.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    QHeaderView *header = grid->horizontalHeader();
    header->setStretchLastSection(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Captions in bold, a little taller than the rows, their text in line with the cells'.
    grid->setStyleSheet(QStringLiteral("QHeaderView::section { font-weight: bold; padding: 4px 2px; }"));
}
