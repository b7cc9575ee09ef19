#pragma once
// The owner's columns laid over a flat table: each column finds its source column by header
// text, numbers are formatted, pick-list keys are shown as their texts, and the model says which
// cells may be edited. Group rows of a GroupingProxy underneath are passed through.
#include <QAbstractProxyModel>
#include <QColor>
#include <QLocale>
#include <QStringList>

#include <functional>
#include <vector>

struct GridColumn {
    QString field; // source column found by its header text (letter case ignored); empty = no field
    QString title; // levels separated by "|", e.g. "Расход|из них:|на ремонт|8"
    int width = 100;
    bool visible = true;
    bool readOnly = false;        // no editing in this column
    QColor background;            // invalid = the grid's normal background
    int decimals = -1;            // >= 0: numbers right-aligned with exactly this many decimals,
                                  // grouped digits, in the grid's locale; -1: as the model gives them
    QStringList pickList;         // non-empty: edited with a drop-down of these texts
    QStringList keyList;          // stored for the text at the same index (the text itself when empty)
    bool buttonColumn = false;    // an ellipsis button fills the cell; no editing
    Qt::Alignment alignment = {}; // default: numbers right, text left
};

class GridModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    // -1 when the column has no field or the source has no such column.
    int sourceColumn(int column) const;
    void setLocale(const QLocale &locale);
    QLocale locale() const { return m_locale; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // Asked last, for cells that pass every other check (row and column of this model).
    void setEditFilter(std::function<bool(int row, int column)> filter);
    // The column whose Qt::DisplayRole carries a group row's text.
    void setGroupTextColumn(int column);

    bool isGroupRow(int row) const;
    bool isEditable(const QModelIndex &index) const;
    bool isNumeric(int column, const QVariant &value) const;
    // The text shown for a value of the column, and the value an editor's text stands for
    // (`previous` tells integers from fractions); an invalid QVariant for an empty number. A
    // number is read as TypedNumber reads it; `ok` is false for text that is no number.
    QString displayText(int column, const QVariant &value) const;
    QString editText(int column, const QVariant &value) const;
    QVariant valueFromText(int column, const QString &text, const QVariant &previous,
                           bool *ok = nullptr) const;
    // The title's levels joined by " / ".
    QString oneLineTitle(int column) const;
    static QString formatNumber(const QVariant &value, int decimals, const QLocale &locale);
    // Whether a value holds a number of any width (ints, floating point).
    static bool isNumberType(const QVariant &value);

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
    void resolveColumns();
    void beginChange();
    void endChange();
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void onHeaderDataChanged(Qt::Orientation orientation, int first, int last);

    QList<GridColumn> m_columns;
    std::vector<int> m_sourceColumn;
    QLocale m_locale;
    bool m_readOnly = false;
    std::function<bool(int, int)> m_editFilter;
    int m_groupTextColumn = 0;
    bool m_changing = false;
    QList<QMetaObject::Connection> m_connections;
};
