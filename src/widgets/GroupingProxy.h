#pragma once
// Puts a group row above each run of rows that share the value of one or two fields, so a flat
// table reads as sections. Rows are ordered by the group values; inside a group they keep the
// source order. Inactive, or with none of its fields found, it passes the rows through as they
// are. The model stays flat (a table): group rows are ordinary rows with no source row behind them.
//
// Regrouping happens on a reset, on rows inserted, removed or moved, and when a value in a
// grouping field changes; other cell changes are passed on without touching the groups.
#include <QAbstractProxyModel>
#include <QColor>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

class GroupingProxy : public QAbstractProxyModel {
    Q_OBJECT
public:
    enum Role {
        IsGroupRole = Qt::UserRole + 0x4750, // bool, on every row and column
        GroupLevelRole,                      // int: 0 is the outer level (group rows only)
        GroupExpandedRole,                   // bool (group rows only)
        GroupTextRole,                       // QString (group rows only, every column)
        GroupRowCountRole                    // int: data rows inside the group
    };
    static constexpr int MaxLevels = 2;
    // Text of a group row; the default is the value's own text.
    using TextFunction = std::function<QString(int level, const QVariant &value, int rowCount)>;

    explicit GroupingProxy(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;

    // Source columns are found by their header text (Qt::DisplayRole), letter case ignored.
    void setGroupFields(const QStringList &fields);
    QStringList groupFields() const { return m_fields; }
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Active and at least one field found in the source.
    bool isGrouped() const { return !m_groupColumns.empty(); }
    void setGroupText(TextFunction text);
    void setLevelColors(const QList<QColor> &colors);
    // The column whose Qt::DisplayRole carries a group row's text (the others stay empty, so a
    // view that paints cell by cell shows the text once).
    void setTextColumn(int column);
    int textColumn() const { return m_textColumn; }

    bool isGroupRow(int row) const;
    int groupLevel(int row) const; // -1 on data rows
    bool isExpanded(int row) const;
    void setExpanded(int row, bool expanded);
    void expandAll();
    // -1 for group rows and rows out of range.
    int sourceRow(int row) const;
    // -1 when the source row is inside a collapsed group.
    int rowOfSource(int sourceRow) const;
    // Expands the groups that hold the source row.
    void reveal(int sourceRow);
    // While `hold` answers true (a cell editor is open over this model), a changed grouped value
    // waits for regroupHeld(): regrouping resets the model, which would take the editor from under
    // its view before the view is done with it. regroupHeld() regroups once nothing holds it.
    void setRegroupHold(std::function<bool()> hold);
    void regroupHeld();
    // Names a group across regrouping (its values, outer first); empty on data rows.
    QString groupKey(int row) const;
    int rowOfGroupKey(const QString &key) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &idx) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QItemSelection mapSelectionToSource(const QItemSelection &selection) const override;
    QItemSelection mapSelectionFromSource(const QItemSelection &selection) const override;

private:
    struct Group {
        int level = 0;
        QVariant value;
        QString valueKey; // the value as compared
        QString key;      // valueKeys of this group and its parents
        int rowCount = 0;
        int parent = -1;
        int orderBegin = 0; // this group's entry in m_order
        int orderEnd = 0;   // one past its last descendant
        bool expanded = true;
    };

    // Entries of m_order and m_rows: a source row (>= 0) or a group (-1 - group number).
    static int groupEntry(int group) { return -1 - group; }
    static bool isGroupEntry(int entry) { return entry < 0; }
    static int groupOf(int entry) { return -1 - entry; }

    void connectSource(QAbstractItemModel *model);
    std::vector<int> groupColumnsFound() const;
    void resolveColumns();
    void regroup();
    void rebuild();
    void buildLevel(const std::vector<int> &rows, int level, int parent);
    std::vector<int> visibleRows() const;
    void applyVisibleRows(std::vector<int> rows);
    void changeExpansion(int group, bool expanded);
    QString valueKey(int sourceRow, int level) const;
    QString groupText(const Group &g) const;
    int findColumn(const QString &field) const;

    void onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                             const QList<int> &roles);
    void onSourceHeaderDataChanged(Qt::Orientation orientation, int first, int last);
    void onRowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void onRowsRemoved(const QModelIndex &parent, int first, int last);
    void beginStructureChange();
    void endStructureChange();

    QStringList m_fields;
    bool m_active = true;
    TextFunction m_text;
    QList<QColor> m_levelColors;
    int m_textColumn = 0;

    std::vector<int> m_groupColumns; // source columns of the levels in use
    std::vector<Group> m_groups;
    std::vector<int> m_order;       // every entry, all groups expanded
    std::vector<int> m_rows;        // the entries shown
    std::vector<int> m_rowOfSource; // source row -> shown row or -1
    std::vector<int> m_orderPos;    // source row -> position in m_order
    std::vector<int> m_rowGroup;    // source row -> innermost group or -1
    std::vector<int> m_number;      // source row -> 1-based number in display order
    std::vector<int> m_groupRow;    // group -> shown row or -1
    QSet<QString> m_collapsed;      // keys of collapsed groups, kept across regrouping
    int m_sourceRows = 0;
    bool m_resetting = false; // between the "about to" and the "done" of a source change
    std::function<bool()> m_hold;
    bool m_regroupPending = false;
    QList<QMetaObject::Connection> m_connections;
};
