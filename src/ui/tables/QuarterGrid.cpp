#include "tables/QuarterGrid.h"

#include "DataGrid.h"
#include "Databases.h"
#include "Selection.h"
#include "common/ErrorBoundary.h"
#include "tables/QuarterCatalogueDialog.h"
#include "tables/WasteGridLook.h"

#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

using namespace balance;

namespace {
const QString kError = QStringLiteral("Ошибка");
const QString kObjectNV = QStringLiteral("OBJECTNV");

// Columns of the grid before the fifteen quantities.
enum Column { Key, Quarter, ObjectNV, Org, Year, Name, Fkko, DangerClass, FirstGraph };
} // namespace

QuarterGrid::QuarterGrid(Env &env, Databases &databases, Selection &selection, DataGrid *grid,
                         QWidget *dialogParent)
    : QObject(grid), m_env(env), m_databases(databases), m_grid(grid), m_sel(selection),
      m_dialogParent(dialogParent), m_table(databases, selection) {
    runPicker = [](QuarterCatalogueDialog &picker) { picker.exec(); };
    m_table.attach();
    // A stored value comes back as totals straight from the table.
    // A failing totals statement ends in the error box here: nothing is thrown through a signal.
    connect(&m_table, &QuarterTable::totalsChanged, this,
            guardedSlot(m_env, m_dialogParent, [this] { updateFootersQuarters(); }));
    connect(m_databases.quarterRows(), &MemTable::scrolled, this, [this] {
        // Groups stay only while they were on and there are rows to group.
        if (m_databases.quarterRows()->isEmpty()) m_grid->setGroupingActive(false);
    });
    // Names of the quarter's objects of negative impact by key, rebuilt when they are read again.
    auto names = std::make_shared<QHash<int, QVariant>>();
    auto rebuild = [this, names] {
        names->clear();
        const MemTable *objects = m_databases.impactObjects();
        for (int row = 0; objects->isOpen() && row < objects->recordCount(); ++row)
            names->insert(objects->valueAt(row, QStringLiteral("_ID_OBJECTNV")).toInt(),
                          objects->valueAt(row, QStringLiteral("NAMENV")));
    };
    connect(m_databases.impactObjects(), &QAbstractItemModel::modelReset, this, rebuild);
    m_databases.quarterRows()->setLookup(
        kObjectNV, QStringLiteral("ID_OBJECTNV"),
        [names](const QVariant &key) { return key.isNull() ? QVariant() : names->value(key.toInt()); });
    configure();
    connect(&m_sel, &Selection::quarterChanged, this,
            guardedSlot(m_env, m_dialogParent, [this] { opened(); }));
    // Without a year the table is closed: its totals go with it.
    connect(&m_sel, &Selection::yearChanged, this, [this] {
        if (!m_sel.hasYear()) resetFooters();
    });
}

void QuarterGrid::configure() {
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
    columns << wastegrid::catalogueColumns();
    for (int graph = 1; graph <= kGraphs; ++graph) {
        GridColumn g = wastegrid::quantityColumn(graph, true);
        // Graph 1 comes from the previous period, never from typing.
        if (graph == 1) g.readOnly = true;
        columns << g;
    }
    columns << hidden("ID_OBJECTNV") << hidden("ID_ROW") << hidden("ID_DANGERGROUP");
    m_grid->setColumns(columns);
    wastegrid::bindGrid(
        this, *m_grid, *m_databases.quarterRows(), m_env, m_dialogParent, m_sel,
        {.columns = {Name, Fkko, DangerClass, FirstGraph},
         .frozenColumns = 8,
         .objectField = kObjectNV,
         .withoutObject = QStringLiteral("(без объекта НВ)"),
         .quarterly = true,
         .wholeView = [] { return false; },
         .cellBackground = [this](int row, int column,
                                  bool lighter) { return cellBackground(row, column, lighter); },
         .handleKey = [this](QKeyEvent *e) { return handleKey(e); },
         .replaceWasteAt = [this](int row, int column) { replaceWasteAt(row, column); }});
    resetFooters();
    connect(m_grid, &DataGrid::cellClicked, this, [this](int row, int column) {
        guarded(m_env, m_dialogParent, [&] { editClickedCell(row, column); });
    });
    m_grid->setModel(m_databases.quarterRows());
}

void QuarterGrid::resetFooters() {
    for (int row = 0; row < 6; ++row)
        for (int g = 0; g < kGraphs; ++g)
            m_grid->setFooterText(FirstGraph + g, row, g == 0 ? QString() : QStringLiteral("0"));
}

void QuarterGrid::editClickedCell(int sourceRow, int column) {
    // A click on a cell opens its editor with the whole value selected: typing replaces it.
    const MemTable *t = m_databases.quarterRows();
    if (t->state() != MemTable::State::Browse && t->state() != MemTable::State::Edit) return;
    if (sourceRow < 0 || column < 0 || column >= m_grid->columns().size() ||
        m_grid->columns()[column].field.isEmpty())
        return;
    const QModelIndex index = m_grid->viewIndex(sourceRow, column);
    if (!index.isValid() || !index.flags().testFlag(Qt::ItemIsEditable)) return;
    QTableView *view = column < m_grid->frozenColumnCount() ? m_grid->frozenView() : m_grid->tableView();
    view->edit(index);
    if (auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index))) editor->selectAll();
}

void QuarterGrid::opened() {
    m_grid->setGroupingActive(m_groupsOn && m_databases.quarterRows()->isOpen() &&
                              !m_databases.quarterRows()->isEmpty());
    // The rows just read are what the totals statement would add up: no second scan.
    updateFootersQuarters(true);
}

void QuarterGrid::applySettings(const UserSettings &settings) {
    m_grid->setFootersVisible(settings.quarters.showSum);
    if (settings.quarters.showSum) updateFootersQuarters();
    m_groupsOn = settings.quarters.showGroup;
    m_grid->setGroupingActive(m_groupsOn && m_databases.quarterRows()->isOpen() &&
                              !m_databases.quarterRows()->isEmpty());
    m_grid->setFrozenColumnCount(settings.quarters.lockColumn ? 8 : 0);
}

QColor QuarterGrid::cellBackground(int row, int column, bool lighter) const {
    const int graph = column >= FirstGraph && column < FirstGraph + kGraphs ? column - FirstGraph + 1 : 0;
    if (graph == 0 && column != DangerClass) return {};
    return wastegrid::redWhenInvalid(*m_databases.quarterRows(), row, graph, column == DangerClass, lighter);
}

void QuarterGrid::updateFootersQuarters(bool justOpened) {
    m_databases.log.write(QStringLiteral(">updateFootersQuarters"));
    if (m_sel.hasYear()) {
        m_databases.log.write(QStringLiteral(">if (MF->DBGridEh2TPQuarters->Columns->..."));
        const QuarterTable::Totals totals = justOpened && m_databases.quarterRows()->isOpen()
                                                ? m_table.shownTotals()
                                                : m_table.totals(m_sel.yearId(), m_sel.quarter());
        for (int row = 0; row < 6; ++row)
            for (int g = 0; g < kGraphs; ++g)
                m_grid->setFooterText(FirstGraph + g, row, formatQuarterTotal(totals[row][g]));
        m_databases.log.write(QStringLiteral("<if (MF->DBGridEh2TPQuarters->Columns->..."));
    }
    m_databases.log.write(QStringLiteral("<updateFootersQuarters"));
}

bool QuarterGrid::requireYear() {
    if (m_sel.hasYear()) return true;
    m_env.message(m_dialogParent, QStringLiteral("Не выбран год отчетности."), kError, QMessageBox::Warning);
    return false;
}

void QuarterGrid::showPicker(bool replace) {
    QuarterCatalogueDialog picker(m_env, m_databases, YearSelection{m_sel.orgId(), m_sel.yearId(), 0},
                                  m_sel.quarter(), m_table, m_dialogParent);
    picker.setMode(replace ? CatalogueDialog::Mode::Replace : CatalogueDialog::Mode::Add);
    runPicker(picker);
}

void QuarterGrid::addWaste() {
    if (!requireYear()) return;
    showPicker(false);
}

void QuarterGrid::deleteWaste() {
    if (!requireYear()) return;
    MemTable *t = m_databases.quarterRows();
    if (!t->isOpen() || t->isEmpty()) return;
    if (m_env.question(m_dialogParent, QStringLiteral("Удалить вещество?"), QStringLiteral("Сообщение"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    t->remove();
    // The totals follow the table at once rather than at the next stored row.
    updateFootersQuarters();
}

void QuarterGrid::clearTable() {
    if (!requireYear()) return;
    if (m_env.question(m_dialogParent, QStringLiteral("Очистить таблицу за текущий квартал?"),
                       QStringLiteral("Сообщение"), QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    quarters::clear(m_databases.dataConnection(), m_sel.yearId(), m_sel.quarter());
    m_sel.reopenQuarter();
}

void QuarterGrid::replaceWasteAt(int sourceRow, int column) {
    if (column != Name && column != Fkko) return;
    MemTable *t = m_databases.quarterRows();
    if (!t->isOpen()) return;
    // Below the last row: nothing, except on an empty table, whose first row is made this way.
    if (sourceRow < 0 && !t->isEmpty()) return;
    if (sourceRow >= 0) t->moveTo(sourceRow);
    showPicker(true);
}

void QuarterGrid::refresh() {
    if (!requireYear()) return;
    wastegrid::reread(*m_databases.quarterRows(), QStringLiteral("_ID_2TPQ"),
                      [this] { m_sel.reopenQuarter(); });
}

bool QuarterGrid::handleKey(QKeyEvent *event) {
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
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_grid->currentColumn() >= 0) {
        MemTable *t = m_databases.quarterRows();
        if (t->state() == MemTable::State::Edit) t->post();
        const int column = m_grid->currentColumn();
        if (column == Name || column == Fkko) {
            replaceWasteAt(m_grid->currentSourceRow(), column);
            return true;
        }
    }
    return false;
}
