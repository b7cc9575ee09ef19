#include "GridModel.h"

#include "GroupingProxy.h"
#include "MultiLevelHeader.h"
#include "TypedNumber.h"

#include <QItemSelection>

#include <cmath>

bool GridModel::isNumberType(const QVariant &v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

namespace {

bool isIntegerType(const QVariant &v) {
    return GridModel::isNumberType(v) && v.metaType().id() != QMetaType::Double &&
           v.metaType().id() != QMetaType::Float;
}

bool isEmptyValue(const QVariant &v) {
    return !v.isValid() || v.isNull() ||
           (v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

} // namespace

GridModel::GridModel(QObject *parent) : QAbstractProxyModel(parent) {}

void GridModel::setSourceModel(QAbstractItemModel *model) {
    beginResetModel();
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(model);
    if (model) {
        auto begin = [this] { beginChange(); };
        auto end = [this] { endChange(); };
        m_connections << connect(model, &QAbstractItemModel::dataChanged, this, &GridModel::onDataChanged)
                      << connect(model, &QAbstractItemModel::headerDataChanged, this,
                                 &GridModel::onHeaderDataChanged)
                      << connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                 [this](const QModelIndex &p, int first, int last) {
                                     if (!p.isValid()) beginInsertRows({}, first, last);
                                 })
                      << connect(model, &QAbstractItemModel::rowsInserted, this,
                                 [this](const QModelIndex &p) {
                                     if (!p.isValid()) endInsertRows();
                                 })
                      << connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                 [this](const QModelIndex &p, int first, int last) {
                                     if (!p.isValid()) beginRemoveRows({}, first, last);
                                 })
                      << connect(model, &QAbstractItemModel::rowsRemoved, this,
                                 [this](const QModelIndex &p) {
                                     if (!p.isValid()) endRemoveRows();
                                 })
                      << connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, begin)
                      << connect(model, &QAbstractItemModel::rowsMoved, this, end)
                      << connect(model, &QAbstractItemModel::columnsAboutToBeInserted, this, begin)
                      << connect(model, &QAbstractItemModel::columnsInserted, this, end)
                      << connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin)
                      << connect(model, &QAbstractItemModel::columnsRemoved, this, end)
                      << connect(model, &QAbstractItemModel::columnsAboutToBeMoved, this, begin)
                      << connect(model, &QAbstractItemModel::columnsMoved, this, end)
                      << connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, begin)
                      << connect(model, &QAbstractItemModel::layoutChanged, this, end)
                      << connect(model, &QAbstractItemModel::modelAboutToBeReset, this, begin)
                      << connect(model, &QAbstractItemModel::modelReset, this, end);
    }
    m_changing = false;
    resolveColumns();
    endResetModel();
}

// Source resets keep our column count, so views keep their column widths.
void GridModel::beginChange() {
    if (m_changing) return;
    m_changing = true;
    beginResetModel();
}

void GridModel::endChange() {
    if (!m_changing) return;
    resolveColumns();
    m_changing = false;
    endResetModel();
}

void GridModel::setColumns(const QList<GridColumn> &columns) {
    beginResetModel();
    m_columns = columns;
    resolveColumns();
    endResetModel();
}

void GridModel::resolveColumns() {
    m_sourceColumn.assign(m_columns.size(), -1);
    const QAbstractItemModel *m = sourceModel();
    if (!m) return;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].field.isEmpty()) continue;
        for (int s = 0; s < m->columnCount(); ++s)
            if (m->headerData(s, Qt::Horizontal, Qt::DisplayRole)
                    .toString()
                    .compare(m_columns[c].field, Qt::CaseInsensitive) == 0) {
                m_sourceColumn[c] = s;
                break;
            }
    }
}

int GridModel::sourceColumn(int column) const {
    return column >= 0 && column < int(m_sourceColumn.size()) ? m_sourceColumn[column] : -1;
}

void GridModel::setLocale(const QLocale &locale) {
    if (locale == m_locale) return;
    m_locale = locale;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

void GridModel::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
}

void GridModel::setEditFilter(std::function<bool(int, int)> filter) {
    m_editFilter = std::move(filter);
}

void GridModel::setGroupTextColumn(int column) {
    if (column == m_groupTextColumn) return;
    m_groupTextColumn = column;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

// ---- values ----

bool GridModel::isGroupRow(int row) const {
    return sourceModel() && sourceModel()->index(row, 0).data(GroupingProxy::IsGroupRole).toBool();
}

bool GridModel::isEditable(const QModelIndex &index) const {
    if (!index.isValid() || m_readOnly || index.column() >= m_columns.size()) return false;
    const GridColumn &col = m_columns[index.column()];
    if (col.readOnly || col.buttonColumn || !col.visible || sourceColumn(index.column()) < 0) return false;
    if (isGroupRow(index.row())) return false;
    if (!(sourceModel()->flags(mapToSource(index)) & Qt::ItemIsEditable)) return false;
    return !m_editFilter || m_editFilter(index.row(), index.column());
}

bool GridModel::isNumeric(int column, const QVariant &value) const {
    if (column < 0 || column >= m_columns.size()) return false;
    const GridColumn &col = m_columns[column];
    return col.pickList.isEmpty() && !col.buttonColumn && (col.decimals >= 0 || isNumberType(value));
}

QString GridModel::formatNumber(const QVariant &value, int decimals, const QLocale &locale) {
    if (isEmptyValue(value)) return {};
    bool ok = false;
    double d = value.toDouble(&ok);
    if (!ok) d = locale.toDouble(value.toString().trimmed(), &ok);
    if (!ok) return value.toString();
    // A tiny negative value rounds to zero; "-0,000" would look like a mistake.
    if (std::abs(d) < 0.5 * std::pow(10.0, -decimals)) d = 0;
    return locale.toString(d, 'f', decimals);
}

QString GridModel::displayText(int column, const QVariant &value) const {
    if (column < 0 || column >= m_columns.size()) return value.toString();
    const GridColumn &col = m_columns[column];
    if (col.buttonColumn) return QStringLiteral("…");
    if (!col.pickList.isEmpty()) {
        const QStringList &keys = col.keyList.isEmpty() ? col.pickList : col.keyList;
        const int i = keys.indexOf(value.toString());
        return i >= 0 && i < col.pickList.size() ? col.pickList[i] : value.toString();
    }
    if (col.decimals >= 0) return formatNumber(value, col.decimals, m_locale);
    if (isIntegerType(value)) return value.toString();
    if (isNumberType(value)) return shownNumber(value.toDouble(), m_locale);
    return value.toString();
}

QString GridModel::editText(int column, const QVariant &value) const {
    if (column < 0 || column >= m_columns.size()) return value.toString();
    const GridColumn &col = m_columns[column];
    if (!col.pickList.isEmpty()) return displayText(column, value);
    if (isEmptyValue(value)) return {};
    if (isIntegerType(value)) return value.toString();
    if (isNumeric(column, value)) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok) return value.toString();
        QLocale plain = m_locale;
        plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
        return plain.toString(d, 'f', QLocale::FloatingPointShortest);
    }
    return value.toString();
}

QVariant GridModel::valueFromText(int column, const QString &text, const QVariant &previous, bool *ok) const {
    if (ok) *ok = true;
    if (column < 0 || column >= m_columns.size()) return text;
    const GridColumn &col = m_columns[column];
    if (!col.pickList.isEmpty()) {
        const int i = col.pickList.indexOf(text);
        if (i < 0) {
            if (ok) *ok = text.isEmpty();
            return {};
        }
        return i < col.keyList.size() ? col.keyList[i] : col.pickList[i];
    }
    if (!isNumeric(column, previous)) return text;
    const TypedNumber typed = parseTypedNumber(text, m_locale);
    if (ok) *ok = !typed.isRefused();
    if (!typed.isNumber()) return {}; // blank: no number
    const double d = typed.value;
    if (isIntegerType(previous) && col.decimals <= 0 && d == std::floor(d) && std::abs(d) < 9e15) {
        QVariant v = QVariant::fromValue(static_cast<qlonglong>(d));
        v.convert(previous.metaType());
        return v;
    }
    return d;
}

QString GridModel::oneLineTitle(int column) const {
    if (column < 0 || column >= m_columns.size()) return {};
    QStringList levels = MultiLevelHeader::splitTitle(m_columns[column].title);
    levels.removeAll(QString());
    return levels.join(QStringLiteral(" / "));
}

// ---- model interface ----

QModelIndex GridModel::index(int row, int column, const QModelIndex &parent) const {
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
    return createIndex(row, column);
}

QModelIndex GridModel::parent(const QModelIndex &) const {
    return {};
}

QModelIndex GridModel::sibling(int row, int column, const QModelIndex &idx) const {
    return idx.isValid() ? index(row, column) : QModelIndex();
}

int GridModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->rowCount();
}

int GridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

bool GridModel::hasChildren(const QModelIndex &parent) const {
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

QVariant GridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.model() != this || !sourceModel()) return {};
    const int row = index.row(), column = index.column();
    const GridColumn &col = m_columns[column];
    if (isGroupRow(row)) {
        const QModelIndex first = sourceModel()->index(row, 0);
        switch (role) {
        case Qt::DisplayRole:
            return column == m_groupTextColumn ? first.data(GroupingProxy::GroupTextRole) : QVariant();
        case Qt::AccessibleTextRole:
            return first.data(GroupingProxy::GroupTextRole);
        case Qt::EditRole:
        case Qt::TextAlignmentRole:
            return {};
        default:
            return first.data(role);
        }
    }
    const int sc = sourceColumn(column);
    const QModelIndex src = sc >= 0 ? sourceModel()->index(row, sc) : QModelIndex();
    switch (role) {
    case Qt::DisplayRole:
        if (col.buttonColumn) return QStringLiteral("…");
        return src.isValid() ? displayText(column, src.data(Qt::DisplayRole)) : QString();
    case Qt::EditRole:
        return src.isValid() ? src.data(Qt::EditRole) : QVariant();
    case Qt::AccessibleTextRole:
        if (col.buttonColumn) {
            const QString title = oneLineTitle(column);
            return title.isEmpty() ? QStringLiteral("…") : title;
        }
        return src.isValid() ? src.data(role) : QVariant();
    case Qt::TextAlignmentRole: {
        if (col.buttonColumn) return int(Qt::AlignCenter);
        Qt::Alignment a = col.alignment;
        if (!(a & Qt::AlignHorizontal_Mask))
            a |= isNumeric(column, src.isValid() ? src.data(Qt::DisplayRole) : QVariant()) ? Qt::AlignRight
                                                                                           : Qt::AlignLeft;
        if (!(a & Qt::AlignVertical_Mask)) a |= Qt::AlignVCenter;
        return int(a);
    }
    case Qt::BackgroundRole:
        if (col.background.isValid()) return col.background;
        return src.isValid() ? src.data(role) : QVariant();
    default:
        return src.isValid() ? src.data(role) : QVariant();
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!isEditable(index)) return false;
    return sourceModel()->setData(mapToSource(index), value, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (isEditable(index)) f |= Qt::ItemIsEditable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical)
        return sourceModel() ? sourceModel()->headerData(section, orientation, role) : QVariant();
    if (section < 0 || section >= m_columns.size()) return {};
    switch (role) {
    case MultiLevelHeader::TitleRole:
        return m_columns[section].title;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return oneLineTitle(section);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

QModelIndex GridModel::mapToSource(const QModelIndex &proxyIndex) const {
    if (!proxyIndex.isValid() || !sourceModel()) return {};
    const int sc = sourceColumn(proxyIndex.column());
    return sc >= 0 ? sourceModel()->index(proxyIndex.row(), sc) : QModelIndex();
}

QModelIndex GridModel::mapFromSource(const QModelIndex &sourceIndex) const {
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel()) return {};
    for (size_t c = 0; c < m_sourceColumn.size(); ++c)
        if (m_sourceColumn[c] == sourceIndex.column()) return index(sourceIndex.row(), int(c));
    return {};
}

QItemSelection GridModel::mapSelectionToSource(const QItemSelection &selection) const {
    QItemSelection out;
    for (const QItemSelectionRange &range : selection)
        for (int c = range.left(); c <= range.right(); ++c)
            if (const int sc = sourceColumn(c); sc >= 0)
                out.merge(QItemSelection(sourceModel()->index(range.top(), sc),
                                         sourceModel()->index(range.bottom(), sc)),
                          QItemSelectionModel::Select);
    return out;
}

QItemSelection GridModel::mapSelectionFromSource(const QItemSelection &selection) const {
    QItemSelection out;
    for (const QItemSelectionRange &range : selection)
        for (size_t c = 0; c < m_sourceColumn.size(); ++c)
            if (m_sourceColumn[c] >= range.left() && m_sourceColumn[c] <= range.right())
                out.merge(QItemSelection(index(range.top(), int(c)), index(range.bottom(), int(c))),
                          QItemSelectionModel::Select);
    return out;
}

void GridModel::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                              const QList<int> &roles) {
    if (m_changing || !topLeft.isValid() || columnCount() == 0) return;
    // Several of our columns may show one source column, and group rows span them all: the
    // whole width of the rows is cheap to repaint.
    emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), columnCount() - 1), roles);
}

void GridModel::onHeaderDataChanged(Qt::Orientation orientation, int first, int last) {
    if (orientation == Qt::Vertical) {
        emit headerDataChanged(orientation, first, last);
        return;
    }
    const std::vector<int> before = m_sourceColumn;
    resolveColumns();
    if (before != m_sourceColumn && rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}
