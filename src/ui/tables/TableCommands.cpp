#include "tables/TableCommands.h"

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
const QString kQuarters = QStringLiteral("Импорт из квартальных");
const QString kForm = QStringLiteral("Форма 2-ТП (отходы)");
const QString kWasteGroup = QStringLiteral("Управление отходами");
} // namespace

void registerTableCommands(CommandTable &table, YearGrid &yearGrid, QuarterGrid &quarterGrid) {
    const CommandContext &ctx = table.context();
    // Building the year and the carry-over are offered while neither runs.
    auto oneRunAtATime = [](Command c) {
        c.enabledWhen = tableruns::idle;
        return c;
    };
    table.add(oneRunAtATime({QStringLiteral("sSB_MakeTable2TP"), kQuarters, QStringLiteral("Таблица 2-ТП"),
                             QStringLiteral("Сформировать таблицу"),
                             QStringLiteral("Рассчитать годовые выбросы на основе квартальных значений"),
                             QStringLiteral("document-new-from-template"), Needs::Year,
                             [&ctx] { tableruns::buildYearTable(ctx); }}));
    // Report files need no selection: they bring their organization, year and object along.
    Command import{QStringLiteral("sRB_ImportFromXML"),
                   kQuarters,
                   QStringLiteral("Импорт"),
                   QStringLiteral("Импортировать из XML"),
                   QStringLiteral("Импортировать квартальные данные из XML"),
                   QStringLiteral("document-import"),
                   Needs::Nothing,
                   [&ctx] { importXml(ctx, RpnTable()); }};
    // Not while a long table run works on the tables the import may reopen.
    import.enabledWhen = [] { return tableruns::idle();
};
table.add(import);
table.addPanel(kQuarters, QStringLiteral("Импорт"), new QuarterSwitch(ctx.env, ctx.selection));
// The quarterly grid checks the year itself.
table.add({QStringLiteral("sSB_addGarbageQ"), kQuarters, kWasteGroup, QStringLiteral("Добавить отход"),
           QStringLiteral("Добавить вещество в таблицу отходов"), QStringLiteral("document-new"),
           Needs::Nothing, [&quarterGrid] { quarterGrid.addWaste(); }});
table.add({QStringLiteral("sSB_delGarbageQ"), kQuarters, kWasteGroup, QStringLiteral("Удалить отход"),
           QStringLiteral("Удалить выбранное вещество из таблицы отходов"), QStringLiteral("edit-delete"),
           Needs::Nothing, [&quarterGrid] { quarterGrid.deleteWaste(); }});
table.add({QStringLiteral("sSB_clearTableQ"), kQuarters, kWasteGroup, QStringLiteral("Очистить таблицу"),
           QStringLiteral("Удалить все отходы квартала"), QStringLiteral("edit-reset"), Needs::Nothing,
           [&quarterGrid] { quarterGrid.clearTable(); }});
table.add({QStringLiteral("sSB_refreshQ"), kQuarters, kWasteGroup, QStringLiteral("Обновить"),
           QStringLiteral("Прочитать таблицу квартала заново: показать изменения других пользователей (F5)"),
           QStringLiteral("view-refresh"), Needs::Nothing, [&quarterGrid] { quarterGrid.refresh(); }});
table.add({QStringLiteral("sSB_objectsNV"), kQuarters, kWasteGroup, QStringLiteral("Объекты НВ"),
           QStringLiteral("Объекты негативного воздействия текущего квартала"), QStringLiteral("view-group"),
           Needs::Year, [ctx] {
               ImpactObjectsDialog form(ctx.env, ctx.databases, ctx.selection, ctx.window);
               form.exec();
           }});

table.addPanel(kForm, QStringLiteral("Объекты захоронения"),
               new BurialPanel(ctx.env, ctx.databases, ctx.selection));
// The yearly grid checks the year and the view itself.
table.add({QStringLiteral("b_addGarbage"), kForm, kWasteGroup, QStringLiteral("Добавить отход"),
           QStringLiteral("Добавить вещество в таблицу отходов"), QStringLiteral("document-new"),
           Needs::Nothing, [&yearGrid] { yearGrid.addWaste(); }});
table.add({QStringLiteral("b_delGarbage"), kForm, kWasteGroup, QStringLiteral("Удалить отход"),
           QStringLiteral("Удалить выбранное вещество из таблицы отходов"), QStringLiteral("edit-delete"),
           Needs::Nothing, [&yearGrid] { yearGrid.deleteWaste(); }});
table.add({QStringLiteral("sSB_clearTable"), kForm, kWasteGroup, QStringLiteral("Очистить таблицу"),
           QStringLiteral("Удалить все отходы отчетного года"), QStringLiteral("edit-reset"), Needs::Nothing,
           [&yearGrid] { yearGrid.clearTable(); }});
table.add({QStringLiteral("sSB_refresh"), kForm, kWasteGroup, QStringLiteral("Обновить"),
           QStringLiteral("Прочитать таблицу заново: показать изменения других пользователей (F5)"),
           QStringLiteral("view-refresh"), Needs::Nothing, [&yearGrid] { yearGrid.refresh(); }});
table.add(oneRunAtATime({QStringLiteral("sSB_fillFromPrevYear"), kForm, kWasteGroup,
                         QStringLiteral("Остаток с прошлого года"),
                         QStringLiteral("Перенести данные по отходам с прошлого года."),
                         QStringLiteral("document-revert"), Needs::Year,
                         [&ctx, &yearGrid] { tableruns::fillFromPreviousYear(ctx, yearGrid); }}));
}
