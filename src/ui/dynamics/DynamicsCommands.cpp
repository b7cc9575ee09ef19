/*
 * Registers the two year-comparison commands in the command table; each opens its own window on
 * the main window's context. A window is created on the first run of its command and kept through
 * a shared QPointer that the command's lambda captures. Later runs reuse that window, and if it
 * has been destroyed the pointer reads null and a new one is made.
 */
#include "dynamics/DynamicsCommands.h"

#include "common/CommandIds.h"
#include "common/Commands.h"
#include "dynamics/DynamicsWindow.h"
#include "dynamics/YearCheckWindow.h"

#include <QPointer>
#include <memory>

namespace {
// These are the tab and group captions under which both commands appear.
const QString kForm = QStringLiteral("Форма 2-ТП (отходы)");
const QString kYears = QStringLiteral("По годам");
} // namespace

void registerDynamicsCommands(CommandTable &table, std::function<void(int rowId)> goToRow) {
    const CommandContext &ctx = table.context();
    // Each window is made once and stays a child of the main window; pressing again raises it.
    auto dynamicsWindow = std::make_shared<QPointer<DynamicsWindow>>();
    auto checkWindow = std::make_shared<QPointer<YearCheckWindow>>();
    table.add({.id = ids::dynamics,
               .tab = kForm,
               .group = kYears,
               .caption = QStringLiteral("Динамика"),
               .hint = QStringLiteral("Итоги по классам опасности за все отчетные годы: диаграмма и таблица"),
               .icon = QStringLiteral("office-chart-pie"),
               .needs = Needs::Org,
               .run = [ctx, dynamicsWindow] {
                   if (!*dynamicsWindow)
                       *dynamicsWindow =
                           new DynamicsWindow(ctx.env, ctx.databases, ctx.selection, ctx.window);
                   DynamicsWindow *w = *dynamicsWindow;
                   // Calling show() on a window that is already visible raises no showEvent, so
                   // the reload that showEvent would do is done here instead.
                   if (w->isVisible()) w->reload();
                   w->show();
                   w->raise();
                   w->activateWindow();
               }});
    table.add({.id = ids::checkAgainstPreviousYear,
               .tab = kForm,
               .group = kYears,
               .caption = QStringLiteral("Проверить по\r\nпрошлому году"),
               .hint = QStringLiteral("Сравнить наличие и образование отходов с прошлым отчетным годом"),
               .icon = QStringLiteral("dialog-ok-apply"),
               .needs = Needs::OrgAndYear,
               .run = [ctx, checkWindow, goToRow] {
                   if (!*checkWindow)
                       *checkWindow =
                           new YearCheckWindow(ctx.env, ctx.databases, ctx.selection, goToRow, ctx.window);
                   YearCheckWindow *w = *checkWindow;
                   // The comparison is rerun on every press, before showing, so the findings match
                   // the organization and year selected now.
                   w->check();
                   w->show();
                   w->raise();
                   w->activateWindow();
               }});
}
