/*
 * Builds a flat table in which a group row sits above the source rows that share each grouping
 * value. rebuild() runs buildLevel() recursively to fill m_order, which holds every entry as if
 * all groups were expanded. visibleRows() then skips the spans of collapsed groups to give m_rows,
 * and applyVisibleRows() derives the reverse maps from it. Source signals wired in connectSource()
 * turn structural changes into one model reset, opened and closed by beginStructureChange() and
 * endStructureChange(), which share m_resetting. Expanding or collapsing is reported as rows
 * inserted or removed directly below the group row, and collapsed groups are remembered by key in
 * m_collapsed so they stay collapsed across rebuilds.
 */
#include "GroupingProxy.h"

#include "GridModel.h"

#include <QCollator>
#include <QFont>
#include <QHash>
#include <QItemSelection>

#include <algorithm>
#include <climits>
#include <numeric>

namespace {

// Groups are ordered by value: empty first, numbers by size, texts as a person reads them
// ("2" before "10").
int compareValues(const QVariant &a, const QVariant &b, const QString &ka, const QString &kb,
                  const QCollator &collator) {
    // An empty key, from an invalid value or empty text, sorts before everything else, and two
    // empty keys compare equal.
    if (ka.isEmpty() || kb.isEmpty()) return ka.isEmpty() == kb.isEmpty() ? 0 : (ka.isEmpty() ? -1 : 1);
    // Numbers are compared as doubles only when both sides are numeric. For example 2 against 10
    // gives -1. A number against text falls through to the collator.
    if (GridModel::isNumberType(a) && GridModel::isNumberType(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // buildLevel turns on numeric mode, so runs of digits inside texts compare by their value.
    return collator.compare(ka, kb);
}

// An empty roles list means every role changed. EditRole is counted too, as a change that may
// alter the DisplayRole text that grouping reads.
bool touchesDisplay(const QList<int> &roles) {
    return roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole);
}

} // namespace

GroupingProxy::GroupingProxy(QObject *parent) : QAbstractProxyModel(parent) {}

void GroupingProxy::setSourceModel(QAbstractItemModel *model) {
    // The reset wraps the swap, so views never see rows of the old model mapped onto the new one.
    // The old connections are dropped first, so the old model's signals stop arriving here.
    beginResetModel();
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(model);
    if (model) connectSource(model);
    // A source change left half open on the old model would otherwise make every handler return
    // early for the new one.
    m_resetting = false;
    // rebuild reads m_groupColumns, so the columns must be resolved against the new model first.
    resolveColumns();
    rebuild();
    endResetModel();
}

void GroupingProxy::connectSource(QAbstractItemModel *m) {
    // Row moves, column changes, layout changes and source resets all map onto one full reset,
    // because any of them can change the grouping.
    auto begin = [this] { beginStructureChange(); };
    auto end = [this] { endStructureChange(); };
    m_connections << connect(m, &QAbstractItemModel::dataChanged, this, &GroupingProxy::onSourceDataChanged)
                  << connect(m, &QAbstractItemModel::headerDataChanged, this,
                             &GroupingProxy::onSourceHeaderDataChanged)
                  << connect(m, &QAbstractItemModel::rowsAboutToBeInserted, this,
                             &GroupingProxy::onRowsAboutToBeInserted)
                  << connect(m, &QAbstractItemModel::rowsInserted, this, &GroupingProxy::onRowsInserted)
                  << connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                             &GroupingProxy::onRowsAboutToBeRemoved)
                  << connect(m, &QAbstractItemModel::rowsRemoved, this, &GroupingProxy::onRowsRemoved)
                  << connect(m, &QAbstractItemModel::rowsAboutToBeMoved, this, begin)
                  << connect(m, &QAbstractItemModel::rowsMoved, this, end)
                  << connect(m, &QAbstractItemModel::columnsAboutToBeInserted, this, begin)
                  << connect(m, &QAbstractItemModel::columnsInserted, this, end)
                  << connect(m, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin)
                  << connect(m, &QAbstractItemModel::columnsRemoved, this, end)
                  << connect(m, &QAbstractItemModel::columnsAboutToBeMoved, this, begin)
                  << connect(m, &QAbstractItemModel::columnsMoved, this, end)
                  << connect(m, &QAbstractItemModel::layoutAboutToBeChanged, this, begin)
                  << connect(m, &QAbstractItemModel::layoutChanged, this, end)
                  << connect(m, &QAbstractItemModel::modelAboutToBeReset, this, begin)
                  << connect(m, &QAbstractItemModel::modelReset, this, end)
                  // The base class swaps in an empty model without telling views: forget the rows.
                  << connect(m, &QObject::destroyed, this, [this] {
                         // Every derived table is emptied, so no row refers to the destroyed
                         // model. Clearing m_groupColumns also makes isGrouped() false until the
                         // columns are resolved again.
                         beginResetModel();
                         m_resetting = false;
                         m_sourceRows = 0;
                         m_groupColumns.clear();
                         m_groups.clear();
                         m_order.clear();
                         m_orderPos.clear();
                         m_rowGroup.clear();
                         m_number.clear();
                         applyVisibleRows({});
                         endResetModel();
                     });
}

// ---- configuration ----

void GroupingProxy::setGroupFields(const QStringList &fields) {
    // Only the first MaxLevels fields are kept. An unchanged list returns early, so views get no
    // reset.
    const QStringList used = fields.mid(0, MaxLevels);
    if (used == m_fields) return;
    m_fields = used;
    regroup();
}

void GroupingProxy::setActive(bool active) {
    if (active == m_active) return;
    // Inactive, groupColumnsFound() returns nothing, so the regroup passes the rows through one to
    // one.
    m_active = active;
    regroup();
}

void GroupingProxy::setGroupText(TextFunction text) {
    m_text = std::move(text);
    // With no groups there are no group rows whose text could change, so nothing is emitted.
    if (!m_groups.empty() && !m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::DisplayRole, Qt::AccessibleTextRole, GroupTextRole});
}

void GroupingProxy::setLevelColors(const QList<QColor> &colors) {
    m_levelColors = colors;
    if (!m_groups.empty() && !m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

void GroupingProxy::setTextColumn(int column) {
    // Only group rows answer DisplayRole by column, so the notice covers DisplayRole alone.
    if (column == m_textColumn) return;
    m_textColumn = column;
    if (!m_groups.empty() && !m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

// ---- rows ----

bool GroupingProxy::isGroupRow(int row) const {
    // The bounds check comes first, so rows out of range count as data rows.
    return row >= 0 && row < int(m_rows.size()) && isGroupEntry(m_rows[row]);
}

int GroupingProxy::groupLevel(int row) const {
    // groupOf turns a negative entry back into a group number: entry -1 is group 0, and entry -3
    // is group 2.
    return isGroupRow(row) ? m_groups[groupOf(m_rows[row])].level : -1;
}

bool GroupingProxy::isExpanded(int row) const {
    return isGroupRow(row) && m_groups[groupOf(m_rows[row])].expanded;
}

void GroupingProxy::setExpanded(int row, bool expanded) {
    if (isGroupRow(row)) changeExpansion(groupOf(m_rows[row]), expanded);
}

void GroupingProxy::expandAll() {
    // Nothing collapsed means nothing to show. Otherwise one reset is used, since groups may open
    // in many places at once. Clearing m_collapsed also forgets keys of groups absent from the
    // current data.
    if (m_collapsed.isEmpty()) return;
    beginResetModel();
    m_collapsed.clear();
    for (Group &g : m_groups)
        g.expanded = true;
    applyVisibleRows(visibleRows());
    endResetModel();
}

int GroupingProxy::sourceRow(int row) const {
    if (row < 0 || row >= int(m_rows.size())) return -1;
    return isGroupEntry(m_rows[row]) ? -1 : m_rows[row];
}

// m_rowOfSource is refilled in every applyVisibleRows, so the answer reflects the current
// expansion.
int GroupingProxy::rowOfSource(int sourceRow) const {
    return sourceRow >= 0 && sourceRow < int(m_rowOfSource.size()) ? m_rowOfSource[sourceRow] : -1;
}

void GroupingProxy::reveal(int sourceRow) {
    // When ungrouped, m_rowGroup holds -1, so the chain is empty and nothing changes.
    if (sourceRow < 0 || sourceRow >= int(m_rowGroup.size())) return;
    // Outer groups first: an inner group's rows appear only once its parent is open.
    std::vector<int> chain;
    for (int g = m_rowGroup[sourceRow]; g >= 0; g = m_groups[g].parent)
        chain.push_back(g);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        changeExpansion(*it, true);
}

QString GroupingProxy::groupKey(int row) const {
    // The key is each level's valueKey, outer first, each preceded by character 0x1f. A group "A"
    // with an inner group "B" gets 0x1f A 0x1f B.
    return isGroupRow(row) ? m_groups[groupOf(m_rows[row])].key : QString();
}

int GroupingProxy::rowOfGroupKey(const QString &key) const {
    // Data rows give an empty key, so an empty key is rejected. A group hidden inside a collapsed
    // parent returns -1 from m_groupRow.
    if (key.isEmpty()) return -1;
    for (size_t g = 0; g < m_groups.size(); ++g)
        if (m_groups[g].key == key) return m_groupRow[g];
    return -1;
}

// ---- building ----

int GroupingProxy::findColumn(const QString &field) const {
    const QAbstractItemModel *m = sourceModel();
    if (!m || field.isEmpty()) return -1;
    // When several headers match, the first column wins.
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                .toString()
                .compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString GroupingProxy::valueKey(int sourceRow, int level) const {
    const QVariant v = sourceModel()->index(sourceRow, m_groupColumns[level]).data(Qt::DisplayRole);
    // An invalid value becomes an empty key, just as in buildLevel, so the comparison in
    // onSourceDataChanged matches Group::valueKey.
    return v.isValid() ? v.toString() : QString();
}

std::vector<int> GroupingProxy::groupColumnsFound() const {
    std::vector<int> columns;
    // Fields that are not found are skipped, so the levels close up. With fields "Missing" and
    // "B", level 0 is B's column.
    if (m_active)
        for (const QString &f : m_fields)
            if (int c = findColumn(f); c >= 0) columns.push_back(c);
    return columns;
}

void GroupingProxy::resolveColumns() {
    m_groupColumns = groupColumnsFound();
}

void GroupingProxy::setRegroupHold(std::function<bool()> hold) {
    m_hold = std::move(hold);
}

void GroupingProxy::regroupHeld() {
    // Tab may already have opened the next editor: the move waits for that one too.
    if (m_regroupPending && !(m_hold && m_hold())) regroup();
}

void GroupingProxy::regroup() {
    // The full regroup covers any change deferred by a hold, so it clears the flag.
    m_regroupPending = false;
    beginResetModel();
    resolveColumns();
    rebuild();
    endResetModel();
}

void GroupingProxy::rebuild() {
    // Every per-source-row vector below is sized from this snapshot.
    m_sourceRows = sourceModel() ? sourceModel()->rowCount() : 0;
    m_groups.clear();
    m_order.clear();
    m_order.reserve(m_sourceRows);
    m_rowGroup.assign(m_sourceRows, -1);
    if (m_groupColumns.empty()) {
        // Ungrouped, the order is 0 to n-1 with no group entries, so rows pass through unchanged.
        m_order.resize(m_sourceRows);
        std::iota(m_order.begin(), m_order.end(), 0);
    } else {
        std::vector<int> all(m_sourceRows);
        std::iota(all.begin(), all.end(), 0);
        buildLevel(all, 0, -1);
    }
    m_orderPos.assign(m_sourceRows, -1);
    m_number.assign(m_sourceRows, 0);
    // Numbers follow m_order, not m_rows, so rows hidden in collapsed groups keep their numbers.
    // An order [g0, 2, 0, g1, 1] numbers source row 2 as 1, row 0 as 2 and row 1 as 3.
    int number = 0;
    for (size_t i = 0; i < m_order.size(); ++i) {
        if (isGroupEntry(m_order[i])) continue;
        m_orderPos[m_order[i]] = int(i);
        m_number[m_order[i]] = ++number;
    }
    applyVisibleRows(visibleRows());
}

void GroupingProxy::buildLevel(const std::vector<int> &rows, int level, int parent) {
    // Bucket by value in source order, then order the distinct values: cheaper than sorting
    // the rows, and stable inside a group for free.
    QHash<QString, int> bucketOf;
    std::vector<std::vector<int>> buckets;
    std::vector<QVariant> values;
    std::vector<QString> keys;
    const int column = m_groupColumns[level];
    // Rows of one group mostly come together, and a level has few values: a value equal to the
    // previous row's, or to one of the first few values met, joins its bucket without being
    // turned into text and looked up again.
    constexpr int kCompared = 8;
    // Type and validity must match, so the int 1 and the text "1" skip the fast paths. Both still
    // reach key "1" and share one bucket through the hash.
    auto sameValue = [](const QVariant &a, const QVariant &b) {
        return a.isValid() == b.isValid() && a.metaType() == b.metaType() && a == b;
    };
    QVariant previous;
    int previousBucket = -1;
    for (int r : rows) {
        const QVariant v = sourceModel()->index(r, column).data(Qt::DisplayRole);
        if (previousBucket >= 0 && sameValue(v, previous)) {
            buckets[previousBucket].push_back(r);
            continue;
        }
        int known = -1;
        // Only the first kCompared distinct values are tried; later values go to the text lookup.
        for (int b = 0; b < std::min<int>(kCompared, int(values.size())) && known < 0; ++b)
            if (sameValue(v, values[b])) known = b;
        if (known >= 0) {
            buckets[known].push_back(r);
            previous = v;
            previousBucket = known;
            continue;
        }
        // An invalid value shares its bucket with empty text.
        const QString k = v.isValid() ? v.toString() : QString();
        auto it = bucketOf.find(k);
        if (it == bucketOf.end()) {
            it = bucketOf.insert(k, int(buckets.size()));
            buckets.emplace_back();
            // The first value met stands for the whole bucket, both for sorting and for the
            // group's text.
            values.push_back(v);
            keys.push_back(k);
        }
        buckets[*it].push_back(r);
        previous = v;
        previousBucket = *it;
    }
    std::vector<int> order(buckets.size());
    std::iota(order.begin(), order.end(), 0);
    QCollator collator;
    collator.setNumericMode(true);
    // stable_sort keeps buckets that compare equal in first-met order. For example, numbers 5 and
    // 5.0 have different keys but equal doubles.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compareValues(values[a], values[b], keys[a], keys[b], collator) < 0;
    });

    const bool innermost = level + 1 >= int(m_groupColumns.size());
    for (int b : order) {
        const int g = int(m_groups.size());
        Group group;
        group.level = level;
        group.value = values[b];
        group.valueKey = keys[b];
        // The separator comes before every level's key, so the key names the whole path from the
        // outer level down.
        group.key = (parent >= 0 ? m_groups[parent].key : QString()) + QChar(0x1f) + keys[b];
        group.rowCount = int(buckets[b].size());
        group.parent = parent;
        group.orderBegin = int(m_order.size());
        // expanded is restored by key from m_collapsed, so a group keeps its collapsed state when
        // its values survive a regroup.
        group.expanded = !m_collapsed.contains(group.key);
        m_groups.push_back(group);
        // A group's entry precedes all of its descendants, so the group occupies the span
        // orderBegin to orderEnd in m_order.
        m_order.push_back(groupEntry(g));
        if (innermost) {
            for (int r : buckets[b]) {
                m_order.push_back(r);
                m_rowGroup[r] = g;
            }
        } else {
            buildLevel(buckets[b], level + 1, g);
        }
        // The write goes through m_groups[g], because the recursion pushes more groups and may
        // reallocate the vector. It is written after the children, so the span covers every nested
        // entry.
        m_groups[g].orderEnd = int(m_order.size());
    }
}

std::vector<int> GroupingProxy::visibleRows() const {
    std::vector<int> rows;
    rows.reserve(m_order.size());
    for (size_t i = 0; i < m_order.size();) {
        const int e = m_order[i];
        rows.push_back(e);
        // A collapsed group's own entry stays shown while its span is skipped. A collapsed inner
        // group inside an expanded outer one hides only its own rows.
        if (isGroupEntry(e) && !m_groups[groupOf(e)].expanded)
            i = m_groups[groupOf(e)].orderEnd;
        else
            ++i;
    }
    return rows;
}

void GroupingProxy::applyVisibleRows(std::vector<int> rows) {
    m_rows = std::move(rows);
    // Rows and groups not in m_rows keep -1 in both reverse maps.
    m_rowOfSource.assign(m_sourceRows, -1);
    m_groupRow.assign(m_groups.size(), -1);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (isGroupEntry(m_rows[r]))
            m_groupRow[groupOf(m_rows[r])] = int(r);
        else
            m_rowOfSource[m_rows[r]] = int(r);
    }
}

void GroupingProxy::changeExpansion(int group, bool expanded) {
    Group &g = m_groups[group];
    if (g.expanded == expanded) return;
    g.expanded = expanded;
    // m_collapsed is updated even for a hidden group, so the state holds once its parent opens.
    if (expanded)
        m_collapsed.remove(g.key);
    else
        m_collapsed.insert(g.key);
    const int row = m_groupRow[group];
    if (row < 0) return; // inside a collapsed parent: nothing shown changes
    // Only this group's flag changed and its span is contiguous, so the rows gained or lost sit
    // right after its row. Collapsing a group on row 3 with four rows shown under it gives diff
    // -4, which removes rows 4 to 7.
    std::vector<int> rows = visibleRows();
    const int diff = int(rows.size()) - int(m_rows.size());
    if (diff > 0) {
        // The begin call comes before m_rows is replaced, so views are told against the old row
        // count.
        beginInsertRows({}, row + 1, row + diff);
        applyVisibleRows(std::move(rows));
        endInsertRows();
    } else if (diff < 0) {
        beginRemoveRows({}, row + 1, row - diff);
        applyVisibleRows(std::move(rows));
        endRemoveRows();
    }
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {GroupExpandedRole});
}

QString GroupingProxy::groupText(const Group &g) const {
    // Without a text function, a group row shows its value's own text.
    return m_text ? m_text(g.level, g.value, g.rowCount) : g.value.toString();
}

// ---- source changes ----

void GroupingProxy::beginStructureChange() {
    // A second "about to" signal while a reset is open opens no nested reset.
    if (m_resetting) return;
    m_resetting = true;
    beginResetModel();
}

void GroupingProxy::endStructureChange() {
    // The rebuild happens inside the reset, and an end without a begin is ignored.
    if (!m_resetting) return;
    resolveColumns();
    rebuild();
    m_resetting = false;
    endResetModel();
}

// Ungrouped, rows pass through one to one and inserts and removals are passed on as such, so
// views keep their place; grouped, the groups are rebuilt.
void GroupingProxy::onRowsAboutToBeInserted(const QModelIndex &parent, int first, int last) {
    // Child rows are ignored, because the source is used as a flat table. With a reset already
    // open, the final rebuild covers this insert.
    if (parent.isValid() || m_resetting) return;
    if (isGrouped())
        beginStructureChange();
    else
        beginInsertRows({}, first, last);
}

void GroupingProxy::onRowsInserted(const QModelIndex &parent, int, int) {
    if (parent.isValid()) return;
    if (m_resetting) {
        endStructureChange();
    } else {
        // Ungrouped, rows map one to one, so the source range is passed on unchanged. The tables
        // are rebuilt before endInsertRows, so the counts agree.
        rebuild();
        endInsertRows();
    }
}

void GroupingProxy::onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last) {
    if (parent.isValid() || m_resetting) return;
    if (isGrouped())
        beginStructureChange();
    else
        beginRemoveRows({}, first, last);
}

void GroupingProxy::onRowsRemoved(const QModelIndex &parent, int, int) {
    if (parent.isValid()) return;
    if (m_resetting) {
        endStructureChange();
    } else {
        // As with inserts, the rebuild comes before endRemoveRows so the counts agree.
        rebuild();
        endRemoveRows();
    }
}

void GroupingProxy::onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                        const QList<int> &roles) {
    // While a reset is open, the closing rebuild covers the change.
    if (m_resetting || !topLeft.isValid() || topLeft.parent().isValid()) return;
    const int top = topLeft.row(), bottom = bottomRight.row();
    if (isGrouped() && touchesDisplay(roles)) {
        std::vector<int> levels;
        // Only levels whose column lies inside the changed column range can move rows.
        for (size_t l = 0; l < m_groupColumns.size(); ++l)
            if (m_groupColumns[l] >= topLeft.column() && m_groupColumns[l] <= bottomRight.column())
                levels.push_back(int(l));
        bool moved = false;
        for (int r = top; !moved && !levels.empty() && r <= bottom && r < m_sourceRows; ++r) {
            for (int l : levels) {
                // The walk goes up from the innermost group to the group of level l. A row filed
                // under "A" whose level-0 cell now reads "C" counts as moved.
                int g = m_rowGroup[r];
                while (g >= 0 && m_groups[g].level > l)
                    g = m_groups[g].parent;
                if (g < 0 || m_groups[g].valueKey != valueKey(r, l)) {
                    moved = true;
                    break;
                }
            }
        }
        if (moved) {
            // Regrouping resets the model, which covers this change, so there is nothing more to
            // emit.
            if (!m_hold || !m_hold()) {
                regroup();
                return;
            }
            m_regroupPending = true; // the row shows its new value in its old group meanwhile
        }
    }
    // Changed source rows map to shown rows, and hidden rows are skipped. One span runs from the
    // lowest to the highest, so source rows shown at 5 and 2 give rows 2 to 5.
    int first = INT_MAX, last = -1;
    for (int r = top; r <= bottom && r < m_sourceRows; ++r) {
        const int row = m_rowOfSource[r];
        if (row < 0) continue;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last >= 0) emit dataChanged(index(first, topLeft.column()), index(last, bottomRight.column()), roles);
}

void GroupingProxy::onSourceHeaderDataChanged(Qt::Orientation orientation, int first, int last) {
    if (orientation != Qt::Horizontal) return;
    // Columns pass one to one, so section numbers are forwarded unchanged.
    emit headerDataChanged(orientation, first, last);
    // A renamed column may now be (or no longer be) a grouping field.
    if (groupColumnsFound() != m_groupColumns) regroup();
}

// ---- model interface ----

QModelIndex GroupingProxy::index(int row, int column, const QModelIndex &parent) const {
    // Only top-level indexes within the shown rows and source columns exist.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
    return createIndex(row, column);
}

QModelIndex GroupingProxy::parent(const QModelIndex &) const {
    return {};
}

QModelIndex GroupingProxy::sibling(int row, int column, const QModelIndex &idx) const {
    return idx.isValid() ? index(row, column) : QModelIndex();
}

int GroupingProxy::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GroupingProxy::columnCount(const QModelIndex &parent) const {
    // Columns are the source's own, and group rows span all of them.
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

bool GroupingProxy::hasChildren(const QModelIndex &parent) const {
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

QVariant GroupingProxy::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.model() != this) return {};
    // Data rows forward every role to the same column of their source row. Group rows answer the
    // roles below.
    const int entry = m_rows[index.row()];
    if (!isGroupEntry(entry)) {
        if (role == IsGroupRole) return false;
        return sourceModel()->index(entry, index.column()).data(role);
    }
    const Group &g = m_groups[groupOf(entry)];
    switch (role) {
    case IsGroupRole:
        return true;
    case Qt::DisplayRole:
        // Only the text column carries the text, so a view that paints cell by cell shows it once.
        return index.column() == m_textColumn ? QVariant(groupText(g)) : QVariant();
    case Qt::AccessibleTextRole:
    case GroupTextRole:
        return groupText(g);
    case Qt::FontRole: {
        QFont f;
        f.setBold(true);
        return f;
    }
    case Qt::BackgroundRole:
        // A level beyond the list, or an invalid color, leaves the normal background.
        if (g.level < m_levelColors.size() && m_levelColors[g.level].isValid()) return m_levelColors[g.level];
        return {};
    case GroupLevelRole:
        return g.level;
    case GroupExpandedRole:
        return g.expanded;
    case GroupRowCountRole:
        return g.rowCount;
    default:
        return {};
    }
}

bool GroupingProxy::setData(const QModelIndex &index, const QVariant &value, int role) {
    // Group rows have no source row, so they refuse edits. Data rows go through the base class,
    // which maps the index to the source.
    if (!index.isValid() || isGroupRow(index.row())) return false;
    return QAbstractProxyModel::setData(index, value, role);
}

Qt::ItemFlags GroupingProxy::flags(const QModelIndex &index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Group rows can be selected but carry no editable flag.
    if (isGroupRow(index.row())) return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    return sourceModel()->flags(mapToSource(index));
}

QVariant GroupingProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!sourceModel()) return {};
    if (orientation == Qt::Horizontal) return sourceModel()->headerData(section, orientation, role);
    // Rows are numbered in the order shown, group rows left out.
    if (role != Qt::DisplayRole) return {};
    // Group rows return no number.
    const int src = sourceRow(section);
    return src >= 0 ? QVariant(m_number[src]) : QVariant();
}

QModelIndex GroupingProxy::mapToSource(const QModelIndex &proxyIndex) const {
    // Group rows map to an invalid index, as do rows out of range.
    if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.row() >= int(m_rows.size())) return {};
    const int entry = m_rows[proxyIndex.row()];
    return isGroupEntry(entry) ? QModelIndex() : sourceModel()->index(entry, proxyIndex.column());
}

QModelIndex GroupingProxy::mapFromSource(const QModelIndex &sourceIndex) const {
    // Only top-level indexes of the current source map.
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel() || sourceIndex.parent().isValid())
        return {};
    const int row = rowOfSource(sourceIndex.row());
    return row >= 0 ? index(row, sourceIndex.column()) : QModelIndex();
}

// Rows are reordered, so a range maps to scattered rows: map row by row.
QItemSelection GroupingProxy::mapSelectionToSource(const QItemSelection &selection) const {
    QItemSelection out;
    for (const QItemSelectionRange &range : selection)
        for (int r = range.top(); r <= range.bottom(); ++r) {
            // Group rows are dropped, and each data row is merged as its own range.
            const int src = sourceRow(r);
            if (src >= 0)
                out.merge(QItemSelection(sourceModel()->index(src, range.left()),
                                         sourceModel()->index(src, range.right())),
                          QItemSelectionModel::Select);
        }
    return out;
}

QItemSelection GroupingProxy::mapSelectionFromSource(const QItemSelection &selection) const {
    QItemSelection out;
    for (const QItemSelectionRange &range : selection)
        for (int r = range.top(); r <= range.bottom(); ++r) {
            // Source rows hidden in collapsed groups are dropped.
            const int row = rowOfSource(r);
            if (row >= 0)
                out.merge(QItemSelection(index(row, range.left()), index(row, range.right())),
                          QItemSelectionModel::Select);
        }
    return out;
}
