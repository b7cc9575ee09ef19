/*
 * Binds a DataGrid to a WasteTable model for one waste table, quarterly or yearly by the table's
 * kind, and carries the user's work on it: keys, double clicks, footers with totals, grouping,
 * cell colors and read-only notes. setUp must run once before use. It maps grid columns to model
 * columns, sets up footers, groups and colors, installs the key filter and context menus, creates
 * the undo history and find line, and connects the table's signals so that totals, grouping and
 * the read-only state follow every read and store. Keys and double clicks run inside the error
 * boundary and call the same methods as the ribbon commands.
 */
#include "tables/WasteGrid.h"

#include "DataGrid.h"
#include "Selection.h"
#include "common/ErrorBoundary.h"
#include "tables/FindLine.h"
#include "tables/TableHistory.h"
#include "tables/WasteGridLook.h"

#include <QAbstractItemDelegate>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>

using namespace balance;

namespace {
// kWholeOrg tints every cell while the table shows the whole organization. The reds mark cells the
// table flags as impossible, the lighter one on the current row's other cells while the grid has
// focus.
const QColor kWholeOrg(204, 224, 247);
const QColor kRed(255, 128, 128);
const QColor kLightRed(255, 153, 153);
} // namespace

// The grid is the QObject parent, so this helper is deleted with it. Nothing is connected here;
// that is left to setUp.
WasteGrid::WasteGrid(Env &env, Databases &databases, Selection &selection, DataGrid *grid,
                     QWidget *dialogParent, WasteTable &table, Columns columns)
    : QObject(grid), m_env(env), m_databases(databases), m_grid(grid), m_sel(selection),
      m_dialogParent(dialogParent), m_table(table), m_columns(columns) {}

void WasteGrid::setUp(const QList<GridColumn> &columns, int frozenColumns, const QString &withoutObject) {
    m_grid->setColumns(columns);
    for (const GridColumn &c : columns) {
        // m_modelColumn gets one entry per grid column, in grid order: the model column whose
        // header equals the field regardless of case, or -1 for a column with no field or no
        // match. For example, field "Name" against model header "NAME" at column 3 gives 3.
        int found = -1;
        for (int i = 0; !c.field.isEmpty() && i < m_table.columnCount() && found < 0; ++i)
            if (m_table.headerData(i, Qt::Horizontal).toString().compare(c.field, Qt::CaseInsensitive) == 0)
                found = i;
        m_modelColumn.push_back(found);
    }
    m_grid->setGridBackground(wastegrid::kGridBackground);
    m_grid->setFrozenColumnCount(frozenColumns);
    // Six footer rows, matching the six label rows and the six rows of totals written by
    // showTotals; the last row (5) is bold.
    m_grid->setFooterRowCount(6);
    m_grid->setFooterBackground(wastegrid::kComputed);
    m_grid->setFooterRowBold(5, true);
    for (int row = 0; row < 6; ++row)
        m_grid->setFooterText(m_columns.name, row, wastegrid::footerLabels()[row]);
    // Rows group first by object name, through the model header of the object name column, then by
    // danger class.
    m_grid->setGroupFields({m_table.headerData(m_table.objectNameColumn(), Qt::Horizontal).toString(),
                            QStringLiteral("DANGERCLASS")});
    m_grid->setGroupLevelColors(wastegrid::kGroupColors);
    m_grid->setGroupRowText([withoutObject](int level, const QVariant &value, int count) {
        return wastegrid::groupRowText(level, value, count, withoutObject);
    });
    m_grid->setCellBackground([this](int row, int column, const DataGrid::CellState &s) {
        // The lighter shade applies to the current row's other cells only while the grid has
        // focus, so the focused cell itself keeps the full red.
        return cellBackground(row, column, s.currentRow && !s.focusedCell && s.gridHasFocus);
    });
    m_grid->tableView()->installEventFilter(this);
    m_grid->frozenView()->installEventFilter(this);
    // Rectangles of cells and whole rows are selected for copying, as in a spreadsheet.
    for (QTableView *view : {m_grid->tableView(), m_grid->frozenView()}) {
        view->setSelectionMode(QAbstractItemView::ContiguousSelection);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint &at) { showContextMenu(view->viewport()->mapToGlobal(at)); });
    }
    m_history = new TableHistory(
        m_table,
        [this] {
            // The history's keys are organization, year and then the quarter for a quarterly table
            // or the object for a yearly one; when these differ after a read, the history drops
            // its steps.
            return QList<int>{m_sel.orgId(), m_sel.yearId(),
                              m_table.kind() == wasteform::TableKind::Quarter ? m_sel.quarter()
                                                                              : m_sel.objectId()};
        },
        this);
    m_find = new FindLine(m_grid);
    connect(m_find, &FindLine::nextWanted, this,
            [this] { guarded(m_env, m_dialogParent, [this] { findNext(); }); });
    // Closing the find line gives focus back to the main view, where keys pass through the filter
    // again.
    connect(m_find, &FindLine::closed, m_grid->tableView(), [this] { m_grid->tableView()->setFocus(); });
    connect(m_grid, &DataGrid::cellDoubleClicked, this, [this](int row, int column) {
        guarded(m_env, m_dialogParent, [&] { replaceWasteAt(row, column); });
    });
    connect(m_grid, &DataGrid::readOnlyCellTyped, this, &WasteGrid::explainRefusal);
    connect(&m_table, &WasteTable::storeFailed, this,
            [this](const StoreResult &result) { showStoreFailure(m_env, m_dialogParent, result); });
    // A stored value comes back as totals straight from the table; a failing totals statement
    // ends in the error box here: nothing is thrown through a signal.
    connect(&m_table, &WasteTable::totalsChanged, this,
            guardedSlot(m_env, m_dialogParent, [this] { updateFooters(); }));
    connect(&m_table, &WasteTable::refreshed, this, &WasteGrid::followTable);
    // Groups appear with the first row of an empty table and go with its last.
    auto groupRows = [this] { m_grid->setGroupingActive(m_groupsOn && !m_table.isEmpty()); };
    connect(&m_table, &WasteTable::rowStored, this, groupRows);
    connect(&m_table, &WasteTable::rowRemoved, this, groupRows);
    // Rows another workstation added or deleted come in and go without a store here.
    connect(&m_table, &QAbstractItemModel::rowsInserted, this, groupRows);
    connect(&m_table, &QAbstractItemModel::rowsRemoved, this, groupRows);
    // A change stored elsewhere never replaces what is being typed: the row being edited is left
    // as it is, and read again once its editor closes (after its own store, which reports a
    // conflict as any store does).
    m_table.setEditedRow([this] { return m_grid->isEditing() ? m_grid->currentSourceRow() : -1; });
    for (QTableView *view : {m_grid->tableView(), m_grid->frozenView()})
        connect(view->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
            // Queued so that the check runs only after the editor has finished closing. If the
            // user has opened another editor by then, the read is left to that editor's own close.
            QMetaObject::invokeMethod(this,
                                      guardedSlot(m_env, m_dialogParent,
                                                  [this] {
                                                      if (m_table.staleEditedRow() && !m_grid->isEditing())
                                                          m_table.readAgain();
                                                  }),
                                      Qt::QueuedConnection);
        });
    // Footers start at zero; the model is set last, once columns, footers and every connection are
    // in place.
    resetFooters();
    m_grid->setModel(&m_table);
}

void WasteGrid::followTable() {
    // A view of the whole organization cannot be edited; typing into it ends in explainRefusal.
    m_grid->setReadOnly(m_table.wholeView());
    m_grid->setGroupingActive(m_groupsOn && !m_table.isEmpty());
    // The rows just read are what the totals statement would add up: no second scan.
    if (m_table.isOpen())
        showTotals(m_table.shownTotals());
    else
        resetFooters();
}

void WasteGrid::applyLook(bool showSum, bool showGroup, bool lockColumn, int frozenColumns) {
    m_grid->setFootersVisible(showSum);
    if (showSum) updateFooters();
    // With columns unlocked, no column is frozen; frozenColumns counts only when lockColumn is
    // set.
    m_grid->setFrozenColumnCount(lockColumn ? frozenColumns : 0);
    m_groupsOn = showGroup;
    m_grid->setGroupingActive(m_groupsOn && !m_table.isEmpty());
}

void WasteGrid::resetFooters() {
    showTotals(zeroTotals(m_table.form()));
}

void WasteGrid::showTotals(const ClassTotals &totals) {
    // Footer row r takes totals[r], and graph g goes to grid column firstGraph + g. A form of 10
    // graphs thus fills 6 × 10 footer cells.
    for (int row = 0; row < 6; ++row)
        for (int g = 0; g < m_table.form().size(); ++g)
            m_grid->setFooterText(m_columns.firstGraph + g, row, totalText(totals[size_t(row)].value(g)));
}

void WasteGrid::updateFooters() {
    // A closed table leaves the footers as they are; followTable has already reset them to zero.
    if (!m_table.isOpen()) return;
    // The table holds every row of its view as stored, so the footers add up the rows shown:
    // after a store the grouped statement would cost more than the store itself.
    showTotals(m_table.shownTotals());
}

QColor WasteGrid::cellBackground(int sourceRow, int column, bool lighter) const {
    if (m_table.wholeView()) return kWholeOrg;
    const int modelColumn =
        column >= 0 && column < int(m_modelColumn.size()) ? m_modelColumn[size_t(column)] : -1;
    // A column with no model column, or a row outside the table, gets no color of its own.
    if (modelColumn < 0 || sourceRow < 0 || sourceRow >= m_table.count()) return {};
    if (m_table.index(sourceRow, modelColumn).data(WasteTable::ImpossibleRole).toBool())
        return lighter ? kLightRed : kRed;
    return {};
}

void WasteGrid::explainRefusal(int sourceRow, int column) {
    const int modelColumn =
        column >= 0 && column < int(m_modelColumn.size()) ? m_modelColumn[size_t(column)] : -1;
    using Reason = WasteTable::ReadOnlyReason;
    // A cell that maps to a model column takes its reason from the table. Without one, the reason
    // is WholeOrganization in a whole-organization view and Other otherwise.
    const Reason reason =
        modelColumn >= 0 && sourceRow >= 0
            ? Reason(m_table.index(sourceRow, modelColumn).data(WasteTable::ReadOnlyReasonRole).toInt())
            : (m_table.wholeView() ? Reason::WholeOrganization : Reason::Other);
    // One-based graph number for the note: a graphOfColumn of 0 gives graph 1.
    const int graph = m_table.graphOfColumn(modelColumn) + 1;
    wastegrid::CellKind kind = wastegrid::CellKind::Other;
    switch (reason) {
    case Reason::Catalogue:
        kind = wastegrid::CellKind::Catalogue;
        break;
    case Reason::Class:
        kind = wastegrid::CellKind::Class;
        break;
    // Computed and carried-over cells both read as quantity cells in the note.
    case Reason::Computed:
    case Reason::CarriedOver:
        kind = wastegrid::CellKind::Quantity;
        break;
    default:
        break;
    }
    m_sel.postNotice(wastegrid::readOnlyNote(kind, graph, m_table.kind() == wasteform::TableKind::Quarter,
                                             reason == Reason::WholeOrganization));
}

bool WasteGrid::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress &&
        (watched == m_grid->tableView() || watched == m_grid->frozenView())) {
        // Every key that may store a row or open a window runs inside the error boundary.
        bool handled = true;
        // handled starts true, so a key whose handling ends in the error boundary is still taken
        // from the view rather than passed on to it.
        guarded(m_env, m_dialogParent, [&] { handled = handleKey(static_cast<QKeyEvent *>(event)); });
        return handled;
    }
    return QObject::eventFilter(watched, event);
}

bool WasteGrid::handleKey(QKeyEvent *event) {
    // Rows are added and deleted from the keyboard by the same commands as from the ribbon.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_F5 && modifiers == Qt::NoModifier) {
        refresh();
        return true;
    }
    if (event->key() == Qt::Key_Insert && modifiers == Qt::NoModifier) {
        addWaste();
        return true;
    }
    if (event->key() == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
        deleteWaste();
        return true;
    }
    if (event->key() == Qt::Key_F3 && modifiers == Qt::NoModifier) {
        findNext();
        return true;
    }
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return true;
    }
    if (event->key() == Qt::Key_V && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        paste(true);
        return true;
    }
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return true;
    }
    // Ctrl+Y is taken besides whatever the platform's Redo sequence is.
    if (event->matches(QKeySequence::Redo) ||
        (event->key() == Qt::Key_Y && modifiers == Qt::ControlModifier)) {
        redo();
        return true;
    }
    if (event->matches(QKeySequence::Find)) {
        showFind();
        return true;
    }
    // Enter on the name or code column opens the waste picker instead of editing. On other columns
    // it falls through to the view.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_grid->currentColumn() >= 0) {
        const int column = m_grid->currentColumn();
        if (column == m_columns.name || column == m_columns.code) {
            replaceWasteAt(m_grid->currentSourceRow(), column);
            return true;
        }
    }
    // Keys not taken here reach the view, which edits and moves as usual.
    return false;
}

bool WasteGrid::requireYear() {
    if (m_sel.hasYear()) return true;
    m_env.message(m_dialogParent, QStringLiteral("Не выбран год отчетности."), QStringLiteral("Ошибка"),
                  QMessageBox::Warning);
    return false;
}

int WasteGrid::currentRow() const {
    const int row = m_grid->currentSourceRow();
    // Right after opening the cursor stands on the first row.
    return row >= 0 ? row : (m_table.isEmpty() ? -1 : 0);
}

void WasteGrid::deleteWaste() {
    if (!requireYear() || !mayChange()) return;
    // Nothing to delete on a closed or empty table; this check comes before the question, so no
    // question is asked then.
    if (!m_table.isOpen() || m_table.isEmpty()) return;
    const int row = currentRow();
    if (m_env.question(m_dialogParent, QStringLiteral("Удалить вещество?"), QStringLiteral("Сообщение"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The removal's result goes to showStoreFailure, which reports any refusal, a conflict
    // included.
    showStoreFailure(m_env, m_dialogParent, m_table.remove(row));
}

void WasteGrid::replaceWasteAt(int sourceRow, int column) {
    if (column != m_columns.name && column != m_columns.code) return;
    if (!m_table.isOpen() || !mayChange()) return;
    // Below the last row: nothing, except on an empty table, whose first row is made this way.
    if (sourceRow < 0 && !m_table.isEmpty()) return;
    showPicker(true, sourceRow);
}

void WasteGrid::refresh() {
    if (!requireYear()) return;
    const int row = m_grid->currentSourceRow();
    const int column = std::max(0, m_grid->currentColumn());
    // The current row is remembered by its key, not its position, since reopening may add or drop
    // rows above it; 0 means no row.
    const int key = row >= 0 && row < m_table.count() ? m_table.row(row).id : 0;
    reopen();
    const int back = key != 0 ? m_table.rowOfId(key) : -1;
    // If the row is gone after the read, for instance deleted at another workstation, the cursor
    // stays where reopening put it.
    if (back >= 0) m_grid->setCurrentCell(back, column);
}
