/*
 * Binds WasteGrid to the selection's yearly table. It lays out three hidden key columns, the
 * catalogue columns, a transfer button column, one three-decimal column per form graph and a
 * hidden object name. Its commands check, in turn, that a year is chosen, that objects exist and
 * that a single object rather than the whole organization is shown. Only then do they open the
 * catalogue picker or the transfer dialog. After a clear or a transfer, the table is read again by
 * setting the selection's current object anew.
 */
#include "tables/YearGrid.h"

#include "DataGrid.h"
#include "Databases.h"
#include "Selection.h"
#include "YearStore.h"
#include "common/ErrorBoundary.h"
#include "objects/TransferWasteDialog.h"
#include "tables/CatalogueDialog.h"
#include "tables/TableHistory.h"
#include "tables/WasteGridLook.h"

#include <QKeyEvent>

using namespace balance;

const QString YearGrid::kViewOnly = QStringLiteral("В режиме «по организации» информация представлена только "
                                                   "для просмотра. Для ввода данных выберите объект.");
const QString YearGrid::kNoObjects =
    QStringLiteral("Перед вводом веществ необходимо создать объект с помощью менеджера объектов.");

namespace {
const QString kError = QStringLiteral("Ошибка");

// Columns of the grid before the quantities.
enum Column { Key, Org, Year, Name, Fkko, DangerClass, Transfer, FirstGraph };

QList<GridColumn> gridColumns(const wasteform::Form &form) {
    QList<GridColumn> columns;
    auto hidden = [](const char *field) {
        GridColumn c;
        c.field = QLatin1String(field);
        c.visible = false;
        return c;
    };
    // The hidden columns carry the row's keys and are never shown, yet they still take indexes 0
    // to 2.
    columns << hidden("_ID_2TP") << hidden("ID_ORG") << hidden("ID_YEAR");
    columns << wastegrid::catalogueColumns(form);
    GridColumn transfer;
    transfer.title = QStringLiteral("Перенос веществ");
    transfer.width = 64;
    transfer.buttonColumn = true;
    columns << transfer;
    for (int index = 0; index < form.size(); ++index) {
        GridColumn g = wastegrid::quantityColumn(form, index, wasteform::TableKind::Year);
        g.decimals = 3;
        columns << g;
    }
    // Appended after the quantities so that those keep starting at FirstGraph.
    columns << hidden("OBJECT_NAME");
    return columns;
}
} // namespace

YearGrid::YearGrid(Env &env, Databases &databases, Selection &selection, DataGrid *grid,
                   QWidget *dialogParent)
    : WasteGrid(env, databases, selection, grid, dialogParent, selection.yearTable(),
                {Name, Fkko, DangerClass, FirstGraph}) {
    // Seven equals FirstGraph, so every column before the quantities stays in place while the
    // quantities scroll.
    setUp(gridColumns(table().form()), 7, QStringLiteral("(без объекта)"));
    // The clicked grid row goes to transferWaste, which itself ignores rows outside the table.
    connect(m_grid, &DataGrid::buttonClicked, this,
            [this](int row) { guarded(m_env, m_dialogParent, [&] { transferWaste(row); }); });
}

YearTable &YearGrid::table() const {
    return m_sel.yearTable();
}

bool YearGrid::wholeOrganization() const {
    // An object id of 0 means no single object is chosen, which is the whole organization's
    // read-only view.
    return m_sel.objectId() == 0;
}

QString YearGrid::totalText(double value) const {
    return formatTotal(value);
}

void YearGrid::applySettings(const UserSettings &settings) {
    applyLook(settings.year.showSum, settings.year.showGroup, settings.year.lockColumn, 7);
}

bool YearGrid::requireObjects() {
    if (!m_databases.allObjects()->isEmpty()) return true;
    m_env.message(m_dialogParent, kNoObjects, kError, QMessageBox::Critical);
    return false;
}

bool YearGrid::mayChange() {
    if (!wholeOrganization()) return true;
    m_env.message(m_dialogParent, kViewOnly, kError, QMessageBox::Critical);
    return false;
}

void YearGrid::showPicker(bool replace, int sourceRow) {
    // Only a replace checks for objects here. addWaste has already checked them before it calls
    // this.
    if (replace && !requireObjects()) return;
    CatalogueDialog picker(m_env, m_databases, table(),
                           YearSelection{m_sel.orgId(), m_sel.yearId(), m_sel.objectId()}, m_dialogParent);
    picker.setMode(replace ? CatalogueDialog::Mode::Replace : CatalogueDialog::Mode::Add);
    picker.setRow(sourceRow);
    picker.exec();
}

void YearGrid::addWaste() {
    // The checks stop at the first that fails, so a missing year is reported before missing
    // objects, and those before the view-only note.
    if (!requireYear() || !requireObjects() || !mayChange()) return;
    showPicker(false, currentRow());
}

void YearGrid::clearTable() {
    if (!requireYear()) return;
    if (m_env.question(m_dialogParent, QStringLiteral("Очистить таблицу за текущий отчетный период?"),
                       QStringLiteral("Сообщение"), QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The store is cleared by year id alone, not only for the object shown.
    years::clearTable(m_databases.dataConnection(), m_sel.yearId());
    // The steps of the history speak of rows that are gone.
    history().clear();
    // Setting the same object again makes the selection read the table anew. transferWaste's
    // reload relies on this too.
    m_sel.setObject(m_sel.objectId());
}

void YearGrid::transferWaste(int sourceRow) {
    if (m_grid->isReadOnly() || sourceRow < 0 || sourceRow >= table().count()) return;
    TransferWasteDialog transfer(m_env, m_databases, table(), sourceRow, m_sel.orgName(), m_sel.orgId(),
                                 m_sel.yearId(), m_dialogParent);
    // After the dialog's work, the table is reloaded the same way clearTable does it.
    transfer.reloadTable = [this] { m_sel.setObject(m_sel.objectId()); };
    transfer.exec();
}

void YearGrid::reopen() {
    // The object list is read first, because the table that follows is opened for the selected
    // object.
    m_sel.openYearObjects();
    m_sel.setObject(m_sel.objectId());
}

bool YearGrid::handleKey(QKeyEvent *event) {
    const QString text = event->text();
    // A digit typed into the whole organization's table is told where data are entered.
    if (wholeOrganization() && !text.isEmpty() && text.at(0).isDigit()) {
        m_env.message(m_dialogParent, kViewOnly, kError, QMessageBox::Critical);
        return true;
    }
    return WasteGrid::handleKey(event);
}
