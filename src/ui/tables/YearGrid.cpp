#include "tables/YearGrid.h"

#include "DataGrid.h"
#include "Databases.h"
#include "Db.h"
#include "Selection.h"
#include "YearStore.h"
#include "common/ErrorBoundary.h"
#include "objects/ObjectPicker.h"
#include "objects/TransferWasteDialog.h"
#include "tables/CatalogueDialog.h"
#include "tables/WasteGridLook.h"

#include <QHash>
#include <QKeyEvent>
#include <QTableView>

using namespace balance;

const QString YearGrid::kViewOnly = QStringLiteral("В режиме «по организации» информация представлена только "
                                                   "для просмотра. Для ввода данных выберите объект.");
const QString YearGrid::kNoObjects =
    QStringLiteral("Перед вводом веществ необходимо создать объект с помощью менеджера объектов.");

namespace {
const QColor kWholeOrg(204, 224, 247);
const QString kError = QStringLiteral("Ошибка");

// Columns of the grid before the fifteen quantities.
enum Column {
    Key,
    Org,
    Year,
    Name,
    Fkko,
    DangerClass,
    Transfer,
    FirstGraph,
    ObjectName = FirstGraph + kGraphs
};

} // namespace

YearGrid::YearGrid(Env &env, Databases &databases, Selection &selection, DataGrid *grid,
                   QWidget *dialogParent)
    : QObject(grid), m_env(env), m_databases(databases), m_grid(grid), m_sel(selection),
      m_dialogParent(dialogParent), m_table(databases, selection) {
    m_table.attach();
    // A stored value comes back as totals straight from the table.
    // A failing totals statement ends in the error box here: nothing is thrown through a signal.
    connect(&m_table, &YearTable::totalsChanged, this,
            guardedSlot(m_env, m_dialogParent, [this] { updateFooters(); }));
    connect(m_databases.yearRows(), &MemTable::scrolled, this, &YearGrid::updateClassEditing);
    // Object names by key, rebuilt when the year's objects are reloaded.
    auto names = std::make_shared<QHash<int, QVariant>>();
    auto rebuild = [this, names] {
        names->clear();
        const MemTable *objects = m_databases.allObjects();
        for (int row = 0; objects->isOpen() && row < objects->recordCount(); ++row)
            names->insert(objects->valueAt(row, QStringLiteral("_ID_OBJECT")).toInt(),
                          objects->valueAt(row, QStringLiteral("NAME")));
    };
    connect(m_databases.allObjects(), &QAbstractItemModel::modelReset, this, rebuild);
    connect(m_databases.allObjects(), &QAbstractItemModel::dataChanged, this, rebuild);
    m_databases.yearRows()->setLookup(
        QStringLiteral("OBJECT_NAME"), QStringLiteral("ID_OBJECT"),
        [names](const QVariant &key) { return key.isNull() ? QVariant() : names->value(key.toInt()); });
    configure();
    connect(&m_sel, &Selection::objectChanged, this, guardedSlot(m_env, m_dialogParent, [this] {
        if (m_sel.hasYear()) open(m_sel.yearId(), m_sel.objectId());
    }));
}

bool YearGrid::wholeOrganization() const {
    return m_sel.objectId() == 0;
}

void YearGrid::configure() {
    QList<GridColumn> columns;
    auto hidden = [](const char *field) {
        GridColumn c;
        c.field = QLatin1String(field);
        c.visible = false;
        return c;
    };
    columns << hidden("_ID_2TP") << hidden("ID_ORG") << hidden("ID_YEAR");
    columns << wastegrid::catalogueColumns();
    GridColumn transfer;
    transfer.title = QStringLiteral("Перенос веществ");
    transfer.width = 64;
    transfer.buttonColumn = true;
    columns << transfer;
    for (int graph = 1; graph <= kGraphs; ++graph) {
        GridColumn g = wastegrid::quantityColumn(graph, false);
        g.decimals = 3;
        columns << g;
    }
    columns << hidden("OBJECT_NAME");
    m_grid->setColumns(columns);
    wastegrid::bindGrid(
        this, *m_grid, *m_databases.yearRows(), m_env, m_dialogParent, m_sel,
        {.columns = {Name, Fkko, DangerClass, FirstGraph},
         .frozenColumns = 7,
         .objectField = QStringLiteral("OBJECT_NAME"),
         .withoutObject = QStringLiteral("(без объекта)"),
         .quarterly = false,
         .wholeView = [this] { return wholeOrganization(); },
         .cellBackground = [this](int row, int column,
                                  bool lighter) { return cellBackground(row, column, lighter); },
         .handleKey = [this](QKeyEvent *e) { return handleKey(e); },
         .replaceWasteAt = [this](int row, int column) { replaceWasteAt(row, column); },
         // The rules fill the selected cell; the row is stored on the way to the
         // new one, which they already see.
         .beforeCellLeft = [this] { m_table.setSelectedField(selectedField()); }});
    for (int row = 0; row < 6; ++row)
        for (int g = 0; g < kGraphs; ++g)
            m_grid->setFooterText(FirstGraph + g, row, formatTotal(0));
    connect(m_grid, &DataGrid::buttonClicked, this,
            [this](int row) { guarded(m_env, m_dialogParent, [&] { transferWaste(row); }); });
    connect(m_grid, &DataGrid::columnEntered, this, [this](int) { updateClassEditing(); });
    m_grid->setModel(m_databases.yearRows());
}

QString YearGrid::selectedField() const {
    const int column = m_grid->currentColumn();
    return column >= 0 && column < m_grid->columns().size() ? m_grid->columns()[column].field : QString();
}

QColor YearGrid::cellBackground(int row, int column, bool lighter) const {
    if (wholeOrganization()) return kWholeOrg;
    const int graph = column >= FirstGraph && column < FirstGraph + kGraphs ? column - FirstGraph + 1 : 0;
    if (graph == 0 && column != DangerClass) return {};
    return wastegrid::redWhenInvalid(*m_databases.yearRows(), row, graph, column == DangerClass, lighter);
}

void YearGrid::open(int yearId, int objectId) {
    m_grid->setUpdatesEnabled(false);
    try {
        m_table.open(yearId, objectId);
    } catch (...) {
        m_grid->setUpdatesEnabled(true);
        throw;
    }
    m_grid->setReadOnly(objectId == 0);
    m_grid->setGroupingActive(m_groupsOn && !m_databases.yearRows()->isEmpty());
    m_grid->setUpdatesEnabled(true);
    // The rows just read are what the totals statement would add up: no second scan.
    showTotals(m_table.shownTotals());
}

void YearGrid::updateFooters() {
    if (!m_databases.yearRows()->isOpen()) return;
    showTotals(m_table.totals(m_sel.yearId(), m_sel.objectId()));
}

void YearGrid::showTotals(const YearTable::Totals &totals) {
    for (int row = 0; row < 6; ++row)
        for (int g = 0; g < kGraphs; ++g)
            m_grid->setFooterText(FirstGraph + g, row, formatTotal(totals[row][g]));
}

void YearGrid::updateClassEditing() {
    // Editability of the class column is decided per cell by the grid's edit hook; groups are
    // shown while the table holds rows, unless the user turned them off.
    m_grid->setGroupingActive(m_groupsOn && !m_databases.yearRows()->isEmpty());
}

void YearGrid::applySettings(const UserSettings &settings) {
    m_grid->setFootersVisible(settings.year.showSum);
    if (settings.year.showSum) updateFooters();
    m_groupsOn = settings.year.showGroup;
    m_grid->setGroupingActive(m_groupsOn && !m_databases.yearRows()->isEmpty());
    m_grid->setFrozenColumnCount(settings.year.lockColumn ? 7 : 0);
}

bool YearGrid::requireYear() {
    if (m_sel.hasYear()) return true;
    m_env.message(m_dialogParent, QStringLiteral("Не выбран год отчетности."), kError, QMessageBox::Warning);
    return false;
}

bool YearGrid::requireObjects() {
    if (!m_databases.allObjects()->isEmpty()) return true;
    m_env.message(m_dialogParent, kNoObjects, kError, QMessageBox::Critical);
    return false;
}

void YearGrid::runPicker(bool replace) {
    CatalogueDialog picker(m_env, m_databases, m_table,
                           YearSelection{m_sel.orgId(), m_sel.yearId(), m_sel.objectId()}, m_dialogParent);
    picker.setMode(replace ? CatalogueDialog::Mode::Replace : CatalogueDialog::Mode::Add);
    picker.exec();
}

void YearGrid::addWaste() {
    if (!requireYear() || !requireObjects()) return;
    if (wholeOrganization()) {
        m_env.message(m_dialogParent, kViewOnly, kError, QMessageBox::Critical);
        return;
    }
    runPicker(false);
}

void YearGrid::deleteWaste() {
    if (!requireYear()) return;
    if (wholeOrganization()) {
        m_env.message(m_dialogParent, kViewOnly, kError, QMessageBox::Critical);
        return;
    }
    MemTable *t = m_databases.yearRows();
    if (t->isEmpty()) return;
    if (m_env.question(m_dialogParent, QStringLiteral("Удалить вещество?"), QStringLiteral("Сообщение"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    t->remove();
    // The totals follow the table at once rather than at the next stored row.
    updateFooters();
}

void YearGrid::clearTable() {
    if (!requireYear()) return;
    if (m_env.question(m_dialogParent, QStringLiteral("Очистить таблицу за текущий отчетный период?"),
                       QStringLiteral("Сообщение"), QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    years::clearTable(m_databases.dataConnection(), m_sel.yearId());
    open(m_sel.yearId(), m_sel.objectId());
}

void YearGrid::transferWaste(int sourceRow) {
    if (m_grid->isReadOnly() || sourceRow < 0) return;
    m_databases.yearRows()->moveTo(sourceRow);
    TransferWasteDialog transfer(m_env, m_databases, m_sel.orgName(), m_sel.orgId(), m_sel.yearId(),
                                 m_dialogParent);
    transfer.reloadTable = [this] { m_sel.setObject(m_sel.objectId()); };
    transfer.exec();
}

void YearGrid::replaceWasteAt(int sourceRow, int column) {
    if (column < 0) return;
    if (column != Name && column != Fkko) return;
    if (!requireObjects()) return;
    if (wholeOrganization()) {
        m_env.message(m_dialogParent, kViewOnly, kError, QMessageBox::Critical);
        return;
    }
    MemTable *t = m_databases.yearRows();
    // Below the last row: nothing, except on an empty table, whose first row is made this way.
    if (sourceRow < 0 && !t->isEmpty()) return;
    if (sourceRow >= 0) t->moveTo(sourceRow);
    runPicker(true);
}

void YearGrid::refresh() {
    if (!requireYear()) return;
    wastegrid::reread(*m_databases.yearRows(), QStringLiteral("_ID_2TP"), [this] {
        m_sel.openYearObjects();
        m_sel.setObject(m_sel.objectId());
    });
}

bool YearGrid::handleKey(QKeyEvent *event) {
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
    const QString text = event->text();
    if (wholeOrganization() && !text.isEmpty() && text.at(0).isDigit()) {
        m_env.message(m_dialogParent, kViewOnly, kError, QMessageBox::Critical);
        return true;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_grid->currentColumn() >= 0) {
        MemTable *t = m_databases.yearRows();
        if (t->state() == MemTable::State::Edit) t->post();
        const int column = m_grid->currentColumn();
        if (column == Name || column == Fkko) {
            replaceWasteAt(m_grid->currentSourceRow(), column);
            return true;
        }
    }
    return false;
}
