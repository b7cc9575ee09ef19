// The spreadsheet work of a waste grid: copy, paste, undo and redo, find.
#include "DataGrid.h"
#include "Selection.h"
#include "WasteMatch.h"
#include "common/ErrorBoundary.h"
#include "tables/FindLine.h"
#include "tables/TableHistory.h"
#include "tables/WasteGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMimeData>
#include <QTableView>

#include <set>

namespace {
const QString kMessage = QStringLiteral("Сообщение");

// The grid's columns a copy and a paste go across: those shown, with a field, no buttons.
bool sheetColumn(const GridColumn &c) {
    return c.visible && !c.buttonColumn && !c.field.isEmpty();
}
} // namespace

// Rows and columns are gathered into sorted sets, so the block is every picked column of every
// picked row, even when the selection is ragged. Cells with no source row and non-sheet columns
// are skipped. With nothing selected, the current cell alone is used. titleRows gets 1 when a
// title row leads the block and 0 otherwise.
sheet::Block WasteGrid::selectedBlock(int *titleRows) const {
    QTableView *view = m_grid->tableView();
    const auto *model = qobject_cast<const GridModel *>(view->model());
    const QList<GridColumn> columns = m_grid->columns();
    QModelIndexList selected = view->selectionModel()->selectedIndexes();
    const QModelIndex current = view->selectionModel()->currentIndex();
    if (selected.isEmpty() && current.isValid()) selected << current;
    std::set<int> rows, picked;
    for (const QModelIndex &index : std::as_const(selected)) {
        if (m_grid->sourceRow(index) < 0 || !sheetColumn(columns[index.column()])) continue;
        rows.insert(index.row());
        picked.insert(index.column());
    }
    // Whole rows: every column of each row is selected; they are copied with every column's title.
    bool wholeRows = !rows.empty();
    // Hidden, button and fieldless columns need not be selected; any selected row that lacks a
    // sheet column clears wholeRows for all rows.
    for (const int row : rows)
        for (int c = 0; c < columns.size() && wholeRows; ++c)
            wholeRows = !sheetColumn(columns[c]) || view->selectionModel()->isSelected(model->index(row, c));
    if (wholeRows)
        for (int c = 0; c < columns.size(); ++c)
            if (sheetColumn(columns[c])) picked.insert(c);
    sheet::Block block;
    if (wholeRows && model) {
        QStringList titles;
        for (const int c : picked)
            titles << model->oneLineTitle(c);
        block << titles;
    }
    if (titleRows) *titleRows = int(block.size());
    for (const int row : rows) {
        QStringList cells;
        for (const int c : picked)
            cells << model->index(row, c).data(Qt::DisplayRole).toString();
        block << cells;
    }
    return block;
}

// Table rows in the order the grid shows them; view rows with no source row, or one outside the
// table, are left out.
std::vector<int> WasteGrid::shownRows() const {
    std::vector<int> rows;
    const QAbstractItemModel *view = m_grid->tableView()->model();
    for (int r = 0; view && r < view->rowCount(); ++r) {
        const int source = m_grid->sourceRow(view->index(r, 0));
        if (source >= 0 && source < m_table.count()) rows.push_back(source);
    }
    return rows;
}

void WasteGrid::copySelection() {
    int titles = 0;
    const sheet::Block block = selectedBlock(&titles);
    if (block.isEmpty()) return;
    // The clipboard gets the same block as tab-separated text and as HTML, where the leading title
    // row is marked; the notice counts only data rows.
    auto *data = new QMimeData;
    data->setText(sheet::toTabText(block));
    data->setHtml(sheet::toHtml(block, titles));
    QApplication::clipboard()->setMimeData(data);
    m_sel.postNotice(QStringLiteral("Скопировано строк: %1").arg(block.size() - titles));
}

void WasteGrid::paste(bool asNewRows) {
    pasteText(QApplication::clipboard()->text(), asNewRows);
}

void WasteGrid::pasteText(const QString &text, bool asNewRows) {
    if (!requireYear() || !m_table.isOpen() || !mayChange()) return;
    sheet::Block block = sheet::parse(text);
    const auto *model = qobject_cast<const GridModel *>(m_grid->tableView()->model());
    const QList<GridColumn> columns = m_grid->columns();
    // A copy of whole rows leads with the columns' titles: they are no waste, and the rows go in
    // from the first column, wherever the cursor stands.
    bool wholeRows = false;
    // The first line counts as titles when each of its trimmed cells is blank or equals some
    // column's one-line title, e.g. "Код\tНаименование".
    if (!block.isEmpty() && model) {
        QStringList titles;
        for (int c = 0; c < columns.size(); ++c)
            titles << model->oneLineTitle(c);
        bool allTitles = true;
        for (const QString &cell : std::as_const(block.front()))
            allTitles = allTitles && (cell.trimmed().isEmpty() || titles.contains(cell.trimmed()));
        if (allTitles) block.removeFirst();
        wholeRows = allTitles;
    }
    if (block.isEmpty()) return;
    // Pasting starts at the current column, but falls back to the name column for a whole-row copy
    // or when the cursor is off the grid or on a non-sheet column.
    int start = m_grid->currentColumn();
    if (wholeRows || start < 0 || start >= columns.size() || !sheetColumn(columns[start]))
        start = m_columns.name;
    // The pasted cells go across the columns shown from the current one on.
    std::vector<int> targets;
    // Grid columns become model columns through m_modelColumn, so hidden and button columns take
    // no pasted cell.
    for (int c = start; c < columns.size(); ++c)
        if (sheetColumn(columns[c])) targets.push_back(m_modelColumn[size_t(c)]);
    // The lines go down the rows as the grid shows them (in its groups), from the current one.
    const std::vector<int> shown = shownRows();
    const int current = m_grid->currentSourceRow();
    const auto from = std::find(shown.begin(), shown.end(), current);
    // The rows from the current one to the end of the shown order are the target rows. An empty
    // list is passed when pasting as new rows, when there is no current row, or when the current
    // row is not shown.
    const std::vector<int> rows = asNewRows || current < 0 || from == shown.end()
                                      ? std::vector<int>()
                                      : std::vector<int>(from, shown.end());
    const WasteTable::PasteResult result =
        m_table.paste(rows, targets, block, YearSelection{m_sel.orgId(), m_sel.yearId(), m_sel.objectId()});
    // A failed store is reported first; the count notice appears only when the paste was stored
    // and changed at least one row.
    showStoreFailure(m_env, m_dialogParent, result.result);
    if (result.result.isStored() && result.rowsChanged > 0)
        m_sel.postNotice(QStringLiteral("Вставлено строк: %1").arg(result.rowsChanged));
    if (result.refused.isEmpty()) return;
    QStringList lines;
    // The rows are named by the numbers the grid shows them with, in its order of groups.
    std::vector<int> shownNumbers(size_t(m_table.count()), 0);
    int number = 0;
    for (const int source : shownRows())
        shownNumbers[size_t(source)] = ++number;
    auto shownNumber = [&](int tableRow) {
        return tableRow >= 0 && tableRow < int(shownNumbers.size()) && shownNumbers[size_t(tableRow)] > 0
                   ? shownNumbers[size_t(tableRow)]
                   : tableRow + 1;
    };
    for (const RefusedCell &cell : result.refused) {
        QString where;
        // A graph column is named by its 1-based graph number; the code and class columns are
        // named by themselves; anything else is taken as the name.
        const int graph = m_table.graphOfColumn(cell.column);
        if (graph >= 0)
            where = QStringLiteral("графа %1").arg(graph + 1);
        else if (cell.column == WasteTable::CodeColumn)
            where = QStringLiteral("код ФККО");
        else if (cell.column == WasteTable::ClassColumn)
            where = QStringLiteral("класс опасности");
        else
            where = QStringLiteral("наименование");
        lines << QStringLiteral("Строка %1, %2 («%3»): %4.")
                     .arg(shownNumber(cell.row))
                     .arg(where, cell.text.simplified(), cell.reason);
    }
    // One warning lists every refused cell, headed by how many there are.
    m_env.message(m_dialogParent,
                  QStringLiteral("Не вставлены значения ячеек (%1):\n").arg(lines.size()) +
                      lines.join(QLatin1Char('\n')),
                  kMessage, QMessageBox::Warning);
}

// A stored result says nothing. A record changed elsewhere gets its own warning, and every other
// failure goes to showStoreFailure.
void WasteGrid::tellHistoryRefusal(const StoreResult &result) {
    if (result.isStored()) return;
    if (result.outcome == StoreResult::Outcome::ChangedElsewhere) {
        m_env.message(
            m_dialogParent,
            QStringLiteral("Действие не выполнено: запись изменена или удалена другим пользователем. "
                           "Таблица прочитана заново, история изменений очищена."),
            kMessage, QMessageBox::Warning);
        return;
    }
    showStoreFailure(m_env, m_dialogParent, result);
}

void WasteGrid::undo() {
    // With nothing to undo, only a notice is posted and the history is not touched.
    if (!m_history->canUndo()) {
        m_sel.postNotice(QStringLiteral("Нечего отменять"));
        return;
    }
    tellHistoryRefusal(m_history->undo());
}

void WasteGrid::redo() {
    if (!m_history->canRedo()) {
        m_sel.postNotice(QStringLiteral("Нечего повторять"));
        return;
    }
    tellHistoryRefusal(m_history->redo());
}

void WasteGrid::showFind() {
    m_find->open();
}

void WasteGrid::findNext() {
    const QString query = m_find->text();
    // A blank query reopens the find line instead of searching.
    if (query.trimmed().isEmpty()) {
        showFind();
        return;
    }
    std::vector<int> matches;
    // Matches are collected in table-row order, not in the grid's shown order.
    for (int r = 0; r < m_table.count(); ++r)
        if (wastematch::matches(query, m_table.row(r).code, m_table.row(r).name)) matches.push_back(r);
    if (matches.empty()) {
        m_sel.postNotice(QStringLiteral("Не найдено: «%1»").arg(query.trimmed()));
        return;
    }
    const int current = m_grid->currentSourceRow();
    // The next match is the first one after the current source row, wrapping to the first. With
    // matches [2, 7, 9], current 7 goes to 9 ("3 из 3"), current 9 wraps to 2 ("1 из 3"), and no
    // current row (−1) goes to 2.
    const auto next = std::upper_bound(matches.begin(), matches.end(), current);
    const size_t at = next == matches.end() ? 0 : size_t(next - matches.begin());
    m_grid->setCurrentCell(matches[at], m_columns.name);
    m_sel.postNotice(QStringLiteral("%1 из %2").arg(at + 1).arg(matches.size()));
}

void WasteGrid::showContextMenu(const QPoint &at) {
    QMenu menu;
    // Every menu action runs its work through guarded with the environment and the dialog parent.
    auto add = [&](const QString &text, const QKeySequence &keys, auto work) {
        QAction *action = menu.addAction(text);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, [this, work] { guarded(m_env, m_dialogParent, work); });
        return action;
    };
    add(QStringLiteral("Копировать"), QKeySequence::Copy, [this] { copySelection(); });
    // Both paste entries are disabled for the whole-year view and for a closed table.
    for (const bool asNewRows : {false, true})
        add(asNewRows ? QStringLiteral("Вставить как новые строки") : QStringLiteral("Вставить"),
            asNewRows ? QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V) : QKeySequence(QKeySequence::Paste),
            [this, asNewRows] { paste(asNewRows); })
            ->setEnabled(!m_table.wholeView() && m_table.isOpen());
    menu.addSeparator();
    // Undo and redo are enabled only while the history has something to undo or redo.
    add(QStringLiteral("Отменить"), QKeySequence::Undo, [this] { undo(); })->setEnabled(m_history->canUndo());
    add(QStringLiteral("Повторить"), QKeySequence(Qt::CTRL | Qt::Key_Y), [this] {
        redo();
    })->setEnabled(m_history->canRedo());
    menu.addSeparator();
    add(QStringLiteral("Найти"), QKeySequence::Find, [this] { showFind(); });
    // exec blocks until the menu closes; the menu and its actions live on the stack and go away
    // when this method returns.
    menu.exec(at);
}
