/*
 * Shows the selection's quarterly table in a DataGrid through the WasteGrid base. gridColumns lays
 * out the columns and the constructor hands them to setUp. Commands that change the quarter write
 * to the data connection and then have the selection reopen the quarter. Adding or replacing waste
 * opens a QuarterCatalogueDialog through runPicker, and a single click on an editable cell starts
 * editing at once.
 */
#include "tables/QuarterGrid.h"

#include "DataGrid.h"
#include "Databases.h"
#include "Selection.h"
#include "common/ErrorBoundary.h"
#include "tables/QuarterCatalogueDialog.h"
#include "tables/TableHistory.h"
#include "tables/WasteGridLook.h"

#include <QLineEdit>
#include <QTableView>

using namespace balance;

namespace {
// Columns of the grid before the quantities.
enum Column { Key, Quarter, ObjectNV, Org, Year, Name, Fkko, DangerClass, FirstGraph };

// The order must match Column: five hidden keys (0–4), three catalogue columns (5–7), then one
// quantity column per graph from FirstGraph = 8, then three hidden link keys. Example: a
// three-graph form puts the quantities at 8–10 and ID_OBJECTNV at 11.
QList<GridColumn> gridColumns(const wasteform::Form &form) {
    QList<GridColumn> columns;
    auto hidden = [](const char *field, const QString &title = {}) {
        GridColumn c;
        c.field = QLatin1String(field);
        c.title = title;
        c.visible = false;
        return c;
    };
    GridColumn objectNV = hidden("OBJECTNV", QStringLiteral("Объект НВ"));
    objectNV.width = 179;
    columns << hidden("_ID_2TPQ") << hidden("QUARTER", QStringLiteral("Квартал")) << objectNV
            << hidden("ID_ORG") << hidden("ID_YEAR");
    columns << wastegrid::catalogueColumns(form);
    for (int index = 0; index < form.size(); ++index) {
        GridColumn g = wastegrid::quantityColumn(form, index, wasteform::TableKind::Quarter);
        // Graph 1 comes from the previous period, never from typing.
        if (index == 0) g.readOnly = true;
        columns << g;
    }
    columns << hidden("ID_OBJECTNV") << hidden("ID_ROW") << hidden("ID_DANGERGROUP");
    return columns;
}
} // namespace

// The base gets the quarterly table and the Name, Fkko, DangerClass and FirstGraph indexes; the 8
// passed to setUp equals FirstGraph.
QuarterGrid::QuarterGrid(Env &env, Databases &databases, Selection &selection, DataGrid *grid,
                         QWidget *dialogParent)
    : WasteGrid(env, databases, selection, grid, dialogParent, selection.quarterTable(),
                {Name, Fkko, DangerClass, FirstGraph}) {
    // By default the picker runs modally; tests assign another runPicker.
    runPicker = [](QuarterCatalogueDialog &picker) { picker.exec(); };
    setUp(gridColumns(table().form()), 8, QStringLiteral("(без объекта НВ)"));
    connect(m_grid, &DataGrid::cellClicked, this, [this](int row, int column) {
        guarded(m_env, m_dialogParent, [&] { editClickedCell(row, column); });
    });
}

QuarterTable &QuarterGrid::table() const {
    return m_sel.quarterTable();
}

QString QuarterGrid::totalText(double value) const {
    return formatQuarterTotal(value);
}

// Six footer rows per quantity column: graph 1's column stays blank, the others show "0".
void QuarterGrid::resetFooters() {
    for (int row = 0; row < 6; ++row)
        for (int g = 0; g < m_table.form().size(); ++g)
            m_grid->setFooterText(FirstGraph + g, row, g == 0 ? QString() : QStringLiteral("0"));
}

// Ignores clicks outside the columns, on columns without a field and on cells that are not
// editable. The index is opened in the frozen view when the column lies inside the frozen columns,
// otherwise in the main view, because only the view showing the column can edit it.
void QuarterGrid::editClickedCell(int sourceRow, int column) {
    // A click on a cell opens its editor with the whole value selected: typing replaces it.
    if (sourceRow < 0 || column < 0 || column >= m_grid->columns().size() ||
        m_grid->columns()[column].field.isEmpty())
        return;
    const QModelIndex index = m_grid->viewIndex(sourceRow, column);
    if (!index.isValid() || !index.flags().testFlag(Qt::ItemIsEditable)) return;
    QTableView *view = column < m_grid->frozenColumnCount() ? m_grid->frozenView() : m_grid->tableView();
    view->edit(index);
    // Only a line-edit editor gets its text selected.
    if (auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index))) editor->selectAll();
}

void QuarterGrid::applySettings(const UserSettings &settings) {
    // The 8 is FirstGraph, as in setUp.
    applyLook(settings.quarters.showSum, settings.quarters.showGroup, settings.quarters.lockColumn, 8);
}

// The picker is built per call on the stack with the selection's organisation, year and quarter;
// replace chooses Replace or Add mode and sourceRow is the row it works on.
void QuarterGrid::showPicker(bool replace, int sourceRow) {
    QuarterCatalogueDialog picker(m_env, m_databases, YearSelection{m_sel.orgId(), m_sel.yearId(), 0},
                                  m_sel.quarter(), table(), m_dialogParent);
    picker.setMode(replace ? CatalogueDialog::Mode::Replace : CatalogueDialog::Mode::Add);
    picker.setRow(sourceRow);
    runPicker(picker);
}

void QuarterGrid::addWaste() {
    if (!requireYear()) return;
    showPicker(false, currentRow());
}

void QuarterGrid::clearTable() {
    if (!requireYear()) return;
    // Cancel is the default button; nothing is cleared unless the user answers Ok.
    if (m_env.question(m_dialogParent, QStringLiteral("Очистить таблицу за текущий квартал?"),
                       QStringLiteral("Сообщение"), QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    quarters::clear(m_databases.dataConnection(), m_sel.yearId(), m_sel.quarter());
    // The steps of the history speak of rows that are gone.
    history().clear();
    // The selection reopens the quarter, as after every change here.
    m_sel.reopenQuarter();
}

void QuarterGrid::reopen() {
    m_sel.reopenQuarter();
}
