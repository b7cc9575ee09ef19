#pragma once
// A data-entry grid over any flat model: the owner's columns with titles of several levels,
// frozen leading columns, footer rows, group rows, row numbers, a hook that paints cells and
// editing straight into the model. "Source row" always means a row of the owner's model;
// "column" an index into the list given to setColumns().
#include "GridModel.h"
#include "GroupingProxy.h"

#include <QFrame>

#include <functional>
#include <memory>

class QKeyEvent;
class QTableView;
class DataGridPrivate;

class DataGrid : public QFrame {
    Q_OBJECT
public:
    struct CellState {
        bool currentRow = false;
        bool focusedCell = false; // the current cell
        bool gridHasFocus = false;
    };
    // A valid colour is used as it is, current row or not; an invalid one draws the cell as
    // usual (the column's background or the grid's, tinted in the current row).
    using CellBackground = std::function<QColor(int sourceRow, int column, const CellState &state)>;
    using CanEdit = std::function<bool(int sourceRow, int column)>;
    // Returns true when it has dealt with the key.
    using KeyHandler = std::function<bool(QKeyEvent *event)>;
    using GroupRowText = GroupingProxy::TextFunction;
    static constexpr int MaxFooterRows = 6;
    static constexpr int RowHeight = 22;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const;

    void setColumns(const QList<GridColumn> &columns);
    QList<GridColumn> columns() const;
    // The first column showing this field (letter case ignored), or -1.
    int columnIndex(const QString &field) const;
    // Columns 0..n-1 stay in place while the rest scroll; n counts hidden columns too.
    void setFrozenColumnCount(int n);
    int frozenColumnCount() const;

    void setFooterRowCount(int rows); // 0..MaxFooterRows
    int footerRowCount() const;
    void setFooterText(int column, int row, const QString &text);
    QString footerText(int column, int row) const;
    void setFooterRowBold(int row, bool bold);
    bool isFooterRowBold(int row) const;
    void setFooterBackground(const QColor &color);
    void setFootersVisible(bool visible);
    bool footersVisible() const;
    // A footer cell in footer-strip coordinates, under its column as it is now scrolled and
    // sized; empty for hidden columns. Parts may lie outside what can be seen.
    QRect footerCellRect(int column, int row) const;
    QWidget *footerWidget() const;

    void setGroupFields(const QStringList &fields); // up to two levels, outer first
    void setGroupingActive(bool active);
    bool isGroupingActive() const;
    void setGroupRowText(GroupRowText text);
    void setGroupLevelColors(const QList<QColor> &colors);
    GroupingProxy *groupingProxy() const;

    void setGridBackground(const QColor &color);
    QColor gridBackground() const;
    void setCellBackground(CellBackground paint);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setCanEdit(CanEdit canEdit);
    // Called before the grid handles a key press.
    void setKeyHandler(KeyHandler handler);

    // -1 for group rows and invalid indexes.
    int sourceRow(const QModelIndex &viewIndex) const;
    // Invalid when the row does not exist; expands the groups that hide it.
    QModelIndex viewIndex(int sourceRow, int column);
    int currentSourceRow() const;
    // True while a cell's editor is open (in either part of the grid).
    bool isEditing() const;
    int currentColumn() const;
    void setCurrentCell(int sourceRow, int column);

    QTableView *tableView() const;
    QTableView *frozenView() const;

signals:
    void currentCellChanged(int sourceRow, int column, int previousSourceRow, int previousColumn);
    void columnEntered(int column);
    void columnExited(int column);
    // sourceRow is -1 below the last row and on group rows.
    void cellDoubleClicked(int sourceRow, int column);
    void cellClicked(int sourceRow, int column);
    void buttonClicked(int sourceRow);
    // An editor was closed with Enter, or by moving to another row, after handing its text to
    // the model: the owner stores the row now, so whatever depends on it is up to date at once.
    void editSubmitted();
    // A key that would have typed into the current cell was refused: the cell cannot be edited.
    // The owner says why, since only it knows.
    void readOnlyCellTyped(int sourceRow, int column);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class DataGridPrivate;
    std::unique_ptr<DataGridPrivate> d;
};
