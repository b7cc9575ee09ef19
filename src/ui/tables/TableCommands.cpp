/*
 * Registers the commands of the two waste tables with the command table: build, import and waste
 * commands on the quarterly tab, and waste, carry-over, undo and redo commands on the yearly form
 * tab, plus two panels placed in groups of those tabs. Each command's run either calls a grid
 * bound by reference or a tableruns function, so both grids and the command table must outlive
 * every command added here. Undo and redo are bound to neither grid: they pick the one whose table
 * is on screen at the moment they run.
 */
#include "tables/TableCommands.h"

#include "DataGrid.h"
#include "RpnTable.h"
#include "common/Commands.h"
#include "report/ImportXml.h"
#include "tables/BurialPanel.h"
#include "tables/ImpactObjectsDialog.h"
#include "tables/QuarterGrid.h"
#include "tables/QuarterSwitch.h"
#include "tables/TableRuns.h"
#include "tables/YearGrid.h"

namespace {
// Every entry of a tab takes its tab name from one of these constants; kWasteGroup serves both
// tabs, so the same group name is used on each.
const QString kQuarters = QStringLiteral("Импорт из квартальных");
const QString kForm = QStringLiteral("Форма 2-ТП (отходы)");
const QString kWasteGroup = QStringLiteral("Управление отходами");
} // namespace

void registerTableCommands(CommandTable &table, YearGrid &yearGrid, QuarterGrid &quarterGrid) {
    // ctx refers to the table's context; a lambda that captures [ctx] holds its own copy of that
    // context, while lambdas that need the command table itself capture it by reference.
    const CommandContext &ctx = table.context();
    // The build gets the whole command table, not a grid: when it finishes it shows the tab of
    // another command and reopens the year's objects through the selection.
    table.add({.id = ids::buildYearTable,
               .tab = kQuarters,
               .group = QStringLiteral("Таблица 2-ТП"),
               .caption = QStringLiteral("Сформировать таблицу"),
               .hint = QStringLiteral("Рассчитать годовые выбросы на основе квартальных значений"),
               .icon = QStringLiteral("document-new-from-template"),
               .needs = Needs::Year,
               .run = [&table] { tableruns::buildYearTable(table); }});
    // Report files need no selection: they bring their organization, year and object along.
    table.add({.id = ids::importQuarters,
               .tab = kQuarters,
               .group = QStringLiteral("Импорт"),
               .caption = QStringLiteral("Импортировать из XML"),
               .hint = QStringLiteral("Импортировать квартальные данные из XML"),
               .icon = QStringLiteral("document-import"),
               .run = [ctx] { importXml(ctx, RpnTable()); }});
    // A widget rather than a command, placed in the import group of the quarterly tab and built
    // from the same environment and selection the commands use.
    table.addPanel(kQuarters, QStringLiteral("Импорт"), new QuarterSwitch(ctx.env, ctx.selection));
    // The quarterly grid checks the year itself.
    table.add({.id = ids::addQuarterWaste,
               .tab = kQuarters,
               .group = kWasteGroup,
               .caption = QStringLiteral("Добавить отход"),
               .hint = QStringLiteral("Добавить вещество в таблицу отходов"),
               .icon = QStringLiteral("document-new"),
               .run = [&quarterGrid] { quarterGrid.addWaste(); }});
    table.add({.id = ids::deleteQuarterWaste,
               .tab = kQuarters,
               .group = kWasteGroup,
               .caption = QStringLiteral("Удалить отход"),
               .hint = QStringLiteral("Удалить выбранное вещество из таблицы отходов"),
               .icon = QStringLiteral("edit-delete"),
               .run = [&quarterGrid] { quarterGrid.deleteWaste(); }});
    table.add({.id = ids::clearQuarter,
               .tab = kQuarters,
               .group = kWasteGroup,
               .caption = QStringLiteral("Очистить таблицу"),
               .hint = QStringLiteral("Удалить все отходы квартала"),
               .icon = QStringLiteral("edit-reset"),
               .run = [&quarterGrid] { quarterGrid.clearTable(); }});
    // The hint names F5: that key is taken by the grid's own key handling, not by this command.
    table.add({.id = ids::refreshQuarter,
               .tab = kQuarters,
               .group = kWasteGroup,
               .caption = QStringLiteral("Обновить"),
               .hint = QStringLiteral(
                   "Прочитать таблицу квартала заново: показать изменения других пользователей (F5)"),
               .icon = QStringLiteral("view-refresh"),
               .run = [&quarterGrid] { quarterGrid.refresh(); }});
    // Needs::Year because the objects listed belong to a quarter of the selected year.
    table.add({.id = ids::impactObjects,
               .tab = kQuarters,
               .group = kWasteGroup,
               .caption = QStringLiteral("Объекты НВ"),
               .hint = QStringLiteral("Объекты негативного воздействия текущего квартала"),
               .icon = QStringLiteral("view-group"),
               .needs = Needs::Year,
               .run = [ctx] {
                   // Built anew on the stack each time and run with exec, so the command returns
                   // only when the dialog closes; its parent is the context's window.
                   ImpactObjectsDialog form(ctx.env, ctx.databases, ctx.selection, ctx.window);
                   form.exec();
               }});

    // The burial panel takes its own group on the yearly form tab, with its own icon.
    table.addPanel(kForm, QStringLiteral("Объекты захоронения"),
                   new BurialPanel(ctx.env, ctx.databases, ctx.selection), QStringLiteral("financial-list"));
    // The yearly grid checks the year and the view itself.
    table.add({.id = ids::addWaste,
               .tab = kForm,
               .group = kWasteGroup,
               .caption = QStringLiteral("Добавить отход"),
               .hint = QStringLiteral("Добавить вещество в таблицу отходов"),
               .icon = QStringLiteral("document-new"),
               .run = [&yearGrid] { yearGrid.addWaste(); }});
    table.add({.id = ids::deleteWaste,
               .tab = kForm,
               .group = kWasteGroup,
               .caption = QStringLiteral("Удалить отход"),
               .hint = QStringLiteral("Удалить выбранное вещество из таблицы отходов"),
               .icon = QStringLiteral("edit-delete"),
               .run = [&yearGrid] { yearGrid.deleteWaste(); }});
    table.add({.id = ids::clearYearTable,
               .tab = kForm,
               .group = kWasteGroup,
               .caption = QStringLiteral("Очистить таблицу"),
               .hint = QStringLiteral("Удалить все отходы отчетного года"),
               .icon = QStringLiteral("edit-reset"),
               .run = [&yearGrid] { yearGrid.clearTable(); }});
    table.add(
        {.id = ids::refreshYearTable,
         .tab = kForm,
         .group = kWasteGroup,
         .caption = QStringLiteral("Обновить"),
         .hint = QStringLiteral("Прочитать таблицу заново: показать изменения других пользователей (F5)"),
         .icon = QStringLiteral("view-refresh"),
         .run = [&yearGrid] { yearGrid.refresh(); }});
    // The carry-over needs the grid as well as the command table: the run works on the selection's
    // yearly table and then refreshes this grid's footers.
    table.add({.id = ids::carryOver,
               .tab = kForm,
               .group = kWasteGroup,
               .caption = QStringLiteral("Остаток с прошлого года"),
               .hint = QStringLiteral("Перенести данные по отходам с прошлого года."),
               .icon = QStringLiteral("document-revert"),
               .needs = Needs::Year,
               .run = [&table, &yearGrid] { tableruns::fillFromPreviousYear(table, yearGrid); }});

    // They work on the table shown, the quarterly or the yearly one.
    auto shown = [&yearGrid, &quarterGrid]() -> WasteGrid & {
        // QuarterGrid and YearGrid have no common type for the conditional operator until one side
        // is cast to WasteGrid&. The quarterly grid counts as shown only while its DataGrid is
        // visible; in every other case the yearly grid gets the step.
        return quarterGrid.grid()->isVisible() ? static_cast<WasteGrid &>(quarterGrid) : yearGrid;
    };
    // Undo and redo sit on the yearly form tab at menu positions 4 and 5, yet through shown they
    // reach the quarterly table when that is the one visible. Ctrl+Z and Ctrl+Y also reach the
    // same methods through the grid's key handling.
    table.add({.id = ids::undo,
               .tab = kForm,
               .group = QStringLiteral("Правка"),
               .caption = QStringLiteral("Отменить"),
               .hint = QStringLiteral("Отменить последнее изменение таблицы (Ctrl+Z)"),
               .icon = QStringLiteral("edit-undo"),
               .run = [shown] { shown().undo(); },
               .menuPosition = 4});
    // shown is captured by copy; it holds references to both grids, so each call decides afresh
    // which table is shown.
    table.add({.id = ids::redo,
               .tab = kForm,
               .group = QStringLiteral("Правка"),
               .caption = QStringLiteral("Повторить"),
               .hint = QStringLiteral("Повторить отмененное изменение таблицы (Ctrl+Y)"),
               .icon = QStringLiteral("edit-redo"),
               .run = [shown] { shown().redo(); },
               .menuPosition = 5});
}
