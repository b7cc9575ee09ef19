// The grid as assistive tools see it: a table of the columns the user sees. Qt's own table
// interface offers every column of the model, so a screen reader read the hidden key columns
// ("4, 1, 1") before each row's first shown cell. Here a table column is a shown column in
// the order on screen; children are the column titles, then the cells row by row.
#include "DataGrid_p.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QWindow>

namespace {

// Walks the header in on-screen order, maps each place to its model column and skips hidden ones;
// a position in this list is the table column number used throughout. Example: five model columns,
// 0 and 1 hidden, 2 and 3 swapped on screen gives {3, 2, 4}. The column >= 0 test drops places
// that logicalIndex cannot map.
QList<int> shownColumns(const QTableView *view) {
    QList<int> columns;
    const QHeaderView *header = view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column >= 0 && !view->isColumnHidden(column)) columns << column;
    }
    return columns;
}

// Only the top-left corner is mapped to the screen; the size is kept.
QRect globalRect(const QWidget *widget, QRect local) {
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// A title or a cell: no children of its own, the grid's table as parent.
class LeafAccessible : public QAccessibleInterface {
public:
    // The view is held through a QPointer, so once the view is destroyed, window() returns null
    // and the isValid checks in subclasses fail instead of reaching a dead widget. object() is
    // null because a leaf has no QObject of its own; it is known only by the id it gets when
    // registered.
    explicit LeafAccessible(QTableView *view) : m_view(view) {}
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

protected:
    QPointer<QTableView> m_view;
};

// One column title.
class HeaderCellAccessible : public LeafAccessible {
public:
    HeaderCellAccessible(QTableView *view, int column) : LeafAccessible(view), m_column(column) {}
    // A title becomes invalid when its view is gone or its column is hidden; text and rect are
    // then empty.
    bool isValid() const override { return m_view && !m_view->isColumnHidden(m_column); }
    // Only Name is answered: the header's AccessibleTextRole if set, otherwise its display text.
    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name) return {};
        const QAbstractItemModel *m = m_view->model();
        const QString spoken = m->headerData(m_column, Qt::Horizontal, Qt::AccessibleTextRole).toString();
        return spoken.isEmpty() ? m->headerData(m_column, Qt::Horizontal).toString() : spoken;
    }
    void setText(QAccessible::Text, const QString &) override {}
    // The x position comes from the section's place in the header as scrolled, the height is the
    // whole header's, and the result is mapped to the screen from the header widget.
    QRect rect() const override {
        if (!isValid()) return {};
        const QHeaderView *h = m_view->horizontalHeader();
        return globalRect(
            h, QRect(h->sectionViewportPosition(m_column), 0, h->sectionSize(m_column), h->height()));
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override {
        QAccessible::State s;
        // A title reads as invisible when the whole header is hidden as well as when it is
        // invalid.
        s.invisible = !isValid() || m_view->horizontalHeader()->isHidden();
        return s;
    }
    int column() const { return m_column; }

private:
    int m_column;
};

// Declared ahead because CellAccessible::columnHeaderCells, defined after this class, casts its
// parent to it.
class GridTableAccessible;

// One cell; its column is the model's column, its place in the table the shown column's.
class CellAccessible : public LeafAccessible,
                       public QAccessibleTableCellInterface,
                       public QAccessibleActionInterface {
public:
    // The index is kept as a QPersistentModelIndex, so it follows its row through model changes
    // and becomes invalid when the row is removed, which makes isValid false.
    CellAccessible(QTableView *view, const QModelIndex &index) : LeafAccessible(view), m_index(index) {}
    bool isValid() const override {
        return m_view && m_index.isValid() && !m_view->isColumnHidden(m_index.column());
    }
    // Name prefers AccessibleTextRole and falls back to the display text; Description reads
    // AccessibleDescriptionRole; other kinds are empty.
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        if (t == QAccessible::Name) {
            const QString spoken = m_index.data(Qt::AccessibleTextRole).toString();
            return spoken.isEmpty() ? m_index.data().toString() : spoken;
        }
        if (t == QAccessible::Description) return m_index.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    // Only Name or Value can be set, and only on a cell the model flags as editable; the text goes
    // straight to the model's setData with the default role, without passing through the grid's
    // delegate.
    void setText(QAccessible::Text t, const QString &text) override {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value)) return;
        if (m_index.flags() & Qt::ItemIsEditable) m_view->model()->setData(m_index, text);
    }
    QRect rect() const override {
        if (!isValid()) return {};
        return globalRect(m_view->viewport(), m_view->visualRect(m_index));
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    // Invisible and offscreen are set together when the cell's rectangle misses the viewport.
    // Focused needs the view to have focus as well as the cell to be current, while active only
    // needs the cell to be current.
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QRect shown = m_view->visualRect(m_index);
        s.invisible = !shown.intersects(m_view->viewport()->rect());
        s.offscreen = s.invisible;
        s.focusable = true;
        s.selectable = true;
        s.selected = isSelected();
        s.focused = m_view->hasFocus() && m_view->currentIndex() == m_index;
        s.active = m_view->currentIndex() == m_index;
        if (m_index.flags() & Qt::ItemIsEditable)
            s.editable = true;
        else
            s.readOnly = true;
        return s;
    }
    // Only the table-cell and action interfaces are offered; any other type gives null.
    void *interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface *>(this);
        if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    bool isSelected() const override {
        return isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    // The place among the shown columns, not the model column: with shown columns {3, 2, 4}, a
    // cell in model column 2 reports 1, and a hidden column gives -1.
    int columnIndex() const override {
        return isValid() ? int(shownColumns(m_view).indexOf(m_index.column())) : -1;
    }
    int rowIndex() const override { return isValid() ? m_index.row() : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    // The table is the parent, which is the view's own accessible interface.
    QAccessibleInterface *table() const override { return LeafAccessible::parent(); }

    // The only action moves focus to the view and makes this cell current, which leads to
    // GridView::currentChanged announcing it.
    QStringList actionNames() const override { return {setFocusAction()}; }
    void doAction(const QString &name) override {
        if (name == setFocusAction() && isValid()) {
            m_view->setFocus();
            m_view->setCurrentIndex(m_index);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    QModelIndex index() const { return m_index; }

private:
    QPersistentModelIndex m_index;
};

// Children are numbered with the titles first: for n shown columns, title k is child k and the
// cell in row r at shown place c is child (r + 1) * n + c. Every method below keeps to this
// numbering.
class GridTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridTableAccessible(QTableView *view) : QAccessibleWidget(view, QAccessible::Table) {}
    // Deletes the title and cell interfaces this table registered.
    ~GridTableAccessible() override { forgetChildren(); }

    QTableView *view() const { return static_cast<QTableView *>(object()); }

    void *interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // Example: 3 shown columns and 10 rows give 3 + 30 = 33 children.
    int childCount() const override {
        const int columns = columnCount();
        return columns + rowCount() * columns;
    }
    // The inverse of the numbering. Example: with 3 shown columns, child 7 is row (7 - 3) / 3 = 1
    // and shown place (7 - 3) % 3 = 1. An empty column list returns null before any division by
    // its size, and so do negative numbers and rows past the last.
    QAccessibleInterface *child(int index) const override {
        const QList<int> columns = shownColumns(view());
        if (index < 0 || columns.isEmpty()) return nullptr;
        if (index < columns.size()) return headerCell(columns[index]);
        const int row = int((index - columns.size()) / columns.size());
        if (row >= rowCount()) return nullptr;
        return cell(view()->model()->index(row, columns[(index - columns.size()) % columns.size()]));
    }
    // Titles and cells are told apart by their class. A title answers its shown place, which is -1
    // once hidden; a cell answers (row + 1) * n + place, and -1 when invalid.
    int indexOfChild(const QAccessibleInterface *child) const override {
        const QList<int> columns = shownColumns(view());
        if (const auto *h = dynamic_cast<const HeaderCellAccessible *>(child))
            return int(columns.indexOf(h->column()));
        const auto *c = dynamic_cast<const CellAccessible *>(child);
        if (!c || !c->isValid()) return -1;
        return int((c->index().row() + 1) * columns.size() + columns.indexOf(c->index().column()));
    }
    // Hit-testing finds cells only, never titles; a point over a hidden column or outside every
    // cell gives null.
    QAccessibleInterface *childAt(int x, int y) const override {
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(at);
        if (!index.isValid() || view()->isColumnHidden(index.column())) return nullptr;
        return cell(index);
    }
    // The current cell is the focus child; there is none when no cell is current or its column is
    // hidden.
    QAccessibleInterface *focusChild() const override {
        const QModelIndex current = view()->currentIndex();
        if (!current.isValid() || view()->isColumnHidden(current.column())) return nullptr;
        return cell(current);
    }

    // The child number of a cell, as focus and selection events name it.
    int childIndex(const QModelIndex &index) const {
        const QList<int> columns = shownColumns(view());
        const qsizetype at = columns.indexOf(index.column());
        return at < 0 ? -1 : int((index.row() + 1) * columns.size() + at);
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    // column is a shown place, translated to its model column before the cell is looked up.
    QAccessibleInterface *cellAt(int row, int column) const override {
        const QList<int> columns = shownColumns(view());
        if (row < 0 || row >= rowCount() || column < 0 || column >= columns.size()) return nullptr;
        return cell(view()->model()->index(row, columns[column]));
    }
    QString columnDescription(int column) const override {
        const QList<int> columns = shownColumns(view());
        if (column < 0 || column >= columns.size()) return {};
        return view()->model()->headerData(columns[column], Qt::Horizontal).toString();
    }
    QString rowDescription(int row) const override {
        return view()->model() ? view()->model()->headerData(row, Qt::Vertical).toString() : QString();
    }
    // Both counts are 0 while the view has no model.
    int columnCount() const override { return view()->model() ? int(shownColumns(view()).size()) : 0; }
    int rowCount() const override { return view()->model() ? view()->model()->rowCount() : 0; }

    // Counts only selected cells in shown columns, through selectedIndexes below.
    int selectedCellCount() const override { return int(selectedIndexes().size()); }
    QList<QAccessibleInterface *> selectedCells() const override {
        QList<QAccessibleInterface *> cells;
        for (const QModelIndex &index : selectedIndexes())
            cells << cell(index);
        return cells;
    }
    // The grid selects single cells; whole rows and columns are never selected.
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    // Leaving the cache alone on DataChanged keeps the same interface objects for cells whose text
    // changed. Any other change deletes every cached title and cell, so the next request builds
    // new ones under the new numbering.
    void modelChange(QAccessibleTableModelChangeEvent *event) override {
        // Cells follow their rows; only a changed shape renumbers them.
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) forgetChildren();
    }

private:
    // Selected cells in hidden columns are left out, so assistive tools never see cells the table
    // does not list.
    QModelIndexList selectedIndexes() const {
        QModelIndexList shown;
        if (!view()->selectionModel()) return shown;
        for (const QModelIndex &index : view()->selectionModel()->selectedIndexes())
            if (!view()->isColumnHidden(index.column())) shown << index;
        return shown;
    }
    // One interface per column is registered on first request and its id cached, so every later
    // request returns the same object. The maps are mutable because const query methods fill them.
    QAccessibleInterface *headerCell(int column) const {
        auto it = m_headers.constFind(column);
        if (it == m_headers.cend())
            it = m_headers.insert(
                column, QAccessible::registerAccessibleInterface(new HeaderCellAccessible(view(), column)));
        return QAccessible::accessibleInterface(*it);
    }
    // Cells are cached by row and model column in the same way as titles.
    QAccessibleInterface *cell(const QModelIndex &index) const {
        const QPair<int, int> key(index.row(), index.column());
        auto it = m_cells.constFind(key);
        if (it == m_cells.cend())
            it = m_cells.insert(key,
                                QAccessible::registerAccessibleInterface(new CellAccessible(view(), index)));
        return QAccessible::accessibleInterface(*it);
    }
    // Each registered interface is deleted through QAccessible before the maps are cleared; the
    // destructor and every shape change call this.
    void forgetChildren() {
        for (QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        for (QAccessible::Id id : std::as_const(m_headers))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
        m_headers.clear();
    }

    // Ids of registered cell interfaces, keyed by row and model column.
    mutable QHash<QPair<int, int>, QAccessible::Id> m_cells;
    // Ids of registered title interfaces, keyed by model column.
    mutable QHash<int, QAccessible::Id> m_headers;
};

// A cell's title is found by its shown place, since titles take child numbers 0 to n-1. The result
// is empty when the cell is invalid, its parent is not a grid table, or its column is not shown.
QList<QAccessibleInterface *> CellAccessible::columnHeaderCells() const {
    if (!isValid()) return {};
    auto *table = dynamic_cast<GridTableAccessible *>(parent());
    const int column = columnIndex();
    QAccessibleInterface *title = table && column >= 0 ? table->child(column) : nullptr;
    return title ? QList<QAccessibleInterface *>{title} : QList<QAccessibleInterface *>{};
}

// The grid's parts that Qt's own interfaces would describe wrongly: the views and the footers.
QAccessibleInterface *gridAccessibleFactory(const QString &className, QObject *object) {
    // Grid views get the grid's table; any other object is passed on to footerAccessible.
    if (auto *view = dynamic_cast<GridView *>(object)) return new GridTableAccessible(view);
    return footerAccessible(className, object);
}

} // namespace

// The static flag means repeated calls install the factory only once.
void installGridAccessibility() {
    static bool installed = false;
    if (installed) return;
    QAccessible::installFactory(gridAccessibleFactory);
    installed = true;
}

// The focus event is sent only while accessibility is active and only for a view whose m_frozen is
// false, using the grid table's child number. QAbstractItemView's version is called directly, so
// QTableView's own announcement is skipped.
void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    // QTableView's own version announces the cell under the number of Qt's table, which counts
    // hidden columns; the grid's table does not.
    if (QAccessible::isActive() && current.isValid() && !m_frozen) {
        if (auto *table = dynamic_cast<GridTableAccessible *>(QAccessible::queryAccessibleInterface(this))) {
            if (const int child = table->childIndex(current); child >= 0) {
                QAccessibleEvent event(this, QAccessible::Focus);
                event.setChild(child);
                QAccessible::updateAccessibility(&event);
            }
        }
    }
    QAbstractItemView::currentChanged(current, previous);
}

// Sends at most one event for added and one for removed selection, each naming only the first
// index; an empty set or one whose first cell is in a hidden column sends nothing.
// QAbstractItemView's handler is then called directly, skipping QTableView's.
void GridView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) {
    if (QAccessible::isActive() && !m_frozen) {
        if (auto *table = dynamic_cast<GridTableAccessible *>(QAccessible::queryAccessibleInterface(this))) {
            // Loops over the two sets, pairing each with its event kind.
            for (const auto &[indexes, kind] :
                 {std::pair{selected.indexes(), QAccessible::SelectionAdd},
                  std::pair{deselected.indexes(), QAccessible::SelectionRemove}}) {
                const int child = indexes.isEmpty() ? -1 : table->childIndex(indexes.first());
                if (child < 0) continue;
                QAccessibleEvent event(this, kind);
                event.setChild(child);
                QAccessible::updateAccessibility(&event);
            }
        }
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}
